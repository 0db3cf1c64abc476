/*
 * Tracks one wait as a small state machine and answers, from the clock value the caller passes in,
 * whether its owner may go on. The setters choose the state, and asking a timed wait whether it
 * may run can itself set it running again. None of the queries ends a wait for a notice, so the
 * caller must do that by setting another state. The speech timer uses the same states as a gate
 * and adds a random chance that rises with the silence.
 */
#include "ai/AIWaitState.h"

#include <cmath>
#include <cstdint>

#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "engine/MathUtils.h"

void AIWaitState::Reset()
{
    mState = kState_Idle;
    mNoticeId = 0;
    mUntil = 0.0f;
    mSince = 0.0f;
}

void AIWaitState::Start(float now)
{
    mState = kState_Running;
    mNoticeId = 0;
    mUntil = 0.0f;
    mSince = now;
}

void AIWaitState::WaitForNotice(float now, uint32_t id)
{
    mState = kState_WaitingForNotice;
    mUntil = 0.0f;
    mSince = now;
    mNoticeId = id;
}

void AIWaitState::WaitUntil(float t)
{
    mState = kState_WaitingUntil;
    mUntil = t;
}

bool AIWaitState::ResumeIfDue(float now)
{
    // The end itself still counts as waiting: a wait until 5.0 is not due at 5.0.
    if (mState != kState_WaitingUntil || !(now > mUntil))
        return false;
    Start(now);
    return true;
}

bool AIWaitState::IsRunning(float now)
{
    if (mState == kState_WaitingForNotice)
        return false;
    if (mState == kState_WaitingUntil)
        return ResumeIfDue(now);
    return true;
}

bool AIWaitState::IsOverdue(float now) const
{
    const float extra = gAIEntity && gAIEntity->mAlarm ? 0.0f : 0.2f;
    return mState == kState_WaitingForNotice && now > mSince + gAIParams.mDelayedTime + extra;
}

namespace {

float FrequencySeconds(int frequency)
{
    switch (frequency) {
    case AISpeechTimer::kFrequency_VeryRare: return gAIParams.mVeryRareSpeach;
    case AISpeechTimer::kFrequency_Rare: return gAIParams.mRareSpeach;
    case AISpeechTimer::kFrequency_Average: return gAIParams.mAverageSpeach;
    case AISpeechTimer::kFrequency_Often: return gAIParams.mOftenSpeach;
    default: return gAIParams.mVeryOftenSpeach;
    }
}

}  // namespace

bool AISpeechTimer::MaySpeak(float now, int frequency)
{
    // Taken before Start below moves mSince, so when a timed wait has just run out the silence is
    // still measured from the old start.
    const float elapsed = now - mSince;
    if (mState == kState_WaitingForNotice)
        return false;
    if (mState == kState_WaitingUntil) {
        if (now <= mUntil)
            return false;
        Start(now);
    }
    const float sinceCheck = now - mLastCheck;
    if (sinceCheck > 0.0f && sinceCheck <= 1.0f)
        return false;
    // Stamped before the frequency is checked, so a refused frequency also uses up the second.
    mLastCheck = now;
    if (frequency < kFrequency_VeryRare || frequency > kFrequency_VeryOften)
        return false;
    const double seconds = FrequencySeconds(frequency);
    const double whole = std::trunc(double(elapsed));
    if (whole >= seconds)
        return true;
    // The chance's divisor, bounded so that a far-off start cannot overflow it.
    const double odds = std::trunc(std::fmin(seconds - whole, double(INT32_MAX)));
    // Also keeps the remainder below from dividing by 0: 10.5 less 10 truncates to 0.
    if (odds <= 1.0)
        return true;
    return NextRandom() % int32_t(odds) == 0;
}

bool AISpeechTimer::HoldIfFree(float now, uint32_t noticeId)
{
    if (mState == kState_WaitingForNotice)
        return false;
    if (mState == kState_WaitingUntil && !ResumeIfDue(now))
        return false;
    WaitForNotice(now, noticeId);
    return true;
}
