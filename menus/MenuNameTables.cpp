/*
 * Holds the word lists behind the menu data and the searches over them. Words become numbers
 * through linear scans that stop at the row "End" and not at a row count, so a table given to a
 * scan must keep that row last. Numbers become words by direct index into the name lists. All the
 * data is constant and the functions keep no state, so they can be called in any order.
 */
#include "menus/MenuNameTables.h"

#include "engine/TextUtils.h"

// Variables may share a field id and differ in the sub-index: "FlashBangCount" and "GasCount" are
// both field 36, with 6 and 7. Rows need not follow field order, since the search goes by name.
// Too many rows for the declared count fail to compile; too few leave null names behind "End",
// where no scan arrives.
const MenuVariableRow kMenuVariableRows[kMenuVariableRowCount] = {
    {"Years", 0, 19},
    {"Personality", 1, 19},
    {"FullName", 2, 19},
    {"FirstName", 3, 19},
    {"LastName", 4, 19},
    {"NickName", 5, 19},
    {"MugShot", 6, 19},
    {"SerialNumber", 7, 19},
    {"BodyShot", 8, 19},
    {"Biography", 9, 19},
    {"Medal1", 10, 19},
    {"Medal2", 11, 19},
    {"Medal3", 12, 19},
    {"Medal4", 13, 19},
    {"Medal5", 13, 19},
    {"Medal6", 13, 19},
    {"MedalEarned1", 16, 19},
    {"MedalEarned2", 17, 19},
    {"Ribbon1", 19, 19},
    {"Ribbon2", 20, 19},
    {"Ribbon3", 21, 19},
    {"Ribbon4", 22, 19},
    {"MissionSuccess", 18, 19},
    {"Description1", 23, 19},
    {"Description2", 24, 19},
    {"Race", 25, 19},
    {"Mission", 26, 19},
    {"MissionEntry", 27, 19},
    {"Primary", 28, 19},
    {"Primary_PL", 29, 19},
    {"Primary_SL", 30, 19},
    {"Secondary", 31, 19},
    {"Tactical", 34, 19},
    {"Gear", 35, 19},
    {"FlashBangCount", 36, 6},
    {"GasCount", 36, 7},
    {"C2Count", 36, 8},
    {"Primary_PLCount", 37, 19},
    {"Primary_SLCount", 38, 19},
    {"M4_PLCount", 36, 9},
    {"M4_SLCount", 36, 10},
    {"BEN_PLCount", 36, 11},
    {"BEN_SLCount", 36, 12},
    {"MP5_PLCount", 36, 13},
    {"MP5_SLCount", 36, 14},
    {"MP5S_PLCount", 36, 17},
    {"MP5S_SLCount", 36, 18},
    {"1911_PLCount", 32, 15},
    {"1911_SLCount", 33, 16},
    {"SelectStat", 39, 19},
    {"Rank", 40, 19},
    {"ShotsFired", 41, 18},
    {"FlashUsed", 41, 15},
    {"GasUsed", 41, 16},
    {"C2Used", 41, 17},
    {"WeaponSeized", 41, 19},
    {"SuspectsShotsFired", 41, 0},
    {"SuspectsDetained", 41, 1},
    {"SuspectsArrested", 41, 2},
    {"SuspectsInjured", 41, 3},
    {"SuspectsFatality", 41, 4},
    {"HostagesSecured", 41, 5},
    {"HostagesSaved", 41, 6},
    {"HostagesInjured", 41, 7},
    {"HostagesFatality", 41, 8},
    {"CiviliansSecured", 41, 9},
    {"CiviliansSaved", 41, 10},
    {"CiviliansInjured", 41, 11},
    {"CiviliansFatality", 41, 12},
    {"OfficersDowned", 41, 13},
    {"OfficersRescued", 41, 14},
    {"TotalSuspectsShotsFired", 42, 0},
    {"TotalSuspectsDetained", 42, 1},
    {"TotalSuspectsArrested", 42, 2},
    {"TotalSuspectsInjured", 42, 3},
    {"TotalSuspectsFatality", 42, 4},
    {"TotalHostagesSecured", 42, 5},
    {"TotalHostagesSaved", 42, 6},
    {"TotalHostagesInjured", 42, 7},
    {"TotalHostagesFatality", 42, 8},
    {"TotalCiviliansSecured", 42, 9},
    {"TotalCiviliansSaved", 42, 10},
    {"TotalCiviliansInjured", 42, 11},
    {"TotalCiviliansFatality", 42, 12},
    {"TotalOfficersDowned", 42, 13},
    {"TotalOfficersRescued", 42, 14},
    {"DayNight", 43, 19},
    {"EntryPort", 44, 19},
    {"StealthMode", 45, 19},
    {"End", 46, 19},
};

