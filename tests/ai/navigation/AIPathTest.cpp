/*
 * Exercises a doubly linked path whose nodes carry a running 16-bit cost, and a fixed array of
 * such paths. The path tests start from a fixture with three appended points, change the list, and
 * compare costs, links and the cursor, which is kept apart from the list's ends. Freed nodes go to
 * a pool shared between paths, so its count is compared only relatively. In the array a slot
 * counts as taken once its path holds a node.
 */
#include "ai/navigation/AIPath.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<int> Costs(const AIPath& path)
{
    std::vector<int> costs;
    for (const AIPathNode* n = path.mFirst; n != nullptr; n = n->mNext)
        costs.push_back(n->mCost);
    return costs;
}

// The list read backward must mirror the list read forward.
void ExpectLinked(const AIPath& path)
{
    const AIPathNode* prev = nullptr;
    for (const AIPathNode* n = path.mFirst; n != nullptr; n = n->mNext) {
        EXPECT_EQ(n->mPrev, prev);
        prev = n;
    }
    EXPECT_EQ(path.mLast, prev);
}

class AIPathTest : public ::testing::Test {
protected:
    // Three points with steps 5, 3, 2.
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i)
            mNodes[i] = mPath.Append(AIPoint(i, 0, 0), kSteps[i], 10 * i);
    }
    static constexpr uint16_t kSteps[3] = {5, 3, 2};
    AIPath mPath;
    AIPathNode* mNodes[3] = {};
};

TEST_F(AIPathTest, RunningCostsFollowInsertAndRemove)
{
    EXPECT_EQ(Costs(mPath), (std::vector<int>{5, 8, 10}));
    EXPECT_EQ(mPath.mCurrent, mNodes[0]);
    // The new step of 4 is added to the costs behind it: 8 becomes 12 and 10 becomes 14.
    EXPECT_EQ(mPath.InsertAfter(AIPoint(9, 9, 9), 4, 0, mNodes[0])->mPoint.x, 9);
    EXPECT_EQ(Costs(mPath), (std::vector<int>{5, 9, 12, 14}));
    ExpectLinked(mPath);
    // Null means after the first node.
    mPath.InsertAfter(AIPoint(8, 8, 8), 1, 0, nullptr);
    EXPECT_EQ(Costs(mPath), (std::vector<int>{5, 6, 10, 13, 15}));
    EXPECT_EQ(mPath.mFirst->mNext->mPoint.x, 8);
    // After the last is an append.
    mPath.InsertAfter(AIPoint(7, 7, 7), 2, 0, mPath.mLast);
    EXPECT_EQ(Costs(mPath), (std::vector<int>{5, 6, 10, 13, 15, 17}));
    ExpectLinked(mPath);
}

TEST_F(AIPathTest, RemoveShrinksLaterCostsAndPassesTheCursor)
{
    // Taking out the step of 3 lowers the cost behind it from 10 to 7. The following node is
    // returned, while the cursor stays on the first node.
    EXPECT_EQ(mPath.Remove(mNodes[1]), mNodes[2]);
    EXPECT_EQ(Costs(mPath), (std::vector<int>{5, 7}));
    ExpectLinked(mPath);
    // Removing the first node: its whole cost is its step.
    EXPECT_EQ(mPath.RemoveCurrent(), mNodes[2]);
    EXPECT_EQ(Costs(mPath), (std::vector<int>{2}));
    EXPECT_EQ(mPath.mCurrent, mNodes[2]);
    // The last node removed while current: the cursor falls back to the last node, then none.
    EXPECT_EQ(mPath.RemoveCurrent(), nullptr);
    EXPECT_TRUE(mPath.IsEmpty());
    EXPECT_EQ(mPath.mCurrent, nullptr);
    EXPECT_EQ(mPath.Remove(nullptr), nullptr);
}

TEST_F(AIPathTest, RemovingTheCurrentLastNodeMovesTheCursorBack)
{
    mPath.StepOn();
    mPath.StepOn();
    // Null is returned because nothing follows, yet the cursor moves to the node before; the
    // return value is not always the new cursor.
    EXPECT_EQ(mPath.RemoveCurrent(), nullptr);
    EXPECT_EQ(mPath.mCurrent, mNodes[1]);
}

