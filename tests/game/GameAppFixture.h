#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/Runner.h"
#include "game/Console.h"
#include "game/GameApp.h"
#include "game/NameTable.h"
#include "menus/Career.h"
#include "platform/FakePlatform.h"
#include "support/LaunchHurry.h"
#include "support/TempDir.h"
#include "ui/MouseCursor.h"
#include "ui/ScreenStack.h"

// The application with its start-up windows made by hand and a fake clock.
class GameAppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!EngineGlobals::mObjectRegistry) // the services live for the whole test program
            CreateEngineServices();
        UseDemoFiles();
        platform.clock.now = 10000;
        app = new GameApp(nullptr, 0);
        EngineGlobals::mApplication = app;
        app->mKeyNames = new KeyNameTable;
        app->mButtonNames = new ButtonNameTable;
        app->mConsole = new Console(WindowRect{0, 400, 800, 600}, app->mKeyNames);
        app->mCursor = new MouseCursor;
        app->mScreenStack = new ScreenStack;
        app->mCareer = new Career;
        app->mWindows.AddWindow(app->mCursor);
        app->mWindows.AddWindow(app->mScreenStack);
        app->mWindows.AddWindow(app->mConsole);
        GameApp::mGameTime = 0.0f;
    }

    void TearDown() override
    {
        delete app;
        EngineGlobals::mApplication = nullptr;
    }

    // One tick `ms` after the clock's time, which advances with it.
    void TickAfter(uint32_t ms)
    {
        platform.clock.Advance(ms);
        app->Tick(platform.clock.now);
    }

    // Starts the map (application event 4) and hurries through its launch to the running game,
    // 20 ms of the clock a frame.
    void LaunchMap(const char* map)
    {
        app->OnAppEvent(GameApp::kAppEvent_StartMap, const_cast<char*>(map), 0);
        ASSERT_TRUE(HurryLaunch(app, [this] { platform.clock.Advance(20); })) << "the launch of " << map;
    }

    // The program's data come from a private copy of the demo directory, which is also the working
    // directory, so what a game writes stays out of the build tree.
    static void UseDemoFiles()
    {
        static TempDir copy;
        static bool copied = false;
        if (!copied) {
            std::filesystem::copy(TROV_DEMO_DIR, copy.Path(), std::filesystem::copy_options::recursive);
            std::filesystem::current_path(copy.Path());
            copied = true;
        }
        if (EngineGlobals::mFileManagers)
            return;
        auto* files = new FileManagerList;
        files->AddPathsFrom("vedidadu.ini", "Trov3Demo");
        EngineGlobals::mFileManagers = files;
    }

    // The game reads the demo's sources and the built data folder directly, as a modder's
    // directory source would serve them.
    void UseDemoSources()
    {
        auto* source = new DirFileManager;
        NameSet seen;
        NameSet duplicates;
        source->Scan(TROV_SOURCE_DIR "/content/demo;" TROV_DEMO_DIR "/data", seen, duplicates);
        auto* files = new FileManagerList;
        files->Add(source);
        delete EngineGlobals::mFileManagers;
        app->SetFileSystem(files);
    }

    static MessageResult IgnoreMessages(WindowHandle, uint32_t, WParam, LParam) { return 0; }

    // A window of the fake window system with an 800 x 600 client area.
    WindowHandle MakeWindow()
    {
        WindowSystem& windows = GetWindowSystem();
        windows.RegisterWindowClass(WindowClass{"GameAppFixture", &IgnoreMessages, nullptr, 0});
        WindowCreateParams params;
        params.className = "GameAppFixture";
        params.style = kWindowStyle_Popup;
        params.width = 800;
        params.height = 600;
        return windows.CreateAppWindow(params);
    }

    // The fake display in the 800 x 600 2D mode, as the start-up leaves it.
    void UseDisplay()
    {
        app->mWindow = MakeWindow();
        app->mDirectDraw = platform.display.CreateObject(nullptr, app->mWindow);
        app->AddDisplayMode(800, 600, DisplayMode::kAdapter_Primary, 1);
        ASSERT_EQ(app->GEngine::SetVideoMode(800, 600, GEngine::kVideoMode_2D, 1), 1);
    }

    FakePlatform platform;
    GameApp* app = nullptr;
    std::vector<std::string> log;
};

