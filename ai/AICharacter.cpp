/*
 * Keeps the state an AI character carries between decisions: condition, warnings and the last
 * sound heard. InitFromCharacter ties it to its Char and must run before UpdateCondition, which
 * uses that Char unchecked. UpdateCondition then turns gas, flash and stress into the skill and
 * compliance level written back to the Char. Warnings and the remembered sound rise through one
 * call and fade through another, measured against the time passed in. Many remaining methods are
 * plain default answers for a character with no weapon, captor or task.
 */
#include "ai/AICharacter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "characters/Char.h"
#include "engine/MathUtils.h"
#include "engine/TextUtils.h"

namespace {

constexpr const char* kInvalidText = "Invalid";
constexpr const char* kInitializingText = "Initializing";
// The hide location is read into this many characters with its end.
constexpr int kHideLocationChars = 20;

}  // namespace

AICharacter::AICharacter()
{
    SetText(mStatus, kInvalidText);
    SetText(mMoveStatus, kInvalidText);
}

// Text that is too long is cut to fit with its terminator, and null becomes an empty string.
void AICharacter::SetText(char (&buffer)[kStatusSize], const char* text)
{
    std::snprintf(buffer, kStatusSize, "%s", text ? text : "");
}

bool AICharacter::HasWeapon() { return false; }
int16_t AICharacter::GetBaseSkill() { return 0; }
AICharacter* AICharacter::GetTarget() { return nullptr; }

void AICharacter::Reset()
{
    if (mChar)
        mChar->SetAimState(0, 1.0f);
}

void AICharacter::ClearAction() {}
bool AICharacter::IsPoliceSide() { return true; }
bool AICharacter::IsBusy() { return false; }
bool AICharacter::HasCaptor() { return false; }
bool AICharacter::IsHoldingHostage() { return false; }
AICharacter* AICharacter::GetCaptor() { return nullptr; }
AICharacter* AICharacter::GetHostage() { return nullptr; }
void AICharacter::SetCaptor(AICharacter*) {}
void AICharacter::SetLookPoint(const AIPoint&) {}
bool AICharacter::Reserved() { return false; }
bool AICharacter::IsReadyingWeapon() { return true; }
bool AICharacter::IsLineOfFireBlocked() { return false; }
bool AICharacter::CanFire() { return false; }
void AICharacter::GetShotLine(Vector3*, Vector3*) {}
void AICharacter::CountShot() {}
bool AICharacter::Aim(int) { return false; }
bool AICharacter::HasSkillPenalty() { return false; }
int8_t AICharacter::GetElement() { return -1; }

// The short form is called with 0, and the other arguments are dropped.
bool AICharacter::Say(float now, const char* key, int, const char*, AICharacter*) { return Say(now, key, 0); }

bool AICharacter::HasLightOn() { return false; }
bool AICharacter::IsFleeing() { return false; }
bool AICharacter::IsMovingToCover() { return false; }
bool AICharacter::IsWaiting() { return false; }
bool AICharacter::GetGoalFlag() { return false; }
bool AICharacter::IsHunting() { return false; }
bool AICharacter::DefersWeaponUpkeep() { return false; }
void AICharacter::ShowShots(int) {}
void AICharacter::Think(float) {}

// Without a Char the result is -1, which matches neither posture IsAlive accepts.
int AICharacter::Posture() const { return mChar ? int(mChar->mState.Get()) : -1; }

bool AICharacter::IsAlive() const
{
    const int posture = Posture();
    return mActive && (posture == kPosture_Standing || posture == kPosture_Complying);
}

