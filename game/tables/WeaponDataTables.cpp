/*
 * Reads the ammunition, gun and inventory item tables and translates between the names used in the
 * files and the numbers used in code. Each table's Load names its section, and its ParseEntry
 * splits one line with SplitWords, checks the word count and fills one entry. Bracketed words go
 * on to ParseAmmoEffect or ParseAmmoList. The name lists at the top are shared state that does not
 * change: a name's position is its id, for parsing as well as for lookups.
 */
#include "game/tables/WeaponDataTables.h"

#include <cstdlib>
#include <cstring>

#include "engine/DebugLog.h"
#include "engine/TextUtils.h"
#include "game/tables/TableParsing.h"

namespace {

// The position is the location id, so the order must stay in step with the ranges given in the
// header. A list shorter than kLocationCount would still compile and end in null pointers.
const char* const kLocationNames[kLocationCount] = {
    "Default",      "Liquid",       "Mud",          "Gravel",      "Plaster",       "Carpet",
    "Glass",        "Wood",         "CreakyWood",   "Brick",       "SheetMetal",    "Steel",
    "Head",         "Neck",         "Chest",        "Abdomen",     "Pelvis",        "RightShoulder",
    "RightElbow",   "RightForearm", "RightHand",    "LeftShoulder", "LeftElbow",    "LeftForearm",
    "LeftHand",     "RightThigh",   "RightKnee",    "RightShin",   "RightFoot",     "LeftThigh",
    "LeftKnee",     "LeftShin",     "LeftFoot",
};

// The order also fixes the columns of an "Ammo" line: the word at index 1 + type holds that type's
// effect. A new type therefore makes every such line one word longer.
const char* const kAmmoTypeNames[kAmmoTypeCount] = {
    "9mmHP", "9mmFMJ", "45HP", "45FMJ", "223", "buckshot", "breaching", "lessthanlethal", "9mmHPS", "9mmFMJS",
};

const char* const kGunModelNames[kGunModelCount] = {
    "None",  "M4",  "MP5",      "1911", "Benelli", "Glock_Hip", "Glock_Shld", "Glock_Ankle", "AK47",
    "UZI",   "AR15", "CZ75",    "Scorpion", "AUG", "1187",      "Makarov",    "WIN70",
};

// Divided, not multiplied by 0.01: 10 must read as the float nearest 0.1, which times 100 is 10.
constexpr float kPercent = 100.0f;
constexpr float kDegreesToRadians = 0.017453292f;

// One effect word: "(percent,percent,factor,name,name,name)"; its first character is skipped
// whatever it is. The sixth part may be missing.
bool ParseAmmoEffect(const char* word, AmmoEffect& effect)
{
    // An empty word is not stepped over, as that would read past its terminator.
    TokenWalker walker(word[0] ? word + 1 : word);
    const char* parts[6] = {};
    for (int i = 0; i < 6; ++i) {
        // From the fifth part on, ")" also ends a part, since either the fifth or the sixth may be
        // the last. "(50,25,1.5,a,0)" gives 0.5, 0.25, 1.5, first name "a" and two empty names.
        // The effect is written only after the five required parts are found.
        parts[i] = walker.Next(i < 4 ? "\t, " : "\t,) ");
        if (!parts[i] && i < 5)
            return false;
    }
    effect.firstFraction = static_cast<float>(std::atoi(parts[0])) / kPercent;
    effect.secondFraction = static_cast<float>(std::atoi(parts[1])) / kPercent;
    effect.factor = static_cast<float>(std::atof(parts[2]));
    AssignUnlessNone(effect.firstName, parts[3]);
    AssignUnlessNone(effect.secondName, parts[4]);
    AssignUnlessNone(effect.thirdName, parts[5] ? parts[5] : "0");
    return true;
}

} // namespace

const char* GetLocationName(int id) { return id >= 0 && id < kLocationCount ? kLocationNames[id] : ""; }

int GetLocationId(const char* name) { return FindNameNoCase(kLocationNames, kLocationCount, name); }

