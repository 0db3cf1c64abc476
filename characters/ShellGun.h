#pragma once

#include "characters/GunItem.h"

// A gun that keeps loose rounds in the gun and in the pocket and reloads by filling the gun from
// the pocket. a of a kind's record is the rounds the gun holds, b the rounds carried in all.
class ShellGun : public GunItem {
public:
    enum { kInGun = 0, kInPocket = 1 };

    ShellGun();

    // The primary in use and for reloading, then SetAmmoPercent; a non-zero percentage makes the
    // gun carried.
    void SetCount(int percent) override;
    int CanReload() override;
    int HasRounds(int kind) override;
    void ReloadDone() override;
    // The gun takes the primary ammunition and the world gun's two round counts as a loadout.
    void OnPickUp(const EntityHandleProperty* worldItem) override;
    void GetStatus(char* text, int size) override;

    void ConsumeRound() override;
    int GetRoundsPerLoad(int kind) override;
    void SetAmmoPercent(int percent) override;
    void ReloadPrimaryNow() override;
    int GetRoundsInGun() override;
    int GetBestReloadRounds(int kind) override;
    // The gun's rounds of the ammunition in use go back to the pocket, then it fills from the
    // pocket with the reload ammunition: a change of kind empties the gun.
    void DoReload() override;
    int GetPrimaryRounds() override;
    int GetSecondaryRounds() override;
    // The primary rounds fill the gun and the rest go to the pocket; the secondary all to the
    // pocket.
    void SetLoadout(int primary, int secondary) override;

    // Rounds of a kind in the gun or the pocket.
    int GetRounds(int kind, int where) const;

    // In the gun and in the pocket, primary then secondary.
    IntProperty mPrimaryRounds[2];
    IntProperty mSecondaryRounds[2];

protected:
    IntProperty* Rounds(int kind) { return kind == 0 ? mPrimaryRounds : mSecondaryRounds; }
    void SetRounds(int kind, int where, int value);
    // a of a kind: what the gun holds.
    int Capacity(int kind) const;
    int ReloadKind() const { return mReloadAmmo.Get() == 1 ? 0 : 1; }
};
