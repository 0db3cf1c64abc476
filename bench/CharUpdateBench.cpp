#include <algorithm>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "HeapBlocks.h"
#include "OfficeGame.h"
#include "StepTimes.h"
#include "characters/Char.h"
#include "engine/MathUtils.h"
#include "game/EntityServices.h"
#include "game/tables/CharacterDataTables.h"
#include "platform/FakePlatform.h"

namespace {

constexpr int kWalkers = 50;
constexpr float kTick = 0.1f;
constexpr int kWarmUpTicks = 3;
constexpr int kTicksPerLeg = 20;

// The demo's "office" with kWalkers suspects of the demo guard's figure in rows over the hall and
// the back office, each walking its slow forward walk (the record's root motion carries it);
// every kTicksPerLeg ticks each turns round, so the crowd stays in its rooms.
struct WalkingGame {
    FakePlatform platform;
    GameApp* app = nullptr;
    std::vector<Char*> walkers;
    std::vector<Char*> copies;

    WalkingGame()
    {
        app = StartOfficeGame("charupdatebench");
        if (!app->mServer)
            return;
        for (int i = 0; i < kWalkers; ++i) {
            char name[32];
            char origin[64];
            const int row = i / 17;
            std::snprintf(name, sizeof name, "TargetName=walker%d", i);
            std::snprintf(origin, sizeof origin, "Origin=%d 36 %d", 430 + (i % 17) * 40,
                          row < 2 ? 120 + row * 60 : 300);
            Char* c = AsChar(CreateEntityArgs("BG1", name, origin, "Type=3", "Skin=bg1_jacket", "Mass=50",
                                              "BoundHeightA=16", "BoundHeightB=20", "BoundBoxHeight=30",
                                              "BoundRadius=18", "CollideWorld=1", "CollideActors=1",
                                              "RenderOffset=0 -35.5 0", "HeightOffGround=36", "CharRadius=10",
                                              nullptr));
            if (!c)
                return;
            walkers.push_back(c);
            last.push_back(c->mPos.Get());
        }
        for (int i = 0; i < kWarmUpTicks; ++i) {
            DeliverToClient(app);
            StepServer(app->mServer, kTick);
        }
        DeliverToClient(app);
        walk = walkers[0]->mBody.GetAnimTable()->IndexOfName("Walk_F_Slow");
        for (Char* c : walkers) {
            EntityHandle h;
            h.SetFromRecord(c);
            if (Char* copy = AsChar(h.ResolveClient()))
                copies.push_back(copy);
        }
    }
    ~WalkingGame() { StopOfficeGame(app); }
    bool Ready() const
    {
        return app->mServer && int(walkers.size()) == kWalkers && int(copies.size()) == kWalkers;
    }

    // How far the walkers went, all together, since the start.
    double Walked()
    {
        double total = 0;
        for (size_t i = 0; i < walkers.size(); ++i) {
            const Vector3 p = walkers[i]->mPos.Get();
            total += std::hypot(p.x - last[i].x, p.z - last[i].z);
            last[i] = p;
        }
        return total;
    }
    std::vector<Vector3> last;
    int walk = -1;

    double walked = 0;

    // Each walker that stands walks on; every kTicksPerLeg ticks all turn round.
    void Walk(int tick)
    {
        walked += Walked();
        for (Char* c : walkers) {
            if (tick % kTicksPerLeg == 0)
                c->mCharHeading = c->mCharHeading.Get() + kAnglePi;
            if (c->mBody.GetLowerAnim() != walk)
                c->mBody.PlayAnimDir("Walk_F_Slow", Vector3{0.0f, 0.0f, 1.0f}, 0);
        }
    }
};

// Runs setUp(tick) untimed and measured() timed each iteration, reporting the times and the heap
// blocks the measured part takes.
template <class SetUp, class Measured>
void MeasureEachTick(benchmark::State& state, WalkingGame& game, const char* blocksName, SetUp setUp,
                     Measured measured)
{
    if (!game.Ready()) {
        state.SkipWithError("the map or a walker did not start");
        return;
    }
    int tick = 0;
    long blocks = 0;
    StepTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        setUp(++tick);
        state.ResumeTiming();
        const long before = HeapBlocks();
        const auto start = StepTimes::Clock::now();
        measured();
        times.Add(start);
        blocks += HeapBlocks() - before;
    }
    times.Report(state, blocks, blocksName);
}

void BM_ServerTickOfFiftyWalkingCharacters(benchmark::State& state)
{
    WalkingGame game;
    MeasureEachTick(
        state, game, "heap blocks per tick",
        [&](int tick) {
            DeliverToClient(game.app);
            game.Walk(tick);
        },
        [&] { StepServer(game.app->mServer, kTick); });
    state.counters["walkers"] = kWalkers;
    state.counters["units walked per tick"] = game.walked / double(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_ServerTickOfFiftyWalkingCharacters)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// The characters' own share of that tick: their fifty server frames alone.
void BM_FiftyCharacterServerFrames(benchmark::State& state)
{
    WalkingGame game;
    MeasureEachTick(
        state, game, "heap blocks per tick",
        [&](int tick) {
            DeliverToClient(game.app);
            StepServer(game.app->mServer, kTick);
            game.Walk(tick);
        },
        [&] {
            for (Char* c : game.walkers)
                c->Update(kTick);
        });
}
BENCHMARK(BM_FiftyCharacterServerFrames)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// The client's update after each such tick: it takes the tick's changes and runs its frame, in
// which each walker's body queues its tracks, turns, twists its spine and plants its feet.
void BM_ClientUpdateOfFiftyWalkingBodies(benchmark::State& state)
{
    WalkingGame game;
    MeasureEachTick(
        state, game, "heap blocks per update",
        [&](int tick) {
            game.Walk(tick);
            StepServer(game.app->mServer, kTick);
        },
        [&] { DeliverToClient(game.app); });
}
BENCHMARK(BM_ClientUpdateOfFiftyWalkingBodies)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
