// How an armed AI character aims, fires its bursts, shoots locks, keeps its weapon loaded and
// fetches a weapon lying in the world.

#include <algorithm>
#include <cmath>

#include "ai/AIArmedCharacter.h"
#include "ai/AIDebugLines.h"
#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/TeamElement.h"
#include "characters/Char.h"
#include "characters/GunItem.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "entities/Door.h"
#include "entities/Gun.h"
#include "game/EntityServices.h"
#include "game/GameServices.h"
#include "game/tables/WeaponDataTables.h"
#include "objects/NotifyProperty.h"

namespace {

// The aiming error is weighted by distance times this factor, kept between the two limits. A
// distance of 400 gives 0.8, anything under 50 gives 0.1 and anything over 1500 gives 3.
constexpr double kDistanceFactor = 0.002;
constexpr double kMinDistanceFactor = 0.1;
constexpr double kMaxDistanceFactor = 3.0;
constexpr double kStressShare = 0.0025;
// The first bound of the nearest-weapon search: practically any distance.
constexpr int64_t kFirstWeaponBound = 256447233;
// An officer fires without a target only once the players' friendly fire has angered it.
constexpr int16_t kLeadershipPerHit = 20;
// This minimum applies however low the leadership is.
constexpr int16_t kMinFriendlyFire = 3;
constexpr uint32_t kShotLineColour = 0xFFFF0000;
constexpr uint32_t kFacingColour = 0xFF00FF00;
constexpr uint32_t kTargetColour = 0xFFFFFF00;

int32_t TruncatedDistance(const AIPoint& a, const AIPoint& b)
{
    return int32_t(std::sqrt(double(AIDistanceSq(a, b))));
}

// Null and inactive characters count as neither, so callers need no check of their own.
bool StandsOrComplies(const AICharacter* c)
{
    if (!c || !c->mActive)
        return false;
    const int posture = c->Posture();
    return posture == AICharacter::kPosture_Standing || posture == AICharacter::kPosture_Complying;
}

// A bounded list of the entities a shot's rays do not hit.
class TraceList {
public:
    // The limit can lower the capacity but not raise it above the array's size.
    explicit TraceList(int limit) : mLimit(std::min(limit, AIArmedCharacter::kMaxBurstTraceEntities)) {}
    void Add(GameEntity* entity)
    {
        // Null entities and those beyond the limit are dropped silently. The callers add the
        // shooter first, so its own Char always gets a place.
        if (entity && mCount < mLimit)
            mEntities[mCount++] = entity;
    }
    void HandTo(GunItem& gun) const { gun.SetTraceEntities(mEntities, mCount); }

private:
    GameEntity* mEntities[AIArmedCharacter::kMaxBurstTraceEntities] = {};
    int mCount = 0;
    int mLimit;
};

// The active officers the character knows (the first record always counts) whose Char is friendly.
void AddFriendlyOfficers(const AICharacter& self, TraceList& list)
{
    if (!gAIEntity)
        return;
    for (int i = 0; i < gAIEntity->mOfficerCount; ++i) {
        AIOfficer& o = gAIEntity->mOfficers[i];
        // The shooter is skipped because the callers have already added its Char.
        if (&o == &self || !o.mActive || !o.mChar || !o.mChar->mAIFriendly.Get())
            continue;
        if (i == 0 || self.mPerception.Knows(&o, false))
            list.Add(o.mChar);
    }
}

}  // namespace

// --- Aiming.

