// The navigator on a compiled map of two rooms joined by an open doorway: the modes a request
// leaves, the searches spread a slice per stage over the calls, walking the levels, looking
// ahead, detours, the waypoint shortcut of the cube stage, and the quiet repeat of a failure.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AINavigator.h"
#include "ai/navigation/AINode.h"
#include "ai/navigation/AIWorldFixture.h"
#include "ai/navigation/CubeCell.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "support/FatalCapture.h"

namespace {

// Room a west of room b; the doorway's waypoints face each other across it on one line with
// a's and b's far waypoints. In b three waypoints named by each other make the only way from
// b_near to b_side: round the far corner; b_near also names b_door, so that b is whole.
constexpr const char* kMap = R"(
cell a    0 0 0   240 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell b  248 0 0   488 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
doorway ab a b 120 64 96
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
entity waypointnode
  TargetName a_far
  Origin 60 30 120
end
entity waypointnode
  TargetName a_door
  Origin 220 30 120
end
entity waypointnode
  TargetName b_door
  Origin 268 30 120
end
entity waypointnode
  TargetName b_far
  Origin 420 30 120
end
entity waypointnode
  TargetName b_near
  Origin 300 30 30
  VisibleNodes b_corner b_door
end
entity waypointnode
  TargetName b_corner
  Origin 450 30 210
end
entity waypointnode
  TargetName b_side
  Origin 345 30 30
  VisibleNodes b_corner
end
)";

// The trace hook is a plain function without a context argument, so the texts gather at file
// level. Each is copied into a string and does not depend on the caller's buffer.
std::vector<std::string> sTraces;
void KeepTrace(const char* text) { sTraces.push_back(text); }

// Turns a place given in the map's units into the navigator's point units. The two differ in
// scale, so a y or x assigned directly to a point later in these tests is in point units.
AIPoint World(float x, float y, float z)
{
    AIPoint p;
    p.FromWorld(x, y, z);
    return p;
}

// Starts the two-room map, creates the AI entity that holds the cell map and the waypoints, and
// then listens to the debug trace. The search budget lives in the global gAIParams, so its values
// are saved here and put back in TearDown, which lets a test change them freely.
class Navigator : public AIWorldFixture {
protected:
    void SetUp() override
    {
        AIWorldFixture::SetUp();
        StartMap(kMap);
        // A fatal error during creation comes back as text, so the assertion below can show it as
        // an ordinary test failure.
        const std::string fatal =
            CaptureFatal([&] { ai = static_cast<AI_Entity*>(CreateEntityArgs("AI_Entity", "targetname=AI", nullptr)); });
        ASSERT_EQ(fatal, "");
        ASSERT_NE(ai, nullptr);
        ASSERT_EQ(ai->mMap.mCellCount, 2);
        // The list outlives a test, so texts left by the one before are dropped here. The hook
        // goes in only afterwards, which keeps whatever the map start and the entity's creation
        // trace out of the counts.
        sTraces.clear();
        previousHook = SetDebugTraceHook(&KeepTrace);
        depth = gAIParams.mMaxPathDepth;
        iterations = gAIParams.mMaxPathIterations;
    }
    void TearDown() override
    {
        // The hook is process-wide; taking it out before the base fixture shuts down keeps
        // shutdown texts out of the list.
        SetDebugTraceHook(previousHook);
        gAIParams.mMaxPathDepth = depth;
        gAIParams.mMaxPathIterations = iterations;
        AIWorldFixture::TearDown();
    }
    // The request as the owner makes it (cleared first), then Step until no search runs; the
    // calls made, at most `limit`.
    int Plan(AINavigator& nav, const AIPoint& from, const AIPoint& to, int limit = 8)
    {
        nav.StartPath().Clear();
        nav.NodePath().Clear();
        nav.GoalPath().Clear();
        nav.mMode = AINavigator::kMode_Idle;
        // FindPath counts as the first call because it already searches: with a small enough
        // budget it can fail by itself, as the test of the failing goal stage shows.
        int calls = 1;
        if (!nav.FindPath(from, to, AIPoint(), AIPoint(), nullptr, 0))
            return calls;
        // This relies on the numbering of the modes: idle is 0, the walking modes are 1 to 3, and
        // the searching ones start at kMode_SearchStart above them. The limit ends the loop should
        // a search never finish.
        while (nav.mMode >= AINavigator::kMode_SearchStart && calls < limit) {
            nav.Step();
            ++calls;
        }
        return calls;
    }
    static std::vector<AIPoint> Points(const AIPath& path)
    {
        // The whole list is copied from its first node, wherever the path's cursor stands, so
        // sizes and contents can be compared before and after a walk.
        std::vector<AIPoint> out;
        for (const AIPathNode* n = path.mFirst; n; n = n->mNext)
            out.push_back(n->mPoint);
        return out;
    }
    const AIWaypoint& Named(const char* name) const
    {
        // Waypoints are found by their place on the floor, using the same x and z as in the map
        // text above. The height is left out of the comparison, so it does not matter where the
        // point was finally set vertically.
        static const struct {
            const char* name;
            float x, z;
        } kPlaces[] = {{"a_far", 60, 120},    {"a_door", 220, 120}, {"b_door", 268, 120}, {"b_far", 420, 120},
                       {"b_near", 300, 30},   {"b_corner", 450, 210}, {"b_side", 345, 30}};
        for (const auto& place : kPlaces) {
            if (std::string(place.name) != name)
                continue;
            const AIPoint at = World(place.x, 0, place.z);
            for (int i = 0; i < ai->mWaypointCount; ++i)
                if (ai->mWaypoints[i].mPoint.x == at.x && ai->mWaypoints[i].mPoint.z == at.z)
                    return ai->mWaypoints[i];
        }
        // A name that matches nothing fails the test but still has to return a reference, so the
        // first waypoint stands in. Add new waypoints of the map to the table too, or they end up
        // here.
        ADD_FAILURE() << name;
        return ai->mWaypoints[0];
    }
    static bool Holds(const AIPath& path, const AIPoint& p)
    {
        for (const AIPoint& q : Points(path))
            if (q.IsSame(p))
                return true;
        return false;
    }

