/*
 * Exercises a list of candidate positions that has a fixed number of slots and sorts its entries
 * as they go in. The tests fill lists through Insert or AddAround, then read the slots directly,
 * pinning both the returned values and the state left behind: count, use marks and the squared
 * distance kept in a point. Candidates that tie on score and rating stay in insertion order, which
 * lets the marking tests name slots by number.
 */
#include "ai/navigation/AIPositionList.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

AIPositionCandidate Candidate(int x, double rating, int score)
{
    AIPositionCandidate c;
    c.Set(AIPoint(x, 0, 0), AIPoint(), rating, score, 0);
    return c;
}

std::vector<int> Order(const AIPositionList& list)
{
    std::vector<int> xs;
    // Stops at mCount because the slots past it can be read too, but hold no inserted candidate.
    for (int i = 0; i < list.mCount; ++i)
        xs.push_back(list.mEntries[i].mPoint.x);
    return xs;
}

TEST(AIPositionList, NewCandidatesAreEmpty)
{
    AIPositionList list(20);
    EXPECT_EQ(list.mCapacity, 20);
    EXPECT_EQ(list.mCount, 0);
    EXPECT_EQ(list.mMode, 0);
    // The last slot is read while the list is empty, so slots need their defaults before anything
    // is inserted.
    const AIPositionCandidate& c = list.mEntries[19];
    EXPECT_FALSE(c.mPoint.IsValid());
    EXPECT_FALSE(c.mSecondPoint.IsValid());
    EXPECT_EQ(c.mPoint.mDistSq, 0);
    EXPECT_EQ(c.mRating, 0.0);
    EXPECT_EQ(c.mScore, 0);
    EXPECT_EQ(c.mUsed, 0);
    EXPECT_EQ(c.mFlag, 0);
    // With no entries AllUsed holds vacuously, FirstUnused has no slot to name and marking changes
    // nothing.
    EXPECT_TRUE(list.AllUsed());
    EXPECT_EQ(list.FirstUnused(), -1);
    list.MarkFirstUnused();
    EXPECT_EQ(list.mCount, 0);
}

// Candidates 2 and 4 tie on rating and score, so their order shows that a newcomer goes behind its
// equals. In mode 0 candidate 6 passes 3, both scoring 5, because its rating 2.0 beats 0.5.
TEST(AIPositionList, InsertionOrderInBothModes)
{
    // (x, rating, score) inserted in this order.
    const struct {
        int x;
        double rating;
        int score;
    } inserts[] = {{1, 1.0, 10}, {2, 2.0, 10}, {3, 0.5, 5}, {4, 2.0, 10}, {5, 9.0, 20}, {6, 2.0, 5}};
    const struct {
        uint8_t mode;
        std::vector<int> order;
    } cases[] = {
        // score ascending, equal scores by falling rating, equal in both after the earlier
        {0, {6, 3, 2, 4, 1, 5}},
        // rating descending, equal ratings by rising score
        {1, {5, 6, 2, 4, 1, 3}},
    };
    for (const auto& c : cases) {
        AIPositionList list(20);
        list.mMode = c.mode;
        for (const auto& i : inserts)
            EXPECT_TRUE(list.Insert(Candidate(i.x, i.rating, i.score)));
        EXPECT_EQ(Order(list), c.order) << int(c.mode);
    }
}

TEST(AIPositionList, AFullListKeepsItsBest)
{
    AIPositionList list(20);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(list.Insert(Candidate(i, 0.0, 10 * i)));
    // A full tie with the last entry (score 190, rating 0.0) would rank behind it, so it is
    // refused just like the plainly worse 500.
    EXPECT_FALSE(list.Insert(Candidate(100, 0.0, 190)));
    EXPECT_FALSE(list.Insert(Candidate(100, 0.0, 500)));
    EXPECT_EQ(list.mCount, 20);
    EXPECT_EQ(list.mEntries[19].mPoint.x, 19);
    EXPECT_TRUE(list.Insert(Candidate(101, 1.0, 190)));
    EXPECT_EQ(list.mEntries[19].mPoint.x, 101);
    // Score -1 goes to the front and shifts the rest down one, which pushes out 101 and leaves 18
    // last.
    EXPECT_TRUE(list.Insert(Candidate(102, 0.0, -1)));
    EXPECT_EQ(list.mEntries[0].mPoint.x, 102);
    EXPECT_EQ(list.mEntries[19].mPoint.x, 18);
    EXPECT_EQ(list.mCount, 20);
}