bool AIArmedCharacter::Aim(int allowBlind)
{
    // Cleared before the early exits, so a failed aim does not report a line of fire blocked by an
    // earlier one.
    mBlocked = 0;
    if (!mChar || !MayUseItemsAt(mChar->mPos.Get()))
        return false;
    const AIPoint& look = mItemAction.mPoint;
    if (!look.IsValid())
        return false;
    AIPoint eye;
    AI_Entity::BuildTargetPoint(mPosition, mCell, Crouched(), &eye);
    Vector3 d;
    look.ToWorldPoint().Sub(d, eye.ToWorldPoint());
    d.Normalize();
    const double p = mChar->mAimPitch.Get();
    const double y = mChar->mAimHeading.Get();
    // The cosine of the angle between the Char's facing, built from pitch and heading, and the
    // direction to the look point. ShowShots draws the same facing vector.
    const double dot = std::cos(p) * std::sin(y) * d.x - std::sin(p) * d.y + std::cos(p) * std::cos(y) * d.z;
    // Rounding can push the product slightly past 1, where acos would give NaN.
    const double error = std::acos(std::clamp(dot, -1.0, 1.0));
    const double k = std::clamp(TruncatedDistance(mPosition, look) * kDistanceFactor, kMinDistanceFactor,
                                kMaxDistanceFactor);
    // Stress widens the tolerated error and skill narrows it. Stress 50 with skill 70 gives 80 *
    // 0.0025 = 0.2, to which the accuracy parameter is added. At a distance of 400 the error times
    // 0.8 must stay below that sum.
    const double share = (mStress.Get() - GetBaseSkill() + 100) * kStressShare;
    if (k * error >= share + gAIParams.mAccuracy) {
        // A blind shot gets a second chance against the blind accuracy bound.
        if (!allowBlind || k * error >= share + gAIParams.mBlindAccuracy)
            return false;
    }
    const bool aimed = mTarget && !allowBlind;
    uint8_t hitCharacter = 0;
    const bool clear = AI_Entity::TraceThroughDoors(eye, mChar, look, aimed ? mTarget->mChar : nullptr, 0, 1, 0, 0,
                                                    &hitCharacter);
    // Only a character in the way stops the shot. A line that ends on anything else still counts
    // as good.
    if (clear || !hitCharacter)
        return true;
    // The blocked flag is raised only for blind or targetless aim. With a target, the caller just
    // sees a failed aim.
    if (!aimed)
        mBlocked = 1;
    return false;
}

void AIArmedCharacter::GetShotLine(Vector3* from, Vector3* to)
{
    const AIPoint& look = mItemAction.mPoint;
    AIPoint start = mPosition;
    int16_t cell = mCell;
    const int side = mMovement.mLeanSide;
    if (side == AIMovement::kLean_Left || side == AIMovement::kLean_Right) {
        // A leaning character shoots from a point shifted by 2 to its side. The cell is then
        // passed as -1, since mCell belongs to the unshifted position.
        start = AILeanedPoint(mPosition, look, side == AIMovement::kLean_Left ? -2 : 2);
        cell = -1;
    }
    AIPoint eye;
    AI_Entity::BuildTargetPoint(start, cell, Crouched(), &eye);
    if (from)
        *from = eye.ToWorldPoint();
    if (to)
        *to = look.ToWorldPoint();
}

// --- Attacks and bursts.

