#pragma once

#include <cstdint>
#include <vector>

#include "game/tables/DataTable.h"
#include "engine/String.h"
#include "game/tables/TableResources.h"

// The default equipment of one officer position.
struct MapLoadout {
    String rifle; // "MP5", "MP5S", "M4" or a name beginning with "BEN"
    int32_t counts[3] = {}; // never negative
};

constexpr int kMapLoadoutCount = 5;
constexpr int kMapMedalCount = 4;

struct MapEntry : DataEntry {
    String name;
    MapLoadout loadouts[kMapLoadoutCount];
    int32_t medals[kMapMedalCount] = {}; // 0 or 1
    int32_t timeframe = 0; // 0 day, 1 night
};

// "Maps" section of "Maps.dat": the missions of the career.
class MapDataTable : public DataTableOf<MapEntry> {
public:
    static constexpr const char* kClassName = "MapDataTable";
    static constexpr unsigned kClassId = 1030;

    int Load(const char* fileName, int required) override;
    const char* GetClassName() const override { return kClassName; }

protected:
    bool ParseEntry(DataEntry& entry, const char* line, DataFileReader& reader, const char** reason) override;
    const char* EntryKey(const DataEntry& entry) const override;
};

// What the launch sequence shows and plays while a map loads through one entry point.
struct MapLoadEntry : DataEntry {
    String mapName;
    int32_t entryNumber = 0;
    String firstSound;  // empty when not given
    String secondSound; // empty when not given
    ResourceHandle picture = 0;
    String text;
    std::vector<ResourceHandle> pictures; // in file order
    int32_t mapFlag = 0; // 0 or 1
};

// "MapLoadData" section of "Maps.dat", keyed by (map name, entry number).
class MapLoadDataTable : public DataTableOf<MapLoadEntry> {
public:
    static constexpr const char* kClassName = "MapLoadDataTable";
    static constexpr unsigned kClassId = 1031;
    static constexpr int kMaxPictureName = 299;

    int Load(const char* fileName, int required) override;
    const char* GetClassName() const override { return kClassName; }

    // The entry of (map, number) through Lookup; its index goes to *index.
    MapLoadEntry* GetEntry(const char* map, int number, int* index = nullptr) const;
    using DataTableOf<MapLoadEntry>::GetEntry;

    // The index of the entry of (map, number); 0 on a miss (noted in the debug log).
    int Lookup(const char* map, int number) const;

    // How many of the entries 0, 1, 2, ... exist for the map before the first missing number.
    int CountEntries(const char* map) const;

protected:
    bool ParseEntry(DataEntry& entry, const char* line, DataFileReader& reader, const char** reason) override;
    const char* EntryKey(const DataEntry& entry) const override;
    int CompareEntries(const DataEntry& a, const DataEntry& b) const override;

private:
    // The index of the entry with that key, or -1.
    int FindIndex(const char* map, int number) const;
};
