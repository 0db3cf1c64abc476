// A navigation cell's grid: point lookups, snapping onto stand points, the ring walks over its
// cubes and the nearest standable point.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "ai/navigation/AINode.h"
#include "ai/navigation/CubeRingCursor.h"
#include "ai/navigation/NavGrid.h"

namespace {

TEST(CubeCellGrid, CubeIndicesRunXThenZThenLevelAndCentresSitMidCube)
{
    NavGrid grid(3, 2, 4, true);
    EXPECT_EQ(grid.cell.mCubeCount, 24);
    EXPECT_EQ(grid.cell.CubeIndexOf(2, 1, 3), (1 * 4 + 3) * 3 + 2);
    const Cube& c = grid.At(2, 1, 3);
    EXPECT_EQ(c.mIndex, 23);
    EXPECT_EQ(c.mGridX, 2);
    EXPECT_EQ(c.mGridY, 1);
    EXPECT_EQ(c.mGridZ, 3);
    EXPECT_EQ(c.mPoint.x, 60);
    EXPECT_EQ(c.mPoint.y, 54);
    EXPECT_EQ(c.mPoint.z, 84);
    // The box reaches one level above the top level.
    EXPECT_TRUE(grid.cell.ContainsPoint(AIPoint(72, 108, 96)));
    EXPECT_FALSE(grid.cell.ContainsPoint(AIPoint(73, 0, 0)));
    EXPECT_FALSE(grid.cell.ContainsPoint(AIPoint(0, -1, 0)));
    EXPECT_FALSE(grid.cell.ContainsPoint(AIPoint()));
}

TEST(CubeCellGrid, SubSquareStepsCrossIntoTheNeighbourOnThatSide)
{
    NavGrid grid(2, 2, 2, true);
    const Cube& origin = grid.At(0, 0, 0);
    const struct {
        int s;
        AIHeading heading;
        int cube, target;
    } cases[] = {
        {2, AIHeading(2, 1), 1, 6},   // +x into the next cube
        {0, AIHeading(0, 1), 2, 4},   // +z
        {1, AIHeading(1, 1), 3, 5},   // the diagonal neighbour
        {8, AIHeading(2, 1), 0, 2},   // stays inside
        {8, AIHeading(8, 2), 4, 8},   // straight up
        {2, AIHeading(2, 2), 5, 6},   // +x one level up
        {6, AIHeading(6, 1), -1, -1}, // off the grid
        {8, AIHeading(8, 0), -1, -1}, // below level 0
        {9, AIHeading(2, 1), -1, -1},
    };
    for (const auto& c : cases) {
        int target = -1;
        EXPECT_EQ(grid.cell.NextSubSquare(origin, c.s, c.heading, &target), c.cube) << c.s << " " << int(c.heading.mDirection);
        if (c.cube >= 0) {
            EXPECT_EQ(target, c.target);
        }
    }
    EXPECT_EQ(grid.cell.NeighbourCubeIndex(origin, AIHeading(1, 2)), 7);
    EXPECT_EQ(grid.cell.NeighbourCubeIndex(origin, AIHeading(5, 1)), -1);
}

TEST(CubeCellLookup, PointsAboveTheTopFallToItAndPointsOutsideHaveNoCube)
{
    NavGrid grid(2, 2, 2, true);
    for (int k = 0; k < grid.cell.mCubeCount; ++k)
        NavGrid::SubSquare(*grid.cell.GetCube(k), 8, 0);
    const struct {
        AIPoint p;
        int index;
    } cases[] = {
        {{12, 18, 12}, 0},  {{36, 54, 36}, 7},  {{36, 400, 12}, 5}, {{-30, 18, 12}, -1},
        {{12, -40, 12}, -1}, {{60, 18, 12}, -1}, {{12, 18, 49}, -1}, {{kAINoCoord, 0, 0}, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(grid.cell.CubeIndexOfPoint(c.p), c.index) << c.p.x << " " << c.p.y << " " << c.p.z;
        EXPECT_EQ(grid.cell.CubeOfPoint(c.p) != nullptr, c.index >= 0);
    }
}

// A hole in the upper level: the point on the lower cube's top surface (floor height 36) lies in
// the upper cube's space, and finds the lower cube because the floor there is one level lower.
TEST(CubeCellLookup, APointOverAHoleFindsTheCubeBelowWhenItsFloorIsOneLevelLower)
{
    const struct {
        int lowerFloor;
        int cube;
    } cases[] = {{36, 0}, {20, 0}, {10, 1}, {100, 1}, {-100, 1}, {-1, 1}};
    for (const auto& c : cases) {
        NavGrid grid(1, 2, 1, true);
        Cube& lower = grid.Floor(0, 0, 0, 0);
        lower.mFloorHeight[8] = int8_t(c.lowerFloor);
        grid.Floor(0, 1, 0, -1);
        EXPECT_EQ(grid.cell.CubeIndexOfPoint(AIPoint(12, 54, 12)), c.cube) << c.lowerFloor;
    }
}

TEST(CubeCellSnap, AnUnusableSubSquareMovesToItsNearestStandableNeighbour)
{
    NavGrid grid(3, 1, 3);
    Cube& middle = grid.Floor(1, 0, 1, -1);
    NavGrid::SubSquare(middle, 3, 4);
    NavGrid::SubSquare(grid.Floor(2, 0, 1, -1), 6, 0);
    // From sub-square 2 of the middle cube: sub-square 3 (one step in direction 4) and the
    // next cube's sub-square 6 (direction 2) are standable; 3's stand point is nearer, though
    // found later.
    AIPoint p(44, 18, 34);
    ASSERT_TRUE(grid.cell.FindNearestUsableCube(p));
    EXPECT_EQ(p.x, 44);
    EXPECT_EQ(p.y, 22);
    EXPECT_EQ(p.z, 28);

    AIPoint q(44, 18, 34);
    ASSERT_TRUE(grid.cell.SnapToStandable(q));
    EXPECT_EQ(q.z, 28);
    // Far above: level 0 of a single-level cell; outside in x: nothing.
    AIPoint high(44, 500, 28);
    ASSERT_TRUE(grid.cell.SnapToStandable(high));
    EXPECT_EQ(high.y, 22);
    AIPoint beside(100, 18, 28);
    EXPECT_FALSE(grid.cell.SnapToStandable(beside));
    EXPECT_EQ(beside.x, 100);
}

TEST(CubeCellSnap, WithNoStandableNeighbourTheSearchGoesDownALevelAndStops)
{
    NavGrid grid(1, 2, 1, true);
    grid.Floor(0, 0, 0, -1);
    grid.Floor(0, 1, 0, -1);
    NavGrid::SubSquare(grid.At(0, 0, 0), 8, 10);
    AIPoint p(12, 60, 12);
    ASSERT_TRUE(grid.cell.FindNearestUsableCube(p));
    EXPECT_EQ(p.y, 28);
    NavGrid::SubSquare(grid.At(0, 0, 0), 8, -1);
    AIPoint q(12, 60, 12);
    EXPECT_FALSE(grid.cell.FindNearestUsableCube(q));
}

TEST(CubeRing, RingKHolds8KOffsetsAtDistanceKInItsOrder)
{
    int count = -1;
    const CubeRingOffset* zero = CubeRing(0, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(zero[0].dx, 0);
    for (int k = 1; k < 8; ++k) {
        const CubeRingOffset* ring = CubeRing(k, &count);
        ASSERT_EQ(count, 8 * k);
        std::set<std::pair<int, int>> seen;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(std::max(std::abs(ring[i].dx), std::abs(ring[i].dz)), k);
            seen.insert({ring[i].dx, ring[i].dz});
        }
        EXPECT_EQ(int(seen.size()), count);
        EXPECT_EQ(ring[0].dx, k);
        EXPECT_EQ(ring[0].dz, 0);
        EXPECT_EQ(ring[k].dz, k) << "(k, k)";
        EXPECT_EQ(ring[3 * k].dx, -k) << "(-k, k)";
        EXPECT_EQ(ring[count - 1].dz, -1) << "back to (k, -1)";
    }
    CubeRing(8, &count);
    EXPECT_EQ(count, 0);
    CubeRing(-1, &count);
    EXPECT_EQ(count, 0);
}

TEST(CubeRing, AWalkVisitsTheRingsInsideTheGridThenTheCoverWaypoints)
{
    NavGrid grid(6, 1, 6);
    // Around the corner cube, two rings: the cubes within one step that lie inside.
    CubeRingCursor corner(0, 0, 0, 2, 0, AIPoint(12, 18, 12));
    std::vector<int> visited;
    while (const Cube* c = grid.cell.NextCandidateCube(corner, 0))
        visited.push_back(c->mIndex);
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 7, 6}));

    // Waypoints: one too near the reference, one without its cover flag, one in range.
    AIWaypoint near, plain, cover;
    near.mPoint = AIPoint(36, 18, 36);
    near.mCover = 1;
    plain.mPoint = AIPoint(132, 18, 132);
    cover.mPoint = AIPoint(132, 18, 12);
    cover.mCover = 1;
    grid.cell.mWaypoints[0] = &near;
    grid.cell.mWaypoints[1] = &plain;
    grid.cell.mWaypoints[2] = &cover;
    grid.cell.mWaypointCount = 3;
    CubeRingCursor walk(0, 0, 0, 1, 1, AIPoint(12, 18, 12));
    visited.clear();
    while (const Cube* c = grid.cell.NextCandidateCube(walk, 1000))
        visited.push_back(c->mIndex);
    // The centre, then the cover waypoint's cube (5, 0, 0) and its ring inside the grid.
    EXPECT_EQ(visited, (std::vector<int>{0, 5, 11, 10, 4}));
    EXPECT_EQ(cover.mPoint.mDistSq, 120 * 120);
    // A radius below the waypoint's distance walks the centre only.
    CubeRingCursor shortWalk(0, 0, 0, 1, 1, AIPoint(12, 18, 12));
    visited.clear();
    while (const Cube* c = grid.cell.NextCandidateCube(shortWalk, 100))
        visited.push_back(c->mIndex);
    EXPECT_EQ(visited, (std::vector<int>{0}));
}

