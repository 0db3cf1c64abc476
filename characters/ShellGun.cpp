/*
 * Splits each kind's ammunition into rounds in the gun and rounds in the pocket, held in
 * two-element arrays at index 0 and 1. Firing lowers the first, and a reload moves rounds from
 * pocket to gun by up to the kind's capacity, so reloading neither creates nor loses any. mCount
 * mirrors the gun's side, and the operations that change rounds end by refreshing it.
 */
#include "characters/ShellGun.h"

#include <algorithm>
#include <cstdio>

#include "entities/Gun.h"
#include "game/tables/WeaponDataTables.h"

ShellGun::ShellGun()
{
    for (IntProperty& r : mPrimaryRounds)
        r.Register(kPropertyMode_ServerToClient, 0);
    for (IntProperty& r : mSecondaryRounds)
        r.Register(kPropertyMode_ServerToClient, 0);
}

int ShellGun::GetRounds(int kind, int where) const
{
    const IntProperty* rounds = kind == 0 ? mPrimaryRounds : mSecondaryRounds;
    return rounds[where == kInGun ? 0 : 1].Get();
}

void ShellGun::SetRounds(int kind, int where, int value) { Rounds(kind)[where == kInGun ? 0 : 1] = value; }

int ShellGun::Capacity(int kind) const
{
    const GunAmmo* ammo = GetAmmo(kind);
    return ammo && ammo->type >= 0 ? ammo->firstCount : 0;
}

void ShellGun::SetCount(int percent)
{
    mAmmoInUse = 1;
    mReloadAmmo = 1;
    SetAmmoPercent(percent);
    if (percent != 0)
        mDropped = 0;
}

void ShellGun::SetAmmoPercent(int percent)
{
    for (int kind = 0; kind < 2; ++kind) {
        const GunAmmo* ammo = GetAmmo(kind);
        const bool has = ammo && ammo->type >= 0;
        // secondCount is the total, loaded rounds included: with 8 and 40 at 50 percent, 4 go in
        // the gun and 36 in the pocket. At 0 percent all 40 are in the pocket.
        const int inGun = has ? ammo->firstCount * percent / 100 : 0;
        SetRounds(kind, kInGun, inGun);
        SetRounds(kind, kInPocket, has ? ammo->secondCount - inGun : 0);
    }
    mCount = static_cast<int16_t>(GetRoundsInGun());
}

void ShellGun::SetLoadout(int primary, int secondary)
{
    // With a capacity of 8, a primary of 20 gives 8 in the gun and 12 in the pocket. The secondary
    // starts wholly in the pocket, so it takes a reload to use it.
    const int inGun = std::min(primary, Capacity(0));
    SetRounds(0, kInGun, inGun);
    SetRounds(0, kInPocket, primary - inGun);
    SetRounds(1, kInGun, 0);
    SetRounds(1, kInPocket, secondary);
    mCount = static_cast<int16_t>(inGun);
}

void ShellGun::ConsumeRound()
{
    const int kind = GetKindInUse();
    const int inGun = GetRounds(kind, kInGun);
    if (inGun >= 1)
        SetRounds(kind, kInGun, inGun - 1);
    mCount = static_cast<int16_t>(GetRounds(kind, kInGun));
}

int ShellGun::CanReload()
{
    const int use = GetKindInUse();
    const int reload = ReloadKind();
    // Changing the kind needs only rounds in the pocket; the same kind also needs room in the gun.
    if (use != reload)
        return GetRounds(reload, kInPocket) > 0 ? 1 : 0;
    return GetRounds(use, kInGun) < Capacity(use) && GetRounds(use, kInPocket) > 0 ? 1 : 0;
}

int ShellGun::HasRounds(int kind) { return GetRounds(kind == 0 ? 0 : 1, kInGun) > 0 ? 1 : 0; }

void ShellGun::ReloadDone()
{
    DoReload();
    GunItem::ReloadDone();
}

void ShellGun::DoReload()
{
    const int use = GetKindInUse();
    const int reload = ReloadKind();
    // The gun is emptied into the pocket before it is filled, so a partial load counts towards the
    // new one: 3 in the gun and 5 in the pocket at capacity 8 become 8 and 0. With a change of
    // kind, the old kind's rounds are kept this way.
    SetRounds(use, kInPocket, GetRounds(use, kInPocket) + GetRounds(use, kInGun));
    SetRounds(use, kInGun, 0);
    const int n = std::max(std::min(GetRounds(reload, kInPocket), Capacity(reload)), 0);
    SetRounds(reload, kInGun, GetRounds(reload, kInGun) + n);
    SetRounds(reload, kInPocket, GetRounds(reload, kInPocket) - n);
    mCount = static_cast<int16_t>(GetRounds(reload, kInGun));
}

void ShellGun::ReloadPrimaryNow()
{
    mAmmoInUse = 1;
    mReloadAmmo = 1;
    DoReload();
}

int ShellGun::GetRoundsPerLoad(int kind) { return Capacity(kind == 0 ? 0 : 1); }
int ShellGun::GetRoundsInGun() { return GetRounds(GetKindInUse(), kInGun); }

int ShellGun::GetBestReloadRounds(int kind)
{
    const int k = kind == 0 ? 0 : 1;
    return std::min(GetRounds(k, kInPocket), Capacity(k));
}

int ShellGun::GetPrimaryRounds() { return GetRounds(0, kInGun) + GetRounds(0, kInPocket); }
int ShellGun::GetSecondaryRounds() { return GetRounds(1, kInGun) + GetRounds(1, kInPocket); }

void ShellGun::OnPickUp(const EntityHandleProperty* worldItem)
{
    mDropped = 0;
    // SetLoadout loads only the primary into the gun, so the primary must be the kind in use.
    mAmmoInUse = 1;
    GameEntity* entity = worldItem ? worldItem->ResolveServer() : nullptr;
    if (!entity || !entity->IsKindOfId(Gun::kClassId))
        return;
    auto* gun = static_cast<Gun*>(static_cast<actor*>(entity));
    SetLoadout(gun->mRounds1.Get(), gun->mRounds2.Get());
}

void ShellGun::GetStatus(char* text, int size)
{
    if (size <= 0)
        return;
    const int kind = GetKindInUse();
    std::snprintf(text, static_cast<size_t>(size), "rounds in gun=%d, rounds in pocket=%d, using=%s, reload=%s",
                  GetRounds(kind, kInGun), GetRounds(kind, kInPocket), mAmmoInUse.Get() == 1 ? "primary" : "secondary",
                  mReloadAmmo.Get() == 1 ? "primary" : "secondary");
}
