#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "HeapBlocks.h"
#include "StepTimes.h"
#include "engine/MathUtils.h"
#include "entities/TestActorClasses.h"
#include "game/EntityServices.h"
#include "game/WorldTrace.h"
#include "objects/CollisionPass.h"
#include "objects/Server.h"

namespace {

// A server with `count` test actors scattered over a 1200-unit square, each of radius 16.
struct ActorWorld {
    Server server;
    std::vector<TestActor*> actors;

    explicit ActorWorld(int count)
    {
        RegisterTestActors();
        gActorLogOn = false;
        SeedRandom(1);
        for (int i = 0; i < count; ++i) {
            char origin[64];
            std::snprintf(origin, sizeof origin, "Origin=%d 0 %d", RandomInt(-600, 599), RandomInt(-600, 599));
            const std::string name = "TargetName=a" + std::to_string(i);
            actors.push_back(static_cast<TestActor*>(
                CreateEntityArgs("testactor", name.c_str(), origin, "BoundRadius=16", nullptr)));
        }
    }
};

// One collision pass in which every one of 100 actors moved (each iteration starts from the
// same places, so every pass has the same work).
void BM_CollisionPass100Moving(benchmark::State& state)
{
    ActorWorld world(100);
    std::vector<Vector3> before, after;
    for (TestActor* a : world.actors) {
        before.push_back(a->mPos.Get());
        Vector3 p = a->mPos.Get();
        p.x += float(RandomInt(-4, 4));
        p.z += float(RandomInt(-4, 4)) + 0.5f;
        after.push_back(p);
    }
    for (auto _ : state) {
        for (size_t i = 0; i < world.actors.size(); ++i) {
            world.actors[i]->mLastPos = before[i];
            world.actors[i]->mPos = after[i];
        }
        CollisionPass();
    }
}
BENCHMARK(BM_CollisionPass100Moving)->Unit(benchmark::kMicrosecond);

// Random rays through 50 actors (entity bits only; the world geometry joins when a scene is
// loaded).
void BM_WorldTraceRandomRays50Actors(benchmark::State& state)
{
    ActorWorld world(50);
    constexpr int kRays = 1024;
    std::vector<Vector3> ends(2 * kRays);
    for (Vector3& v : ends)
        v.Set(float(RandomInt(-500, 499)), float(RandomInt(-50, 49)), float(RandomInt(-500, 499)));
    int i = 0;
    const auto trace = [&] {
        const TraceResult r = WorldTraceNoCount(ends[2 * i], ends[2 * i + 1], nullptr, 0x31008C, 0);
        benchmark::DoNotOptimize(r.mDistance);
        i = (i + 1) % kRays;
    };
    MeasureTraces(state, trace, HeapBlocks);
}
BENCHMARK(BM_WorldTraceRandomRays50Actors);

}  // namespace
