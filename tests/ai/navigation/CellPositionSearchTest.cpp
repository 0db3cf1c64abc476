// The cell position searches on cells made in the test, with the sight and shot answers scripted.

#include <gtest/gtest.h>

#include <vector>

#include "ai/AIParameters.h"
#include "ai/ScriptedSight.h"
#include "ai/navigation/AINode.h"
#include "ai/navigation/CubeCell.h"
#include "ai/navigation/CubeRingCursor.h"
#include "ai/navigation/NavGrid.h"

namespace {

// Every entry of every level and direction of the cube's exposure grid.
void Expose(Cube& c, int value, int flag)
{
    for (int level = 0; level < AILevel::kCount; ++level)
        for (int d = 0; d < 8; ++d)
            c.mExposure.Set(AIHeading(AIDirection(d), AILevel(level)), value, flag);
}

// A one-level grid with every cube a floor at height 0, exposed `value` everywhere.
struct OpenGrid : PatternGrid {
    OpenGrid(int sx, int sz, int value = 0, int flag = 0) : PatternGrid(Rows(sx, sz))
    {
        for (int32_t k = 0; k < cell.mCubeCount; ++k)
            Expose(*cell.GetCube(k), value, flag);
        cell.mCellIndex = 0;
    }
    static std::vector<std::string> Rows(int sx, int sz) { return std::vector<std::string>(size_t(sz), std::string(size_t(sx), '.')); }
};

AIPositionCandidate At(const AIPoint& p, int score)
{
    AIPositionCandidate c;
    c.Set(p, p, 0.0, score, 0);
    return c;
}

class CellSearchTest : public ::testing::Test {
protected:
    void TearDown() override { gAIParams = AIParameters(); }
    ScriptedSight sight;
};

int CountWalk(const CubeCell& cell, CubeRingCursor cursor, int radius, std::vector<int>* levels = nullptr)
{
    int n = 0;
    while (const Cube* c = cell.NextCandidateCube(cursor, radius)) {
        ++n;
        if (levels)
            levels->push_back(c->mGridY);
    }
    return n;
}

TEST_F(CellSearchTest, ThreeRingsOnOneLevelVisitAtMost25CubesAndSkipThoseOutsideTheGrid)
{
    NavGrid grid(7, 1, 7);
    const struct {
        int gx, gz, cubes;
    } cases[] = {{3, 3, 25}, {0, 0, 9}, {0, 3, 15}, {6, 6, 9}};
    for (const auto& c : cases)
        EXPECT_EQ(CountWalk(grid.cell, CubeRingCursor(c.gx, 0, c.gz, 3, 0, AIPoint()), 0), c.cubes) << c.gx << "," << c.gz;
}

TEST_F(CellSearchTest, AMultiLevelCentreOnTheTopUsableLevelWalksItThenTheTwoBelow)
{
    NavGrid grid(1, 5, 1, true);
    grid.cell.mUsableMinY = 0;
    grid.cell.mUsableMaxY = 3;
    std::vector<int> levels;
    CountWalk(grid.cell, CubeRingCursor(0, 3, 0, 1, 0, AIPoint()), 0, &levels);
    EXPECT_EQ(levels, (std::vector<int>{3, 2, 1}));
}

TEST_F(CellSearchTest, ACoverWaypointIsWalkedAroundFrom96UpToTheRadius)
{
    const struct {
        int distance, radius;
        bool walked;
    } cases[] = {{95, 1000, false}, {96, 1000, true}, {96, 96, true}, {96, 95, false}};
    for (const auto& c : cases) {
        NavGrid grid(10, 1, 1);
        AIWaypoint w;
        w.mPoint = AIPoint(12 + c.distance, 18, 12);
        w.mCover = 1;
        grid.cell.mWaypoints[0] = &w;
        grid.cell.mWaypointCount = 1;
        // The centre alone, then the waypoint's cube and its two neighbours in the row.
        EXPECT_EQ(CountWalk(grid.cell, CubeRingCursor(0, 0, 0, 1, 1, AIPoint(12, 18, 12)), c.radius), c.walked ? 4 : 1)
            << c.distance << " " << c.radius;
    }
}

TEST_F(CellSearchTest, CoverIsNeverOfferedWithin48OfTheThreat)
{
    OpenGrid grid(5, 5);
    AIPoint t = grid.Centre(2, 2);
    AIPoint o = t;
    AIPositionList list(100);
    grid.cell.FindCoverPosition(o, t, t, 1000, 1000, 0, 0, list, nullptr);
    // The 25 cubes of the three rings less the nine within one step of the threat.
    ASSERT_EQ(list.mCount, 16);
    bool at48 = false;
    for (int i = 0; i < list.mCount; ++i) {
        const AIPositionCandidate& c = list.mEntries[i];
        EXPECT_GE(AILevelWeightedDistanceSq(c.mPoint, t), 48 * 48);
        at48 = at48 || AILevelWeightedDistanceSq(c.mPoint, t) == 48 * 48;
        EXPECT_EQ(c.mRating, 3.0);
    }
    EXPECT_TRUE(at48) << "48 away is offered";
}

TEST_F(CellSearchTest, PastTenCandidatesACoverPointFiftyWorseThanTheBestIsSkipped)
{
    // One cube at the origin; the threat 488 away scores it 0 - 488.
    const struct {
        int already, best;
        bool inserted;
    } cases[] = {{11, -538, false}, {11, -537, true}, {10, -600, true}, {12, -539, false}};
    for (const auto& c : cases) {
        OpenGrid grid(1, 1);
        AIPoint o = grid.Centre(0, 0);
        AIPoint t(500, 18, 12);
        AIPositionList list(20);
        for (int i = 0; i < c.already; ++i)
            list.Insert(At(AIPoint(1000 + i, 18, 5000), c.best));
        grid.cell.FindCoverPosition(o, o, t, 1000, 1000, 0, 0, list, nullptr);
        const int8_t at = list.FindPoint(o);
        EXPECT_EQ(at >= 0, c.inserted) << c.already << " " << c.best;
        if (at >= 0) {
            EXPECT_EQ(list.mEntries[at].mScore, -488);
        }
    }
}

TEST_F(CellSearchTest, CoverThatTheSightTestDisagreesWithCosts1000)
{
    const struct {
        int needSight, needHidden;
        bool seen;
        int score;
        size_t asked;
    } cases[] = {
        {0, 0, false, -488, 0}, {1, 0, false, 512, 1}, {1, 0, true, -488, 1},
        {0, 1, true, 512, 1},   {0, 1, false, -488, 1},
    };
    for (const auto& c : cases) {
        OpenGrid grid(1, 1);
        AIPoint o = grid.Centre(0, 0);
        AIPoint t(500, 18, 12);
        sight.asked.clear();
        sight.see = [&](const AIPoint&, const AIPoint&) { return c.seen; };
        AIPositionList list(20);
        grid.cell.FindCoverPosition(o, o, t, 1000, 1000, c.needSight, c.needHidden, list, nullptr);
        ASSERT_EQ(list.mCount, 1);
        EXPECT_EQ(list.mEntries[0].mScore, c.score) << c.needSight << c.needHidden << c.seen;
        ASSERT_EQ(sight.asked.size(), c.asked);
        if (c.asked) {
            EXPECT_TRUE(sight.asked[0].from.IsSame(o));
            EXPECT_TRUE(sight.asked[0].to.IsSame(t));
        }
    }
}

TEST_F(CellSearchTest, CoverNearADoorwayWaypointHalvesItsRatingAndCostsCoverDistance)
{
    // The doorway waypoint (one linked into another cell) lies `away` from the cube's stand point;
    // it counts below twice "CharacterClearance".
    const struct {
        int away;
        bool doorway;
    } cases[] = {{47, true}, {48, false}};
    for (const auto& c : cases) {
        OpenGrid grid(1, 1, 3);
        AIWaypoint door;
        AIWaypoint other;
        door.mCell = 0;
        other.mCell = 1;
        door.mLinks[0] = &other;
        door.mPoint = AIPoint(12 + c.away, 18, 12);
        grid.cell.mWaypoints[0] = &door;
        grid.cell.mWaypointCount = 1;
        AIPoint o = grid.Centre(0, 0);
        AIPoint t(500, 18, 12);
        AIHeading h2;
        const AIHeading h1 = AIHeading::FromPoints(o, t, &h2);
        int f = 0;
        const double r = grid.At(0, 0, 0).RateDirection(h1, h2, &f);
        ASSERT_GT(r, 0.0);
        AIPositionList list(20);
        grid.cell.FindCoverPosition(o, o, t, 1000, 1000, 0, 0, list, nullptr);
        ASSERT_EQ(list.mCount, 1);
        // The distance from o (0) less the threat's (488), less 30 x the rating.
        const int expected = c.doorway ? int(800 - 488 - 30 * (r * 0.5)) : int(-488 - 30 * r);
        EXPECT_EQ(list.mEntries[0].mScore, expected) << c.away;
    }
}

TEST_F(CellSearchTest, ExposureWithItsFlagRatesCoverAsNonThreat)
{
    OpenGrid grid(1, 1, 0, 1);
    AIPoint o = grid.Centre(0, 0);
    AIPoint t(500, 18, 12);
    AIPositionList list(20);
    grid.cell.FindCoverPosition(o, o, t, 1000, 1000, 0, 0, list, nullptr);
    ASSERT_EQ(list.mCount, 1);
    EXPECT_EQ(list.mEntries[0].mRating, 2.0);
}

TEST_F(CellSearchTest, AStackPositionCarriesItsLeanAndPaysForAFailedShot)
{
    const struct {
        int exposure;
        ScriptedSight::Answer shot;
        double rating;
        int score;
        uint8_t flag;
    } cases[] = {
        // Rated 0: below 1, so the score is the distance 88 plus 100.
        {0, {true, 0, 0}, 0.0, 188, 0},
        {0, {false, 0, 0}, 0.0, 688, 0},
        {0, {true, -1, 0}, 0.0, 188, 255},
        // Rated 7, less 2 facing the door on the level, plus 1 for the open side: 88 - 5 x 6.
        {7, {true, 1, 0}, 6.0, 58, 1},
        {7, {false, 0, 0}, 6.0, 688, 0},
    };
    for (const auto& c : cases) {
        OpenGrid grid(1, 1, c.exposure);
        AIPoint p(12, 18, 100);
        AIPoint q(12, 18, 300);
        sight.shot = [&](const AIPoint&, const AIPoint&) { return c.shot; };
        AIPositionList list(20);
        grid.cell.FindStackPosition(p, q, grid.Centre(0, 0), list);
        ASSERT_EQ(list.mCount, 1);
        EXPECT_EQ(list.mEntries[0].mRating, c.rating);
        EXPECT_EQ(list.mEntries[0].mScore, c.score) << c.exposure << c.shot.clear;
        EXPECT_EQ(list.mEntries[0].mFlag, c.flag);
    }
}

TEST_F(CellSearchTest, AStackPositionWithinCharacterProximityOfTheDoorIsNotOffered)
{
    OpenGrid grid(1, 1);
    AIPoint p(12, 18, 48);  // 36 from the only cube
    AIPoint q(12, 18, 300);
    AIPositionList list(20);
    grid.cell.FindStackPosition(p, q, grid.Centre(0, 0), list);
    EXPECT_EQ(list.mCount, 0);
}

TEST_F(CellSearchTest, ElementPlacesKeepClearOfBothPointsAndCostMoreInAnotherCell)
{
    OpenGrid grid(9, 1);
    AIPoint p = grid.Centre(0, 0);
    AIPoint q = grid.Centre(8, 0);
    AIPositionList list(20);
    grid.cell.FindElementPosition(p, q, grid.Centre(4, 0), list);
    // Cubes 2 to 4: more than 24 from both, and no farther from p than from q plus 24. The cell
    // has no map, so it is not p's cell.
    ASSERT_EQ(list.mCount, 3);
    for (int i = 0; i < list.mCount; ++i) {
        const AIPoint& s = list.mEntries[i].mPoint;
        EXPECT_GT(AIDistanceSq(s, p), 24 * 24);
        EXPECT_GT(AIDistanceSq(s, q), 24 * 24);
        EXPECT_EQ(list.mEntries[i].mScore, s.x - p.x + 500);
    }
}

TEST(AIPointClearance, TheFollowTestTable)
{
    // CharacterClearance 24, MaxFollowRange 216, CharacterProximity 36: b at db on x, c at dc on z.
    const struct {
        int db, dc, wide;
        bool within;
    } cases[] = {
        {24, 100, 0, false}, {25, 100, 0, true},   {50, 24, 0, false},  {50, 26, 0, false},
        {49, 26, 0, true},   {150, 200, 0, true},  {150, 200, 1, false}, {143, 200, 1, true},
        {215, 300, 0, true}, {216, 300, 0, false},
    };
    for (const auto& c : cases) {
        AIPoint a(0, 0, 0);
        AIPoint b(c.db, 0, 0);
        AIPoint cc(0, 0, c.dc);
        EXPECT_EQ(AIPoint::WithinClearance(a, b, cc, c.wide), c.within) << c.db << " " << c.dc << " " << c.wide;
        EXPECT_EQ(b.mDistSq, c.db * c.db);
        EXPECT_EQ(cc.mDistSq, c.dc * c.dc);
    }
    // No point to measure from: the slots as they were decide.
    AIPoint none;
    AIPoint b(0, 0, 0);
    AIPoint c(0, 0, 0);
    b.mDistSq = 50 * 50;
    c.mDistSq = 100 * 100;
    EXPECT_TRUE(AIPoint::WithinClearance(none, b, c, 0));
    c.mDistSq = 20 * 20;
    EXPECT_FALSE(AIPoint::WithinClearance(none, b, c, 0));
}

TEST_F(CellSearchTest, StepAsideLeavesTheMoversWayToEitherSide)
{
    // The mover comes from the cube next to p and passes through it.
    OpenGrid grid(9, 9);
    const struct {
        int ax, az, bx, bz;
    } moves[] = {{4, 3, 4, 8}, {3, 4, 8, 4}, {5, 5, 0, 0}, {4, 5, 4, 0}, {3, 5, 8, 0}};
    for (const auto& m : moves) {
        AIPoint p = grid.Centre(4, 4);
        AIPoint a = grid.Centre(m.ax, m.az);
        AIPoint b = grid.Centre(m.bx, m.bz);
        AIPoint out;
        ASSERT_TRUE(grid.cell.FindStepAsidePosition(p, p, a, b, &out, nullptr)) << m.ax << m.az;
        AIDirection way, toward;
        way.FromPoints(a, b, nullptr, nullptr);
        toward.FromPoints(a, out, nullptr, nullptr);
        EXPECT_FALSE(toward.IsSameOrAdjacent(way)) << int(toward) << " in the way of " << int(way);
        EXPECT_GT(AILevelWeightedDistanceSq(out, a), 12 * 12);
        EXPECT_GT(AILevelWeightedDistanceSq(out, b), 12 * 12);
        EXPECT_LE(AILevelWeightedDistanceSq(out, p), AILevelWeightedDistanceSq(out, a));
        EXPECT_TRUE(grid.cell.CanWalkStraight(p, out));
    }
}

TEST_F(CellSearchTest, StepAsideFindsNothingInACorridorAlongTheMove)
{
    OpenGrid grid(7, 1);
    AIPoint p = grid.Centre(3, 0);
    AIPoint a = grid.Centre(0, 0);
    AIPoint b = grid.Centre(6, 0);
    AIPoint out(1, 2, 3);
    EXPECT_FALSE(grid.cell.FindStepAsidePosition(p, p, a, b, &out, nullptr));
    EXPECT_EQ(out.x, 1);
}

TEST_F(CellSearchTest, ThePieCornerStopsAtTheFirstPointPastHalfTheDistance)
{
    OpenGrid grid(12, 5);
    const AIPoint p = grid.Centre(0, 2);
    const AIPoint corner = grid.Centre(2, 2);
    AIPoint out;
    grid.cell.FindPieCorner(p, corner, &out, nullptr, 1);
    // Ring 1's (+1, 0) lies 24 from the corner, not past half of 48; its (+1, +1), 34 away, is,
    // and the cubes after it that also lie toward +x from p are not looked at.
    EXPECT_TRUE(out.IsSame(grid.Centre(3, 3)));
    // Turned back toward p, nothing around the corner lies that way from p: the corner stays.
    grid.cell.FindPieCorner(p, corner, &out, nullptr, 0);
    EXPECT_TRUE(out.IsSame(corner));
}

struct FiringCase {
    int px;
    int radius, minRange, closeCheck;
    bool avoidS;
    ScriptedSight::Answer shot;
    int s4, s5, exposureFlag, mode;
    bool added;
    int x, score;
    double rating;
    uint8_t flag;
};

TEST_F(CellSearchTest, FiringPositionsTakeTheirPenaltiesAndFlags)
{
    // Only cube 2 (x 60) is a floor; the target stands at x 300. From p at 12: 48 - 240 / 4 = -12.
    const FiringCase cases[] = {
        {12, 1000, 0, 0, false, {true, 0, 0}, 0, 0, 0, 0, true, 60, -12, 3.0, 0},
        {12, 200, 0, 0, false, {true, 0, 0}, 0, 0, 0, 0, true, 60, 488, 3.0, 0},
        {12, 1000, 250, 0, false, {true, 0, 0}, 0, 0, 0, 0, true, 60, 488, 3.0, 0},
        {12, 1000, 0, 0, true, {true, 0, 0}, 0, 0, 0, 0, true, 60, 488, 3.0, 0},
        // 20 from p: too close with the close check (20 - 240 / 4 = -40).
        {40, 1000, 0, 1, false, {true, 0, 0}, 0, 0, 0, 0, true, 60, 460, 3.0, 0},
        {40, 1000, 0, 0, false, {true, 0, 0}, 0, 0, 0, 0, true, 60, -40, 3.0, 0},
        // Within 12 of p the position is p itself: 0 - 235 / 4.
        {65, 1000, 0, 0, false, {true, 0, 0}, 0, 0, 0, 0, true, 65, -58, 3.0, 0},
        {12, 1000, 0, 0, false, {false, 0, 0}, 0, 0, 0, 0, false, 0, 0, 0.0, 0},
        {12, 1000, 0, 0, false, {false, 1, 1}, 0, 0, 0, 0, true, 60, 488, 3.0, 1},
        {12, 1000, 0, 0, false, {false, 1, 1}, 1, 0, 0, 0, false, 0, 0, 0.0, 0},
        {12, 1000, 0, 0, false, {false, 1, 1}, 0, 1, 0, 0, false, 0, 0, 0.0, 0},
        {12, 1000, 0, 0, false, {true, -1, 0}, 0, 0, 0, 0, true, 60, -12, 3.0, 255},
        // The exposure's flag: rated 1/3, -12 - 20/3; "NonThreat".
        {12, 1000, 0, 0, false, {true, 0, 0}, 0, 0, 1, 0, true, 60, -18, 2.0, 0},
        {12, 1000, 0, 0, false, {true, 0, 0}, 0, 0, 0, 2, true, 60, -12, 3.0, 0},
    };
    for (const FiringCase& c : cases) {
        NavGrid grid(3, 1, 1);
        grid.Floor(2, 0, 0, 0);
        Expose(grid.At(2, 0, 0), 0, c.exposureFlag);
        grid.cell.mCellIndex = 0;
        AIPoint p(c.px, 18, 12);
        AIPoint target(300, 18, 12);
        AIPositionList avoid(20);
        if (c.avoidS)
            avoid.Insert(At(AIPoint(60, 18, 12), 0));
        AIShotArguments shot;
        shot.mMode = c.mode;
        shot.mS4 = c.s4;
        shot.mS5 = c.s5;
        sight.shot = [&](const AIPoint&, const AIPoint&) { return c.shot; };
        sight.characterTests = 0;
        AIPositionList list(20);
        const bool added = grid.cell.FindFiringPosition(p, target, shot, list, c.radius, c.minRange, &avoid, c.closeCheck);
        EXPECT_EQ(sight.characterTests, c.mode ? 1 : 0);
        ASSERT_EQ(added, c.added) << c.px << " " << c.radius << " " << c.shot.clear;
        ASSERT_EQ(list.mCount, c.added ? 1 : 0);
        if (!c.added)
            continue;
        const AIPositionCandidate& e = list.mEntries[0];
        EXPECT_EQ(e.mPoint.x, c.x);
        EXPECT_EQ(e.mScore, c.score) << c.px << " " << c.radius << " " << c.minRange;
        EXPECT_EQ(e.mRating, c.rating);
        EXPECT_EQ(e.mFlag, c.flag);
    }
}

}  // namespace
