#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "engine/Memory.h"
#include "entities/Actor.h"
#include "game/GameApp.h"
#include "game/tables/ParamList.h"
#include "objects/ClassRegistrations.h"
#include "objects/EntityRecord.h"
#include "objects/Server.h"

namespace {

constexpr int kActors = 200;
constexpr float kTick = 0.1f;

// A server with kActors actors on a grid, each moving with its own velocity and no friction, so
// every tick moves all of them and runs their collision tests.
struct MovingActors {
    Server server;
    std::vector<actor*> actors;

    MovingActors()
    {
        RegisterAllClasses();
        for (int i = 0; i < kActors; ++i) {
            char origin[64];
            char velocity[64];
            std::snprintf(origin, sizeof origin, "%d 40 %d", (i % 20) * 40, (i / 20) * 40);
            std::snprintf(velocity, sizeof velocity, "%d 0 %d", 30 + i % 7, 20 - i % 11);
            ParamList params;
            params.Add("classname", "actor");
            params.Add("Origin", origin);
            params.Add("PosVel", velocity);
            params.Add("BoundRadius", "16");
            params.Add("BoundHeight", "24");
            params.Add("Mass", "10");
            EntityRecord* record = server.SpawnEntity(0, 0, params);
            auto* a = static_cast<actor*>(record->mEntity);
            a->mFricMult = 0.0f;
            actors.push_back(a);
        }
        GameApp::mFrameStep = kTick;
    }

    // Back and forth, so the crowd stays together.
    void Turn()
    {
        for (actor* a : actors) {
            Vector3 v = a->mPosVel.Get();
            a->mPosVel.Set(-v.x, v.y, -v.z);
        }
    }
};

void BM_ServerTickOfMovingActors(benchmark::State& state)
{
    MovingActors game;
    int tick = 0;
    long growth = 0;
    for (auto _ : state) {
        if (++tick % 50 == 0) {
            state.PauseTiming();
            game.Turn();
            state.ResumeTiming();
        }
        const uint32_t before = GetAllocatedBytes();
        GameApp::mGameTime += kTick;
        game.server.Tick();
        growth += long(GetAllocatedBytes()) - long(before);
    }
    state.counters["actors"] = kActors;
    state.counters["heap growth per tick"] =
        benchmark::Counter(double(growth), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ServerTickOfMovingActors)->Unit(benchmark::kMicrosecond);

}  // namespace
