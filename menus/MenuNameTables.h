#pragma once

#include <cstdint>

// The fixed tables that turn the words of the menu data into numbers and the career's numbers
// back into words. A pair table is searched from its first row without regard to case; its last
// row, "End", ends every search with the table's miss value.

struct MenuNamePair {
    const char* mName;
    int32_t mValue;
};

// A row of the menu variable table: the variable's field id and sub-index.
struct MenuVariableRow {
    const char* mName;
    int32_t mFieldId;
    int32_t mSubIndex;
};

// The tactical items of the equipment screen with the loadout count index of each (19: none).
using MenuTacticalRow = MenuNamePair;

constexpr int kMenuVariableRowCount = 90;
constexpr int kMenuRosterSlotCount = 40;
constexpr int kMenuKeyCommandCount = 24;
constexpr int kMenuOptionCount = 10;
constexpr int kMenuTacticalCount = 8;
constexpr int kMenuGearCount = 6;
constexpr int kMenuWeaponCount = 4;
constexpr int kMenuRaceCount = 6;
constexpr int kMenuPersonalityCount = 6;

// Field ids of the variable table.
enum MenuField : int32_t {
    kMenuField_Years = 0,
    kMenuField_Personality = 1,
    kMenuField_FullName = 2,
    kMenuField_FirstName = 3,
    kMenuField_LastName = 4,
    kMenuField_NickName = 5,
    kMenuField_MugShot = 6,
    kMenuField_SerialNumber = 7,
    kMenuField_BodyShot = 8,
    kMenuField_Biography = 9,
    kMenuField_Medal1 = 10,
    kMenuField_Medal4 = 13,
    kMenuField_MedalEarned1 = 16,
    kMenuField_MedalEarned2 = 17,
    kMenuField_MissionSuccess = 18,
    kMenuField_Ribbon1 = 19,
    kMenuField_Ribbon4 = 22,
    kMenuField_Description1 = 23,
    kMenuField_Description2 = 24,
    kMenuField_Race = 25,
    kMenuField_Mission = 26,
    kMenuField_MissionEntry = 27,
    kMenuField_Primary = 28,
    kMenuField_PrimaryPL = 29,
    kMenuField_PrimarySL = 30,
    kMenuField_Secondary = 31,
    kMenuField_1911PLCount = 32,
    kMenuField_1911SLCount = 33,
    kMenuField_Tactical = 34,
    kMenuField_Gear = 35,
    kMenuField_Count = 36,
    kMenuField_PrimaryPLCount = 37,
    kMenuField_PrimarySLCount = 38,
    kMenuField_SelectStat = 39,
    kMenuField_Rank = 40,
    kMenuField_Statistic = 41,
    kMenuField_Total = 42,
    kMenuField_DayNight = 43,
    kMenuField_EntryPort = 44,
    kMenuField_StealthMode = 45,
    kMenuField_End = 46,
};

constexpr int32_t kMenuNoSubIndex = 19;
constexpr int32_t kMenuNoOfficer = -1;
constexpr int32_t kMenuNoControl = -1;

extern const MenuVariableRow kMenuVariableRows[kMenuVariableRowCount];
extern const MenuNamePair kMenuRosterSlots[kMenuRosterSlotCount];
extern const MenuNamePair kMenuKeyCommands[kMenuKeyCommandCount];
extern const MenuNamePair kMenuOptions[kMenuOptionCount];
extern const MenuTacticalRow kMenuTacticalItems[kMenuTacticalCount];
extern const char* const kMenuGearItems[kMenuGearCount];
extern const char* const kMenuWeaponNames[kMenuWeaponCount];
extern const char* const kMenuRaceNames[kMenuRaceCount];
extern const char* const kMenuPersonalityNames[kMenuPersonalityCount];
extern const char* const kMenuTotalsMission; // "MissionL"

// The value of the first row named word (null reads as empty), the miss value at "End".
int32_t FindMenuPair(const MenuNamePair* table, const char* word, int32_t miss);
// The variable's row; the "End" row when the table has none.
const MenuVariableRow& FindMenuVariable(const char* variable);

// The group word's roster slot number: -1 for the words that name no officer and for a word that
// is no slot.
inline int32_t FindRosterSlot(const char* group) { return FindMenuPair(kMenuRosterSlots, group, kMenuNoOfficer); }
// The game control of a key command word, -1 for a word that is none.
inline int32_t FindKeyCommand(const char* word) { return FindMenuPair(kMenuKeyCommands, word, kMenuNoControl); }
// The option id of an option word, option 0 for a word that is none.
inline int32_t FindMenuOption(const char* word) { return FindMenuPair(kMenuOptions, word, 0); }

// The name of a number of the career, null outside its list.
const char* MenuWeaponName(int weapon);
const char* MenuRaceName(int race);
const char* MenuPersonalityName(int personality);