bool AIArmedCharacter::Attack(AICharacter* target, const AIPoint& point, float now)
{
    // An attack takes several calls. One raises the aim, the following ones turn toward the look
    // point until Aim succeeds, and then the burst starts. IsReadyingWeapon tells the caller that
    // a refusal came from the weapon or a running action.
    mAttackRefused = 0;
    mBlocked = 0;
    // This relies on the order of the action values: the fetch and the equipment actions come last
    // and may not be interrupted, while engaging, advancing, taking cover and watching may.
    if (mAction >= kAction_FetchWeapon) {
        mAttackRefused = 1;
        return false;
    }
    // A lost target ends the action without marking the attack as refused, since the weapon is not
    // the reason.
    if (!StandsOrComplies(target)) {
        mTarget = nullptr;
        mAction = kAction_None;
        return false;
    }
    // CanFire also proves that there is a Char with a gun in hand, which the lines below rely on.
    // The upkeep may reload, change weapons or start a fetch.
    if (!CanFire()) {
        WeaponUpkeep(0);
        mAttackRefused = 1;
        return false;
    }
    if (target != mTarget)
        mShotCount = 0;
    mTarget = target;
    mActionPoint = point;
    // Aim, the shot line and the burst all read the look point, so it has to be set before them.
    SetLookPoint(point);
    const int64_t d2 = AIDistanceSq(mPosition, target->mPosition);
    if (mChar->mAimType.Get() == 0) {
        const int64_t h2 = AIHorizontalDistanceSq(mPosition, target->mPosition);
        const int64_t shortRange = gAIParams.mSuspectReactionRange_Short;
        const int64_t medRange = gAIParams.mSuspectReactionRange_Med;
        // The factor grows with the horizontal distance alone. If the short range were 100 and the
        // medium 300, a target 250 away would give 2. Comparing squares avoids the root.
        const float factor = h2 <= shortRange * shortRange ? 1.0f : h2 <= medRange * medRange ? 2.0f : 3.0f;
        mChar->SetAimState(1, factor);
        mAimPenalty = 1;
        // Raising the aim uses up this call, and the shot has to wait for a later one.
        mAttackRefused = 1;
        return false;
    }
    // Success means that the aim was good. FireBurst still decides for itself whether an officer
    // holds fire.
    if (Aim(0)) {
        FireBurst();
        mAimPenalty = 0;
        target->OnShotNearby(d2, now);
        if (!IsOfficer())
            RaiseWarning(now, kNoOfficer);
        // An officer attacking another officer is reported to the target's element.
        if (IsOfficer() && target->IsOfficer())
            TeamElement::Report(target->GetElement(), this);
        return true;
    }
    AimAtLookPoint();
    target->AddStressFromShot(d2, now);
    return false;
}

// The targetless form of Attack: it accepts blind aim and raises the aim with a fixed factor of 1.
// With no target, HoldsFire lets an officer shoot only once it is angry.
bool AIArmedCharacter::AttackPoint(const AIPoint& point, float now)
{
    static_cast<void>(now);
    mAttackRefused = 0;
    mBlocked = 0;
    if (mAction >= kAction_FetchWeapon) {
        mAttackRefused = 1;
        return false;
    }
    if (!CanFire()) {
        WeaponUpkeep(0);
        mAttackRefused = 1;
        return false;
    }
    mTarget = nullptr;
    mShotCount = 0;
    mActionPoint = point;
    SetLookPoint(point);
    if (mChar->mAimType.Get() == 0) {
        mChar->SetAimState(1, 1.0f);
        mAimPenalty = 1;
        mAttackRefused = 1;
        return false;
    }
    if (Aim(1)) {
        FireBurst();
        return true;
    }
    AimAtLookPoint();
    return false;
}

void AIArmedCharacter::AimAtLookPoint()
{
    // This replaces whatever use was running, including a burst.
    mItemAction.mKind = AIItemAction::kKind_AimAtLookPoint;
    if (!mItemAction.mPoint.IsValid())
        mItemAction.Clear();
}

bool AIArmedCharacter::HoldsFire()
{
    if (!IsOfficer())
        return false;
    if (!mTarget) {
        // Both conditions must hold. Leadership 60 allows 60 / 20 = 3 hits, so the fourth one
        // angers the officer. Leadership 20 would allow only 1, but the minimum still asks for 3.
        const bool angry = gAIEntity && gAIEntity->mFriendlyFireCount > gAIEntity->mLeadership / kLeadershipPerHit &&
                           gAIEntity->mFriendlyFireCount >= kMinFriendlyFire;
        return !angry;
    }
    const int posture = mTarget->Posture();
    return posture == kPosture_Complying || posture == kPosture_Secured;
}

void AIArmedCharacter::AwaitShot(GunItem& gun)
{
    // Id 0 remains when there is no director, and OnNotice then matches nothing.
    mItemAction.mNoticeId = 0;
    if (!gAIEntity)
        return;
    NotifyProperty notice(gAIEntity, mChar);
    // The serial is how OnNotice recognises this notice among the others.
    mItemAction.mNoticeId = notice.mSerial;
    AddTimedEntityPair(&notice, 0, gun.GetFireDelay());
}

void AIArmedCharacter::PostShot()
{
    Vector3 from;
    Vector3 to;
    // The line is worked out anew for each shot, so a burst follows a shooter that moves or leans
    // and a look point that changes.
    GetShotLine(&from, &to);
    mChar->PostItemUse(kStrength_Shot, &mItemAction.mTarget, nullptr, &from, &to);
    --mItemAction.mShotsLeft;
}

