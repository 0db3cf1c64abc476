// The AI's percentages: clamping, the scaled pushes with their one random step, and the rolls,
// against the game's seeded generator.

#include <gtest/gtest.h>

#include "ai/AIPercent.h"
#include "engine/MathUtils.h"

namespace {

AIPercent Percent(int16_t v)
{
    AIPercent p;
    p.mValue = v;
    return p;
}

// The first draws after a seed, as a call will see them.
struct Draws {
    explicit Draws(uint32_t s) : seed(s)
    {
        SeedRandom(seed);
        first = NextRandom();
        second = NextRandom();
        SeedRandom(seed);
    }
    uint32_t seed;
    int first, second;
};

TEST(AIPercent, SetClampsAndADirectStoreStaysAsItIs)
{
    AIPercent p;
    p.Set(150);
    EXPECT_EQ(p.Get(), 100);
    p.Set(-5);
    EXPECT_EQ(p.Get(), 0);
    p.mValue = 300;
    EXPECT_EQ(p.Get(), 300);
    p.Clamp();
    EXPECT_EQ(p.Get(), 100);
}

// Each push draws once; the value takes the random extra step exactly when the draw % 100 falls
// below the cut-off hundredths.
TEST(AIPercent, ScaledPushesTakeTheRandomStepByTheCutOffHundredthsWithOneDraw)
{
    enum Op { Add, Sub };
    const struct {
        int16_t start;
        Op op;
        int16_t n;
        int16_t without, with;  // without and with the random step
        int hundredths;
        const char* what;
    } cases[] = {
        {50, Add, 10, 55, 55, 0, "k is 0.5 exactly"},
        {55, Add, 10, 59, 60, 49, "the single-precision 0.45 lies below it"},
        {40, Add, -10, 37, 36, 99, "a single-precision hundredth of 40 lies below 0.4"},
        {40, Sub, 10, 37, 36, 99, "the mirror lowers alike"},
        {55, Sub, -10, 59, 60, 49, "and raises alike"},
        {0, Add, 100, 100, 100, 0, "k is 1 from 0"},
        {100, Add, 50, 100, 100, 0, "100 never rises"},
        {0, Add, -50, 0, 0, 0, "0 never falls"},
        {0, Sub, 50, 0, 0, 0, "nor by the mirror"},
        {90, Add, 32767, 100, 100, 0, "a huge push is clamped"},
        {10, Add, -32767, 0, 0, 0, "and so is a huge fall"},
    };
    for (const auto& c : cases) {
        // Seeds whose first draw falls below and at or above the hundredths.
        for (uint32_t seed = 1; seed < 400; ++seed) {
            const Draws d(seed);
            AIPercent p = Percent(c.start);
            if (c.op == Add)
                p.AddScaled(c.n);
            else
                p.SubScaled(c.n);
            const bool step = d.first % 100 < c.hundredths;
            ASSERT_EQ(p.Get(), step ? c.with : c.without) << c.what << ", draw " << d.first % 100;
            ASSERT_EQ(NextRandom(), d.second) << c.what << ": one draw a call";
        }
    }
}

TEST(AIPercent, RollsDrawUntilTheAnswerIsKnown)
{
    // Roll(0) passes when the one draw is at most the value.
    for (uint32_t seed = 1; seed < 300; ++seed) {
        const Draws d(seed);
        EXPECT_TRUE(Percent(100).Roll(0));
        SeedRandom(seed);
        EXPECT_EQ(Percent(0).Roll(0), d.first % 100 == 0);
        SeedRandom(seed);
        EXPECT_EQ(Percent(30).Roll(0), d.first % 100 <= 30);
        SeedRandom(seed);
        EXPECT_FALSE(Percent(0).Roll(-1)) << "no draw lies below 0";
        SeedRandom(seed);
        EXPECT_EQ(Percent(30).Roll(-1), d.first % 100 < 30 || d.second % 100 < 30);
    }
    // Roll(1) needs both draws at most the value; a failed first draw ends the roll.
    for (uint32_t seed = 1; seed < 300; ++seed) {
        const Draws d(seed);
        const bool firstPasses = d.first % 100 <= 50;
        EXPECT_EQ(Percent(50).Roll(1), firstPasses && d.second % 100 <= 50);
        if (!firstPasses) {
            SeedRandom(seed);
            Percent(50).Roll(1);
            EXPECT_EQ(NextRandom(), d.second) << "one draw only";
        }
    }
    // -128 answers false without drawing.
    const Draws d(7);
    EXPECT_FALSE(Percent(100).Roll(-128));
    EXPECT_EQ(NextRandom(), d.first);
}

TEST(AIPercent, RepeatedSmallPushesApproachTheBoundsAndStayWithin)
{
    SeedRandom(42);
    AIPercent p = Percent(0);
    int last = 0;
    for (int i = 0; i < 200; ++i) {
        p.AddScaled(5);
        ASSERT_GE(p.Get(), last);
        ASSERT_LE(p.Get(), 100);
        last = p.Get();
    }
    EXPECT_GE(p.Get(), 95);
    for (int i = 0; i < 200; ++i)
        p.SubScaled(5);
    EXPECT_LE(p.Get(), 5);
    EXPECT_GE(p.Get(), 0);
}

}  // namespace
