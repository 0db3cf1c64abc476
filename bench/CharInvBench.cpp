#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "HeapBlocks.h"
#include "OfficeGame.h"
#include "StepTimes.h"
#include "characters/Char.h"
#include "game/EntityServices.h"
#include "platform/FakePlatform.h"

namespace {

constexpr int kOfficers = 50;
constexpr float kTick = 0.1f;

// Fifty officers of the demo's kind in rows over the hall. Every tick each changes hands: from
// empty hands to a flash-bang (the empty hands go at once, the throwable's take-out starts), or
// back while that take-out still plays (it is cancelled, the half-drawn throwable put away and
// the empty hands taken out, all at once). The tick's inventory work is measured: the item
// requests through the state machine and every inventory's update.
void BM_FiftyCharactersChangeItemsInOneTick(benchmark::State& state)
{
    FakePlatform platform;
    GameApp* app = StartOfficeGame("charinvbench");
    std::vector<Char*> officers;
    for (int i = 0; app->mServer && i < kOfficers; ++i) {
        char name[32];
        char origin[64];
        std::snprintf(name, sizeof name, "TargetName=officer%d", i);
        std::snprintf(origin, sizeof origin, "Origin=%d 36 %d", 430 + (i % 17) * 40, 120 + (i / 17) * 60);
        if (Char* c = AsChar(CreateEntityArgs("TRV", name, origin, "Type=1", "CollideWorld=0",
                                              "CollideActors=0", nullptr)))
            officers.push_back(c);
    }
    if (int(officers.size()) != kOfficers) {
        state.SkipWithError("the map or an officer did not start");
        StopOfficeGame(app);
        return;
    }
    DeliverToClient(app);
    StepServer(app->mServer, kTick);

    int tick = 0;
    long blocks = 0;
    long changed = 0;
    StepTimes times;
    for (auto _ : state) {
        const char* item = ++tick % 2 ? "Flashbang" : "None";
        const long before = HeapBlocks();
        const auto start = StepTimes::Clock::now();
        for (Char* c : officers) {
            c->PostItemTrans(item, nullptr);
            c->mInventory.Update(kTick);
        }
        times.Add(start);
        blocks += HeapBlocks() - before;
        for (Char* c : officers)
            changed += c->mInventory.GetCurrentItem() != 0;
    }
    times.Report(state, blocks, "heap blocks per tick");
    state.counters["characters"] = kOfficers;
    state.counters["holding a throwable after odd ticks"] =
        benchmark::Counter(double(changed) / double(kOfficers), benchmark::Counter::kAvgIterations);
    StopOfficeGame(app);
}
BENCHMARK(BM_FiftyCharactersChangeItemsInOneTick)->Unit(benchmark::kMicrosecond);

}  // namespace
