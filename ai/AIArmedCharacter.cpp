// The armed character's record, its item use through the Char's inventory and the equipment
// actions.

#include "ai/AIArmedCharacter.h"

#include <cmath>

#include "ai/AI_Entity.h"
#include "characters/Char.h"
#include "entities/CellEntity.h"
#include "entities/Door.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "objects/NotifyProperty.h"

namespace {

// The item names of the item kinds 1 to 8 (kind 4 has none).
const char* ItemNameOfKind(uint32_t kind)
{
    // The default covers kind 4 as well as the gun, reload, aim, burst and fetch kinds, which have
    // no inventory name. RunItemAction calls this only for the seven named kinds, so it does not
    // pass a null name to UseItem.
    switch (kind) {
    case AIItemAction::kKind_Chemlite: return "chemlite";
    case AIItemAction::kKind_Flashbang: return "flashbang";
    case AIItemAction::kKind_Semtex: return "semtex";
    case AIItemAction::kKind_CSGas: return "csgas";
    case AIItemAction::kKind_Handcuffs: return "handcuffs";
    case AIItemAction::kKind_Toolkit: return "toolkit";
    case AIItemAction::kKind_Optiwand: return "optiwand";
    default: return nullptr;
    }
}

Vector3 WorldOf(const AIPoint& p) { return p.ToWorldPoint(); }

}  // namespace

// The point, the strength and mPosted survive a clear. The look point therefore stays valid after
// a use ends, and mPosted is reset later, when UseItem or FetchWeapon records a new use.
void AIItemAction::Clear()
{
    mKind = kKind_None;
    mNoticeId = 0;
    mShotsLeft = 0;
    mTarget.SetFromRecord(nullptr);
}

bool AIArmedCharacter::HasWeapon() { return mHasWeapon != 0; }
int16_t AIArmedCharacter::GetBaseSkill() { return mMarksmanship.Get(); }
AICharacter* AIArmedCharacter::GetTarget() { return mTarget; }

void AIArmedCharacter::Reset()
{
    if (mChar)
        mChar->SetAimState(0, 1.0f);
    mItemAction.Clear();
    mAction = kAction_None;
    // Clear leaves the point alone, so the look point has to be emptied separately. ClearAction
    // skips this step and the character goes on looking where it did.
    SetLookPoint(AIPoint{});
}

void AIArmedCharacter::ClearAction()
{
    mItemAction.Clear();
    mAction = kAction_None;
}

// FireBurst asks this of an officer's target to decide on an extra shot.
bool AIArmedCharacter::IsBusy() { return mItemAction.mKind == AIItemAction::kKind_FireBurst; }
AIPoint* AIArmedCharacter::GetLookPoint() { return &mItemAction.mPoint; }
// The look point and the target point of the item use are one field, so moving the look point also
// moves the aim of a burst or throw under way.
void AIArmedCharacter::SetLookPoint(const AIPoint& point) { mItemAction.mPoint = point; }
// Attack and AttackPoint set the flag when a fetch or equipment action is running, when the gun
// cannot fire, and on the call that only raises the aim.
bool AIArmedCharacter::IsReadyingWeapon() { return mAttackRefused != 0; }
bool AIArmedCharacter::IsLineOfFireBlocked() { return mBlocked != 0; }
void AIArmedCharacter::CountShot() { ++mShotCount; }
// Set when an attack has to raise the aim first, and cleared once Attack fires.
bool AIArmedCharacter::HasSkillPenalty() { return mAimPenalty != 0; }

bool AIArmedCharacter::IsMovingToCover()
{
    return mAction == kAction_TakeCover && mMovement.IsWalkingPath();
}

void AIArmedCharacter::InitWeaponState(Char* character, int mobile, int aiClass, int index)
{
    // The Char's value is scaled by ten, so 7 is set as 70.
    mMarksmanship.Set(int16_t(character->mAIMarksmanship.Get() * 10));
    InitFromCharacter(character, mobile, aiClass, index);
    mAttackRefused = 1;
    mBlocked = 1;
    // Item index 0 stands for no item, so either index being non-zero counts as a weapon.
    mHasWeapon = character->mPrimaryItem.Get() || character->mSecondaryItem.Get() ? 1 : 0;
}

// --- The item use.

