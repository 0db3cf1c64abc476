/*
 * Times loading the demo's whole set of data tables from its content folder. The setup registers
 * the classes and tables, indexes the folder and points the global file manager list at a local
 * one. Each iteration then loads every listed table and the office objectives, and releases the
 * manager's tables again. The previous list is restored at the end.
 */
#include <benchmark/benchmark.h>

#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "game/tables/DataTableManager.h"
#include "game/tables/DialogDataTable.h"
#include "game/tables/ObjectiveTables.h"
#include "objects/ClassRegistrations.h"
#include "objects/PluginRegistry.h"

namespace {

// One table to load. Both names are needed to tell entries apart, since several classes read the
// same file, as three do with TRV_data.dat.
struct TableFile {
    const char* className;
    const char* fileName;
};

// Every table the demo has, as the start-up and a game launch load them.
const TableFile kDemoTables[] = {
    {"StringDataTable", "strings.dat"},    {"StringDataTable", "config.dat"},
    {"StringDataTable", "objectives.dat"}, {"MapDataTable", "Maps.dat"},
    {"MapLoadDataTable", "Maps.dat"},      {"OfficerDataTable", "Officers.dat"},
    {"CharDataTable", "characters.dat"},   {"GunDataTable", "guns.dat"},
    {"AmmoDataTable", "solidammo.dat"},    {"AmmoDataTable", "default_ammo.dat"},
    {"SkinDataTable", "skins.dat"},        {"SpriteDataTable", "sprites.dat"},
    {"EntDataTable", "EntTemplates.dat"},  {"SoundDataTable", "sounds.dat"},
    {"SoundEnvDataTable", "sounds.dat"},   {"DialogDataTable", "Dialog.dat"},
    {"ItemDataTable", "TRV_data.dat"},     {"AnimDataTable", "TRV_data.dat"},
    {"TransDataTable", "TRV_data.dat"},    {"ItemDataTable", "BG1_data.dat"},
    {"AnimDataTable", "BG1_data.dat"},     {"TransDataTable", "BG1_data.dat"},
    {"ItemDataTable", "FH1_data.dat"},     {"AnimDataTable", "FH1_data.dat"},
    {"TransDataTable", "FH1_data.dat"},
};

// The effects table is left out: its classes are the effect plugins', which register apart.
void LoadDemoTables(benchmark::State& state)
{
    RegisterAllClasses();
    RegisterGameTables(PluginRegistry::Global());
    FileManagerList files;
    auto* source = new DirFileManager;
    NameSet seen;
    NameSet duplicates;
    source->Scan(TROV_SOURCE_DIR "/content/demo", seen, duplicates);
    files.Add(source);
    FileManagerList* previous = EngineGlobals::mFileManagers;
    EngineGlobals::mFileManagers = &files;
    for (auto _ : state) {
        // A new manager for each iteration, so no table is still held from the one before.
        DataTableManager tables;
        for (const TableFile& table : kDemoTables)
            benchmark::DoNotOptimize(tables.Get(table.className, table.fileName));
        MODataTable objectives;
        benchmark::DoNotOptimize(objectives.Load("objectives.dat", "Objectives_office"));
        // Inside the loop, so releasing the tables is part of the measured time.
        tables.ReleaseAll();
    }
    // The list installed above is a local variable; without this the global pointer would dangle
    // once the function returns.
    EngineGlobals::mFileManagers = previous;
}

} // namespace

BENCHMARK(LoadDemoTables)->Unit(benchmark::kMillisecond);
