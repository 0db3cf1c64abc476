// The navigation map in a running game's server world: the .ccm file it writes and reads (its
// size, where it goes, what a build leaves of the doors, a cancelled or failed write, damaged
// files), and its cell, waypoint and room queries and dump.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ai/AIParameters.h"
#include "ai/navigation/AIDebugLog.h"
#include "ai/navigation/AINode.h"
#include "ai/navigation/CubeCell.h"
#include "ai/navigation/CubeCellMap.h"
#include "engine/DirFileManager.h"
#include "engine/FileManager.h"
#include "engine/MathUtils.h"
#include "engine/ZipFileManager.h"
#include "entities/CellEntity.h"
#include "entities/Door.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/GameAppFixture.h"
#include "objects/Server.h"
#include "support/TempDir.h"
#include "tools/lib/SceneCompiler.h"
#include "tools/lib/ZipWriter.h"

namespace {

namespace fs = std::filesystem;

// Two rooms of 240 x 120 x 240 joined by a doorway with a shut door; in b a locked door and an
// open one stand free.
constexpr const char* kTwoRooms = R"(
cell a    0 0 0   240 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell b  248 0 0   488 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
doorway ab a b 120 64 96
solid leaf 242 0 88 246 96 152 texture=door_wood
solid lockedleaf 440 0 20 444 96 68 texture=door_wood
solid openleaf 440 0 160 444 96 208 texture=door_wood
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
entity door
  TargetName shut
  @solid leaf
  Origin 244 0 88
  Origin2 244 0 152
  Origin3 244 96 88
  Thickness 4
  MaxAngle 90
end
entity door
  TargetName locked
  @solid lockedleaf
  Origin 442 0 20
  Origin2 442 0 68
  Origin3 442 96 20
  Thickness 4
  MaxAngle 90
  spawnflags 2
end
entity door
  TargetName open
  @solid openleaf
  Origin 442 0 160
  Origin2 442 0 208
  Origin3 442 96 160
  Thickness 4
  MaxAngle 90
  spawnflags 1
end
)";

// Two cubes per side of 7 in each room, one level: 98 records and the marker.
constexpr size_t kTwoRoomsFileSize = 7060;

// A file that is missing or cannot be opened gives an empty vector, because the iterator of a
// failed stream is at its end at once. Callers therefore notice it in their size or content check.
// Binary mode keeps the bytes as they are on disk.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Start compiles the rooms into the work folder, makes that folder the first file source, launches
// the map and places the two waypoints. InitMap then hands the records to a map and runs its Init,
// which either builds and writes rooms.ccm or reads the one it finds. The waypoints and the threat
// belong to the fixture, and the maps work on these same objects, so changing a link after Init
// changes the answers of a map.
class CcmWorld : public GameAppFixture {
protected:
    // The game is stopped while the app is still whole, before the base class takes it down.
    // mServer is null when a launch failed or none was made, and then there is nothing to stop.
    void TearDown() override
    {
        if (app->mServer)
            app->StopGame();
        GameAppFixture::TearDown();
    }
    // Compiles the rooms (with "MultiLevels" added to both when given) as "rooms.scn" and starts
    // them; the scene's folder is the first source.
    void Start(const std::string& extraKeys = "")
    {
        std::string description = kTwoRooms;
        if (!extraKeys.empty())
            for (const char* room : {"  @cell a\n", "  @cell b\n"}) {
                // The search string with its @ and line end matches the entity's own line, not the
                // room's geometry line, which starts with "cell a" and no @. The keys go in
                // directly after it and so stay inside that entity's block, before its end.
                const size_t at = description.find(room) + std::strlen(room);
                description.insert(at, extraKeys + "\n");
            }
        SceneData scene;
        std::string error;
        ASSERT_TRUE(CompileScene(description, scene, error)) << error;
        work.Write("rooms.scn", WriteScene(scene));
        UseSources(Folders(work.Path().string()));
        StartRooms();
    }
    void StartRooms()
    {
        // The launch has to follow UseSources, since the scene is looked up by name in the sources
        // set there.
        LaunchMap("rooms");
        ASSERT_NE(app->mServer, nullptr);
        TickAfter(20);
        // Points are in AI units, one of which is 1.5 world units. So (80, 11, 40) is world 120,
        // 16.5, 60, halfway along x in room a, and (240, 11, 40) is world 360, 16.5, 60, inside
        // room b, which starts at x 248.
        waypoints[0].mPoint = AIPoint(80, 11, 40);
        waypoints[1].mPoint = AIPoint(240, 11, 40);
        ResetRecords();
    }
    // The folder, then the demo's sources.
    static DirFileManager* Folders(const std::string& first)
    {
        auto* source = new DirFileManager;
        NameSet seen, duplicates;
        const std::string paths = first + ";" TROV_SOURCE_DIR "/content/demo;" TROV_DEMO_DIR "/data";
        source->Scan(paths.c_str(), seen, duplicates);
        return source;
    }
    // The order of the arguments is the order in which the sources are asked. The current list is
    // deleted before the app is given the new one, so no pointer to the old list may be kept
    // across this call.
    void UseSources(FileManager* first, FileManager* second = nullptr)
    {
        auto* files = new FileManagerList;
        files->Add(first);
        if (second)
            files->Add(second);
        delete EngineGlobals::mFileManagers;
        app->SetFileSystem(files);
    }
    // A later source that indexes the files written since.
    void Rescan()
    {
        auto* source = new DirFileManager;
        NameSet seen, duplicates;
        source->Scan(work.Path().string().c_str(), seen, duplicates);
        EngineGlobals::mFileManagers->Add(source);
    }
    // The records as the director hands them over before each map's start.
    void ResetRecords()
    {
        for (AIWaypoint& w : waypoints)
            w.mCell = -1;
        threat.mCell = -1;
    }
    bool InitMap(CubeCellMap& map)
    {
        // A test may initialise several maps over the same records, so the cell numbers an earlier
        // map may have left are cleared first. The nodes must be set before Init, which sorts them
        // into cells.
        ResetRecords();
        map.SetNodes(waypoints, 2, &threat, 1);
        return map.Init("rooms");
    }
    door* Door(const char* name) { return AsDoor(FindEntity("door", name)); }
    std::string CcmPath() { return work / "rooms.ccm"; }

