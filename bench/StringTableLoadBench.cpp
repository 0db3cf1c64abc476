// Loading a large generated "Strings" table through the file manager list: the line reader, the
// entry parser and the name index together, and name lookups on the loaded table.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/DirectorySource.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/Stream.h"
#include "game/tables/StringDataTable.h"

namespace {

// Keys in a scrambled order, so the unbalanced index is as deep as real data makes it.
std::string KeyOf(int i) { return "key_" + std::to_string((i * 7919) % 100003); }

struct GeneratedTable {
    explicit GeneratedTable(int entries)
        : dir(std::filesystem::temp_directory_path() / ("tables-bench-" + std::to_string(entries)))
    {
        std::filesystem::create_directories(dir);
        std::ofstream out(dir / "big.dat", std::ios::binary);
        out << "Strings\n{\n";
        for (int i = 0; i < entries; ++i) {
            out << KeyOf(i) << " Text number " << i << " with an escape\\n and a tail\n";
            if (i % 10 == 0)
                out << "// a comment line\n\n";
        }
        out << "}\n";
        out.close();
        files.Add(new DirectorySource(dir));
        EngineGlobals::mFileManagers = &files;
    }
    ~GeneratedTable()
    {
        EngineGlobals::mFileManagers = nullptr;
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;
    FileManagerList files;
};

void BM_LoadStringTable(benchmark::State& state)
{
    GeneratedTable generated(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        StringDataTable table;
        table.Load("big.dat", 1);
        benchmark::DoNotOptimize(table.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadStringTable)->Arg(1000)->Arg(20000);

void BM_LookupByName(benchmark::State& state)
{
    const int entries = static_cast<int>(state.range(0));
    GeneratedTable generated(entries);
    StringDataTable table;
    table.Load("big.dat", 1);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.Get(KeyOf(i).c_str()));
        i = (i + 1) % entries;
    }
}
BENCHMARK(BM_LookupByName)->Arg(20000);

} // namespace