const char* GetAmmoTypeName(int type) { return type >= 0 && type < kAmmoTypeCount ? kAmmoTypeNames[type] : ""; }

int GetAmmoTypeId(const char* name) { return FindNameNoCase(kAmmoTypeNames, kAmmoTypeCount, name); }

// Starts at 1 so that model 0 reads as "" and not as "None".
const char* GetGunModelName(int id) { return id >= 1 && id < kGunModelCount ? kGunModelNames[id] : ""; }

int GetGunModelId(const char* name)
{
    int id = FindNameNoCase(kGunModelNames, kGunModelCount, name);
    // An unknown name and "None" both give 0, so a caller cannot tell them apart.
    return id < 0 ? 0 : id;
}

// These are positions in kGunModelNames: "1911" and the three Glock entries. Reordering that list
// means changing the numbers here.
bool IsSidearmModel(int id) { return id == 3 || id == 5 || id == 6 || id == 7; }

// Ammunition

int AmmoDataTable::Load(const char* fileName, int required)
{
    return LoadSection(fileName, required, DataSection{"Ammo", 4, nullptr});
}

AmmoEntry* AmmoDataTable::LookupId(int location, int* index) const
{
    AmmoEntry probe;
    probe.location = location;
    int found = 0;
    AmmoEntry* entry = static_cast<AmmoEntry*>(FindEntry(probe, &found));
    // A miss still hands back an entry, so only comparing the location tells a hit from a miss.
    if (!entry || entry->location != location)
        DebugLog("%s: entry %s not found", GetClassName(), GetLocationName(location));
    if (index)
        *index = found;
    return entry;
}

bool AmmoDataTable::ParseEntry(DataEntry& entry, const char* line, DataFileReader&, const char** reason)
{
    AmmoEntry& ammo = static_cast<AmmoEntry&>(entry);
    WordBuffer words[1 + kAmmoTypeCount + 1];
    // There is room for one word more than a line may have, so a twelfth word is counted and the
    // line refused instead of being cut silently.
    if (SplitWords(line, words, 1 + kAmmoTypeCount + 1) != 1 + kAmmoTypeCount)
        return false;
    ammo.location = GetLocationId(words[0]);
    if (ammo.location < 0) {
        *reason = "invalid location";
        return false;
    }
    for (int type = 0; type < kAmmoTypeCount; ++type)
        if (!ParseAmmoEffect(words[1 + type], ammo.effects[type]))
            return false;
    return true;
}

const char* AmmoDataTable::EntryKey(const DataEntry& entry) const
{
    return GetLocationName(static_cast<const AmmoEntry&>(entry).location);
}

// Orders by number, not by the name EntryKey gives. It reads only the location, the one field
// LookupId sets in its probe.
int AmmoDataTable::CompareEntries(const DataEntry& a, const DataEntry& b) const
{
    int32_t left = static_cast<const AmmoEntry&>(a).location;
    int32_t right = static_cast<const AmmoEntry&>(b).location;
    return left < right ? -1 : left > right ? 1 : 0;
}

// Guns

int GunDataTable::Load(const char* fileName, int required)
{
    return LoadSection(fileName, required, DataSection{"Guns", 4, nullptr});
}

// The reason is set before the checks and stays set on success, so callers must go by the return
// value. "(9mmFMJ,30,120)" gives type 1 with counts 30 and 120. The slot is left unchanged on
// failure.
bool GunDataTable::ParseAmmoList(const char* word, GunAmmo& ammo, const char** reason)
{
    *reason = "invalid ammo format";
    if (word[0] != '(')
        return false;
    if (word[1] == ')') {
        ammo = GunAmmo{};
        return true;
    }
    TokenWalker walker(word + 1);
    const char* typeName = walker.Next(" ,\t");
    const char* first = walker.Next(" ,\t");
    const char* second = walker.Next(")");
    if (!typeName || !first || !second)
        return false;
    int type = GetAmmoTypeId(typeName);
    if (type < 0) {
        *reason = "invalid ammo type";
        return false;
    }
    ammo.type = type;
    // Takes the spelling from the list, so "9MMfmj" in the file is kept as "9mmFMJ".
    ammo.typeName = GetAmmoTypeName(type);
    ammo.firstCount = std::atoi(first);
    ammo.secondCount = std::atoi(second);
    return true;
}

