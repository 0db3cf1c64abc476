#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/tables/DataTable.h"
#include "engine/String.h"

// Objective kinds; 0 ("none") is refused as a kind.
enum ObjectiveKind : int32_t {
    kObjective_None = 0,
    kObjective_Arrest = 1,
    kObjective_Neutralize = 2,
    kObjective_Rescue = 3,
    kObjective_Save = 4,
    kObjective_DefuseBombs = 5,
    kObjective_SecureEvidence = 6,
    kObjective_RequireEvents = 7,
    kObjective_PreventEvents = 8,
};

// Character kinds as the objectives see them.
enum MissionCharKind : int32_t {
    kMissionChar_Other = 0,
    kMissionChar_Suspect = 1,
    kMissionChar_Hostage = 2,
    kMissionChar_Civilian = 3,
};

// What the objectives loader asks of the running mission: the career's character list and the
// server's evidence and bombs. Installed by the career; without one the mission is empty.
class MissionCast {
public:
    virtual ~MissionCast() = default;
    // The kind of the named character of the mission when it is there and takes part.
    virtual bool FindCharacter(const char* name, MissionCharKind* kind) const = 0;
    // The number of characters of the kind in the mission.
    virtual int CountCharacters(MissionCharKind kind) const = 0;
    // Guns lying in the world plus the evidence the suspects carry.
    virtual int CountEvidence() const = 0;
    // Triggers that are bombs.
    virtual int CountBombs() const = 0;
    // Shows a message box.
    virtual void ShowMessage(const char* text) const = 0;
};

// Installs the mission the objectives are checked against (null: none); returns the previous.
MissionCast* SetMissionCast(MissionCast* cast);

struct ObjectiveEntry : DataEntry {
    String charName; // a character's name, or "suspect", "civilian", "hostage", an event name
    int32_t kind = kObjective_None;
    int32_t named = 0; // kinds 1 to 4 naming one character
    int32_t counters[6] = {}; // kept by the objective evaluation
    int32_t count = 0;
    String text;
};

// One "Objectives_<mission>" section of "objectives.dat", keyed by (character name, kind).
class MODataTable : public DataTableOf<ObjectiveEntry> {
public:
    static constexpr const char* kClassName = "MODataTable";
    static constexpr unsigned kClassId = 1035;

    // The framework slot does nothing: the career calls the section loader below.
    int Load(const char*, int) override { return 0; }
    // Loads the section whose header line is the whole of `section`. Returns 1 when it was
    // read, 0 when the file or the section is missing (nothing reported).
    int Load(const char* fileName, const char* section);
    const char* GetClassName() const override { return kClassName; }

    // The objective of (name, kind), or null when there is none.
    ObjectiveEntry* Get(const char* name, int kind) const;

    // Whether the objective can be met in the running mission. Rejections of impossible named
    // kinds or counts show a message box; a class word that does not fit its kind is fatal.
    bool ValidateObjective(const ObjectiveEntry& objective) const;

protected:
    bool ParseEntry(DataEntry& entry, const char* line, DataFileReader& reader, const char** reason) override;
    const char* EntryKey(const DataEntry& entry) const override;
    int CompareEntries(const DataEntry& a, const DataEntry& b) const override;
};

struct ExcMissionEntry {
    String first;
    int32_t event = 0;
    String third; // empty for "0"
    String fourth;
};

// "ExcludeMission" section of "objectives.dat": rules in file order, duplicates kept.
class ExcMissionDataTable : public DataTable {
public:
    static constexpr const char* kClassName = "ExcMissionDataTable";
    static constexpr unsigned kClassId = 4000;

    int Load(const char*, int) override { return 0; }
    const char* GetClassName() const override { return kClassName; }

    // Loads the section; 0 when the file or the section is missing, else 1.
    int LoadSection(const char* fileName, const char* section);

    int EntryCount() const { return static_cast<int>(mRules.size()); }
    // Rule i; null when i is not below EntryCount().
    const ExcMissionEntry* GetRule(int i) const;

protected:
    std::unique_ptr<DataEntry> NewEntry() const override { return nullptr; }
    bool ParseEntry(DataEntry&, const char*, DataFileReader&, const char**) override { return false; }
    const char* EntryKey(const DataEntry&) const override { return ""; }

private:
    std::vector<ExcMissionEntry> mRules;
};

struct ValorEntry {
    String first;
    int32_t event = 0;
    String third; // empty for "0"
    int32_t value = 0;
};

// "ValorEvents" section of "objectives.dat": rules in file order, duplicates kept.
class ValorDataTable : public DataTable {
public:
    static constexpr const char* kClassName = "ValorDataTable";
    static constexpr unsigned kClassId = 4001;

    int Load(const char*, int) override { return 0; }
    const char* GetClassName() const override { return kClassName; }

    // Loads the section; 0 when the file or the section is missing, else 1.
    int LoadSection(const char* fileName, const char* section);

    int EntryCount() const { return static_cast<int>(mRules.size()); }
    // Rule i; null when i is not below EntryCount().
    const ValorEntry* GetRule(int i) const;

protected:
    std::unique_ptr<DataEntry> NewEntry() const override { return nullptr; }
    bool ParseEntry(DataEntry&, const char*, DataFileReader&, const char**) override { return false; }
    const char* EntryKey(const DataEntry&) const override { return ""; }

private:
    std::vector<ValorEntry> mRules;
};