    AI_Entity* ai = nullptr;
    DebugTraceHook previousHook = nullptr;
    int16_t depth = 0;
    int16_t iterations = 0;
    // Two points in room a and one in room b: a request between the first two stays within one
    // cell, and one from a to b has to pass the doorway. They are set at construction, before the
    // map is started.
    const AIPoint inA = World(40, 20, 200);
    const AIPoint alsoInA = World(160, 20, 60);
    const AIPoint inB = World(450, 20, 120);
};

TEST_F(Navigator, RequestsEndInTheModeOfTheirFirstLevelOrAreRefusedWithTheirText)
{
    // The walls leave a gap from x = 240 to 248 between the rooms. The goal at x = 244, z = 20
    // lies in that gap and away from the doorway, so it is in no cell, just like the start at x =
    // -300.
    const struct {
        const char* name;
        AIPoint from, to;
        bool accepted;
        uint32_t mode;
        const char* text;
    } cases[] = {
        {"one cell: level 3 only", inA, alsoInA, true, AINavigator::kMode_WalkGoal, nullptr},
        {"two cells: level 1 first", inA, inB, true, AINavigator::kMode_WalkStart, nullptr},
        {"start in no cell", World(-300, 20, 100), inB, false, AINavigator::kMode_Idle, "Invalid Start Point"},
        {"goal in no cell", inA, World(244, 20, 20), false, AINavigator::kMode_Idle, "Invalid End Point"},
        {"start no point", AIPoint(), inB, false, AINavigator::kMode_Idle, "Invalid Start Point"},
    };
    for (const auto& c : cases) {
        sTraces.clear();
        AINavigator nav;
        Plan(nav, c.from, c.to);
        EXPECT_EQ(nav.mMode, c.mode) << c.name;
        if (c.text) {
            ASSERT_EQ(sTraces.size(), 1u) << c.name;
            // Finding the text at position 0 makes this a prefix check; whatever follows the fixed
            // words, such as coordinates, is not compared.
            EXPECT_EQ(sTraces[0].rfind(c.text, 0), 0u) << c.name << ": " << sTraces[0];
            continue;
        }
        // Only a route between cells fills the start and node levels. Within one cell both stay
        // empty and the goal level alone carries the route.
        EXPECT_EQ(nav.StartPath().IsEmpty(), c.mode != AINavigator::kMode_WalkStart) << c.name;
        EXPECT_EQ(nav.NodePath().IsEmpty(), c.mode != AINavigator::kMode_WalkStart) << c.name;
        ASSERT_FALSE(nav.GoalPath().IsEmpty()) << c.name;
        EXPECT_TRUE(nav.GoalPath().mLast->mPoint.IsSame(nav.mGoal)) << c.name;
        EXPECT_EQ(nav.mThreatCode, 0);
        EXPECT_TRUE(sTraces.empty()) << c.name << ": " << sTraces[0];
    }
}

