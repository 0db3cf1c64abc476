#pragma once

// The demo's "office" started in a game application on the demo sources, for benchmarks that
// measure the running game. Each benchmark works in its own temporary folder.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/ObjectRegistry.h"
#include "engine/Runner.h"
#include "game/Console.h"
#include "game/GameApp.h"
#include "game/NameTable.h"
#include "menus/Career.h"
#include "objects/Client.h"
#include "objects/Server.h"
#include "ui/MouseCursor.h"
#include "ui/ScreenStack.h"
#include "support/LaunchHurry.h"

struct OfficeGameOptions {
    const char* map = "office";
    // Registers further classes before the application exists.
    void (*registerClasses)() = nullptr;
    // Scan the work folder before the demo sources (its files win) or after them.
    bool workFirst = false;
    bool workLast = false;
    // Runs once the application and its consoles exist, before the map starts (a display, say).
    std::function<void(GameApp*)> beforeStart = nullptr;
    // Run between the launch's frames; a fake clock must be advanced here, or the launch waits.
    std::function<void()> launchStep = [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); };
};

// Makes the benchmark's own folder under the temporary directory and makes it current.
inline std::filesystem::path OfficeWorkFolder(const char* workName)
{
    const std::filesystem::path work = std::filesystem::temp_directory_path() / workName;
    std::filesystem::create_directories(work);
    std::filesystem::current_path(work);
    return work;
}

// Starts the map; the caller checks app->mServer, which is null when the map did not start.
inline GameApp* StartOfficeGame(const char* workName, const OfficeGameOptions& options = {})
{
    const std::string work = OfficeWorkFolder(workName).string();
    if (!EngineGlobals::mObjectRegistry)
        CreateEngineServices();
    if (options.registerClasses)
        options.registerClasses();
    auto* app = new GameApp(nullptr, 0);
    EngineGlobals::mApplication = app;
    std::string paths = TROV_SOURCE_DIR "/content/demo;" TROV_DEMO_DIR "/data";
    if (options.workFirst)
        paths = work + ";" + paths;
    if (options.workLast)
        paths += ";" + work;
    auto* source = new DirFileManager;
    NameSet seen;
    NameSet duplicates;
    source->Scan(paths.c_str(), seen, duplicates);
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
    if (options.beforeStart)
        options.beforeStart(app);
    app->OnAppEvent(GameApp::kAppEvent_StartMap, const_cast<char*>(options.map), 0);
    HurryLaunch(app, options.launchStep);
    return app;
}

// The local client takes what the last tick sent, so the server's next sends find room.
inline void DeliverToClient(GameApp* app)
{
    EngineGlobals::mObjectRegistry->DispatchMessages();
    if (app->mClient)
        app->mClient->Update();
}

// One server tick of `step` seconds of game time.
inline void StepServer(Server* server, float step)
{
    GameApp::mGameTime += step;
    GameApp::mFrameStep = step;
    server->Tick();
}

inline void StopOfficeGame(GameApp* app)
{
    app->OnAppEvent(GameApp::kAppEvent_MissionEnd, nullptr, 0);
    delete app;
    EngineGlobals::mApplication = nullptr;
}