    TempDir work;
    AIWaypoint waypoints[2];
    AIThreat threat;
};

TEST_F(CcmWorld, TwoRoomsWriteTheirRecordsAndMarkerBesideTheSceneAndReloadThem)
{
    Start();
    CubeCellMap built;
    ASSERT_TRUE(InitMap(built));
    EXPECT_EQ(built.mBuilt, 1);
    // The size follows from the grid: 7 x 7 cubes in each of two rooms are 98 records of 72 bytes,
    // 7056 in all, and the marker's four bytes make 7060.
    const std::vector<uint8_t> file = ReadFile(CcmPath());
    ASSERT_EQ(file.size(), kTwoRoomsFileSize);
    EXPECT_EQ(std::vector<uint8_t>(file.end() - 4, file.end()), (std::vector<uint8_t>{0x8F, 0x34, 0x25, 0x39}));
    // The file is made under the temporary name first, so a finished build must leave nothing
    // there.
    EXPECT_FALSE(fs::exists(CcmPath() + ".tmp"));

    // The folder was indexed before the build wrote its file. Scanning it again lets the second
    // map find the file, and mBuilt 0 below shows that it was read rather than built anew.
    Rescan();
    CubeCellMap loaded;
    ASSERT_TRUE(InitMap(loaded));
    EXPECT_EQ(loaded.mBuilt, 0);
    ASSERT_EQ(loaded.mCellCount, 2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(loaded.GetCell(i)->mCubeCount, built.GetCell(i)->mCubeCount);
        EXPECT_EQ(loaded.GetCell(i)->mUsableCount, built.GetCell(i)->mUsableCount);
        for (int32_t k = 0; k < built.GetCell(i)->mCubeCount; ++k) {
            // The cubes are compared in their encoded form, the bytes the file keeps, so a
            // difference in memory that is no part of a record does not count.
            uint8_t a[Cube::kRecordSize], b[Cube::kRecordSize];
            built.GetCell(i)->GetCube(k)->EncodeRecord(a);
            loaded.GetCell(i)->GetCube(k)->EncodeRecord(b);
            ASSERT_EQ(0, std::memcmp(a, b, sizeof a)) << "cell " << i << " cube " << k;
        }
    }
    // The fixture's threat never gets a point, so it belongs to no cell. The waypoints are not
    // part of the comparison above; they are sorted into the cells on a load as well as on a
    // build.
    EXPECT_EQ(loaded.GetCell(1)->mThreatCount, 0);
    EXPECT_EQ(loaded.GetCell(0)->mWaypointCount, 1);
}

