/*
 * Checks the arithmetic of eight-way compass directions, three-step levels, the headings made of
 * both, and a small table of flags kept per direction. Directions run 0 to 7 with 0 along +z and 2
 * along +x, and 8 stands for no direction. Nearly all cases are tables of inputs and expected
 * answers, picked at wraps and sector borders. FromPoints is also compared with a floating-point
 * reference, BearingByArcCosine, over a dense square of offsets and then over random and extreme
 * pairs.
 */
#include "ai/navigation/AIDirection.h"

#include <cmath>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "ai/navigation/AIPoint.h"

namespace {

constexpr float kPi = 3.1415927f;

TEST(AIDirection, TurnsWrapAndNoneStays)
{
    // Add and then Subtract act on the same object, modulo 8: 3 + 9 = 12 gives 4, and 2 - 10 = -8
    // gives 0. A negative amount is allowed, and 8 absorbs every turn.
    const struct {
        int from;
        int add;
        int subtract;
        int result;
    } cases[] = {
        {7, 1, 0, 0}, {0, 0, 1, 7}, {3, 9, 0, 4}, {2, 0, 10, 0}, {8, 3, 0, 8}, {8, 0, 5, 8},
        {5, 7, 0, 4}, {1, -1, 0, 0},
    };
    for (const auto& c : cases) {
        AIDirection d(c.from);
        d.Add(c.add);
        d.Subtract(c.subtract);
        EXPECT_EQ(int(d), c.result) << c.from << " +" << c.add << " -" << c.subtract;
    }
    EXPECT_EQ(int(AIDirection::OppositeOf(1)), 5);
    EXPECT_EQ(int(AIDirection::OppositeOf(6)), 2);
    EXPECT_EQ(int(AIDirection::OppositeOf(8)), 8);
}

TEST(AIDirection, SidesAndNeighbours)
{
    // The expected sides follow (d - b) mod 8: 1 to 3 is right, 5 to 7 is left. For 0 of 7, -7
    // wraps to 1, so right. The differences 0 and 4 lie on neither side, and there the flag
    // decides both answers.
    const struct {
        int d;
        int b;
        int flag;
        bool right;
        bool left;
    } cases[] = {
        {2, 6, 0, false, false}, {2, 6, 1, true, true}, {2, 2, 0, false, false},
        {2, 2, 1, true, true},   {3, 2, 0, true, false}, {5, 2, 0, true, false},
        {6, 7, 0, false, true},  {0, 7, 0, true, false}, {4, 7, 0, false, true},
        {1, 6, 0, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AIDirection(c.d).IsRightOf(c.b, c.flag), c.right) << c.d << " of " << c.b;
        EXPECT_EQ(AIDirection(c.d).IsLeftOf(c.b, c.flag), c.left) << c.d << " of " << c.b;
    }
    EXPECT_TRUE(AIDirection(0).IsSameOrAdjacent(7));
    EXPECT_TRUE(AIDirection(7).IsSameOrAdjacent(0));
    EXPECT_TRUE(AIDirection(4).IsSameOrAdjacent(4));
    EXPECT_FALSE(AIDirection(2).IsSameOrAdjacent(4));
}

TEST(AIDirection, StepsAnglesAndTheirInverses)
{
    const int stepX[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    const int stepZ[9] = {1, 1, 0, -1, -1, -1, 0, 1, 0};
    for (int d = 0; d < 9; ++d) {
        // Starting from 9, which no step contains, shows up a component that ToStep failed to
        // write.
        int16_t dx = 9;
        int16_t dz = 9;
        AIDirection(d).ToStep(&dx, &dz);
        EXPECT_EQ(dx, stepX[d]) << d;
        EXPECT_EQ(dz, stepZ[d]) << d;
        AIDirection back(3);
        back.FromStep(dx, dz);
        EXPECT_EQ(int(back), d);
        EXPECT_FLOAT_EQ(AIDirection(d).ToAngle(), d == 8 ? 0.0f : d * kPi / 4.0f);
    }
    // Only steps of -1, 0 or 1 name a direction; for (2, 0) the old value is kept.
    AIDirection kept(5);
    kept.FromStep(2, 0);
    EXPECT_EQ(int(kept), 5);
    int16_t dx = 9;
    int16_t dz = 9;
    AIDirection(-3).ToStep(&dx, &dz);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dz, 0);
}

TEST(AIDirection, FromAngleBordersBelongToTheLowerSector)
{
    // Each sector is pi/4 wide and centred on d * pi/4. A yaw of exactly 15 pi/8 still belongs to
    // 7, while a little more wraps to 0; -pi/2 is the same as 3 pi/2, hence 6.
    const struct {
        float yaw;
        int d;
    } cases[] = {
        {0.0f, 0},
        {kPi / 8.0f, 0},
        {kPi / 8.0f + 0.001f, 1},
        {3.0f * kPi / 8.0f, 1},
        {kPi / 2.0f, 2},
        {kPi, 4},
        {15.0f * kPi / 8.0f, 7},
        {15.0f * kPi / 8.0f + 0.001f, 0},
        {-kPi / 2.0f, 6},
        {-0.1f, 0},
        {-3.0f * kPi, 0},
    };
    for (const auto& c : cases) {
        AIDirection d;
        d.FromAngle(c.yaw);
        EXPECT_EQ(int(d), c.d) << c.yaw;
    }
}

TEST(AIDirection, FromPointsBearingAndNearBorders)
{
    const struct {
        AIPoint to;
        int d;
        bool nearPrev;
        bool nearNext;
    } cases[] = {
        {{0, 40, 0}, 8, false, false},
        {{10, 0, 10}, 1, false, false},
        {{-10, 0, -1}, 6, false, false},
        {{10, 0, 0}, 2, false, false},
        {{0, 0, -10}, 4, false, false},
        {{0, 0, 10}, 0, false, false},
        // acos(100 / 105) = 0.309: just under the border pi/8 of the x sector
        {{100, 0, 32}, 2, true, false},
        // acos(100 / 111) = 0.448: just over it, in the diagonal sector
        {{100, 0, 50}, 1, false, true},
        {{-100, 0, -50}, 5, true, false},
        {{-100, 0, -40}, 6, false, true},
        {{30, 0, 100}, 0, false, true},
        {{1, 0, 0}, 2, false, false},
    };
    for (const auto& c : cases) {
        AIDirection d;
        // Both flags start true, so an expected false proves that FromPoints wrote it. For
        // direction 8 they are not compared.
        bool nearPrev = true;
        bool nearNext = true;
        d.FromPoints(AIPoint(0, 0, 0), c.to, &nearPrev, &nearNext);
        EXPECT_EQ(int(d), c.d) << c.to.x << "," << c.to.z;
        if (c.d != 8) {
            EXPECT_EQ(nearPrev, c.nearPrev) << c.to.x << "," << c.to.z;
            EXPECT_EQ(nearNext, c.nearNext) << c.to.x << "," << c.to.z;
        }
    }
    AIDirection none(2);
    none.FromPoints(AIPoint(0, 0, 0), AIPoint(), nullptr, nullptr);
    EXPECT_EQ(int(none), 8);
    // With one out-pointer neither is touched.
    bool untouched = true;
    AIDirection one;
    one.FromPoints(AIPoint(0, 0, 0), AIPoint(100, 0, 50), &untouched, nullptr);
    EXPECT_TRUE(untouched);
}

// The bearing worked out from the angle itself, acos(dx / d) against sixteenths of pi: what
// FromPoints must answer for every pair of points.
struct ArcCosineBearing {
    int d;
    bool nearPrev;
    bool nearNext;
};

ArcCosineBearing BearingByArcCosine(const AIPoint& a, const AIPoint& b)
{
    // The distance is cut to a whole number before the division, which shifts the angle for short
    // offsets: for (1, 1) it is 1, the ratio is 1 and the angle 0, so the answer is 2 and not the
    // diagonal 1.
    const int d = b.IsValid() ? TruncateToInt(std::sqrt(double(AIHorizontalDistanceSq(a, b)))) : 0;
    if (a.IsSame(b) || d == 0)
        return {8, false, false};
    const int64_t dx = int64_t(b.x) - a.x;
    const int64_t dz = int64_t(b.z) - a.z;
    // The arc cosine drops the sign of dz, so offsets mirrored in z get the same near flags. When
    // the ratio is outside -1 to 1 the result is NaN.
    const double ang = std::fabs(std::acos(double(dx) / d));
    const double s = 3.14159265358979323846 / 16.0;
    int dir;
    // The borders at 6, 10 and 14 sixteenths belong to the diagonals, the one at 2 to the x
    // sector. NaN fails every comparison, so it falls through to a diagonal chosen by the signs
    // alone, with both near flags false.
    if (ang <= 2 * s || ang > 14 * s)
        dir = dx >= 0 ? 2 : 6;
    else if (ang > 6 * s && ang < 10 * s)
        dir = dz >= 0 ? 0 : 4;
    else if (dz >= 0)
        dir = dx >= 0 ? 1 : 7;
    else
        dir = dx >= 0 ? 3 : 5;
    const bool nearPrev = (ang > 1 * s && ang <= 2 * s) || (ang > 5 * s && ang <= 6 * s) ||
                          (ang > 9 * s && ang < 10 * s) || (ang > 13 * s && ang <= 14 * s);
    const bool nearNext = (ang > 2 * s && ang < 3 * s) || (ang > 6 * s && ang < 7 * s) ||
                          (ang >= 10 * s && ang < 11 * s) || (ang > 14 * s && ang < 15 * s);
    return {dir, nearPrev, nearNext};
}

TEST(AIDirection, FromPointsAnswersAsTheArcCosineForEveryOffset)
{
    auto check = [](const AIPoint& a, const AIPoint& b) {
        const ArcCosineBearing want = BearingByArcCosine(a, b);
        AIDirection d;
        bool nearPrev = false;
        bool nearNext = false;
        d.FromPoints(a, b, &nearPrev, &nearNext);
        // The near flags count only when there is a direction. The returned result feeds the
        // mismatch count, which stops the loops after five failures instead of flooding the
        // output.
        const bool same = int(d) == want.d && (want.d == 8 || (nearPrev == want.nearPrev && nearNext == want.nearNext));
        EXPECT_TRUE(same) << a.x << "," << a.z << " to " << b.x << "," << b.z << ": " << int(d) << " " << nearPrev
                          << nearNext << " for " << want.d << " " << want.nearPrev << want.nearNext;
        return same;
    };
    // Every offset of the lattice's walks and sub-squares, where the borders are met most.
    int mismatches = 0;
    for (int dz = -260; dz <= 260 && mismatches < 5; ++dz)
        for (int dx = -260; dx <= 260 && mismatches < 5; ++dx)
            mismatches += !check(AIPoint(7, 3, -11), AIPoint(7 + dx, 3 + (dx + dz) % 40, -11 + dz));
    // Far apart, up to the int range, where the distance overflows and the angle is no number.
    std::mt19937 random(45);
    // A quarter of the int range keeps the difference of two coordinates within 32 bits. The
    // power-of-two scale below then spreads the pairs over all magnitudes, from offsets of 0 up to
    // about a billion.
    std::uniform_int_distribution<int32_t> any(INT32_MIN / 4, INT32_MAX / 4);
    std::uniform_int_distribution<int32_t> exponent(0, 30);
    for (int i = 0; i < 200000 && mismatches < 5; ++i) {
        const int32_t scale = int32_t(1u << exponent(random));
        const AIPoint a(any(random) % scale, 0, any(random) % scale);
        const AIPoint b(any(random) % scale, 0, any(random) % scale);
        mismatches += !check(a, b);
    }
    // The start is the target mirrored through the origin, so the offset is 2,200,000,000, more
    // than an int32_t holds; the reference therefore subtracts in 64 bits.
    const int32_t far = 1100000000;
    for (const AIPoint& b : {AIPoint(far, 0, 0), AIPoint(-far, 0, 7), AIPoint(far, 0, far), AIPoint(9, 0, far),
                             AIPoint(kAINoCoord, 0, 0)})
        mismatches += !check(AIPoint(-b.x, 0, -b.z), b);
    EXPECT_EQ(mismatches, 0);
}

TEST(AIDirection, StepAroundTable)
{
    // The entries fit nine cells, 8 being the centre and the others lying one step from it: row a,
    // column b is the direction to take from a towards b. From 0 at (0, 1) to 2 at (1, 0) the step
    // is (1, -1), which is 3. The diagonal is 8, and the last row repeats its column.
    const int table[9][9] = {
        {8, 2, 3, 4, 4, 4, 5, 6, 4}, {6, 8, 4, 4, 4, 5, 6, 6, 5}, {7, 0, 8, 4, 5, 6, 6, 6, 6},
        {0, 0, 0, 8, 6, 6, 6, 7, 7}, {0, 0, 1, 2, 8, 6, 7, 0, 0}, {0, 1, 2, 2, 2, 8, 0, 0, 1},
        {1, 2, 2, 2, 3, 4, 8, 0, 2}, {2, 2, 2, 3, 4, 4, 4, 8, 3}, {0, 1, 2, 3, 4, 5, 6, 7, 8},
    };
    for (int a = 0; a < 9; ++a) {
        for (int b = 0; b < 9; ++b) {
            AIDirection d;
            d.FromTable(a, b);
            EXPECT_EQ(int(d), table[a][b]) << a << "," << b;
        }
    }
    AIDirection outside(3);
    outside.FromTable(9, 0);
    EXPECT_EQ(int(outside), 8);
}

TEST(AILevel, FromPointsPitchDeltaAndCounter)
{
    // The cases fit two conditions for leaving level 1: at least 24 across, and a height of more
    // than 0.4 of that. At 24 across the limit is 9.6, so 9 stays level and 10 goes up.
    const struct {
        AIPoint to;
        int level;
    } cases[] = {
        {{23, 20, 0}, 1}, {{24, 10, 0}, 2}, {{24, -10, 0}, 0}, {{24, 9, 0}, 1},
        {{0, 17, 0}, 1},  {{100, 41, 0}, 2}, {{100, 40, 0}, 1},
    };
    for (const auto& c : cases) {
        AILevel l(7);
        l.FromPoints(AIPoint(0, 0, 0), c.to);
        EXPECT_EQ(int(l), c.level) << c.to.x << "," << c.to.y;
    }
    AILevel none;
    none.FromPoints(AIPoint(0, 0, 0), AIPoint(100, kAINoCoord, 0));
    EXPECT_EQ(int(none), 1);

    EXPECT_EQ(AILevel(0).ToDelta(), -1);
    EXPECT_EQ(AILevel(1).ToDelta(), 0);
    EXPECT_EQ(AILevel(2).ToDelta(), 1);
    // Pitch runs against level: a positive pitch beyond pi/2 gives 0, a negative one beyond -pi/2
    // gives 2, and both borders still give 1.
    const struct {
        float pitch;
        int level;
    } pitches[] = {{2.0f, 0}, {kPi / 2.0f, 1}, {0.0f, 1}, {-kPi / 2.0f, 1}, {-2.0f, 2}};
    for (const auto& c : pitches) {
        AILevel l;
        l.FromPitch(c.pitch);
        EXPECT_EQ(int(l), c.level) << c.pitch;
    }
    // Add answers false when the sum would pass 2 and leaves the level at 2. An amount of 0 is
    // expected to end there too.
    const struct {
        int from;
        int n;
        int to;
        bool result;
    } adds[] = {{0, 1, 1, true}, {1, 1, 2, true}, {2, 1, 2, false}, {0, 2, 2, true},
                {1, 2, 2, false}, {0, 3, 2, false}, {1, 0, 2, false}};
    for (const auto& c : adds) {
        AILevel l(c.from);
        EXPECT_EQ(l.Add(c.n), c.result) << c.from << "+" << c.n;
        EXPECT_EQ(int(l), c.to) << c.from << "+" << c.n;
    }
}

TEST(AIHeading, SecondChoiceTurnsTowardTheNearBorder)
{
    // Without a near border the second choice equals the first. For (100, 0, 32) the border to 1
    // is near, so the second is 1; for (100, 50, 50) it is 2, and it carries the level as well.
    AIHeading second;
    AIHeading h = AIHeading::FromPoints(AIPoint(0, 0, 0), AIPoint(10, 0, 0), &second);
    EXPECT_EQ(int(h.mDirection), 2);
    EXPECT_EQ(int(h.mLevel), 1);
    EXPECT_EQ(int(second.mDirection), 2);
    h = AIHeading::FromPoints(AIPoint(0, 0, 0), AIPoint(100, 0, 32), &second);
    EXPECT_EQ(int(h.mDirection), 2);
    EXPECT_EQ(int(h.mLevel), 1);
    EXPECT_EQ(int(second.mDirection), 1);
    h = AIHeading::FromPoints(AIPoint(0, 0, 0), AIPoint(100, 50, 50), &second);
    EXPECT_EQ(int(h.mDirection), 1);
    EXPECT_EQ(int(second.mDirection), 2);
    EXPECT_EQ(int(second.mLevel), 2);
}

TEST(AIDirFlags, OutsideDirectionsAreIgnored)
{
    AIDirFlags flags;
    // Slot 8 is a real slot, so these two writes must neither land anywhere readable nor disturb
    // the 3 stored in it.
    flags.Set(8, 3);
    flags.Set(9, 5);
    flags.Set(-1, 5);
    EXPECT_EQ(flags.Get(8), 3);
    EXPECT_EQ(flags.Get(9), 0);
    EXPECT_EQ(flags.Get(-1), 0);
    flags.ClearAll();
    EXPECT_EQ(flags.Get(8), 0);
}

}  // namespace
