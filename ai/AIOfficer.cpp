#include "ai/AIOfficer.h"

#include <cstdio>

#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "characters/Char.h"
#include "game/GameServices.h"

namespace {

constexpr const char* kRadioNames[] = {"RED_1", "RED_2", "BLUE_1", "BLUE_2"};

}  // namespace

void AIOfficer::InitFromCharacter(int slot, Char* character, int aiDriven)
{
    InitWeaponState(character, 1, kClass_Officer, slot);
    mStartPoint = mPosition;
    mAIDriven = uint8_t(aiDriven ? 1 : 0);
    if (slot >= kFirstTeamSlot && slot <= kLastTeamSlot)
        std::snprintf(mRadioName, sizeof mRadioName, "%s", kRadioNames[slot - kFirstTeamSlot]);
}

void AIOfficer::Think(float) {}

const char* AIOfficer::TeamWord() const
{
    if (mIndex == kFirstTeamSlot || mIndex == kFirstTeamSlot + 1)
        return "RED_TEAM";
    if (mIndex == kLastTeamSlot - 1 || mIndex == kLastTeamSlot)
        return "BLUE_TEAM";
    return "ELEMENT";
}

bool AIOfficer::Say(float now, const char* key, int yell, const char* modeWord, AICharacter* target)
{
    if (mSpeech.mState == AIWaitState::kState_WaitingForNotice)
        return false;
    if (mSpeech.mState == AIWaitState::kState_WaitingUntil && !mSpeech.ResumeIfDue(now))
        return false;
    const bool alarm = gAIEntity && gAIEntity->mAlarm;
    const char* mode = modeWord ? modeWord : alarm ? "DYNAMIC" : "STEALTH";
    if (yell && gAIEntity)
        gAIEntity->PostStimulus(mPosition, this, AI_Entity::kAudience_Civilians, gAIParams.mYellAtSuspect, 1);
    if (now > 0.0f) {
        const float length = PlayDialog(TeamWord(), key, mode, mChar, target ? target->mChar : nullptr);
        mSpeech.WaitUntil(now + length + 0.3f);
    }
    return true;
}

void AIOfficer::ReportAttack(AICharacter*, float)
{
    if (gAIEntity)
        gAIEntity->RaiseAlarm();
}