void AIArmedCharacter::UseItem(Char* character, const AIPoint& point, const EntityHandleProperty* target,
                               const char* name, int useNow, uint32_t kind, int strong)
{
    // Each call takes one step. The first records the use and asks for the item, later ones post
    // the use, wait for it and then end it. UpdateItemAction keeps the steps coming through
    // RunItemAction.
    if (!character)
        return;
    CharInv& inv = character->mInventory;
    const int state = inv.GetState();
    const int current = character->GetSelectedItemIndex();
    const int index = inv.FindItemIndex(name);
    AIItemAction& action = mItemAction;
    // With the item already in hand but no use recorded, as after a clearing StartEquipment, this
    // block is skipped. That call only records the use below, and the next step posts it.
    if (index == current && action.mKind != AIItemAction::kKind_None) {
        if (state == kItemState_Ready && !action.mPosted) {
            if (!useNow)
                return;
            character->PostItemUse(action.mStrength, &action.mTarget, nullptr);
            // Without this mark the next step would post the same use again while the item is
            // still ready.
            action.mPosted = 1;
            return;
        }
        if (state == kItemState_Using)
            return;
        // The use was posted and the item is no longer in use, so it is over.
        if (useNow && action.mPosted)
            action.Clear();
        return;
    }
    // A different item is in hand and the inventory is changing items after a posted use, so that
    // use has ended and must not be started again.
    if (action.mPosted && (state == kItemState_TakingOut || state == kItemState_PuttingAway)) {
        action.Clear();
        return;
    }
    // Asking for an item the inventory lacks would be fatal: such an item is never taken out.
    if (index != current && index >= 0)
        character->PostItemTrans(name, nullptr);
    // Only a change of kind records a new point and target. Repeated steps of the same kind leave
    // mPosted as it is.
    if (action.mKind != kind) {
        action.mKind = kind;
        action.mPoint = point;
        if (target)
            action.mTarget.Set(target->Get());
        else
            action.mTarget.SetFromRecord(nullptr);
        action.mPosted = 0;
    }
    // A set target handle gives the fixed strength. A use on a bare point gets one from the
    // distance, measured from where the Char stands now.
    if (action.mTarget.Get().mMagic != 0)
        action.mStrength = kStrength_OnEntity;
    else
        action.mStrength = ComputeThrowStrength(character->mPos.Get(), strong);
}

// Half the distance, pulled toward the range 50 to 90, then corrected for height. A distance of
// 120 on the level gives 60, 40 gives 20 + 30 / 4 = 27, and 300 is cut to 90. Without a valid
// point the distance counts as 0, which gives 12.
int16_t AIArmedCharacter::ComputeThrowStrength(const Vector3& from, int strong)
{
    AIPoint p;
    p.FromWorld(from.x, from.y, from.z);
    const AIPoint& q = mItemAction.mPoint;
    int32_t s = 0;
    if (q.IsValid()) {
        const double dx = double(q.x) - p.x;
        const double dy = double(q.y) - p.y;
        const double dz = double(q.z) - p.z;
        s = int32_t(std::sqrt(dx * dx + dy * dy + dz * dz)) / 2;
    }
    // The extra strength comes before the limits, so a strong throw is still capped at 90 ahead of
    // the height correction.
    if (strong)
        s += 20;
    if (s < 50)
        s += (50 - s) / 4;
    else if (s > 90)
        s = 90;
    if (q.IsValid()) {
        // A target 20 lower takes off 10, while one 20 higher adds only 5. No limit follows, so
        // the result can leave the range 50 to 90.
        const int32_t d = q.y - p.y;
        s += p.y >= q.y ? d / 2 : d / 4;
    }
    return int16_t(s);
}

void AIArmedCharacter::RunItemAction(Char* character, int useNow)
{
    const uint32_t kind = mItemAction.mKind;
    switch (kind) {
    case AIItemAction::kKind_Chemlite:
    case AIItemAction::kKind_Flashbang:
    case AIItemAction::kKind_Semtex:
    case AIItemAction::kKind_CSGas:
    case AIItemAction::kKind_Handcuffs:
    case AIItemAction::kKind_Toolkit:
    case AIItemAction::kKind_Optiwand: {
        // UseItem takes references and may clear or rewrite the item action, so it gets copies
        // instead of the fields themselves.
        const AIPoint point = mItemAction.mPoint;
        EntityHandleProperty target;
        target.Set(mItemAction.mTarget.Get());
        UseItem(character, point, &target, ItemNameOfKind(kind), useNow, kind, 0);
        break;
    }
    case AIItemAction::kKind_ShootEntity: {
        EntityHandleProperty target;
        target.Set(mItemAction.mTarget.Get());
        UseGunOnEntity(mItemAction.mPoint, target, useNow);
        break;
    }
    case AIItemAction::kKind_Reload: {
        if (!character)
            break;
        const int state = character->mInventory.GetState();
        // A running reload is left alone and a ready item ends the use. In other states the reload
        // is posted.
        if (state == kItemState_Reloading)
            break;
        if (state == kItemState_Ready) {
            mItemAction.Clear();
            break;
        }
        mItemAction.mKind = AIItemAction::kKind_Reload;
        character->PostItemReloadArg(nullptr);
        break;
    }
    case AIItemAction::kKind_AimAtLookPoint:
        mItemAction.mKind = AIItemAction::kKind_AimAtLookPoint;
        SetLookPoint(mItemAction.mPoint);
        // Aiming has no end of its own: it lasts until another use replaces it or the look point
        // becomes invalid.
        if (!mItemAction.mPoint.IsValid())
            mItemAction.Clear();
        break;
    case AIItemAction::kKind_FireBurst:
        // The kind is already a burst here, so each step posts the next shot or ends the burst.
        FireBurst();
        break;
    default:
        break;
    }
}

