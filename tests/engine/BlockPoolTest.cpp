// The pool of freed blocks: a freed block serves the next allocation of its size class, each class
// keeps at most its count, and larger blocks are never kept.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/BlockPool.h"

namespace {

using Pool = BlockPool<64, 4, 3>;

TEST(BlockPoolTest, AFreedBlockServesTheNextAllocationOfItsSizeClass)
{
    struct Case {
        const char* what;
        std::size_t freed;
        std::size_t asked;
        bool same;
    };
    const Case cases[] = {
        {"the same size", 40, 40, true},
        {"a larger size of the class", 1, 64, true},
        {"the largest class", 256, 193, true},
        {"the next class", 64, 65, false},
    };
    for (const Case& c : cases) {
        Pool pool;
        void* block = pool.Allocate(c.freed);
        std::memset(block, 0xAB, c.freed);
        pool.Free(block, c.freed);
        EXPECT_EQ(pool.GetKept(c.freed), c.freed <= 256 ? 1 : 0) << c.what;
        void* again = pool.Allocate(c.asked);
        // The whole size asked is there, also in a block first taken for a smaller one.
        std::memset(again, 0xCD, c.asked);
        EXPECT_EQ(again == block, c.same) << c.what;
        pool.Free(again, c.asked);
    }
}

TEST(BlockPoolTest, EachClassKeepsAtMostItsCount)
{
    Pool pool;
    std::vector<void*> blocks;
    for (int i = 0; i < 5; ++i)
        blocks.push_back(pool.Allocate(100));
    for (void* block : blocks)
        pool.Free(block, 100);
    EXPECT_EQ(pool.GetKept(100), 3);
    EXPECT_EQ(pool.GetKept(10), 0);
    // The kept ones are handed out again, the last freed first.
    EXPECT_EQ(pool.Allocate(128), blocks[2]);
    EXPECT_EQ(pool.Allocate(65), blocks[1]);
    EXPECT_EQ(pool.Allocate(100), blocks[0]);
    EXPECT_EQ(pool.GetKept(100), 0);
    for (int i = 0; i < 3; ++i)
        pool.Free(blocks[static_cast<std::size_t>(i)], 100);
    pool.Free(nullptr, 100);
    EXPECT_EQ(pool.GetKept(100), 3);
    // A block past the largest class is never kept.
    pool.Free(pool.Allocate(257), 257);
    EXPECT_EQ(pool.GetKept(257), 0);
}

} // namespace
