#pragma once

#include <cstdint>
#include <memory>

#include "engine/PtrArray.h"
#include "engine/String.h"
#include "menus/Leadership.h"
#include "menus/MissionRecord.h"

class ExcMissionDataTable;
class StringDataTable;
class ValorDataTable;

// Officer numbers: 0 to 66 roster records, then the chosen squad's sergeant, the element's roles
// and the squad's eight positions.
constexpr int kOfficerRecordCount = 67;
constexpr int kOfficer_Sergeant = 67;
constexpr int kRole_Leader = 68;
constexpr int kRole_Red1 = 69;
constexpr int kRole_Red2 = 70;
constexpr int kRole_Blue1 = 71;
constexpr int kRole_Blue2 = 72;
constexpr int kRoleCount = 5;
constexpr int kPosition_First = 73;
constexpr int kPosition_Last = 80;

constexpr int kMedalKindCount = 4;

// One roster officer.
struct OfficerRecord {
    String mFirstName;
    String mLastName;
    String mNickName; // in double quotes once set through the menus
    int32_t mRace = 0; // 0 to 5
    // The characters table's "Officer<n>" values.
    uint8_t mStress = 0;
    uint8_t mMarksmanship = 0;
    uint8_t mAggression = 0;
    uint8_t mYears = 0; // years of service (experience), 0 to 40
    uint8_t mHostility = 0;
    uint8_t mLeadership = 100; // percent
    uint8_t mHealth = 100;     // percent
    uint8_t mMedals[kMedalKindCount] = {};
    uint8_t mPersonality = 0; // 0 to 4
};

// Primary weapons of a loadout's word 0.
enum LoadoutWeapon : int32_t {
    kLoadoutWeapon_M4 = 0,
    kLoadoutWeapon_MP5 = 1,
    kLoadoutWeapon_Benelli = 2,
    kLoadoutWeapon_MP5S = 3,
};
constexpr int kLoadoutWeaponCount = 4;

// Item kinds of the loadout queries: 6 flashbangs, 7 CS gas, 8 C2, 9 to 18 the guns' loads.
constexpr int kLoadoutKind_Flashbang = 6;
constexpr int kLoadoutKind_CSGas = 7;
constexpr int kLoadoutKind_C2 = 8;
constexpr int kLoadoutKind_First = 6;
constexpr int kLoadoutKind_Last = 18;
constexpr int kLoadoutWordCount = 14;
constexpr int kMaxGrenades = 20; // flashbangs and CS gas together
constexpr int kMaxC2 = 10;

// One role's equipment: word 0 the primary weapon, 1 to 3 flashbangs, CS gas and C2, 4 to 8
// the primary loads of M4, MP5, Benelli, MP5S and 1911, 9 to 13 their secondary loads.
struct Loadout {
    int32_t mWords[kLoadoutWordCount] = {};
};

// The player's career: the mission chosen in the menus, the officer roster, the roles and
// loadouts of the element, the mission records and the leadership counters. One instance, owned by
// the game application. The tables come from the application's data files; without an
// application every table is empty and the defaults still hold.
class Career {
public:
    Career();
    virtual ~Career();
    Career(const Career&) = delete;
    Career& operator=(const Career&) = delete;

    // Missions.
    // Back to the defaults: no career, stealth, squad 1, the map table's first mission, port 0;
    // the roster refilled from the officers and characters tables.
    void InitMission();
    // The mission of that map table entry (entry 0 on a miss), entry port 0.
    void SetMission(const char* mapName);
    const char* GetMissionName() const { return mMissionName.Text(); }
    int GetEntryPort() const { return mEntryPort; }
    // The next or previous entry point of the mission's map, wrapping.
    void IncPortal();
    void DecPortal();
    void ToggleStealth(int value) { mStealth = value; }
    // The map table's day (0) or night (1) word of the mission.
    int GetDayNight() const;
    // 1 when the running career has ended: won when the map table's first entry is "victory",
    // lost when it is "defeat". 0, and won cleared, while no career runs.
    int CheckCareerEnd(int* won) const;
    // While no career runs: deletes the current mission record.
    void DiscardMissionRecord();

    // Roster and roles (n: an officer number).
    // The record index of the number, -1 for a number outside 0 to 80.
    int ResolveOfficerNumber(int n) const;
    // The record, null for a number that resolves to none.
    OfficerRecord* GetOfficerRecord(int n);
    const OfficerRecord* GetOfficerRecord(int n) const;
    // "" for a number that resolves to no record.
    const char* GetOfficerLastName(int n) const;
    const char* GetOfficerNickname(int n) const;
    void SetFirstName(int n, const char* text);
    void SetLastName(int n, const char* text);
    // Empty stays empty; otherwise at most kMaxNickName characters, between double quotes.
    static constexpr int kMaxNickName = 127;
    void SetNickName(int n, const char* text);
    // Empty names get a random default from the game strings.
    void SetDefaultNames(int n);
    // The race (0 for no record).
    int GetOfficerWord3(int n) const;
    void IncRace(int n);
    void DecRace(int n);
    int GetYears(int n) const;
    void IncYears(int n);
    void DecYears(int n);
    int GetPersonality(int n) const;
    void SetPersonality(int n, int value);
    // The count of medal kind i (0 to 3); 0 outside.
    int GetMedal(int n, int i) const;
    // 1 when the years of service reach ribbon k's threshold (k 1 to 4).
    int HasRibbon(int n, int k) const;
    // The officers table's texts of the record; a missing entry is the fatal
    // "Attempt to access non-existent officer (number=%d)".
    const char* GetOfficerSerial(int n) const;
    const char* GetOfficerBio(int n) const;
    uint32_t GetOfficerFace(int n) const;
    // "<elem_serial> <serial>" and "<elem_years> <years>".
    void FormatSerial(String& out, int n) const;
    void FormatYears(String& out, int n) const;
    // Squad s (1 to 6): its sergeant, first leader and first four members take the roles.
    void SetSergeant(int s);
    // The next or previous leader of the twelve, wrapping; the squad and its members follow.
    void IncLeader();
    void DecLeader();
    // The officer that p resolves to takes the role (68 to 72); the other role among 69 to 72
    // that held that officer gets the role's previous officer.
    void AssignRole(int role, int p);
    // The role 69 to 72 holding position p's officer (p 73 to 80), else -1.
    int FindRoleOfPosition(int p) const;

