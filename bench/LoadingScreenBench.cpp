// One frame of the loading screen with a slide showing, the progress ring full: the background,
// the slide, the caption and twenty ticks drawn into the fake display's screen sprite
// (target: under 1 ms).

#include <benchmark/benchmark.h>

#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/Runner.h"
#include "game/GameApp.h"
#include "platform/FakePlatform.h"
#include "platform/WindowSystem.h"
#include "ui/LaunchSequence.h"

namespace {

MessageResult Ignore(WindowHandle, uint32_t, WParam, LParam) { return 0; }

void BM_LoadingScreenFrame(benchmark::State& state)
{
    FakePlatform platform;
    if (!EngineGlobals::mObjectRegistry)
        CreateEngineServices();
    auto* app = new GameApp(nullptr, 0);
    EngineGlobals::mApplication = app;
    auto* source = new DirFileManager;
    NameSet seen;
    NameSet duplicates;
    source->Scan(TROV_SOURCE_DIR "/content/demo;" TROV_DEMO_DIR "/data", seen, duplicates);
    auto* files = new FileManagerList;
    files->Add(source);
    app->SetFileSystem(files);
    GetWindowSystem().RegisterWindowClass(WindowClass{"LoadingBench", &Ignore, nullptr, 0});
    WindowCreateParams params;
    params.className = "LoadingBench";
    params.style = kWindowStyle_Popup;
    params.width = 640;
    params.height = 480;
    app->mWindow = GetWindowSystem().CreateAppWindow(params);
    app->mDirectDraw = platform.display.CreateObject(nullptr, app->mWindow);
    app->AddDisplayMode(640, 480, DisplayMode::kAdapter_Primary, 1);
    app->GEngine::SetVideoMode(640, 480, GEngine::kVideoMode_2D, 1);
    app->mMapName = "office";
    platform.clock.now = 10000;
    {
        LaunchSequence launch;
        launch.Show();
        LoadingScreen* loading = launch.GetLoadingScreen();
        loading->Show();
        loading->SetProgress("Building", 0, 100, 1, 1);
        loading->SetShown(100);
        loading->Draw(); // the first slide comes at once and stays for three seconds of the clock
        if (!loading->IsSlideShowing())
            state.SkipWithError("no slide shows");
        for (auto _ : state)
            loading->Draw();
    }
    EngineGlobals::mApplication = nullptr;
    delete app;
}

} // namespace

BENCHMARK(BM_LoadingScreenFrame)->Unit(benchmark::kMicrosecond);
