#pragma once

#include "characters/CharItem.h"

// The guns a character carries. Here each class is only its place in the item class tree, its
// name and its type id: a gun answers IsGun, takes the aimed use-target test, and starts no use
// yet (firing, loading and the gun models come with the gun work).
class GunItem : public CharItem {
public:
    int IsGun() override;
    int Use(int strength, const EntityHandleProperty* target) override;
    int FindUseTarget(float heading, float pitch, int* genericAnswer, int* flags) override;
};

class MagazineGun : public GunItem {};
class ShellGun : public GunItem {};
class Handgun : public MagazineGun {};

// One concrete gun class on its base; `Class` is the C++ name where the item name is no identifier.
#define TROV_GUN_ITEM(Class, Base) \
    class Class : public Base {    \
    public:                        \
        CHAR_ITEM_CLASS(Class)     \
    }
TROV_GUN_ITEM(M4, MagazineGun);
TROV_GUN_ITEM(MP5, MagazineGun);
TROV_GUN_ITEM(MP5S, MagazineGun);
TROV_GUN_ITEM(Gun1911, Handgun);
TROV_GUN_ITEM(Benelli, ShellGun);
TROV_GUN_ITEM(AK47, MagazineGun);
TROV_GUN_ITEM(Gun1187, ShellGun);
TROV_GUN_ITEM(UZI, MagazineGun);
TROV_GUN_ITEM(Scorpion, MagazineGun);
TROV_GUN_ITEM(AUG, MagazineGun);
TROV_GUN_ITEM(AR15, MagazineGun);
TROV_GUN_ITEM(CZ75, Handgun);
TROV_GUN_ITEM(Makarov, Handgun);
TROV_GUN_ITEM(WIN70, ShellGun);
TROV_GUN_ITEM(Glock_Hip, Handgun);
TROV_GUN_ITEM(Glock_Shld, Handgun);
TROV_GUN_ITEM(Glock_Ankle, Handgun);
#undef TROV_GUN_ITEM
