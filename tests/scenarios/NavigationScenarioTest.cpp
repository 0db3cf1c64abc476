// The real game started from its console on a compiled map of two rooms joined by a doorway,
// with a block too high to step onto across the first: the navigation cells measured from the
// running server's world, and a route searched around the block a slice per game tick, as a
// character's think spreads a long search over frames.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ai/navigation/AINode.h"
#include "ai/navigation/CubeCell.h"
#include "ai/navigation/CubeCellMap.h"
#include "ai/navigation/CubePathFinder.h"
#include "engine/DirFileManager.h"
#include "engine/ObjectRegistry.h"
#include "engine/FileManager.h"
#include "game/Console.h"
#include "game/GameAppFixture.h"
#include "objects/Server.h"
#include "support/TempDir.h"
#include "tools/lib/SceneCompiler.h"

namespace {

// Compiles the scene text below into a map, starts a game on it and checks that navigation cells
// measured from the live world carry a path round an obstacle. The fixture writes the compiled
// scene to a temporary directory, adds that directory to the game's file system, launches the map
// and gives two waypoints to a cell map of its own. The test builds the cells with Init and then
// drives a path finder over them, one slice per tick. The server has to be running before Init,
// and the waypoints have to be set by then, because Init gives them their cells.
constexpr const char* kTwoRooms = R"(
cell a   0 0 0  360 120 360  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell b 368 0 0  608 120 360  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
doorway ab a b 180 64 96
block wall a 60 0 150 300 30 210 texture=hall_wall
entity worldspawn
end
entity cell
  TargetName a
  @cell a
end
entity cell
  TargetName b
  @cell b
end
)";

class NavigationScenario : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        SceneData scene;
        std::string error;
        ASSERT_TRUE(CompileScene(kTwoRooms, scene, error)) << error;
        ASSERT_TRUE(WriteSceneFile((work.Path() / "tworooms.scn").string(), scene));
        auto* source = new DirFileManager;
        NameSet seen;
        NameSet duplicates;
        // The temporary directory has to be in this list beside the demo's content, because
        // tworooms.scn was written only there.
        const std::string paths = work.Path().string() + ";" TROV_SOURCE_DIR "/content/demo;" TROV_DEMO_DIR "/data";
        source->Scan(paths.c_str(), seen, duplicates);
        auto* files = new FileManagerList;
        files->Add(source);
        // The list in use is deleted by hand before the new one is installed, so nothing may open
        // a file between these two lines.
        delete EngineGlobals::mFileManagers;
        app->SetFileSystem(files);
        Run("single tworooms");
        ASSERT_TRUE(HurryLaunch(app, [this] { platform.clock.Advance(20); }));
        for (int i = 0; i < 3; ++i)
            TickAfter(20);
        ASSERT_NE(app->mServer, nullptr);
        // A waypoint on each room's floor.
        waypoints[0].mPoint.FromWorld(30.0f, 0.0f, 30.0f);
        waypoints[1].mPoint.FromWorld(500.0f, 0.0f, 180.0f);
        for (int i = 0; i < 2; ++i)
            waypoints[i].mIndex = uint16_t(i);
        map.SetNodes(waypoints, 2, nullptr, 0);
    }
    void TearDown() override
    {
        Run("stop");
        GameAppFixture::TearDown();
    }
    void Run(const char* line)
    {
        // A command may post messages rather than act at once, so the queue is emptied before the
        // caller looks at the result.
        app->mConsole->Execute(line);
        EngineGlobals::mObjectRegistry->DispatchMessages();
    }
    AIPoint Floor(CubeCell& cell, float x, float z)
    {
        AIPoint p;
        p.FromWorld(x, 0.0f, z);
        EXPECT_TRUE(cell.SnapToStandable(p)) << x << " " << z;
        return p;
    }

    TempDir work;
    // Init writes mCell back into this array, so the array has to outlive the map; declared before
    // it, it is destroyed after it.
    AIWaypoint waypoints[2];
    CubeCellMap map;
};

TEST_F(NavigationScenario, TheRunningWorldsCellsRouteAroundTheBlockASliceATick)
{
    ASSERT_TRUE(map.Init("tworooms"));
    EXPECT_EQ(map.mBuilt, 1);
    ASSERT_EQ(map.mCellCount, 2);
    EXPECT_TRUE(std::filesystem::exists(work.Path() / "tworooms.ccm"));
    EXPECT_EQ(waypoints[0].mCell, 0);
    EXPECT_EQ(waypoints[1].mCell, 1);

    CubeCell& a = *map.GetCell(0);
    const AIPoint from = Floor(a, 180.0f, 60.0f);
    const AIPoint to = Floor(a, 180.0f, 300.0f);
    // Both points have x 180, so the line between them runs from z 60 to z 300, straight across
    // the block at z 150 to 210.
    EXPECT_FALSE(a.CanWalkStraight(from, to));
    CubePathFinder finder(&a);
    int8_t r = finder.Find(&a, from, to, AIPoint(), AIPoint(), nullptr, 0, 0, false);
    int ticks = 0;
    // Search goes on with the same arguments that Find was given. The limit of 10 only ends the
    // loop when the search does not, and the assertion after it then fails.
    for (; r == CubePathFinder::kNotFinished && ticks < 10; ++ticks) {
        TickAfter(100);
        r = finder.Search(&a, from, to, AIPoint(), AIPoint(), nullptr, 0, 0, false);
    }
    ASSERT_EQ(r, CubePathFinder::kFound);
    EXPECT_GT(ticks, 0) << "the search took more than one slice";
    EXPECT_LE(ticks, 2);
    bool aroundAnEnd = false;
    // The room spans x 0 to 360 and the block x 60 to 300, which leaves a gap of 60 at either end.
    // A node at x 30, z 180 passes and sets aroundAnEnd, while one at x 180, z 180 fails. Nodes
    // alone could hide a leg that cuts a corner of the block, so each leg is also tested as a
    // straight walk.
    for (const AIPathNode* n = finder.mPath.mFirst; n != nullptr; n = n->mNext) {
        float x, y, z;
        n->mPoint.ToWorld(&x, &y, &z);
        EXPECT_FALSE(x > 60.0f && x < 300.0f && z > 150.0f && z < 210.0f) << "on the block at " << x << " " << z;
        aroundAnEnd = aroundAnEnd || x < 60.0f || x > 300.0f;
        if (n->mNext != nullptr) {
            EXPECT_TRUE(a.CanWalkStraight(n->mPoint, n->mNext->mPoint)) << x << " " << z;
        }
    }
    EXPECT_TRUE(aroundAnEnd);
    EXPECT_TRUE(finder.mPath.mLast->mPoint.IsSameLoose(to));

    // The other room is its own cell, and a route there does not enter the first.
    CubeCell& b = *map.GetCell(1);
    const AIPoint start = Floor(b, 400.0f, 40.0f);
    const AIPoint end = Floor(b, 580.0f, 320.0f);
    CubePathFinder other(&b);
    // With true as the last argument a single Find call has to give the final answer, with no
    // Search after it.
    EXPECT_EQ(other.Find(&b, start, end, AIPoint(), AIPoint(), nullptr, 0, 0, true), CubePathFinder::kFound);
    EXPECT_EQ(other.Find(&b, start, from, AIPoint(), AIPoint(), nullptr, 0, 0, true), CubePathFinder::kFailed)
        << "a goal outside the cell";
}

} // namespace
