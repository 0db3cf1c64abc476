/*
 * Draws the mission sheet afresh from the career's current record on each call and controls how
 * the sheet closes. The close time ties the input handlers to Update: 0 means idle, a positive
 * value is the moment the debriefing line ends, and kClosed means the end of the mission has been
 * posted. HandleMessage sets it, OnKeyDown can bring it forward, and Update acts on it. The row
 * helpers share a running text position, so objectives must be drawn before the unlisted outcomes.
 */
#include "ui/BriefingScreen.h"

#include <cstdio>
#include <cstring>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/TextUtils.h"
#include "game/Console.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/NameTable.h"
#include "game/tables/DialogDataTable.h"
#include "menus/Career.h"
#include "menus/MissionRecord.h"
#include "ui/Font.h"
#include "ui/MouseCursor.h"

namespace {

constexpr PromptButton kEndButtons[] = {
    {BriefingScreen::kContinueCode, "brf_continue_button", 173, 316},
    {BriefingScreen::kDebriefCode, "brf_debrief_button", 264, 316},
};
// The sheet's size when its picture is missing.
constexpr WindowPoint kSize{520, 370};
constexpr float kLineVolume = 100.0f;
constexpr uint32_t kDialogGroup = 2;
// Counts the terminating zero, so a drawn line holds at most 511 characters.
constexpr int kTextSize = 512;

// The counters of the outcomes no objective lists, in the order they are listed; `flag` is the
// outcome flag that draws the line in red (-1 none).
struct UnlistedLine {
    // Index into the record's mCounters.
    int counter;
    const char* key;
    int flag;
};
// Slots of the local array that FindUnlistedOutcomes fills; kFlagCount must stay last because it
// sizes that array.
enum { kFlag_OfficerHit, kFlag_CivilianKilled, kFlag_HostageKilled, kFlag_SuspectKilled, kFlagCount };
constexpr UnlistedLine kUnlistedLines[] = {
    {kMission_OfficersDown, "OfficersDown", kFlag_OfficerHit},
    {kMission_OfficersRescued, "OfficersRescued", -1},
    {kMission_UnlistedHostagesRescued, "UnknownHostagesRescued", -1},
    {kMission_UnlistedHostagesNeutralized, "UnknownHostagesNeutralized", kFlag_HostageKilled},
    {kMission_UnlistedCiviliansSaved, "UnknownCiviliansSaved", -1},
    {kMission_UnlistedCiviliansNeutralized, "UnknownCiviliansNeutralized", kFlag_CivilianKilled},
    {kMission_UnlistedSuspectsArrested, "UnknownSuspectsArrested", -1},
    {kMission_UnlistedSuspectsNeutralized, "UnknownSuspectsNeutralized", kFlag_SuspectKilled},
    {kMission_UnlistedBombsDefused, "UnknownBombsDefused", -1},
};

uint32_t Now() { return EngineGlobals::mApplication ? EngineGlobals::mApplication->GetTime() : 0; }

Career* GetCareer() { return gGameApp ? gGameApp->mCareer : nullptr; }

// Gives an empty string when there is no career, so the headings can be drawn without a check.
const char* Text(const char* key)
{
    Career* career = GetCareer();
    return career ? career->ObjectiveText(key) : "";
}

Font* FindFont(const char* name) { return gGameApp ? gGameApp->GetFont(name) : nullptr; }

int FontHeight(const char* name)
{
    const Font* font = FindFont(name);
    return font ? font->GetHeight() : 0;
}

void DrawLine(const char* text, const char* font, WindowPoint at)
{
    const Font* drawn = FindFont(font);
    GEngine* engine = EngineGlobals::mApplication;
    if (drawn && engine && engine->mScreenSprite)
        drawn->DrawString(text, engine->mScreenSprite, at);
}

// Takes the result of EvaluateObjective: 1 is done, 2 is failed, and other values get the neutral
// font.
const char* StateFont(int state)
{
    if (state == 1)
        return BriefingScreen::kDoneFont;
    return state == 2 ? BriefingScreen::kFailedFont : BriefingScreen::kOtherFont;
}

WindowPoint Offset(WindowPoint origin, WindowPoint at) { return {origin.x + at.x, origin.y + at.y}; }

void ShowCursorWindow(bool show)
{
    UIWindow* cursor = gGameApp ? gGameApp->mCursor : nullptr;
    if (!cursor)
        return;
    if (show)
        cursor->Show();
    else
        cursor->Hide();
}

} // namespace

