// A cell's own list of door-watching positions, on cells made in the test, and the map's flee
// query over cells made in the test.

#include <gtest/gtest.h>

#include <vector>

#include "ai/AIParameters.h"
#include "ai/ScriptedSight.h"
#include "ai/navigation/AINode.h"
#include "ai/navigation/CubeCell.h"
#include "ai/navigation/CubeCellMap.h"
#include "ai/navigation/NavGrid.h"
#include "engine/MathUtils.h"

namespace {

// Fills small cells by hand and checks the positions a cell offers for watching a door, then how
// the map draws a cell to flee to. A Row is a line of floor cubes with one exposure everywhere,
// from which FindDoorPosition fills the cell's position list; other tests put candidates in that
// list themselves. FleeMap gives a map bare cells with chosen sizes and waypoints and picks random
// seeds that bring about a known draw. Both fixtures put the global AI parameters back after each
// test.
void Expose(Cube& c, int value)
{
    for (int level = 0; level < AILevel::kCount; ++level)
        for (int d = 0; d < 8; ++d)
            c.mExposure.Set(AIHeading(AIDirection(d), AILevel(level)), value, 0);
}

// A row of `count` floor cubes along x, every one exposed `value`.
struct Row : NavGrid {
    explicit Row(int count, int value) : NavGrid(count, 1, 1)
    {
        for (int x = 0; x < count; ++x)
            Expose(Floor(x, 0, 0, 0), value);
        cell.mCellIndex = 0;
    }
};

// The second point repeats the first and the score is 0, as the tests that use this look only at
// the point, the rating and the used mark.
AIPositionCandidate At(const AIPoint& p, double rating = 0.0)
{
    AIPositionCandidate c;
    c.Set(p, p, rating, 0, 0);
    return c;
}

class CellPositionsTest : public ::testing::Test {
protected:
    void TearDown() override { gAIParams = AIParameters(); }
    ScriptedSight sight;
    // The door point the lists are built for, far along z from the rows.
    AIPoint door{12, 18, 400};
};

TEST_F(CellPositionsTest, StandingPointsNineLowerWatchTheDoorRatedAboveThreat)
{
    // Exposures 5 and 4 become the rating as they are, while 7 is lowered to 6.7, so a fully
    // exposed place does not get its full value.
    const struct {
        int exposure;
        double rating;
    } cases[] = {{5, 5.0}, {4, 4.0}, {7, 7.0 - 0.3}};
    for (const auto& c : cases) {
        Row row(1, c.exposure);
        AIPoint q = door;
        row.cell.FindDoorPosition(door, q);
        ASSERT_EQ(row.cell.mPositions.mCount, 1);
        const AIPositionCandidate& e = row.cell.mPositions.mEntries[0];
        EXPECT_DOUBLE_EQ(e.mRating, c.rating) << c.exposure;
        EXPECT_EQ(e.mPoint.y, 18 - 9);
        // The cube's middle is at z 12 and the door at 400, 388 apart, with 9 in height: the root
        // of 150625 is 388.1, cut to 388. Height is not weighted here.
        EXPECT_EQ(e.mScore, int(std::sqrt(388.0 * 388 + 9 * 9)));
    }
}

TEST_F(CellPositionsTest, WithNothingAboveThreatTheThreatsOrElseTheFallbackAreOffered)
{
    AIThreat threat;
    threat.mPoint = AIPoint(12, 18, 200);
    AIThreat absent;
    // An exposure of 3 is not above threat, so no cube qualifies. The z of the entry then tells
    // what was offered instead: 200 is the threat's own point, 400 the door point.
    const struct {
        std::vector<AIThreat*> threats;
        double rating;
        int z;
    } cases[] = {
        {{}, 3.0, 400},
        {{&threat}, 6.9, 200},
        // The walk over the threats stops at the first that is no point.
        {{&absent, &threat}, 3.0, 400},
    };
    for (const auto& c : cases) {
        Row row(1, 3);
        for (size_t i = 0; i < c.threats.size(); ++i)
            row.cell.mThreats[i] = c.threats[i];
        row.cell.mThreatCount = uint8_t(c.threats.size());
        AIPoint q = door;
        row.cell.FindDoorPosition(door, q);
        ASSERT_EQ(row.cell.mPositions.mCount, 1);
        EXPECT_DOUBLE_EQ(row.cell.mPositions.mEntries[0].mRating, c.rating);
        EXPECT_EQ(row.cell.mPositions.mEntries[0].mPoint.z, c.z);
    }
}

TEST_F(CellPositionsTest, TheListIsRebuiltOnlyForAnotherPoint)
{
    const struct {
        int dy;
        bool rebuilt;
    } cases[] = {{0, false}, {17, false}, {18, true}, {-18, true}};
    for (const auto& c : cases) {
        Row row(1, 5);
        AIPoint q = door;
        row.cell.FindDoorPosition(door, q);
        // Taking the position marks the list. A list that is kept still has the mark after the
        // second call, while a rebuilt one starts with unused entries.
        ASSERT_TRUE(row.cell.TakePosition(row.cell.mPositions.mEntries[0].mPoint));
        AIPoint again(door.x, door.y + c.dy, door.z);
        row.cell.FindDoorPosition(again, q);
        ASSERT_EQ(row.cell.mPositions.mCount, 1);
        EXPECT_EQ(row.cell.mPositions.mEntries[0].mUsed, c.rebuilt ? 0 : 1) << c.dy;
        EXPECT_EQ(row.cell.mPositions.mAnchor.y, c.rebuilt ? again.y : door.y);
    }
}

TEST_F(CellPositionsTest, PositionsAreSpacedByTheCellsUsableCount)
{
    // Three cubes 24 apart: from 30 usable cubes none within 24 of an earlier one it sees, from
    // 75 none within 48.
    const struct {
        int usable, count;
    } cases[] = {{29, 3}, {30, 2}, {74, 2}, {75, 1}};
    for (const auto& c : cases) {
        Row row(3, 5);
        row.cell.mUsableCount = c.usable;
        AIPoint q = door;
        row.cell.FindDoorPosition(door, q);
        EXPECT_EQ(row.cell.mPositions.mCount, c.count) << c.usable;
    }
}

TEST_F(CellPositionsTest, TakenAndFreePositions)
{
    Row row(1, 0);
    AIPositionList& list = row.cell.mPositions;
    const AIPoint a(10, 0, 0), b(20, 0, 0), c(30, 0, 0);
    list.Insert(At(a, 1.0));
    list.Insert(At(b, 2.0));
    list.Insert(At(c, 3.0));
    // A point that is not in the list counts as taken and cannot be taken either, so a caller
    // never gets hold of a position the cell does not offer.
    EXPECT_TRUE(row.cell.IsPositionTaken(AIPoint(40, 0, 0))) << "not a candidate";
    EXPECT_FALSE(row.cell.IsPositionTaken(a));
    EXPECT_TRUE(row.cell.TakePosition(a));
    EXPECT_FALSE(row.cell.TakePosition(a));
    EXPECT_FALSE(row.cell.TakePosition(AIPoint(40, 0, 0)));
    EXPECT_TRUE(row.cell.IsPositionTaken(a));
    EXPECT_TRUE(row.cell.TakePosition(b));
    AIPoint out;
    double rating = -1.0;
    // The index counts only free entries: with a and b taken, 0 is c. Past the last free one the
    // point comes back invalid and the rating 0, overwriting what the caller had there.
    row.cell.GetFreePosition(0, &out, &rating);
    EXPECT_TRUE(out.IsSame(c));
    EXPECT_EQ(rating, 3.0);
    row.cell.GetFreePosition(1, &out, &rating);
    EXPECT_FALSE(out.IsValid());
    EXPECT_EQ(rating, 0.0);
}

TEST_F(CellPositionsTest, TheSideHoldingMoreThanTwiceAsManyPositionsAnswers)
{
    const AIPoint from(0, 0, 0), toward(0, 0, 100);
    const AIPoint positive(50, 0, 50), negative(-50, 0, 50);
    ASSERT_GT(positive.SideOf(from, toward), 0);
    ASSERT_LT(negative.SideOf(from, toward), 0);
    // More than twice is strict: 3 against 1 decides, 2 against 1 does not. Points on the line
    // count for neither side, so a single positive one beside two on the line still wins against
    // zero.
    const struct {
        int positives, negatives, onLine, side;
    } cases[] = {{3, 1, 0, 1}, {2, 1, 0, 0}, {1, 3, 0, -1}, {0, 0, 4, 0}, {1, 0, 2, 1}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        Row row(1, 0);
        AIPositionList& list = row.cell.mPositions;
        // The shift by i keeps the points of a side apart, so each is an entry of its own.
        for (int i = 0; i < c.positives; ++i)
            list.Insert(At(AIPoint(50 + i, 0, 50)));
        for (int i = 0; i < c.negatives; ++i)
            list.Insert(At(AIPoint(-50 - i, 0, 50)));
        for (int i = 0; i < c.onLine; ++i)
            list.Insert(At(AIPoint(0, 0, 50 + i)));
        EXPECT_EQ(row.cell.SideOfPositions(from, toward), c.side) << c.positives << ":" << c.negatives;
    }
}

TEST_F(CellPositionsTest, AStopWaypointIsReachedByABoundLiveOfficerWithinTwiceItsRadius)
{
    // The limit is twice the radius and includes its edge: with radius 10 an officer at 20 reaches
    // the waypoint and one at 21 does not. Radius 0 asks for the very point.
    const struct {
        int radius, dx, dy;
        uint8_t bound, alive, stop;
        bool reached;
    } cases[] = {
        {0, 0, 0, 1, 1, 1, true},   {0, 1, 0, 1, 1, 1, false}, {10, 20, 0, 1, 1, 1, true},
        {10, 21, 0, 1, 1, 1, false}, {10, 0, 0, 0, 1, 1, false}, {10, 0, 0, 1, 0, 1, false},
        {10, 0, 0, 1, 1, 0, false}, {10, 0, 37, 1, 1, 1, false}, {20, 0, 12, 1, 1, 1, true},
    };
    for (const auto& c : cases) {
        Row row(1, 0);
        AIWaypoint w;
        w.mPoint = AIPoint(100, 18, 100);
        w.mStop = c.stop;
        w.mStopRadius = c.radius;
        row.cell.mWaypoints[0] = &w;
        row.cell.mWaypointCount = 1;
        AISightTests::Officer unbound;
        AISightTests::Officer officer;
        officer.mBound = c.bound;
        officer.mAlive = c.alive;
        officer.mPosition = AIPoint(100 + c.dx, 18 + c.dy, 100);
        // An officer left at its defaults comes first in the list, so the check must go on past it
        // to find the one under test.
        sight.officers = {unbound, officer};
        row.cell.CheckStopNodesNearOfficers();
        EXPECT_EQ(w.mReached, c.reached ? 1 : 0) << c.radius << " " << c.dx << " " << c.dy;
    }
}

// A map of cells made in the test: each cell a row of `usable` floor cubes with optional
// waypoints, no rooms (never cleared) and no world (no point has a cell).
class FleeMap : public ::testing::Test {
protected:
    struct CellSpec {
        int usable;
        int waypoints;
        bool escape;
    };
    void SetUp() override { map.mCells = nullptr; }
    void TearDown() override { gAIParams = AIParameters(); }
    void Build(const std::vector<CellSpec>& specs)
    {
        map.mCells = new CubeCell[specs.size()];
        map.mCellCount = int16_t(specs.size());
        // Each cell has three slots, so a spec may ask for three waypoints at most. The vector
        // gets its full size before pointers into it are handed to the cells, as growing it later
        // would leave them dangling.
        waypoints.assign(specs.size() * 3, AIWaypoint());
        for (size_t i = 0; i < specs.size(); ++i) {
            CubeCell& c = map.mCells[i];
            c.mCellIndex = int16_t(i);
            c.mUsableCount = specs[i].usable;
            for (int k = 0; k < specs[i].waypoints; ++k) {
                AIWaypoint& w = waypoints[i * 3 + size_t(k)];
                // The x holds both cell and slot: the second waypoint of cell 1 is at 1001, and
                // CellOfAnswer gets the 1 back by dividing by 1000.
                w.mPoint = AIPoint(int(i) * 1000 + k, 0, 0);
                // The escape waypoint is the last of its cell, so an answer that simply took the
                // first would show.
                w.mEscape = specs[i].escape && k == specs[i].waypoints - 1;
                c.mWaypoints[k] = &w;
            }
            c.mWaypointCount = uint8_t(specs[i].waypoints);
        }
    }
    // A seed whose first draw falls on `value` modulo `sum`.
    static uint32_t SeedDrawing(int value, int sum)
    {
        // The value must be from 0 to sum - 1, or the search has no end.
        for (uint32_t seed = 1;; ++seed) {
            SeedRandom(seed);
            if (NextRandom() % sum == value) {
                // Testing the seed used up its first number, so it is set again and the code under
                // test draws that number first.
                SeedRandom(seed);
                return seed;
            }
        }
    }
    // The cell holding the answer's point (its x in thousands).
    static int CellOfAnswer(const AIPoint& p) { return p.x / 1000; }

