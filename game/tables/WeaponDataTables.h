#pragma once

#include <cstdint>

#include "game/tables/DataTable.h"
#include "engine/String.h"
#include "game/tables/TableResources.h"

// Hit locations: 0-11 surface materials ("Default" ... "Steel"), 12-32 body parts ("Head" ...).
constexpr int kLocationCount = 33;
// Ammunition types 0-9: "9mmHP", "9mmFMJ", "45HP", "45FMJ", "223", "buckshot", "breaching",
// "lessthanlethal", "9mmHPS", "9mmFMJS".
constexpr int kAmmoTypeCount = 10;
// Gun models 0-16: "None", "M4", "MP5", "1911", "Benelli", "Glock_Hip", ... "WIN70".
constexpr int kGunModelCount = 17;

// The location's name for 0 to kLocationCount - 1, else "".
const char* GetLocationName(int id);
// The id of the location named without regard to case, or -1.
int GetLocationId(const char* name);
// The ammunition type's name for 0 to kAmmoTypeCount - 1, else "".
const char* GetAmmoTypeName(int type);
// The id of the ammunition type named without regard to case, or -1.
int GetAmmoTypeId(const char* name);

// The gun model's name for 1 to 16; "" otherwise (0 included).
const char* GetGunModelName(int id);
// The id of the model named without regard to case; 0 when none is.
int GetGunModelId(const char* name);
// True for the sidearms 3, 5, 6 and 7.
bool IsSidearmModel(int id);

// What one ammunition type does on a hit at one location.
struct AmmoEffect {
    float firstFraction = 0.0f;  // the file's percentage divided by 100
    float secondFraction = 0.0f; // the file's percentage divided by 100
    float factor = 0.0f;
    String firstName;  // empty when absent or "0"
    String secondName;
    String thirdName;
};

struct AmmoEntry : DataEntry {
    int32_t location = 0;
    AmmoEffect effects[kAmmoTypeCount]; // by ammunition type
};

// "Ammo" sections of "solidammo.dat" and of the per-kind "%s_ammo.dat" / "default_ammo.dat":
// one entry per location, keyed by the location id.
class AmmoDataTable : public DataTableOf<AmmoEntry> {
public:
    static constexpr const char* kClassName = "AmmoDataTable";
    static constexpr unsigned kClassId = 1007;

    int Load(const char* fileName, int required) override;
    const char* GetClassName() const override { return kClassName; }

    // The entry of the location; a miss answers entry 0 and index 0 (noted in the debug log).
    AmmoEntry* LookupId(int location, int* index = nullptr) const;

protected:
    bool ParseEntry(DataEntry& entry, const char* line, DataFileReader& reader, const char** reason) override;
    const char* EntryKey(const DataEntry& entry) const override;
    int CompareEntries(const DataEntry& a, const DataEntry& b) const override;
};

// One ammunition slot of a gun: type -1 when the gun takes none.
struct GunAmmo {
    int32_t type = -1;
    int32_t firstCount = 0;
    int32_t secondCount = 0;
    String typeName; // the ammunition table's spelling
};

struct GunEntry : DataEntry {
    String name;
    float firstValue = 0.0f;
    uint32_t skinIndex = 0; // 0 to 3
    float secondValue = 0.0f;
    float angle = 0.0f; // radians (degrees in the file)
    String firstSprite;
    String secondSprite;
    GunAmmo primaryAmmo;
    GunAmmo secondaryAmmo;
    String firstSound;
    String secondSound;
    String thirdSound;
    int32_t lastValue = 0;
};

// "Guns" section of "guns.dat": one entry per gun, keyed by name.
class GunDataTable : public DataTableOf<GunEntry> {
public:
    static constexpr const char* kClassName = "GunDataTable";
    static constexpr unsigned kClassId = 1008;

    int Load(const char* fileName, int required) override;
    const char* GetClassName() const override { return kClassName; }

    // Reads one ammunition word: "()" for none, else "(" type, count, count ")" with blanks,
    // commas or tabs between. On failure returns false with *reason set.
    static bool ParseAmmoList(const char* word, GunAmmo& ammo, const char** reason);

protected:
    bool ParseEntry(DataEntry& entry, const char* line, DataFileReader& reader, const char** reason) override;
    const char* EntryKey(const DataEntry& entry) const override;
};

constexpr int kItemAnimCount = 12;

// An inventory item class of one character kind and its twelve animations (lower-cased names;
// handle 0 for an empty name).
struct ItemEntry : DataEntry {
    String className;
    String animNames[kItemAnimCount];
    ResourceHandle anims[kItemAnimCount] = {};
};

// "InventoryItems" section of a kind's "<class>_data.dat", keyed by the item's class name.
class ItemDataTable : public DataTableOf<ItemEntry> {
public:
    static constexpr const char* kClassName = "ItemDataTable";
    static constexpr unsigned kClassId = 1006;

    int Load(const char* fileName, int required) override;
    const char* GetClassName() const override { return kClassName; }

protected:
    bool ParseEntry(DataEntry& entry, const char* line, DataFileReader& reader, const char** reason) override;
    const char* EntryKey(const DataEntry& entry) const override;
};
