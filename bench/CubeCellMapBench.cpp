// The navigation map of the demo's office: loading it from its file as the director's start does
// (target: under 2 ms) and finding the cell of world points (target: 2 million a second).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "ai/navigation/AINode.h"
#include "ai/navigation/CubeCell.h"
#include "ai/navigation/CubeCellMap.h"
#include "bench/OfficeGame.h"
#include "entities/CellEntity.h"
#include "platform/FakePlatform.h"

namespace {

// The office with a waypoint record in the middle of every kept room, its scene copied to the
// benchmark's folder so the map file is made there, and a source that indexes it.
struct OfficeMap {
    FakePlatform platform;
    GameApp* app = nullptr;
    std::vector<AIWaypoint> records;
    std::vector<Vector3> middles;
    bool ready = false;

    OfficeMap()
    {
        const std::filesystem::path work = OfficeWorkFolder("ccmbench");
        std::filesystem::remove(work / "office.ccm");
        std::filesystem::copy_file(TROV_DEMO_DIR "/data/office.scn", work / "office.scn",
                                   std::filesystem::copy_options::overwrite_existing);
        app = StartOfficeGame("ccmbench", {.workFirst = true});
        if (!app->mServer)
            return;
        cell* kept[CubeCell::kMaxCells];
        const int count = CubeCellMap::CollectKeptCells(kept, CubeCell::kMaxCells);
        records.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            const Vector3 lo = kept[i]->mBoundBox1.Get(), hi = kept[i]->mBoundBox2.Get();
            middles.push_back(Vector3{(lo.x + hi.x) / 2, lo.y + 20.0f, (lo.z + hi.z) / 2});
            records[size_t(i)].mPoint.FromWorld(middles.back().x, middles.back().y, middles.back().z);
        }
        CubeCellMap built;
        if (!Init(built))
            return;
        auto* source = new DirFileManager;
        NameSet seen, duplicates;
        source->Scan(work.string().c_str(), seen, duplicates);
        EngineGlobals::mFileManagers->Add(source);
        ready = true;
    }
    ~OfficeMap()
    {
        if (app)
            StopOfficeGame(app);
    }
    bool Init(CubeCellMap& map)
    {
        for (AIWaypoint& w : records)
            w.mCell = -1;
        map.SetNodes(records.data(), int16_t(records.size()), nullptr, 0);
        return map.Init("office");
    }
};

OfficeMap& Office()
{
    static OfficeMap office;
    return office;
}

void BM_InitFromTheOfficeFile(benchmark::State& state)
{
    OfficeMap& office = Office();
    if (!office.ready) {
        state.SkipWithError("the office's map was not made");
        return;
    }
    int32_t cubes = 0;
    for (auto _ : state) {
        CubeCellMap map;
        if (!office.Init(map) || map.mBuilt) {
            state.SkipWithError("the file did not load");
            return;
        }
        cubes = 0;
        for (int i = 0; i < map.mCellCount; ++i)
            cubes += map.GetCell(i)->mCubeCount;
    }
    state.counters["cubes"] = cubes;
}
BENCHMARK(BM_InitFromTheOfficeFile)->Unit(benchmark::kMicrosecond);

// Points on a 16-unit lattice over the office's bounds: rooms, walls and the outside.
void BM_FindCellIndex(benchmark::State& state)
{
    OfficeMap& office = Office();
    CubeCellMap map;
    if (!office.ready || !office.Init(map)) {
        state.SkipWithError("the office's map did not load");
        return;
    }
    std::vector<Vector3> points;
    for (float x = -40.0f; x < 2100.0f; x += 16.0f)
        for (float z = -40.0f; z < 600.0f; z += 16.0f)
            points.push_back(Vector3{x, 20.0f, z});
    size_t next = 0;
    int64_t inCells = 0;
    for (auto _ : state) {
        const int16_t c = map.FindCellIndex(points[next]);
        benchmark::DoNotOptimize(c);
        inCells += c >= 0;
        next = next + 1 == points.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["in a cell"] = benchmark::Counter(double(inCells) / double(state.iterations()));
}
BENCHMARK(BM_FindCellIndex);

} // namespace
