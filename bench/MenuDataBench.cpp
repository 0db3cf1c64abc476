#include <benchmark/benchmark.h>

#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "game/tables/DataTableManager.h"
#include "menus/ControlDataTable.h"
#include "objects/ClassRegistrations.h"

namespace {

// The demo's Menu.dat read as each visit to the menus reads it: through the table manager,
// then unloaded when the menus are left (target: 5 ms).
void LoadDemoMenu(benchmark::State& state)
{
    RegisterAllClasses();
    FileManagerList files;
    auto* source = new DirFileManager;
    NameSet seen;
    NameSet duplicates;
    source->Scan(TROV_SOURCE_DIR "/content/demo", seen, duplicates);
    files.Add(source);
    FileManagerList* previous = EngineGlobals::mFileManagers;
    EngineGlobals::mFileManagers = &files;
    DataTableManager tables;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tables.Get(ControlDataTable::kClassName, "Menu.dat"));
        tables.Unload(ControlDataTable::kClassName, "Menu.dat");
    }
    EngineGlobals::mFileManagers = previous;
}

} // namespace

BENCHMARK(LoadDemoMenu)->Unit(benchmark::kMicrosecond);