// The first call starts the burst and the calls after it continue it, told apart by the item use's
// kind. With a shot count of 3 the start posts one and leaves 2, two further steps post those, and
// the step after that finds 0 and ends the burst.
void AIArmedCharacter::FireBurst()
{
    GunItem* gun = GunInHand();
    // Tested again before each shot, so a target that starts complying stops an officer's burst
    // halfway.
    if (!gun || HoldsFire()) {
        mItemAction.Clear();
        return;
    }
    if (mItemAction.mKind == AIItemAction::kKind_FireBurst) {
        if (mItemAction.mShotsLeft > 0) {
            AwaitShot(*gun);
            PostShot();
        } else {
            mItemAction.Clear();
        }
        return;
    }
    // The rays pass the shooter and its own side. For an officer these are friendly officers and
    // known hostages, for a suspect the suspects standing or complying in its cell. A police-side
    // character that is no officer lists only itself.
    TraceList list(kMaxBurstTraceEntities);
    list.Add(mChar);
    if (IsOfficer()) {
        AddFriendlyOfficers(*this, list);
        if (gAIEntity)
            for (int i = 0; i < gAIEntity->mHostageCount; ++i)
                if (mPerception.Knows(&gAIEntity->mHostages[i], false))
                    list.Add(gAIEntity->mHostages[i].mChar);
    } else if (!IsPoliceSide() && gAIEntity) {
        for (int i = 0; i < gAIEntity->mSuspectCount; ++i) {
            AISuspect& s = gAIEntity->mSuspects[i];
            if (&s != this && s.mCell == mCell && StandsOrComplies(&s) && !s.IsPoliceSide())
                list.Add(s.mChar);
        }
    }
    list.HandTo(*gun);
    AwaitShot(*gun);
    const int shots = gun->GetShotCount();
    // The upper limit stays one below the type's maximum, so the extra shot below cannot overflow.
    mItemAction.mShotsLeft = int16_t(std::clamp(shots, 0, int(INT16_MAX) - 1));
    // Against a busy target an officer's burst grows by one, from 3 to 4, while a single shot
    // stays single.
    if (IsOfficer() && mTarget && mTarget->IsBusy() && shots > 1)
        ++mItemAction.mShotsLeft;
    mItemAction.mTarget.SetFromRecord(mTarget ? mTarget->mChar : nullptr);
    // Set before the shot is posted, so the next step continues this burst instead of starting
    // another.
    mItemAction.mKind = AIItemAction::kKind_FireBurst;
    PostShot();
}

// --- Locks.

bool AIArmedCharacter::ShootLock(GameEntity* doorEntity, int useNow)
{
    // A null entity and one that is no door both end up null here.
    const door* d = doorEntity && doorEntity->IsKindOf("door") ? static_cast<door*>(doorEntity) : nullptr;
    if (!mChar || !d)
        return false;
    if (useNow && !MayUseItemsAt(mChar->mPos.Get()))
        return false;
    mOrdered = 1;
    CharInv::GunInfo info;
    mChar->mInventory.GetGunInfo(mChar->mPrimaryItem.Get(), &info);
    // Either ammunition slot of the primary weapon will do, provided rounds of the breaching type
    // are carried for it.
    const bool breaching = (info.type[0] == kAmmo_Breaching && info.carried[0] > 0) ||
                           (info.type[1] == kAmmo_Breaching && info.carried[1] > 0);
    if (!breaching)
        return false;
    mItemAction.Clear();
    mAction = kAction_ShootLock;
    mTarget = nullptr;
    // The shot goes to the latch, not to the door's own position.
    const Vector3 latch = d->mLatchPos.Get();
    mActionPoint.FromWorld(latch.x, latch.y, latch.z);
    mUseNow = uint8_t(useNow ? 1 : 0);
    EntityHandleProperty target;
    target.SetFromRecord(doorEntity);
    UseGunOnEntity(mActionPoint, target, useNow);
    return true;
}