TEST_F(CcmWorld, WithoutAKeptCellTheFileIsTheMarkerAlone)
{
    Start("  MultiLevels 2");
    CubeCellMap built;
    // A world without a kept cell is no failure: Init answers true and writes the marker after
    // zero records. Reading it back finds the marker at offset 0, where a map of no cells expects
    // it.
    ASSERT_TRUE(InitMap(built));
    EXPECT_EQ(built.mCellCount, 0);
    EXPECT_EQ(ReadFile(CcmPath()), (std::vector<uint8_t>{0x8F, 0x34, 0x25, 0x39}));
    Rescan();
    CubeCellMap loaded;
    EXPECT_TRUE(InitMap(loaded));
    EXPECT_EQ(loaded.mBuilt, 0);
}

TEST_F(CcmWorld, ABuildOpensEveryDoorAndLeavesEachAsItStarted)
{
    Start();
    // The expected values come from the scene's spawnflags: none for the shut door, 2 for the
    // locked one, 1 for the open one.
    const struct {
        const char* name;
        int state;
        int locked;
    } doors[] = {
        {"shut", door::kDoorState_Closed, 0},
        {"locked", door::kDoorState_Closed, 1},
        {"open", door::kDoorState_Open, 0},
    };
    for (const auto& d : doors) {
        ASSERT_NE(Door(d.name), nullptr) << d.name;
        // The starting state is checked first, since a door already in another state would make
        // the comparison after the build meaningless.
        ASSERT_EQ(Door(d.name)->mState.Get(), d.state) << d.name;
    }
    CubeCellMap map;
    ASSERT_TRUE(InitMap(map));
    for (const auto& d : doors) {
        // State and lock are checked apart: a locked door that was closed again but left unlocked
        // would pass the first check alone.
        EXPECT_EQ(Door(d.name)->mState.Get(), d.state) << d.name;
        EXPECT_EQ(Door(d.name)->mLocked.Get(), d.locked) << d.name;
    }
}

TEST_F(CcmWorld, EscapeAnsweredYesCancelsTheBuildAndWritesNoFile)
{
    Start();
    platform.messageBoxes.answer = true;
    // The key press is queued before Init runs, so it is already waiting when the build first
    // looks for one. Only the build takes it, as nothing ticks the game in between.
    platform.windows.PostWindowMessage({app->mWindow, kWindowMessage_KeyDown, CubeCellMap::kEscapeKey, 0});
    CubeCellMap map;
    EXPECT_FALSE(InitMap(map));
    ASSERT_EQ(platform.messageBoxes.asked.size(), 1u);
    EXPECT_EQ(platform.messageBoxes.asked[0].text, "Cancel .ccm file creation?");
    EXPECT_FALSE(fs::exists(CcmPath()));
    // Neither name may exist: a cancelled build must not leave a partial file that a later start
    // would find and take for a finished one.
    EXPECT_FALSE(fs::exists(CcmPath() + ".tmp"));
}

TEST_F(CcmWorld, AFileThatCannotBeWrittenAnswersFalseAndLeavesNoFile)
{
    Start();
    // A folder holds the temporary name, so the file cannot be made.
    fs::create_directories(CcmPath() + ".tmp");
    CubeCellMap map;
    // Here false means only that the file was not written. The cells are complete all the same, so
    // the answer of Init alone does not tell whether the map holds cells.
    EXPECT_FALSE(InitMap(map));
    EXPECT_EQ(map.mCellCount, 2) << "the map in memory is complete";
    EXPECT_FALSE(fs::exists(CcmPath()));
    EXPECT_EQ(Door("locked")->mLocked.Get(), 1) << "the doors are put back all the same";
    EXPECT_EQ(Door("open")->mState.Get(), door::kDoorState_Open);
}