// The close key stays 0 here, but OnKeyDown does not look at the variant: Escape and Space also
// work on this sheet, and before Debrief they do the same as Continue.
BriefingScreen::BriefingScreen(int result)
    : PromptScreen(kEndButtons, 2, kBackground, kSize, 0, 1), mResult(result), mMissionEnd(1)
{
}

BriefingScreen::BriefingScreen() : PromptScreen(nullptr, 0, kBackground, kSize, 0, 1)
{
    const Console* console = gGameApp ? gGameApp->mConsole : nullptr;
    // Looked up once, so a key bound while the sheet is open is not noticed. Without a console it
    // is -1.
    mCloseKey = console ? console->FindKeyForCommand(kCloseCommand, 1) : -1;
    ShowCursorWindow(false);
}

BriefingScreen::~BriefingScreen()
{
    // Must mirror the constructors: only the status variant hid the cursor.
    if (!mMissionEnd)
        ShowCursorWindow(true);
}

// Plays just the first line of the entry. A missing or empty entry gives 0, which makes a
// debriefing close on the next update instead of waiting. Durations are in seconds, so 2.5 becomes
// 2500.
uint32_t BriefingScreen::PlayLine(const char* noun, const char* verb, const char* dialogCase)
{
    const DialogMessage* entry = GetDialogLine(noun, verb, dialogCase);
    if (!entry || entry->lines.empty())
        return 0;
    const DialogLine& line = *entry->lines.front();
    mSound.PlayLocal(line.soundData, nullptr, 0.0f, 0.0f, 0, kLineVolume, 1, kDialogGroup);
    return static_cast<uint32_t>(line.GetDuration() * 1000.0f);
}

int BriefingScreen::OnOpened()
{
    // A result of kResult_None opens silently.
    if (mMissionEnd && mResult == kResult_Success)
        PlayLine("TRIGGER", "COMPLETE", "SUCCESS_2");
    else if (mMissionEnd && mResult == kResult_Failure)
        PlayLine("TRIGGER", "COMPLETE", "FAILURE_2");
    return PromptScreen::OnOpened();
}

int BriefingScreen::HandleMessage(int code, void*, int)
{
    // After Debrief the buttons are dead, so a second press cannot restart the line and Continue
    // cannot call off the end of the mission.
    if (mCloseTime != 0)
        return 0;
    // Leaves the close time at 0, so Update never posts the mission end and the mission goes on.
    if (code == kContinueCode) {
        mSound.Stop();
        Close();
    } else if (code == kDebriefCode) {
        // Cuts off the result line OnOpened may still be playing, so the two do not overlap.
        mSound.Stop();
        const uint32_t length =
            PlayLine("PLAYER", mResult == kResult_Success ? "COMPLETE" : "INCOMPLETE", "DYNAMIC");
        // An absolute time: a 2500 ms line started at 60000 closes the sheet at 62500.
        mCloseTime = static_cast<int32_t>(Now() + length);
    }
    return 0;
}

int BriefingScreen::OnKeyDown(int key, int)
{
    if (key != mCloseKey && key != kPromptKey_Escape && key != kPromptKey_Space)
        return 0;
    // Only moves the deadline to now. Closing is left to Update so that the mission end is still
    // posted, which closing here would skip. Once the time is kClosed neither branch runs, but the
    // key is still taken.
    if (mCloseTime > 0) {
        mCloseTime = static_cast<int32_t>(Now());
    } else if (mCloseTime == 0) {
        mSound.Stop();
        Close();
    }
    return 1;
}

void BriefingScreen::Update()
{
    PromptScreen::Update();
    // Zero (idle) and kClosed both stop here; only a running debriefing can get past.
    if (mCloseTime <= 0 || static_cast<int32_t>(Now()) < mCloseTime)
        return;
    Close();
    PromptTarget(EngineGlobals::mApplication).Post(GameApp::kAppEvent_MissionEnd);
    // Keeps later updates from posting the mission end again.
    mCloseTime = kClosed;
}