bool GunDataTable::ParseEntry(DataEntry& entry, const char* line, DataFileReader&, const char** reason)
{
    GunEntry& gun = static_cast<GunEntry&>(entry);
    constexpr int kWords = 13;
    WordBuffer words[kWords + 1];
    // A blank inside an ammunition list would split it into two words and upset the count of 13,
    // so lists in the file need commas.
    if (SplitWords(line, words, kWords + 1) != kWords)
        return false;
    gun.name = words[0];
    gun.firstValue = static_cast<float>(std::atof(words[1]));
    gun.skinIndex = static_cast<uint32_t>(std::atoi(words[2]));
    // The value is unsigned, so a negative index such as -1 becomes very large and is refused here
    // too.
    if (gun.skinIndex > 3) {
        *reason = "invalid skin index";
        return false;
    }
    gun.secondValue = static_cast<float>(std::atof(words[3]));
    gun.angle = static_cast<float>(std::atof(words[4])) * kDegreesToRadians;
    gun.firstSound = words[5];
    gun.secondSound = words[6];
    gun.firstSprite = words[7];
    gun.secondSprite = words[8];
    if (!ParseAmmoList(words[9], gun.primaryAmmo, reason))
        return false;
    // "()" parses well and leaves type -1, which is allowed for the secondary slot only.
    if (gun.primaryAmmo.type < 0) {
        *reason = "primary ammo must be specified";
        return false;
    }
    if (!ParseAmmoList(words[10], gun.secondaryAmmo, reason))
        return false;
    gun.thirdSound = words[11];
    gun.lastValue = std::atoi(words[12]);
    return true;
}

const char* GunDataTable::EntryKey(const DataEntry& entry) const { return static_cast<const GunEntry&>(entry).name.Text(); }

// Inventory items

int ItemDataTable::Load(const char* fileName, int required)
{
    return LoadSection(fileName, required, DataSection{"InventoryItems", 14, nullptr});
}

bool ItemDataTable::ParseEntry(DataEntry& entry, const char* line, DataFileReader&, const char**)
{
    ItemEntry& item = static_cast<ItemEntry&>(entry);
    constexpr int kWords = 1 + kItemAnimCount;
    WordBuffer words[kWords];
    int count = SplitWords(line, words, kWords);
    // Only the last animation may be missing. Words after the thirteenth are not read.
    if (count < kWords - 1)
        return false;
    for (int i = count; i < kWords; ++i)
        words[i][0] = '\0';
    for (int i = 0; i < kWords; ++i) {
        StrLower(words[i]);
        // Done before the defaults below, so an animation written as "0" is filled in just like a
        // missing one.
        if (IsNoneWord(words[i]))
            words[i][0] = '\0';
    }
    // Empty animations take the one named before them (words counted from 1).
    static constexpr int kDefaults[][2] = {{5, 4}, {7, 6}, {8, 6}, {10, 9}, {11, 9}, {13, 12}};
    // No source word is itself a target, so the order of the pairs does not matter. With 12 words
    // on the line, the thirteenth takes the twelfth; if the source is empty too, the animation
    // stays empty.
    for (const auto& pair : kDefaults)
        if (!words[pair[0] - 1][0])
            std::memcpy(words[pair[0] - 1], words[pair[1] - 1], sizeof(WordBuffer));
    item.className = words[0];
    for (int i = 0; i < kItemAnimCount; ++i) {
        item.animNames[i] = words[1 + i];
        item.anims[i] = words[1 + i][0] ? GetTableResources().LoadAnim(words[1 + i]) : 0;
    }
    return true;
}

const char* ItemDataTable::EntryKey(const DataEntry& entry) const
{
    return static_cast<const ItemEntry&>(entry).className.Text();
}