TEST_F(Navigator, EachCallSearchesOneSliceOfEachStageItReaches)
{
    // A small budget forces the search to spread over several calls. With these values a stage may
    // expand at most 3 nodes in one call, which the differences below check.
    gAIParams.mMaxPathDepth = 2;
    gAIParams.mMaxPathIterations = 6;
    AINavigator nav;
    ASSERT_TRUE(nav.FindPath(inA, inB, AIPoint(), AIPoint(), nullptr, 0));
    std::vector<uint32_t> modes{nav.mMode};
    // The counters keep adding up over the calls, so each call is judged by the difference from
    // the value before it.
    int64_t first = nav.mLevel1.mExpansions;
    int64_t third = nav.mLevel3.mExpansions;
    EXPECT_LE(first, 3);
    for (int call = 0; call < 20 && nav.mMode >= AINavigator::kMode_SearchStart; ++call) {
        ASSERT_TRUE(nav.Step());
        EXPECT_LE(nav.mLevel1.mExpansions - first, 3) << "call " << call;
        EXPECT_LE(nav.mLevel3.mExpansions - third, 3) << "call " << call;
        first = nav.mLevel1.mExpansions;
        third = nav.mLevel3.mExpansions;
        if (modes.back() != nav.mMode)
            modes.push_back(nav.mMode);
    }
    // Only changes of mode are recorded, however many calls a stage takes. The node stage shows no
    // mode of its own between the start and goal searches.
    EXPECT_EQ(modes, (std::vector<uint32_t>{AINavigator::kMode_SearchStart, AINavigator::kMode_SearchGoal,
                                            AINavigator::kMode_WalkStart}));
    EXPECT_FALSE(nav.Step()) << "nothing runs while walking";
}

TEST_F(Navigator, AdvanceWalksTheLevelsInTurnAndSkipsTheLastWaypointWhenTheWayGoesOnStraight)
{
    // In the first case start, doorway and goal all lie on z = 120, so the node level is passed
    // over and the modes run 1, 3, 0. In the second the goal is off to the side at z = 220, and
    // the node level is walked: 1, 2, 3, 0.
    const struct {
        const char* name;
        AIPoint from, to;
        bool skipped;
    } cases[] = {
        {"straight on through the doorway", World(40, 20, 120), World(460, 20, 120), true},
        {"turning after the doorway", World(40, 20, 120), World(300, 20, 220), false},
    };
    for (const auto& c : cases) {
        AINavigator nav;
        Plan(nav, c.from, c.to);
        ASSERT_EQ(nav.mMode, AINavigator::kMode_WalkStart) << c.name;
        const size_t nodes = Points(nav.NodePath()).size();
        ASSERT_EQ(nodes, 2u) << c.name << ": the doorway's pair";
        std::vector<uint32_t> modes{nav.mMode};
        AIPoint last;
        for (int i = 0; i < 200 && nav.mMode != AINavigator::kMode_Idle; ++i) {
            AIPoint here;
            ASSERT_TRUE(nav.GetCurrentPoint(&here));
            // The call can succeed with a point that is not valid; such a point is passed over, so
            // that the last real one is what gets compared with the goal.
            if (here.IsValid())
                last = here;
            nav.Advance();
            if (nav.mMode != modes.back())
                modes.push_back(nav.mMode);
        }
        const std::vector<uint32_t> walked =
            c.skipped ? std::vector<uint32_t>{1, 3, 0} : std::vector<uint32_t>{1, 2, 3, 0};
        EXPECT_EQ(modes, walked) << c.name;
        EXPECT_TRUE(last.IsSame(nav.mGoal)) << c.name;
        // Once idle there is no current point: the answer is false and the caller's variable keeps
        // its value.
        AIPoint untouched(1, 2, 3);
        EXPECT_FALSE(nav.GetCurrentPoint(&untouched));
        EXPECT_EQ(untouched.x, 1);
    }
}

