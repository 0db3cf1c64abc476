// The navigation cube: its 72-byte record, its sub-square geometry, the moves and crossings its
// cell links, and the ratings of its cover grid.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "ai/navigation/Cube.h"
#include "ai/navigation/NavGrid.h"
#include "engine/Stream.h"

namespace {

TEST(CubeRecord, FieldsLieAtTheirOffsetsLittleEndian)
{
    Cube c;
    for (int s = 0; s < Cube::kSubSquares; ++s) {
        c.mUpMoves[s] = uint8_t(0x10 + s);
        c.mDownMoves[s] = uint8_t(0x20 + s);
        c.mMoves[s] = uint8_t(0x30 + s);
        c.mFloorHeight[s] = int8_t(s == 4 ? -1 : s);
        c.mFitHeight[s] = int8_t(0x40 + s);
        c.mCrossings[s] = uint8_t(0x50 + s);
    }
    c.mUsable[0][0] = 0xA0;
    c.mUsable[0][1] = 1;
    c.mUsable[1][0] = 0xA1;
    c.mUsable[2][0] = 0xA2;
    c.mUsable[2][1] = 1;
    c.mExposure.mWords[0] = 0x11223344;
    c.mExposure.mWords[1] = 0x55667788;
    c.mExposure.mWords[2] = 0x99AABBCC;
    c.mSurfaceFlags = 0xFF;
    uint8_t r[Cube::kRecordSize];
    c.EncodeRecord(r);

    const struct {
        int offset;
        uint8_t byte;
    } bytes[] = {
        {0, 0x10},  {8, 0x18},  {9, 0x20},  {17, 0x28}, {18, 0x30}, {26, 0x38}, {27, 0x00}, {31, 0xFF},
        {36, 0x40}, {44, 0x48}, {45, 0x50}, {53, 0x58}, {54, 0xA0}, {55, 1},    {56, 0xA1}, {57, 0},
        {58, 0xA2}, {59, 1},    {60, 0x44}, {63, 0x11}, {64, 0x88}, {67, 0x55}, {68, 0xCC}, {71, 0x99},
    };
    for (const auto& b : bytes)
        EXPECT_EQ(r[b.offset], b.byte) << "offset " << b.offset;

    // Written to a stream and read back by a cube of a cell, the record is the same and the
    // surface flags, which are not kept, are 0.
    MemoryStream out;
    out.SetBuffer(nullptr, Cube::kRecordSize, true, 2);
    c.Write(&out);
    out.Seek(0);
    NavGrid grid(1, 1, 1);
    Cube& read = grid.At(0, 0, 0);
    read.Init(3, AIPoint(12, 18, 12), 0, 0, 0, grid.cell, &out);
    uint8_t again[Cube::kRecordSize];
    read.EncodeRecord(again);
    EXPECT_EQ(0, std::memcmp(r, again, sizeof r));
    EXPECT_EQ(read.mSurfaceFlags, 0);
    EXPECT_EQ(read.mCellIndex, 3);
    EXPECT_EQ(read.mFloorHeight[4], Cube::kNoFloor);
}

TEST(CubeRecord, AShortStreamLeavesTheMissingFieldsZeroAndAClosedOneTakesNothing)
{
    uint8_t half[30];
    std::memset(half, 0x07, sizeof half);
    MemoryStream in;
    in.SetBuffer(half, sizeof half, false, 1);
    NavGrid grid(1, 1, 1);
    Cube& c = grid.At(0, 0, 0);
    c.Init(0, AIPoint(12, 18, 12), 0, 0, 0, grid.cell, &in);
    EXPECT_EQ(c.mFloorHeight[2], 7);
    EXPECT_EQ(c.mFloorHeight[3], 0) << "byte 30 was not there";
    EXPECT_EQ(c.mExposure.mWords[2], 0u);

    MemoryStream closed;
    c.Write(&closed);
    EXPECT_EQ(closed.Size(), 0u);
    c.Write(nullptr);
}

class CubeGeometry : public ::testing::Test {
protected:
    CubeGeometry() { cube.mPoint = AIPoint(100, 50, 200); }
    Cube cube;
};

TEST_F(CubeGeometry, ContainmentBoundsAreInclusive)
{
    const struct {
        AIPoint p;
        int s;
        bool inside;
    } cases[] = {
        {{112, 50, 200}, Cube::kAnySubSquare, true},  {{113, 50, 200}, Cube::kAnySubSquare, false},
        {{88, 68, 188}, Cube::kAnySubSquare, true},   {{100, 69, 200}, Cube::kAnySubSquare, false},
        {{111, 50, 200}, 2, true},                    {{112, 50, 200}, 2, false},
        {{105, 50, 200}, 2, true},                    {{104, 50, 200}, 2, false},
        {{100, 32, 200}, 8, true},                    {{100, 31, 200}, 8, false},
        {{100, 50, 200}, 10, false},                  {{kAINoCoord, 50, 200}, Cube::kAnySubSquare, false},
        {{100, kAIInvalidCoord, 200}, 8, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cube.ContainsPoint(c.p, c.s), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z << " s" << c.s;
}

TEST_F(CubeGeometry, TheCentreSubSquareReachesSquaredDistance16Straight36Diagonal)
{
    const struct {
        AIPoint p;
        int s;
    } cases[] = {
        {{103, 50, 200}, 8}, {{104, 50, 200}, 2}, {{96, 50, 200}, 6},  {{100, 50, 203}, 8}, {{100, 50, 196}, 4},
        {{104, 50, 204}, 8}, {{105, 50, 205}, 1}, {{95, 50, 195}, 5}, {{100, 90, 200}, 8},
    };
    for (const auto& c : cases) {
        AIPoint p = c.p;
        EXPECT_EQ(cube.DirectionTo(p), c.s) << p.x << " " << p.z;
        EXPECT_EQ(p.mDistSq, (c.p.x - 100) * (c.p.x - 100) + (c.p.z - 200) * (c.p.z - 200));
    }
}

TEST_F(CubeGeometry, StandPointsAndTheStandabilityOfASubSquare)
{
    NavGrid::SubSquare(cube, 3, 10);
    EXPECT_TRUE(cube.IsStandable(3));
    const AIPoint p = cube.SubSquarePoint(3);
    EXPECT_EQ(p.x, 108);
    EXPECT_EQ(p.y, 60);
    EXPECT_EQ(p.z, 192);
    // A fit that does not confirm the floor, or a sub-square unusable in the query set, stands
    // nobody; a floor of 255 never does, even usable.
    cube.mFitHeight[3] = 9;
    EXPECT_FALSE(cube.IsStandable(3));
    NavGrid::SubSquare(cube, 5, -1);
    cube.SetUsable(5, true);
    EXPECT_FALSE(cube.IsStandable(5));
    EXPECT_EQ(cube.SubSquarePoint(5).y, 50) << "no floor: the centre's height";
    AIPoint stand;
    EXPECT_FALSE(cube.StandingPoint(&stand));
    NavGrid::SubSquare(cube, 6, 0);
    ASSERT_TRUE(cube.StandingPoint(&stand));
    EXPECT_EQ(stand.x, 92);
    NavGrid::SubSquare(cube, 8, 4);
    ASSERT_TRUE(cube.StandingPoint(&stand));
    EXPECT_EQ(stand.x, 100) << "the centre first";
    cube.SetUsable(Cube::kAnySubSquare, false);
    for (int set = 0; set < Cube::kUsableSets; ++set)
        EXPECT_FALSE(cube.IsUsable(Cube::kAnySubSquare, set));
    EXPECT_FALSE(cube.IsUsable(0, 3));
    EXPECT_FALSE(cube.IsStandable(-1));
}

// Two cubes side by side in x: sub-square 2 of the first steps in direction 2 onto sub-square 6
// of the second.
TEST(CubeMoves, ALevelStepRisesAtMost11UnlessBothFloorsCarryTheSurfaceFlag)
{
    const struct {
        int here, there;
        bool flagHere, flagThere;
        bool step;
    } cases[] = {
        {0, 11, false, false, true},  {0, 12, false, false, false}, {0, 12, true, true, true},
        {0, 12, true, false, false},  {20, 0, false, false, true},  {5, 16, false, false, true},
        {5, 17, false, false, false}, {0, 36, true, true, true},
    };
    for (const auto& c : cases) {
        NavGrid grid(2, 1, 1);
        grid.Floor(0, 0, 0, c.here).mSurfaceFlags = c.flagHere ? 0xFF : 0;
        grid.Floor(1, 0, 0, c.there).mSurfaceFlags = c.flagThere ? 0xFF : 0;
        grid.cell.LinkCubes();
        EXPECT_EQ(grid.At(0, 0, 0).CanMove(2, 2), c.step) << c.here << " to " << c.there;
        EXPECT_TRUE(grid.At(0, 0, 0).CanMove(2, 6)) << "within the cube";
        EXPECT_FALSE(grid.At(0, 0, 0).CanMove(0, 0)) << "off the grid";
    }
}

TEST(CubeMoves, AnUpStepNeedsTheFloorAboveLessThan11HigherAndTheStepDownFollowsIt)
{
    const struct {
        int lower, upper;
        bool up;
    } cases[] = {{30, 4, true}, {30, 5, false}, {36, 10, true}, {25, 0, false}};
    for (const auto& c : cases) {
        NavGrid grid(2, 2, 1, true);
        grid.Floor(0, 0, 0, c.lower);
        grid.Floor(1, 1, 0, c.upper);
        grid.cell.LinkCubes();
        const Cube& low = grid.At(0, 0, 0);
        const Cube& high = grid.At(1, 1, 0);
        EXPECT_EQ(low.CanMoveUp(2, 2), c.up) << c.lower << " to " << c.upper;
        EXPECT_EQ(low.CanMove(2, 2), c.up);
        EXPECT_EQ(high.CanMoveDown(6, 6), c.up);
        EXPECT_EQ(high.CanMove(6, 6), c.up);
        EXPECT_EQ(low.CanLeave(2, Cube::kQuerySet), c.up || low.CanMove(2, 2));
    }
}

TEST(CubeMoves, AFloorUnderALowerFloorAboveAndASubSquareWithoutStepsBecomeUnusable)
{
    NavGrid grid(1, 2, 1, true);
    grid.Floor(0, 0, 0, 20);
    grid.Floor(0, 1, 0, 10);
    grid.cell.LinkCubes();
    EXPECT_FALSE(grid.At(0, 0, 0).IsStandable(Cube::kAnySubSquare)) << "no headroom under the floor above";
    EXPECT_TRUE(grid.At(0, 1, 0).IsStandable(8));

    // A lone standable sub-square with no neighbour it can step to.
    NavGrid lone(1, 1, 1);
    NavGrid::SubSquare(lone.At(0, 0, 0), 8, 0);
    lone.cell.LinkCubes();
    EXPECT_FALSE(lone.At(0, 0, 0).IsUsable(8, Cube::kQuerySet));
}

// A flat floor of 3 x 3 cubes; the middle one is looked at.
struct FlatFloor : NavGrid {
    FlatFloor() : NavGrid(3, 1, 3)
    {
        for (int x = 0; x < 3; ++x)
            for (int z = 0; z < 3; ++z)
                Floor(x, 0, z, 0);
    }
};

TEST(CubeCrossings, AFlatCubeIsCrossedEverywayAndAWallOfNoFloorSplitsIt)
{
    FlatFloor grid;
    grid.cell.LinkCubes();
    const Cube& open = grid.At(1, 0, 1);
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ(open.mCrossings[s], 0xFF) << s;
    // A cube at the edge of the grid cannot be left over the edge.
    EXPECT_FALSE(grid.At(0, 0, 0).CanCross(2, 6, 8));
    EXPECT_FALSE(grid.At(0, 0, 0).CanLeave(6, Cube::kQuerySet));

    // The middle row (sub-squares 2, 8, 6) has no floor: side 0 (+z) and side 4 (-z) no longer
    // meet, but each side still reaches its corners.
    FlatFloor split;
    Cube& c = split.At(1, 0, 1);
    for (int s : {2, 8, 6})
        NavGrid::SubSquare(c, s, -1);
    split.cell.LinkCubes();
    EXPECT_FALSE(c.CanCross(0, 4, 0));
    EXPECT_FALSE(c.CanCross(4, 0, 0));
    EXPECT_TRUE(c.CanCross(0, 1, 0));
    EXPECT_TRUE(c.CanCross(0, 7, 0));
    EXPECT_EQ(c.mCrossings[8], 0);
}

// Any arrangement of moves: the inner walk ends, and the crossings mask is what the queries
// answer.
TEST(CubeCrossings, TheWalkEndsOnEveryMoveSet)
{
    std::mt19937 random(43);
    for (int round = 0; round < 2000; ++round) {
        NavGrid grid(1, 1, 1);
        Cube& c = grid.Floor(0, 0, 0, 0);
        for (int s = 0; s < Cube::kSubSquares; ++s) {
            c.mMoves[s] = uint8_t(random());
            c.mUpMoves[s] = (random() % 4 == 0) ? uint8_t(random()) : 0;
            c.mDownMoves[s] = (random() % 4 == 0) ? uint8_t(random()) : 0;
            if (random() % 3 == 0)
                NavGrid::SubSquare(c, s, -1);
        }
        c.ComputeCrossings();
        for (int s = 0; s < 8; ++s)
            for (int d = 0; d < 8; ++d)
                ASSERT_EQ(c.CanCross(s, d, 8), ((c.mCrossings[s] >> d) & 1) != 0);
        for (int d = 0; d < 8; ++d)
            c.CanCross(8, d, int(random() % 9));
    }
}

// Moves that lead round in a circle inside the cube (every sub-square steps to every
// neighbour) still answer, and a cube whose only standable sub-squares sit in one corner
// cannot be crossed between the far sides.
TEST(CubeCrossings, CircularMovesAnswerAndFarSidesOfACornerPatchDoNotMeet)
{
    NavGrid grid(1, 1, 1);
    Cube& c = grid.Floor(0, 0, 0, 0);
    for (int s = 0; s < Cube::kSubSquares; ++s)
        c.mMoves[s] = 0xFF;
    c.ComputeCrossings();
    EXPECT_TRUE(c.CanCross(0, 4, 8));

    NavGrid corner(1, 1, 1);
    Cube& k = corner.Floor(0, 0, 0, -1);
    for (int s : {0, 1, 2})
        NavGrid::SubSquare(k, s, 0);
    k.mMoves[0] = 0x04 | 0x02;
    k.mMoves[1] = 0xFF;
    k.mMoves[2] = 0x01 | 0x02;
    k.ComputeCrossings();
    EXPECT_FALSE(k.CanCross(4, 6, 8));
    EXPECT_TRUE(k.CanCross(0, 2, 8));
}

TEST(CubeRatings, HeadingsAndDirectionsWeighTheCoverGrid)
{
    FlatFloor grid;
    grid.cell.LinkCubes();
    Cube& c = grid.At(1, 0, 1);
    c.mExposure.Set(AIHeading(2, 1), 6, 0);
    c.mExposure.Set(AIHeading(3, 1), 3, 1);
    c.mExposure.Set(AIHeading(1, 1), 0, 0);
    int flag = -1;
    EXPECT_DOUBLE_EQ(c.RateHeadings(AIHeading(2, 1), AIHeading(3, 1), &flag), (12.0 + 3.0 + 1.0) / 3.0);
    EXPECT_EQ(flag, 1);
    // The same heading twice: b is the mean of the neighbouring directions.
    EXPECT_DOUBLE_EQ(c.RateHeadings(AIHeading(2, 1), AIHeading(2, 1), &flag), (12.0 + 1.5 + 1.0) / 3.0);
    // Only the level differs: b is the other level's entry (0 here).
    EXPECT_DOUBLE_EQ(c.RateHeadings(AIHeading(2, 1), AIHeading(2, 2), &flag), 12.0 / 3.0);
    EXPECT_EQ(flag, 0);

    // An open flat cube is crossed from either side, so nothing is added.
    c.mExposure.Set(AIHeading(4, 1), 5, 0);
    EXPECT_DOUBLE_EQ(c.RateDirection(AIHeading(2, 1), AIHeading(2, 1), &flag), 18.0 / 3.0);
    // With its crossings gone, a side that shows something and cannot be reached adds 2.0.
    std::memset(c.mCrossings, 0, sizeof c.mCrossings);
    EXPECT_DOUBLE_EQ(c.RateDirection(AIHeading(2, 1), AIHeading(2, 1), &flag), 18.0 / 3.0 + 2.0);
}

} // namespace
