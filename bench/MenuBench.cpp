// One frame of the demo's main menu, as the window list runs it: the controller's update and
// draw over its current screen (background, buttons, text boxes) on the fake 800 x 600 display.
// Reports the heap blocks a frame takes (the target is none) beside the time (target 0.3 ms).

#include <benchmark/benchmark.h>

#include "HeapBlocks.h"
#include "OfficeGame.h"
#include "engine/DisplayMode.h"
#include "menus/MenuController.h"
#include "platform/FakePlatform.h"

namespace {

MessageResult Ignore(WindowHandle, uint32_t, WParam, LParam) { return 0; }

struct MainMenu {
    MainMenu()
    {
        OfficeWorkFolder("trov_menu_bench");
        if (!EngineGlobals::mObjectRegistry)
            CreateEngineServices();
        EngineGlobals::mClientWidth = 800;
        EngineGlobals::mClientHeight = 600;
        app = new GameApp(nullptr, 0);
        EngineGlobals::mApplication = app;
        auto* source = new DirFileManager;
        NameSet seen, duplicates;
        source->Scan(TROV_SOURCE_DIR "/content/demo;" TROV_DEMO_DIR "/data", seen, duplicates);
        auto* files = new FileManagerList;
        files->Add(source);
        app->SetFileSystem(files);
        platform.windows.RegisterWindowClass(WindowClass{"MenuBench", &Ignore, nullptr, 0});
        WindowCreateParams params;
        params.className = "MenuBench";
        params.style = kWindowStyle_Popup;
        params.width = 800, params.height = 600;
        app->mWindow = platform.windows.CreateAppWindow(params);
        app->mDirectDraw = platform.display.CreateObject(nullptr, app->mWindow);
        app->AddDisplayMode(800, 600, DisplayMode::kAdapter_Primary, 1);
        app->GEngine::SetVideoMode(800, 600, GEngine::kVideoMode_2D, 1);
        menus = new MenuController("Menu.dat");
        menus->Show();
    }
    ~MainMenu()
    {
        delete menus;
        delete app;
        EngineGlobals::mApplication = nullptr;
    }
    void Frame()
    {
        platform.clock.Advance(16);
        menus->Update();
        menus->Draw();
    }

    FakePlatform platform;
    GameApp* app = nullptr;
    MenuController* menus = nullptr;
};

void BM_MainMenuFrame(benchmark::State& state)
{
    MainMenu menu;
    // The first frames load the pictures and make the text boxes' fonts.
    for (int i = 0; i < 10; ++i)
        menu.Frame();
    long blocks = 0;
    for (auto _ : state) {
        const long before = HeapBlocks();
        menu.Frame();
        blocks += HeapBlocks() - before;
    }
    state.counters["heap_blocks_per_frame"] = static_cast<double>(blocks) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);

} // namespace