TEST_F(Navigator, PeekAheadWalksACopyAlongTheRoute)
{
    AINavigator nav;
    Plan(nav, inA, alsoInA);
    ASSERT_EQ(nav.mMode, AINavigator::kMode_WalkGoal);
    const std::vector<AIPoint> route = Points(nav.GoalPath());
    ASSERT_GE(route.size(), 2u);

    // A recognisable valid point, so that the call with distance 0 can be seen to succeed without
    // writing to it.
    AIPoint out(1, 2, 3);
    EXPECT_TRUE(nav.PeekAhead(&out, 0));
    EXPECT_EQ(out.x, 1) << "distance 0 leaves out";
    EXPECT_TRUE(nav.PeekAhead(&out, 100000));
    EXPECT_TRUE(out.IsSame(route.back())) << "beyond the end: the last point";
    EXPECT_EQ(nav.mMode, AINavigator::kMode_WalkGoal) << "the navigator itself did not move";
    EXPECT_EQ(nav.GoalPath().mCurrent, nav.GoalPath().mFirst);

    // Walks the real cursor to the end of the route. From there the result depends on the point
    // handed in: an invalid one is filled with the last point and the answer is false, a valid one
    // is kept and the answer is true.
    while (nav.GoalPath().mCurrent != nav.GoalPath().mLast)
        nav.Advance();
    AIPoint none;
    EXPECT_FALSE(nav.PeekAhead(&none, 10)) << "at the last point with no point coming in";
    EXPECT_TRUE(none.IsSame(route.back()));
    AIPoint given = route.front();
    EXPECT_TRUE(nav.PeekAhead(&given, 10)) << "a point coming in stays";
    EXPECT_TRUE(given.IsSame(route.front()));
}

TEST_F(Navigator, ADetourBecomesTheNextPointOnlyWhileWalking)
{
    AINavigator nav;
    const AIPoint detour = World(120, 20, 120);
    // Idle after construction, so there is no route to add to and the call must leave the goal
    // path empty.
    nav.InsertDetour(detour);
    EXPECT_TRUE(nav.GoalPath().IsEmpty()) << "mode 0 does nothing";

    Plan(nav, inA, alsoInA);
    ASSERT_EQ(nav.mMode, AINavigator::kMode_WalkGoal);
    const size_t before = Points(nav.GoalPath()).size();
    nav.InsertDetour(detour);
    EXPECT_EQ(Points(nav.GoalPath()).size(), before + 1);
    EXPECT_EQ(nav.GoalPath().mCurrent, nav.GoalPath().mFirst) << "at the first node the cursor stays";
    EXPECT_TRUE(nav.GoalPath().mFirst->mNext->mPoint.IsSame(detour));

    // The first step moves from the first node to the detour, the second to the node after it.
    // Away from the first node a detour goes in before the current one and becomes current, so the
    // walker turns to it at once and then resumes at the old node.
    nav.Advance();
    nav.Advance();
    const AIPathNode* was = nav.GoalPath().mCurrent;
    ASSERT_NE(was, nullptr);
    nav.InsertDetour(detour);
    AIPoint current;
    ASSERT_TRUE(nav.GetCurrentPoint(&current));
    EXPECT_TRUE(current.IsSame(detour));
    EXPECT_EQ(nav.GoalPath().mCurrent->mNext, was);

    // Held again at the detour just walked past: the cursor goes back to it, the route keeps its
    // length; held somewhere else: one more point.
    const struct {
        AIPoint at;
        size_t grows;
    } holds[] = {{detour, 0}, {World(130, 20, 120), 1}};
    for (const auto& hold : holds) {
        // Each round first steps from the inserted point back onto the same route node. In the
        // first round the node just passed is the detour itself, so only the cursor moves back; in
        // the second it is a different point, and a node is added.
        nav.Advance();
        ASSERT_EQ(nav.GoalPath().mCurrent, was);
        const size_t length = Points(nav.GoalPath()).size();
        nav.InsertDetour(hold.at);
        ASSERT_TRUE(nav.GetCurrentPoint(&current));
        EXPECT_TRUE(current.IsSame(hold.at));
        EXPECT_EQ(nav.GoalPath().mCurrent->mNext, was);
        EXPECT_EQ(Points(nav.GoalPath()).size(), length + hold.grows);
    }
}