TEST(CubeRing, MultiLevelWalksGoUpThenDownWithinTheUsableLevels)
{
    NavGrid grid(1, 3, 1, true);
    grid.cell.mUsableMinY = 0;
    grid.cell.mUsableMaxY = 2;
    CubeRingCursor cursor(0, 1, 0, 1, 0, AIPoint(12, 54, 12));
    std::vector<int> levels;
    while (const Cube* c = grid.cell.NextCandidateCube(cursor, 0))
        levels.push_back(c->mGridY);
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 0}));
    grid.cell.mUsableMaxY = 1;
    CubeRingCursor lower(0, 1, 0, 1, 0, AIPoint(12, 54, 12));
    levels.clear();
    while (const Cube* c = grid.cell.NextCandidateCube(lower, 0))
        levels.push_back(c->mGridY);
    EXPECT_EQ(levels, (std::vector<int>{1, 0}));
}

TEST(CubeRing, TheNearestStandablePointIsTakenFromTheFirstRingThatHasOne)
{
    NavGrid grid(7, 1, 7);
    NavGrid::SubSquare(grid.At(5, 0, 5), 1, 0);  // two rings away, its far corner
    NavGrid::SubSquare(grid.At(6, 0, 3), 6, 0);  // three rings away, nearer
    AIPoint p(84, 18, 84);
    ASSERT_TRUE(grid.cell.FindNearestStandable(p));
    EXPECT_EQ(p.x, 140);
    EXPECT_EQ(p.z, 140);
    NavGrid empty(7, 1, 7);
    AIPoint q(84, 18, 84);
    EXPECT_FALSE(empty.cell.FindNearestStandable(q));
    EXPECT_EQ(q.x, 84);
}

} // namespace