    // Loadouts (role: 68 to 72; any other number changes nothing and reads 0).
    int GetLoadoutWord(int role) const;
    void IncPrimary(int role);
    void DecPrimary(int role);
    // Every role's loadout becomes the role's.
    void AssignAll(int role);
    // The word of the item kind (6 to 18), 0 for another kind.
    int GetLoadoutItem(int role, int kind) const;
    // One more or one fewer within the kind's limits (a decrease stops at 1).
    void IncLoadoutItem(int role, int kind);
    void DecLoadoutItem(int role, int kind);
    // The loadout word 0 that a map table weapon name selects: "M4", "MP5", "MP5S", a name
    // beginning "BEN"; 0 (the M4) for any other.
    static int WeaponWord(const char* name);

    // Career files: none is read and saving always fails, so no saved career is listed.
    int SaveCareer(const char* name) const;
    int CountSavedCareers() const { return 0; }

    // Mission records.
    // 1 when a career runs and an earlier mission record has the character killed.
    int IsCharacterGone(const char* characterName) const;
    // Builds the new mission record from the server's characters and the map's objectives.
    void LoadMissionObjectives();
    // Its steps: a fresh current record (the career's leadership block reset outside a career),
    // then, once its characters are in, the map's objectives checked against them.
    MissionRecord& StartMissionRecord();
    void LoadObjectiveTable(const char* mapName);
    // Credits one game event word to the current record.
    void OnGameEvent(uint32_t eventWord);
    // 0 in progress, 1 success, 2 failure; stored in the record when it is the current one.
    int IsMissionSuccessful(MissionRecord* record);
    // The record's player-caused outcomes that no objective lists; non-zero when any is set.
    int FindUnlistedOutcomes(const MissionRecord* record, int* officerHit, int* civilianKilled,
                             int* hostageKilled, int* suspectKilled) const;
    // The statistics of the record that the mission name selects (codes 0 to 22).
    int Query(int code, int parameter, const char* missionName);
    // Events of the id whose subject is the named character (any when the name is empty).
    int CountMissionEvents(const char* missionName, int eventId, const char* characterName) const;
    // Events of the id whose subject has the id (every one when no character has that id).
    int CountCharacterEvents(const char* missionName, int eventId, int characterId) const;
    // The record of the mission name: the current one for null, "" or its own name, else the
    // earlier one of that name; null when none.
    MissionRecord* SelectRecord(const char* missionName) const;
    // The objectives strings' text of a key ("" without the table).
    const char* ObjectiveText(const char* key) const;
    // The description and status texts of one objective of a record: 0, 1 or 2.
    int EvaluateObjective(const MissionRecord& record, const ObjectiveEntry& objective, String& description,
                          String& status) const;

    // Leadership.
    void ResetLeadership(LeadershipBlock& block) const;
    // Books the finished mission (time, counters, leader's score, health).
    void UpdateMissionCounters();
    // Writes the five percentages and the total into the block; answers the total.
    int ComputeLeadership(LeadershipBlock& block) const;
    LeadershipBlock& GetLeadershipBlock() { return mLeadershipBlock; }
    // The career's block with the current mission's counts added.
    int GetTotalLeadership() const;

    // Fields in their order.
    int32_t mRunning = 0; // never set by the career itself
    int32_t mStealth = 1;
    String mMissionName;
    int32_t mMissionIndex = 0;
    int32_t mSergeant = 1;
    int32_t mRoles[kRoleCount] = {7, 19, 20, 21, 22}; // leader, red 1, red 2, blue 1, blue 2
    int32_t mEntryPort = 0;
    Loadout mLoadouts[kRoleCount];
    std::unique_ptr<StringDataTable> mObjectiveStrings;
    static constexpr int kRecordGrowBy = 20;
    PtrArrayOf<MissionRecord> mEarlierRecords{kRecordGrowBy};
    MissionRecord* mRecord = nullptr;
    OfficerRecord mOfficers[kOfficerRecordCount];
    LeadershipBlock mLeadershipBlock;
    std::unique_ptr<ExcMissionDataTable> mExcludedMissions;
    std::unique_ptr<ValorDataTable> mValorEvents;
    int32_t mLoadoutsRead = 0;

private:
    void SetDefaults();
    void ReadLoadoutsOnce();
    void FillRoster();
    // The loadout of a role, null for another number.
    Loadout* RoleLoadout(int role);
    const Loadout* RoleLoadout(int role) const;
    void SetMembersOfSquad();
};