    CubeCellMap map;
    std::vector<AIWaypoint> waypoints;
    ScriptedSight sight;
};

TEST_F(FleeMap, EachCellWeighsByItsEscapeWaypointClearedStateAndSize)
{
    // Weights with cleared 0 (every cell uncleared, so "the same"): 15, 5, 0, 5 - sum 25.
    Build({{10, 2, true}, {10, 1, false}, {75, 1, false}, {74, 2, false}});
    // The draws sit on the edges of each cell's share. With 15, 5, 0 and 5, cell 0 has 0 to 14,
    // cell 1 has 15 to 19 and cell 3 has 20 to 24. Cell 2 has no share: 75 usable cubes without an
    // escape waypoint are too many, 74 are not.
    const struct {
        int cleared, draw, sum, cell;
    } cases[] = {
        {0, 0, 25, 0}, {0, 14, 25, 0}, {0, 15, 25, 1}, {0, 19, 25, 1}, {0, 20, 25, 3}, {0, 24, 25, 3},
        // Cleared 1 differs from every cell's state: 10, 1, 0, 1 - sum 12.
        {1, 9, 12, 0}, {1, 10, 12, 1}, {1, 11, 12, 3},
    };
    const AIPoint none;
    for (const auto& c : cases) {
        SeedDrawing(c.draw, c.sum);
        AIPoint out;
        ASSERT_TRUE(map.FindFleePosition(none, none, &out, c.cleared));
        EXPECT_EQ(CellOfAnswer(out), c.cell) << c.cleared << " draw " << c.draw;
    }
    // The escape waypoint of a cell is its answer, not a random one.
    SeedDrawing(3, 25);
    AIPoint out;
    map.FindFleePosition(none, none, &out, 0);
    // Cell 0 has its waypoints at x 0 and 1, and the escape waypoint is the second.
    EXPECT_EQ(out.x, 1);
}

TEST_F(FleeMap, LargeCellsWithoutAnEscapeWaypointAndEmptyMapsGiveNothing)
{
    Build({{75, 1, false}, {200, 3, false}});
    const AIPoint p(5, 6, 7);
    AIPoint out;
    SeedRandom(1);
    // All weights are 0 here, so there is nothing to draw from; the answer is false and the first
    // argument is handed back as the position.
    EXPECT_FALSE(map.FindFleePosition(p, AIPoint(), &out, 0));
    EXPECT_TRUE(out.IsSame(p)) << "out stays p";
}

TEST_F(FleeMap, TheDrawnCellWithoutWaypointsGivesNothing)
{
    Build({{10, 0, false}});
    AIPoint out;
    SeedRandom(1);
    // The cell is small and does have a weight, so it is drawn; the failure comes only afterwards,
    // when it has no waypoint to give.
    EXPECT_FALSE(map.FindFleePosition(AIPoint(), AIPoint(), &out, 0));
}

TEST_F(FleeMap, TheLastCellCanBePicked)
{
    Build({{10, 1, false}, {10, 1, true}});
    // The weights are 5 and 15, so 19 is the highest draw there is and must still fall to the last
    // cell.
    SeedDrawing(19, 20);
    AIPoint out;
    EXPECT_TRUE(map.FindFleePosition(AIPoint(), AIPoint(), &out, 0));
    EXPECT_EQ(CellOfAnswer(out), 1);
}

}  // namespace
