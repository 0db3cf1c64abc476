#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "OfficeGame.h"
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

constexpr int kTriggers = 100;
constexpr int kTimers = 50;
constexpr int kScripts = 20;
constexpr float kTick = 0.1f;

// The game running the demo's "office" with a row of triggers in the hall that actors walk
// across, timers firing every tick and scripts that each run one line per tick.
struct MapLogicGame {
    FakePlatform platform;
    GameApp* app = nullptr;
    std::vector<actor*> walkers;

    explicit MapLogicGame(int walkerCount)
    {
        // Every script runs "cmd sink trigger" and "goto 1" by turns.
        std::ofstream(OfficeWorkFolder("maplogicbench") / "benchloop.dat") << "Script\n{\ncmd sink trigger\ngoto 1\n}\n";
        app = StartOfficeGame("maplogicbench", {.workLast = true});

        CreateEntityArgs("Target", "TargetName=sink", "Origin=0 0 0", nullptr);
        char text[64];
        for (int i = 0; i < kTriggers; ++i) {
            // Five rows of 20 along the hall.
            std::snprintf(text, sizeof text, "Origin=%d 40 %d", 420 + (i % 20) * 36, 110 + (i / 20) * 24);
            CreateEntityArgs("trigger", "TargetName=bench_trigger", text, "spawnflags=1", "ResetDelay=0", nullptr);
        }
        for (int i = 0; i < walkerCount; ++i) {
            std::snprintf(text, sizeof text, "Origin=%d 40 160", 420 + i * 36);
            actor* a = AsActor(CreateEntityArgs("actor", "TargetName=walker", text, "PosVel=0 0 30", "BoundRadius=16",
                                                "BoundHeight=24", "Mass=10", "CollideWorld=0", nullptr));
            a->mFricMult = 0.0f;
            walkers.push_back(a);
        }
        for (int i = 0; i < kTimers; ++i)
            CreateEntityArgs("timer", "TargetName=bench_timer", "Frequency=0.05", "Target=sink", nullptr);
        for (int i = 0; i < kScripts; ++i) {
            GameEntity* s = CreateEntityArgs("script", "TargetName=benchloop", nullptr);
            s->ExecuteCommandString("start", nullptr);
        }
    }
    ~MapLogicGame() { StopOfficeGame(app); }

    // Back and forth across the rows of triggers.
    void Turn()
    {
        for (actor* a : walkers) {
            Vector3 v = a->mPosVel.Get();
            a->mPosVel.Set(v.x, v.y, -v.z);
        }
    }
};

void BM_ServerTickOfTriggersTimersAndScripts(benchmark::State& state)
{
    // Without walkers the heap growth is the map logic's alone (moving actors' replication
    // messages are counted with them).
    MapLogicGame game(static_cast<int>(state.range(0)));
    Server* server = game.app->mServer;
    if (!server) {
        state.SkipWithError("the demo map did not start");
        return;
    }
    int tick = 0;
    long growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DeliverToClient(game.app);
        if (++tick % 30 == 0)
            game.Turn();
        state.ResumeTiming();
        const uint32_t before = GetAllocatedBytes();
        StepServer(server, kTick);
        growth += long(GetAllocatedBytes()) - long(before);
    }
    state.counters["triggers"] = kTriggers;
    state.counters["timers"] = kTimers;
    state.counters["scripts"] = kScripts;
    state.counters["walkers"] = static_cast<double>(state.range(0));
    state.counters["heap growth per tick"] = benchmark::Counter(double(growth), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ServerTickOfTriggersTimersAndScripts)->Arg(20)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