TEST(AIPositionList, UseMarksAndLookups)
{
    AIPositionList list(20);
    for (int i = 0; i < 4; ++i)
        list.Insert(Candidate(10 * i, 0.0, i));
    list.mEntries[0].mUsed = 1;
    EXPECT_EQ(list.FirstUnused(), 1);
    list.MarkFirstUnused();
    EXPECT_EQ(list.FirstUnused(), 2);
    EXPECT_FALSE(list.AllUsed());
    list.MarkFirstUnused();
    list.MarkFirstUnused();
    EXPECT_TRUE(list.AllUsed());
    // x has to match exactly, but a height difference of 17 still counts as the same point; 18
    // does not.
    EXPECT_EQ(list.FindPoint(AIPoint(20, 17, 0)), 2);
    EXPECT_EQ(list.FindPoint(AIPoint(20, 18, 0)), -1);
    EXPECT_EQ(list.FindPoint(AIPoint(21, 0, 0)), -1);
}

TEST(AIPositionList, MarkNearIsHeightWeightedAndStrict)
{
    AIPositionList list(20);
    const AIPoint points[] = {{0, 0, 0}, {10, 0, 0}, {5, 40, 0}, {3, 0, 4}};
    for (const AIPoint& p : points) {
        AIPositionCandidate c;
        c.Set(p, AIPoint(), 0.0, 0, 0);
        list.Insert(c);
    }
    // Within 10 of the origin: (0,0,0) and (3,0,4); (10,0,0) is exactly 10 away, and (5,40,0)
    // counts 10·40² extra.
    EXPECT_TRUE(list.MarkNear(AIPoint(0, 0, 0), 10));
    std::vector<int> used;
    for (int i = 0; i < list.mCount; ++i)
        used.push_back(list.mEntries[i].mUsed);
    EXPECT_EQ(used, (std::vector<int>{1, 0, 0, 1}));
    EXPECT_EQ(list.mEntries[2].mPoint.mDistSq, 25 + 16000);
    // Both near entries are already marked, so a second pass marks nothing new and reports false.
    EXPECT_FALSE(list.MarkNear(AIPoint(0, 0, 0), 10));
}

