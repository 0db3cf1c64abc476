#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "HeapBlocks.h"
#include "OfficeGame.h"
#include "StepTimes.h"
#include "entities/Actor.h"
#include "game/EntityServices.h"
#include "game/WorldTrace.h"
#include "objects/Server.h"
#include "platform/FakePlatform.h"

namespace {

constexpr int kWalkers = 50;
constexpr int kSightRays = 20;
constexpr uint32_t kSightMask = 0x31008C;
constexpr float kTick = 0.1f;
constexpr float kEyeHeight = 20.0f;
constexpr float kShotRange = 2000.0f;

// What the characters' AI will ask of a server tick: kWalkers skinned actors of a character's
// size walk the hall and the back office of the demo's "office" following the ground, and each
// looks at the next kSightRays of them and fires one shot along its way.
struct WatchingCrowd {
    FakePlatform platform;
    GameApp* app = nullptr;
    std::vector<actor*> walkers;
    long entityHits = 0;

    WatchingCrowd()
    {
        app = StartOfficeGame("sighttracebench");
        for (int i = 0; i < kWalkers; ++i) {
            char origin[64];
            char velocity[64];
            // Rows of 10 in the hall (x 420 to 1140, z 110 to 210) and the back office.
            const int row = i / 10;
            std::snprintf(origin, sizeof origin, "Origin=%d 40 %d", 440 + (i % 10) * 70,
                          row < 3 ? 116 + row * 44 : 270 + (row - 3) * 60);
            std::snprintf(velocity, sizeof velocity, "PosVel=%d 0 %d", 30 + i % 7, 20 - i % 11);
            actor* a = AsActor(CreateEntityArgs("actor", "TargetName=walker", origin, velocity,
                                                "Skin=bg1_jacket", "BoundRadius=16", "BoundHeight=24",
                                                "Mass=10", "HeightOffGround=40", nullptr));
            a->mFricMult = 0.0f;
            walkers.push_back(a);
        }
    }
    ~WatchingCrowd() { StopOfficeGame(app); }

    // Back and forth, so the crowd stays in its rooms.
    void Turn()
    {
        for (actor* a : walkers) {
            const Vector3 v = a->mPosVel.Get();
            a->mPosVel.Set(-v.x, v.y, -v.z);
        }
    }

    static Vector3 Eye(const actor* a) { return Plus(a->mPos.Get(), Vector3{0.0f, kEyeHeight, 0.0f}); }

    void Look()
    {
        for (int i = 0; i < kWalkers; ++i) {
            actor* watcher = walkers[size_t(i)];
            const Vector3 eye = Eye(watcher);
            for (int k = 1; k <= kSightRays; ++k)
                Note(WorldTrace(eye, Eye(walkers[size_t((i + k) % kWalkers)]), watcher, kSightMask, 0));
            const Vector3 aim = Plus(eye, Scaled(Normalized(watcher->mPosVel.Get()), kShotRange));
            Note(WorldTrace(eye, aim, watcher, kSightMask, 0));
        }
    }

    void Note(const TraceResult& r)
    {
        if (r.mHitEntity)
            ++entityHits;
    }
};

void BM_ServerTickOfFiftyWalkersLookingAndShooting(benchmark::State& state)
{
    WatchingCrowd crowd;
    Server* server = crowd.app->mServer;
    if (!server) {
        state.SkipWithError("the demo map did not start");
        return;
    }
    int tick = 0;
    long blocks = 0;
    StepTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        DeliverToClient(crowd.app);
        if (++tick % 20 == 0)
            crowd.Turn();
        state.ResumeTiming();
        const long blocksBefore = HeapBlocks();
        const auto start = StepTimes::Clock::now();
        StepServer(server, kTick);
        crowd.Look();
        times.Add(start);
        blocks += HeapBlocks() - blocksBefore;
    }
    times.Report(state, blocks, "heap blocks per tick");
    state.counters["traces per tick"] = kWalkers * (kSightRays + 1);
    state.counters["actor hits per tick"] =
        benchmark::Counter(double(crowd.entityHits), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ServerTickOfFiftyWalkersLookingAndShooting)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
