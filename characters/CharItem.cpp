/*
 * Gives a carried item its default behaviour and keeps the list from which item classes are
 * registered. Taking out, putting away and reloading each look up an animation name in the item's
 * data row and ask the owner to play it. When there is no name, the owner's handlers are called
 * directly, so the owner moves on without waiting for an animation. Targets pass through two
 * separate handles: the aiming searches write the owner's, while a generic use keeps its own from
 * GenericUse until GenericTrigger acts on it and clears it.
 */
#include "characters/CharItem.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "characters/Char.h"
#include "entities/Door.h"
#include "entities/Gun.h"
#include "entities/Trigger.h"
#include "game/DebugTrace.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "game/tables/GameEvents.h"
#include "game/tables/WeaponDataTables.h"
#include "objects/ClassRegistrations.h"
#include "objects/Server.h"

namespace {

// Constant-initialised, so every record's constructor may enrol whatever the order of files.
constinit CharItemClass* gFirstItemClass = nullptr;

// The item classes in their registration order.
constexpr const char* kRegistrationOrder[] = {
    "Semtex", "Toolkit", "M4", "MP5", "MP5S", "1911", "Benelli", "AK47", "1187",
    "UZI", "Scorpion", "AUG", "AR15", "CZ75", "Makarov", "WIN70", "Glock_Hip", "Glock_Shld",
    "Glock_Ankle", "None", "Flashbang", "CSGas", "Chemlite", "OptiWand", "handcuffs",
};

// Lets callers pass null for an answer they do not want.
void Store(int* out, int value)
{
    if (out)
        *out = value;
}

}  // namespace

// Each record is pushed at the head, so the list runs in reverse order of construction. It holds
// bare pointers, so a record must outlive every search.
CharItemClass::CharItemClass(const char* name, uint32_t id, PluginFactory factory)
    : mRecord(kPluginType_CharItem, name, id, factory), mNext(gFirstItemClass)
{
    gFirstItemClass = this;
}

// The match is exact and case-sensitive, and a null name finds nothing. Of two records with the
// same name, the one constructed later is found.
CharItemClass* CharItemClass::Find(const char* name)
{
    for (CharItemClass* c = gFirstItemClass; c; c = c->mNext)
        if (name && std::strcmp(c->GetName(), name) == 0)
            return c;
    return nullptr;
}

// Follows the table and not the list, whose order depends on static construction. A name without a
// record is skipped, and a class missing from the table is not registered at all.
void RegisterCharItemClasses(PluginRegistry& registry)
{
    for (const char* name : kRegistrationOrder)
        if (CharItemClass* itemClass = CharItemClass::Find(name))
            registry.Register(&itemClass->mRecord);
}

bool IsWorldGun(GameEntity* entity)
{
    return entity && entity->IsKindOfId(Gun::kClassId) && !entity->IsKindOfId(LinkedGun::kClassId);
}

CharItem::CharItem()
    : mCount(kPropertyMode_ServerToClient, 0), mLinked(kPropertyMode_ServerToClient, 1),
      mUseTarget(kPropertyMode_ServerToClient, 0), mDropped(kPropertyMode_ServerToClient, 1)
{
    // An item counts as dropped until a nonzero SetCount or a pick-up clears the flag.
    mDropped = 1;
}

CharItem::~CharItem() = default;

void CharItem::Init() {}
void CharItem::Update(float) {}
const char* CharItem::GetAnimName(int aimType) { return RowField(kField_Hold + aimType); }
const char* CharItem::GetUseCommand() { return "trigger"; }
const char* CharItem::GetGenericCommand() { return "trigger"; }
int CharItem::GetCount() { return mCount.Get(); }

// A count of zero leaves the dropped flag alone: an item that is used up is not thereby dropped.
void CharItem::SetCount(int n)
{
    mCount = static_cast<int16_t>(n);
    if (n != 0)
        mDropped = 0;
}

int CharItem::CanReload() { return 1; }
int CharItem::CanUseOn(GameEntity*) { return 0; }
int CharItem::HasFlashlight() { return 0; }
int CharItem::IsLinked() { return mLinked.Get(); }
int CharItem::HasRounds(int) { return 0; }
int CharItem::IsGun() { return 0; }
int CharItem::IsDropped() { return mDropped.Get(); }
void CharItem::OnUseTime() {}
void CharItem::UseDone() {}
void CharItem::UseCanceled() {}
void CharItem::Trigger() {}

// Without an animation no events would arrive, so the link and then the completion are reported
// here, before the call returns. A refused animation is reported as cancelled, otherwise the owner
// would go on waiting for its end.
void CharItem::StartTakeOut()
{
    const char* anim = RowField(kField_TakeOut);
    if (!anim[0]) {
        mOwner->HandleItemLink("");
        mOwner->HandleItemTakeOutDone("");
    } else if (!mOwner->PlayAnim(anim)) {
        mOwner->HandleItemTakeOutCanceled("");
    }
}

