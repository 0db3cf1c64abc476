// The director on a compiled map: its start over the navigation map, its failure, its clock, its
// end, the "ai" console command that creates it and its "paths" overlay.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ai/AI_Entity.h"
#include "ai/navigation/AINode.h"
#include "ai/navigation/CubeCell.h"
#include "ai/navigation/NavGrid.h"
#include "characters/Char.h"
#include "engine/ByteOrder.h"
#include "engine/Camera.h"
#include "game/DebugTrace.h"
#include "entities/Door.h"
#include "game/EntityServices.h"
#include "objects/Client.h"
#include "objects/EntityRecord.h"
#include "support/FatalCapture.h"
#include "ai/navigation/AIWorldFixture.h"

namespace {

// Two rooms joined by a doorway with a door, a waypoint in each.
constexpr const char* kMap = R"(
cell a    0 0 0   240 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell b  248 0 0   488 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
doorway ab a b 120 64 96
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
entity door
  TargetName ab_door
  @solid leaf
  Origin 244 0 88
  Origin2 244 0 152
  Origin3 244 96 88
  Thickness 4
  MaxAngle 90
end
entity waypointnode
  TargetName wa
  Origin 120 30 120
end
entity waypointnode
  TargetName wa2
  Origin 120 30 200
  CoverNode 1
end
entity waypointnode
  TargetName wb
  Origin 360 30 120
end
)";

// Each test begins with the two rooms running and no director. A test gets one either from Create,
// which spawns the entity directly, or by typing the "ai" command through Run.
class Director : public AIWorldFixture {
protected:
    void SetUp() override
    {
        AIWorldFixture::SetUp();
        StartMap(kMap);
    }
    AI_Entity* Create()
    {
        AI_Entity* ai = nullptr;
        // The spawn runs inside the capture, so a fatal error comes back as text and fails the
        // check below instead of ending the process. A director that fails on its map file must
        // also pass here: its failure is a removal, not a fatal error.
        const std::string fatal =
            CaptureFatal([&] { ai = static_cast<AI_Entity*>(CreateEntityArgs("AI_Entity", "targetname=AI", nullptr)); });
        EXPECT_EQ(fatal, "");
        return ai;
    }
    // The console's lines from `from` on.
    std::string ConsoleSince(int from)
    {
        std::string text;
        for (int i = from; i < app->mConsole->GetLineCount(); ++i)
            text += std::string(app->mConsole->GetLine(i)) + "\n";
        return text;
    }
    std::string Run(const char* line)
    {
        // The line count is taken before the command runs, so the result holds just the lines that
        // this command added. A silent command gives an empty string.
        const int from = app->mConsole->GetLineCount();
        app->mConsole->Execute(line);
        return ConsoleSince(from);
    }
    door* Door() { return AsDoor(FindEntity("door", "ab_door")); }
    // The user interface that the console's "ai" waits for: an officer in room a as the local
    // player, named by the client's slot as the server's start names it, and its HUD.
    void StartUserInterface()
    {
        const char* keys[] = {"TargetName=player", "Position=0", "Type=1", "CollideWorld=0",
                              "CollideActors=0", "MoveAxes=0 0 0", "Origin=120 0 120"};
        Char* player = AsChar(CreateEntity(Char::kOfficerClassName, keys, 7));
        ASSERT_NE(player, nullptr);
        player->mIsClientControlled = 1;
        // The slot refers to the player by its record index, so the character has to exist before
        // the slot can be filled.
        app->mClientSlots[0].mEntityIndex = player->GetRecord()->mIndex;
        // The HUD is not there as soon as the slot is set. It appears within these three frames,
        // and the assertion below stops the helper if it did not.
        for (int i = 0; i < 3; ++i)
            TickAfter(20);
        ASSERT_NE(GetClient()->GetHud(), nullptr);
    }
};

