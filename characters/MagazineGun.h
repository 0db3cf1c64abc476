#pragma once

#include "characters/GunItem.h"

// A gun that carries up to ten magazines per ammunition kind and reloads by swapping the magazine
// in the gun for the fullest one. a of a kind's record is the magazines carried, b the rounds per
// magazine. The count mirrors the rounds of the magazine in the gun.
class MagazineGun : public GunItem {
public:
    // Slots reserved per kind; a row may use at most kMaxMagazines.
    static constexpr int kMagazineSlots = 20;
    static constexpr int kMaxMagazines = 10;
    static constexpr int kNoMagazine = -1;
    // The bone the swapped-out magazine falls from.
    static constexpr const char* kDropMagBone = "Biped L Hand";

    MagazineGun();

    // Magazine counts from the row (at most 10), the primary in use and for reloading, magazine
    // 0, then SetAmmoPercent; a non-zero percentage makes the gun carried.
    void SetCount(int percent) override;
    int CanReload() override;
    int HasRounds(int kind) override;
    void ReloadDone() override;
    // Server: "<class>_mag" sent from the owner's left hand in a random downward direction.
    void DropMag() override;
    // The magazines refilled in order from the world gun's two round counts.
    void OnPickUp(const EntityHandleProperty* worldItem) override;
    void GetStatus(char* text, int size) override;

    void ConsumeRound() override;
    int GetRoundsPerLoad(int kind) override;
    void SetAmmoPercent(int percent) override;
    void ReloadPrimaryNow() override;
    int GetRoundsInGun() override;
    int GetBestReloadRounds(int kind) override;
    // The fullest magazine of the reload ammunition goes in; without one the gun keeps its own.
    void DoReload() override;
    int GetPrimaryRounds() override;
    int GetSecondaryRounds() override;
    // Magazine counts x and y (each held to 0..10), magazine 0, every magazine full.
    void SetLoadout(int primary, int secondary) override;

    // Fills the used magazines of each kind in order from the two totals (rounds beyond their
    // room are lost); count := the rounds of the current primary magazine.
    void DistributeRounds(int primaryTotal, int secondaryTotal);
    // The used magazine of the reload ammunition with the most rounds (the lowest index of equal
    // ones, the current one included) and its rounds; kNoMagazine with 0 when all are empty.
    int BestMagazine(int* rounds);

    // The used magazines of a kind: the replicated count held to the slots.
    int GetMagazineCount(int kind) const;
    // The magazine in the gun, held to the used ones of the ammunition in use.
    int GetCurrentMagazine() const;
    // Rounds of magazine i of a kind; 0 outside the slots.
    int GetMagazineRounds(int kind, int i) const;

    ByteProperty mPrimaryMags[kMagazineSlots];
    ByteProperty mSecondaryMags[kMagazineSlots];
    ByteProperty mPrimaryMagCount;
    ByteProperty mSecondaryMagCount;
    ByteProperty mCurrentMag;

protected:
    ByteProperty* Magazines(int kind) { return kind == 0 ? mPrimaryMags : mSecondaryMags; }
    ByteProperty& MagazineCount(int kind) { return kind == 0 ? mPrimaryMagCount : mSecondaryMagCount; }
    // b of a kind, and a of a kind held to 0..10.
    int RoundsPerMagazine(int kind) const;
    int RowMagazines(int kind) const;
    int SumRounds(int kind) const;
};
