// Routes across the demo's building on its shipped navigation map: the officers' start to the
// yard's escape through the doorways, walked to its end; seeded requests between rooms that end
// within their budget of calls in straight walks joined across the levels; the node and path
// checks of the console, quiet on the shipped map and speaking up when a link is cut.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AINavigator.h"
#include "ai/navigation/AINode.h"
#include "ai/navigation/CubeCell.h"
#include "game/Console.h"
#include "game/DebugTrace.h"
#include "game/GameAppFixture.h"
#include "objects/Client.h"

namespace {

std::vector<std::string> sTraces;
// The trace hook is a plain function without a context argument, so the texts go into a variable
// of the file rather than the fixture.
void KeepTrace(const char* text) { sTraces.push_back(text); }

AIPoint World(float x, float y, float z)
{
    AIPoint p;
    p.FromWorld(x, y, z);
    return p;
}

// Copies a path's linked nodes in walking order, so legs can be checked by index; a path without
// nodes gives an empty list.
std::vector<AIPoint> Points(const AIPath& path)
{
    std::vector<AIPoint> out;
    for (const AIPathNode* n = path.mFirst; n; n = n->mNext)
        out.push_back(n->mPoint);
    return out;
}

// Starts the demo, lets it settle and then listens to the debug trace, through which a failed
// search and the console's checks give their reasons. The helpers find cells and waypoints by room
// name or world position and filter those traces.
class DemoRoutes : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        UseDemoSources();
        LaunchMap("office");
        ASSERT_NE(app->mServer, nullptr);
        // The start's own traces (the HUD has the player take out his primary weapon and stand
        // idle) are over before the test's are kept.
        ASSERT_NE(app->mClient, nullptr);
        TickAfter(20);
        app->mClient->HideHud();
        // 60 ticks of 20 ms, 1.2 seconds of play.
        for (int i = 0; i < 60; ++i)
            TickAfter(20);
        ai = gAIEntity;
        ASSERT_NE(ai, nullptr);
        sTraces.clear();
        // The hook found here is kept, as TearDown has to put it back.
        previous = SetDebugTraceHook(&KeepTrace);
    }
    void TearDown() override
    {
        // Done before the game stops, so the traces of its shutdown are not collected.
        SetDebugTraceHook(previous);
        app->StopGame();
        GameAppFixture::TearDown();
    }
    int16_t CellNamed(const char* name) const
    {
        for (int16_t i = 0; i < ai->mMap.mCellCount; ++i)
            if (std::string(ai->mMap.GetCell(i)->RoomName()) == name)
                return i;
        return -1;
    }
    const AIWaypoint* Waypoint(float x, float z) const
    {
        // Matches on x and z only and, unlike a failed assertion, returns null quietly; the caller
        // has to check.
        const AIPoint at = World(x, 0, z);
        for (int i = 0; i < ai->mWaypointCount; ++i)
            if (ai->mWaypoints[i].mPoint.x == at.x && ai->mWaypoints[i].mPoint.z == at.z)
                return &ai->mWaypoints[i];
        return nullptr;
    }
    // The traced texts other than the server's own notes and the animations people start.
    static std::vector<std::string> Reports()
    {
        std::vector<std::string> out;
        // A search backwards from position 0 can match only at the very start, so this drops texts
        // that begin with either prefix and keeps those that merely contain it.
        for (const std::string& text : sTraces)
            if (text.rfind("Server: ", 0) != 0 && text.rfind("Playing anim ", 0) != 0)
                out.push_back(text);
        return out;
    }
    // A console line; the command reaches the server's entities at its next tick.
    void Execute(const char* line)
    {
        app->mConsole->Execute(line);
        TickAfter(20);
    }
    // A leg between the points a route holds for two linked waypoints (each on its cube's stand
    // point): walked as the link, where the lattice may not lead straight (under the hall's beam
    // walkers crouch).
    bool IsLinkLeg(const AIPoint& a, const AIPoint& b) const
    {
        // Both points must be the places of waypoints; a leg with any other point at one end gets
        // no exemption and has to be a straight walk.
        const AIWaypoint* from = PlacedWaypoint(a);
        const AIWaypoint* to = PlacedWaypoint(b);
        if (!from || !to)
            return false;
        for (int d = 0; d < AIDirection::kCount; ++d)
            if (from->mLinks[d] == to || to->mLinks[d] == from)
                return true;
        return false;
    }
    const AIWaypoint* PlacedWaypoint(const AIPoint& p) const
    {
        for (int i = 0; i < ai->mWaypointCount; ++i) {
            AIPoint placed = ai->mWaypoints[i].mPoint;
            // Routes hold the stand point of a waypoint's cube rather than its raw point, so the
            // raw point is placed the same way before it is compared.
            ai->mMap.FindCube(ai->mWaypoints[i].mPoint, placed);
            if (placed.IsSame(p))
                return &ai->mWaypoints[i];
        }
        return nullptr;
    }

    AI_Entity* ai = nullptr;
    DebugTraceHook previous = nullptr;
};

