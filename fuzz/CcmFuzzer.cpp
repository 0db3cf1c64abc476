// A navigation map file as the AI director's map reads it for a small fixed scene (a flat room and
// a two-storey one), then the map's lookups, a route search in each cell and the dump.

#include <filesystem>
#include <fstream>
#include <string>

#include "ai/navigation/AIDebugLog.h"
#include "ai/navigation/AINode.h"
#include "ai/navigation/CubeCell.h"
#include "ai/navigation/CubeCellMap.h"
#include "ai/navigation/CubePathFinder.h"
#include "bench/OfficeGame.h"
#include "fuzz/FuzzSupport.h"
#include "platform/FakePlatform.h"
#include "tools/lib/SceneCompiler.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kWorkName = "trov3-fuzz-ccm";
constexpr const char* kScene = "ccmfuzz";

// 3 x 1 x 3 cubes and 3 x 3 x 3 cubes.
constexpr const char* kRooms = R"(
cell flat   0 0 0    96  80 96  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell tall 104 0 0   200 120 96  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
doorway ft flat tall 48 32 64
block deck tall 152 0 0 200 54 96
entity worldspawn
end
entity cell
  TargetName flat
  @cell flat
end
entity cell
  TargetName tall
  @cell tall
  MultiLevels 1
end
)";

// Holds what all inputs share: the running game, the path each input is written to, and the
// waypoints. The launch step captures this object's address, so it must not be moved.
struct CcmFuzz {
    FakePlatform platform;
    GameApp* app = nullptr;
    std::string file;
    AIWaypoint waypoints[2];

    CcmFuzz()
    {
        const fs::path work = fs::temp_directory_path() / kWorkName;
        fs::create_directories(work);
        SceneData scene;
        std::string error;
        // Leaving here keeps app null, and every input then returns at once.
        if (!CompileScene(kRooms, scene, error) || !WriteSceneFile((work / (std::string(kScene) + ".scn")).string(), scene))
            return;
        // The folder's index must name the map file before any input is written to it.
        file = (work / (std::string(kScene) + ".ccm")).string();
        std::ofstream(file, std::ios::binary).put('\0');
        OfficeGameOptions options;
        options.map = kScene;
        options.workFirst = true;
        options.launchStep = [this] { platform.clock.Advance(100); };
        RunReader([&] { app = StartOfficeGame(kWorkName, options); });
        // Both points lie in the flat room, whose x runs from 0 to 96.
        waypoints[0].mPoint = AIPoint(32, 8, 32);
        waypoints[1].mPoint = AIPoint(80, 8, 32);
    }
};

void Probe(CubeCellMap& map)
{
    // The points cover both rooms and places outside them: (120, 44, 32) is in the tall room,
    // (-30, 500, 9) is outside both, and (80, 90, 10) is above the flat room's ceiling at 80.
    const AIPoint points[] = {AIPoint(32, 8, 32), AIPoint(80, 8, 32),    AIPoint(120, 44, 32),
                              AIPoint(66, 8, 60), AIPoint(-30, 500, 9), AIPoint(80, 90, 10)};
    for (const AIPoint& p : points) {
        int16_t cellIndex;
        int32_t cube;
        map.GetCellAndCube(p, &cellIndex, &cube);
        AIPoint q = points[1];
        map.FindCube(p, q);
        map.IsNearDoorwayWaypoint(p);
        for (int i = 0; i < map.mCellCount; ++i) {
            CubeCell& c = *map.GetCell(i);
            AIPoint r = p;
            c.FindNearestStandable(r);
            // Set back to p so the second search starts from the same point even if the first
            // moved r.
            r = p;
            c.SnapToStandable(r);
            c.NearestVisibleWaypoint(p);
        }
    }
    for (int i = 0; i < map.mCellCount; ++i) {
        CubeCell& c = *map.GetCell(i);
        CubePathFinder finder(&c);
        // The index 2 + i fits the six points for up to four cells; the scene has two, giving
        // searches from point 0 to 2 and from 1 to 3.
        finder.Find(&c, points[i], points[2 + i], points[3], AIPoint(), nullptr, 1, 0, true);
    }
    AIDebugLog::Open();
    map.DumpAll(0);
    map.DumpAll(1);
    AIDebugLog::Close();
}

CcmFuzz* GetFuzz()
{
    // Built on the first call and never deleted, so no destructor takes the game down at exit.
    static CcmFuzz* fuzz = new CcmFuzz;
    return fuzz;
}

} // namespace

// The game starts here, before libFuzzer times each input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    GetFuzz();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CcmFuzz* fuzz = GetFuzz();
    if (!fuzz->app || !fuzz->app->mServer)
        return 0;
    // The temporary stream closes at the end of the statement, so the whole input is on disk
    // before Init reads it. Truncating keeps the tail of a longer earlier input out.
    std::ofstream(fuzz->file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    // The waypoints outlive the input, so a cell index left from the last map is cleared to make
    // each run start alike.
    for (AIWaypoint& w : fuzz->waypoints)
        w.mCell = -1;
    // A new map for each input, so no cells carry over from the one before.
    CubeCellMap map;
    map.SetNodes(fuzz->waypoints, 2, nullptr, 0);
    RunReader([&] {
        if (map.Init(kScene))
            Probe(map);
    });
    // Boxes recorded by the fake platform would otherwise pile up over a long run.
    fuzz->platform.messageBoxes.boxes.clear();
    return 0;
}
