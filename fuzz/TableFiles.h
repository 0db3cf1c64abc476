#pragma once

// The tables of the table harness: the first byte of an input (and of each seed) is the index.

#include <cstddef>

struct FuzzTableFile {
    const char* className;
    const char* fileName;
};

// The order is the seeds' first byte: append, never reorder.
inline const FuzzTableFile kFuzzTables[] = {
    {"StringDataTable", "strings.dat"},    {"StringDataTable", "config.dat"},
    {"StringDataTable", "objectives.dat"}, {"MapDataTable", "Maps.dat"},
    {"MapLoadDataTable", "Maps.dat"},      {"OfficerDataTable", "Officers.dat"},
    {"CharDataTable", "characters.dat"},   {"GunDataTable", "guns.dat"},
    {"AmmoDataTable", "solidammo.dat"},    {"AmmoDataTable", "default_ammo.dat"},
    {"SkinDataTable", "skins.dat"},        {"SpriteDataTable", "sprites.dat"},
    {"EntDataTable", "EntTemplates.dat"},  {"SoundDataTable", "sounds.dat"},
    {"SoundEnvDataTable", "sounds.dat"},   {"DialogDataTable", "Dialog.dat"},
    {"ItemDataTable", "TRV_data.dat"},     {"AnimDataTable", "TRV_data.dat"},
    {"TransDataTable", "TRV_data.dat"},    {"EffectDataTable", "effects.dat"},
    {"MODataTable", "objectives.dat"},     {"ScriptDataTable", "breach1.dat"},
};
inline constexpr size_t kFuzzTableCount = sizeof kFuzzTables / sizeof kFuzzTables[0];
