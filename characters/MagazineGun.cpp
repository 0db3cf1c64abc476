/*
 * Keeps a gun's ammunition as one round count per magazine, for a primary kind (0) and a secondary
 * kind (1). Firing takes rounds from the current magazine, and a reload only moves the index to
 * the fullest one, so a partly used magazine keeps its rounds and can come back later. The counts
 * of used magazines must be set before rounds are shared out, because the sharing walks just
 * those. The selectors mAmmoInUse and mReloadAmmo hold 1 for the primary, which is kind 0 in the
 * arrays.
 */
#include "characters/MagazineGun.h"

#include <algorithm>
#include <cstdio>

#include "characters/Char.h"
#include "engine/MathUtils.h"
#include "entities/Gun.h"
#include "game/GameServices.h"
#include "game/tables/WeaponDataTables.h"

namespace {

int Clamp(int value, int lo, int hi) { return std::min(std::max(value, lo), hi); }

const char* AmmoWord(int selector) { return selector == 1 ? "primary" : "secondary"; }

}  // namespace

MagazineGun::MagazineGun()
{
    for (ByteProperty& m : mPrimaryMags)
        m.Register(kPropertyMode_ServerToClient, 0);
    for (ByteProperty& m : mSecondaryMags)
        m.Register(kPropertyMode_ServerToClient, 0);
    mPrimaryMagCount.Register(kPropertyMode_ServerToClient, 1);
    mSecondaryMagCount.Register(kPropertyMode_ServerToClient, 1);
    mCurrentMag.Register(kPropertyMode_ServerToClient, 1);
}

// --- The magazines.

int MagazineGun::RoundsPerMagazine(int kind) const
{
    const GunAmmo* ammo = GetAmmo(kind);
    // A kind without a record, or with a negative type, has magazines of zero rounds, so callers
    // can multiply by the result without asking first.
    return ammo && ammo->type >= 0 ? std::max(ammo->secondCount, 0) : 0;
}

int MagazineGun::RowMagazines(int kind) const
{
    const GunAmmo* ammo = GetAmmo(kind);
    return ammo && ammo->type >= 0 ? Clamp(ammo->firstCount, 0, kMaxMagazines) : 0;
}

int MagazineGun::GetMagazineCount(int kind) const
{
    const int count = kind == 0 ? mPrimaryMagCount.Get() : mSecondaryMagCount.Get();
    // The replicated count is a byte and could reach 255; holding it to the slots keeps the loops
    // over it inside the arrays.
    return std::min(count, kMagazineSlots);
}

int MagazineGun::GetCurrentMagazine() const
{
    const int used = GetMagazineCount(GetKindInUse());
    const int current = mCurrentMag.Get();
    // One index serves both kinds, whose counts may differ: index 4 with two used magazines gives
    // 1, and with none used gives 0, still a valid slot.
    return current < used ? current : std::max(used - 1, 0);
}

int MagazineGun::GetMagazineRounds(int kind, int i) const
{
    if (i < 0 || i >= kMagazineSlots)
        return 0;
    return kind == 0 ? mPrimaryMags[i].Get() : mSecondaryMags[i].Get();
}

int MagazineGun::SumRounds(int kind) const
{
    int sum = 0;
    for (int i = 0; i < GetMagazineCount(kind); ++i)
        sum += GetMagazineRounds(kind, i);
    return sum;
}

void MagazineGun::DistributeRounds(int primaryTotal, int secondaryTotal)
{
    const int totals[2] = {primaryTotal, secondaryTotal};
    for (int kind = 0; kind < 2; ++kind) {
        int left = totals[kind];
        const int room = RoundsPerMagazine(kind);
        ByteProperty* mags = Magazines(kind);
        for (int i = 0; i < GetMagazineCount(kind); ++i) {
            const int r = std::min(left, room);
            // Totals fill from the front: 70 rounds with room for 30 give 30, 30 and 10 in three
            // magazines. left then drops to -20, and a further magazine gets 0 through the r < 1
            // case. The cap of 255 is what a byte holds.
            mags[i] = static_cast<uint8_t>(r < 1 ? 0 : std::min(r, 255));
            left -= room;
        }
    }
    mCount = static_cast<int16_t>(GetMagazineRounds(0, GetCurrentMagazine()));
}

int MagazineGun::BestMagazine(int* rounds)
{
    const int kind = mReloadAmmo.Get() == 1 ? 0 : 1;
    int best = kNoMagazine;
    int most = 0;
    for (int i = 0; i < GetMagazineCount(kind); ++i) {
        const int r = GetMagazineRounds(kind, i);
        // Starting from 0 with a strict comparison skips empty magazines and keeps the first of
        // equals: 12, 30, 30 answers index 1.
        if (r > most) {
            most = r;
            best = i;
        }
    }
    if (rounds)
        *rounds = most;
    return best;
}

// --- The loading operations.

void MagazineGun::SetCount(int percent)
{
    mPrimaryMagCount = static_cast<uint8_t>(RowMagazines(0));
    mSecondaryMagCount = static_cast<uint8_t>(RowMagazines(1));
    mAmmoInUse = 1;
    mReloadAmmo = 1;
    mCurrentMag = 0;
    SetAmmoPercent(percent);
    if (percent != 0)
        mDropped = 0;
}

