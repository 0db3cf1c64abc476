#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "HeapBlocks.h"
#include "OfficeGame.h"
#include "StepTimes.h"
#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/MathUtils.h"
#include "engine/Runner.h"
#include "entities/TestActorClasses.h"
#include "game/Console.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/NameTable.h"
#include "game/WorldTrace.h"
#include "menus/Career.h"
#include "objects/Server.h"
#include "platform/FakePlatform.h"
#include "ui/MouseCursor.h"
#include "ui/ScreenStack.h"

namespace {

// The application running the demo map "office" with 50 test actors standing in its rooms.
struct DemoGame {
    FakePlatform platform;
    GameApp* app = nullptr;

    DemoGame()
    {
        app = StartOfficeGame("worldtracebench", {.registerClasses = RegisterTestActors});
        SeedRandom(7);
        // The lobby and the back office, clear of their walls.
        for (int i = 0; i < 50; ++i) {
            char origin[64];
            if (i % 2)
                std::snprintf(origin, sizeof origin, "Origin=%d 40 %d", RandomInt(30, 350), RandomInt(30, 290));
            else
                std::snprintf(origin, sizeof origin, "Origin=%d 40 %d", RandomInt(420, 750), RandomInt(260, 520));
            const std::string name = "TargetName=a" + std::to_string(i);
            CreateEntityArgs("testactor", name.c_str(), origin, "BoundRadius=16", nullptr);
        }
    }
    ~DemoGame() { StopOfficeGame(app); }
};

// Random rays in the demo map against its walls and the 50 actors.
void BM_DemoMapWorldTrace(benchmark::State& state)
{
    DemoGame game;
    constexpr int kRays = 4096;
    std::vector<Vector3> ends(2 * kRays);
    for (Vector3& v : ends)
        v.Set(float(RandomInt(0, 1551)), float(RandomInt(1, 127)), float(RandomInt(0, 551)));
    const uint32_t mask = uint32_t(state.range(0));
    int i = 0;
    const auto trace = [&] {
        const TraceResult r = WorldTraceNoCount(ends[2 * i], ends[2 * i + 1], nullptr, mask, 0);
        benchmark::DoNotOptimize(r.mDistance);
        i = (i + 1) % kRays;
    };
    MeasureTraces(state, trace, HeapBlocks);
}
// The world only, and the world with the actors.
BENCHMARK(BM_DemoMapWorldTrace)->Arg(0x1008C)->Arg(0x31008C);

}  // namespace
