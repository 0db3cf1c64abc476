#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/PtrArray.h"
#include "engine/String.h"
#include "game/tables/ObjectiveTables.h"
#include "menus/Leadership.h"

// Character types as the characters report them.
enum MissionCharType : int32_t {
    kCharType_Officer = 1,
    kCharType_Civilian = 2,
    kCharType_Suspect = 3,
    kCharType_Hostage = 4,
};

// Game event ids the records read.
enum MissionEventId : int {
    kEvent_ShotThreat = 1,
    kEvent_ShotNonThreat = 2,
    kEvent_DownedThreat = 3,
    kEvent_DownedNonThreat = 4,
    kEvent_KilledThreat = 5,
    kEvent_KilledNonThreat = 6,
    kEvent_Secured = 7,
    kEvent_Escaped = 8,
    kEvent_Evacuated = 9,
    kEvent_FiredShot = 10,
    kEvent_UsedFlashbang = 11,
    kEvent_UsedCSGas = 12,
    kEvent_UsedSemtex = 13,
    kEvent_DefusedBomb = 14,
    kEvent_SecuredEvidence = 16,
    kEvent_DumbOrder = 17,
    kEvent_BombExploded = 19,
};

// The parts of a game event word.
inline int EventId(uint32_t word) { return static_cast<int>(word & 0xFF); }
inline int EventOtherId(uint32_t word) { return static_cast<int>((word >> 8) & 0xFF); }
inline int EventSubjectId(uint32_t word) { return static_cast<int>((word >> 16) & 0xFF); }

constexpr int kPlayerCharId = 0;
constexpr int kFirstElementCharId = 8; // the four AI officers of the element: 8 to 11
constexpr int kLastElementCharId = 11;
constexpr int kNoCharId = 255;

// One character present at the mission's start.
struct MissionCharacter {
    String mName;
    int32_t mCharId = 0;
    int32_t mCharType = 0;
    uint8_t mSecured = 0;
    uint8_t mShot = 0;
    uint8_t mDowned = 0;
    uint8_t mKilledThreat = 0;
    uint8_t mKilledNonThreat = 0;
    uint8_t mEvacuated = 0;
    uint8_t mHealth = 0;
    uint16_t mShotsFired = 0;
    uint16_t mShotsAtBySuspects = 0; // the player and the element's officers only
    uint16_t mEvidence = 0;
    uint16_t mFlashbangs = 0;
    uint16_t mCSGas = 0;
    uint16_t mC2 = 0;

    bool IsKilled() const { return mKilledThreat || mKilledNonThreat; }
};

// An objective's counters.
enum ObjectiveCounter : int {
    kObjCount_Secured = 0, // the credited occurrences of kinds 5 to 8
    kObjCount_Evacuated = 1,
    kObjCount_Escaped = 2,
    kObjCount_Downed = 3,
    kObjCount_KilledThreat = 4,
    kObjCount_KilledNonThreat = 5,
};

// The record's counters, in order.
enum MissionCounter : int {
    kMission_OfficersDown = 0,
    kMission_OfficersRescued,
    kMission_UnlistedHostagesRescued,
    kMission_UnlistedHostagesNeutralized,
    kMission_UnlistedCiviliansSaved,
    kMission_UnlistedCiviliansNeutralized,
    kMission_UnlistedSuspectsArrested,
    kMission_UnlistedSuspectsNeutralized,
    kMission_UnlistedBombsDefused,
    kMissionCounterCount,
};

// What one mission start made of the server's characters and the map's objectives, and what the
// game events did to them.
class MissionRecord {
public:
    MissionRecord();
    ~MissionRecord();
    MissionRecord(const MissionRecord&) = delete;
    MissionRecord& operator=(const MissionRecord&) = delete;

    // The character of that id or name (no case), null when none.
    MissionCharacter* FindCharacterById(int id) const;
    MissionCharacter* FindNamedRecord(const char* name) const;
    // How many characters of the type the mission has, alive or not.
    int CountCharacters(int charType) const;
    // The objective of (target, kind), null when none or without objectives.
    ObjectiveEntry* FindObjective(const char* target, int kind) const;
    // Appends a character with its flags and counters clear.
    MissionCharacter& AddCharacter(const char* name, int id, int type, int health);

    // Credits one game event word: the characters' flags, the objectives' and unlisted counters.
    void OnGameEvent(uint32_t word);
    // Events of the id whose subject is the character (any subject for null).
    int CountEvents(int eventId, const MissionCharacter* subject) const;

    String mMissionName;
    std::vector<uint32_t> mEvents;
    PtrArrayOf<MissionCharacter> mCharacters{20};
    float mTime = 0.0f;
    int32_t mResult = 0;
    std::unique_ptr<MODataTable> mObjectives;
    int32_t mCounters[kMissionCounterCount] = {};
    LeadershipBlock mLeadership;

private:
    void CreditOther(const MissionCharacter& c, int e, int otherId);
    void CreditPerson(MissionCharacter& c, int e);
    void CreditUnlisted(MissionCharacter& c, int e);
    void CreditOfficer(MissionCharacter& c, int e);
};