TEST_F(CcmWorld, SkippedCellsTakeNoPlaceSoScenesDifferingInThemShareAFile)
{
    Start();
    CubeCellMap plain;
    ASSERT_TRUE(InitMap(plain));
    ASSERT_EQ(ReadFile(CcmPath()).size(), kTwoRoomsFileSize);
    fs::remove(CcmPath());

    // Cells the AI must not use, without bounds, or part of room a (inside its bounds).
    ASSERT_NE(CreateEntityArgs("cell", "TargetName=unused", "MultiLevels=2", nullptr), nullptr);
    ASSERT_NE(CreateEntityArgs("cell", "TargetName=closet", "associatedcell=a", nullptr), nullptr);
    cell* boundless = AsCell(CreateEntityArgs("cell", "TargetName=nowhere", nullptr));
    ASSERT_NE(boundless, nullptr);
    // A huge first corner is what marks a cell as having no bounds.
    boundless->mBoundBox1 = Vector3{1e8f, 0.0f, 0.0f};
    CubeCellMap withExtras;
    ASSERT_TRUE(InitMap(withExtras));
    // Three cells were added and the count is still 2: two are skipped and the closet becomes a
    // second room of cell 0. The cubes stay the same, hence the same file size.
    EXPECT_EQ(withExtras.mCellCount, 2);
    EXPECT_EQ(withExtras.GetCell(0)->mRoomCount, 2) << "the closet joins room a";
    EXPECT_EQ(ReadFile(CcmPath()).size(), kTwoRoomsFileSize);
    Rescan();
    CubeCellMap loaded;
    // The load runs with the extra cells still in the world. It succeeds only if skipped and
    // joined cells shift neither the numbering nor the number of records expected.
    EXPECT_TRUE(InitMap(loaded));
    EXPECT_EQ(loaded.mBuilt, 0);
}

TEST_F(CcmWorld, ASceneInAnArchiveHasItsFileWrittenToTheFirstPathsDirectory)
{
    SceneData scene;
    std::string error;
    ASSERT_TRUE(CompileScene(kTwoRooms, scene, error)) << error;
    ZipWriter zip;
    zip.Add("rooms.scn", WriteScene(scene), ZipWriter::kMethod_Stored);
    TempDir archive;
    ASSERT_TRUE(zip.WriteFile(archive / "maps.res"));
    auto* packed = new ZipFileManager;
    NameSet seen, duplicates;
    // The archive lies in a folder of its own, apart from the work folder, so the checks at the
    // end can tell which of the two received the file.
    ASSERT_TRUE(packed->OpenArchive((archive / "maps.res").c_str(), seen, duplicates));
    // The archive answers first; the folder after it does not hold the scene.
    UseSources(packed, Folders(work.Path().string()));
    StartRooms();
    CubeCellMap map;
    ASSERT_TRUE(InitMap(map));
    EXPECT_EQ(ReadFile(work / "rooms.ccm").size(), kTwoRoomsFileSize);
    EXPECT_FALSE(fs::exists(archive / "rooms.ccm"));
}

// The damaged files a start may meet: out of step answers the message and no map, a file whose
// marker stands at its place loads whatever follows and however large it is.
TEST_F(CcmWorld, DamagedFilesGiveTheMessageOrLoadAndNeverMore)
{
    Start();
    {
        CubeCellMap built;
        ASSERT_TRUE(InitMap(built));
    }
    const std::vector<uint8_t> good = ReadFile(CcmPath());
    ASSERT_EQ(good.size(), kTwoRoomsFileSize);
    const size_t records = good.size() - 4;
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + long(n)); };
    // Dropping the first 72 bytes keeps the marker intact but moves it from offset 7056 to 6984,
    // so the file ends before the place where the marker is looked for.
    std::vector<uint8_t> shortRecord(good.begin() + Cube::kRecordSize, good.end());
    std::vector<uint8_t> longRecord = good;
    // With the first record doubled, the marker moves to offset 7128, and at 7056 stands the start
    // of the last record instead.
    longRecord.insert(longRecord.begin(), good.begin(), good.begin() + Cube::kRecordSize);
    std::vector<uint8_t> swapped = good;
    std::reverse(swapped.end() - 4, swapped.end());
    std::vector<uint8_t> trailing = good;
    // The 500 extra bytes vary with i, so the tail is not a run of zeros; it must be ignored
    // because reading ends at the marker.
    for (int i = 0; i < 500; ++i)
        trailing.push_back(uint8_t(i * 37));
    // A sparseSize of 0 leaves the file at the length of its bytes. The 5 GiB case is larger than
    // 32 bits can count, while its records and marker still fill the first 7060 bytes.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        uint64_t sparseSize;
        bool loads;
    } cases[] = {
        {"empty", {}, 0, false},
        {"three bytes", cut(3), 0, false},
        {"the records without the marker", cut(records), 0, false},
        {"a record short", shortRecord, 0, false},
        {"a record long", longRecord, 0, false},
        {"the marker byte-swapped", swapped, 0, false},
        {"garbage after a good marker", trailing, 0, true},
        {"5 GiB, sparse, the marker at its place", good, 5ull << 30, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new file, so neither its length nor its content comes from the
        // case before.
        fs::remove(CcmPath());
        work.Write("rooms.ccm", c.bytes);
        if (c.sparseSize)
            fs::resize_file(CcmPath(), c.sparseSize);
        Rescan();
        // The boxes of earlier cases are cleared, so the count below is that of this case alone:
        // one message for a file out of step, none for one that loads.
        platform.messageBoxes.boxes.clear();
        CubeCellMap map;
        EXPECT_EQ(InitMap(map), c.loads);
        EXPECT_EQ(map.mBuilt, 0) << "a found file is never rebuilt";
        if (c.loads) {
            EXPECT_TRUE(platform.messageBoxes.boxes.empty());
            EXPECT_EQ(map.FindCellIndex(Vector3{120.0f, 20.0f, 60.0f}), 0);
        } else {
            ASSERT_EQ(platform.messageBoxes.boxes.size(), 1u);
            EXPECT_EQ(platform.messageBoxes.boxes[0].text,
                      "Cube Cell Map rooms is out of sync with the .scn file.  AI Not Initialized.");
        }
        // The expected size is that of the case's own file. A damaged file is neither repaired nor
        // deleted, so the same message would come again at the next start.
        const uint64_t size = c.sparseSize ? c.sparseSize : c.bytes.size();
        EXPECT_EQ(fs::file_size(CcmPath()), size) << "the file is left as it was";
    }
    // The last case leaves a file with a nominal size of 5 GiB, so it is removed before the
    // fixture is taken down.
    fs::remove(CcmPath());
}

