/*
 * Reads sounds and sound environments, one entry per line, through LoadSection and the ParseEntry
 * of each table. A sound line names the sound and its data, followed by up to seven optional
 * numbers, and its data is loaded as soon as the line is accepted. An environment line needs all
 * five of its fields, and its echo delay is converted from seconds to samples.
 */
#include "game/tables/SoundDataTables.h"

#include <cmath>
#include <cstdio>

#include "game/tables/TableParsing.h"

static_assert(kDataLineSize == 3000, "the scan widths below assume 2999-character words");

namespace {

constexpr double kSamplesPerSecond = 22050.0;
// Name, sound data name and the seven numbers that may follow them.
constexpr int kSoundFields = 9;

// The words behind the two names, each read whole as the number of its field.
bool ReadSoundNumbers(const WordBuffer* words, int count, SoundEntry& sound, int32_t& prepare)
{
    int32_t* const integers[] = {&sound.volume, nullptr, nullptr, &sound.loop, nullptr, nullptr, &prepare};
    float* const reals[] = {nullptr, &sound.nearDistance, &sound.farDistance, nullptr,
                            &sound.firstValue, &sound.secondValue, nullptr};
    // The arrays run in parallel, and slot i - 2 is set in exactly one of them, which decides how
    // the word is read. "boom boomdata 80 5" sets volume to 80 and nearDistance to 5; fields
    // without a word keep their defaults.
    for (int i = 2; i < count; ++i) {
        const bool read = integers[i - 2] ? ReadWholeNumber(words[i], *integers[i - 2])
                                          : ReadWholeNumber(words[i], *reals[i - 2]);
        if (!read)
            return false;
    }
    return true;
}

} // namespace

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

bool SoundDataTable::ParseEntry(DataEntry& entry, const char* line, DataFileReader&, const char** reason)
{
    SoundEntry& sound = static_cast<SoundEntry&>(entry);
    // The spare slot makes a tenth word visible: count becomes 10 and the line is refused instead
    // of losing the word silently.
    WordBuffer words[kSoundFields + 1];
    int32_t prepare = 0;
    const int count = SplitWords(line, words, kSoundFields + 1);
    if (count < 2 || !words[0][0] || !words[1][0])
        return false;
    // A word that is not its field's number, or one too many, makes the line no sound.
    if (count > kSoundFields || !ReadSoundNumbers(words, count, sound, prepare)) {
        *reason = "Invalid parameter";
        return false;
    }
    sound.name = words[0];
    sound.dataName = words[1];
    // Reached only when every number was read, so a refused line loads no sound data.
    sound.data = GetTableResources().LoadSoundRes(words[1]);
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
    // A negative count or shift has become a huge unsigned value by now and fails its upper bound.
    // The delay test is a negated range so that NaN, which fails every comparison, is refused too.
    // 4 seconds give 88200 samples, the highest delay accepted.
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