TEST_F(DemoRoutes, TheOfficersStartReachesTheYardsEscapeThroughTheDoorwaysAndIsWalkedToItsEnd)
{
    const AIWaypoint* escape = Waypoint(1500, 60);
    ASSERT_NE(escape, nullptr);
    AINavigator nav;
    ASSERT_TRUE(nav.FindPath(World(120, 20, 120), escape->mPoint, AIPoint(), AIPoint(), nullptr, 0));
    // The modes are ordered: idle is 0, the three walks are 1 to 3 and the searches start at
    // kMode_SearchStart. The loop therefore ends on a found route as well as on a failure, and
    // after six steps in any case.
    for (int i = 0; i < 6 && nav.mMode >= AINavigator::kMode_SearchStart; ++i)
        nav.Step();
    ASSERT_EQ(nav.mMode, AINavigator::kMode_WalkStart) << (sTraces.empty() ? "" : sTraces.back());
    EXPECT_EQ(nav.mStartCell, CellNamed("lobby"));
    EXPECT_EQ(nav.mGoalCell, CellNamed("yard"));

    // The cells the node route passes, each change of cell a waypoint link.
    std::vector<std::string> cells;
    const AINodeList& route = nav.mNodes.mBestRoute;
    for (int i = 0; i < route.GetCount(); ++i) {
        const AIWaypoint* w = route.Get(i);
        const std::string name = ai->mMap.GetCell(w->mCell)->RoomName();
        // Neighbouring nodes of one room give one name: lobby, lobby, hall becomes lobby, hall. A
        // room entered again later would be listed again.
        if (cells.empty() || cells.back() != name)
            cells.push_back(name);
        if (i > 0 && route.Get(i - 1)->mCell != w->mCell) {
            bool linked = false;
            for (const AIWaypoint* l : route.Get(i - 1)->mLinks)
                linked = linked || l == w;
            EXPECT_TRUE(linked) << "node " << i;
        }
    }
    // Guards the indexing below. With three names, the second and the last but one would be the
    // same entry, so hall and dock together call for at least four.
    ASSERT_GE(cells.size(), 3u);
    EXPECT_EQ(cells.front(), "lobby");
    EXPECT_EQ(cells[1], "hall");
    EXPECT_EQ(cells.back(), "yard");
    EXPECT_EQ(cells[cells.size() - 2], "dock") << "the yard is reached from the dock";

    // Only changes of mode are noted, starting with the present one, so the number of advances
    // within a walk does not matter. The bound of 500 keeps a walk that does not end from hanging
    // the test.
    std::vector<uint32_t> modes{nav.mMode};
    for (int i = 0; i < 500 && nav.mMode != AINavigator::kMode_Idle; ++i) {
        nav.Advance();
        if (nav.mMode != modes.back())
            modes.push_back(nav.mMode);
    }
    // The walk to the first waypoint, the walk along the nodes, the walk to the goal, then idle.
    EXPECT_EQ(modes, (std::vector<uint32_t>{1, 2, 3, 0}));
}

