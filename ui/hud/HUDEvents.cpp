// The HUD's reading of the client's game events and its mission-end stages.

#include "characters/Char.h"
#include "engine/EngineGlobals.h"
#include "engine/MathUtils.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "menus/Career.h"
#include "menus/MissionRecord.h"
#include "ui/BriefingScreen.h"
#include "ui/PromptScreen.h"
#include "ui/hud/HUD.h"

namespace {

// Past the records' ids: the two explosions' neighbours the HUD tells apart.
constexpr int kEvent_HitPlane = 18;
constexpr int kEvent_BlownUpSelf = 20;

// The events that can decide the mission: downs, kills, arrests, escapes, evacuations, the
// objectives' own events and every custom or unknown one.
bool Counts(int code)
{
    // The second range stops at 18 and the last test starts at 21, so codes 19 and 20 satisfy
    // neither of them.
    return (code >= kEvent_DownedThreat && code <= kEvent_Evacuated) ||
           (code >= kEvent_DefusedBomb && code <= kEvent_HitPlane) || code > kEvent_BlownUpSelf;
}

Career* GetCareer() { return gGameApp ? gGameApp->mCareer : nullptr; }

constexpr const char* kShotCases[] = {"RANDOM_1", "RANDOM_2", "RANDOM_3"};

} // namespace

int HUD::DrainGameEvents()
{
    int counted = 0;
    // A zero word marks the empty queue and ends the loop. Each event adds 0 or 1, so the sum is a
    // count.
    while (const uint32_t word = PopClientGameEvent())
        counted += OnGameEvent(word);
    return counted;
}

int HUD::OnGameEvent(uint32_t word)
{
    // The career is told first, so by the time Update asks for the mission's outcome, it has heard
    // all of this frame's events.
    if (Career* career = GetCareer())
        career->OnGameEvent(word);
    const int code = EventId(word);
    const int subject = EventSubjectId(word);
    // Without a player no event matches, so the effects reserved for the player's own character
    // stay off.
    const bool aboutPlayer = mPlayer && subject == mPlayer->mCharID.Get();
    switch (code) {
    case kEvent_ShotThreat:
    case kEvent_ShotNonThreat:
        if (aboutPlayer) {
            SetViewEffect(kEffect_Shot);
            // The draw from 1 to 3 is shifted to an array index, so 3 picks RANDOM_3 at index 2.
            if (!IsDebugFlagSet(kDebugFlag_NoShotLine))
                mVoiceQueue.EnqueueDialog("PLAYER", "SHOT", kShotCases[RandomInt(1, 3) - 1]);
        }
        break;
    case kEvent_DownedThreat:
    case kEvent_DownedNonThreat:
    case kEvent_KilledThreat:
    case kEvent_KilledNonThreat:
        if (aboutPlayer)
            SetViewEffect(kEffect_Downed);
        break;
    case kEvent_UsedFlashbang:
        SetViewEffect(kEffect_Flashbang);
        break;
    case kEvent_BombExploded:
    case kEvent_BlownUpSelf:
        SetViewEffect(kEffect_Explosion);
        // This message goes to the application directly, apart from the staged ending in
        // OnMissionEnd.
        PromptTarget(EngineGlobals::mApplication).Post(GameApp::kAppEvent_MissionEnd);
        break;
    default:
        break;
    }
    return Counts(code) ? 1 : 0;
}

// A state machine polled with the game time: waiting, closing line, briefing. Each call moves on
// only when the current deadline has passed.
void HUD::OnMissionEnd()
{
    Career* career = GetCareer();
    const int answer = career ? career->IsMissionSuccessful(career->mRecord) : 0;
    const float now = GameApp::mGameTime;
    if ((answer == BriefingScreen::kResult_Success || answer == BriefingScreen::kResult_Failure) &&
        answer != mLastResult) {
        mLastResult = answer;
        if (mEndStage == kEnd_None || mEndStage == kEnd_Briefing) {
            mEndStage = kEnd_Waiting;
            mEndDeadline = now + GetConfigFloat("BriefingPromptDelay", kDefaultBriefingPromptDelay);
        }
    }
    if (mEndStage == kEnd_Waiting && now > mEndDeadline) {
        const DialogLine* line = FindDialogLine(
            "TRIGGER", "COMPLETE", answer == BriefingScreen::kResult_Success ? "SUCCESS_1" : "FAILURE_1");
        mVoiceQueue.Enqueue(line);
        // The deadline is reused for the length of the spoken line, so the briefing does not cut
        // it off.
        mEndDeadline = now + DialogLineLength(line);
        mEndStage = kEnd_Closing;
    }
    if (mEndStage == kEnd_Closing && now > mEndDeadline) {
        // Leaving the closing stage before opening the screen ensures that later calls do not open
        // a second one for the same result.
        mEndStage = kEnd_Briefing;
        if (gGameApp)
            gGameApp->OpenScreen(new BriefingScreen(mLastResult));
    }
}
