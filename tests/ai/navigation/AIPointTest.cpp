/*
 * Checks a point with whole-number coordinates and a slot for a squared distance: conversion to
 * and from world floats, reserved coordinates, comparison, distances, moves by heading and the
 * side of a sight line. The tests build their points by hand and need no map or world. PointToward
 * remembers the last pair of points between calls, so its test depends on the order of its calls.
 */
#include "ai/navigation/AIPoint.h"

#include <gtest/gtest.h>

namespace {

TEST(AIPoint, WorldConversionRoundsHalfAwayAndAddsTheFifth)
{
    // One step is 1.5 world units: 0.75 is half a step and rounds away from zero, 0.74 rounds to
    // 0. A float too large for an int gives INT_MIN whatever its sign.
    const struct {
        float world;
        int ai;
    } cases[] = {{0.75f, 1}, {-0.75f, -1}, {0.74f, 0}, {-0.74f, 0}, {150.0f, 100},
                 {-2.25f, -2}, {1e30f, INT_MIN}};
    for (const auto& c : cases) {
        AIPoint p;
        p.FromWorld(c.world, -c.world, 0.0f);
        EXPECT_EQ(p.x, c.ai) << c.world;
        EXPECT_EQ(p.y, c.ai == INT_MIN ? INT_MIN : -c.ai) << c.world;
        EXPECT_EQ(p.z, 0);
    }
    float x = 0, y = 0, z = 0;
    AIPoint(0, 0, 0).ToWorld(&x, &y, &z);
    EXPECT_FLOAT_EQ(x, 0.2f);
    EXPECT_FLOAT_EQ(y, 0.2f);
    EXPECT_FLOAT_EQ(z, 0.2f);
    // 10 * 1.5 + 0.2 = 15.2 and -10 * 1.5 + 0.2 = -14.8: the fifth is added to negative
    // coordinates too, not mirrored.
    AIPoint(10, -10, 1).ToWorld(&x, &y, &z);
    EXPECT_FLOAT_EQ(x, 15.2f);
    EXPECT_FLOAT_EQ(y, -14.8f);
    EXPECT_FLOAT_EQ(z, 1.7f);
}

TEST(AIPoint, ValidityClearAndAssign)
{
    // The two reserved values are matched exactly, so their neighbours in the last row are valid.
    const struct {
        AIPoint p;
        bool valid;
    } cases[] = {
        {{0, 0, 0}, true},
        {{1, kAIInvalidCoord, 1}, false},
        {{kAINoCoord, 0, 0}, false},
        {{0, 0, kAINoCoord}, false},
        {{kAINoCoord - 1, kAIInvalidCoord + 1, -5}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.p.IsValid(), c.valid) << c.p.x << "," << c.p.y << "," << c.p.z;

    AIPoint p(1, 2, 3);
    p.mDistSq = 77;
    AIPoint q;
    q.mDistSq = 5;
    // Assign copies the coordinates only, so the target's distance of 5 survives; AssignClear
    // zeroes it.
    q.Assign(p).Assign(p);
    EXPECT_EQ(q.x, 1);
    EXPECT_EQ(q.z, 3);
    EXPECT_EQ(q.mDistSq, 5);
    q.AssignClear(p);
    EXPECT_EQ(q.mDistSq, 0);
    p.Clear();
    EXPECT_FALSE(p.IsValid());
    EXPECT_EQ(p.mDistSq, 0);
    EXPECT_EQ(p.x, kAINoCoord);
}

TEST(AIPoint, SameStrictAndLoose)
{
    // x and z must match exactly. Height may differ by up to 17, or up to 18 for the loose test.
    const struct {
        AIPoint b;
        bool same;
        bool loose;
    } cases[] = {
        {{0, 17, 0}, true, true},  {{0, 18, 0}, false, true}, {{0, -18, 0}, false, true},
        {{0, 19, 0}, false, false}, {{1, 0, 0}, false, false}, {{0, 0, -1}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AIPoint(0, 0, 0).IsSame(c.b), c.same) << c.b.x << "," << c.b.y << "," << c.b.z;
        EXPECT_EQ(AIPoint(0, 0, 0).IsSameLoose(c.b), c.loose) << c.b.x << "," << c.b.y;
    }
}

TEST(AIPoint, DistanceSlots)
{
    // The weighted form ignores a height difference of up to 36 and beyond that adds ten times its
    // square: 37 * 37 * 10 = 13690 on top of the horizontal 25.
    const struct {
        AIPoint b;
        int plain;
        int weighted;
    } cases[] = {
        {{3, 36, 4}, 9 + 1296 + 16, 25},
        {{3, 37, 4}, 9 + 1369 + 16, 25 + 13690},
        {{3, -37, 4}, 9 + 1369 + 16, 25 + 13690},
        {{0, 0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        AIPoint a(0, 0, 0);
        a.SetDistanceSq(c.b);
        EXPECT_EQ(a.mDistSq, c.plain) << c.b.y;
        a.SetLevelWeightedDistanceSq(c.b);
        EXPECT_EQ(a.mDistSq, c.weighted) << c.b.y;
        EXPECT_EQ(AIHorizontalDistanceSq(a, c.b), 25 * (c.b.x != 0));
    }
    AIPoint a(0, 0, 0);
    // Measuring to a point without valid coordinates must leave the slot as it was.
    a.mDistSq = 123;
    a.SetDistanceSq(AIPoint(1, kAIInvalidCoord, 1));
    a.SetLevelWeightedDistanceSq(AIPoint());
    EXPECT_EQ(a.mDistSq, 123);
    AIPoint d;
    d.Difference(AIPoint(1, 2, 3), AIPoint(-4, 10, 3));
    EXPECT_EQ(d.x, -5);
    EXPECT_EQ(d.y, 8);
    EXPECT_EQ(d.z, 0);
}

TEST(AIPoint, MoveByHeading)
{
    // Direction 0 runs along +z and 6 along -x; diagonals take about 0.7 of the distance on each
    // axis. Level 0 sinks and level 2 climbs by half the distance, cut towards zero: 9 gives -4.
    // Direction 8 moves only in height, 9 and -1 not at all.
    const struct {
        int direction;
        int level;
        int distance;
        AIPoint after;
    } cases[] = {
        {1, 1, 14, {10, 0, 10}}, {3, 1, 10, {7, 0, -7}},  {1, 2, 14, {10, 7, 10}},
        {3, 2, 10, {7, 5, -7}},  {0, 1, 5, {0, 0, 5}},   {6, 0, 9, {-9, -4, 0}},
        {5, 1, -14, {10, 0, 10}}, {8, 2, 6, {0, 3, 0}},  {8, 1, 6, {0, 0, 0}},
        {9, 2, 6, {0, 0, 0}},    {-1, 0, 6, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        AIPoint p(0, 0, 0);
        p.Move(AIHeading(c.direction, c.level), c.distance);
        EXPECT_EQ(p.x, c.after.x) << c.direction << "/" << c.level;
        EXPECT_EQ(p.y, c.after.y) << c.direction << "/" << c.level;
        EXPECT_EQ(p.z, c.after.z) << c.direction << "/" << c.level;
    }
    AIPoint p(0, 0, 0);
    p.MoveLevel(7, 28);
    EXPECT_EQ(p.x, -20);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.z, 20);
}

TEST(AIPoint, PointTowardTruncatesAndKeepsTheLastPair)
{
    AIPoint out;
    AIPoint::PointToward(AIPoint(5, 5, 5), AIPoint(5, 5, 5), 10, &out);
    EXPECT_EQ(out.x, 5);
    EXPECT_EQ(out.y, 5);
    EXPECT_EQ(out.z, 5);

    // (3, 4) is 5 long: 7 along it is (4.2, 5.6) from the start, truncated as whole coordinates.
    AIPoint::PointToward(AIPoint(0, 0, 0), AIPoint(3, 0, -4), 7, &out);
    EXPECT_EQ(out.x, 4);
    EXPECT_EQ(out.z, -5);
    AIPoint::PointToward(AIPoint(10, 0, 0), AIPoint(0, 0, 0), 3, &out);
    EXPECT_EQ(out.x, 7);

    // A start 18 higher is loosely the same pair: the kept difference (100, 0, 0) moves it level.
    AIPoint::PointToward(AIPoint(0, 0, 0), AIPoint(100, 0, 0), 50, &out);
    // Measured anew this would give x 49 and y 9, so the result shows the kept difference at work;
    // the call before it must stay to set that pair.
    AIPoint::PointToward(AIPoint(0, 18, 0), AIPoint(100, 0, 0), 50, &out);
    EXPECT_EQ(out.x, 50);
    EXPECT_EQ(out.y, 18);
    // 19 higher is a new pair, measured anew.
    AIPoint::PointToward(AIPoint(0, 19, 0), AIPoint(100, 0, 0), 50, &out);
    // The distance is now about 101.8, so x is 49.1 and y is 19 - 9.3 = 9.7, both truncated.
    EXPECT_EQ(out.x, 49);
    EXPECT_EQ(out.y, 9);
    // Past the end: 5 beyond the far point.
    AIPoint::PointToward(AIPoint(0, 0, 0), AIPoint(0, 0, 20), 25, &out);
    EXPECT_EQ(out.z, 25);
}

TEST(AIPoint, SideOfTheSightLine)
{
    const AIPoint from(0, 0, 0);
    const AIPoint toward(0, 0, 100);  // heading 0, exactly along: no second choice
    const struct {
        AIPoint p;
        int side;
    } cases[] = {
        {{100, 0, 100}, 1},  {{100, 0, 0}, 1},    {{-100, 0, 100}, -1}, {{-100, 0, -30}, -1},
        {{0, 0, 50}, 0},     {{0, 0, -50}, 0},
        // on the line's heading, but its own second choice (1) lies right of the line's
        {{30, 0, 100}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.p.SideOf(from, toward), c.side) << c.p.x << "," << c.p.z;
    // A line straight up has no heading, so nothing lies to a side of it.
    EXPECT_EQ(AIPoint(100, 0, 0).SideOf(from, AIPoint(0, 10, 0)), 0);

    // The line's bearing lies near the border to direction 1 (its second choice): a point right
    // of both choices is 2, one right of the heading only is 1.
    const AIPoint nearBorder(30, 0, 100);
    // The line bears about 17 degrees, close to the 22.5 where direction 1 begins. The first point
    // bears 90, beyond both choices; the next bears 45, which is the second choice itself.
    EXPECT_EQ(AIPoint(100, 0, 0).SideOf(from, nearBorder), 2);
    EXPECT_EQ(AIPoint(100, 0, 100).SideOf(from, nearBorder), 1);
    EXPECT_EQ(AIPoint(-100, 0, 0).SideOf(from, nearBorder), -2);
}

}  // namespace
