// The nine weights of the suspect's behaviour draw.

#include <cmath>

#include "ai/AIParameters.h"
#include "ai/AISuspect.h"
#include "characters/Char.h"
#include "engine/MathUtils.h"

namespace {

// The product is formed in 64 bits, so the square of a 32-bit distance cannot overflow.
int64_t Sq(int64_t v) { return v * v; }

// Zero and negative input give 0; otherwise the fraction is dropped, so 99 gives 9.
int32_t TruncatedRoot(int64_t v) { return v > 0 ? int32_t(std::sqrt(double(v))) : 0; }

}  // namespace

int32_t AISuspect::WeighSurrender(float, bool hasExit)
{
    // Busy and engaged suspects leave before the boldness roll below is made.
    if (IsBusy() || mEngaged)
        return 0;
    const int32_t a = Aggression();
    const int32_t s = mStress.Get();
    const int32_t officers = mPerception.CountOfClass(kClass_Officer, false);
    const int32_t pressure = mWarningLevel * gAIParams.mWarningStrength + officers * gAIParams.mOfficerPresenceStrength;
    int32_t w = 0;
    if (IsWatched() && mWarned && s > 0) {
        // With aggression and stress both 60, a failed boldness roll gives full pressure plus
        // stress. A successful one falls through to the second test, which such a suspect passes
        // because twice his stress exceeds his aggression, and so gives half the pressure.
        if (s >= a && !mBoldness.Roll(0))
            w = pressure + s;
        else if (2 * s > a || !HasWeapon())
            w = pressure / 2;
        // Added even when neither branch above set a weight, so a warned suspect at health 30
        // still gains 70.
        w += 100 - Health();
        if (mFriendly)
            w += 100 - a;
    }
    // An exit cancels everything gathered above for an unfriendly suspect still far from breaking:
    // aggression 70 with stress 30 gives 0, with stress 35 the weight stands.
    if (hasExit && !mFriendly && !IsComplying() && a > 2 * s)
        w = 0;
    return w;
}

int32_t AISuspect::WeighFlee(float, bool hasExit)
{
    const int32_t a = Aggression();
    const int32_t s = mStress.Get();
    // Without stress a suspect can go on fleeing but not begin to.
    if (!hasExit || (s < 1 && mBehaviour != kBehaviour_Flee))
        return 0;
    const int32_t officers = mPerception.CountOfClass(kClass_Officer, false);
    const int32_t pressure = mWarningLevel * gAIParams.mWarningStrength + officers * gAIParams.mOfficerPresenceStrength;
    int32_t w = 0;
    // Short of full pressure, an armed suspect not yet fleeing needs stress above half his
    // aggression: at aggression 60, stress 30 gives 0 and stress 31 half the pressure.
    if (s >= a && !mBoldness.Roll(mEngaged ? 0 : 1))
        w = pressure + s;
    else if (HasWeapon() && 2 * s <= a && mBehaviour != kBehaviour_Flee)
        w = 0;
    else
        w = pressure / 2;
    // Low health wipes out the pressure too: health 41 adds 59, health 40 leaves 0.
    if (Health() > 40)
        w += 100 - Health();
    else
        w = 0;
    return Bonus(kBehaviour_Flee, w);
}

int32_t AISuspect::WeighHide(float, bool)
{
    if (!IsLoud() && mBehaviour != kBehaviour_Hide)
        return 0;
    if (IsWatched())
        return 0;
    const int32_t a = Aggression();
    const int32_t s = mStress.Get();
    int32_t w = (100 - Health()) + (100 - a);
    // Stress counts at half the level for an unarmed suspect: with aggression 60 it is added from
    // stress 30 without a weapon, from 60 with one.
    if ((2 - (HasWeapon() ? 1 : 0)) * s >= a)
        w += s;
    return Bonus(kBehaviour_Hide, w);
}

int32_t AISuspect::WeighIdle(float now)
{
    // Undisturbed, idling is worth 100 to a suspect already idle and only 10 to one doing
    // something else.
    if (!mEngaged && !InContact(now) && !IsComplying())
        return mBehaviour == kBehaviour_Idle ? Bonus(kBehaviour_Idle, 100) : 10;
    // The flags are stored from index 0, one below the class number.
    const bool newlySeen = mPerception.mNewlyKnown[kClass_Suspect - 1] || mPerception.mNewlyKnown[kClass_Officer - 1];
    if (!newlySeen || HearsCloseGunfire(now))
        return 0;
    return mBehaviour == kBehaviour_Idle ? Bonus(kBehaviour_Idle, 100 - Aggression()) : 0;
}