// Works in steps: select the primary weapon, load breaching ammunition, wait for useNow, then
// shoot. A step that finds something missing asks for it and returns, and the recorded kind makes
// RunItemAction call again.
void AIArmedCharacter::UseGunOnEntity(const AIPoint& point, const EntityHandleProperty& target, int useNow)
{
    mItemAction.mKind = AIItemAction::kKind_ShootEntity;
    mItemAction.mPoint = point;
    mItemAction.mTarget.Set(target.Get());
    if (!mChar)
        return;
    const int primary = mChar->mPrimaryItem.Get();
    if (ItemInHand() != primary) {
        mChar->mInventory.SelectItem(primary);
        return;
    }
    if (LoadedAmmoType(primary) != kAmmo_Breaching) {
        // The ammunition type has to change, so this is the same request that Reload posts for a
        // different type.
        mChar->PostItemReload(nullptr);
        return;
    }
    GunItem* gun = GunInHand();
    if (!useNow || !gun)
        return;
    TraceList list(kMaxEntityShotTraceEntities);
    list.Add(mChar);
    AddFriendlyOfficers(*this, list);
    list.HandTo(*gun);
    Vector3 from;
    Vector3 to;
    GetShotLine(&from, &to);
    mChar->PostItemUse(kStrength_OnEntity, &mItemAction.mTarget, nullptr, &from, &to);
    // This comes after the post, which is handed the address of the target being cleared. With the
    // use gone, UpdateItemAction can end the lock action.
    mItemAction.Clear();
    gun->ReloadPrimaryNow();
}

// --- Weapons.

int AIArmedCharacter::ItemInHand() const { return mChar ? mChar->GetSelectedItemIndex() : 0; }

GunItem* AIArmedCharacter::GunInHand() const { return GunAt(ItemInHand()); }

GunItem* AIArmedCharacter::GunAt(int index) const
{
    // An item that is not a GunItem gives null, as does a missing Char.
    return mChar ? dynamic_cast<GunItem*>(mChar->mInventory.GetGunAt(index)) : nullptr;
}

bool AIArmedCharacter::CanFire()
{
    GunItem* gun = GunInHand();
    if (!gun)
        return false;
    const int rounds = gun->GetRoundsInGun();
    if (rounds <= 0)
        return false;
    // A gun holding less than a full burst is used only by a character whose steadiness is below
    // the reload parameter. With 2 rounds and a shot count of 3, others must reload first.
    return rounds >= gun->GetShotCount() || mSteadiness.Get() < gAIParams.mMinReloadExperience;
}

void AIArmedCharacter::GetAmmoState(int itemIndex, int* hasLoaded, int* hasSpare)
{
    // Both answers are measured in whole bursts. With a shot count of 3, 2 rounds in the gun and
    // 30 carried give not loaded but spare, and 2 carried give neither. A loaded gun counts as
    // having spare too.
    int loaded = 0;
    int spare = 0;
    if (GunItem* gun = GunAt(itemIndex)) {
        const int n = gun->GetShotCount();
        const int r = gun->GetRoundsInGun();
        const int c = gun->GetRoundsCarried(gun->GetKindInUse());
        loaded = r < n ? 0 : 1;
        spare = r < n ? (c >= n ? 1 : 0) : 1;
    }
    if (hasLoaded)
        *hasLoaded = loaded;
    if (hasSpare)
        *hasSpare = spare;
}

int32_t AIArmedCharacter::LoadedAmmoType(int itemIndex)
{
    GunItem* gun = GunAt(itemIndex);
    const GunAmmo* ammo = gun ? gun->GetAmmoInUse() : nullptr;
    return ammo ? ammo->type : -1;
}

// The caller must have checked mChar. The result lets ChooseWeapon return the call directly.
bool AIArmedCharacter::TakeOut(int index)
{
    mItemAction.Clear();
    mChar->mInventory.SelectItem(index);
    return true;
}

