// The world solid of the demo map: line traces per second through its BSP, and the time the
// demo scene takes to load.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "world/Scene.h"
#include "world/WorldFixture.h"
#include "world/WorldSolid.h"

namespace {

// Segments between points spread over the map's rooms, some through walls, some not.
std::vector<std::pair<Vector3, Vector3>> Segments(int count)
{
    uint32_t seed = 12345;
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
    };
    std::vector<std::pair<Vector3, Vector3>> segments;
    for (int i = 0; i < count; ++i)
        segments.push_back({{next(0, 1552), next(1, 127), next(0, 552)}, {next(0, 1552), next(1, 127), next(0, 552)}});
    return segments;
}

void BM_WorldTraceLine(benchmark::State& state)
{
    WorldFixture world;
    world.WriteScene("office", WriteScene(CompileDemoMap()));
    Scene* scene = world.Load("office");
    WorldSolid* solid = scene->GetWorldSolid();
    const auto segments = Segments(4096);
    size_t i = 0;
    for (auto _ : state) {
        SolidHit hit;
        const auto& [start, end] = segments[i++ & 4095];
        solid->TraceLine(hit, start, end, kAbsentValue, 0xFF);
        benchmark::DoNotOptimize(hit.sqDist);
    }
    state.counters["traces/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WorldTraceLine);

void BM_DemoSceneLoad(benchmark::State& state)
{
    WorldFixture world;
    world.WriteScene("office", WriteScene(CompileDemoMap()));
    Scene* scene = world.Load("office");
    scene->Unlock();
    scene->Unload();
    for (auto _ : state) {
        scene->Lock();
        scene->Unlock();
        scene->Unload();
    }
    state.SetLabel("load and unload of office.scn");
}
BENCHMARK(BM_DemoSceneLoad)->Unit(benchmark::kMillisecond);

} // namespace