// ---- Queries

class CcmQueries : public CcmWorld {
protected:
    // The work folder is new for each test and holds no rooms.ccm yet, so the map queried here is
    // a built one.
    void SetUp() override
    {
        CcmWorld::SetUp();
        Start();
        ASSERT_TRUE(InitMap(map));
    }
    // Links a's waypoint toward b's (one way).
    void LinkAToB() { waypoints[0].mLinks[0] = &waypoints[1]; }

    CubeCellMap map;
};

TEST_F(CcmQueries, CellsOfPointsAndLinksBetweenThem)
{
    // The wall point (162, 11, 20) is world x 243, z 30. The wall runs from x 240 to 248 and the
    // doorway from z 88 to 152, so the point lies in solid wall. An AIPoint made without arguments
    // is no point and has no cell.
    const struct {
        const char* name;
        AIPoint p;
        int16_t cell;
    } points[] = {
        {"room a", AIPoint(80, 11, 40), 0},
        {"room b", AIPoint(240, 11, 140), 1},
        {"inside the wall between them", AIPoint(162, 11, 20), -1},
        {"outside the world", AIPoint(-400, 11, 40), -1},
        {"no point", AIPoint(), -1},
    };
    for (const auto& c : points)
        EXPECT_EQ(map.CellOfPoint(c.p), c.cell) << c.name;

    LinkAToB();
    // Links have a direction, so 0 to 1 holds while 1 to 0 does not. A cell counts as linked to
    // itself, with same set to 1. The indices -1 and 5 name no cell and answer false instead of
    // being looked up.
    const struct {
        int16_t a, b;
        bool linked;
        uint8_t same;
    } links[] = {{0, 1, true, 0}, {1, 0, false, 0}, {1, 1, true, 1}, {0, -1, false, 0}, {5, 0, false, 0}};
    for (const auto& c : links) {
        // The 7 is neither of the values expected, which shows that same is written in every case,
        // also when the answer is false.
        uint8_t same = 7;
        EXPECT_EQ(map.AreCellsLinked(c.a, c.b, &same), c.linked) << c.a << " to " << c.b;
        EXPECT_EQ(same, c.same) << c.a << " to " << c.b;
    }
    uint8_t same = 7;
    EXPECT_TRUE(map.ArePointsLinked(AIPoint(80, 11, 40), AIPoint(240, 11, 140), &same));
    EXPECT_EQ(same, 0);
    EXPECT_FALSE(map.ArePointsLinked(AIPoint(240, 11, 140), AIPoint(80, 11, 40), &same));
    EXPECT_FALSE(map.ArePointsLinked(AIPoint(80, 11, 40), AIPoint(162, 11, 20), &same));

    int16_t cellIndex = 9;
    int32_t cube = 9;
    map.GetCellAndCube(AIPoint(162, 11, 20), &cellIndex, &cube);
    EXPECT_EQ(cellIndex, -1);
    EXPECT_EQ(cube, -1);
}