// The numbers are slots, not row positions: "Leader1" to "Leader12" are 7 to 18, and "Player"
// shares slot 12 with "Leader6".
const MenuNamePair kMenuRosterSlots[kMenuRosterSlotCount] = {
    {"Player", 12},     {"Leader", 68},     {"Sergeant", 67},   {"Sergeant1", 1},  {"Sergeant2", 2},
    {"Sergeant3", 3},   {"Sergeant4", 4},   {"Sergeant5", 5},   {"Sergeant6", 6},  {"Leader1", 7},
    {"Leader2", 8},     {"Leader3", 9},     {"Leader4", 10},    {"Leader5", 11},   {"Leader6", 12},
    {"Leader7", 13},    {"Leader8", 14},    {"Leader9", 15},    {"Leader10", 16},  {"Leader11", 17},
    {"Leader12", 18},   {"Red1", 69},       {"Red2", 70},       {"Blue1", 71},     {"Blue2", 72},
    {"Position1", 73},  {"Position2", 74},  {"Position3", 75},  {"Position4", 76}, {"Position5", 77},
    {"Position6", 78},  {"Position7", 79},  {"Position8", 80},  {"Suspects", -1},  {"Hostages", -1},
    {"Civilians", -1},  {"Officers", -1},   {"Van", -1},        {"Mission", -1},   {"End", -1},
};

const MenuNamePair kMenuKeyCommands[kMenuKeyCommandCount] = {
    {"Crouch", 3},       {"Stand", 4},          {"LeftLean", 5},     {"RightLean", 6},     {"NoLean", 7},
    {"Up", 8},           {"Down", 9},           {"Right", 10},       {"Left", 11},         {"Use", 12},
    {"Reload", 13},      {"Flashlight", 14},    {"Dynamic", 28},     {"Stealth", 29},      {"WeaponStatus", 31},
    {"CmdMenu", 42},     {"RemoteRed1", 44},    {"RemoteRed2", 45},  {"RemoteBlue1", 46},  {"RemoteBlue2", 47},
    {"MissionStatus", 48}, {"IncViewSize", 50}, {"DecViewSize", 51}, {"End", -1},
};

// Ids do not follow the row order: "Dialog" is 5 and comes before "Music", 4. Through
// FindMenuOption an unknown word gives 0, the same answer as "Resolution".
const MenuNamePair kMenuOptions[kMenuOptionCount] = {
    {"Resolution", 0}, {"Adapter", 1},    {"Detail", 2}, {"Sound", 3}, {"Dialog", 5},
    {"Music", 4},      {"Difficulty", 6}, {"Invert", 9}, {"Blood", 7}, {"End", 0},
};

// The numbers 7, 8 and 6 match the sub-indexes of "GasCount", "C2Count" and "FlashBangCount" in
// the variable table; keep the two in step.
const MenuTacticalRow kMenuTacticalItems[kMenuTacticalCount] = {
    {"Toolkit", 19}, {"Handcuffs", 19}, {"CS", 7},        {"C2", 8},
    {"Flashbang", 6}, {"Chemlight", 19}, {"Optiwand", 19}, {"End", 19},
};

const char* const kMenuGearItems[kMenuGearCount] = {"Shoes", "Helmet", "Holster", "Vest", "Belacalava", "End"};
// The position is the weapon number, so 2 gives "Benelli"; reordering the list would rename the
// weapons. The race and personality lists work the same way.
const char* const kMenuWeaponNames[kMenuWeaponCount] = {"M4", "MP5", "Benelli", "MP5S"};
const char* const kMenuRaceNames[kMenuRaceCount] = {"WhiteBlueEyes", "WhiteBrownEyes", "WhiteGreenEyes",
                                                    "Black",         "Asian",          "Hispanic"};
// The last word lies inside the count, so number 5 gives "LastPersonality" and not null.
const char* const kMenuPersonalityNames[kMenuPersonalityCount] = {"Personality0", "Personality1", "Personality2",
                                                                  "Personality3", "Personality4", "LastPersonality"};
const char* const kMenuTotalsMission = "MissionL";

namespace {

bool IsEnd(const char* name) { return StrEqualNoCase(name, "End"); }

const char* NameAt(const char* const* names, int count, int index)
{
    return index >= 0 && index < count ? names[index] : nullptr;
}

} // namespace

int32_t FindMenuPair(const MenuNamePair* table, const char* word, int32_t miss)
{
    const char* text = word ? word : "";
    // "End" is tested before the word is compared, so asking for "End" itself also gives the miss
    // value. In the roster table "leader2" stops at its row and gives 8.
    for (const MenuNamePair* row = table; !IsEnd(row->mName); ++row)
        if (StrEqualNoCase(row->mName, text))
            return row->mValue;
    // The caller's value is returned and the number stored in the "End" row is ignored, so one
    // table could serve callers with different miss values.
    return miss;
}

const MenuVariableRow& FindMenuVariable(const char* variable)
{
    // Null reads as empty, which matches no row, so the scan runs on to "End" and returns that
    // row, field 46. The reference points into the constant table and stays valid after the call.
    const char* text = variable ? variable : "";
    const MenuVariableRow* row = kMenuVariableRows;
    while (!IsEnd(row->mName) && !StrEqualNoCase(row->mName, text))
        ++row;
    return *row;
}

const char* MenuWeaponName(int weapon) { return NameAt(kMenuWeaponNames, kMenuWeaponCount, weapon); }
const char* MenuRaceName(int race) { return NameAt(kMenuRaceNames, kMenuRaceCount, race); }
const char* MenuPersonalityName(int personality)
{
    return NameAt(kMenuPersonalityNames, kMenuPersonalityCount, personality);
}