TEST_F(Navigator, NearPointsOfOneHeightBandTakeTheCubeSearchAndOthersTheWaypointsBetween)
{
    // The cases fit a division by 18 that cuts toward zero: 17 and -17 both give 0, 18 and 35 give
    // 1, and -18 gives -1. The band around zero therefore reaches from -17 to 17, while the next
    // one up covers 18 to 35.
    const struct {
        int32_t a, b;
        bool same;
    } bands[] = {{17, -17, true}, {18, 17, false}, {-18, -17, false}, {35, 18, true}, {0, 17, true}};
    for (const auto& c : bands)
        EXPECT_EQ(AINavigator::HeightBand(c.a) == AINavigator::HeightBand(c.b), c.same) << c.a << " and " << c.b;

    // The corner's point as a route holds it: on its cube's stand point.
    AIPoint corner = Named("b_corner").mPoint;
    ASSERT_TRUE(ai->mMap.FindCube(Named("b_corner").mPoint, corner));
    // These two stand beside b_near and b_side, 45 map units apart, which is 30 in points. The
    // only named way between those waypoints leads through b_corner across the room, so the corner
    // in the path tells a route over waypoints from a direct cube search.
    const AIPoint near = World(300, 0, 20);
    const AIPoint beside = World(345, 0, 20);
    const struct {
        const char* name;
        int fromY, toY;
        AIPoint from, to;
        bool overWaypoints;
    } cases[] = {
        {"30 apart, heights 17 and 17", 17, 17, near, beside, false},
        {"30 apart, heights 18 and 17", 18, 17, near, beside, true},
        {"far apart", 17, 17, near, World(300, 0, 200), true},
    };
    CubeCell* b = ai->mMap.GetCell(1);
    for (const auto& c : cases) {
        AINavigator nav;
        AIPoint from = c.from;
        AIPoint to = c.to;
        // Heights are set straight in point units, after the conversion, to hit the band border
        // exactly: 17 and 17 share a band, 18 and 17 do not.
        from.y = c.fromY;
        to.y = c.toY;
        AIPositionList none(AINavigator::kCandidateCapacity);
        ASSERT_EQ(nav.BuildPath(nav.mLevel3, b, from, to, AIPoint(), AIPoint(), none, 0, true),
                  AINavigator::kBuild_Found)
            << c.name;
        if (!c.overWaypoints) {
            EXPECT_FALSE(Holds(nav.GoalPath(), corner)) << c.name;
            continue;
        }
        // Only the pair beside each other has to go round the corner; the far goal at z = 200 can
        // be reached over other waypoints, so there just the success of the build is checked.
        if (c.to.z == beside.z) {
            EXPECT_TRUE(Holds(nav.GoalPath(), corner)) << c.name << ": round the named corner";
        }
        // With candidates the shortcut is not tried.
        AIPositionList some(AINavigator::kCandidateCapacity);
        AIPositionCandidate far;
        // The candidate lies in room a, outside the cell being searched. Its presence in the list
        // is what matters here: it is enough to keep the route off the waypoints.
        far.Set(World(100, 20, 100), AIPoint(), 1.0, 1, 0);
        some.Insert(far);
        AINavigator plain;
        plain.BuildPath(plain.mLevel3, b, from, to, AIPoint(), AIPoint(), some, 0, true);
        EXPECT_FALSE(Holds(plain.GoalPath(), corner)) << c.name;
    }
}