TEST_F(CcmQueries, DoorwayWaypointsExitsAndEscapes)
{
    CubeCell& a = *map.GetCell(0);
    EXPECT_FALSE(a.IsNearDoorwayWaypoint(AIPoint(80, 11, 40))) << "no link yet";
    AIPoint out;
    int16_t outCell = 9;
    // This point is a variable because FindExit writes the squared distance into it, checked
    // below: 80 - 60 = 20, and 20 x 20 = 400.
    AIPoint from(60, 11, 40);
    EXPECT_FALSE(a.FindExit(from, &out, &outCell));
    EXPECT_FALSE(a.HasExits(0));
    LinkAToB();
    // Twice the clearance (24 AI units) is the doorway's reach, height-weighted.
    EXPECT_TRUE(a.IsNearDoorwayWaypoint(AIPoint(80 + 47, 11, 40)));
    EXPECT_FALSE(a.IsNearDoorwayWaypoint(AIPoint(80 + 48, 11, 40)));
    // The weight falls on the square: 37 x 37 x 10 = 13690, far above the reach of 48 x 48 = 2304.
    // Unweighted it would be 1369 and inside.
    EXPECT_FALSE(a.IsNearDoorwayWaypoint(AIPoint(80, 11 + 37, 40))) << "a storey up counts ten times";
    EXPECT_TRUE(map.IsNearDoorwayWaypoint(AIPoint(90, 11, 40)));
    EXPECT_FALSE(map.IsNearDoorwayWaypoint(AIPoint(162, 11, 20)));

    ASSERT_TRUE(a.FindExit(from, &out, &outCell));
    EXPECT_EQ(outCell, 1);
    // The exit given is the waypoint at the far end of the link, in the next cell, not the one in
    // this cell from which it leads.
    EXPECT_TRUE(out.IsSame(waypoints[1].mPoint));
    EXPECT_EQ(from.mDistSq, 400) << "the point's slot keeps the squared distance";

    // One link out counts for another cell's question, two are needed for this cell's own.
    EXPECT_TRUE(a.HasExits(5));
    EXPECT_FALSE(a.HasExits(0));
    EXPECT_FALSE(a.HasExits(1)) << "the only link leads to the cell asked about";
    // The second link sits in slot 3 with slots 1 and 2 empty, so counting must go on past a gap.
    // It leads to the same waypoint as the first and still counts as another way out.
    waypoints[0].mLinks[3] = &waypoints[1];
    EXPECT_TRUE(a.HasExits(0));

    const struct {
        const char* name;
        AIPoint from;
        int16_t toward;
        bool found;
    } doorways[] = {
        {"at 20", AIPoint(100, 11, 40), 1, true},
        {"too near (12 units)", AIPoint(92, 11, 40), 1, false},
        {"too far (72 units)", AIPoint(152, 11, 40), 1, false},
        {"toward a cell it does not lead to", AIPoint(100, 11, 40), 0, false},
    };
    for (const auto& c : doorways) {
        // The result starts as a valid point, so a failed search passes only if it makes the point
        // invalid. FirstEscapeWaypoint below keeps the other rule: it leaves its argument alone
        // and answers false.
        AIPoint found(1, 2, 3);
        a.FindDoorwayWaypoint(c.from, c.toward, &found);
        EXPECT_EQ(found.IsValid(), c.found) << c.name;
        if (c.found) {
            EXPECT_TRUE(found.IsSame(waypoints[0].mPoint)) << c.name;
        }
    }

    AIPoint escape(1, 2, 3);
    EXPECT_FALSE(map.GetCell(1)->FirstEscapeWaypoint(&escape));
    EXPECT_EQ(escape.x, 1) << "left untouched";
    waypoints[1].mEscape = 1;
    ASSERT_TRUE(map.GetCell(1)->FirstEscapeWaypoint(&escape));
    EXPECT_TRUE(escape.IsSame(waypoints[1].mPoint));
}

TEST_F(CcmQueries, TheNearestVisibleWaypointIsInRangeAndInSight)
{
    CubeCell& a = *map.GetCell(0);
    // The waypoint is 40 away in x and 60 in z, about 72 units, with nothing of the room in
    // between.
    EXPECT_EQ(a.NearestVisibleWaypoint(AIPoint(120, 11, 100)), &waypoints[0]);
    // Height-weighted: 60 up is 190 away, inside the 200 of the range, 64 up is 202.
    ASSERT_EQ(gAIParams.mMaxWaypointUseRange, 200);
    EXPECT_EQ(a.NearestVisibleWaypoint(AIPoint(80, 71, 40)), &waypoints[0]);
    EXPECT_EQ(a.NearestVisibleWaypoint(AIPoint(80, 75, 40)), nullptr);
    // From room b the wall hides a's waypoint, though it is near.
    EXPECT_EQ(a.NearestVisibleWaypoint(AIPoint(176, 11, 40)), nullptr);
}