// The position is converted first because the progress points, the navigator goal and the cell are
// all taken from it.
void AICharacter::InitFromCharacter(Char* character, int mobile, int aiClass, int index)
{
    mChar = character;
    mActive = 1;
    mMobile = uint8_t(mobile);
    mClass = int8_t(aiClass);
    mIndex = int8_t(index);
    mFlagAfterIndex = 0;
    SetText(mStatus, kInitializingText);
    SetText(mMoveStatus, mStatus);
    const Vector3 origin = character->mPos.Get();
    mPosition.FromWorld(origin.x, origin.y, origin.z);
    mProgressPoint = mPosition;
    mRecentPoint = mPosition;
    mPreviousRecentPoint = mPosition;
    mMovement.mNavigator.mGoal = mPosition;
    // -1 marks no cell, used when there is no entity or the position is invalid.
    mCell = gAIEntity && mPosition.IsValid() ? gAIEntity->mMap.CellOfPoint(mPosition) : int16_t(-1);
    mPreviousCell = mCell;
    mFlagAfterBedHider = 0;
    mContact = 0;
    mReported = 0;
    mFlagAfterReported = 0;
    char hideLocation[kHideLocationChars];
    std::snprintf(hideLocation, sizeof hideLocation, "%s", character->mHideLocation.Get());
    mBedHider = StrEqualNoCase(hideLocation, "BED") ? 1 : 0;
    const int r = NextRandom() % 21;
    // Composure is eight times the Char's stress value, shifted by -10 to 10: a value of 5 gives
    // 30 to 50. The value is then zeroed, so a second call would not start from it again.
    mComposure.Set(int16_t(r + character->mAIStress.Get() * 8 - 10));
    character->mAIStress = 0;
}

int32_t AICharacter::UpdateCondition(float now)
{
    Char& c = *mChar;
    // Gas: a rising exposure brings the reaction rolls, at most once per GasDelay.
    if (!c.mImmuneToCSGas.Get() && mGasLevel.Get() < int32_t(c.mCSGasLevel.Get() * 10.0f)) {
        mGasLevel.Set(int16_t(int32_t(c.mCSGasLevel.Get()) * 10));
        const int r = NextRandom() % 3;
        // The random 0 to 2 lengthens the delay, so characters in the same gas do not all react
        // together.
        if (float(r) + mGasTime + gAIParams.mGasDelay < now) {
            // Failing either roll is enough for a reaction. The rolls get a third of the gas
            // level, so level 10 gives 3.
            const int8_t n = int8_t(c.mCSGasLevel.Get() * 0.33333334f);
            if (!mComposure.Roll(n) || !mSteadiness.Roll(n)) {
                c.PostGassed(nullptr);
                const int gas = mGasLevel.Get();
                // Low composure raises the stress added: gas 40 with composure 60 gives 20 * 40 /
                // 100 + 10 = 18.
                mStress.AddScaled(int16_t((gas / 2) * (100 - mComposure.Get()) / 100 + gas / 4));
                if (mClass == kClass_Suspect)
                    mStunnedUntil = now + gAIParams.mGasDelay + 1.0f;
                Say(now, "GAS", 1);
                mReactNow = 1;
            }
            // The delay restarts even when both rolls succeed, otherwise they would be repeated on
            // the next rise.
            mGasTime = now;
        }
    }
    if (!IsOfficer() && mFlashLevel.Get() > 0 && mFlashTime + gAIParams.mFlashbangDelay < now) {
        mFlashLevel.SubScaled(15);
        mFlashTime = now;
    }
    if (mStress.Get() > 0 && mStressTime + gAIParams.mStressDelay < now) {
        // Calm characters recover faster: composure 60 takes off 7 per step. The added 1 keeps
        // stress falling at composure 0.
        mStress.SubScaled(int16_t(mComposure.Get() / 10 + 1));
        mStressTime = now;
    }
    AIPercent skill;
    skill.Set(GetBaseSkill());
    // Officers with an index below 8 keep their base skill whatever their gas, flash and stress
    // levels.
    if (!(IsOfficer() && mIndex < 8)) {
        skill.SubScaled(mGasLevel.Get());
        skill.SubScaled(mFlashLevel.Get());
        skill.SubScaled(mStress.Get());
    }
    if (HasSkillPenalty() && !IsOfficer())
        skill.SubScaled(20);
    c.mSkill = uint8_t(skill.Get());
    // Warning level 0 gives compliance 1, levels 1 and 2 give 2, and level 3 or more gives 3.
    const int32_t compliance = std::min(mWarningLevel + 1, 5) / 2 + 1;
    c.mComplianceLevel = uint8_t(compliance);
    return compliance;
}

