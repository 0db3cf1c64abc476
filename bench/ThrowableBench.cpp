/*
 * Measures two loads on the running demo game: server ticks with many throwables in flight, and
 * one flash-bang going off in a crowd. Each benchmark starts its own DemoGame, creates its
 * entities through CreateEntityArgs and skips with an error if there is no server. Work that only
 * restores the starting conditions runs while the timer is paused. The timed part is wrapped in
 * readings of the clock, the heap block count and the engine's allocated bytes, which are reported
 * per iteration.
 */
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
#include "entities/EffectSender.h"
#include "entities/Grenade.h"
#include "game/Console.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/NameTable.h"
#include "menus/Career.h"
#include "objects/Client.h"
#include "objects/Server.h"
#include "platform/FakePlatform.h"
#include "characters/Char.h"
#include "ui/MouseCursor.h"
#include "ui/ScreenStack.h"

namespace {

constexpr int kThrowables = 200;
constexpr int kCharacters = 64;
constexpr float kTick = 0.1f;
constexpr int kWarmUpTicks = 10;

// The demo's "office" running.
struct DemoGame {
    // Declared before app so that the platform exists when the game starts; the destructor body
    // stops the game before the platform is destroyed.
    FakePlatform platform;
    GameApp* app = nullptr;

    DemoGame() { app = StartOfficeGame("throwablebench"); }
    ~DemoGame() { StopOfficeGame(app); }
};

// 200 throwables thrown about the lobby; one that comes to rest is thrown again between ticks.
void BM_ServerTickOfBouncingThrowables(benchmark::State& state)
{
    DemoGame game;
    Server* server = game.app->mServer;
    if (!server) {
        state.SkipWithError("the demo map did not start");
        return;
    }
    std::vector<throwable*> items;
    for (int i = 0; i < kThrowables; ++i) {
        char origin[64];
        // A grid of 20 columns by 10 rows at five heights. Item 25 gets x = 20 + 5 * 17 = 105, y =
        // 20 and z = 20 + 28 = 48. The argument list for the entity ends with a null pointer.
        std::snprintf(origin, sizeof origin, "Origin=%d %d %d", 20 + (i % 20) * 17, 20 + (i % 5) * 20, 20 + (i / 20) * 28);
        items.push_back(AsThrowable(CreateEntityArgs("throwable", origin, "bouncesound=grenade_bounce*", nullptr)));
    }
    EntityHandleProperty nobody;
    // Hands the pending messages to the client, then relaunches the items that have stopped
    // falling; those still in the air and null entries are left alone.
    auto throwAgain = [&] {
        DeliverToClient(game.app);
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i] && !items[i]->mFalling.Get()) {
                items[i]->mFalling = 1;
                items[i]->mPos.Set(items[i]->mPos.Get().x, 60.0f, items[i]->mPos.Get().z);
                // The remainders become int before the subtraction, since size_t would wrap below
                // zero. Item 8 gives (1 - 3) * 40 = -80 along x and (3 - 2) * 40 = 40 along z.
                items[i]->Launch(Vector3{float(int(i % 7) - 3) * 40.0f, 120.0f, float(int(i % 5) - 2) * 40.0f}, nobody);
            }
        }
    };
    // The first tick sends the new throwables whole and the next few fill the message pools.
    for (int i = 0; i < kWarmUpTicks; ++i) {
        throwAgain();
        StepServer(server, kTick);
    }
    long growth = 0;
    long blocks = 0;
    StepTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        throwAgain();
        state.ResumeTiming();
        const uint32_t before = GetAllocatedBytes();
        const long blocksBefore = HeapBlocks();
        const auto start = StepTimes::Clock::now();
        StepServer(server, kTick);
        times.Add(start);
        blocks += HeapBlocks() - blocksBefore;
        // Both readings are widened to a signed type first, so a tick that frees memory counts as
        // negative growth.
        growth += long(GetAllocatedBytes()) - long(before);
    }
    times.Report(state, blocks, "heap blocks per tick");
    state.counters["throwables"] = kThrowables;
    state.counters["heap growth per tick"] = benchmark::Counter(double(growth), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ServerTickOfBouncingThrowables)->Unit(benchmark::kMicrosecond);

// One flash-bang exploding among 64 characters in the hall.
void BM_FlashbangAmongSixtyFourCharacters(benchmark::State& state)
{
    DemoGame game;
    if (!game.app->mServer) {
        state.SkipWithError("the demo map did not start");
        return;
    }
    std::vector<Char*> chars;
    for (int i = 0; i < kCharacters; ++i) {
        char origin[64];
        // Four rows of 16: character 20 stands at x = 420 + 4 * 45 = 600 and z = 110 + 30 = 140.
        std::snprintf(origin, sizeof origin, "Origin=%d 0 %d", 420 + (i % 16) * 45, 110 + (i / 16) * 30);
        chars.push_back(static_cast<Char*>(CreateEntityArgs("BG1", origin, "Type=3", nullptr)));
    }
    auto* bang = static_cast<flashbang*>(CreateEntityArgs("flashbang", "Origin=776 40 160", nullptr));
    long growth = 0;
    long blocks = 0;
    StepTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        // Without this reset, every explosion after the first would meet characters still carrying
        // the level left by the last one.
        for (Char* c : chars)
            c->mFlashbangLevel = 0.0f;
        game.app->mServer->GetEffectSender()->EndFrame();
        state.ResumeTiming();
        const uint32_t before = GetAllocatedBytes();
        const long blocksBefore = HeapBlocks();
        const auto start = StepTimes::Clock::now();
        // The same entity explodes in every iteration, so creating it is not part of the time.
        bang->Explode();
        times.Add(start);
        blocks += HeapBlocks() - blocksBefore;
        growth += long(GetAllocatedBytes()) - long(before);
    }
    times.Report(state, blocks, "heap blocks per explosion");
    state.counters["characters"] = kCharacters;
    state.counters["heap growth per explosion"] = benchmark::Counter(double(growth), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FlashbangAmongSixtyFourCharacters)->Unit(benchmark::kMicrosecond);

}  // namespace