TEST_F(CcmQueries, RoomsAreFlaggedAndResetWithTheirCandidatesAndMarks)
{
    CubeCell& a = *map.GetCell(0);
    EXPECT_FALSE(map.IsRoomCleared(0));
    a.FlagRooms();
    EXPECT_TRUE(map.IsRoomCleared(0));
    EXPECT_FALSE(map.IsRoomCleared(1));
    // The indices -1 and 2 lie just outside the two cells and answer false, so a point without a
    // cell can be asked about without a check first.
    EXPECT_FALSE(map.IsRoomCleared(-1));
    EXPECT_FALSE(map.IsRoomCleared(2));

    AIPositionCandidate candidate;
    candidate.Set(AIPoint(100, 11, 100), AIPoint(), 1.0, 5, 0);
    ASSERT_TRUE(a.mPositions.Insert(candidate));
    waypoints[0].mReached = 1;
    // The reset does more than clear the flags: the cell's positions are emptied, their anchor
    // goes to the cell's first waypoint, and the waypoints count as not reached again.
    a.ResetRooms();
    EXPECT_FALSE(map.IsRoomCleared(0));
    EXPECT_EQ(a.mPositions.mCount, 0);
    EXPECT_TRUE(a.mPositions.mAnchor.IsSame(waypoints[0].mPoint));
    EXPECT_EQ(waypoints[0].mReached, 0);
}

// The trace hook is a plain function and can carry no state of its own, so the lines collect in
// this shared list. A test must empty it before it counts.
std::vector<std::string> sTraces;
void KeepTrace(const char* text) { sTraces.push_back(text); }

TEST_F(CcmQueries, FindCubeMovesTheSecondPointOntoAStandPointAndTracesAPointWithoutACellOnce)
{
    const DebugTraceHook previous = SetDebugTraceHook(&KeepTrace);
    sTraces.clear();
    const AIPoint wall(162, 11, 20);
    AIPoint q(100, 11, 100);
    EXPECT_FALSE(map.FindCube(wall, q));
    // This point is 9 units higher than the last one without a cell. That is near enough to be the
    // same point, so no second line is traced.
    EXPECT_FALSE(map.FindCube(AIPoint(162, 20, 20), q)) << "the same point, loosely";
    ASSERT_EQ(sTraces.size(), 1u);
    // The trace gives world units: 162 x 1.5 = 243, 11 x 1.5 = 16.5 shown as 16, and 20 x 1.5 =
    // 30.
    EXPECT_EQ(sTraces[0], "Cube Cell not found for point at 243, 16, 30");
    EXPECT_TRUE(q.IsSame(AIPoint(100, 11, 100))) << "q is left";

    AIPoint lost = wall;
    EXPECT_FALSE(map.FindCube(AIPoint(80, 11, 40), lost));
    EXPECT_TRUE(lost.IsSame(AIPoint(80, 11, 40))) << "q without a cell becomes p";

    // Against the room's wall, the nearest stand point inside.
    AIPoint edge(1, 11, 40);
    ASSERT_TRUE(map.FindCube(AIPoint(80, 11, 40), edge));
    // The point was moved in place, so it is looked up again: it must lie in a cube of room a, in
    // a direction from the cube's middle that can be stood on.
    const Cube* cube = map.GetCell(0)->CubeOfPoint(edge);
    ASSERT_NE(cube, nullptr);
    AIPoint at = edge;
    EXPECT_TRUE(cube->IsStandable(cube->DirectionTo(at)));
    SetDebugTraceHook(previous);
}

