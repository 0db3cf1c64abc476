#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <vector>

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

// The game running the demo's "office" with kActors actors spread over the hall and the back
// office, 40 units above the floor, each moving with its own velocity and no friction: every tick
// moves all of them, follows the ground under each and runs the collision pass.
struct DemoGame {
    FakePlatform platform;
    GameApp* app = nullptr;
    std::vector<actor*> actors;

    DemoGame()
    {
        static const std::filesystem::path work = std::filesystem::temp_directory_path() / "actortickbench";
        std::filesystem::create_directories(work);
        std::filesystem::current_path(work);
        if (!EngineGlobals::mObjectRegistry)
            CreateEngineServices();
        app = new GameApp(nullptr, 0);
        EngineGlobals::mApplication = app;
        auto* source = new DirFileManager;
        NameSet seen;
        NameSet duplicates;
        source->Scan(TROV_SOURCE_DIR "/content/demo;" TROV_DEMO_DIR "/data", seen, duplicates);
        auto* files = new FileManagerList;
        files->Add(source);
        app->SetFileSystem(files);
        app->mKeyNames = new KeyNameTable;
        app->mButtonNames = new ButtonNameTable;
        app->mConsole = new Console(WindowRect{0, 400, 800, 600}, app->mKeyNames);
        app->mCursor = new MouseCursor;
        app->mScreenStack = new ScreenStack;
        app->mCareer = new Career;
        app->mWindows.AddWindow(app->mCursor);
        app->mWindows.AddWindow(app->mScreenStack);
        app->mWindows.AddWindow(app->mConsole);
        app->OnAppEvent(GameApp::kAppEvent_StartMap, const_cast<char*>("office"), 0);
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
        app->OnAppEvent(GameApp::kAppEvent_MissionEnd, nullptr, 0);
        delete app;
        EngineGlobals::mApplication = nullptr;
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
    Client* client = game.app->mClient;
    int tick = 0;
    long growth = 0;
    for (auto _ : state) {
        // The local client takes what the last tick sent, so the server's sends find room.
        state.PauseTiming();
        EngineGlobals::mObjectRegistry->DispatchMessages();
        if (client)
            client->Update();
        if (++tick % 20 == 0)
            game.Turn();
        state.ResumeTiming();
        const uint32_t before = GetAllocatedBytes();
        GameApp::mGameTime += kTick;
        GameApp::mFrameStep = kTick;
        server->Tick();
        growth += long(GetAllocatedBytes()) - long(before);
    }
    state.counters["actors"] = kActors;
    state.counters["heap growth per tick"] =
        benchmark::Counter(double(growth), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ServerTickOfMovingActorsInTheDemoMap)->Unit(benchmark::kMicrosecond);

}  // namespace
