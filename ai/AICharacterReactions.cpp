// The reactions of an AI character to what happens around it, its answers to reports and
// notices, and its speech.

#include <cstdint>

#include "ai/AICharacter.h"
#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "characters/Char.h"
#include "game/GameServices.h"
#include "objects/NotifyProperty.h"

namespace {

// The share of the room to 100 that stress rises by: (100 - composure) x scale / 100.
int16_t StressShare(const AIPercent& composure, int scale)
{
    // With composure 60 and scale 80 this gives 40 x 80 / 100 = 32. Full composure gives 0 at each
    // scale.
    return int16_t((100 - composure.Get()) * scale / 100);
}

// Indexed by the notice code less kDoorNotice_First in OnDoorState, so the order must follow the
// codes, with one entry for each code up to kDoorNotice_Last.
constexpr const char* kDoorNoticeLines[] = {"STK_EXT_DOROPEN", "STK_INT_DOROPEN", "STK_EXT_DOR_LCK",
                                            "STK_INT_DOR_LCK", "HOSTAGE_RELEASE_NO"};

// A wait for a notice starts again; a timed wait only once it is due.
void Restart(AIWaitState& wait, float now)
{
    if (wait.mState == AIWaitState::kState_WaitingForNotice)
        wait.Start(now);
    else
        wait.ResumeIfDue(now);
}

}  // namespace

// Takes a squared distance: the limits stand for 100, 200 and 400 units. A distance of 150 gives
// 22500, hence 8.
int AICharacter::DistanceBand(int64_t d2)
{
    return d2 < 10000 ? 10 : d2 < 40000 ? 8 : d2 < 160000 ? 6 : 3;
}

// The strongest of the distance-based stress reactions, with no time limit, so each shot adds to
// it. At composure 50 and under 100 units the share is 50 x 80 / 100 = 40.
void AICharacter::OnShotNearby(int64_t d2, float now)
{
    mStress.AddScaled(StressShare(mComposure, 8 * DistanceBand(d2)));
    mStressTime = now;
    // A fleeing character is not made to reconsider, so its flight goes on. For others the flag
    // forces a new choice at the next selection.
    if (!IsFleeing())
        mReactNow = 1;
    if (!IsOfficer())
        Say(now, "SHOT", 1);
}

void AICharacter::OnNoise(int64_t d2, float now)
{
    // Stress already raised at this same moment, by another noise or by a shot, is not raised
    // again.
    if (mStressTime < now) {
        mStress.AddScaled(StressShare(mComposure, 4 * DistanceBand(d2)));
        mStressTime = now;
    }
    if (!IsFleeing())
        mReactNow = 1;
}

// Uses a quarter of OnShotNearby's scale, and only when more than two seconds have passed since
// mStressTime was last set. It asks for no new choice of behaviour.
void AICharacter::AddStressFromShot(int64_t d2, float now)
{
    if (!(now > mStressTime + 2.0f))
        return;
    mStress.AddScaled(StressShare(mComposure, 2 * DistanceBand(d2)));
    mStressTime = now;
}

void AICharacter::OnYelledAt(int64_t d2, float now)
{
    (void)now;
    // The factor grows by one for every two warning levels, in whole numbers: level 3 gives 2,
    // which at band 10 makes a scale of 20.
    mStress.AddScaled(StressShare(mComposure, (mWarningLevel / 2 + 1) * DistanceBand(d2)));
    if (IsWaiting())
        mReactNow = 1;
}

void AICharacter::OnFlashbang(float now)
{
    if (IsOfficer() || !mChar)
        return;
    const float level = mChar->mFlashbangLevel.Get();
    // The level is kept in tenths, so 5.0 is set as 50.
    mFlashLevel.Set(int16_t(level * 10.0f));
    mFlashTime = now;
    const int flash = mFlashLevel.Get();
    // Half the flash counts whatever the composure. With flash 50 and composure 60 the share is 20
    // + 25 = 45.
    mStress.AddScaled(int16_t(StressShare(mComposure, flash) + flash / 2));
    mStressTime = now;
    const int8_t n = int8_t(level * 0.5f);
    // Both rolls must succeed to shrug the flash off; then only the line is spoken and the stun is
    // skipped.
    if (mComposure.Roll(n) && mSteadiness.Roll(n)) {
        Say(now, "BANG", 1);
        return;
    }
    mChar->PostFlashbanged(nullptr);
    mChar->SetAimState(0, 1.0f);
    mReactNow = 1;
    // Steadiness shortens the stun by 0.02 seconds a point: level 5 with steadiness 50 lasts 4
    // seconds. AIHostage::Think holds back its behaviours until then.
    mStunnedUntil = now + level - float(mSteadiness.Get()) * 0.02f;
    Say(now, "BANG", 1);
}