TEST_F(CcmQueries, ARandomWaypointIsOneNoCandidateSees)
{
    // A fixed seed makes the 40 draws the same on every run, so the check that both waypoints turn
    // up cannot fail by chance.
    SeedRandom(7);
    AIPositionList none(20);
    bool seen[2] = {};
    for (int i = 0; i < 40; ++i) {
        const AIPoint& p = map.PickRandomWaypoint(none);
        ASSERT_TRUE(p.IsValid());
        for (int w = 0; w < 2; ++w)
            seen[w] |= p.IsSame(waypoints[w].mPoint);
    }
    EXPECT_TRUE(seen[0] && seen[1]) << "both cells are drawn";

    AIPositionList watchers(20);
    for (const AIWaypoint& w : waypoints) {
        AIPositionCandidate c;
        // Each waypoint gets a watcher 10 units off in x and z, in the same room and in sight.
        // With both waypoints seen there is none left to pick, and the answer is an invalid point.
        c.Set(AIPoint(w.mPoint.x + 10, w.mPoint.y, w.mPoint.z + 10), AIPoint(), 1.0, 1, 0);
        ASSERT_TRUE(watchers.Insert(c));
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(map.PickRandomWaypoint(watchers).IsValid());
    CubeCellMap empty;
    EXPECT_FALSE(empty.PickRandomWaypoint(none).IsValid());
}

TEST_F(CcmQueries, TheDumpHasAHeaderPerCellAndALinePerLevelAndRow)
{
    const fs::path before = fs::current_path();
    // The log is opened in the current folder, so the test moves to its own folder first and goes
    // back once the log is closed.
    fs::current_path(work.Path());
    AIDebugLog::Open();
    map.DumpAll(0);
    map.DumpAll(1);
    AIDebugLog::Close();
    fs::current_path(before);
    std::ifstream in(work / "AIDebug.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Per form and cell: the header, the level line and the seven rows.
    ASSERT_EQ(lines.size(), 2u * 2u * 9u);
    EXPECT_EQ(lines[0], "CELL 0 - a");
    EXPECT_EQ(lines[1], "Level 0 / 18 ");
    EXPECT_EQ(lines[9], "CELL 1 - b");
    const struct {
        size_t line;
        size_t tabs;
    } rows[] = {{2, 7 * 10}, {8, 7 * 10}, {18 + 2, 7 * 4}, {18 + 17, 7 * 4}};
    for (const auto& r : rows)
        EXPECT_EQ(size_t(std::count(lines[r.line].begin(), lines[r.line].end(), '\t')), r.tabs) << r.line;
    // The middle of room a stands on the floor in every sub-square; a wall-side cube does not.
    EXPECT_NE(lines[5].find("0\t0\t0\t0\t0\t0\t0\t0\t0\t\t"), std::string::npos) << lines[5];
}

} // namespace

// The demo's office: a waypoint at the middle of every kept room. Its scene is copied to a folder
// of its own, so a file built here lands there.
class CcmOffice : public CcmWorld {};

TEST_F(CcmOffice, EveryKeptRoomOfTheDemoIsItsOwnCellAndAWallIsNone)
{
    fs::copy_file(TROV_DEMO_DIR "/data/office.scn", work / "office.scn");
    UseSources(Folders(work.Path().string()));
    LaunchMap("office");
    ASSERT_NE(app->mServer, nullptr);
    TickAfter(20);
    cell* kept[CubeCell::kMaxCells];
    const int count = CubeCellMap::CollectKeptCells(kept, CubeCell::kMaxCells);
    ASSERT_GE(count, 5);
    // The map keeps pointers to these records, so the vector has its full size before SetNodes, is
    // not resized after it, and is declared before the map so that it outlives it.
    std::vector<AIWaypoint> records(static_cast<size_t>(count));
    std::vector<Vector3> middles;
    for (int i = 0; i < count; ++i) {
        const Vector3 lo = kept[i]->mBoundBox1.Get(), hi = kept[i]->mBoundBox2.Get();
        // The sample point is the middle of the room's box in x and z, 20 world units above its
        // floor.
        middles.push_back(Vector3{(lo.x + hi.x) / 2, lo.y + 20.0f, (lo.z + hi.z) / 2});
        records[size_t(i)].mPoint.FromWorld(middles.back().x, middles.back().y, middles.back().z);
    }
    CubeCellMap map;
    map.SetNodes(records.data(), int16_t(count), nullptr, 0);
    ASSERT_TRUE(map.Init("office"));
    ASSERT_EQ(map.mCellCount, count);
    // Either way of getting the map is accepted: one read from the sources, or one built here,
    // whose file must then lie in the test's folder.
    EXPECT_TRUE(!map.mBuilt || fs::exists(work / "office.ccm")) << "built beside the copied scene";
    // The map must number its cells in the order in which CollectKeptCells gave them, since middle
    // i is expected in cell i.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(map.FindCellIndex(middles[size_t(i)]), i) << kept[i]->mBaseName.Get();
    // Between the lobby and the hall, beside the front door's doorway.
    EXPECT_EQ(map.FindCellIndex(Vector3{388.0f, 20.0f, 40.0f}), -1);
}
