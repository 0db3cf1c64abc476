/*
 * Follows a mission's launch from the blank through the establishing shot to the running game, and
 * checks its loading steps, loading screen and sounds. Some tests start a map through the
 * application and step it with frames on a fake clock. Others put a recording sequence in the
 * application's place for it and call the loading methods directly. Underneath, a file source logs
 * the names opened, so a test can tell which tables were read and in what order. Both the sequence
 * and the source hang on the application, so the fixture detaches its recorder before the
 * application is torn down.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/BitmapSurface.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/ObjectRegistry.h"
#include "engine/Sound.h"
#include "engine/Sprite.h"
#include "engine/TextUtils.h"
#include "game/GameAppFixture.h"
#include "game/tables/CharacterDataTables.h"
#include "game/GameServices.h"
#include "game/tables/DataTable.h"
#include "game/tables/DialogDataTable.h"
#include "support/MenuArtPixels.h"
#include "support/MemorySource.h"
#include "ui/LaunchSequence.h"

namespace {

// The demo's files behind a source that records every name asked for, serves its own Maps.dat
// and answers the scene of "office3" with the office's.
class AskingSource : public FileManager {
public:
    AskingSource()
    {
        mDemo.AddPathsFrom("vedidadu.ini", "Trov3Demo");
        mOwn.Put("Maps.dat", Bytes(kMaps));
    }
    MemoryStream* Open(const char* name) override
    {
        // Logged before the lookup, so a file that was asked for counts even if nobody has it.
        mAsked.push_back(name);
        if (MemoryStream* own = mOwn.Open(name))
            return own;
        return mDemo.Open(Mapped(name).c_str());
    }
    Stream* OpenRaw(const char* name, uint32_t* offset, uint32_t* size, bool seek) override
    {
        mAsked.push_back(name);
        return mDemo.OpenRaw(Mapped(name).c_str(), offset, size, seek);
    }
    bool Exists(const char* name, char* path, int pathSize) override
    {
        // Not logged: Asked() tells of attempts to open a file, not of checks whether it exists.
        return mOwn.Exists(name, path, pathSize) || mDemo.Exists(Mapped(name).c_str(), path, pathSize);
    }
    bool Asked(const std::string& name) const
    {
        // The comparison is exact, case included: "Dialog.dat" and "dialog.dat" are different
        // entries here.
        return std::find(mAsked.begin(), mAsked.end(), name) != mAsked.end();
    }

    std::vector<std::string> mAsked;

private:
    // The entries differ from "office" where a test needs it: "office3" ends in a 3, "quiet" has a
    // 0 in place of office_brief_front and so an empty line in its shot, and "lesson" has a 1 in
    // the third column, which brings up the tutorial prompt.
    static constexpr const char* kMaps = "Maps\n{\n}\nMapLoadData\n{\n"
                                         "office  0  0  load_office  office_brief_front  amb_office_quiet  amb_office_busy  (slide_lobby,slide_hall)\n"
                                         "office3 0  0  load_office  office_brief_front  amb_office_quiet  amb_office_busy  (slide_lobby)\n"
                                         "quiet   0  0  load_office  0                   amb_office_quiet  amb_office_busy  (slide_lobby)\n"
                                         "lesson  0  1  load_office  office_brief_front  amb_office_quiet  amb_office_busy  (slide_lobby)\n"
                                         "}\n";
    static std::vector<uint8_t> Bytes(const char* text) { return std::vector<uint8_t>(text, text + std::strlen(text)); }
    // Lets the three made-up maps load the demo's office scene. Other names pass unchanged, and
    // the log keeps the name as it was asked for.
    static std::string Mapped(const char* name)
    {
        std::string text = name;
        for (const char* scene : {"office3.scn", "quiet.scn", "lesson.scn"})
            if (StrEqualNoCase(name, scene))
                return "office.scn";
        return text;
    }
    FileManagerList mDemo;
    MemorySource mOwn;
};

// A launch sequence that records every value it presents, with the caption shown then.
class RecordingLaunch : public LaunchSequence {
public:
    std::vector<int> values;
    std::vector<std::string> captions;

protected:
    // Does not call the base class, so its presenting is replaced by the record. One value and one
    // caption go in together, which keeps the two lists in step.
    void PresentLoading() override
    {
        values.push_back(GetLoadingScreen()->GetShown());
        captions.push_back(GetLoadingScreen()->GetCaption().Text());
    }
};

class Launch : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        // The client size is global and the loading screen's test changes it; it is kept here and
        // put back in TearDown.
        client = {EngineGlobals::mClientWidth, EngineGlobals::mClientHeight};
        source = new AskingSource;
        auto* files = new FileManagerList;
        files->Add(source);
        delete EngineGlobals::mFileManagers;
        app->SetFileSystem(files);
    }
    void TearDown() override
    {
        if (recorder) {
            // The application must let go of the recorder before it is deleted, or its own
            // teardown would find a dangling pointer.
            app->mLaunchSequence = nullptr;
            delete recorder;
        }
        GameAppFixture::TearDown();
        EngineGlobals::mClientWidth = client.x;
        EngineGlobals::mClientHeight = client.y;
    }

    // Starts the map through the application and runs one frame: the launch shows its blank.
    void Start(const char* map)
    {
        app->OnAppEvent(GameApp::kAppEvent_StartMap, const_cast<char*>(map), 0);
        ASSERT_NE(app->mLaunchSequence, nullptr);
        // Zero milliseconds: the start message is delivered and the windows updated with no time
        // used up.
        Frame(0);
        ASSERT_EQ(app->mLaunchSequence->GetStage(), LaunchSequence::kStage_Blank);
    }
    // Delivers what was posted, moves the clock and updates the windows.
    void Frame(uint32_t ms)
    {
        // Messages first, then the clock, then the windows. What an update posts is therefore
        // delivered only at the start of the next frame, which is why tests often need one frame
        // more than the step itself.
        EngineGlobals::mObjectRegistry->DispatchMessages();
        platform.clock.Advance(ms);
        app->mWindows.UpdateAll();
    }
    // Frames of `ms` until the launch is in the stage (or gone), at most `frames` of them.
    void RunUntilStage(int stage, uint32_t ms, int frames = 200)
    {
        // The launch is read afresh each time round, since a frame may end it. A later stage than
        // the one wanted also stops the loop. The 200 frames cover 4 seconds at 20 ms and 20
        // seconds at 100 ms.
        for (int i = 0; i < frames && app->mLaunchSequence && app->mLaunchSequence->GetStage() < stage; ++i)
            Frame(ms);
    }
    // A recording sequence of its own over the map, as the game's.
    RecordingLaunch* Recorder(const char* map)
    {
        app->mMapName = map;
        // Skips the blank and the shot: the test calls the loading itself. TearDown deletes only
        // the latest recorder, so a test that wants another must first remove the one it has.
        recorder = new RecordingLaunch;
        app->mLaunchSequence = recorder;
        return recorder;
    }

    AskingSource* source = nullptr;
    RecordingLaunch* recorder = nullptr;
    WindowPoint client;
};

TEST_F(Launch, EscapeInTheBlankLeavesItAtOnceAndTheLineStandsWhole)
{
    Start("office");
    app->OnKeyDown(LaunchSequence::kKey_Escape, 0);
    Frame(1);
    Frame(1);
    LaunchSequence* launch = app->mLaunchSequence;
    ASSERT_EQ(launch->GetStage(), LaunchSequence::kStage_Establishing);
    // The shot has had only a few milliseconds by now, far less than its first second, so a full
    // count can only come from the key.
    Frame(1);
    EstabScreen* shot = launch->GetEstablishing();
    EXPECT_EQ(shot->GetText(), "Front lobby.");
    EXPECT_EQ(shot->GetTypedCount(), shot->GetText().Length());
}

TEST_F(Launch, TheLineIsTypedACharacterATenthOfASecondAfterOneSecond)
{
    Start("office");
    // The shot begins as this frame begins, and its first update comes 100 ms later.
    RunUntilStage(LaunchSequence::kStage_Establishing, 100);
    EstabScreen* shot = app->mLaunchSequence->GetEstablishing();
    // The frame that began the shot already gave it 100 ms, so these eight bring it to 900.
    for (int i = 0; i < 8; ++i)
        Frame(100);
    EXPECT_EQ(shot->GetTypedCount(), 0) << "nothing in the first second";
    // Now exactly 1000 ms: the first character appears.
    Frame(100);
    EXPECT_EQ(shot->GetTypedCount(), 1);
    Frame(100);
    EXPECT_EQ(shot->GetTypedCount(), 1) << "a tenth of a second is not more than one";
    // 1101 ms is more than a tenth after the first character at 1000, and the next frame's 1202 is
    // 101 ms after that, so these two frames bring the second and third characters.
    Frame(1);
    Frame(101);
    EXPECT_EQ(shot->GetTypedCount(), 3);
    EXPECT_EQ(shot->GetState(), EstabScreen::kState_Typing);
}

// The two times bracket the end of the shot, with room on both sides for the 20 ms frames.
struct Waiting {
    const char* map;
    uint32_t beforeMs; // the shot still runs this long after it began
    uint32_t byMs;     // and is over by then
};

class LaunchWaits : public Launch, public testing::WithParamInterface<Waiting> {};

// An empty line waits its second and moves on; a line of twelve characters takes its typing,
// then half a second.
TEST_P(LaunchWaits, TheShotLastsAsLongAsItsLine)
{
    Start(GetParam().map);
    RunUntilStage(LaunchSequence::kStage_Establishing, 20);
    uint32_t elapsed = 0;
    // In 20 ms frames a character comes every 120 ms, since 100 is not more than a tenth. For
    // "office" that makes 1000 + 11 * 120 + 500 = 2820 ms or so, between its 2600 and 3600.
    while (elapsed < GetParam().beforeMs) {
        Frame(20);
        elapsed += 20;
    }
    ASSERT_NE(app->mLaunchSequence, nullptr);
    EXPECT_EQ(app->mLaunchSequence->GetStage(), LaunchSequence::kStage_Establishing);
    // Stops as soon as the launch is gone; byMs is only the limit.
    while (elapsed < GetParam().byMs && app->mLaunchSequence) {
        Frame(20);
        elapsed += 20;
    }
    EXPECT_EQ(app->mLaunchSequence, nullptr) << "the game runs";
    EXPECT_EQ(app->mCurrentScreen, GameApp::kScreen_GameRunning);
}

INSTANTIATE_TEST_SUITE_P(Lines, LaunchWaits,
                         testing::Values(Waiting{"quiet", 900, 1800}, Waiting{"office", 2600, 3600}),
                         [](const testing::TestParamInfo<Waiting>& info) { return std::string(info.param.map); });

TEST_F(Launch, ATutorialEntryOpensThePromptWhoseOkayStartsTheLoading)
{
    UseDisplay(); // the prompt's checkboxes are pictures
    Start("lesson");
    app->OnKeyDown(LaunchSequence::kKey_Escape, 0);
    // Three seconds of frames, enough for the shot to finish its line. The launch must then wait
    // at the prompt instead of going on to load.
    for (int i = 0; i < 20; ++i)
        Frame(150);
    ASSERT_NE(app->mLaunchSequence, nullptr);
    EXPECT_EQ(app->mLaunchSequence->GetEstablishing()->GetState(), EstabScreen::kState_Tutorial);
    ASSERT_EQ(app->mScreenStack->GetCount(), 1) << "the prompt is open";
    // Goes to the application, not to the prompt directly, so the way the key takes to the open
    // screen is tested as well.
    app->OnKeyDown(LaunchSequence::kKey_Enter, 0);
    for (int i = 0; i < 5 && app->mLaunchSequence; ++i)
        Frame(20);
    EXPECT_EQ(app->mLaunchSequence, nullptr);
    EXPECT_EQ(app->mScreenStack->GetCount(), 0);
    EXPECT_EQ(app->mCurrentScreen, GameApp::kScreen_GameRunning);
}

TEST_F(Launch, AFullLoadShowsItsStepsInOrderAndEndsWithTheScene)
{
    // The career read the guns for its loadouts: their step, which loads nothing, is left out.
    ASSERT_NE(app->mGunTable, nullptr);
    RecordingLaunch* launch = Recorder("office");
    // With 1 and 0 the tables are loaded; the client test below passes 0 and 1 and expects none.
    launch->LoadGameData(1, 0);
    // Must hold before the first six are copied out, or the copies would run past the end.
    ASSERT_GE(launch->values.size(), 7u);
    std::vector<int> first(launch->values.begin(), launch->values.begin() + 6);
    EXPECT_EQ(first, (std::vector<int>{0, 2, 3, 5, 30, 50}));
    std::vector<std::string> captions(launch->captions.begin(), launch->captions.begin() + 6);
    // Matched by position with the values above: "Figures" at 0, "Radio traffic" at 5, "Building"
    // at 50.
    EXPECT_EQ(captions, (std::vector<std::string>{"Figures", "Ammunition", "Effects", "Radio traffic",
                                                  "Sprites and decals", "Building"}));
    EXPECT_TRUE(std::is_sorted(launch->values.begin(), launch->values.end()));
    EXPECT_EQ(launch->values.back(), 95);
    EXPECT_NE(app->mScene, 0u);
}

TEST_F(Launch, AClientBesideItsServerLoadsNoTablesAndEndsAt99)
{
    RecordingLaunch* launch = Recorder("office");
    // Tables may be loaded already, so the count is compared with itself and not with zero.
    int tables = app->mDataTables.LoadedCount();
    launch->LoadGameData(0, 1);
    ASSERT_GE(launch->values.size(), 2u);
    // The client picks up at 95, the value at which a full load ends.
    EXPECT_EQ(launch->values.front(), 95);
    EXPECT_EQ(launch->values.back(), 99);
    EXPECT_EQ(launch->captions.back(), "Suspect behaviour");
    EXPECT_EQ(app->mDataTables.LoadedCount(), tables);
}

TEST_F(Launch, AKeptTableIsNotLoadedAgainNorItsMissionFile)
{
    // Loads the table ahead of the launch, so that the launch finds it kept.
    app->mDataTables.Get(SkinDataTable::kClassName, "skins.dat");
    RecordingLaunch* launch = Recorder("office3");
    // Cleared after that load, so the base file's own request is not taken for one by the launch.
    source->mAsked.clear();
    launch->LoadGameData(1, 0);
    EXPECT_FALSE(source->Asked("3_skins.dat"));
    EXPECT_FALSE(source->Asked("skins.dat"));
    EXPECT_EQ(launch->values.front(), 2) << "the meshes' step is left out (and the guns', read by the career)";
    EXPECT_TRUE(source->Asked("3_dialog.dat")) << "the dialog step always runs";
}

TEST_F(Launch, AMapEndingInThreeReadsTheMissionFileOfEachTable)
{
    RecordingLaunch* launch = Recorder("office3");
    launch->LoadGameData(1, 0);
    launch->LoadSoundTables();
    for (const char* name : {"skins.dat", "solidammo.dat", "effects.dat", "sprites.dat", "dialog.dat", "sounds.dat"}) {
        EXPECT_TRUE(source->Asked(std::string("3_") + name)) << name;
        // The base dialog file is asked for with a capital D, but its mission file is
        // 3_dialog.dat, and the search minds the case.
        auto base = std::find(source->mAsked.begin(), source->mAsked.end(),
                              std::string(name) == "dialog.dat" ? std::string("Dialog.dat") : std::string(name));
        auto own = std::find(source->mAsked.begin(), source->mAsked.end(), std::string("3_") + name);
        // Positions in the log stand for order in time. A base file never asked for gives the end
        // of the log, which also fails this check.
        EXPECT_LT(base, own) << name << ": the base file first";
    }
}

// The loading screen at half way on the 800 x 600 screen: the 640 x 480 background centred on
// black, the first slide where the launch placed it, the caption under it and the ring's ticks
// from the left round over the top, the lower half still empty.
TEST_F(Launch, TheLoadingScreenDrawsBackgroundSlideCaptionAndHalfTheRing)
{
    // The screen sprite takes the client size the display starts with.
    EngineGlobals::mClientWidth = 800;
    EngineGlobals::mClientHeight = 600;
    UseDisplay();
    RecordingLaunch* launch = Recorder("office");
    launch->Show();
    LoadingScreen* loading = launch->GetLoadingScreen();
    loading->Show();
    loading->SetProgress("Building", 50, 45, 0, 1);
    // Sets the shown value directly, so the ring stands at half without waiting for it to move
    // there.
    loading->SetShown(50);
    loading->Draw();
    ASSERT_TRUE(loading->IsSlideShowing());
    ASSERT_EQ(loading->GetSlideIndex(), 0);

    const auto art = DemoMenuArt();
    BitmapSurface* screen = app->GetSprite(app->mScreenSprite)->GetSurface();
    // The screen keeps the colours in Windows order (0xBBGGRR), the art tool in 0xRRGGBB.
    auto at = [&](int x, int y) {
        const uint32_t bgr = screen->GetPixel(x, y);
        // Swaps red and blue, so 0x0000F8 becomes 0xF80000. The mask is put on both sides of each
        // comparison, leaving out bits the two pictures need not share.
        return ((bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF)) & kMenuPixelMask;
    };
    // (800 - 640) / 2 = 80 and (600 - 480) / 2 = 60. Screen point (700, 100) is thus (620, 40) in
    // the background.
    const WindowPoint offset{80, 60};
    const WindowPoint slide = loading->GetSlidePosition();
    const WindowPoint centre{LoadingScreen::kRingCentre.x + offset.x, LoadingScreen::kRingCentre.y + offset.y};
    const int r = LoadingScreen::kRingRadius;
    // Each point on the screen is paired with the picture and the pixel within it that should show
    // there. A tick's pixel (5, 5) lies on the ring itself; where no tick is due, the background
    // must show through.
    const struct {
        const char* what;
        WindowPoint screen;
        const char* item; // null: black
        WindowPoint inItem;
    } pixels[] = {
        {"black beside the background", {40, 300}, nullptr, {}},
        {"black above it", {400, 30}, nullptr, {}},
        {"the background", {700, 100}, "slide_background", {620, 40}},
        {"the slide", {slide.x + 100, slide.y + 75}, "slide_lobby", {100, 75}},
        {"the tick at the left", {centre.x - r, centre.y}, "slide_tick", {5, 5}},
        {"the tick at the top", {centre.x, centre.y - r}, "slide_tick", {5, 5}},
        {"no tick at the right", {centre.x + r, centre.y}, "slide_background", {centre.x + r - 80, centre.y - 60}},
        {"no tick at the bottom", {centre.x, centre.y + r}, "slide_background", {centre.x - 80, centre.y + r - 60}},
    };
    for (const auto& p : pixels) {
        const uint32_t expected = p.item ? MenuArtPixel(art.at(p.item), p.inItem.x, p.inItem.y) : 0u;
        EXPECT_EQ(at(p.screen.x, p.screen.y), expected) << p.what;
    }
    // The caption's letters stand out of the background on the caption's line, and only there.
    RgbaImage background = menu_art::Draw(art.at("slide_background"));
    // Counts the pixels between two rows that are not the background's, from the caption's left
    // edge to 400 pixels into the picture.
    auto lettered = [&](int top, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = offset.x + LoadingScreen::kCaptionPosition.x; x < offset.x + 400; ++x) {
                const uint8_t* p = background.At(x - offset.x, y - offset.y);
                count += at(x, y) != ((static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]) & kMenuPixelMask);
            }
        return count;
    };
    const int line = offset.y + LoadingScreen::kCaptionPosition.y;
    // The first band runs from 12 rows above the caption's position to 4 below. The two empty
    // bands keep some distance from it, so a letter's edge doesn't count against them.
    EXPECT_GT(lettered(line - 12, line + 4), 40) << "the caption";
    EXPECT_EQ(lettered(line + 10, line + 40), 0) << "below the caption";
    EXPECT_EQ(lettered(line - 50, line - 25), 0) << "above the caption";
}

TEST_F(Launch, TheAmbientLoopFollowsTheStealthFlag)
{
    for (int stealth : {1, 0}) {
        app->mCareer->ToggleStealth(stealth);
        RecordingLaunch* launch = Recorder("office");
        launch->Show();
        launch->LoadSoundTables();
        ASSERT_NE(app->mAmbientSound, 0u) << stealth;
        EXPECT_STREQ(app->GetSound(app->mAmbientSound)->GetName(), stealth ? "amb_office_quiet" : "amb_office_busy");
        // Same order as in TearDown: detached, then deleted. The null afterwards keeps TearDown
        // from deleting it a second time.
        app->mLaunchSequence = nullptr;
        delete recorder;
        recorder = nullptr;
    }
}

} // namespace

namespace {

TEST_F(Launch, TheShotPlaysTheMissionsVoiceOver)
{
    int index = 0;
    // Makes sure first that the dialog data has a line for entering a mission, with a non-zero
    // index; without one, the sound looked for at the end would prove nothing.
    const DialogMessage* line = GetDialogLine("ENTER_MISSION", "ALL", "e_MISSION", &index);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(index, 0);
    ASSERT_FALSE(line->lines.empty());
    Start("office");
    RunUntilStage(LaunchSequence::kStage_Establishing, 20);
    EXPECT_NE(app->mSounds.FindByName("estab_voice_sound"), nullptr);
}

} // namespace
