#include "game/tables/SoundDataTables.h"

#include <cmath>
#include <cstdio>

#include "game/tables/TableParsing.h"

static_assert(kDataLineSize == 3000, "the scan widths below assume 2999-character words");

namespace {
constexpr double kSamplesPerSecond = 22050.0;
}

// Sounds

SoundEntry::~SoundEntry()
{
    if (locked)
        GetTableResources().UnlockSoundRes(data);
}

int SoundDataTable::Load(const char* fileName, int required)
{
    return LoadSection(fileName, required, DataSection{"Sounds", 6, nullptr});
}

SoundEntry* SoundDataTable::Lookup(const char* name, int* index) const { return FindByName(name, index); }

bool SoundDataTable::ParseEntry(DataEntry& entry, const char* line, DataFileReader&, const char**)
{
    SoundEntry& sound = static_cast<SoundEntry&>(entry);
    WordBuffer name;
    WordBuffer dataName;
    int32_t prepare = 0;
    int fields = std::sscanf(line, "%2999s %2999s %d %f %f %d %f %f %d", name, dataName, &sound.volume,
                             &sound.nearDistance, &sound.farDistance, &sound.loop, &sound.firstValue,
                             &sound.secondValue, &prepare);
    if (fields < 2 || !name[0] || !dataName[0])
        return false;
    sound.name = name;
    sound.dataName = dataName;
    sound.data = GetTableResources().LoadSoundRes(dataName);
    if (prepare)
        GetTableResources().PrepareSoundRes(sound.data);
    return true;
}

const char* SoundDataTable::EntryKey(const DataEntry& entry) const
{
    return static_cast<const SoundEntry&>(entry).name.Text();
}

// Sound environments

int SoundEnvDataTable::Load(const char* fileName, int required)
{
    return LoadSection(fileName, required, DataSection{"SoundEnv", 8, nullptr});
}

bool SoundEnvDataTable::ParseEntry(DataEntry& entry, const char* line, DataFileReader&, const char** reason)
{
    SoundEnvEntry& env = static_cast<SoundEnvEntry&>(entry);
    WordBuffer name;
    int32_t echoCount = 0;
    int32_t baseShift = 0;
    int32_t stepShift = 0;
    float seconds = 0.0f;
    if (std::sscanf(line, "%2999s %d %d %d %f", name, &echoCount, &baseShift, &stepShift, &seconds) != 5 || !name[0])
        return false;
    env.name = name;
    env.echoCount = static_cast<uint32_t>(echoCount);
    env.baseShift = static_cast<uint32_t>(baseShift);
    env.stepShift = static_cast<uint32_t>(stepShift);
    // Truncated toward zero, so a delay a hair below zero still reads as 0 samples.
    double samples = std::trunc(static_cast<double>(seconds) * kSamplesPerSecond);
    if (env.echoCount > kSoundEnvMaxEchoes || env.baseShift > kSoundEnvMaxShift || env.stepShift > kSoundEnvMaxShift ||
        !(samples >= 0.0 && samples <= kSoundEnvMaxDelay)) {
        *reason = "Parameter out of range";
        return false;
    }
    env.delay = static_cast<uint32_t>(samples);
    return true;
}

const char* SoundEnvDataTable::EntryKey(const DataEntry& entry) const
{
    return static_cast<const SoundEnvEntry&>(entry).name.Text();
}
