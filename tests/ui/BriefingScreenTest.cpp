// The briefing sheet over the application on the fake 800 x 600 display: its two variants'
// buttons and keys with the debriefing line and the end of the mission that follows it, and what
// the status sheet draws (the elapsed time, the outcomes no objective lists, the cancel hint),
// read back from the screen against the same fonts drawn on the demo's picture of the sheet.

#include "ui/BriefingScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "game/Console.h"
#include "game/GameApp.h"
#include "menus/Career.h"
#include "menus/MenuController.h"
#include "menus/MenuScreen.h"
#include "menus/MissionRecord.h"
#include "ui/Font.h"
#include "ui/MouseCursor.h"
#include "engine/SoundManager.h"
#include "support/DirectorySource.h"
#include "support/MixerClock.h"
#include "support/SoundCapture.h"
#include "support/TempDir.h"
#include "tools/lib/SoundWriter.h"
#include "ui/PromptFixture.h"

namespace {

constexpr int kStatusKey = 'M';
// The demo's buttons: frames of 82 by 26 pixels.
constexpr WindowPoint kButtonMiddle{41, 13};

// The sheet's dialog lines, each a tone of its own half a second long.
struct ToneLine {
    const char* noun;
    const char* verb;
    const char* dialogCase;
    const char* sound;
    double frequency;
};
constexpr double kLineSeconds = 0.5;
constexpr ToneLine kLines[] = {
    {"TRIGGER", "COMPLETE", "SUCCESS_2", "brf_success", 440.0},
    {"TRIGGER", "COMPLETE", "FAILURE_2", "brf_failure", 550.0},
    {"PLAYER", "COMPLETE", "DYNAMIC", "brf_complete", 660.0},
    {"PLAYER", "INCOMPLETE", "DYNAMIC", "brf_incomplete", 880.0},
};

class BriefingScreenTest : public PromptTest {
protected:
    void SetUp() override
    {
        PromptTest::SetUp();
        // The lines' sound data exist once the sound output runs; it writes what is heard.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", mCapturePath.c_str(), 1);
        app->InitSound();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_NE(app->GetAudioDevice(), nullptr);
        WriteDialogLines();
        app->mConsole->SetKeyBinding(kStatusKey, 1, BriefingScreen::kCloseCommand);
        app->mCareer->StartMissionRecord();
        GameApp::mGameTime = 5000.0f;
    }
    void TearDown() override
    {
        EngineGlobals::mFileManagers = mPrevious;
        PromptTest::TearDown();
    }
    // "Dialog.dat" with the sheet's lines and their tones, in front of the demo's files.
    void WriteDialogLines()
    {
        std::string dialog = "KOL Message Editor\nProject: test\n----------\n\n";
        for (const ToneLine& line : kLines) {
            // The editor's heading line holds the noun and the case, the line under it the verb.
            dialog += std::string(line.noun) + "  " + line.dialogCase + "\n  " + line.verb + "\n   1 LT           " +
                      line.sound + "\n   A " + line.sound + "\n\n";
            // The sound line's two words name the file together.
            mDir.Write(std::string("A") + line.sound + ".wav",
                       sound_writer::MakeWav(sound_writer::Tone(line.frequency, kLineSeconds, 12000)));
        }
        mDir.Write("Dialog.dat", dialog);
        mFiles.Add(new DirectorySource(mDir.Path()));
        mFiles.AddPathsFrom("vedidadu.ini", "Trov3Demo");
        mPrevious = EngineGlobals::mFileManagers;
        EngineGlobals::mFileManagers = &mFiles;
    }
    BriefingScreen* Open(BriefingScreen* sheet)
    {
        app->OpenScreen(sheet);
        Frame();
        return sheet;
    }
    MissionRecord& Record() { return *app->mCareer->mRecord; }
    const char* Text(const char* key) { return app->mCareer->ObjectiveText(key); }
    // The name of the menu screen shown, "" without menus.
    std::string MenuScreenName()
    {
        MenuScreen* screen = app->mMenuController ? app->mMenuController->GetCurrentScreen() : nullptr;
        return screen ? screen->GetName() : "";
    }