TEST_F(DemoRoutes, SeededRequestsBetweenRoomsEndWithinTheirCallsInJoinedStraightWalks)
{
    std::vector<std::vector<AIPoint>> standable(size_t(ai->mMap.mCellCount));
    for (int16_t c = 0; c < ai->mMap.mCellCount; ++c) {
        const CubeCell& cell = *ai->mMap.GetCell(c);
        for (int32_t i = 0; i < cell.mCubeCount; ++i) {
            AIPoint p;
            // Cubes without a standing point are left out, so requests start and end only where
            // someone can stand.
            if (cell.GetCube(i)->StandingPoint(&p))
                standable[size_t(c)].push_back(p);
        }
        // An empty list would make the random choice below take a remainder by zero.
        ASSERT_FALSE(standable[size_t(c)].empty()) << cell.RoomName();
    }
    // FindPath counts as the first call. With a limit of 10 iterations the budget would be 22
    // calls, 21 of them steps.
    const int calls = 2 * (gAIParams.mMaxPathIterations + 1);
    // Held in 64 bits, so that its square is compared without overflow.
    const int64_t arrival = gAIParams.mCharacterClearance;
    // The generator's sequence is fixed by the C++ standard, so the same map gets the same
    // requests on every run and a failing number can be repeated.
    std::mt19937 random(2026);
    int found = 0;
    for (int request = 0; request < 1000; ++request) {
        const int16_t from = int16_t(random() % standable.size());
        int16_t to = int16_t(random() % (standable.size() - 1));
        // Picks another room without drawing again: the draw leaves one value out and those from
        // the start room upwards move up by one. With five rooms and a start in room 2, draws 0,
        // 1, 2, 3 become 0, 1, 3, 4.
        to = int16_t(to >= from ? to + 1 : to);
        const AIPoint& a = standable[size_t(from)][random() % standable[size_t(from)].size()];
        const AIPoint& b = standable[size_t(to)][random() % standable[size_t(to)].size()];
        // Cleared for each request, so a trace found after a failure belongs to that failure.
        sTraces.clear();
        AINavigator nav;
        bool running = nav.FindPath(a, b, AIPoint(), AIPoint(), nullptr, 0);
        int made = 1;
        // One call more than the budget is let through, so an overrun ends the loop and is caught
        // by the assertion on the calls.
        while (running && nav.mMode >= AINavigator::kMode_SearchStart && made < calls + 1) {
            running = nav.Step();
            ++made;
        }
        const std::string where = "request " + std::to_string(request);
        // A request may fail if it leaves a trace; it is then missing from found, which the last
        // check of the test holds above 900 of 1000.
        if (nav.mMode == AINavigator::kMode_Idle) {
            EXPECT_FALSE(sTraces.empty()) << where << ": a failure says why";
            continue;
        }
        ASSERT_LE(made, calls) << where;
        ASSERT_GE(nav.mMode, AINavigator::kMode_WalkStart) << where;
        ASSERT_LE(nav.mMode, AINavigator::kMode_WalkGoal) << where;
        ++found;

        const CubeCell& startCell = *ai->mMap.GetCell(nav.mStartCell);
        const CubeCell& goalCell = *ai->mMap.GetCell(nav.mGoalCell);
        const std::vector<AIPoint> first = Points(nav.StartPath());
        const std::vector<AIPoint> nodes = Points(nav.NodePath());
        const std::vector<AIPoint> last = Points(nav.GoalPath());
        ASSERT_FALSE(nodes.empty()) << where;
        ASSERT_FALSE(last.empty()) << where;
        // The first and last walks each stay in one cell, so their legs are tested against that
        // cell alone.
        for (size_t i = 1; i < first.size(); ++i)
            EXPECT_TRUE(startCell.CanWalkStraight(first[i - 1], first[i]) || IsLinkLeg(first[i - 1], first[i]))
                << where << " level 1 leg " << i;
        for (size_t i = 1; i < last.size(); ++i)
            EXPECT_TRUE(goalCell.CanWalkStraight(last[i - 1], last[i]) || IsLinkLeg(last[i - 1], last[i]))
                << where << " level 3 leg " << i;
        // Only the first walk may be empty; the other two are asserted to hold points before their
        // ends are read.
        if (!first.empty()) {
            EXPECT_TRUE(first.front().IsSame(nav.mStart)) << where;
            EXPECT_TRUE(first.back().IsSame(nodes.front())) << where << ": level 1 ends at the first waypoint";
        }
        EXPECT_TRUE(last.front().IsSame(nodes.back())) << where << ": level 3 starts at the last waypoint";
        // The walk may end beside the goal, within the character clearance; both sides are
        // squared, which saves the root.
        EXPECT_LE(AIHorizontalDistanceSq(last.back(), nav.mGoal), arrival * arrival) << where << ": arrived";

        const AINodeList& route = nav.mNodes.mBestRoute;
        for (int i = 1; i < route.GetCount(); ++i) {
            // Two nodes in the same cell need no link between them; only a change of cell has to
            // follow one.
            if (route.Get(i - 1)->mCell == route.Get(i)->mCell)
                continue;
            bool linked = false;
            for (const AIWaypoint* l : route.Get(i - 1)->mLinks)
                linked = linked || l == route.Get(i);
            EXPECT_TRUE(linked) << where << " node " << i;
        }
    }
    EXPECT_GT(found, 900) << "most requests between rooms find their route";
}

TEST_F(DemoRoutes, TheChecksOfTheShippedMapReportNothingAndACutDoorwayIsReportedOnce)
{
    // Kept to show that the checks leave the search limits as they found them.
    const int16_t depth = gAIParams.mMaxPathDepth;
    const int16_t iterations = gAIParams.mMaxPathIterations;
    Execute("ent AI checknodes");
    Execute("ent AI checkpaths");
    EXPECT_EQ(Reports(), std::vector<std::string>{});
    EXPECT_EQ(gAIParams.mMaxPathDepth, depth);
    EXPECT_EQ(gAIParams.mMaxPathIterations, iterations);

    // The yard is left with its gate only: cutting the gate's pair cuts the yard off.
    for (int i = 0; i < ai->mWaypointCount; ++i) {
        AIWaypoint& w = ai->mWaypoints[i];
        // The slot is taken by reference, so that clearing it changes the waypoint itself. Links
        // within a cell stay; those between cells go if either end is in the yard, which cuts both
        // directions.
        for (AIWaypoint*& link : w.mLinks)
            if (link && link->mCell != w.mCell &&
                (std::string(ai->mMap.GetCell(link->mCell)->RoomName()) == "yard" ||
                 std::string(ai->mMap.GetCell(w.mCell)->RoomName()) == "yard"))
                link = nullptr;
    }
    Execute("ent AI checknodes");
    // The traces are not cleared after the first checks, but those reported nothing, so what is
    // listed now comes from this one.
    const std::vector<std::string> reports = Reports();
    ASSERT_EQ(reports.size(), 1u) << "the first failure only reaches the game's trace";
    EXPECT_EQ(reports[0].rfind("Could not path from Cell ", 0), 0u) << reports[0];
    EXPECT_NE(reports[0].find("yard"), std::string::npos) << reports[0];
}

}  // namespace
