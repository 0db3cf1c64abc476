// The demo's navigation map built as "ai build" builds it: the director created on a started
// "office" whose .ccm is not there, measuring every cell, writing the file and linking the
// waypoints. Target: under 5 s on one core.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <system_error>

#include "OfficeGame.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/CubeCell.h"
#include "game/EntityServices.h"

namespace {

constexpr const char* kWork = "trov3_aibuild_bench";
constexpr const char* kMap = "navbench";

// The demo's scene under another name, so that no shipped .ccm is found for it.
void CopyScene(const std::filesystem::path& work)
{
    std::error_code error;
    std::filesystem::copy_file(TROV_DEMO_DIR "/data/office.scn", work / (std::string(kMap) + ".scn"),
                               std::filesystem::copy_options::overwrite_existing, error);
    std::filesystem::remove(work / (std::string(kMap) + ".ccm"), error);
}

void BM_BuildDemoNavigationMap(benchmark::State& state)
{
    const std::filesystem::path work = OfficeWorkFolder(kWork);
    long long cubes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CopyScene(work);
        OfficeGameOptions options;
        options.map = kMap;
        options.workFirst = true;
        GameApp* app = StartOfficeGame(kWork, options);
        if (!app->mServer) {
            state.SkipWithError("the map did not start");
            break;
        }
        state.ResumeTiming();
        auto* ai = static_cast<AI_Entity*>(CreateEntityArgs("AI_Entity", "targetname=AI", nullptr));
        state.PauseTiming();
        if (!ai || !ai->mMap.mBuilt) {
            state.SkipWithError("no map was built");
            StopOfficeGame(app);
            break;
        }
        cubes = 0;
        for (int i = 0; i < ai->mMap.mCellCount; ++i)
            cubes += ai->mMap.GetCell(i)->mCubeCount;
        StopOfficeGame(app);
        state.ResumeTiming();
    }
    state.counters["cubes"] = double(cubes);
}

}  // namespace

BENCHMARK(BM_BuildDemoNavigationMap)->Unit(benchmark::kMillisecond)->Iterations(3);
