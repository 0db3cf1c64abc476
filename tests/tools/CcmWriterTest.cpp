// The synthetic .ccm writer read back by the navigation cell: the file's size and marker, the
// floors of its pattern, the links the cell made before writing, and the pattern's errors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/navigation/CubeCell.h"
#include "engine/Stream.h"
#include "tools/lib/CcmWriter.h"

namespace {

// The cell line gives columns, rows and, if there are several, levels. Each row line is one z with
// its heights running along x, so at(2, 0) below is the 11 of the first row, and # marks a cube
// without a floor.
constexpr const char* kPattern = R"(// a room with a raised step and a gap
cell 4 3
level
0 0 11 23
0 # 0 0
0 0 0 0
cell 2 1 2
level
30 0
level
# 4
)";

TEST(CcmWriter, TheReaderFindsThePatternsFloorsAndLinks)
{
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(WriteSyntheticCcm(kPattern, bytes, error)) << error;
    // The first cell has 4 x 3 = 12 cubes and the second 2 x 1 x 2 = 4, one record each; the 4
    // bytes after them are the marker.
    ASSERT_EQ(bytes.size(), (12u + 4u) * Cube::kRecordSize + 4u);
    EXPECT_EQ(bytes[bytes.size() - 4], 0x8F);
    EXPECT_EQ(bytes[bytes.size() - 1], 0x39);

    MemoryStream in;
    in.SetBuffer(bytes.data(), uint32_t(bytes.size()), false, 1);
    const float corner[3] = {0, 0, 0};
    CubeCell room, tower;
    // SetGrid takes columns, levels, rows, while the pattern gives columns, rows, levels. Both
    // cells read from the same stream, so they must be made in the pattern's order: the tower's
    // records start where the room's end.
    room.SetGrid(corner, 4, 1, 3, false);
    ASSERT_TRUE(room.MakeCubes(0, &in));
    tower.SetGrid(corner, 2, 2, 1, true);
    ASSERT_TRUE(tower.MakeCubes(1, &in));

    auto at = [&](int x, int z) -> const Cube& { return *room.GetCube(room.CubeIndexOf(x, 0, z)); };
    EXPECT_EQ(at(2, 0).mFloorHeight[4], 11);
    EXPECT_FALSE(at(1, 1).HasFloor(Cube::kAnySubSquare));
    // Direction 2 leads to x + 1 and direction 6 to x - 1. A climb of 11 passes and one of 12 does
    // not, yet the same 12 can be taken downwards.
    EXPECT_TRUE(at(1, 0).CanMove(2, 2)) << "onto the floor 11 higher";
    EXPECT_FALSE(at(2, 0).CanMove(2, 2)) << "onto the floor 12 higher";
    EXPECT_TRUE(at(3, 0).CanMove(6, 6)) << "down from 23 to 11";
    EXPECT_FALSE(at(0, 1).CanMove(2, 2)) << "toward the gap";
    // Row 2 is the last one, and bit 0 stands for direction 0, which leaves the cell there. Bit 2
    // is direction 2, towards the neighbour at x 3 - 1 = 2, and stays open.
    for (int side = 0; side < 8; ++side)
        EXPECT_EQ(at(1, 2).mCrossings[side] & 1, 0) << "no way out over the edge, entering from " << side;
    EXPECT_NE(at(1, 2).mCrossings[0] & 4, 0);

    // The second cell stands on two levels: a step up from the floor 30 onto the floor 4 of the
    // level above.
    const Cube& low = *tower.GetCube(tower.CubeIndexOf(0, 0, 0));
    EXPECT_TRUE(low.CanMoveUp(2, 2));
    EXPECT_TRUE(tower.GetCube(tower.CubeIndexOf(1, 1, 0))->CanMoveDown(6, 6));
}

TEST(CcmWriter, PatternErrorsNameTheirLine)
{
    // The whole message is compared, line number included. A missing row shows only when the text
    // ends, so that case names its last line, 3. A cell line without a third number has one level,
    // which makes the second level of `cell 2 1` an error.
    const struct {
        const char* pattern;
        const char* error;
    } cases[] = {
        {"level\n0\n", "line 1: a pattern starts with a cell"},
        {"cell 2 1\nlevel\n0 x\n", "line 3: 'x' is neither a floor height 0 to 36 nor #"},
        {"cell 2 1\nlevel\n0 37\n", "line 3: '37' is neither a floor height 0 to 36 nor #"},
        {"cell 2 1\nlevel\n0\n", "line 3: a row needs 2 cubes"},
        {"cell 2 2\nlevel\n0 0\n", "line 3: cell 1 ends before all its rows"},
        {"cell 2 1\n0 0\n", "line 2: a row outside a level"},
        {"cell 2 1\nlevel\n0 0\nlevel\n0 0\n", "line 4: more levels than the cell has"},
        {"cell 0 1\n", "line 1: a cell needs 1 to 1000 columns and rows and 1 to 100 levels"},
        {"// nothing\n", "line 1: no cell"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(WriteSyntheticCcm(c.pattern, bytes, error)) << c.pattern;
        EXPECT_EQ(error, c.error) << c.pattern;
    }
}

} // namespace
