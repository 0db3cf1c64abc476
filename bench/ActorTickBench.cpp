#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "HeapBlocks.h"
#include "OfficeGame.h"
#include "StepTimes.h"
#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/Memory.h"
#include "engine/ObjectRegistry.h"
#include "engine/Runner.h"
#include "entities/Actor.h"
#include "game/Console.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/NameTable.h"
#include "menus/Career.h"
#include "objects/Client.h"
#include "objects/Server.h"
#include "platform/FakePlatform.h"
#include "ui/MouseCursor.h"
#include "ui/ScreenStack.h"

namespace {

constexpr int kActors = 200;
constexpr float kTick = 0.1f;
constexpr int kWarmUpTicks = 2;

// The game running the demo's "office" with kActors actors spread over the hall and the back
// office, 40 units above the floor, each moving with its own velocity and no friction: every tick
// moves all of them, follows the ground under each and runs the collision pass.
struct DemoGame {
    FakePlatform platform;
    GameApp* app = nullptr;
    std::vector<actor*> actors;

    DemoGame()
    {
        app = StartOfficeGame("actortickbench");
        for (int i = 0; i < kActors; ++i) {
            char origin[64];
            char velocity[64];
            // Rows of 20 in the hall (x 420 to 1140, z 110 to 210) and the back office.
            const int row = i / 20;
            std::snprintf(origin, sizeof origin, "Origin=%d 40 %d", 420 + (i % 20) * 36,
                          row < 3 ? 116 + row * 44 : 260 + (row - 3) * 40);
            std::snprintf(velocity, sizeof velocity, "PosVel=%d 0 %d", 30 + i % 7, 20 - i % 11);
            actor* a = AsActor(CreateEntityArgs("actor", "TargetName=mover", origin, velocity,
                                                "BoundRadius=16", "BoundHeight=24", "Mass=10",
                                                "HeightOffGround=40", nullptr));
            a->mFricMult = 0.0f;
            actors.push_back(a);
        }
    }
    ~DemoGame()
    {
        StopOfficeGame(app);
    }

    // Back and forth, so the crowd stays in its rooms.
    void Turn()
    {
        for (actor* a : actors) {
            Vector3 v = a->mPosVel.Get();
            a->mPosVel.Set(-v.x, v.y, -v.z);
        }
    }
};

void BM_ServerTickOfMovingActorsInTheDemoMap(benchmark::State& state)
{
    DemoGame game;
    Server* server = game.app->mServer;
    if (!server) {
        state.SkipWithError("the demo map did not start");
        return;
    }
    // The first ticks start the client and give the pass its room: the steady tick is measured.
    for (int i = 0; i < kWarmUpTicks; ++i) {
        DeliverToClient(game.app);
        StepServer(server, kTick);
    }
    int tick = 0;
    long growth = 0;
    long blocks = 0;
    StepTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        DeliverToClient(game.app);
        if (++tick % 20 == 0)
            game.Turn();
        state.ResumeTiming();
        const uint32_t before = GetAllocatedBytes();
        const long blocksBefore = HeapBlocks();
        const auto start = StepTimes::Clock::now();
        StepServer(server, kTick);
        times.Add(start);
        blocks += HeapBlocks() - blocksBefore;
        growth += long(GetAllocatedBytes()) - long(before);
    }
    times.Report(state, blocks, "heap blocks per tick");
    state.counters["actors"] = kActors;
    state.counters["heap growth per tick"] =
        benchmark::Counter(double(growth), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ServerTickOfMovingActorsInTheDemoMap)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