// The line between the two points runs along +z, so the sign of x is the side. With the point at x
// = 50 the entry at x = 100 stays unused, while the opposite entry and the one on the line are
// marked. A point on the line itself picks no side and marks nothing.
TEST(AIPositionList, MarkBySideLeavesOnlyTheSideOfThePoint)
{
    const AIPoint from(0, 0, 0);
    const AIPoint toward(0, 0, 100);
    const AIPoint entries[] = {{100, 0, 50}, {-100, 0, 50}, {0, 0, 50}};
    const struct {
        AIPoint p;
        std::vector<int> used;
    } cases[] = {
        {{50, 0, 50}, {0, 1, 1}},
        {{-50, 0, 50}, {1, 0, 1}},
        {{0, 0, 30}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        AIPositionList list(20);
        for (const AIPoint& e : entries) {
            AIPositionCandidate candidate;
            candidate.Set(e, AIPoint(), 0.0, 0, 0);
            list.Insert(candidate);
        }
        list.MarkBySide(c.p, from, toward);
        std::vector<int> used;
        for (int i = 0; i < list.mCount; ++i)
            used.push_back(list.mEntries[i].mUsed);
        EXPECT_EQ(used, c.used) << c.p.x;
    }
}

TEST(AIPositionList, CopiesAndEquality)
{
    AIPositionList big(100);
    for (int i = 0; i < 30; ++i)
        big.Insert(Candidate(i, 0.0, i));
    big.mAnchor = AIPoint(7, 7, 7);
    AIPositionList small(20);
    small.mAnchor = AIPoint(1, 1, 1);
    small.CopyEntriesFrom(big);
    EXPECT_EQ(small.mCount, 20);
    EXPECT_EQ(small.mEntries[19].mPoint.x, 19);
    EXPECT_EQ(small.mAnchor.x, 1);
    EXPECT_FALSE(small.Equals(big));

    AIPositionList a(20);
    AIPositionList b(20);
    // The ratings differ and one height is off by 18, yet the lists count as equal; 19 is too
    // much. FindPoint is stricter and already rejects 18.
    for (int i = 0; i < 3; ++i) {
        a.Insert(Candidate(i, 0.0, i));
        AIPositionCandidate c = Candidate(i, 5.0, i);
        c.mPoint.y = i == 2 ? 18 : 0;
        b.Insert(c);
    }
    EXPECT_TRUE(a.Equals(b));
    b.mEntries[1].mPoint.y = 19;
    EXPECT_FALSE(a.Equals(b));
    a.Free();
    EXPECT_EQ(a.mCount, 0);
    EXPECT_FALSE(a.Insert(Candidate(1, 0.0, 0)));
}

TEST(AIPositionList, FindVisibleNearMeasuresHeightWeighted)
{
    // Without a world every trace is clear: the nearest entry within range answers.
    AIPositionList list(20);
    const AIPoint points[] = {{100, 0, 0}, {0, 40, 5}, {6, 0, 8}};
    for (const AIPoint& p : points) {
        AIPositionCandidate c;
        c.Set(p, AIPoint(), 0.0, 0, 0);
        list.Insert(c);
    }
    // (6,0,8) is exactly 10 away and is accepted, so this range is inclusive, unlike MarkNear's.
    EXPECT_EQ(list.FindVisibleNear(AIPoint(0, 0, 0), 10), 2);
    EXPECT_EQ(list.mEntries[1].mPoint.mDistSq, 25 + 16000);
    EXPECT_EQ(list.FindVisibleNear(AIPoint(0, 0, 0), 9), -1);
    // An invalid point is never measured: the slots keep what they held.
    list.mEntries[0].mPoint.mDistSq = 4;
    // The stored 4 is within 3 * 3, so slot 0 answers; the others still hold 16025 and 100.
    EXPECT_EQ(list.FindVisibleNear(AIPoint(), 3), 0);
}

TEST(AIPositionList, AddAroundRefusesPointsWithin24OfTheAnchorUnlessForced)
{
    const struct {
        int distance, force;
        bool inserted;
    } cases[] = {{20, 0, false}, {20, 1, true}, {24, 0, false}, {25, 0, true}, {0, 1, true}};
    for (const auto& c : cases) {
        AIPositionList list(20);
        list.mAnchor = AIPoint(100, 0, 100);
        AIPoint p(100, 0, 100 + c.distance);
        EXPECT_EQ(list.AddAround(p, 4.5, c.force), c.inserted) << c.distance << " " << c.force;
        // The squared distance is written back into p even when the point is refused: 20 leaves
        // 400.
        EXPECT_EQ(p.mDistSq, c.distance * c.distance);
        ASSERT_EQ(list.mCount, c.inserted ? 1 : 0);
        if (c.inserted) {
            const AIPositionCandidate& e = list.mEntries[0];
            EXPECT_EQ(e.mScore, c.distance);
            EXPECT_EQ(e.mRating, 4.5);
            EXPECT_TRUE(e.mSecondPoint.IsSame(p));
            EXPECT_EQ(e.mUsed, 0);
        }
    }
}

TEST(AIPositionList, CopyFromTakesTheAnchorAndAsManyEntriesAsFit)
{
    AIPositionList big(30);
    big.mAnchor = AIPoint(1, 2, 3);
    for (int i = 0; i < 25; ++i)
        big.Insert(Candidate(i, 0.0, i));
    AIPositionList small(20);
    // Unlike CopyEntriesFrom, this replaces the target's anchor as well.
    small.CopyFrom(big);
    EXPECT_EQ(small.mCount, 20);
    EXPECT_EQ(small.mAnchor.z, 3);
    EXPECT_EQ(Order(small).back(), 19);
}

}  // namespace
