#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstddef>

#include "OfficeGame.h"
#include "engine/ObjectRegistry.h"
#include "entities/Fan.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "objects/Client.h"
#include "objects/EntityHandle.h"
#include "objects/EntityRecord.h"
#include "platform/FakePlatform.h"
#include "world/RenderObject.h"

// Every heap block the program takes (operator new ends in malloc), counted so a benchmark can
// report the blocks a frame takes.
namespace {
std::atomic<long> gAllocations{0};
}

extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* malloc(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kDetailHigh = 2;
// The demo ball's 45 degrees a second.
constexpr float kTurnRate = 0.7853982f;
constexpr float kTwoPi = 6.2831853f;

// The game running the demo's "office" with its client started.
struct DemoGame {
    FakePlatform platform;
    GameApp* app = nullptr;

    explicit DemoGame(const char* work)
    {
        app = StartOfficeGame(work);
        for (int i = 0; i < 5 && app->mServer; ++i) {
            platform.clock.Advance(20);
            app->Tick(platform.clock.now);
            EngineGlobals::mObjectRegistry->DispatchMessages();
        }
    }
    ~DemoGame() { StopOfficeGame(app); }

    // The client's copy of the named server entity, null without one.
    template <class T>
    T* ClientCopy(const char* className, const char* name) const
    {
        GameEntity* entity = FindEntity(className, name);
        if (!entity || !app->mClient)
            return nullptr;
        EntityHandle handle;
        handle.SetFromRecord(entity);
        EntityRecord* record = handle.ResolveIn(app->mClient->mAllEntities);
        return record ? static_cast<T*>(record->mEntity) : nullptr;
    }
};

// One client frame of the demo's mirror ball at the highest detail, turning as its replicated
// heading would: its four flickering coronas, the 50 facets reflecting the two lamps as up to 10
// dynamic lights (a trace each), then its render objects.
void BM_ClientFrameOfTheDiscoBall(benchmark::State& state)
{
    DemoGame game("devicesbench");
    auto* ball = game.ClientCopy<discoball>("discoball", "disco1");
    if (!ball) {
        state.SkipWithError("the demo's disco ball has no client copy");
        return;
    }
    game.app->mPreferences.mDetail = kDetailHigh;
    RenderObject* out[64];
    long placed = 0;
    long blocks = 0;
    for (auto _ : state) {
        const long before = gAllocations.load(std::memory_order_relaxed);
        GameApp::mGameTime += kFrame;
        ball->mAngle = std::fmod(ball->mAngle.Get() + kTurnRate * kFrame, kTwoPi);
        ball->UpdateSceneObjects(kFrame);
        const int n = ball->GetRenderObjects(out, 64);
        benchmark::DoNotOptimize(n);
        blocks += gAllocations.load(std::memory_order_relaxed) - before;
        placed += ball->GetPlacedLights();
    }
    state.counters["facets"] = discoball::kFacets;
    state.counters["lights placed per frame"] = benchmark::Counter(double(placed), benchmark::Counter::kAvgIterations);
    state.counters["heap blocks per frame"] = benchmark::Counter(double(blocks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ClientFrameOfTheDiscoBall)->Unit(benchmark::kMicrosecond);

}  // namespace