int32_t AISuspect::WeighRoam(float now)
{
    const int startMode = mChar ? mChar->mStartMode.Get() : 0;
    int32_t w = 0;
    if (!mEngaged && GetEnemyCount(false) == 0 && mPerception.CountOfClass(kClass_Officer, false) == 0 &&
        startMode != 1 && startMode != 5) {
        // Before the bonus, roaming can start only from idling, at a weight of 10; once under way
        // it is worth 100.
        w = mBehaviour == kBehaviour_Idle ? 10 : mBehaviour == kBehaviour_Roam ? 100 : 0;
    } else {
        const bool newlySeen = mPerception.mNewlyKnown[kClass_Suspect - 1] || mPerception.mNewlyKnown[kClass_Officer - 1];
        if (newlySeen && !HearsCloseGunfire(now) && mBehaviour == kBehaviour_Roam)
            w = 100 - Aggression();
    }
    return Bonus(kBehaviour_Roam, w);
}

int32_t AISuspect::WeighAttack(float now)
{
    if (!MayUseItemsAt(mPosition.ToWorldPoint()))
        return 0;
    if (!IsLoud() && GetEnemyCount(false) == 0 && mBehaviour != kBehaviour_Attack)
        return 0;
    const int32_t a = Aggression();
    int32_t w = 0;
    if (HasWeapon()) {
        // Without a ready weapon, holding only a secondary item halves the weight, and contact
        // without close gunfire rules this case out.
        w = a;
    } else if (mChar && !mChar->mPrimaryItem.Get() && mChar->mSecondaryItem.Get() &&
               (!InContact(now) || HearsCloseGunfire(now))) {
        w = a / 2;
    } else if (a > mStress.Get()) {
        w = mNewSound && mHasSound ? 20 : 0;
    }
    if (mBehaviour == kBehaviour_Attack)
        return Bonus(kBehaviour_Attack, w);
    // Attack and hunt each cut the other to a twentieth, which keeps a suspect from swinging
    // between them: aggression 80 gives 4, and anything below 20 gives 0.
    if (mBehaviour == kBehaviour_Hunt)
        return w / 20;
    return w;
}

int32_t AISuspect::WeighHunt(float)
{
    const int startMode = mChar ? mChar->mStartMode.Get() : 0;
    if (startMode == 1 || startMode == 5)
        return 0;
    int32_t w = 0;
    if (IsLoud() && GetEnemyCount(false) == 0 && mPerception.CountOfClass(kClass_Officer, false) == 0)
        w = Aggression();
    if (mBehaviour == kBehaviour_Hunt)
        return Bonus(kBehaviour_Hunt, w);
    if (mBehaviour == kBehaviour_Attack)
        return w / 20;
    return w;
}

int32_t AISuspect::WeighTakeHostage(float)
{
    if (!HasWeapon() || mPerception.CountOfClass(kClass_Hostage, false) == 0 ||
        mPerception.CountOfClass(kClass_Officer, false) == 0)
        return 0;
    AICharacter* h = MostRelevant(kClass_Hostage);
    AICharacter* o = MostRelevant(kClass_Officer);
    // MostRelevant is tested separately, so a positive count alone is not relied on.
    if (!h || !o)
        return 0;
    const int64_t dh2 = AIDistanceSq(mPosition, h->mPosition);
    const int64_t do2 = AIDistanceSq(mPosition, o->mPosition);
    const int64_t proximity = gAIParams.mCharacterProximity;
    // The officer's distance is cut to whole units before it is squared again: at a squared
    // distance of 99 the hostage must lie below 81. The weight grows as the hostage gets nearer
    // and stays above three times the proximity; with proximity 100 and a hostage at 250 it is
    // 350.
    if (dh2 < Sq(3 * proximity) && dh2 < Sq(TruncatedRoot(do2)) && Aggression() > 20 && mStress.Get() > 20)
        return int32_t(6 * proximity - TruncatedRoot(dh2));
    return 0;
}

int32_t AISuspect::WeighShootHostage(float now)
{
    if (!HasWeapon() || mPerception.CountOfClass(kClass_Hostage, false) == 0 || !HearsCloseGunfire(now))
        return 0;
    const int32_t a = Aggression();
    const int32_t fire = mEngaged ? 100 : 0;
    // Once under way, the thresholds on aggression, stress and boldness below no longer apply.
    if (mBehaviour == kBehaviour_ShootHostage)
        return Bonus(kBehaviour_ShootHostage, a + fire);
    bool close = false;
    if (mPerception.CountOfClass(kClass_Officer, false) > 0)
        if (AICharacter* o = MostRelevant(kClass_Officer))
            close = AIDistanceSq(mPosition, o->mPosition) < Sq(2 * kAIDist18);
    int32_t w = 0;
    // Aggression 80 with stress 25 passes on the gap of 55 alone; with stress 40 an officer must
    // be close. An engaged suspect then weighs 180.
    if ((a - mStress.Get() > 50 || close) && a > 70 && (mBoldness.Roll(2) || mEngaged))
        w = a + fire;
    return Bonus(kBehaviour_ShootHostage, w);
}