// An active character that is secured or downed starts waiting for evacuation. In other cases the
// nearest team officer, if there is one, speaks the answer.
void AICharacter::AnswerEvacuation(float now)
{
    if (!mChar)
        return;
    const int posture = Posture();
    if (mActive && (posture == kPosture_Secured || posture == kPosture_Downed)) {
        // Asking again must not push the deadline back or send the event twice.
        if (mEvacuating)
            return;
        mEvacuating = 1;
        mDeadline = now + gAIParams.mWaitForEvac;
        SendGameEvent(kGameEvent_AwaitingEvac, mChar, nullptr);
        mChar->mMarkedToEvac = 1;
        return;
    }
    AICharacter* officer = gAIEntity ? gAIEntity->FindNearestTeamOfficer(mPosition) : nullptr;
    if (!officer)
        return;
    const int type = mChar->mCharType.Get();
    const char* key = nullptr;
    if (posture == kPosture_Dead)
        key = type == Char::kCharType_Suspect    ? "SUSPECT_NEUT_YES"
              : type == Char::kCharType_Civilian ? "CIVI_NEUT_YES"
                                                 : "HOST_NEUT_YES";
    else
        key = type == Char::kCharType_Suspect    ? "SUSPECT_EVAC_NO"
              : type == Char::kCharType_Civilian ? "CIVI_EVAC_NO"
                                                 : "HOST_EVAC_NO";
    officer->Say(now, key, 0, "ALL", nullptr);
}

// Finishes what AnswerEvacuation began, once the deadline has passed and the character has also
// gone unseen for mNotSeenDelay.
void AICharacter::UpdateEvacuation(float now)
{
    if (!mEvacuating || !(now > mDeadline) || !(mPerception.mLastSeenTime + gAIParams.mNotSeenDelay < now))
        return;
    if (!mChar || Posture() == kPosture_Dead)
        return;
    mChar->SendEvacDone(nullptr);
    // Being inactive keeps AIHostage::Think from coming back here and sending the message again.
    mActive = 0;
}

// Matches the notice's serial against the movement, door and speech waits, in that order, and
// returns true if one of them took it.
bool AICharacter::OnDoorState(NotifyProperty* notice, float now)
{
    if (!notice || !mPosition.IsValid() || (!IsAlive() && Posture() != kPosture_Hiding))
        return false;
    const uint32_t id = notice->mSerial;
    if (id == mMovement.mState.mNoticeId) {
        // A path search in progress is left alone; the notice still counts as taken.
        if (mMovement.IsSearching())
            return true;
        Restart(mMovement.mState, now);
        UpdateMovement(now, 0);
        return true;
    }
    if (id == mDoorWait.mNoticeId) {
        mDoor = EntityHandle{};
        Restart(mDoorWait, now);
        return true;
    }
    if (id == mSpeech.mNoticeId) {
        // The wait has to end before Say is called, because Say without interrupt refuses while a
        // notice is awaited.
        mSpeech.mState = AIWaitState::kState_Running;
        mSpeech.mSince = now;
        const uint32_t code = notice->mCode;
        if (code >= kDoorNotice_First && code <= kDoorNotice_Last)
            Say(now, kDoorNoticeLines[code - kDoorNotice_First], 0);
        return true;
    }
    return false;
}

bool AICharacter::Say(float now, const char* key, int interrupt)
{
    // An interrupting line may cut off an ordinary one, but another interrupting line only within
    // 0.3 seconds of mLastCheck.
    const bool allowed = interrupt && (!mSpeech.mInterruptLine || now <= mSpeech.mLastCheck + 0.3f);
    if (mSpeech.mState == AIWaitState::kState_WaitingForNotice && !allowed)
        return false;
    if (mSpeech.mState == AIWaitState::kState_WaitingUntil) {
        if (now > mSpeech.mUntil)
            mSpeech.Start(now);
        else if (!allowed)
            return false;
    }
    // Speech is itself a stimulus for the AI, and it is posted even if no line gets played below.
    if (gAIEntity)
        gAIEntity->PostStimulus(mPosition, this, mClass, gAIParams.mSpeak, IsOfficer() ? 1 : 0);
    // A line of 2 seconds begun at 10 blocks others until 12.3. With no length, no wait is set,
    // yet the call still succeeds.
    const float length = mChar ? PlayDialogRandom(mChar, key) : 0.0f;
    if (length > 0.0f)
        mSpeech.WaitUntil(now + length + 0.3f);
    mSpeech.mInterruptLine = uint8_t(interrupt ? 1 : 0);
    return true;
}

AICharacter* AICharacter::FindNearestCharacter(int32_t radius)
{
    if (!gAIEntity || !mPosition.IsValid())
        return nullptr;
    const int64_t limit = int64_t(radius) * radius;
    AICharacter* nearest = nullptr;
    // Starting from the squared radius with a strict comparison leaves out a character exactly at
    // the radius, and of two equally near the first one visited stays.
    int64_t best = limit;
    gAIEntity->ForEachRecord([&](AICharacter& other) {
        if (&other == this || !other.mActive || !other.mPosition.IsValid())
            return;
        const int posture = other.Posture();
        if (posture != kPosture_Standing && posture != kPosture_Complying && posture != kPosture_Hiding)
            return;
        const int64_t d2 = AILevelWeightedDistanceSq(mPosition, other.mPosition);
        if (d2 < best) {
            best = d2;
            nearest = &other;
        }
    });
    return nearest;
}