    // One text as the sheet should show it: its font and the start of its baseline.
    struct Line {
        std::string text;
        const char* font;
        WindowPoint at;
    };
    // Success when the sheet's rows above `rows` (all when -1) show exactly the lines on its
    // picture, drawn there by the same fonts, and nothing else.
    ::testing::AssertionResult Shows(const BriefingScreen& sheet, const std::vector<Line>& lines, int rows = -1)
    {
        ResourceHandle picture = app->LoadSprite(BriefingScreen::kBackground, 1);
        WindowPoint size{};
        app->GetSpriteSize(picture, &size);
        const std::string name = "(expected" + std::to_string(++mExpected) + ")";
        ResourceHandle expected = app->CreateSprite(name.c_str(), size.x, size.y);
        const WindowPoint origin{0, 0};
        app->BlitSprite(expected, picture, &origin, nullptr);
        for (const Line& line : lines) {
            Font* font = app->GetFont(line.font);
            if (!font || !font->DrawString(line.text.c_str(), expected, line.at))
                return ::testing::AssertionFailure() << "\"" << line.text << "\" cannot be drawn";
        }
        DDSurface* want = app->GetSprite(expected)->GetSurface();
        int differing = 0;
        WindowPoint first{-1, -1};
        for (int y = 0; y < (rows < 0 ? size.y : rows); ++y)
            for (int x = 0; x < size.x; ++x)
                if (PromptPixel(sheet, x, y) != want->GetPixel(x, y) && differing++ == 0)
                    first = {x, y};
        if (differing)
            return ::testing::AssertionFailure()
                   << differing << " pixels differ, the first at (" << first.x << ", " << first.y << ")";
        return ::testing::AssertionSuccess();
    }
    void CloseAll()
    {
        while (app->mScreenStack->GetCount() > 0)
            app->OnAppEvent(GameApp::kAppEvent_CloseScreen, nullptr, 0);
    }