// A time of zero or less raises the level without recording when or by whom. Otherwise the first
// officer stays in mWarnedBy until DecayWarnings clears it.
int8_t AICharacter::RaiseWarning(float now, uint8_t officerIndex)
{
    mWarned = 1;
    if (now > 0.0f) {
        if (mWarnedBy == kNoOfficer)
            mWarnedBy = officerIndex;
        mWarningTime = now;
        if (officerIndex < kNoOfficer && gAIEntity)
            gAIEntity->ClearWarnedBy(mIndex, officerIndex);
    }
    if (mWarningLevel < kMaxWarningLevel)
        ++mWarningLevel;
    return mWarningLevel;
}

void AICharacter::DecayWarnings(float now)
{
    // Both delays must have passed, unseen and unwarned. Resetting the warning time below makes
    // each further level cost another full drop delay.
    if (!(mPerception.mLastSeenTime + gAIParams.mNotSeenDelay < now && mWarningTime + gAIParams.mWarningDropDelay < now))
        return;
    mWarned = 0;
    mWarningTime = now;
    mWarnedBy = kNoOfficer;
    if (mWarningLevel > 0)
        --mWarningLevel;
}

namespace {

// The stored strength less the decay since it was heard, truncated.
int32_t FadedStrength(int16_t strength, float heardAt, float now)
{
    // With a decay of 10 per second, a strength of 100 heard two seconds ago is now 80.
    return int32_t(float(strength) - (now - heardAt) * float(gAIParams.mDecayPerSecond));
}

}  // namespace

// A remembered sound never counts as weaker than mRememberSound, and an equal strength is not
// louder. With nothing louder in memory, a busy character still answers true.
bool AICharacter::RemembersLouder(float now, int16_t strength)
{
    if (mHasSound) {
        const int32_t current = std::max<int32_t>(FadedStrength(mSoundStrength, mSoundTime, now), gAIParams.mRememberSound);
        if (current > strength)
            return true;
    }
    return IsBusy();
}

void AICharacter::RememberSound(const AIPoint& point, float now, int16_t strength, int16_t kind, uint8_t byOfficer)
{
    mHasSound = 1;
    const int64_t clearance = int64_t(gAIParams.mCharacterClearance) * gAIParams.mCharacterClearance;
    // These tests need the old strength and point, so they must come before the assignments below.
    // A weaker sound is new only if it lies more than one clearance away.
    if (strength >= mSoundStrength || !mSoundPoint.IsValid())
        mNewSound = 1;
    else if (mSoundPoint.MeasureSq(point) > clearance)
        mNewSound = 1;
    // The slot keeps the distance to the sound before.
    mSoundPoint.Assign(point);
    mSoundStrength = strength;
    mSoundKind = kind;
    mSoundTime = now;
    mSoundByOfficer = byOfficer;
}

// Returns the faded strength while it is above mRememberSound; at that floor the sound is
// forgotten and 0 returned. Either way mNewSound is cleared, so it must be read before this call.
int32_t AICharacter::DecaySoundMemory(float now)
{
    const int32_t current = std::max<int32_t>(FadedStrength(mSoundStrength, mSoundTime, now), gAIParams.mRememberSound);
    if (current > gAIParams.mRememberSound) {
        mNewSound = 0;
        return current;
    }
    mHasSound = 0;
    mSoundStrength = 0;
    mSoundByOfficer = 0;
    mSoundPoint.Clear();
    mNewSound = 0;
    return 0;
}