// Takes out or reloads the best gun and returns false when none can be used. A non-zero keep
// changes one case: an empty primary with spare rounds is reloaded even though the secondary is
// loaded, where 0 changes to the secondary at once.
bool AIArmedCharacter::ChooseWeapon(int keep)
{
    if (!mChar)
        return false;
    const int primary = mChar->mPrimaryItem.Get();
    const int secondary = mChar->mSecondaryItem.Get();
    int p = 0, ps = 0, s = 0, ss = 0;
    if (primary)
        GetAmmoState(primary, &p, &ps);
    if (secondary)
        GetAmmoState(secondary, &s, &ss);
    int hand = ItemInHand();
    const bool inHand = hand != 0 && (hand == primary || hand == secondary);
    if (!inHand) {
        if (!primary && !secondary) {
            mItemAction.Clear();
            mHasWeapon = 0;
            if (IsOfficer())
                Say(gAIEntity ? gAIEntity->mClock : 0.0f, "NO_AMMO", 0, "ALL", nullptr);
            return false;
        }
        // With neither gun in hand the choice goes on as if the preferred one were held. The
        // holding flag below then turns a reload into taking it out.
        hand = primary ? primary : secondary;
    }
    const bool holding = hand == ItemInHand();
    if (hand != primary) {
        // An empty secondary gives way to a loaded primary first. Failing that, its own spare
        // rounds come before the primary's.
        if (s == 0) {
            if (p == 1)
                return TakeOut(primary);
            if (ss == 0) {
                if (ps == 0) {
                    mHasWeapon = 0;
                    return false;
                }
                return TakeOut(primary);
            }
        }
        if (holding) {
            Reload();
            return true;
        }
        return TakeOut(secondary);
    }
    if (p == 0) {
        if (s == 1 && keep == 0)
            return TakeOut(secondary);
        if (ps == 1) {
            if (holding) {
                Reload();
                return true;
            }
            return TakeOut(primary);
        }
        if (ss == 1)
            return TakeOut(secondary);
        // Neither gun has a burst loaded or to spare. Clearing the flag stops WeaponUpkeep from
        // asking again for an officer.
        mHasWeapon = 0;
        return false;
    }
    if (holding) {
        Reload();
        return true;
    }
    return TakeOut(primary);
}

void AIArmedCharacter::Reload()
{
    GunItem* gun = GunInHand();
    if (!gun)
        return;
    const int carried0 = gun->GetRoundsCarried(0);
    const int carried1 = gun->GetRoundsCarried(1);
    // Nothing is carried and the gun is empty, so there is nothing to reload with.
    if (carried0 <= 0 && carried1 <= 0 && gun->GetRoundsInGun() <= 0)
        return;
    // The first ammunition kind is preferred while any of it is carried. The type comparison below
    // then picks between reloading the same type and changing to the other.
    const int kind = carried0 > 0 ? 0 : 1;
    const GunAmmo* ammo = gun->GetAmmo(kind);
    if (ammo && ammo->type == LoadedAmmoType(ItemInHand()))
        mChar->PostItemReloadArg(nullptr);
    else
        mChar->PostItemReload(nullptr);
    // With an enemy known, the character also seeks cover from the nearest one while it reloads.
    if (GetEnemyCount(false) > 0)
        if (AICharacter* enemy = FindNearestEnemy())
            TakeCover(enemy->mPosition, gAIEntity ? gAIEntity->mClock : 0.0f, 0);
}

bool AIArmedCharacter::NeedsReload()
{
    GunItem* gun = GunInHand();
    if (!gun)
        return true;
    // With 30 rounds to a load, 9 left ask for a reload and 10 do not. Having no gun counts as
    // needing one.
    return gun->GetRoundsInGun() < gun->GetRoundsPerLoad(gun->GetKindInUse()) / 3;
}

