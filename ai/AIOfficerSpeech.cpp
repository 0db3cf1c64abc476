// The officer's lines: its team and mode words over the speech timer, and what it reports after
// looking under a door.

#include "ai/AIOfficer.h"
#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "characters/Char.h"
#include "game/GameServices.h"

namespace {

// Pause added to a line's length before the next one may start, in the same time unit as now.
constexpr float kLineGap = 0.3f;

bool OnFeet(const AICharacter& c)
{
    return c.mActive && (c.Posture() == AICharacter::kPosture_Standing || c.Posture() == AICharacter::kPosture_Complying);
}

// The position and mChar are checked first because both go into the sight test; the point written
// to seen is not used.
bool SeenFrom(const AIPoint& eye, int16_t eyeCell, GameEntity* viewer, AICharacter& c)
{
    if (!c.mPosition.IsValid() || !c.mChar)
        return false;
    AIPoint seen;
    return AI_Entity::CanSeeCharacterFrom(eye, eyeCell, viewer, 0, c.mPosition, c.mCell, c.mChar, c.Crouched(), &seen,
                                          0, 0, nullptr);
}

}  // namespace

// Returns false while the speech timer still holds the officer back. True does not mean a line was
// heard: with now at zero or below, nothing is played and the timer is left alone.
bool AIOfficer::Say(float now, const char* key, int yell, const char* modeWord, AICharacter* target)
{
    if (mSpeech.mState == AIWaitState::kState_WaitingForNotice)
        return false;
    if (mSpeech.mState == AIWaitState::kState_WaitingUntil && !mSpeech.ResumeIfDue(now))
        return false;
    const bool alarm = gAIEntity && gAIEntity->mAlarm;
    // A word from the caller wins over the alarm; without a director the mode falls back to
    // STEALTH.
    const char* mode = modeWord ? modeWord : alarm ? "DYNAMIC" : "STEALTH";
    // Posted ahead of the time check, so a yell goes out to the civilians even when no line is
    // played.
    if (yell && gAIEntity)
        gAIEntity->PostStimulus(mPosition, this, AI_Entity::kAudience_Civilians, gAIParams.mYellAtSuspect, 1);
    if (now > 0.0f) {
        const float length =
            PlayDialog(TeamWordOfElement(), key, mode, mChar, target ? target->mChar : nullptr);
        // A line of length 2.0 started at 10.0 holds the timer until 12.3.
        mSpeech.WaitUntil(now + length + kLineGap);
        mSpeech.mInterruptLine = uint8_t(yell ? 1 : 0);
    }
    return true;
}

// Armed suspects decide first and hide the unarmed count, so two armed, three unarmed and one
// civilian give MIRROR_C_T_++. Hostages outrank civilians in the same way wherever a suspect is
// seen.
const char* AIOfficer::MirrorKey(int armed, int unarmed, int hostages, int civilians)
{
    // One hostage alone, or a hostage among others.
    const bool oneHostageAlone = hostages == 1 && civilians == 0;
    if (armed > 0) {
        const bool one = armed == 1;
        if (hostages == 0) {
            if (civilians == 0)
                return one ? "MIRROR_THR_WEAP" : "MIRROR_THR_+1";
            if (civilians == 1)
                return one ? "MIRROR_CIVI_THR" : "MIRROR_C_T_++";
            return one ? "MIRROR_C_T_+" : "MIRROR_C_T_++";
        }
        if (oneHostageAlone)
            return one ? "MIRROR_HOST_THR" : "MIRROR_H_T_++";
        return one ? "MIRROR_H_T_+" : "MIRROR_H_T_++";
    }
    if (unarmed > 0) {
        if (hostages > 0)
            return "MIRROR_HOST_SUS";
        return civilians > 0 ? "MIRROR_CIV_SUS" : "MIRROR_SUS";
    }
    if (hostages == 0)
        return civilians == 0 ? "MIRROR_CLEAR" : civilians == 1 ? "MIRROR_CIVI" : "MIRROR_CIVI_+1";
    return oneHostageAlone ? "MIRROR_HOST" : "MIRROR_HOST_+1";
}

// Returns 1 when anyone was counted, even if the speech timer kept Say from reporting it, and 0
// for an empty view or no director.
int AIOfficer::ReportOptiwand(float now, const AIPoint& lookPoint)
{
    if (!gAIEntity)
        return 0;
    AI_Entity& ai = *gAIEntity;
    const int16_t eyeCell = ai.mMap.CellOfPoint(lookPoint);
    int armed = 0, unarmed = 0, hostages = 0, civilians = 0;
    for (int i = 0; i < ai.mSuspectCount; ++i) {
        AISuspect& s = ai.mSuspects[i];
        if (!OnFeet(s) || !SeenFrom(lookPoint, eyeCell, mChar, s))
            continue;
        ++(s.mChar->mInventory.GetCurrentGun() ? armed : unarmed);
    }
    for (int i = 0; i < ai.mHostageCount; ++i) {
        AIHostage& h = ai.mHostages[i];
        if (!OnFeet(h) || !SeenFrom(lookPoint, eyeCell, mChar, h))
            continue;
        // The hostage array holds civilians too, so the character type picks the counter.
        ++(h.mChar->mCharType.Get() == Char::kCharType_Civilian ? civilians : hostages);
    }
    Say(now, MirrorKey(armed, unarmed, hostages, civilians), 0, nullptr, nullptr);
    return armed + unarmed + hostages + civilians > 0 ? 1 : 0;
}
