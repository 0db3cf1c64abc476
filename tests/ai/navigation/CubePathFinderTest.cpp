/*
 * Exercises the cube path search on small grids drawn as text, checking the return codes, the
 * routes and the work counters the finder exposes. Find starts a search and may return before it
 * ends; Search, given the same arguments, carries it on from the state held in the finder. A
 * result of 1 means a route lies in mPath, -1 means failure and 0 means that more calls are
 * needed. The limits come from the global gAIParams, which some tests change before they search.
 */
#include "ai/navigation/CubePathFinder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/AIParameters.h"
#include "ai/navigation/AIPositionList.h"
#include "ai/navigation/NavGrid.h"

namespace {

class CubePathFinderTest : public ::testing::Test {
protected:
    // gAIParams outlives a test, so changed limits would leak into the next one; the slice test
    // asserts the default values and would stop there.
    void TearDown() override { gAIParams = AIParameters(); }
    static std::vector<AIPoint> Points(const AIPath& path)
    {
        std::vector<AIPoint> points;
        for (const AIPathNode* n = path.mFirst; n != nullptr; n = n->mNext)
            points.push_back(n->mPoint);
        return points;
    }
    // Every leg of the route is a straight walk of the cell.
    static void ExpectWalkable(const CubeCell& cell, const AIPath& path)
    {
        // A path of no nodes or one node passes without a single check, so a caller that needs a
        // real route must also test its result or length.
        for (const AIPathNode* n = path.mFirst; n != nullptr && n->mNext != nullptr; n = n->mNext)
            EXPECT_TRUE(cell.CanWalkStraight(n->mPoint, n->mNext->mPoint))
                << n->mPoint.x << "," << n->mPoint.z << " to " << n->mNext->mPoint.x << "," << n->mNext->mPoint.z;
    }
    int8_t Run(CubePathFinder& finder, CubeCell& cell, const AIPoint& from, const AIPoint& to,
               bool runToEnd, const AIPositionList* threats = nullptr)
    {
        int8_t r = finder.Find(&cell, from, to, AIPoint(), AIPoint(), threats, 0, 0, runToEnd);
        // Find counts as the first call, so at most 99 Search calls follow. A search that never
        // ends then comes back as kNotFinished instead of hanging the test.
        for (int calls = 1; r == CubePathFinder::kNotFinished && calls < 100; ++calls)
            r = finder.Search(&cell, from, to, AIPoint(), AIPoint(), threats, 0, 0, runToEnd);
        return r;
    }
};

TEST_F(CubePathFinderTest, OneCubeRoutesAreTheTwoPoints)
{
    PatternGrid grid({"....", "....", "...."});
    CubePathFinder finder(&grid.cell);
    const AIPoint from = grid.At(1, 0, 1).SubSquarePoint(0);
    const AIPoint to = grid.At(1, 0, 1).SubSquarePoint(4);
    EXPECT_EQ(finder.Find(&grid.cell, from, to, AIPoint(), AIPoint(), nullptr, 0, 0, false), 1);
    const std::vector<AIPoint> route = Points(finder.mPath);
    ASSERT_EQ(route.size(), 2u);
    EXPECT_TRUE(route[0].IsSame(from));
    EXPECT_TRUE(route[1].IsSame(to));
    // Both points lie in one cube, so the route is complete without a slice or an expansion being
    // spent.
    EXPECT_EQ(finder.mSlices, 0);
    EXPECT_EQ(finder.mExpansions, 0);
    EXPECT_EQ(finder.mPath.mCurrent, finder.mPath.mFirst);
}

TEST_F(CubePathFinderTest, BadInputFails)
{
    PatternGrid grid({"...", "..."});
    CubePathFinder finder(&grid.cell);
    const AIPoint inside = grid.Centre(0, 0);
    // Cubes are 24 units wide, so this 3 x 2 grid spans 72 by 48 and 500 lies well beyond it.
    const AIPoint outside(500, 0, 500);
    EXPECT_EQ(finder.Find(nullptr, inside, inside, AIPoint(), AIPoint(), nullptr, 0, 0, true), -1);
    EXPECT_EQ(finder.Find(&grid.cell, outside, inside, AIPoint(), AIPoint(), nullptr, 0, 0, true), -1);
    EXPECT_EQ(finder.Find(&grid.cell, inside, outside, AIPoint(), AIPoint(), nullptr, 0, 0, true), -1);
    // A default AIPoint is refused as a goal, although the two arguments after the goal accept it.
    EXPECT_EQ(finder.Find(&grid.cell, inside, AIPoint(), AIPoint(), AIPoint(), nullptr, 0, 0, true), -1);
    // A goal walled off from the start.
    PatternGrid split({"..#..", "..#..", "..#.."});
    // Column 2 has no floor in any of the three rows, so both points are valid and it is the
    // search itself that has to fail.
    CubePathFinder walled(&split.cell);
    EXPECT_EQ(Run(walled, split.cell, split.Centre(0, 1), split.Centre(4, 1), true), -1);
}

TEST_F(CubePathFinderTest, AnOpenRouteIsFoundAndWalkable)
{
    // Rows run along z and characters along x, so the wall is x 3 to 6 at z 2 with a leg down x 6
    // to z 4. The case from 4,4 to 4,1 has the wall straight between its ends.
    PatternGrid grid({
        "..........",
        "..........",
        "...####...",
        "......#...",
        "......#...",
        "..........",
    });
    const struct {
        int fx, fz, tx, tz;
        bool runToEnd;
    } cases[] = {
        {0, 0, 9, 5, true}, {0, 0, 9, 5, false}, {8, 4, 1, 1, true}, {4, 4, 4, 1, false},
        {0, 5, 9, 0, false}, {1, 0, 2, 0, true},
    };
    for (const auto& c : cases) {
        CubePathFinder finder(&grid.cell);
        const AIPoint from = grid.Centre(c.fx, c.fz);
        const AIPoint to = grid.Centre(c.tx, c.tz);
        ASSERT_EQ(Run(finder, grid.cell, from, to, c.runToEnd), 1) << c.fx << "," << c.fz << " to " << c.tx << "," << c.tz;
        const std::vector<AIPoint> route = Points(finder.mPath);
        ASSERT_GE(route.size(), 2u);
        EXPECT_TRUE(route.front().IsSame(from));
        EXPECT_TRUE(route.back().IsSameLoose(to));
        ExpectWalkable(grid.cell, finder.mPath);
        EXPECT_EQ(finder.mPath.mCurrent, finder.mPath.mFirst);
    }
}

TEST_F(CubePathFinderTest, ARouteThatCannotBeWalkedFails)
{
    // The middle cube of a corridor still counts as crossable, but its middle column of
    // sub-squares has lost its moves: the cube route is found and no straight walk passes.
    for (const bool runToEnd : {true, false}) {
        PatternGrid grid({"....."});
        Cube& middle = grid.At(2, 0, 0);
        // The PatternGrid constructor has already computed the crossings, so clearing moves now
        // leaves them as they were. Running ComputeCrossings after this would undo the mismatch
        // the test depends on.
        for (const int s : {0, Cube::kCentre, 4})
            middle.mMoves[s] = 0;
        CubePathFinder finder(&grid.cell);
        EXPECT_EQ(Run(finder, grid.cell, grid.Centre(0, 0), grid.Centre(4, 0), runToEnd), -1) << runToEnd;
        // The result -1 alone could also mean an unreachable goal; mFound shows that the cube
        // search succeeded and the failure came after it.
        EXPECT_EQ(finder.mFound, 1) << runToEnd;
    }
}

TEST_F(CubePathFinderTest, EachCallExpandsOneSliceAndTheThirdEndsIt)
{
    // A long way round: the search needs more than two slices of 21 expansions.
    std::vector<std::string> rows;
    // The floor is one corridor of 40 + 18 + 40 = 98 cubes, joined only at x 39, while start and
    // goal face each other at x 0.
    rows.push_back(std::string(40, '.'));
    for (int z = 0; z < 18; ++z)
        rows.push_back(std::string(39, '#') + ".");
    rows.push_back(std::string(40, '.'));
    PatternGrid grid(rows);
    CubePathFinder finder(&grid.cell);
    const AIPoint from = grid.Centre(0, 0);
    const AIPoint to = grid.Centre(0, 19);
    // The counts below rest on these defaults: a depth of 20 gives 21 expansions a slice, and two
    // slices may end unfinished before the third must settle the result, at 3 x 21 = 63 at most.
    ASSERT_EQ(gAIParams.mMaxPathDepth, 20);
    ASSERT_EQ(gAIParams.mMaxPathIterations, 2);
    EXPECT_EQ(finder.Find(&grid.cell, from, to, AIPoint(), AIPoint(), nullptr, 0, 0, false), 0);
    EXPECT_EQ(finder.mExpansions, 21);
    EXPECT_EQ(finder.mSlices, 1);
    EXPECT_EQ(finder.Search(&grid.cell, from, to, AIPoint(), AIPoint(), nullptr, 0, 0, false), 0);
    EXPECT_EQ(finder.mExpansions, 42);
    const int8_t third = finder.Search(&grid.cell, from, to, AIPoint(), AIPoint(), nullptr, 0, 0, false);
    EXPECT_NE(third, 0);
    EXPECT_LE(finder.mExpansions, 63);
    EXPECT_EQ(third, -1) << "the way round needs more than 63 expansions";
}

// Random 16 x 16 layouts, a quarter of the cubes without floor, from the corner to the corner.
std::vector<std::string> RandomRows(uint32_t& seed, int side)
{
    std::vector<std::string> rows(size_t(side), std::string(size_t(side), '.'));
    for (std::string& row : rows)
        for (char& c : row) {
            // The seed is the caller's and moves on with each cube, so successive layouts differ
            // while every run of the tests sees the same series. Unsigned overflow simply wraps.
            seed = seed * 1103515245u + 12345u;
            // The low bits of such a generator repeat after very few steps, the lowest two after
            // four, so the draw uses higher bits.
            c = ((seed >> 16) & 0x7FFF) % 4 == 0 ? '#' : '.';
        }
    // Start and goal get a floor whatever was drawn, so a failed search reflects the layout
    // between them.
    rows[0][0] = rows[size_t(side - 1)][size_t(side - 1)] = '.';
    return rows;
}

TEST_F(CubePathFinderTest, ResumedOverCallsItExpandsWhatOneRunExpands)
{
    // With the default of 2 the sliced search would be cut off at its third call. 1000 is far
    // above the 100 calls Run makes.
    gAIParams.mMaxPathIterations = 1000;
    uint32_t seed = 777;
    for (int round = 0; round < 40; ++round) {
        PatternGrid grid(RandomRows(seed, 16));
        const AIPoint from = grid.Centre(0, 0);
        const AIPoint to = grid.Centre(15, 15);
        CubePathFinder sliced(&grid.cell);
        CubePathFinder whole(&grid.cell);
        const int8_t slicedResult = Run(sliced, grid.cell, from, to, false);
        const int8_t wholeResult = Run(whole, grid.cell, from, to, true);
        // Some layouts may have no route; the two ways of running must then agree on the failure
        // as well.
        EXPECT_EQ(slicedResult, wholeResult) << round;
        EXPECT_EQ(sliced.mExpansions, whole.mExpansions) << round;
        EXPECT_EQ(sliced.mBestCost, whole.mBestCost) << round;
    }
}

TEST_F(CubePathFinderTest, AThreatBlocksTheCubesWithinItsScore)
{
    PatternGrid grid(std::vector<std::string>(15, std::string(15, '.')));
    AIPositionList threats(20);
    AIPositionCandidate t;
    t.Set(grid.Centre(7, 7), AIPoint(), 0.0, 100, 0);
    threats.Insert(t);
    CubePathFinder finder(&grid.cell);
    const AIPoint from = grid.Centre(0, 0);
    const AIPoint to = grid.Centre(14, 0);
    // The result does not matter here: the threat is already marked in mCosts after this first
    // call, whether or not the search has ended.
    finder.Find(&grid.cell, from, to, AIPoint(), AIPoint(), &threats, 0, 0, false);
    EXPECT_EQ(finder.mThreatsSet, 1);
    for (int z = 0; z < 15; ++z) {
        for (int x = 0; x < 15; ++x) {
            const int64_t dx = 24 * (x - 7);
            const int64_t dz = 24 * (z - 7);
            // Cube centres are 24 apart. Four cubes along and one across give 9216 + 576 = 9792,
            // under 10000 and blocked; four and two give 11520 and stay free. Five cubes are
            // already 120 away, so at this score the distance alone decides.
            const bool within = dx * dx + dz * dz < 100 * 100 && std::abs(x - 7) <= 5 && std::abs(z - 7) <= 5;
            // The start cube holds kBlocked too, although it lies 168 from the threat on both
            // axes.
            const bool start = x == 0 && z == 0;
            EXPECT_EQ(finder.mCosts[grid.cell.CubeIndexOf(x, 0, z)] == CubePathFinder::kBlocked, within || start)
                << x << "," << z;
        }
    }
    // A goal in the blocked area fails at once.
    CubePathFinder blocked(&grid.cell);
    // One cube off the threat on each axis is 576 + 576 = 1152, well inside 10000, so the goal is
    // refused before anything is expanded.
    EXPECT_EQ(blocked.Find(&grid.cell, from, grid.Centre(8, 8), AIPoint(), AIPoint(), &threats, 0, 0, true), -1);
    EXPECT_EQ(blocked.mExpansions, 0);
}

TEST_F(CubePathFinderTest, NoDiagonalStepOntoAnotherLevel)
{
    // A two-level cell: the middle cube of level 0 steps up to the east and to the north-east,
    // onto the two floors of level 1; the cubes below those have no floor.
    NavGrid grid(3, 2, 3, true);
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 3; ++x) {
            const bool underDeck = x == 2 && z >= 1;
            grid.Floor(x, 0, z, underDeck ? -1 : 0);
            grid.Floor(x, 1, z, underDeck ? 0 : -1);
        }
    for (int32_t k = 0; k < grid.cell.mCubeCount; ++k)
        grid.cell.GetCube(k)->ComputeMoves(grid.cell);
    // Crossings are derived from the moves, hence the second pass after the moves are set.
    for (int32_t k = 0; k < grid.cell.mCubeCount; ++k)
        grid.cell.GetCube(k)->ComputeCrossings();
    Cube& middle = grid.At(1, 0, 1);
    // Bit numbers are directions: 1 is +x +z and 2 is +x. They are added to all sub-squares, so
    // the way up does not depend on where in the cube one stands.
    for (uint8_t& up : middle.mUpMoves)
        up = uint8_t(up | (1u << 1) | (1u << 2));
    const int32_t east = grid.cell.CubeIndexOf(2, 1, 1);
    const int32_t northEast = grid.cell.CubeIndexOf(2, 1, 2);
    // Both directions must really lead up to level 1; otherwise the checks below could hold
    // without the diagonal rule being involved.
    ASSERT_EQ(grid.cell.NextCube(grid.cell.CubeIndexOf(1, 0, 1), 1), northEast);
    ASSERT_EQ(grid.cell.NextCube(grid.cell.CubeIndexOf(1, 0, 1), 2), east);
    // One expansion from the middle toward the north-east deck: the deck cube would score best,
    // but the first step goes east.
    gAIParams.mMaxPathDepth = 0;
    // At depth 0 a slice is a single expansion, so mCosts shows just what the first cube reached.
    CubePathFinder finder(&grid.cell);
    const AIPoint from = middle.SubSquarePoint(Cube::kCentre);
    const AIPoint to = grid.At(2, 1, 2).SubSquarePoint(Cube::kCentre);
    EXPECT_EQ(finder.Find(&grid.cell, from, to, AIPoint(), AIPoint(), nullptr, 0, 0, false), 0);
    EXPECT_EQ(finder.mExpansions, 1);
    // A cost still at 0 means the cube was not reached, while its eastern neighbour carries the
    // price of one step.
    EXPECT_EQ(finder.mCosts[northEast], 0);
    EXPECT_EQ(finder.mCosts[east], CubePathFinder::kStraightStep);
}

TEST_F(CubePathFinderTest, RandomGridsGiveWalkableLegsOrFail)
{
    // The limit lies above the 100 calls Run allows, so the sliced rounds are not cut short by it.
    gAIParams.mMaxPathIterations = 200;
    uint32_t seed = 12345;
    for (int round = 0; round < 30; ++round) {
        PatternGrid grid(RandomRows(seed, 12));
        CubePathFinder finder(&grid.cell);
        // Even rounds run to the end in one go and odd ones in slices, so both modes meet random
        // layouts.
        const int8_t r = Run(finder, grid.cell, grid.Centre(0, 0), grid.Centre(11, 11), round % 2 == 0);
        EXPECT_NE(r, 0) << round;
        // A failure is accepted, since the random layout may cut the corners off from each other;
        // only a found route has legs to check.
        if (r == 1)
            ExpectWalkable(grid.cell, finder.mPath);
    }
}

}  // namespace