void AIArmedCharacter::WeaponUpkeep(int force)
{
    if (!mChar)
        return;
    const bool fetchingOnTheWay = mAction == kAction_FetchWeapon && IsWalkingPath();
    if (!CanFire()) {
        // The order matters, because ChooseWeapon acts as well as answers. An officer already
        // known to be without a weapon never reaches it, so it does not repeat its NO_AMMO call.
        // Only others go on to fetch a gun, unless they are already walking to one.
        if ((!HasWeapon() && IsOfficer()) || ChooseWeapon(force) || IsOfficer() || fetchingOnTheWay)
            return;
        AIPoint point;
        EntityHandle weapon;
        if (FindWeaponNear(mPosition, &point, &weapon, 0))
            FetchWeapon(point, weapon);
        return;
    }
    GunItem* gun = GunInHand();
    if (mSteadiness.Get() >= gAIParams.mMinReloadExperience) {
        if (!gun)
            return;
        const int primary = mChar->mPrimaryItem.Get();
        const bool hasRounds = gun->GetRoundsInGun() > 0 || gun->GetRoundsCarried(0) > 0 || gun->GetRoundsCarried(1) > 0;
        if (force && ItemInHand() != primary && primary != 0 && hasRounds) {
            TakeOut(primary);
            return;
        }
        const int kind = gun->GetKindInUse();
        const int other = 1 - kind;
        if (gun->GetRoundsInGun() >= gun->GetRoundsPerLoad(kind) / 3)
            return;
        // The gun is below a third of a load here. It is reloaded only if more than a third is
        // carried, for a load of 30 at least 11 rounds, and otherwise the other ammunition kind is
        // tried by the same rule.
        if (gun->GetRoundsCarried(kind) > gun->GetRoundsPerLoad(kind) / 3)
            Reload();
        else if (gun->GetRoundsCarried(other) > gun->GetRoundsPerLoad(other) / 3)
            mChar->PostItemReload(nullptr);
        return;
    }
    // The less steady characters end up here. One that is no officer, sees no enemy and holds a
    // gun firing single shots looks for something better than a sidearm nearby.
    if (IsOfficer() || GetEnemyCount(true) > 0 || !gun || gun->GetShotCount() != 1)
        return;
    AIPoint point;
    EntityHandle weapon;
    if (!FindWeaponNear(mPosition, &point, &weapon, 1))
        return;
    // The detour is limited to four times the reach, and a fetch already on its way is not
    // replaced.
    const int64_t reach = 4 * int64_t(gAIParams.mMaxReachDistance);
    if (AILevelWeightedDistanceSq(mPosition, point) <= reach * reach && !fetchingOnTheWay)
        FetchWeapon(point, weapon);
}

bool AIArmedCharacter::FindWeaponNear(const AIPoint& position, AIPoint* point, EntityHandle* weapon, int noSidearms)
{
    if (!mChar)
        return false;
    int64_t best = kFirstWeaponBound;
    bool found = false;
    EntityIterator entities;
    while (GameEntity* entity = entities.NextOfClass("gun")) {
        const Gun* g = static_cast<const Gun*>(entity);
        if (!g->mVisible.Get() || mChar->mInventory.FindItemIndex(g->mItemName.Get()) == 0)
            continue;
        // Guns with no rounds of either kind are not worth fetching.
        if (g->mRounds1.Get() == 0 && g->mRounds2.Get() == 0)
            continue;
        if (noSidearms && IsSidearmModel(g->mGunType.Get()))
            continue;
        const Vector3 at = g->mPos.Get();
        AIPoint p;
        p.FromWorld(at.x, at.y, at.z);
        const int64_t d2 = AILevelWeightedDistanceSq(position, p);
        // At equal distance the gun found first stays. The outputs are written only when a gun is
        // found.
        if (d2 < best) {
            best = d2;
            *point = p;
            weapon->SetFromRecord(entity);
            found = true;
        }
    }
    return found;
}

bool AIArmedCharacter::FindWeaponWithin(int32_t range, AIPoint* point, EntityHandle* weapon, const AIPoint& position)
{
    EntityIterator entities;
    while (GameEntity* entity = entities.NextOfClass("gun")) {
        const Gun* g = static_cast<const Gun*>(entity);
        if (!g->mVisible.Get())
            continue;
        const Vector3 at = g->mPos.Get();
        AIPoint p;
        p.FromWorld(at.x, at.y, at.z);
        // Returns the first visible gun in range, which need not be the nearest, and does not look
        // at its rounds. Widening to 64 bits keeps the square of a large range from overflowing.
        if (AIDistanceSq(position, p) < int64_t(range) * range) {
            *point = p;
            weapon->SetFromRecord(entity);
            return true;
        }
    }
    return false;
}

