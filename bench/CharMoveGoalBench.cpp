/*
 * Times one steering update of fifty move goals and counts the heap blocks it takes. The walkers
 * are spawned and given their goals once, before the loop; each iteration then calls the goals'
 * Update directly instead of stepping the server, so the rest of a server tick stays out of the
 * figure.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "HeapBlocks.h"
#include "OfficeGame.h"
#include "characters/Char.h"
#include "game/EntityServices.h"
#include "platform/FakePlatform.h"

namespace {

constexpr int kGoals = 50;

// Suspects spread over the lobby of the running demo map, each walking to a far point; every
// other one aims at a point beside its way with a gun in hand, so it walks sideways.
void BM_FiftyMoveGoalsSteerOneFrame(benchmark::State& state)
{
    FakePlatform platform;
    GameApp* app = StartOfficeGame("movegoalbench");
    if (!app->mServer) {
        state.SkipWithError("the map did not start");
        StopOfficeGame(app);
        return;
    }
    std::vector<Char*> walkers;
    for (int i = 0; i < kGoals; ++i) {
        char name[32];
        char origin[64];
        std::snprintf(name, sizeof name, "TargetName=walker%d", i);
        // Five rows of ten: i = 49 stands at x = 40 + 9 * 30 = 310 and z = 40 + 4 * 50 = 240.
        std::snprintf(origin, sizeof origin, "Origin=%d 36 %d", 40 + (i % 10) * 30, 40 + (i / 10) * 50);
        Char* c = AsChar(CreateEntityArgs("BG1", name, origin, "CollideWorld=0", "CollideActors=0", nullptr));
        if (!c) {
            state.SkipWithError("a walker did not spawn");
            StopOfficeGame(app);
            return;
        }
        const Vector3& p = c->mPos.Get();
        // The target lies 5000 units along z and the facing point 5000 along x, so the two
        // directions are at right angles.
        const Vector3 target{p.x, p.y, p.z + 5000.0f};
        const Vector3 facing{p.x + 5000.0f, p.y, p.z};
        c->mInventory.SetCurrentItem(i % 2);
        // Odd walkers get the facing point, and they are the same ones given item 1 above; even
        // walkers pass null.
        c->mMoveGoal.Set(target, 1, 0, i % 2 ? &facing : nullptr, 1, nullptr, 0, 0);
        walkers.push_back(c);
    }

    long blocks = 0;
    int moving = 0;
    for (auto _ : state) {
        const long before = HeapBlocks();
        for (Char* c : walkers)
            c->mMoveGoal.Update(0.1f);
        blocks += HeapBlocks() - before;
        moving += walkers.back()->mMoveGoal.GetState();
    }
    benchmark::DoNotOptimize(moving);
    // Counting goals instead of frames makes the reported rate one per goal.
    state.SetItemsProcessed(state.iterations() * kGoals);
    state.counters["heap_blocks_per_goal"] =
        benchmark::Counter(static_cast<double>(blocks) / (static_cast<double>(state.iterations()) * kGoals));
    StopOfficeGame(app);
}
BENCHMARK(BM_FiftyMoveGoalsSteerOneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