TEST_F(AIPathTest, ForeignNodesChangeNothing)
{
    AIPath other;
    AIPathNode* foreign = other.Append(AIPoint(1, 1, 1), 1, 0);
    // A node of another path is refused and neither list changes. In an empty path even null,
    // which otherwise stands for the first node, inserts nothing.
    EXPECT_EQ(mPath.InsertAfter(AIPoint(), 4, 0, foreign), nullptr);
    EXPECT_EQ(mPath.Remove(foreign), nullptr);
    EXPECT_EQ(Costs(mPath), (std::vector<int>{5, 8, 10}));
    EXPECT_EQ(other.mFirst, foreign);
    AIPath empty;
    EXPECT_EQ(empty.InsertAfter(AIPoint(), 4, 0, nullptr), nullptr);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST_F(AIPathTest, CursorWalk)
{
    AIPoint p;
    EXPECT_EQ(mPath.GetCurrent(&p), mNodes[0]);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(mPath.PeekNext(&p), mNodes[1]);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(mPath.Advance(&p), mNodes[1]);
    EXPECT_EQ(mPath.StepBack(), mNodes[0]);
    EXPECT_EQ(mPath.StepBack(), mNodes[0]);
    mPath.StepOn();
    mPath.StepOn();
    EXPECT_EQ(mPath.PeekNext(&p), nullptr);
    EXPECT_FALSE(p.IsValid());
    // Going on from the last node ends with the cursor off the list, and StepBack cannot bring it
    // back. The point handed in is cleared when there is no node to report.
    EXPECT_EQ(mPath.Advance(&p), nullptr);
    EXPECT_FALSE(p.IsValid());
    EXPECT_EQ(mPath.StepOn(), nullptr);
    EXPECT_EQ(mPath.StepBack(), nullptr);
    EXPECT_EQ(mPath.GetCurrent(&p), nullptr);

    AIPath empty;
    p = AIPoint(1, 1, 1);
    EXPECT_EQ(empty.GetCurrent(&p), nullptr);
    EXPECT_EQ(p.x, kAINoCoord);
    EXPECT_EQ(empty.CostAt(nullptr), 0);
    EXPECT_EQ(empty.LastValue(), -1);
}

TEST_F(AIPathTest, CostsValuesAndLastPoints)
{
    EXPECT_EQ(mPath.CostAt(mNodes[1]), 8);
    // Null asks for the last node's cost, the total of the path.
    EXPECT_EQ(mPath.CostAt(nullptr), 10);
    EXPECT_EQ(mPath.LastValue(), 20);
    AIPoint before(7, 7, 7);
    AIPoint last(7, 7, 7);
    mPath.LastTwoPoints(&before, &last);
    EXPECT_EQ(before.x, 1);
    EXPECT_EQ(last.x, 2);
    AIPath one;
    one.Append(AIPoint(5, 5, 5), 1, 0);
    // With one node there is no pair, so both outputs keep what they held.
    before = last = AIPoint(7, 7, 7);
    one.LastTwoPoints(&before, &last);
    EXPECT_EQ(before.x, 7);
    EXPECT_EQ(last.x, 7);
}

TEST_F(AIPathTest, CostsWrapInSixteenBits)
{
    AIPath path;
    path.Append(AIPoint(0, 0, 0), 65000, 0);
    AIPathNode* n = path.Append(AIPoint(1, 0, 0), 600, 0);
    // 65000 + 600 = 65600, which wraps to 64. StepCost still gives 600 because the difference to
    // the node before wraps the same way.
    EXPECT_EQ(n->mCost, 64);
    EXPECT_EQ(n->StepCost(), 600);
    EXPECT_EQ(path.CostAt(n), 64);
    path.Append(AIPoint(2, 0, 0), 40000, 0);
    // 64 + 40000 = 40064 comes back as a signed 16-bit number, which reads as -25472.
    EXPECT_EQ(path.CostAt(nullptr), int16_t(40064));
}

TEST_F(AIPathTest, CopyKeepsStepsValuesAndTheCursor)
{
    mPath.StepOn();
    AIPath copy;
    copy.Append(AIPoint(50, 0, 0), 100, 0);
    copy.CopyFrom(mPath);
    // CopyFrom appends: the steps 5, 3 and 2 continue from the 100 already there. The cursor goes
    // to the copy of the node the source stands on, not to the target's old node.
    EXPECT_EQ(Costs(copy), (std::vector<int>{100, 105, 108, 110}));
    EXPECT_EQ(copy.mCurrent->mPoint.x, 1);
    EXPECT_EQ(copy.LastValue(), 20);

    AIPath fresh;
    fresh.CopyFrom(mPath);
    EXPECT_EQ(Costs(fresh), (std::vector<int>{5, 8, 10}));
    EXPECT_EQ(fresh.mCurrent, fresh.mFirst->mNext);
    ExpectLinked(fresh);
}

TEST(AIPathNodes, FreedNodesAreReused)
{
    AIPath path;
    path.Append(AIPoint(0, 0, 0), 1, 0);
    path.Append(AIPoint(0, 0, 0), 1, 0);
    path.Clear();
    // Other tests may have left nodes in the pool, so later counts are measured against this one.
    const int kept = AIPath::FreeNodeCount();
    EXPECT_GE(kept, 2);
    AIPathNode* reused = path.Append(AIPoint(3, 3, 3), 1, 9);
    EXPECT_EQ(AIPath::FreeNodeCount(), kept - 1);
    EXPECT_EQ(reused->mPoint.mDistSq, 0);
    EXPECT_EQ(reused->mNext, nullptr);
    EXPECT_EQ(reused->mValue, 9u);
}

class AIPathArrayTest : public ::testing::Test {
protected:
    void Fill(int slots)
    {
        for (int i = 0; i < slots; ++i) {
            // Add only names a slot; the Append below takes it, or the next Add would return the
            // same one.
            const int16_t slot = mArray.Add(-1);
            ASSERT_EQ(slot, i);
            mArray.mPaths[slot].Append(AIPoint(i, 0, 0), 1, uint32_t(mValues[i]));
        }
    }
    AIPathArray mArray;
    int mValues[AIPathArray::kSlotCount] = {};
};

TEST_F(AIPathArrayTest, FullArrayFreesTheWorstOtherThanTheKept)
{
    // The path with the largest value is given up unless its slot is to be kept: with 900 in slot
    // 7 kept, the 500 in slot 3 goes. When every value is 0 nothing is freed and the result is 25.
    const struct {
        int worstAt;     // -1: every value 0
        int keep;
        int expected;
    } cases[] = {{-1, -1, 25}, {7, -1, 7}, {7, 7, 3}, {24, 3, 24}};
    for (const auto& c : cases) {
        mArray.Clear();
        // Clear alone does not bring the count to 0, as the end of the next test shows.
        mArray.mCount = 0;
        for (int i = 0; i < AIPathArray::kSlotCount; ++i)
            mValues[i] = c.worstAt < 0 ? 0 : (i == c.worstAt ? 900 : i == 3 ? 500 : 1);
        Fill(AIPathArray::kSlotCount);
        EXPECT_EQ(mArray.mCount, 25);
        EXPECT_EQ(mArray.Add(int16_t(c.keep)), c.expected) << c.worstAt << "/" << c.keep;
        if (c.expected != AIPathArray::kNoSlot) {
            EXPECT_TRUE(mArray.mPaths[c.expected].IsEmpty());
        }
        EXPECT_EQ(mArray.mCount, 25);
    }
}

TEST_F(AIPathArrayTest, IterationAndCountLowering)
{
    EXPECT_EQ(mArray.First(), -1);
    Fill(5);
    EXPECT_EQ(mArray.mCount, 5);
    mArray.Remove(1);
    mArray.Remove(4);
    // Removing slot 1 only leaves a hole; removing slot 4, the last one, lowers the count.
    EXPECT_EQ(mArray.mCount, 4);
    std::vector<int> seen;
    for (int16_t s = mArray.First(); s != -1; s = mArray.Next())
        seen.push_back(s);
    EXPECT_EQ(seen, (std::vector<int>{0, 2, 3}));
    // The hole below the count is taken first and the count stays.
    EXPECT_EQ(mArray.Add(-1), 1);
    mArray.mPaths[1].Append(AIPoint(1, 0, 0), 1, 0);
    EXPECT_EQ(mArray.mCount, 4);
    mArray.Remove(3);
    mArray.Remove(2);
    mArray.Remove(0);
    // The count bounds the slots in use rather than counting paths: only slot 1 is filled here.
    EXPECT_EQ(mArray.mCount, 2);
    mArray.Remove(1);
    EXPECT_EQ(mArray.mCount, 1);
    mArray.Remove(99);
    mArray.Remove(-1);
    EXPECT_EQ(mArray.First(), -1);
    Fill(0);
    mArray.mPaths[0].Append(AIPoint(0, 0, 0), 1, 0);
    mArray.Clear();
    EXPECT_EQ(mArray.mCount, 1);
    EXPECT_TRUE(mArray.mPaths[0].IsEmpty());
}

}  // namespace