void MagazineGun::SetAmmoPercent(int percent)
{
    // The percentage applies to the total, not to each magazine: four magazines of 30 at 50
    // percent make 60 rounds, that is two full ones and two empty.
    DistributeRounds(GetMagazineCount(0) * RoundsPerMagazine(0) * percent / 100,
                     GetMagazineCount(1) * RoundsPerMagazine(1) * percent / 100);
}

void MagazineGun::SetLoadout(int primary, int secondary)
{
    mPrimaryMagCount = static_cast<uint8_t>(Clamp(primary, 0, kMaxMagazines));
    mSecondaryMagCount = static_cast<uint8_t>(Clamp(secondary, 0, kMaxMagazines));
    mCurrentMag = 0;
    DistributeRounds(GetMagazineCount(0) * RoundsPerMagazine(0), GetMagazineCount(1) * RoundsPerMagazine(1));
}

void MagazineGun::ConsumeRound()
{
    const int kind = GetKindInUse();
    ByteProperty& mag = Magazines(kind)[GetCurrentMagazine()];
    // An empty magazine stays at 0; without the test the byte would wrap to 255.
    if (mag.Get() > 0)
        mag = static_cast<uint8_t>(mag.Get() - 1);
    mCount = static_cast<int16_t>(mag.Get());
}

int MagazineGun::CanReload()
{
    const int best = BestMagazine(nullptr);
    if (best == kNoMagazine)
        return 0;
    // For the same ammunition a swap helps only if the best magazine is not the one already in.
    // For the other kind any loaded magazine will do, even at the same index, as that names a slot
    // of the other array.
    if (mAmmoInUse.Get() == mReloadAmmo.Get())
        return best != GetCurrentMagazine() ? 1 : 0;
    return 1;
}

int MagazineGun::HasRounds(int kind) { return GetMagazineRounds(kind == 0 ? 0 : 1, GetCurrentMagazine()) > 0 ? 1 : 0; }

void MagazineGun::ReloadDone()
{
    DoReload();
    GunItem::ReloadDone();
}

void MagazineGun::DoReload()
{
    int rounds = 0;
    const int best = BestMagazine(&rounds);
    // Without a loaded magazine (ReloadPrimaryNow asks no one) the gun keeps its own.
    if (best == kNoMagazine) {
        mCount = static_cast<int16_t>(GetMagazineRounds(mReloadAmmo.Get() == 1 ? 0 : 1, GetCurrentMagazine()));
        return;
    }
    mCurrentMag = static_cast<uint8_t>(best);
    mCount = static_cast<int16_t>(rounds);
}

void MagazineGun::ReloadPrimaryNow()
{
    // DoReload chooses by mReloadAmmo, so both selectors go to primary first.
    mAmmoInUse = 1;
    mReloadAmmo = 1;
    DoReload();
}

int MagazineGun::GetRoundsPerLoad(int kind) { return RoundsPerMagazine(kind == 0 ? 0 : 1); }
int MagazineGun::GetRoundsInGun() { return GetMagazineRounds(GetKindInUse(), GetCurrentMagazine()); }

int MagazineGun::GetBestReloadRounds(int kind)
{
    int most = 0;
    const int k = kind == 0 ? 0 : 1;
    for (int i = 0; i < GetMagazineCount(k); ++i)
        most = std::max(most, GetMagazineRounds(k, i));
    return most;
}

int MagazineGun::GetPrimaryRounds() { return SumRounds(0); }
int MagazineGun::GetSecondaryRounds() { return SumRounds(1); }

void MagazineGun::DropMag()
{
    if (!mOwner)
        return;
    const Vector3 direction{static_cast<float>(RandomInt(-10, 10)), static_cast<float>(RandomInt(-20, 0)),
                            static_cast<float>(RandomInt(-10, 10))};
    SkinProperty& body = mOwner->mSkins[0];
    const int bone = body.FindBone(kDropMagBone);
    const Vector3 at = bone >= 0 ? body.GetBoneWorldPosition(bone) : mOwner->mPos.Get();
    char name[64];
    std::snprintf(name, sizeof name, "%s_mag", GetName());
    SendEffect(name, &at, &direction, nullptr);
}

void MagazineGun::OnPickUp(const EntityHandleProperty* worldItem)
{
    // Cleared before the checks: the gun counts as carried even when the handle names no world
    // gun, and its rounds then stay as they were.
    mDropped = 0;
    GameEntity* entity = worldItem ? worldItem->ResolveServer() : nullptr;
    if (!entity || !entity->IsKindOfId(Gun::kClassId))
        return;
    auto* gun = static_cast<Gun*>(static_cast<actor*>(entity));
    DistributeRounds(gun->mRounds1.Get(), gun->mRounds2.Get());
}

void MagazineGun::GetStatus(char* text, int size)
{
    // A negative size would turn into a huge size_t in the cast.
    if (size <= 0)
        return;
    std::snprintf(text, static_cast<size_t>(size), "Magazine=%d, rounds=%d, using=%s, reload=%s", GetCurrentMagazine(),
                  GetRoundsInGun(), AmmoWord(mAmmoInUse.Get()), AmmoWord(mReloadAmmo.Get()));
}