void AIArmedCharacter::UpdateItemAction(float now)
{
    // The equipment actions set mOrdered and step the item use themselves, so it is not stepped a
    // second time here.
    if (mMovement.IsSearching() || mOrdered)
        return;
    const int posture = Posture();
    if (!mActive || posture != kPosture_Standing) {
        // A character that is merely not standing, such as a hiding one, keeps its item use if no
        // action runs. A complying one is reset in any case.
        if (mAction != kAction_None || posture == kPosture_Complying)
            Reset();
        return;
    }
    RunItemAction(mChar, mUseNow);
    // The kind is read after the step, which may have ended the use. A use still running holds
    // back the action below, but aiming does not, and a fetch is carried on by UpdateFetch.
    const uint32_t kind = mItemAction.mKind;
    if (kind != AIItemAction::kKind_None && kind != AIItemAction::kKind_AimAtLookPoint &&
        kind != AIItemAction::kKind_FetchWeapon)
        return;
    switch (mAction) {
    case kAction_None:
        // Idle upkeep passes 1, which favours the primary weapon and reloading over a quick change
        // to the secondary.
        if (GetEnemyCount(false) == 0 && !DefersWeaponUpkeep())
            WeaponUpkeep(1);
        mUseNow = 0;
        break;
    case kAction_FetchWeapon:
        UpdateFetch(now);
        break;
    case kAction_Semtex:
    case kAction_Chemlite:
    case kAction_Flashbang:
    case kAction_CSGas:
    case kAction_ShootLock:
    case kAction_Optiwand:
    case kAction_Toolkit:
    case kAction_Handcuffs:
        // The item use is over by now, so the equipment action that started it ends too.
        mAction = kAction_None;
        break;
    default:
        break;
    }
}

bool AIArmedCharacter::OnNotice(NotifyProperty* notice, float now)
{
    if (!notice || !mPosition.IsValid() || !mActive)
        return false;
    const int posture = Posture();
    if (posture != kPosture_Standing && posture != kPosture_Complying && posture != kPosture_Hiding)
        return false;
    // Id 0 means that no notice is awaited.
    if (mItemAction.mNoticeId != 0 && notice->mSerial == mItemAction.mNoticeId) {
        const uint32_t kind = mItemAction.mKind;
        if (!(mStunnedUntil > now) &&
            (kind == AIItemAction::kKind_AimAtLookPoint || kind == AIItemAction::kKind_FireBurst))
            UpdateItemAction(now);
        // The notice counts as handled even when a stunned character does not go on with its
        // burst.
        return true;
    }
    return OnDoorState(notice, now);
}

// --- The equipment actions.

bool AIArmedCharacter::MayUseItemsAt(const Vector3& worldPoint)
{
    const cell* room = AsCell(PointInCell(worldPoint));
    if (!room || room->mAtmosphere.Get() != kAtmosphere_Tense)
        return true;
    const int stress = mStress.Get();
    const int boldness = mBoldness.Get();
    const int steadiness = mSteadiness.Get();
    // In a tense cell three conditions must hold: half the stress plus boldness at least 120,
    // boldness at least 70, and steadiness at most 10. Stress 60 with boldness 90 gives exactly
    // 120 and passes, while stress 58 gives 119 and fails.
    return !(stress / 2 + boldness < 120 || boldness < 70 || steadiness > 10);
}

bool AIArmedCharacter::FindDoorAhead(EntityHandle* doorHandle, const AIPoint& point)
{
    if (!mChar || !doorHandle || !point.IsValid())
        return false;
    const TraceResult hit = WorldTrace(mChar->mPos.Get(), WorldOf(point), mChar, kDoorAheadMask, 0);
    GameEntity* entity = hit.mHitEntity;
    if (!entity || !entity->IsKindOf("Door"))
        return false;
    // The handle is filled before the state is checked, so an open door returns false with the
    // handle set.
    doorHandle->SetFromRecord(entity);
    const int state = static_cast<door*>(entity)->mState.Get();
    return state == door::kDoorState_Closed || state == door::kDoorState_Closing ||
           state == door::kDoorState_ClosingFast;
}

