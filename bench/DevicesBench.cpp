#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "HeapBlocks.h"
#include "OfficeGame.h"
#include "engine/ObjectRegistry.h"
#include "entities/Actor.h"
#include "entities/Fan.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "objects/Client.h"
#include "objects/EntityHandle.h"
#include "objects/EntityRecord.h"
#include "objects/Server.h"
#include "platform/FakePlatform.h"
#include "world/RenderObject.h"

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
        const long before = HeapBlocks();
        GameApp::mGameTime += kFrame;
        ball->mAngle = std::fmod(ball->mAngle.Get() + kTurnRate * kFrame, kTwoPi);
        ball->UpdateSceneObjects(kFrame);
        const int n = ball->GetRenderObjects(out, 64);
        benchmark::DoNotOptimize(n);
        blocks += HeapBlocks() - before;
        placed += ball->GetPlacedLights();
    }
    state.counters["facets"] = discoball::kFacets;
    state.counters["lights placed per frame"] = benchmark::Counter(double(placed), benchmark::Counter::kAvgIterations);
    state.counters["heap blocks per frame"] = benchmark::Counter(double(blocks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ClientFrameOfTheDiscoBall)->Unit(benchmark::kMicrosecond);

// Rooms of the demo office (x and z ranges) for the benchmark's rats, and hall and dock spots
// for its cameras.
struct Area {
    int x0, z0, x1, z1;
};
constexpr Area kRatRooms[] = {{40, 40, 344, 280}, {432, 272, 736, 512}, {824, 272, 1120, 512}, {1208, 40, 1512, 512}};
constexpr int kRats = 30;
constexpr int kCameras = 10;
constexpr float kServerTick = 0.1f;

// The demo office with 30 rats (its two and 28 more through the rooms) and 10 security cameras
// (its own and nine more along the hall and the dock), and two people walking back and forth
// so that rats flee and cameras track.
struct RatsAndCamerasGame : DemoGame {
    std::vector<actor*> people;

    RatsAndCamerasGame(int ratCount, int cameraCount) : DemoGame("devicesbench_rats")
    {
        char origin[64];
        for (int i = 0; i < ratCount - 2 && app->mServer; ++i) {
            const Area& room = kRatRooms[i % 4];
            const int slot = i / 4;
            std::snprintf(origin, sizeof origin, "Origin=%d 7 %d", room.x0 + (slot % 4) * (room.x1 - room.x0) / 3,
                          room.z0 + (slot / 4) * (room.z1 - room.z0));
            CreateEntityArgs("rat", "TargetName=bench_rat", origin, nullptr);
        }
        char rest[64];
        for (int i = 0; i < cameraCount - 1 && app->mServer; ++i) {
            const int x = 440 + i * 80;
            std::snprintf(origin, sizeof origin, "Origin=%d 117 103", x);
            std::snprintf(rest, sizeof rest, "Origin2=%d 40 200", x);
            CreateEntityArgs("securitycam", "TargetName=bench_cam", origin, rest, "YawRange=80", "PitchRange=30",
                             "YawSpeed=45", "PitchSpeed=45", "ScanTime=4", nullptr);
        }
        const char* const starts[] = {"Origin=200 7 160", "Origin=960 7 400"};
        for (const char* start : starts)
            if (actor* person = AsActor(CreateEntityArgs("BG1", "TargetName=bench_person", start, "PosVel=0 0 40", nullptr)))
                people.push_back(person);
    }
    void Turn()
    {
        for (actor* person : people) {
            const Vector3 v = person->mPosVel.Get();
            person->mPosVel.Set(v.x, v.y, -v.z);
        }
    }
};

// One server tick of the office with 30 rats and 10 cameras: their senses, decisions and
// moves, the cameras' thinking and servos, and the physics of all of them.
void BM_ServerTickOfRatsAndCameras(benchmark::State& state)
{
    RatsAndCamerasGame game(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Server* server = game.app->mServer;
    if (!server) {
        state.SkipWithError("the demo map did not start");
        return;
    }
    EntityIterator count;
    int rats = 0;
    while (count.NextOfClass("rat"))
        ++rats;
    count.Reset();
    int cameras = 0;
    while (count.NextOfClass("securitycam"))
        ++cameras;
    int tick = 0;
    long blocks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DeliverToClient(game.app);
        if (++tick % 40 == 0)
            game.Turn();
        state.ResumeTiming();
        const long before = HeapBlocks();
        StepServer(server, kServerTick);
        blocks += HeapBlocks() - before;
    }
    state.counters["rats"] = rats;
    state.counters["cameras"] = cameras;
    state.counters["heap blocks per tick"] = benchmark::Counter(double(blocks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ServerTickOfRatsAndCameras)->Args({kRats, kCameras})->Args({kRats, 1})->Args({2, kCameras})->Args({2, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
