// The menu variables as the screens ask for them: every row of the variable table as a text, and
// the refresh the debriefing screen sends its widgets before each message it handles (targets:
// 50 us for the table, 0.5 ms for the refresh).

#include <benchmark/benchmark.h>

#include "engine/DirFileManager.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/Runner.h"
#include "game/GameApp.h"
#include "menus/Career.h"
#include "menus/MenuMessage.h"
#include "menus/MenuScreen.h"
#include "menus/MenuVariables.h"
#include "objects/ClassRegistrations.h"

namespace {

// The application over the demo's tables and a career made from them, as the menus see it.
class DemoCareer {
public:
    DemoCareer()
    {
        if (!EngineGlobals::mObjectRegistry)
            CreateEngineServices();
        RegisterAllClasses();
        auto* source = new DirFileManager;
        NameSet seen;
        NameSet duplicates;
        source->Scan(TROV_SOURCE_DIR "/content/demo", seen, duplicates);
        // The application owns the file system and deletes it.
        auto* files = new FileManagerList;
        files->Add(source);
        EngineGlobals::mFileManagers = files;
        mApp = new GameApp(nullptr, 0);
        EngineGlobals::mApplication = mApp;
        mApp->mCareer = new Career;
    }
    ~DemoCareer()
    {
        delete mApp->mCareer;
        mApp->mCareer = nullptr;
        delete mApp;
        EngineGlobals::mApplication = nullptr;
    }

private:
    GameApp* mApp = nullptr;
};

void GetVariableTextOverTheTable(benchmark::State& state)
{
    DemoCareer demo;
    MenuVariables vars;
    vars.GetMenuString("none");
    for (auto _ : state)
        for (const MenuVariableRow& row : kMenuVariableRows)
            benchmark::DoNotOptimize(vars.GetVariableText("Leader", row.mName));
}

void DebriefMainRefresh(benchmark::State& state)
{
    DemoCareer demo;
    MenuScreen screen("Menu.dat", "Debrief", nullptr, nullptr);
    screen.Show();
    MenuMessage refresh("None", "None", MenuMessage::kType_Refresh);
    for (auto _ : state)
        screen.HandleMessage(0, &refresh, MenuMessage::kPayloadSize);
}

} // namespace

BENCHMARK(GetVariableTextOverTheTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(DebriefMainRefresh)->Unit(benchmark::kMicrosecond);
