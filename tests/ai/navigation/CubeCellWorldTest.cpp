// The navigation map measured in a running game's server world: a compiled scene of three rooms
// with real `cell` and door entities, blocks, stairs to a mezzanine and a cover wall; the .ccm
// file written beside the scene and read back.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ai/navigation/AINode.h"
#include "ai/navigation/CubeCell.h"
#include "ai/navigation/CubeCellMap.h"
#include "engine/DirFileManager.h"
#include "engine/FileManager.h"
#include "entities/CellEntity.h"
#include "entities/Door.h"
#include "game/EntityServices.h"
#include "game/GameAppFixture.h"
#include "objects/Server.h"
#include "support/FatalCapture.h"
#include "support/TempDir.h"
#include "tools/lib/SceneCompiler.h"

namespace {

// Rooms a and b are 240 x 120 x 240, joined by a 64-unit doorway with a door; c is a two-storey
// room with stairs up to a deck. Two walls pen off the far corner of a.
constexpr const char* kNavMap = R"(
cell a    0 0 0   240 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell b  248 0 0   488 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell c  496 0 0   736 160 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
doorway ab a b 120 64 96
doorway bc b c 200 48 96
block low  a  40 0  40   88 15  88
block tall a  40 0 160   88 24 208
block pen1 a 168 0 176  176 100 240
block pen2 a 168 0 176  240 100 184
block cover b 400 0 40  416 60 200 code=128
stairs flight c 520 20 600 80 +x 54 5
block deck c 600 0 0 736 54 240
solid leaf 242 0 88 246 96 152 texture=door_wood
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
entity cell
  TargetName c
  @cell c
  MultiLevels 1
end
entity door
  TargetName ab_door
  @solid leaf
  Origin 244 0 88
  Origin2 244 0 152
  Origin3 244 96 88
  Thickness 4
  MaxAngle 90
end
)";

class NavWorld : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        SceneData scene;
        std::string error;
        ASSERT_TRUE(CompileScene(kNavMap, scene, error)) << error;
        work.Write("navworld.scn", WriteScene(scene));
        auto* source = new DirFileManager;
        NameSet seen, duplicates;
        const std::string paths = work.Path().string() + ";" TROV_SOURCE_DIR "/content/demo;" TROV_DEMO_DIR "/data";
        source->Scan(paths.c_str(), seen, duplicates);
        auto* files = new FileManagerList;
        files->Add(source);
        delete EngineGlobals::mFileManagers;
        app->SetFileSystem(files);
        LaunchMap("navworld");
        ASSERT_NE(app->mServer, nullptr);
        TickAfter(20);
        // A waypoint standing on the floor of each room, then on the low block and on the deck:
        // the route search reaches a raised floor only where its cube route can be walked, so
        // the cover validation keeps those from their own waypoints.
        waypoints[0].mPoint = AIPoint(80, 11, 40);
        waypoints[1].mPoint = AIPoint(360, 11, 140);
        waypoints[2].mPoint = AIPoint(240, 11, 40);
        waypoints[3].mPoint = AIPoint(36, 28, 36);
        waypoints[4].mPoint = AIPoint(453, 54, 80);
        for (int i = 0; i < kWaypoints; ++i)
            waypoints[i].mIndex = uint16_t(i);
        map.SetNodes(waypoints, kWaypoints, nullptr, 0);
    }
    void TearDown() override
    {
        app->StopGame();
        GameAppFixture::TearDown();
    }
    void Rescan()
    {
        auto* source = new DirFileManager;
        NameSet seen, duplicates;
        const std::string paths = work.Path().string() + ";" TROV_DEMO_DIR "/data";
        source->Scan(paths.c_str(), seen, duplicates);
        EngineGlobals::mFileManagers->Add(source);
    }
    CubeCell& Cell(int i) { return *map.GetCell(i); }
    // The cube of a cell at grid coordinates.
    Cube& At(int cell, int gx, int gy, int gz) { return *Cell(cell).GetCube(Cell(cell).CubeIndexOf(gx, gy, gz)); }

    static constexpr int kWaypoints = 5;
    TempDir work;
    AIWaypoint waypoints[kWaypoints + 1];
    CubeCellMap map;
};