void CharItem::StartPutAway()
{
    const char* anim = RowField(kField_PutAway);
    // An item that is not linked skips its animation too, but the unlink is still reported before
    // the completion.
    if (!IsLinked() || !anim[0]) {
        mOwner->HandleItemUnlink("");
        mOwner->HandleItemPutAwayDone("");
    } else if (!mOwner->PlayAnim(anim)) {
        mOwner->HandleItemPutAwayCanceled("");
    }
}

void CharItem::Link() { mLinked = 1; }
void CharItem::Unlink() { mLinked = 0; }

// Zero has two meanings: no animation, with completion already reported, or a refused animation,
// with nothing reported. Unlike taking out, a refusal calls no cancel handler, so the caller has
// to act on the result.
int CharItem::StartReload()
{
    const char* anim = RowField(GetCount() < 1 ? kField_EmptyReload : kField_Reload);
    if (!anim[0]) {
        mOwner->HandleItemReloadDone("");
        return 0;
    }
    return mOwner->PlayAnim(anim) ? 1 : 0;
}

void CharItem::ReloadDone() {}
void CharItem::ReloadLink() {}
void CharItem::ReloadUnlink() {}
void CharItem::Drop() { mDropped = 1; }
void CharItem::SpawnWorldCopy() {}
void CharItem::DropMag() {}
void CharItem::OnPickUp(const EntityHandleProperty*) { mDropped = 0; }

int CharItem::GenericUse(int, const EntityHandleProperty* target)
{
    if (!target || target->Get().mMagic == 0)
        return 0;
    if (!mOwner->PlayAnim(RowField(kField_GenericUse + UseHeight(target))))
        return 0;
    // Stored only once the animation has started, so a refused use leaves the earlier target in
    // place.
    mUseTarget = target->Get();
    return 1;
}

void CharItem::GenericOnTime() {}
void CharItem::GenericDone() {}
void CharItem::GenericCanceled() {}

void CharItem::GenericTrigger()
{
    // The handle is resolved again here because the entity may have gone since the use began.
    // Every path ends by clearing it, so a second trigger finds no target.
    GameEntity* target = mUseTarget.ResolveServer();
    if (!target) {
        DebugTrace("Generic trigger: (no entity set)");
        ClearUseTarget();
        return;
    }
    const bool officer = mOwner->mCharType.Get() == Char::kCharType_Officer;
    // Only officers get the special handling of doors and trigger devices; for anyone else these
    // receive the generic command like any other target.
    if (door* d = officer ? AsDoor(target) : nullptr) {
        if (IsAIReady())
            d->Toggle();
        else
            d->Trigger();
    } else if (officer && target->IsKindOf("trigger_device")) {
        target->ExecuteCommandString("UseToolkit", nullptr);
    } else {
        const char* command = GetGenericCommand();
        DebugTrace("Generic trigger: sending %s to %s", command, target->GetName());
        // Visibility is read before the command below runs, since that command may change the gun.
        if (officer && IsWorldGun(target) && AsActor(target)->mVisible.Get()) {
            Server* server = GetServer();
            SendGameEvent(GetGameEventId(kSecuredEvidenceEvent), server ? server->GetClientEntity(0) : nullptr,
                          nullptr);
        }
        target->ExecuteCommandString(command, nullptr);
    }
    ClearUseTarget();
}

void CharItem::CreateSceneObjects() {}
void CharItem::RenderUpdate(float) {}
int CharItem::GetRenderObjects(RenderObject**, int) { return 0; }
int CharItem::GetUseProgress() { return 0; }

void CharItem::GetStatus(char* text, int size)
{
    if (text && size > 0)
        std::snprintf(text, static_cast<size_t>(size), "count=%d", GetCount());
}

void CharItem::GetStatusNote(char* text, int size)
{
    if (text && size > 0)
        text[0] = '\0';
}

// Ignores the aim and leaves the owner's target untouched; the item is usable whenever some are
// left.
int CharItem::FindUseTarget(float, float, int* genericAnswer, int*)
{
    Store(genericAnswer, 0);
    return GetCount() > 0 ? 1 : 0;
}