void AIArmedCharacter::FetchWeapon(const AIPoint& point, const EntityHandle& weapon)
{
    const int64_t reach = gAIParams.mMaxReachDistance;
    // A repeated request for nearly the same spot is ignored, so the walk under way is not ordered
    // afresh.
    if (mAction == kAction_FetchWeapon && AILevelWeightedDistanceSq(mActionPoint, point) <= reach * reach)
        return;
    mAction = kAction_FetchWeapon;
    mActionPoint = point;
    // UpdateItemAction lets this kind through to the action's own step, where UpdateFetch takes
    // over.
    mItemAction.mKind = AIItemAction::kKind_FetchWeapon;
    mItemAction.mPosted = 0;
    mItemAction.mTarget.Set(weapon);
    mItemAction.mPoint = point;
    OrderMove(point, gAIEntity ? gAIEntity->mClock : 0.0f, point, 0, 1);
}

// Does nothing until the character is within twice the reach of the weapon. Then each call takes
// one step: empty the hands, use the weapon, and wait until it is gone from view.
void AIArmedCharacter::UpdateFetch(float)
{
    const int64_t reach = 2 * int64_t(gAIParams.mMaxReachDistance);
    if (AILevelWeightedDistanceSq(mPosition, mActionPoint) > reach * reach)
        return;
    const actor* weapon = AsActor(mItemAction.mTarget.ResolveServer());
    // The weapon must still be lying there and still be wanted. A character other than an officer
    // that can fire again gives up the fetch.
    if (weapon && weapon->mVisible.Get() && (!CanFire() || IsOfficer())) {
        // Only the empty hands take a weapon up: a gun in hand is put away first.
        if (mItemAction.mPosted || mChar->mInventory.GetState() != kItemState_Ready)
            return;
        if (ItemInHand() != 0) {
            mChar->mInventory.SelectItem(0);
        } else {
            mChar->PostGenericUse(kStrength_OnEntity, &mItemAction.mTarget, nullptr);
            mItemAction.mPosted = 1;
        }
        return;
    }
    // The weapon has been taken or is no longer needed. The flag set here lets the next upkeep
    // look at the guns again, and ChooseWeapon clears it if none is usable.
    mItemAction.Clear();
    mAction = kAction_None;
    mHasWeapon = 1;
}

// --- Debug drawing.

void AIArmedCharacter::ShowShots(int)
{
    // The first eight officers draw nothing.
    if (!mChar || (IsOfficer() && mIndex < 8))
        return;
    GEngine* engine = EngineGlobals::mApplication;
    if (!engine)
        return;
    const AIPoint& look = mItemAction.mPoint;
    AIDebugLines lines;
    Vector3 from;
    Vector3 to;
    GetShotLine(&from, &to);
    // Without a look point there is no line to draw toward it.
    if (look.IsValid() && mPosition.IsValid()) {
        lines.Add(from, to, kShotLineColour);
        const Vector3 eye = mChar->GetEyePosition();
        // The facing line runs past the look point so the two directions can be compared there. A
        // distance of 10 gives a length of 15.2.
        const float reach = float(TruncatedDistance(mPosition, look)) * 1.5f + 0.2f;
        const float p = mChar->mAimPitch.Get();
        const float y = mChar->mAimHeading.Get();
        const Vector3 facing{std::cos(p) * std::sin(y), -std::sin(p), std::cos(p) * std::cos(y)};
        Vector3 tip;
        facing.Scale(tip, reach).AddTo(eye);
        lines.Add(eye, tip, kFacingColour);
    }
    if (mTarget && mTarget->mPosition.IsValid() && mPosition.IsValid())
        lines.Add(from, mTarget->mPosition.ToWorldPoint(), kTargetColour);
    engine->SetDebugLines(lines.Records(), lines.Count(), 0);
}