void AIArmedCharacter::StartEquipment(uint32_t action, const AIPoint& point, int useNow, bool clear)
{
    if (clear)
        mItemAction.Clear();
    mAction = action;
    mTarget = nullptr;
    mActionPoint = point;
    // UpdateItemAction passes this flag to every later step. With 0 the item is taken out and held
    // ready.
    mUseNow = uint8_t(useNow ? 1 : 0);
}

bool AIArmedCharacter::CarriesItem(const char* className)
{
    if (!mChar)
        return false;
    // This lookup goes by class name, such as "Flashbang", while UseItem looks up the item name
    // "flashbang".
    const int index = mChar->mInventory.FindItem(className);
    return mChar->mInventory.GetItemCount(index) >= 1;
}

bool AIArmedCharacter::DeployChemlite(const AIPoint& point, int useNow)
{
    mOrdered = 1;
    StartEquipment(kAction_Chemlite, point, useNow, true);
    UseItem(mChar, point, nullptr, "chemlite", useNow, AIItemAction::kKind_Chemlite, 0);
    return true;
}

bool AIArmedCharacter::ThrowFlashbang(const AIPoint& point, int useNow, int strong)
{
    // The cell matters only for an immediate throw, so the item may be readied in a tense one. A
    // refusal here leaves the running action and mOrdered untouched.
    if (useNow && !MayUseItemsAt(WorldOf(point)))
        return false;
    mOrdered = 1;
    if (!CarriesItem("Flashbang"))
        return false;
    // The item use is not cleared, so a flashbang already held ready is thrown by this very call.
    StartEquipment(kAction_Flashbang, point, useNow, false);
    UseItem(mChar, point, nullptr, "flashbang", useNow, AIItemAction::kKind_Flashbang, strong);
    return true;
}

bool AIArmedCharacter::ThrowCSGas(const AIPoint& point, int useNow)
{
    if (useNow && !MayUseItemsAt(WorldOf(point)))
        return false;
    mOrdered = 1;
    if (!CarriesItem("CSGas"))
        return false;
    StartEquipment(kAction_CSGas, point, useNow, true);
    UseItem(mChar, point, nullptr, "csgas", useNow, AIItemAction::kKind_CSGas, 0);
    return true;
}

bool AIArmedCharacter::PlaceSemtex(GameEntity* doorEntity, int useNow)
{
    const actor* leaf = AsActor(doorEntity);
    if (!leaf)
        return false;
    const Vector3 at = leaf->mPos.Get();
    // The cell tested is the one at the door, not the one the character stands in.
    if (useNow && !MayUseItemsAt(at))
        return false;
    mOrdered = 1;
    if (!CarriesItem("Semtex"))
        return false;
    AIPoint point;
    point.FromWorld(at.x, at.y, at.z);
    StartEquipment(kAction_Semtex, point, useNow, true);
    EntityHandleProperty target;
    target.SetFromRecord(doorEntity);
    UseItem(mChar, point, &target, "semtex", useNow, AIItemAction::kKind_Semtex, 0);
    return true;
}

bool AIArmedCharacter::BlowSemtex()
{
    // This carries on from PlaceSemtex with the recorded target and point. Nothing is cleared, so
    // a charge held ready is used at once, and mUseNow lets later steps finish the job otherwise.
    mOrdered = 1;
    mAction = kAction_Semtex;
    mUseNow = 1;
    EntityHandleProperty target;
    target.Set(mItemAction.mTarget.Get());
    const AIPoint point = mItemAction.mPoint;
    UseItem(mChar, point, &target, "semtex", 1, AIItemAction::kKind_Semtex, 0);
    return true;
}

bool AIArmedCharacter::UseOptiwand(const AIPoint& point, int useNow)
{
    mOrdered = 1;
    StartEquipment(kAction_Optiwand, point, useNow, true);
    UseItem(mChar, point, nullptr, "optiwand", useNow, AIItemAction::kKind_Optiwand, 0);
    return true;
}

bool AIArmedCharacter::UseToolkit(const AIPoint& point, int useNow)
{
    mOrdered = 1;
    StartEquipment(kAction_Toolkit, point, useNow, true);
    UseItem(mChar, point, nullptr, "toolkit", useNow, AIItemAction::kKind_Toolkit, 0);
    return true;
}

bool AIArmedCharacter::UseHandcuffs(AICharacter* character, int useNow)
{
    if (!character)
        return false;
    mOrdered = 1;
    StartEquipment(kAction_Handcuffs, character->mPosition, useNow, true);
    // This must follow StartEquipment, which sets the target to null.
    mTarget = character;
    EntityHandleProperty target;
    target.SetFromRecord(character->mChar);
    UseItem(mChar, character->mPosition, &target, "handcuffs", useNow, AIItemAction::kKind_Handcuffs, 0);
    return true;
}
