#pragma once

#include <cstdint>

#include "game/tables/DataTable.h"
#include "engine/String.h"
#include "game/tables/TableResources.h"

struct SoundEntry : DataEntry {
    ~SoundEntry() override; // unlocks the sound data when locked

    int32_t locked = 0; // set by users that lock the sound data; the table never sets it
    String name;
    String dataName;
    int32_t volume = 100;
    float nearDistance = 0.0f;
    float farDistance = 0.0f; // above 0: played where its entity is
    int32_t loop = 0;
    ResourceHandle data = 0;
    float firstValue = -1.0f;
    float secondValue = -1.0f;
};

// "Sounds" section of "sounds.dat".
class SoundDataTable : public DataTableOf<SoundEntry> {
public:
    static constexpr const char* kClassName = "SoundDataTable";
    static constexpr unsigned kClassId = 1004;

    int Load(const char* fileName, int required) override;
    const char* GetClassName() const override { return kClassName; }

    // The entry of that name; entry 0 and index 0 on a miss.
    SoundEntry* Lookup(const char* name, int* index = nullptr) const;

protected:
    bool ParseEntry(DataEntry& entry, const char* line, DataFileReader& reader, const char** reason) override;
    const char* EntryKey(const DataEntry& entry) const override;
};

constexpr int kSoundEnvMaxEchoes = 3;
constexpr int kSoundEnvMaxShift = 4;
constexpr int kSoundEnvMaxDelay = 88200; // samples: 4 seconds at 22050 per second

// The echo settings of a place.
struct SoundEnvEntry : DataEntry {
    String name;
    uint32_t echoCount = 0; // 0 to kSoundEnvMaxEchoes
    uint32_t baseShift = 0; // 0 to kSoundEnvMaxShift
    uint32_t stepShift = 0; // 0 to kSoundEnvMaxShift
    uint32_t delay = 0;     // samples, 0 to kSoundEnvMaxDelay
};

// "SoundEnv" section of "sounds.dat".
class SoundEnvDataTable : public DataTableOf<SoundEnvEntry> {
public:
    static constexpr const char* kClassName = "SoundEnvDataTable";
    static constexpr unsigned kClassId = 1020;

    int Load(const char* fileName, int required) override;
    const char* GetClassName() const override { return kClassName; }

protected:
    bool ParseEntry(DataEntry& entry, const char* line, DataFileReader& reader, const char** reason) override;
    const char* EntryKey(const DataEntry& entry) const override;
};
