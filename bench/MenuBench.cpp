// One frame of the demo's main menu, as the window list runs it: the controller's update and
// draw over its current screen (background, buttons, text boxes and the film that plays and
// loops) on the fake 800 x 600 display, then the frame's messages; target 1 ms. And one refresh of
// the debriefing page, every widget reading its menu variable again (the mission report among
// them); target 0.5 ms. Both report the heap blocks they take beside the time.

#include <benchmark/benchmark.h>

#include "HeapBlocks.h"
#include "OfficeGame.h"
#include "engine/DisplayMode.h"
#include "engine/ObjectRegistry.h"
#include "menus/Career.h"
#include "menus/MenuController.h"
#include "menus/MenuMessage.h"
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
        EngineGlobals::mObjectRegistry->DispatchMessages();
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

void BM_DebriefRefresh(benchmark::State& state)
{
    MainMenu menu;
    menu.app->mCareer = new Career;
    menu.app->mCareer->InitMission();
    MissionRecord& record = menu.app->mCareer->StartMissionRecord();
    record.AddCharacter("Petrov", 0, kCharType_Officer, 100);
    record.AddCharacter("guard0", 12, kCharType_Suspect, 60);
    record.AddCharacter("host0", 15, kCharType_Hostage, 100);
    MenuMessage debrief("App", "Debrief", MenuMessage::kType_GoTo);
    menu.menus->HandleMessage(0, &debrief, MenuMessage::kPayloadSize);
    for (int i = 0; i < 10; ++i)
        menu.Frame();
    MenuMessage refresh("None", "DebriefMain", MenuMessage::kType_Refresh);
    long blocks = 0;
    for (auto _ : state) {
        const long before = HeapBlocks();
        menu.menus->HandleMessage(0, &refresh, MenuMessage::kPayloadSize);
        blocks += HeapBlocks() - before;
    }
    state.counters["heap_blocks_per_refresh"] = static_cast<double>(blocks) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DebriefRefresh)->Unit(benchmark::kMicrosecond);

} // namespace