TEST_F(Navigator, AFailingGoalStageIsTracedOnceForTheSameRequest)
{
    // The goal stage cannot end within one slice of one expansion.
    gAIParams.mMaxPathDepth = 0;
    // Both limits must be 0 to make the stage fail at once. Start and goal are in one cell, so the
    // goal stage is the only one that runs.
    gAIParams.mMaxPathIterations = 0;
    for (int round = 0; round < 2; ++round) {
        // Each round uses a new navigator, yet only one text appears in total, so the memory of
        // the last failure is kept outside the object. A change that moved it into the navigator
        // would trace the same failure on each attempt.
        AINavigator nav;
        EXPECT_FALSE(nav.FindPath(inA, World(200, 20, 30), AIPoint(), AIPoint(), nullptr, 0));
        EXPECT_EQ(nav.mMode, AINavigator::kMode_Idle);
    }
    ASSERT_EQ(sTraces.size(), 1u);
    EXPECT_EQ(sTraces[0].rfind("Could not find path from ", 0), 0u) << sTraces[0];
    AINavigator other;
    EXPECT_FALSE(other.FindPath(World(40, 20, 40), World(200, 20, 30), AIPoint(), AIPoint(), nullptr, 0));
    EXPECT_EQ(sTraces.size(), 2u) << "another pair is traced";
}

TEST_F(Navigator, TheSameRequestIsLooselyTheStoredOne)
{
    AINavigator nav;
    Plan(nav, inA, inB);
    ASSERT_EQ(nav.mMode, AINavigator::kMode_WalkStart);
    // The start may differ in height by up to 18 and still count as the same request; 19 is too
    // much. The goal has no such slack sideways, where a single unit makes a new request.
    AIPoint up = nav.mStart;
    up.y += 18;
    AIPoint higher = nav.mStart;
    higher.y += 19;
    AIPoint aside = nav.mGoal;
    aside.x += 1;
    AIPositionList one(AINavigator::kCandidateCapacity);
    AIPositionCandidate c;
    c.Set(inB, AIPoint(), 1.0, 1, 0);
    one.Insert(c);
    EXPECT_TRUE(nav.IsSameRequest(nav.mStart, nav.mGoal, AIPoint(), AIPoint(), nullptr));
    EXPECT_TRUE(nav.IsSameRequest(up, nav.mGoal, AIPoint(), AIPoint(), nullptr));
    EXPECT_FALSE(nav.IsSameRequest(higher, nav.mGoal, AIPoint(), AIPoint(), nullptr));
    EXPECT_FALSE(nav.IsSameRequest(nav.mStart, aside, AIPoint(), AIPoint(), nullptr));
    // The stored request had no extra points and no candidates, so a valid point or a list that is
    // not empty makes it a different one.
    EXPECT_FALSE(nav.IsSameRequest(nav.mStart, nav.mGoal, inA, AIPoint(), nullptr));
    EXPECT_FALSE(nav.IsSameRequest(nav.mStart, nav.mGoal, AIPoint(), AIPoint(), &one));

    // The copy must carry the mode, the route and the stored request, and must give the same next
    // point as its source.
    AINavigator copy;
    copy.CopyFrom(nav);
    EXPECT_EQ(copy.mMode, nav.mMode);
    EXPECT_EQ(Points(copy.NodePath()).size(), Points(nav.NodePath()).size());
    EXPECT_TRUE(copy.IsSameRequest(nav.mStart, nav.mGoal, AIPoint(), AIPoint(), nullptr));
    AIPoint a;
    AIPoint b;
    ASSERT_TRUE(copy.NextPoint(&a));
    ASSERT_TRUE(nav.NextPoint(&b));
    EXPECT_TRUE(a.IsSame(b));
}