    int mExpected = 0;
    TempDir mDir;
    std::string mCapturePath = mDir / "heard.raw";
    FileManagerList mFiles;
    FileManagerList* mPrevious = nullptr;
};

enum Step { kClickContinue, kClickDebrief, kEscape, kSpace, kOtherKey, kCloseKey, kLineEnds };

TEST_F(BriefingScreenTest, TheMissionEndSheetEndsTheMissionOnlyAfterDebriefAndItsLine)
{
    const struct {
        const char* name;
        int result;
        std::vector<Step> steps;
        bool stillOpen; // after the steps and one more frame
        bool ended;     // the mission ended: the menus show "Debrief"
    } cases[] = {
        {"continue", 1, {kClickContinue}, false, false},
        {"escape before debrief", 1, {kEscape}, false, false},
        {"space before debrief", 2, {kSpace}, false, false},
        {"another key", 1, {kOtherKey, kCloseKey}, true, false},
        {"debrief, line plays", 1, {kClickDebrief}, true, false},
        {"debrief, line ends", 2, {kClickDebrief, kLineEnds}, false, true},
        {"escape while the line plays", 1, {kClickDebrief, kEscape}, false, true},
        {"continue while the line plays", 1, {kClickDebrief, kClickContinue}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (app->mMenuController) { // the last case's mission end opened the menus
            app->mWindows.RemoveWindow(app->mMenuController);
            delete app->mMenuController;
            app->mMenuController = nullptr;
            app->mCurrentScreen = GameApp::kScreen_None;
        }
        auto* sheet = Open(new BriefingScreen(c.result));
        EXPECT_EQ(sheet->GetCloseKey(), 0);
        EXPECT_TRUE(sheet->IsMissionEnd());
        EXPECT_EQ(app->mGamePauseCount, 1) << "modal";
        for (Step step : c.steps) {
            switch (step) {
            case kClickContinue: ClickOn(*sheet, 173 + kButtonMiddle.x, 316 + kButtonMiddle.y); break;
            case kClickDebrief: ClickOn(*sheet, 264 + kButtonMiddle.x, 316 + kButtonMiddle.y); break;
            case kEscape: EXPECT_EQ(app->mScreenStack->GetTop()->OnKeyDown(kPromptKey_Escape, 0), 1); break;
            case kSpace: EXPECT_EQ(app->mScreenStack->GetTop()->OnKeyDown(kPromptKey_Space, 0), 1); break;
            case kOtherKey: EXPECT_EQ(sheet->OnKeyDown('A', 0), 0) << "not taken"; break;
            case kCloseKey: EXPECT_EQ(sheet->OnKeyDown(kStatusKey, 0), 0) << "the status sheet's key"; break;
            case kLineEnds: {
                const uint32_t end = static_cast<uint32_t>(sheet->GetCloseTime());
                while (platform.clock.now + 16 < end) {
                    Frame();
                    ASSERT_EQ(app->mScreenStack->GetTop(), sheet) << "open until the line has played";
                }
                break;
            }
            }
            Frame();
            if (step == kClickDebrief) {
                ASSERT_EQ(app->mScreenStack->GetTop(), sheet);
                EXPECT_GT(sheet->GetCloseTime(), static_cast<int32_t>(platform.clock.now)) << "the line plays";
            }
        }
        Frame();
        EXPECT_EQ(app->mScreenStack->GetCount(), c.stillOpen ? 1 : 0);
        EXPECT_EQ(MenuScreenName(), c.ended ? "Debrief" : "");
        CloseAll();
        EXPECT_EQ(app->mGamePauseCount, 0);
    }
}

TEST_F(BriefingScreenTest, TheResultLineIsHeardWhenTheSheetOpensAndThePlayersLineOnDebrief)
{
    const struct {
        int result;
        double opened;   // the tone of TRIGGER COMPLETE SUCCESS_2 or FAILURE_2
        double debriefed; // the tone of PLAYER COMPLETE or INCOMPLETE DYNAMIC
    } cases[] = {{1, 440.0, 660.0}, {2, 550.0, 880.0}};
    MixerClock mixer(*app->GetAudioDevice());
    uint32_t played = 0;
    // The game's clock stands still meanwhile, so the sheet stays open.
    auto listen = [&](uint32_t milliseconds) {
        for (uint32_t t = 0; t < milliseconds; t += 20) {
            app->mSoundManager->Update();
            played += 20;
            ASSERT_TRUE(mixer.WaitUntil(played)) << "the output stalled";
        }
    };
    for (const auto& c : cases) {
        auto* sheet = Open(new BriefingScreen(c.result));
        listen(800);
        sheet->HandleMessage(BriefingScreen::kDebriefCode, nullptr, 0); // as its button posts it
        listen(800);
        CloseAll();
    }
    const SoundCapture heard = SoundCapture::Read(mCapturePath);
    const std::vector<SampleSpan> bursts = Bursts(heard.left, 2000);
    ASSERT_EQ(bursts.size(), 4u);
    const double tones[] = {cases[0].opened, cases[0].debriefed, cases[1].opened, cases[1].debriefed};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(CrossingFrequency(heard.left, bursts[i]), tones[i], tones[i] * 0.03);
        EXPECT_NEAR(bursts[i].Seconds(), kLineSeconds, 0.05);
    }
}

TEST_F(BriefingScreenTest, TheStatusSheetClosesWithItsKeyAndHidesTheCursorWhileOpen)
{
    const int cursorShows = app->mCursor->GetShowCount();
    for (int key : {kStatusKey, static_cast<int>(kPromptKey_Escape), static_cast<int>(kPromptKey_Space)}) {
        SCOPED_TRACE(key);
        auto* sheet = Open(new BriefingScreen);
        EXPECT_EQ(sheet->GetCloseKey(), kStatusKey);
        EXPECT_FALSE(sheet->IsMissionEnd());
        EXPECT_EQ(app->mCursor->GetShowCount(), cursorShows) << "hidden once more than the screen shows it";
        EXPECT_EQ(sheet->OnKeyDown('A', 0), 0);
        EXPECT_EQ(sheet->OnKeyDown(key, 0), 1);
        Frame();
        EXPECT_EQ(app->mScreenStack->GetCount(), 0);
        EXPECT_EQ(app->mCursor->GetShowCount(), cursorShows);
        EXPECT_EQ(MenuScreenName(), "") << "the mission goes on";
    }
}

TEST_F(BriefingScreenTest, TheElapsedTimeShowsHoursMinutesAndSeconds)
{
    const struct {
        float elapsed;
        const char* shown;
    } cases[] = {
        {3725.0f, "01:02:05"}, {3725.9f, "01:02:05"}, {59.0f, "00:00:59"}, {0.0f, "00:00:00"},
        {60.0f * 3600 + 61.0f, "00:01:01"}, // the hours wrap at 60
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        Record().mTime = GameApp::mGameTime - c.elapsed;
        auto* sheet = Open(new BriefingScreen);
        const std::vector<Line> common{
            {Text("Objectives"), BriefingScreen::kHeadingFont, BriefingScreen::kObjectivesHeading},
            {Text("Status"), BriefingScreen::kHeadingFont, BriefingScreen::kStatusHeading},
            {"Press M to return to the mission.", BriefingScreen::kOtherFont, BriefingScreen::kCancelHint},
        };
        auto with = [&](const char* time) {
            std::vector<Line> lines = common;
            lines.push_back({std::string(Text("ElapsedTime")) + " " + time, BriefingScreen::kOtherFont,
                             BriefingScreen::kElapsedTime});
            return lines;
        };
        EXPECT_TRUE(Shows(*sheet, with(c.shown)));
        EXPECT_FALSE(Shows(*sheet, with("01:02:06")));
        CloseAll();
    }
}

TEST_F(BriefingScreenTest, TheUnlistedOutcomesListTheirNonZeroCountersUnderTheirHeading)
{
    // The player downed officer 8, who is in no objective: the officers-down line is red.
    Record().AddCharacter("officer8", 8, kCharType_Officer, 100);
    Record().mEvents.push_back(kEvent_DownedNonThreat | 0u << 8 | 8u << 16);
    Record().mCounters[kMission_OfficersDown] = 1;
    Record().mCounters[kMission_UnlistedCiviliansSaved] = 2;
    Record().mCounters[kMission_UnlistedBombsDefused] = 3;
    Record().mTime = GameApp::mGameTime - 3725.0f;
    const int line = app->GetFont(BriefingScreen::kFailedFont)->GetHeight();
    const int x = BriefingScreen::kLabels.x;
    const int first = BriefingScreen::kLabels.y + app->GetFont(BriefingScreen::kHeadingFont)->GetHeight();
    const std::vector<Line> headings{
        {Text("Objectives"), BriefingScreen::kHeadingFont, BriefingScreen::kObjectivesHeading},
        {Text("Status"), BriefingScreen::kHeadingFont, BriefingScreen::kStatusHeading},
        {std::string(Text("ElapsedTime")) + " 01:02:05", BriefingScreen::kOtherFont, BriefingScreen::kElapsedTime},
    };
    std::vector<Line> status = headings;
    status.push_back({Text("UnforseenEvents"), BriefingScreen::kHeadingFont, BriefingScreen::kLabels});
    status.push_back({"Officers down: 1", BriefingScreen::kFailedFont, {x, first}});
    status.push_back({"Other civilians saved: 2", BriefingScreen::kOtherFont, {x, first + line}});
    status.push_back({"Other bombs defused: 3", BriefingScreen::kOtherFont, {x, first + 2 * line}});
    status.push_back({"Press M to return to the mission.", BriefingScreen::kOtherFont, BriefingScreen::kCancelHint});
    auto* sheet = Open(new BriefingScreen);
    EXPECT_TRUE(Shows(*sheet, status));
    CloseAll();

    // Without a counter there is no heading; the mission-end sheet has no cancel hint (its
    // buttons stand below the rows compared).
    for (int counter : {kMission_OfficersDown, kMission_UnlistedCiviliansSaved, kMission_UnlistedBombsDefused})
        Record().mCounters[counter] = 0;
    sheet = Open(new BriefingScreen(2));
    EXPECT_TRUE(Shows(*sheet, headings, 300));
    CloseAll();
}

TEST_F(BriefingScreenTest, EachObjectiveShowsItsLabelAndEachLineOfItsStateInTheStatesColour)
{
    // The demo's office objectives: arrest the suspect (done), rescue the hostage (failed, a
    // state of two lines), harm no one (in progress).
    Record().AddCharacter("guard1", 12, kCharType_Suspect, 100);
    Record().AddCharacter("host1", 15, kCharType_Hostage, 100);
    app->mCareer->LoadObjectiveTable("office");
    ASSERT_NE(Record().mObjectives, nullptr);
    for (int event : {kEvent_Secured, kEvent_Evacuated})
        app->mCareer->OnGameEvent(static_cast<uint32_t>(event) | 12u << 16);
    app->mCareer->OnGameEvent(static_cast<uint32_t>(kEvent_KilledNonThreat) | 15u << 16);
    Record().mTime = GameApp::mGameTime - 3725.0f;
    const int l = app->GetFont(BriefingScreen::kFailedFont)->GetHeight();
    const int labels = BriefingScreen::kLabels.x, states = BriefingScreen::kStates.x, y = BriefingScreen::kLabels.y;
    const std::vector<Line> lines{
        {Text("Objectives"), BriefingScreen::kHeadingFont, BriefingScreen::kObjectivesHeading},
        {Text("Status"), BriefingScreen::kHeadingFont, BriefingScreen::kStatusHeading},
        {"Arrest the suspect.", BriefingScreen::kLabelFont, {labels, y}},
        {"Complete", BriefingScreen::kDoneFont, {states, y}},
        {"Rescue the hostage.", BriefingScreen::kLabelFont, {labels, y + l}},
        {"Failed", BriefingScreen::kFailedFont, {states, y + l}},
        {"   1 neutralized", BriefingScreen::kFailedFont, {states, y + 2 * l}},
        {"Do not harm anyone who is no threat.", BriefingScreen::kLabelFont, {labels, y + 3 * l}},
        {"In progress", BriefingScreen::kOtherFont, {states, y + 3 * l}},
        {std::string(Text("ElapsedTime")) + " 01:02:05", BriefingScreen::kOtherFont, BriefingScreen::kElapsedTime},
        {"Press M to return to the mission.", BriefingScreen::kOtherFont, BriefingScreen::kCancelHint},
    };
    auto* sheet = Open(new BriefingScreen);
    EXPECT_TRUE(Shows(*sheet, lines));
    CloseAll();
}

} // namespace