TEST_F(Director, StartsOverTheBuiltMapAndItsClockMovesOnlyByItsUpdates)
{
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(gAIEntity, ai);
    EXPECT_EQ(ai->mMap.mBuilt, 1);
    EXPECT_EQ(ai->mMap.mCellCount, 2);
    EXPECT_EQ(ai->mWaypointCount, 3);
    EXPECT_TRUE(std::filesystem::exists(MapDir() / "aiworld.ccm"));
    // The clock starts at zero and the test calls Update by hand without ticking the game, so the
    // sums are exact: 0.25 + 0 gives 0.25, and the 0.5 added while stopped gives 0.75.
    EXPECT_EQ(ai->mClock, 0.0f);
    EXPECT_EQ(ai->mAlarm, 0);
    EXPECT_FLOAT_EQ(ai->mAlarmTime, -9999.9f);
    EXPECT_EQ(ai->mCommandedElement, 2);
    EXPECT_EQ(ai->mRunning, 1);
    ai->Update(0.25f);
    ai->Update(0.0f);
    EXPECT_FLOAT_EQ(ai->mClock, 0.25f);
    ai->mRunning = 0;
    ai->Update(0.5f);
    EXPECT_FLOAT_EQ(ai->mClock, 0.75f) << "the clock runs on while stopped";
    // The records are linked once the map has filed them.
    ASSERT_EQ(ai->mWaypoints[0].mCell, 0);
    // wa and wa2 both stand in room a, cell 0, so the first link of one is a pointer to the other
    // inside the same waypoint array.
    EXPECT_EQ(ai->mWaypoints[0].mLinks[0], &ai->mWaypoints[1]);
    // The built map's dump went to the AI debug text, both forms.
    std::ifstream dump("AIDebug.txt");
    const std::string text((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
    // A reverse search limited to position 0 is a "starts with" test. The search from position 1
    // then skips that first heading and has to find another one, which the second form writes.
    EXPECT_EQ(text.rfind("CELL 0 - ", 0), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find("CELL 0 - ", 1), std::string::npos) << "the second form";

    // Deleted with the world's removals, the director clears the process-wide pointer.
    Run("ent AI delete");
    // The delete command only asks for the removal. The entity and the global pointer are checked
    // after a few frames have let it take place.
    for (int i = 0; i < 3; ++i)
        TickAfter(20);
    EXPECT_EQ(FindEntity("AI_Entity", "AI"), nullptr);
    EXPECT_EQ(gAIEntity, nullptr);
}

TEST_F(Director, TheSameCellSightTestWithoutAMapUsesTheDirectorsMap)
{
    // These are map points, not world units: one step is 1.5 world units, so x=80 is world 120,
    // the middle of room a, and x=200 is world 300, inside room b.
    const AIPoint middle(80, 10, 80), west(12, 10, 80), inB(200, 10, 80);
    EXPECT_FALSE(AIPoint::IsVisibleInSameCell(middle, west, 2, 1)) << "no director";
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    EXPECT_TRUE(AIPoint::IsVisibleInSameCell(middle, west, 2, 1));
    EXPECT_FALSE(AIPoint::IsVisibleInSameCell(middle, west, 6, 1)) << "the opposite way";
    // inB lies on the other side of the middle from west, so the way is 6 here. With the way
    // matching, it is the different room that makes the test fail.
    EXPECT_FALSE(AIPoint::IsVisibleInSameCell(middle, inB, 6, 1)) << "from the other room";
}

TEST_F(Director, AFileOutOfStepRemovesTheDirectorAndPutsTheDoorsBack)
{
    // Three bytes are too short to be a cube file. The folder is scanned again afterwards so that
    // the game's file lookup knows of the new file when the director starts.
    std::ofstream(MapDir() / "aiworld.ccm", std::ios::binary) << "abc";
    RescanMapDir();
    door* d = Door();
    ASSERT_NE(d, nullptr);
    const int spawnState = d->mState.Get();
    // The door is moved away from its spawn state first. Without this, and the assertion after it,
    // a start that never touched the doors would pass the state check further down.
    d->SetOpenState(door::kDoorState_Open);
    ASSERT_NE(d->mState.Get(), spawnState);

    AI_Entity* ai = Create();
    // The failed director is still returned by the spawn and can still be read here. It goes away
    // in the frames ticked below, and the global pointer is cleared with it.
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(d->mState.Get(), spawnState);
    EXPECT_EQ(ai->mMap.mBuilt, 0);
    for (int i = 0; i < 3; ++i)
        TickAfter(20);
    EXPECT_EQ(FindEntity("AI_Entity", "AI"), nullptr);
    EXPECT_EQ(gAIEntity, nullptr);
    EXPECT_EQ(std::filesystem::file_size(MapDir() / "aiworld.ccm"), 3u) << "the file is left as it was";
}

TEST_F(Director, TheAICommandBuildsTheMapOnceAndTheNextStartReadsIt)
{
    // Without a HUD the command answers with its user interface message and never gets as far as
    // looking for the map file.
    StartUserInterface();
    struct Step {
        const char* line;
        const char* printed;
    } steps[] = {
        {"ai", "aiworld.ccm not found -- use 'ai build' to build.\n"},
        {"ai BUILD", ""},
        {"ai", "AI Entity already created.\n"},
        {"ai build", "AI Entity already created.\n"},
    };
    // The steps depend on their order, since each one meets the state left by the one before. Once
    // "ai BUILD" has made the director, both forms of the command are refused.
    for (const Step& step : steps)
        EXPECT_EQ(Run(step.line), step.printed) << step.line;
    AI_Entity* ai = gAIEntity;
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->mMap.mBuilt, 1);
    const auto size = std::filesystem::file_size(MapDir() / "aiworld.ccm");
    // The file holds 72 bytes for each cube of both cells and 4 bytes more. Ten cubes in all would
    // make 724 bytes.
    EXPECT_EQ(size, uint64_t(ai->mMap.GetCell(0)->mCubeCount + ai->mMap.GetCell(1)->mCubeCount) * 72 + 4);

    // The next game of the map reads the file: the server creates the director itself.
    app->StopGame();
    // The file was written while the game ran, so the folder is scanned again before the launch.
    // From here on the test reads gAIEntity, because the earlier pointer belonged to the stopped
    // game.
    RescanMapDir();
    LaunchMap("aiworld");
    TickAfter(20);
    ASSERT_NE(gAIEntity, nullptr);
    // A value of 0 tells that the cells were read from the file. The director that built them
    // itself had 1 here, while the cell and waypoint counts agree either way.
    EXPECT_EQ(gAIEntity->mMap.mBuilt, 0);
    EXPECT_EQ(gAIEntity->mMap.mCellCount, 2);
    EXPECT_EQ(gAIEntity->mWaypointCount, 3);
}

TEST_F(Director, TheAICommandWaitsForTheHudOfALocalCharacter)
{
    Client* client = GetClient();
    ASSERT_NE(client, nullptr);
    // The refusal is only meaningful if the HUD is really absent at this point. The same command
    // is repeated after the HUD exists, so the HUD is the one thing that changed.
    ASSERT_EQ(client->GetHud(), nullptr);
    EXPECT_EQ(Run("ai build"), "User Interface must be started first.\n");
    EXPECT_EQ(gAIEntity, nullptr);
    StartUserInterface();
    EXPECT_EQ(Run("ai build"), "");
    EXPECT_NE(gAIEntity, nullptr);
}

TEST_F(Director, PathsDrawsTheWaypointGraphOfTheCameraCell)
{
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    if (!app->mCamera)
        app->mCamera = new Camera;
    const int before[] = {7};
    // An empty overlay with the strip flag at 1 serves as a marker. Drawing the paths sets the
    // flag to 0, so a flag still at 1 shows that the overlay was not replaced, which the count of
    // 0 alone could not show.
    app->SetDebugLines(before, 0, 1);

    // In a wall: no cell, the overlay stays as it is.
    app->SetCameraPosition(Vector3{244, 60, 20}, 1);
    Run("ent AI paths");
    TickAfter(20);
    EXPECT_EQ(app->mDebugLineCount, 0);
    EXPECT_EQ(app->mDebugLineStrip, 1);

    // x=244 was between room a, which ends at 240, and room b, which begins at 248, and z=20 was
    // clear of the doorway's 88 to 152. This position is the middle of room a.
    app->SetCameraPosition(Vector3{120, 60, 120}, 1);
    Run("ent AI PATHS");
    TickAfter(20);
    ASSERT_GT(app->mDebugLineCount, 0);
    EXPECT_EQ(app->mDebugLineStrip, 0) << "segments, two records each";
    EXPECT_EQ(app->mDebugLineCount % 2, 0);
    // Every segment starts at one of room a's two waypoints or at the door.
    const auto* records = static_cast<const uint8_t*>(app->mDebugLines);
    int atWaypoints = 0;
    int atDoor = 0;
    for (int i = 0; i < app->mDebugLineCount; i += 2) {
        // Each record is 32 bytes and begins with its position as three floats. A segment takes
        // two records, so stepping by two reads the start of every segment and skips its end.
        const Vector3 from{GetF32(records + i * 32), GetF32(records + i * 32 + 4), GetF32(records + i * 32 + 8)};
        // Both waypoints of room a have x=120, so one comparison of x serves for the two, and z
        // tells them apart. The floats can be compared exactly because they go through the point's
        // own conversion to world units.
        const bool waypoint = (from.x == ai->mWaypoints[0].mPoint.ToWorldPoint().x) &&
                              (from.z == ai->mWaypoints[0].mPoint.ToWorldPoint().z ||
                               from.z == ai->mWaypoints[1].mPoint.ToWorldPoint().z);
        atWaypoints += waypoint;
        atDoor += from.x == Door()->mPos.Get().x && from.z == Door()->mPos.Get().z;
        EXPECT_LT(from.x, 248.0f) << "nothing of room b";
    }
    EXPECT_GE(atWaypoints, 2 * 8 + 2) << "two marks of eight strokes and the link between them";
    // The two counters together must equal the number of segments, so a stroke that starts
    // anywhere else makes the sum too small.
    EXPECT_EQ(atWaypoints + atDoor, app->mDebugLineCount / 2);
}

// The game's trace texts while it lives.
class TraceCapture {
public:
    // The hook that was set before is kept and put back by the destructor, so captures can be
    // nested and none stays installed after its scope.
    TraceCapture() { mPrevious = SetDebugTraceHook(&Keep); }
    ~TraceCapture() { SetDebugTraceHook(mPrevious); }
    // The hook is a plain function without an object, so the texts live in a static list. They
    // outlast the capture, and a user has to clear them before a new run.
    static std::vector<std::string>& Texts()
    {
        static std::vector<std::string> texts;
        return texts;
    }

private:
    static void Keep(const char* text) { Texts().push_back(text); }
    DebugTraceHook mPrevious = nullptr;
};

TEST_F(Director, TheConsoleWordsStopStartHelpAndShowposInAnyCase)
{
    AI_Entity* ai = Create();
    ASSERT_NE(ai, nullptr);
    if (!app->mCamera)
        app->mCamera = new Camera;
    struct Case {
        const char* line;
        Vector3 camera;
        int running;
        const char* trace;   // the last trace text, "" for none
    };
    // The cases run in order on one director, so each starts from the running state left by the
    // last. Extra words after "stop" do no harm. The printed point is the location divided by 1.5
    // and rounded: 244 gives 163 and 20 gives 13.
    const Case cases[] = {
        {"ent AI STOP", {120, 60, 120}, 0, ""},
        {"ent AI Start", {120, 60, 120}, 1, ""},
        {"ent AI stop now", {120, 60, 120}, 0, ""},
        {"ent AI start", {120, 60, 120}, 1, ""},
        {"ent AI HELP", {120, 60, 120}, 1,
         "Valid AI Commands are:  showpos, checknodes, stats, stop, start, paths, checkpaths, and printccm."},
        {"ent AI showpos", {120, 60, 120}, 1, "Index 0, Cell a, Location x=120, y=60, z=120, Point x=80 y=40, z=80"},
        {"ent AI ShowPos", {360, 45, 200}, 1, "Index 1, Cell b, Location x=360, y=45, z=200, Point x=240 y=30, z=133"},
        {"ent AI showpos", {244, 60, 20}, 1, "Index -1, Cell None, Location x=244, y=60, z=20, Point x=163 y=40, z=13"},
    };
    for (const Case& c : cases) {
        app->SetCameraPosition(c.camera, 1);
        TraceCapture trace;
        TraceCapture::Texts().clear();
        Run(c.line);
        // The command takes effect during this frame, so the tick has to come while the capture is
        // still alive.
        TickAfter(20);
        EXPECT_EQ(ai->mRunning, c.running) << c.line;
        const std::vector<std::string>& texts = TraceCapture::Texts();
        // The whole list is searched, because other code may trace in the same frame. The text
        // must match in full, and a case with an empty text skips the check.
        const auto said = std::find(texts.begin(), texts.end(), c.trace);
        if (*c.trace) {
            EXPECT_NE(said, texts.end()) << c.line << " said " << (texts.empty() ? "nothing" : texts.back());
        }
    }
    // While stopped only the clock moves.
    Run("ent AI stop");
    TickAfter(20);
    const float clock = ai->mClock;
    ai->Update(0.5f);
    EXPECT_FLOAT_EQ(ai->mClock, clock + 0.5f);
}

// The AI debug text of the current folder, line by line.
std::vector<std::string> DebugLines()
{
    // The name is relative, so the result depends on the current folder at the time of the call. A
    // file that is not there gives an empty list.
    std::ifstream in("AIDebug.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(Director, ABuildAndPrintccmWriteTheMapDumpInBothForms)
{
    TempDir folder;
    const std::filesystem::path before = std::filesystem::current_path();
    // The dump is written to the current folder, so the test moves to an empty one, where no text
    // from another test can be mistaken for this one's.
    std::filesystem::current_path(folder.Path());
    StartUserInterface();
    Run("ai build");
    ASSERT_NE(gAIEntity, nullptr);
    const std::vector<std::string> built = DebugLines();
    // With the build's text removed, whatever is read next can only have been written by printccm.
    std::filesystem::remove("AIDebug.txt");
    // The command reaches the director through the server.
    Run("ent AI printccm");
    for (int i = 0; i < 3; ++i)
        TickAfter(20);
    const std::vector<std::string> printed = DebugLines();
    std::filesystem::current_path(before);

    EXPECT_FALSE(built.empty()) << "after the build";
    EXPECT_FALSE(printed.empty()) << "after printccm";
    for (const auto* lines : {&built, &printed}) {
        ASSERT_FALSE(lines->empty());
        EXPECT_EQ(lines->front(), "CELL 0 - a");
        EXPECT_EQ(std::count(lines->begin(), lines->end(), "CELL 0 - a"), 2) << "forms 0 and 1";
        EXPECT_EQ(std::count(lines->begin(), lines->end(), "CELL 1 - b"), 2);
    }
    // Nothing changes the map between the two dumps, so they have to agree line for line.
    EXPECT_EQ(built, printed);
}

} // namespace