// The director's checks on the same map, with the game's trace kept.
class Checks : public Navigator {
protected:
    // The checks' texts among the traces.
    std::vector<std::string> Reports() const
    {
        // The first fragment drops its initial letter so that it matches both "Could" and "could";
        // "valid" also covers "Invalid" and the spelling "valide".
        static const char* const kChecks[] = {"ould not path", "valid", "Could not find path"};
        std::vector<std::string> out;
        for (const std::string& text : sTraces)
            for (const char* check : kChecks)
                if (text.find(check) != std::string::npos) {
                    out.push_back(text);
                    // A text that contains several of the fragments is still reported once, which
                    // the exact counts below depend on.
                    break;
                }
        return out;
    }
    // Sets the answer before posting the key, because the check asks its question while it is
    // running and the test cannot step in then. Earlier questions are cleared, so the count
    // afterwards belongs to this key press alone.
    void PressEscapeAnswering(bool yes)
    {
        platform.messageBoxes.asked.clear();
        platform.messageBoxes.answer = yes;
        platform.windows.PostWindowMessage({app->mWindow, kWindowMessage_KeyDown, CubeCellMap::kEscapeKey, 0});
    }
};

TEST_F(Checks, ThePathCheckPutsTheBudgetBackAndTracesEachCubesFirstFailure)
{
    // True means that the check ran to its end, not that every path was found: the run with the
    // moved waypoints below returns true as well, and its failures appear only as texts.
    ASSERT_TRUE(ai->mMap.ValidatePaths());
    EXPECT_EQ(Reports(), std::vector<std::string>{});
    EXPECT_EQ(gAIParams.mMaxPathDepth, depth);
    EXPECT_EQ(gAIParams.mMaxPathIterations, iterations);

    // Two of b's waypoints moved out of its grid: every standable cube of b fails both.
    AIWaypoint& far = const_cast<AIWaypoint&>(Named("b_far"));
    AIWaypoint& side = const_cast<AIWaypoint&>(Named("b_side"));
    const AIPoint farWas = far.mPoint;
    const AIPoint sideWas = side.mPoint;
    far.mPoint.x += 2000;
    side.mPoint.x += 2000;
    const CubeCell& b = *ai->mMap.GetCell(1);
    // Counts the cubes that have a standing point, as those are the ones the check starts from.
    // Each fails towards both moved waypoints, but only its first failure reaches the trace, so
    // the expected number is one per cube and not two.
    int standable = 0;
    for (int32_t i = 0; i < b.mCubeCount; ++i) {
        AIPoint p;
        standable += b.GetCube(i)->StandingPoint(&p);
    }
    ASSERT_TRUE(ai->mMap.ValidatePaths());
    // Put back before the assertions, since the cancelled and the continued check further down run
    // on the same map.
    far.mPoint = farWas;
    side.mPoint = sideWas;
    const std::vector<std::string> reports = Reports();
    ASSERT_EQ(int(reports.size()), standable) << "one a cube, the rest to the engine's log";
    const std::string tail = " in cell b..  Check troverror.txt for others.";
    for (const std::string& text : reports) {
        EXPECT_EQ(text.rfind("Could not find path from ", 0), 0u) << text;
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    }

    // A yes stops the check and makes it return false. The budget has to be restored on this early
    // way out too, or later searches would run with the check's own limits.
    PressEscapeAnswering(true);
    EXPECT_FALSE(ai->mMap.ValidatePaths()) << "cancelled at the first cube";
    ASSERT_EQ(platform.messageBoxes.asked.size(), 1u);
    EXPECT_EQ(platform.messageBoxes.asked[0].text, "Cancel .ccm file creation?");
    EXPECT_EQ(gAIParams.mMaxPathDepth, depth);
    EXPECT_EQ(gAIParams.mMaxPathIterations, iterations);
    PressEscapeAnswering(false);
    EXPECT_TRUE(ai->mMap.ValidatePaths()) << "a no goes on";
}

