#include <benchmark/benchmark.h>

#include "HeapBlocks.h"
#include "OfficeGame.h"
#include "characters/Char.h"
#include "platform/FakePlatform.h"
#include "ui/hud/HUD.h"

namespace {

// The HUD of the running demo map in the lobby, Petrov hurt so that the heart monitor draws too:
// one frame of the HUD's update and draw, without the world render, and the heap blocks it takes.
void BM_HudUpdateAndDrawInTheLobby(benchmark::State& state)
{
    FakePlatform platform;
    GameApp* app = StartOfficeGame("hudbench");
    for (int i = 0; i < 3 && app->mServer; ++i) {
        StepServer(app->mServer, 0.02f);
        DeliverToClient(app);
    }
    HUD* hud = app->mClient ? app->mClient->GetHud() : nullptr;
    if (!app->mServer || !hud) {
        state.SkipWithError("the map did not start or has no HUD");
        StopOfficeGame(app);
        return;
    }
    hud->GetPlayer()->mHealth.Set(60);
    long blocks = 0;
    for (auto _ : state) {
        GameApp::mGameTime += 0.016f;
        const long before = HeapBlocks();
        hud->Update();
        hud->Draw();
        blocks += HeapBlocks() - before;
    }
    state.counters["heap_blocks_per_frame"] =
        benchmark::Counter(static_cast<double>(blocks) / static_cast<double>(state.iterations()));
    StopOfficeGame(app);
}
BENCHMARK(BM_HudUpdateAndDrawInTheLobby)->Unit(benchmark::kMicrosecond);

} // namespace