void BriefingScreen::DrawStatus()
{
    if (!mVisible)
        return;
    // The sheet goes first, since the text is drawn over it.
    PromptScreen::Draw();
    const WindowPoint origin{mX, mY};
    DrawLine(Text("Objectives"), kHeadingFont, Offset(origin, kObjectivesHeading));
    DrawLine(Text("Status"), kHeadingFont, Offset(origin, kStatusHeading));
    Career* career = GetCareer();
    // The three helpers below dereference the career and its record unchecked, so they may only be
    // called inside this test.
    if (career && career->mRecord) {
        WindowPoint labels = Offset(origin, kLabels);
        WindowPoint states = Offset(origin, kStates);
        // Moves both positions down past the rows it draws; DrawUnlisted then starts at the label
        // position left here.
        DrawObjectives(labels, states);
        DrawUnlisted(labels);
        DrawElapsedTime();
    }
    if (!mMissionEnd)
        DrawCancelHint();
}

// Labels and states advance together, one row per line of state text, so the next label starts
// below the last state line. With a row height of 12, a two-line state starting at y 60 fills 60
// and 72, and the next objective starts at 84.
void BriefingScreen::DrawObjectives(WindowPoint& labels, WindowPoint& states) const
{
    const Career& career = *GetCareer();
    const MissionRecord& record = *career.mRecord;
    if (!record.mObjectives)
        return;
    const int line = FontHeight(kFailedFont);
    String label;
    String state;
    for (int i = 0; i < record.mObjectives->Count(); ++i) {
        const int result = career.EvaluateObjective(record, *record.mObjectives->GetEntry(i), label, state);
        DrawLine(label.Text(), kLabelFont, labels);
        char piece[kTextSize];
        // Runs at least once, so an objective with an empty state still takes up a row.
        for (const char* p = state.Text();;) {
            const char* end = std::strchr(p, '\n');
            const int length = end ? static_cast<int>(end - p) : static_cast<int>(std::strlen(p));
            // The count is the piece's length plus one, capped at the buffer: "Done" gives 5, a
            // piece of 600 characters gives 512.
            StrCopyN(piece, p, length + 1 < kTextSize ? length + 1 : kTextSize);
            DrawLine(piece, StateFont(result), states);
            labels.y += line;
            states.y += line;
            if (!end)
                break;
            p = end + 1;
        }
    }
}

// Lists the non-zero counters below a heading. The heading's row is reserved first and filled
// last, because only the loop shows whether there is anything to head.
void BriefingScreen::DrawUnlisted(WindowPoint labels) const
{
    Career& career = *GetCareer();
    const MissionRecord& record = *career.mRecord;
    int flags[kFlagCount] = {};
    career.FindUnlistedOutcomes(&record, &flags[kFlag_OfficerHit], &flags[kFlag_CivilianKilled],
                                &flags[kFlag_HostageKilled], &flags[kFlag_SuspectKilled]);
    const int line = FontHeight(kFailedFont);
    WindowPoint at{labels.x, labels.y + FontHeight(kHeadingFont)};
    bool any = false;
    for (const UnlistedLine& u : kUnlistedLines) {
        const int count = record.mCounters[u.counter];
        if (count == 0)
            continue;
        char number[16];
        std::snprintf(number, sizeof number, "%d", count);
        char text[kTextSize];
        FormatOne(text, sizeof text, Text(u.key), number);
        // The test for -1 must come before the array access. Red needs both a non-zero count and a
        // set flag.
        DrawLine(text, u.flag >= 0 && flags[u.flag] ? kFailedFont : kOtherFont, at);
        at.y += line;
        any = true;
    }
    if (any)
        DrawLine(Text("UnforseenEvents"), kHeadingFont, labels);
}

void BriefingScreen::DrawElapsedTime() const
{
    const MissionRecord& record = *GetCareer()->mRecord;
    // A record time later than the game time shows as zero. 3725.9 seconds are cut to 3725 and
    // shown as 01:02:05.
    const float elapsed = GameApp::mGameTime - record.mTime;
    const int seconds = elapsed > 0.0f ? static_cast<int>(elapsed) : 0;
    char text[kTextSize];
    std::snprintf(text, sizeof text, "%s %02d:%.02d:%.02d", Text("ElapsedTime"), seconds / 3600 % 60,
                  seconds / 60 % 60, seconds % 60);
    DrawLine(text, kOtherFont, Offset(WindowPoint{mX, mY}, kElapsedTime));
}

// Drawn for the status variant only, the one whose constructor looks up a close key.
void BriefingScreen::DrawCancelHint() const
{
    const KeyNameTable* keys = gGameApp ? gGameApp->mKeyNames : nullptr;
    char text[kTextSize];
    FormatOne(text, sizeof text, Text("CancelPrompt"), keys ? keys->GetName(mCloseKey) : "");
    DrawLine(text, kOtherFont, Offset(WindowPoint{mX, mY}, kCancelHint));
}
