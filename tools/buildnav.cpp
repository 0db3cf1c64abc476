// buildnav DEMO MAP DEBUGTEXT: builds the navigation map "MAP.ccm" of an assembled demo directory
// with the game itself, headless: "single MAP", frames until the map has spawned, the console
// line "ai build", frames until the AI director exists, the director's checks "ent AI checknodes"
// and "ent AI checkpaths", "quit". The map is written where the game writes it, beside the scene
// in DEMO/data; the director's dump (AIDebug.txt) is moved to DEBUGTEXT. Fails on a fatal error
// of the game, when no director appears, when the written file does not hold the built map, or
// when a check reports a waypoint, threat, cell or cube that does not reach where it should.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "ai/AI_Entity.h"
#include "ai/navigation/AIDebugLog.h"
#include "ai/navigation/Cube.h"
#include "ai/navigation/CubeCell.h"
#include "engine/Runner.h"
#include "ui/LaunchSequence.h"
#include "game/Console.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/GameMain.h"
#include "platform/Input.h"
#include "platform/ModuleResources.h"
#include "platform/VirtualKeys.h"

namespace {

// Frames the map and the director may take to appear.
constexpr int kMaxFramesToSpawn = 600;
constexpr int kMaxFramesToDirector = 100;
// Frames after a check's console line, for the server to take it.
constexpr int kFramesPerCheck = 10;

std::string gMap;
// The cubes of the built map; -1 while no director was built.
long long gBuiltCubes = -1;
bool gTimedOut = false;
// The checks' failure texts the game traced.
std::vector<std::string> gFailures;

void KeepFailure(const char* text)
{
    static const char* const kFailures[] = {"could not path", "Could not path", "has no valid", "is not in valid cell",
                                            "is not contained in a valid cell", "Could not find path"};
    for (const char* failure : kFailures)
        if (std::string(text).find(failure) != std::string::npos) {
            gFailures.push_back(text);
            return;
        }
}

// The input of the running game, with Escape held: the key that leaves the exit screen once its
// picture has shown for its least time.
class EscapeHeldInput : public InputSystem {
public:
    explicit EscapeHeldInput(InputSystem& input) : mInput(input) {}
    WindowPoint GetCursorPos() override { return mInput.GetCursorPos(); }
    void SetCursorPos(int x, int y) override { mInput.SetCursorPos(x, y); }
    int ShowCursor(bool show) override { return mInput.ShowCursor(show); }
    int16_t GetAsyncKeyState(int key) override
    {
        return key == kVirtualKey_Escape ? int16_t(0x8000) : mInput.GetAsyncKeyState(key);
    }
    uint16_t GetKeyboardLanguage() override { return mInput.GetKeyboardLanguage(); }

private:
    InputSystem& mInput;
};

// The game, with its console driven from the frame loop as a player would type.
class NavBuildApp : public GameApp {
public:
    using GameApp::GameApp;

    void Tick(uint32_t now) override
    {
        GameApp::Tick(now);
        ++mFrames;
        switch (mStep) {
        case 0:
            Type(("single " + gMap).c_str());
            break;
        case 1:
            if (mLaunchSequence) {
                // Hurried through as a player would, with Escape.
                mLaunchSequence->OnKeyDown(LaunchSequence::kKey_Escape, 0);
                mFrames = 0;
            } else if (mServer && EntityIterator().NextOfClass("cell"))
                Type("ai build");
            else if (mFrames > kMaxFramesToSpawn)
                GiveUp();
            break;
        case 2:
            if (gAIEntity && FindEntity("AI_Entity", "AI")) {
                gBuiltCubes = gAIEntity->mMap.mBuilt ? CountCubes(gAIEntity->mMap) : -1;
                Type("ent AI checknodes");
            } else if (mFrames > kMaxFramesToDirector) {
                GiveUp();
            }
            break;
        case 3:
            if (mFrames > kFramesPerCheck)
                Type("ent AI checkpaths");
            break;
        case 4:
            if (mFrames > kFramesPerCheck)
                Quit();
            break;
        default:
            break;
        }
    }

private:
    void Type(const char* line)
    {
        if (mConsole)
            mConsole->Execute(line);
        ++mStep;
        mFrames = 0;
    }
    void GiveUp()
    {
        gTimedOut = true;
        Quit();
    }
    void Quit()
    {
        static EscapeHeldInput leaving(GetInput());
        SetInput(&leaving);
        mStep = kDone;
        if (mConsole)
            mConsole->Execute("quit");
    }
    static long long CountCubes(const CubeCellMap& map)
    {
        long long cubes = 0;
        for (int i = 0; i < map.mCellCount; ++i)
            cubes += map.GetCell(i)->mCubeCount;
        return cubes;
    }

    static constexpr int kDone = 5;
    int mStep = 0;
    int mFrames = 0;
};

GEngine* CreateNavBuildApp(char** arguments, int count) { return new NavBuildApp(arguments, count); }

void UsePrivateDirectories(const std::filesystem::path& root)
{
    std::error_code error;
    for (const char* name : {"run", "tmp", "data"})
        std::filesystem::create_directories(root / name, error);
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: buildnav DEMO MAP DEBUGTEXT\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path demo = fs::absolute(argv[1]);
    const fs::path debugText = fs::absolute(argv[3]);
    gMap = argv[2];
    const fs::path written = demo / "data" / (gMap + ".ccm");
    std::error_code error;
    fs::remove(written, error);
    UsePrivateDirectories(debugText.parent_path() / "buildnav-run");
    fs::current_path(demo, error);
    if (error) {
        std::fprintf(stderr, "buildnav: no demo directory %s\n", demo.c_str());
        return 1;
    }

    // What the game writes besides the map (its preferences at start) does not ship.
    std::set<fs::path> before;
    for (const auto& entry : fs::recursive_directory_iterator(demo, error))
        before.insert(entry.path());

    SetDebugTraceHook(&KeepFailure);
    SetStringResource(GameApp::kTitleId, "Trov3Demo");
    const char* commandLine = "-window";
    ReadEntrySwitches(commandLine);
    RunApplication(nullptr, nullptr, commandLine, 0, &CreateNavBuildApp, 0, 0, GameApp::kTitleId, GameApp::kIconId,
                   GameApp::kWindowClassName);
    ShutdownApplication();

    fs::rename(demo / AIDebugLog::kFileName, debugText, error);
    std::vector<fs::path> made;
    for (const auto& entry : fs::recursive_directory_iterator(demo, error))
        if (!before.count(entry.path()) && entry.path() != written)
            made.push_back(entry.path());
    for (const fs::path& path : made)
        fs::remove_all(path, error);
    if (gTimedOut || gBuiltCubes < 0) {
        std::fprintf(stderr, "buildnav: the AI director of %s was not built\n", gMap.c_str());
        return 1;
    }
    for (const std::string& failure : gFailures)
        std::fprintf(stderr, "buildnav: %s\n", failure.c_str());
    if (!gFailures.empty()) {
        std::fprintf(stderr, "buildnav: the checks of %s failed\n", gMap.c_str());
        fs::remove(written, error);
        return 1;
    }
    const auto size = fs::file_size(written, error);
    if (error || size != uint64_t(gBuiltCubes) * Cube::kRecordSize + 4) {
        std::fprintf(stderr, "buildnav: %s does not hold the %lld cubes built\n", written.c_str(), gBuiltCubes);
        return 1;
    }
    return 0;
}
