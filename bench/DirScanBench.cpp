// Scanning a directory source: one folder of 60,000 files, whose names the listing delivers in
// sorted order, indexed by the directory source (and the name set beside it).

#include "engine/DirFileManager.h"
#include "engine/FileManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kFileCount = 60000;

// Padding to six digits makes alphabetical order the same as numeric order: 7 gives
// file000007.dat, which sorts before file000010.dat.
std::string NameOf(int i)
{
    char name[24];
    std::snprintf(name, sizeof name, "file%06d.dat", i);
    return name;
}

struct Fixture {
    Fixture()
    {
        // The random suffix keeps runs at the same time from sharing a folder.
        directory = fs::temp_directory_path() / ("TrovDirScanBench_" + std::to_string(std::random_device()()));
        fs::create_directories(directory);
        for (int i = 0; i < kFileCount; ++i)
            std::ofstream(directory / NameOf(i)).put('x');
    }
    ~Fixture()
    {
        // With an error code remove_all reports failure instead of throwing, which matters in a
        // destructor.
        std::error_code error;
        fs::remove_all(directory, error);
    }

    fs::path directory;
};

Fixture& GetFixture()
{
    // Built on the first call and kept until the program exits, so the files are written once even
    // if the benchmark function is called several times.
    static Fixture fixture;
    return fixture;
}

void BM_DirScan60000Files(benchmark::State& state)
{
    Fixture& f = GetFixture();
    std::string path = f.directory.string();
    for (auto _ : state) {
        NameSet seen;
        NameSet duplicates;
        DirFileManager source;
        source.Scan(path.c_str(), seen, duplicates);
        // Checks the total and the last name, so a scan that missed files is not reported as a
        // fast one.
        if (source.GetFileCount() != kFileCount || !source.Exists(NameOf(kFileCount - 1).c_str(), nullptr, 0))
            state.SkipWithError("a file was not indexed");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFileCount);
}
BENCHMARK(BM_DirScan60000Files)->Unit(benchmark::kMillisecond);

}
