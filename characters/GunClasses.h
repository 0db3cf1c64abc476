#pragma once

#include "characters/Handgun.h"
#include "characters/MagazineGun.h"
#include "characters/ShellGun.h"

// The 17 gun classes on their loading bases: each answers its name and differs only in how it is
// carried when not in hand, its flashlight, its muzzle-flash scale and its gun model id. `Class`
// is the C++ name where the item name is no identifier.
#define TROV_GUN_CLASS(Class, Base, carry, flashlight, flashScale, model)  \
    class Class : public Base {                                            \
    public:                                                                \
        CHAR_ITEM_CLASS(Class)                                             \
        int GetCarry() override { return carry; }                          \
        int HasFlashlight() override { return flashlight; }                \
        float GetEffectScale() override { return flashScale; }             \
        int GetModelId() override { return model; }                        \
    }
TROV_GUN_CLASS(M4, MagazineGun, kCarry_Back, 1, 0.75f, 1);
TROV_GUN_CLASS(MP5, MagazineGun, kCarry_Back, 1, 0.75f, 2);
TROV_GUN_CLASS(MP5S, MagazineGun, kCarry_Back, 1, 0.25f, 0);
TROV_GUN_CLASS(AK47, MagazineGun, kCarry_Back, 0, 0.75f, 8);
TROV_GUN_CLASS(UZI, MagazineGun, kCarry_None, 0, 0.75f, 9);
TROV_GUN_CLASS(Scorpion, MagazineGun, kCarry_None, 0, 0.75f, 12);
TROV_GUN_CLASS(AUG, MagazineGun, kCarry_Back, 0, 0.75f, 13);
TROV_GUN_CLASS(AR15, MagazineGun, kCarry_Back, 0, 0.75f, 10);
TROV_GUN_CLASS(Benelli, ShellGun, kCarry_Back, 1, 1.0f, 4);
TROV_GUN_CLASS(Gun1187, ShellGun, kCarry_Back, 1, 1.0f, 14);
TROV_GUN_CLASS(WIN70, ShellGun, kCarry_Back, 1, 1.0f, 16);
TROV_GUN_CLASS(Gun1911, Handgun, kCarry_Holster, 1, 0.5f, 3);
TROV_GUN_CLASS(CZ75, Handgun, kCarry_Holster, 0, 0.5f, 11);
TROV_GUN_CLASS(Makarov, Handgun, kCarry_Holster, 0, 0.5f, 15);
TROV_GUN_CLASS(Glock_Hip, Handgun, kCarry_Holster, 0, 0.5f, 5);
TROV_GUN_CLASS(Glock_Shld, Handgun, kCarry_Holster, 0, 0.5f, 6);
TROV_GUN_CLASS(Glock_Ankle, Handgun, kCarry_Holster, 0, 0.5f, 7);
#undef TROV_GUN_CLASS