TEST_F(NavWorld, TheRoomsBecomeSevenBySevenCubesStandableOnTheFloorAndInTheDoorway)
{
    ASSERT_TRUE(map.Init("navworld"));
    EXPECT_EQ(map.mBuilt, 1);
    ASSERT_EQ(map.mCellCount, 3);
    for (int i : {0, 1}) {
        EXPECT_EQ(Cell(i).mSizeX, 7);
        EXPECT_EQ(Cell(i).mSizeY, 1);
        EXPECT_EQ(Cell(i).mSizeZ, 7);
    }
    EXPECT_EQ(Cell(2).mSizeY, 3) << "the two-storey room";

    const Cube& middle = At(0, 3, 0, 3);
    EXPECT_TRUE(middle.IsStandable(8));
    EXPECT_EQ(middle.mFloorHeight[8], 0);
    // The doorway's passage (world x 240 to 248) lies under sub-square 2 of the last column.
    const Cube& doorway = At(0, 6, 0, 3);
    EXPECT_TRUE(doorway.IsStandable(2));
    EXPECT_EQ(doorway.mFloorHeight[2], 0);
    // Against the west wall the fitted body is pushed off its sub-square.
    EXPECT_FALSE(At(0, 0, 0, 3).IsStandable(6));
    EXPECT_TRUE(At(0, 0, 0, 3).IsStandable(2));
    // The waypoints were filed in their rooms.
    EXPECT_EQ(Cell(0).mWaypointCount, 2);
    EXPECT_EQ(waypoints[2].mCell, 1);
    EXPECT_EQ(map.FindCellIndex({120, 30, 120}), 0);
    EXPECT_EQ(map.FindCellIndex({120, 30, 500}), -1);
    int16_t cellIndex = -2;
    int32_t cube = -2;
    map.GetCellAndCube(AIPoint(200, 20, 80), &cellIndex, &cube);
    EXPECT_EQ(cellIndex, 1);
    EXPECT_EQ(cube, Cell(1).CubeIndexOfPoint(AIPoint(200, 20, 80)));
    EXPECT_EQ(map.FindCellOfRoom(FindEntity("cell", "c")), 2);
}

