#include "characters/NoneItem.h"

#include "characters/Char.h"
#include "entities/Gun.h"
#include "game/DebugTrace.h"
#include "game/tables/WeaponDataTables.h"

CHAR_ITEM_RECORD(None, "None", 1040);

void None::Init() { mDropped = 0; }

int None::IsLinked() { return 1; }

int None::Use(int, const EntityHandleProperty* target)
{
    mCount = 0;
    if (target)
        mUseTarget.Set(target->Get());
    else
        mUseTarget.Set(EntityHandle{});
    mLinked = 1;
    return mOwner && mOwner->PlayAnim(GetUseAnim(UseHeight(target))) ? 1 : 0;
}

void None::GenericTrigger()
{
    GameEntity* target = mUseTarget.ResolveServer();
    if (!IsWorldGun(target)) {
        CharItem::GenericTrigger();
        return;
    }
    auto* gun = static_cast<Gun*>(static_cast<actor*>(target));
    if (gun->mVisible.Get())
        PickUp(*gun);
}

void None::PickUp(Gun& gun)
{
    if (!mOwner)
        return;
    const char* className = GetGunModelName(gun.mGunType.Get());
    // A model id the table does not name (0, a dropped MP5S) is no class the kind carries; the
    // empty name would find the empty hands and consume the world gun with its rounds.
    const int index = className[0] ? mOwner->mInventory.FindItemIndex(className) : -1;
    if (index < 0) {
        DebugTrace("Cannot pick up %s -- not in inventory list", className);
        return;
    }
    mOwner->mInventory.PickUp(index, &mUseTarget);
}

int None::FindUseTarget(float heading, float pitch, int* genericAnswer, int* flags)
{
    return FindEmptyHandsUseTarget(heading, pitch, genericAnswer, flags);
}
