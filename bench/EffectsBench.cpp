/*
 * Times one frame of particle effects in the running demo office and reports the net heap growth
 * per frame. Make builds an effect by class name from a parameter text, and Frame advances the
 * shared game time, updates the effects and gathers their render objects into one array. The
 * game's own loop is not run, so Frame is all that moves time on. DemoGame must be alive before
 * Make is called and until the effects are gone.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "OfficeGame.h"
#include "effects/ParticleEffects.h"
#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/Memory.h"
#include "engine/ObjectRegistry.h"
#include "engine/Runner.h"
#include "game/Console.h"
#include "game/GameApp.h"
#include "game/NameTable.h"
#include "game/tables/ParamList.h"
#include "menus/Career.h"
#include "objects/PluginRegistry.h"
#include "platform/FakePlatform.h"
#include "ui/MouseCursor.h"
#include "ui/ScreenStack.h"
#include "world/RenderObject.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kEffects = 5;

// The game running the demo's "office", where the particles fly in the lobby.
struct DemoGame {
    FakePlatform platform;
    GameApp* app = nullptr;

    DemoGame()
    {
        app = StartOfficeGame("effectsbench");
    }
    ~DemoGame()
    {
        StopOfficeGame(app);
    }
};

// The caller owns the effect. All effects start at the same point with the same upward direction,
// and differ only by class and by the parameters parsed from text.
std::unique_ptr<Effect> Make(const char* className, const char* text)
{
    std::unique_ptr<Effect> effect(PluginRegistry::Global().CreateAs<Effect>(kPluginType_Effect, className, 0));
    ParamList params;
    params.ParseText(text);
    const Vector3 at{192.0f, 40.0f, 160.0f};
    const Vector3 up{0.0f, 1.0f, 0.0f};
    effect->Parse(&at, &up, params);
    return effect;
}

// One client frame of the effects: every update, then the render objects they hand on.
void Frame(std::vector<std::unique_ptr<Effect>>& effects, benchmark::State& state)
{
    RenderObject* out[512];
    int n = 0;
    // Time moves before the updates, so an effect that reads the game time sees the frame it is
    // being updated for.
    GameApp::mGameTime += kFrame;
    for (auto& effect : effects)
        effect->Update(kFrame);
    for (auto& effect : effects)
        n += effect->GetRenderObjects(out + n, 512 - n);
    benchmark::DoNotOptimize(n);
    (void)state;
}

// 500 sprites flying out for as long as the run lasts.
void BM_FiveSpriteExpOfAHundred(benchmark::State& state)
{
    DemoGame game;
    // Declared after game and so destroyed before it, which lets the effects go while the office
    // is still running.
    std::vector<std::unique_ptr<Effect>> effects;
    for (int i = 0; i < kEffects; ++i)
        effects.push_back(Make("SpriteExp", "count=100, minlife=100000, maxlife=100000, minrange=60, maxrange=120"));
    long growth = 0;
    for (auto _ : state) {
        const uint32_t before = GetAllocatedBytes();
        Frame(effects, state);
        growth += long(GetAllocatedBytes()) - long(before);
    }
    state.counters["particles"] = kEffects * 100;
    state.counters["heap growth per frame"] = benchmark::Counter(double(growth), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FiveSpriteExpOfAHundred)->Unit(benchmark::kMicrosecond);

// Five Sparks of 100 (each spark traces its step) with five SpriteExp of 100 tracing theirs;
// sparks burn out within seconds, so they are thrown again, untimed, every 60 frames.
void BM_FiveSparksAndFiveTracingSpriteExpOfAHundred(benchmark::State& state)
{
    DemoGame game;
    std::vector<std::unique_ptr<Effect>> effects;
    for (int i = 0; i < kEffects; ++i)
        effects.push_back(Make("SpriteExp", "count=100, trace=1, minlife=100000, maxlife=100000"));
    int frame = 0;
    long growth = 0;
    for (auto _ : state) {
        if (frame++ % 60 == 0) {
            state.PauseTiming();
            // Cuts the list back to the five SpriteExp, destroying the burnt-out sparks; on the
            // first frame there are none and it changes nothing. The heap is read only after this
            // block, so neither freeing nor making sparks shows in the growth.
            effects.resize(kEffects);
            for (int i = 0; i < kEffects; ++i)
                effects.push_back(Make("Sparks", "count=100, size=1"));
            state.ResumeTiming();
        }
        const uint32_t before = GetAllocatedBytes();
        Frame(effects, state);
        growth += long(GetAllocatedBytes()) - long(before);
    }
    // Five effects of each kind with 100 particles apiece: 5 * 200 = 1000, as thrown.
    state.counters["particles"] = kEffects * 200;
    state.counters["heap growth per frame"] = benchmark::Counter(double(growth), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FiveSparksAndFiveTracingSpriteExpOfAHundred)->Unit(benchmark::kMicrosecond);

}  // namespace