GameEntity* CharItem::TraceUseTarget(float heading, float pitch, uint32_t mask)
{
    const Vector3 start = mOwner->GetAimPosition();
    const float c = std::cos(pitch);
    // Angles are in radians. Heading 0 and pitch 0 give (0, 0, 1), heading pi/2 turns to +x, and a
    // positive pitch looks down.
    const Vector3 dir{c * std::sin(heading), -std::sin(pitch), c * std::cos(heading)};
    const TraceResult hit =
        ClientWorldTrace(start, Plus(start, Scaled(dir, kUseReach)), mOwner, mask | kUseTraceMask, kTracePurpose_Use);
    return hit.mDistance < kTraceNoHit ? hit.mHitEntity : nullptr;
}

// Besides answering, this makes a usable entity the owner's use target. The flag is only ever
// raised, even for a trigger that is not usable now, so the caller must zero it beforehand.
int CharItem::CanGenericUseOn(GameEntity* entity, int* flags)
{
    if (!entity)
        return 0;
    bool usable = false;
    if (door* d = AsDoor(entity)) {
        usable = (d->mFlags.Get() & kDoorFlag_NoGenericUse) == 0;
    } else if (entity->IsKindOfId(Evidence::kClassId)) {
        usable = AsActor(entity)->mVisible.Get() != 0;
    } else if (trigger* t = AsTrigger(entity)) {
        if (flags && (t->mFlags.Get() & kTriggerFlag_ItemUse))
            *flags = 1;
        usable = t->CanUseGeneric() != 0;
    }
    if (usable)
        mOwner->mUseTarget.SetFromRecord(entity);
    return usable ? 1 : 0;
}

int CharItem::AcceptsUseTarget(GameEntity* entity) { return CanUseOn(entity); }
int CharItem::FlashlightAvailable() { return HasFlashlight(); }
void CharItem::GetFlashlightPoint(Vector3*, Vector3*) {}
int CharItem::GetDisplayCount() { return GetCount(); }
int CharItem::IsInHand() { return mLinked.Get(); }

const char* CharItem::GetTakeOutAnim() const { return RowField(kField_TakeOut); }

const char* CharItem::GetUseAnim(int k) const { return RowField(kField_Use + k); }

// Compares the target's position with the owner's eye height. Both edges of the band count as
// level, as does a target that is missing or not an actor.
int CharItem::UseHeight(const EntityHandleProperty* target) const
{
    actor* a = target && mOwner ? AsActor(target->ResolveServer()) : nullptr;
    if (!a)
        return kUseHeight_Level;
    const float y = a->mPos.Get().y;
    const float eye = mOwner->GetEyePosition().y;
    if (y < eye - kUseHeightBand)
        return kUseHeight_Below;
    if (y > eye + kUseHeightBand)
        return kUseHeight_Above;
    return kUseHeight_Level;
}

// Fields are numbered from kField_TakeOut, which maps to index 0. A missing row or an outside
// field gives "", which callers treat as having no animation. Only the row as a whole is bounded,
// so an offset added to a base field must stay within its own group.
const char* CharItem::RowField(int field) const
{
    const int index = field - kField_TakeOut;
    if (!mDataRow || index < 0 || index >= kItemAnimCount)
        return "";
    return mDataRow->animNames[index].Text();
}

int CharItem::FindAimedUseTarget(float heading, float pitch, int* genericAnswer, int* flags)
{
    const int result = GetCount() > 0 ? 1 : 0;
    // Must come before the search, which sets the owner's target again on a match; otherwise a
    // miss would leave the previous one standing.
    ClearOwnerUseTarget();
    Store(genericAnswer, CanGenericUseOn(TraceUseTarget(heading, pitch, 0), flags));
    return result;
}

// For items that need a suitable entity under the aim. An accepted entity becomes the owner's
// target even when the count is zero, though the answer is then 0.
int CharItem::FindTargetedUseTarget(float heading, float pitch, int* genericAnswer, int* flags, uint32_t mask)
{
    Store(genericAnswer, 0);
    ClearOwnerUseTarget();
    GameEntity* entity = TraceUseTarget(heading, pitch, mask);
    if (!entity)
        return 0;
    int result = 0;
    if (AcceptsUseTarget(entity)) {
        mOwner->mUseTarget.SetFromRecord(entity);
        result = GetCount() > 0 ? 1 : 0;
    }
    // A generic match replaces the target the item's own use chose.
    Store(genericAnswer, CanGenericUseOn(entity, flags));
    return result;
}

// Only the generic use can succeed here, so the item's own answer is always 0.
int CharItem::FindEmptyHandsUseTarget(float heading, float pitch, int* genericAnswer, int* flags)
{
    ClearOwnerUseTarget();
    Store(genericAnswer, CanGenericUseOn(TraceUseTarget(heading, pitch, 0), flags));
    return 0;
}

void CharItem::ClearUseTarget() { mUseTarget = EntityHandle{}; }
void CharItem::ClearOwnerUseTarget() { mOwner->mUseTarget = EntityHandle{}; }
