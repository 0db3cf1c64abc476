/*
 * Checks how a grid of 3-bit values with 1-bit flags is packed into three 32-bit words: the level
 * picks the word, the direction picks four bits in it, and the flag sits above the value. One test
 * writes into a zeroed grid and compares whole words, the other overwrites an entry in a full
 * word.
 */
#include "ai/navigation/AINibbleGrid.h"

#include <gtest/gtest.h>

namespace {

TEST(AINibbleGrid, EntriesPackFourBitsPerHeading)
{
    const struct {
        int direction;
        int level;
        int value;
        int flag;
        int word;
        uint32_t bits;
    } cases[] = {
        {3, 1, 5, 1, 1, 0xDu << 12}, {0, 0, 7, 0, 0, 0x7u}, {7, 2, 1, 1, 2, 0x9u << 28},
        {8, 1, 3, 0, 1, 0x3u},  // direction 8 shares direction 0's bits
        {2, 1, 15, 3, 1, 0xFu << 8},  // value and flag keep to their bits
    };
    for (const auto& c : cases) {
        AINibbleGrid grid;
        grid.mWords[0] = grid.mWords[1] = grid.mWords[2] = 0;
        grid.Set(AIHeading(c.direction, c.level), c.value, c.flag);
        for (int w = 0; w < 3; ++w)
            EXPECT_EQ(grid.mWords[w], w == c.word ? c.bits : 0u) << c.direction << "/" << c.level;
        int flag = -1;
        EXPECT_EQ(grid.Get(AIHeading(c.direction, c.level), &flag), c.value & 7);
        EXPECT_EQ(flag, c.flag & 1);
    }
}

TEST(AINibbleGrid, SetReplacesOneEntryOnly)
{
    AINibbleGrid grid;
    grid.mWords[1] = 0xFFFFFFFFu;
    grid.Set(AIHeading(3, 1), 5, 1);
    // Direction 3 owns bits 12 to 15: value 5 with the flag's 8 gives 0xD there, and the
    // neighbours keep their F.
    EXPECT_EQ(grid.mWords[1], 0xFFFFDFFFu);
    grid.Set(AIHeading(3, 1), 0, 0);
    EXPECT_EQ(grid.mWords[1], 0xFFFF0FFFu);
    EXPECT_EQ(grid.Get(AIHeading(4, 1), nullptr), 7);
    // A level outside the three words reads 0 and writes nothing.
    grid.Set(AIHeading(3, 3), 5, 1);
    EXPECT_EQ(grid.Get(AIHeading(3, 3), nullptr), 0);
    EXPECT_EQ(grid.mWords[0], 0u);
    EXPECT_EQ(grid.mWords[2], 0u);
}

}  // namespace