TEST_F(NavWorld, TheOpenLeafMakesTheSubSquaresBesideItUnusable)
{
    ASSERT_TRUE(map.Init("navworld"));
    door* d = AsDoor(FindEntity("door", "ab_door"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mState.Get(), door::kDoorState_Closed) << "closed again after the build";

    // The same build with a door that the AI's door test ignores (spawn flag 64): what it gains
    // lies beside the open leaf, within the leaf's length of the hinge.
    d->mFlags = d->mFlags.Get() | 64;
    for (AIWaypoint& w : waypoints)
        w.mCell = -1;
    CubeCellMap ignored;
    ignored.SetNodes(waypoints, kWaypoints, nullptr, 0);
    ASSERT_TRUE(ignored.Init("navworld"));
    int gained = 0;
    for (int cell : {0, 1}) {
        for (int32_t k = 0; k < Cell(cell).mCubeCount; ++k) {
            const Cube& with = *Cell(cell).GetCube(k);
            const Cube& without = *ignored.GetCell(cell)->GetCube(k);
            for (int s = 0; s < Cube::kSubSquares; ++s) {
                EXPECT_FALSE(with.IsStandable(s) && !without.IsStandable(s));
                if (with.IsStandable(s) || !without.IsStandable(s))
                    continue;
                ++gained;
                Vector3 w;
                without.SubSquarePoint(s).ToWorld(&w.x, &w.y, &w.z);
                EXPECT_LT(std::hypot(w.x - 244.0f, w.z - 88.0f), 64.0f + 24.0f) << w.x << " " << w.z;
            }
        }
    }
    EXPECT_GT(gained, 0);
}

TEST_F(NavWorld, ABlock15HighIsSteppedOntoAnd24HighIsNot)
{
    ASSERT_TRUE(map.Init("navworld"));
    CubeCell& a = Cell(0);
    // The stand points on the blocks: 10 and 16 AI units above the floor. Nothing reaches the
    // tall block's top, so the cover validation takes it away.
    EXPECT_TRUE(At(0, 1, 0, 1).IsStandable(8));
    EXPECT_EQ(At(0, 1, 0, 1).mFloorHeight[8], 10);
    EXPECT_FALSE(At(0, 1, 0, 5).IsStandable(8));
    EXPECT_EQ(At(0, 1, 0, 5).mFloorHeight[8], 16);
    EXPECT_EQ(At(0, 1, 0, 5).mFitHeight[8], 16);
    int ontoLow = 0, ontoTall = 0;
    for (int32_t k = 0; k < a.mCubeCount; ++k) {
        const Cube& c = *a.GetCube(k);
        for (int s = 0; s < Cube::kSubSquares; ++s) {
            if (!c.IsStandable(s) || c.mFloorHeight[s] != 0)
                continue;
            for (int d = 0; d < 8; ++d) {
                int t = -1;
                const Cube* n = a.GetCube(a.NextSubSquare(c, s, AIHeading(d, 1), &t));
                if (!n || !n->IsStandable(t) || !c.CanMove(s, d))
                    continue;
                ontoLow += n->mFloorHeight[t] == 10;
                ontoTall += n->mFloorHeight[t] == 16;
            }
        }
    }
    EXPECT_GT(ontoLow, 0);
    EXPECT_EQ(ontoTall, 0);
}

TEST_F(NavWorld, StairsToTheDeckGiveUpAndDownMovesAndTheCoverWallRatesItsSide)
{
    ASSERT_TRUE(map.Init("navworld"));
    CubeCell& c = Cell(2);
    int up = 0, down = 0;
    for (int32_t k = 0; k < c.mCubeCount; ++k)
        for (int d = 0; d < 8; ++d) {
            up += c.GetCube(k)->CanMoveUp(d, Cube::kAnySubSquare);
            down += c.GetCube(k)->CanMoveDown(d, Cube::kAnySubSquare);
        }
    EXPECT_GT(up, 0);
    EXPECT_GT(down, 0);
    // The deck is the upper storey's floor; the lower storey under it stands nobody.
    EXPECT_TRUE(At(2, 5, 1, 3).IsStandable(8));
    EXPECT_EQ(At(2, 5, 1, 3).mFloorHeight[8], 0);
    EXPECT_FALSE(At(2, 5, 0, 3).IsStandable(Cube::kAnySubSquare));

    // In room b the cube west of the cover wall is covered looking east, not looking south at
    // a plain wall.
    int flag = 0;
    EXPECT_GT(At(1, 3, 0, 2).mExposure.Get(AIHeading(2, 1), &flag), 0);
    EXPECT_EQ(At(1, 3, 0, 0).mExposure.Get(AIHeading(4, 1), &flag), 0);
}

TEST_F(NavWorld, AWalledOffCornerIsPrunedUnlessAWaypointStandsInIt)
{
    ASSERT_TRUE(map.Init("navworld"));
    for (AIWaypoint& w : waypoints)
        w.mCell = -1;
    waypoints[kWaypoints].mPoint = AIPoint(139, 11, 141);
    waypoints[kWaypoints].mIndex = kWaypoints;
    CubeCellMap penned;
    penned.SetNodes(waypoints, kWaypoints + 1, nullptr, 0);
    ASSERT_TRUE(penned.Init("navworld"));
    ASSERT_EQ(waypoints[kWaypoints].mCell, 0);

    // Inside the pen (world x 176..240, z 184..240) the floor is measured alike in both maps;
    // only the waypoint inside keeps it, with its moves.
    int measured = 0, kept = 0, prunedWithMoves = 0, keptWithMoves = 0;
    for (int32_t k = 0; k < Cell(0).mCubeCount; ++k) {
        const Cube& pruned = *Cell(0).GetCube(k);
        const Cube& inside = *penned.GetCell(0)->GetCube(k);
        for (int s = 0; s < Cube::kSubSquares; ++s) {
            Vector3 w;
            pruned.SubSquarePoint(s).ToWorld(&w.x, &w.y, &w.z);
            if (w.x < 176.0f || w.z < 184.0f || pruned.mFloorHeight[s] != 0 || pruned.mFitHeight[s] != 0)
                continue;
            ++measured;
            EXPECT_FALSE(pruned.IsStandable(s)) << w.x << " " << w.z;
            kept += inside.IsStandable(s);
            prunedWithMoves += pruned.mMoves[s] != 0;
            keptWithMoves += inside.mMoves[s] != 0;
        }
    }
    EXPECT_GT(measured, 1);
    EXPECT_EQ(kept, measured);
    EXPECT_EQ(prunedWithMoves, 0) << "the transitions were recomputed";
    EXPECT_EQ(keptWithMoves, measured);
    // Outside the pen both maps keep the same floor.
    EXPECT_TRUE(At(0, 3, 0, 3).IsStandable(8));
    EXPECT_TRUE(penned.GetCell(0)->GetCube(Cell(0).CubeIndexOf(3, 0, 3))->IsStandable(8));
}

TEST_F(NavWorld, APointIsVisibleInItsCellFromTheSameCellAlongTheDirectionOrBesideIt)
{
    ASSERT_TRUE(map.Init("navworld"));
    // Room a's middle, 10 above the floor, from points at the same height; the tall block
    // (16 high) stands between the middle and the room's north-west.
    const AIPoint middle(80, 10, 80);
    const struct {
        AIPoint from;
        int direction;
        int flag;
        bool visible;
        const char* what;
    } cases[] = {
        {AIPoint(12, 10, 80), 2, 1, true, "along +x"},
        {AIPoint(12, 10, 80), 1, 1, true, "beside, one turn left"},
        {AIPoint(12, 10, 80), 3, 1, true, "beside, one turn right"},
        {AIPoint(12, 10, 80), 0, 1, false, "two turns off"},
        {AIPoint(12, 10, 80), 6, 1, false, "the opposite way"},
        {AIPoint(80, 10, 12), 0, 1, true, "along +z, from the south wall"},
        {AIPoint(40, 10, 150), 3, 1, false, "through the tall block"},
        {AIPoint(200, 10, 80), 6, 1, false, "from another cell"},
        {AIPoint(80, 10, 500), 4, 1, false, "from no cell"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AIPoint::IsVisibleInSameCell(map, middle, c.from, c.direction, c.flag), c.visible) << c.what;
    // A point in no cube of its cell, or in no cell, is seen from nowhere.
    EXPECT_FALSE(AIPoint::IsVisibleInSameCell(map, AIPoint(80, 10, 400), AIPoint(80, 10, 300), 0, 1));
    EXPECT_FALSE(AIPoint::IsVisibleInSameCell(map, AIPoint(), AIPoint(12, 10, 80), 2, 1));
}

TEST_F(NavWorld, TheWrittenFileIsReadBackAndAFileOfAnotherSizeIsOutOfSync)
{
    ASSERT_TRUE(map.Init("navworld"));
    const std::string path = work / "navworld.ccm";
    const std::vector<uint8_t> file = ReadWholeFile(path);
    int32_t cubes = 0;
    for (int i = 0; i < map.mCellCount; ++i)
        cubes += Cell(i).mCubeCount;
    ASSERT_EQ(file.size(), size_t(cubes) * Cube::kRecordSize + 4);
    EXPECT_EQ(file[file.size() - 4], 0x8F);
    EXPECT_EQ(file[file.size() - 1], 0x39);

    Rescan();
    for (AIWaypoint& w : waypoints)
        w.mCell = -1;
    CubeCellMap again;
    again.SetNodes(waypoints, kWaypoints, nullptr, 0);
    ASSERT_TRUE(again.Init("navworld"));
    EXPECT_EQ(again.mBuilt, 0);
    for (int i = 0; i < map.mCellCount; ++i)
        for (int32_t k = 0; k < Cell(i).mCubeCount; ++k) {
            uint8_t a[Cube::kRecordSize], b[Cube::kRecordSize];
            Cell(i).GetCube(k)->EncodeRecord(a);
            again.GetCell(i)->GetCube(k)->EncodeRecord(b);
            ASSERT_EQ(0, std::memcmp(a, b, sizeof a)) << "cell " << i << " cube " << k;
        }

    // One record short: the marker is not at its place.
    std::vector<uint8_t> shorter(file.begin() + Cube::kRecordSize, file.end());
    work.Write("navworld.ccm", shorter);
    Rescan();
    CubeCellMap stale;
    EXPECT_FALSE(stale.Init("navworld"));
    ASSERT_FALSE(platform.messageBoxes.boxes.empty());
    EXPECT_EQ(platform.messageBoxes.boxes.back().text,
              "Cube Cell Map navworld is out of sync with the .scn file.  AI Not Initialized.");
}

TEST_F(NavWorld, ACellWithoutWaypointsLosesItsCubesAndAnOversizedRoomIsFatal)
{
    map.SetNodes(waypoints, 2, nullptr, 0);
    EXPECT_EQ(CaptureFatal([&] { map.Init("navworld"); }),
              "Cell b has no usable cubes.  Place a waypoint in cell or mark as unoccupiable.");

    cell* room = AsCell(FindEntity("cell", "a"));
    ASSERT_NE(room, nullptr);
    const struct {
        Vector3 far;
        const char* fatal;
    } sizes[] = {
        {{1e6f, 100.0f, 1e6f}, "Cell a is too large for the navigation map: 27778 x 1 x 27778 cubes."},
        {{1.44e6f, 100.0f, 240.0f}, "Cell a is too large for the navigation map: 40001 x 1 x 7 cubes."},
    };
    for (const auto& c : sizes) {
        room->mBoundBox2 = c.far;
        CubeCell huge;
        EXPECT_EQ(CaptureFatal([&] { huge.CountCubes(room); }), c.fatal);
    }
}

TEST_F(NavWorld, The101stKeptCellIsFatal)
{
    // Cell entities of no world cell keep their bounds at the origin, and so take part.
    for (int i = 0; i < 98; ++i) {
        const std::string name = "TargetName=extra" + std::to_string(i);
        const char* keys[] = {name.c_str()};
        ASSERT_NE(CreateEntity("cell", keys, 1), nullptr);
    }
    EXPECT_EQ(CaptureFatal([&] { map.Init("navworld"); }), "Too many cells in this map.  Max is 100");
}

} // namespace