TEST_F(Checks, TheNodeCheckNamesCellsWithoutWaypointsForEveryPairAndRecordsOutsideEveryCell)
{
    ASSERT_TRUE(ai->ValidateNodes(true));
    EXPECT_EQ(Reports(), std::vector<std::string>{});

    CubeCell& b = *ai->mMap.GetCell(1);
    const uint8_t count = b.mWaypointCount;
    // With its count at 0 the cell looks empty while its waypoints stay in place, so restoring the
    // number is enough. Two cells make two ordered pairs, and each names b; the two texts are
    // spelled differently, and both spellings are expected exactly.
    b.mWaypointCount = 0;
    ASSERT_TRUE(ai->ValidateNodes(true));
    b.mWaypointCount = count;
    EXPECT_EQ(Reports(), (std::vector<std::string>{"Cell b has no valide waypoints.", "Cell b has no valid waypoints."}));

    // A record outside every cell is named; the others of its old cell no longer reach it, which
    // reaches the game's trace once.
    sTraces.clear();
    AIWaypoint& lost = ai->mWaypoints[0];
    // A cell index of -1 marks the record as lying in no cell. It is set back to 0, room a, before
    // the reports are read.
    lost.mCell = -1;
    ASSERT_TRUE(ai->ValidateNodes(true));
    lost.mCell = 0;
    int at[3];
    // The report gives whole world coordinates, so the expected text goes through the same
    // conversion instead of using the point's own units.
    lost.mPoint.ToWorldInts(at);
    const std::vector<std::string> reports = Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], "Waypoint at " + std::to_string(at[0]) + ", " + std::to_string(at[1]) + ", " +
                              std::to_string(at[2]) + " is not in valid cell");
    EXPECT_NE(reports[1].find(" could not path to waypoint at "), std::string::npos) << reports[1];

    sTraces.clear();
    PressEscapeAnswering(true);
    EXPECT_FALSE(ai->ValidateNodes(true));
    EXPECT_EQ(platform.messageBoxes.asked.size(), 1u);
    EXPECT_TRUE(ai->ValidateNodes(false)) << "a map read from its file is not checked again without force";
}

TEST_F(Checks, ACutDoorwayIsTracedOnceToTheGameAndTheConsoleWordsRunTheChecks)
{
    AIWaypoint& aDoor = const_cast<AIWaypoint&>(Named("a_door"));
    AIWaypoint& bDoor = const_cast<AIWaypoint&>(Named("b_door"));
    AIWaypoint* aLinks[AIDirection::kCount];
    AIWaypoint* bLinks[AIDirection::kCount];
    // The two door waypoints may be linked in any direction slot, so each slot is saved and
    // searched, and the link is cut from both sides. Cutting one side alone would leave the way
    // open in the other direction.
    for (int d = 0; d < AIDirection::kCount; ++d) {
        aLinks[d] = aDoor.mLinks[d];
        bLinks[d] = bDoor.mLinks[d];
        if (aDoor.mLinks[d] == &bDoor)
            aDoor.mLinks[d] = nullptr;
        if (bDoor.mLinks[d] == &aDoor)
            bDoor.mLinks[d] = nullptr;
    }
    app->mConsole->Execute("ent AI checknodes");
    // The frame runs before the links are put back, so the check sees the cut doorway whether the
    // console word acts at once or on the next tick. The entity is addressed by the targetname
    // given in SetUp.
    TickAfter(20);
    for (int d = 0; d < AIDirection::kCount; ++d) {
        aDoor.mLinks[d] = aLinks[d];
        bDoor.mLinks[d] = bLinks[d];
    }
    EXPECT_EQ(Reports(), std::vector<std::string>{"Could not path from Cell a to Cell b."})
        << "b to a fails too, to the engine's log only";

    sTraces.clear();
    AIWaypoint& far = const_cast<AIWaypoint&>(Named("b_far"));
    const AIPoint farWas = far.mPoint;
    // Moving a single waypoint out of the grid is enough to make the path check report something;
    // it too is restored only after the tick that follows the console word.
    far.mPoint.x += 2000;
    app->mConsole->Execute("ent AI checkpaths");
    TickAfter(20);
    far.mPoint = farWas;
    EXPECT_FALSE(Reports().empty());
    EXPECT_EQ(gAIParams.mMaxPathDepth, depth);
}

}  // namespace
