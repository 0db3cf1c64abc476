/*
 * Pins down the engine's number helpers: the random sequence and the ranges drawn from it,
 * rounding to integers, conversion to AI units, sprite corners and angle wrapping. The random
 * functions share one generator state, so each test of exact values calls SeedRandom first and
 * depends on the number of draws after it. Rounding likewise depends on shared state, the FPU
 * control word. The last test reads the program's sources instead of calling a helper.
 */
#include "engine/MathUtils.h"

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/FpuControl.h"

namespace {

// A seed and the first five values NextRandom must return after it.
struct SeedCase {
    uint32_t seed;
    int first[5];
};

// The classic C runtime sequence (state * 214013 + 2531011, bits 16-30).
constexpr SeedCase kSeedCases[] = {
    {0, {38, 7719, 21238, 2437, 8855}},
    {1, {41, 18467, 6334, 26500, 19169}},
    {5, {54, 28693, 12255, 24449, 27660}},
    {42, {175, 400, 17869, 30056, 16083}},
    {0x7FFF, {8737, 10287, 8992, 21422, 17363}},
};

TEST(MathUtilsRandom, SeedGivesTheKnownSequence)
{
    for (const SeedCase& c : kSeedCases) {
        SeedRandom(c.seed);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(NextRandom(), c.first[i]) << "seed " << c.seed << " value " << i;
        }
    }
}

TEST(MathUtilsRandom, ReseedingRepeatsTheSequence)
{
    SeedRandom(1234);
    int first[20];
    for (int& v : first) {
        v = RandomInt(-50, 50);
    }
    SeedRandom(1234);
    for (int v : first) {
        EXPECT_EQ(RandomInt(-50, 50), v);
    }
}

TEST(MathUtilsRandom, RandomIntSwapsBoundsAndIncludesBoth)
{
    SeedRandom(42);
    // The bounds are swapped to 2..5, four values, and each draw is reduced modulo 4 and added to
    // 2. Seed 42 draws 175, 400, 17869, 30056, 16083, with remainders 3, 0, 1, 0, 3, giving 5, 2,
    // 3, 2, 5.
    const int expected[] = {5, 2, 3, 2, 5, 5, 2, 2};
    for (int v : expected) {
        EXPECT_EQ(RandomInt(5, 2), v);
    }
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) {
        const int v = RandomInt(5, 2);
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 5);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 4u);
}

TEST(MathUtilsRandom, RandomIntOverTheWholeRangeDoesNotOverflow)
{
    SeedRandom(7);
    for (int i = 0; i < 100; ++i) {
        // The number of values from INT_MIN to INT_MAX is 2^32, which does not fit in 32 bits. One
        // draw is at most kRandomMax, so results stay near the lower bound and do not cover the
        // range.
        const int v = RandomInt(INT_MIN, INT_MAX);
        EXPECT_GE(v, INT_MIN);
        EXPECT_LE(v, INT_MIN + kRandomMax);
    }
}

TEST(MathUtilsRandom, RandomFloatMovesInHundredthsWithinTruncatedBounds)
{
    SeedRandom(5);
    // The bounds become 25 and 50 hundredths, 26 values. Seed 5 draws 54 first, and 54 modulo 26
    // is 2, so the result is 27 hundredths; the next draw, 28693, leaves 15 and gives 0.40.
    const float expected[] = {0.27f, 0.40f, 0.34f, 0.34f, 0.47f};
    for (float v : expected) {
        EXPECT_FLOAT_EQ(RandomFloat(0.5f, 0.25f), v);
    }
    // A std::set is ordered, so its first and last elements are the smallest and largest results
    // seen.
    std::set<int> hundredths;
    for (int i = 0; i < 2000; ++i) {
        const float v = RandomFloat(0.015f, 0.5f);
        const double scaled = double(v) * 100.0;
        ASSERT_NEAR(scaled, std::round(scaled), 1e-4);
        hundredths.insert(int(std::round(scaled)));
    }
    // 0.015 * 100 truncates to 1, so 0.01 is possible and 0.50 is the top.
    EXPECT_EQ(*hundredths.begin(), 1);
    EXPECT_EQ(*hundredths.rbegin(), 50);
}

// Bounds a peer sent may be anything: out of range they count as the processor's integer
// indefinite, and nothing is undefined.
TEST(MathUtilsRandom, RandomFloatBoundsOutsideTheIntRangeCountAsIntMin)
{
    // When both bounds count as INT_MIN only one value remains, INT_MIN hundredths or about
    // -21474836.48.
    const float low = float(double(INT_MIN) * 0.01);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ(RandomFloat(-9.7e32f, -1e30f), low);
    EXPECT_FLOAT_EQ(RandomFloat(1e30f, 3e38f), low);
    EXPECT_FLOAT_EQ(RandomFloat(nan, nan), low);
    // Only the first bound is out of range here. The second is -2147483600 in hundredths, which
    // still fits in an int, a little above INT_MIN.
    const float v = RandomFloat(-1e30f, -21474836.0f);
    EXPECT_GE(v, low);
    EXPECT_LE(v, -21474836.0f + 1.0f);
}

TEST(MathUtilsRounding, TiesGoToEven)
{
    // Only exact ties go to the even neighbour: 2.5 gives 2, while 2.5001 already gives 3.
    const struct {
        float in;
        int out;
    } cases[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-3.5f, -4}, {0.5f, 0}, {1.5f, 2},
                 {2.4999f, 2}, {2.5001f, 3}, {-0.4f, 0}, {1e9f, 1000000000}};
    for (const auto& c : cases) {
        EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
    }
}

TEST(MathUtilsRounding, FollowsTheControlWordRoundingMode)
{
    // The control word outlives the test, so the push must be matched by the pop below, or later
    // rounding would also go towards zero. The final check shows that the earlier mode is back.
    PushFpuControlWord(0xFFFF, 0x0C00); // towards zero
    EXPECT_EQ(RoundToInt(2.9f), 2);
    EXPECT_EQ(RoundToInt(-2.9f), -2);
    PopFpuControlWord();
    EXPECT_EQ(RoundToInt(2.9f), 3);
}

TEST(MathUtilsRounding, OutOfRangeGivesTheIndefiniteValue)
{
    // Too large a value also gives INT_MIN; it is not clamped to INT_MAX.
    EXPECT_EQ(RoundToInt(3e9f), INT_MIN);
    EXPECT_EQ(RoundToInt(-3e9f), INT_MIN);
}

TEST(MathUtilsAIUnits, RoundHalfAwayFromZero)
{
    // One AI unit is 1.5 world units, so 18 gives 12. A tie such as 0.75 / 1.5 = 0.5 goes to 1,
    // where RoundToInt would give 0.
    const struct {
        float world;
        int ai;
    } cases[] = {{0.0f, 0}, {0.75f, 1}, {0.74f, 0}, {-0.75f, -1}, {-0.74f, 0},
                 {18.0f, 12}, {12.0f, 8}, {-18.0f, -12}, {2.25f, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(WorldToAIUnits(c.world), c.ai) << c.world;
    }
    EXPECT_EQ(kAIInvalidCoord, 66666666);
}

TEST(MathUtilsSpriteQuad, CornersInOrderWithTextureCornersAndColourKept)
{
    SpriteQuadVertex v[4];
    // The builder fills in positions and texture coordinates only, so the colour set here must
    // still be there afterwards.
    for (SpriteQuadVertex& vertex : v) {
        vertex.colour = 0xAABBCCDD;
    }
    Transform first;
    first.Translate(10, 0, 0);
    Transform unset;
    unset.SetUnset();
    BuildSpriteQuad(2.0f, 3.0f, first, unset, v, 0.5f, 4.0f);
    // The sizes 2 and 3 times the scale 0.5 give offsets of 1 and 1.5 from the centre at x = 10,
    // hence 9 and 11. The last argument, 4, moves the quad to z = -4, and the unset second
    // transform changes nothing.
    const float expected[4][5] = {{9, 1.5f, -4, 0, 0}, {11, 1.5f, -4, 1, 0},
                                  {11, -1.5f, -4, 1, 1}, {9, -1.5f, -4, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]);
        EXPECT_FLOAT_EQ(v[i].z, expected[i][2]);
        EXPECT_EQ(v[i].u, expected[i][3]);
        EXPECT_EQ(v[i].v, expected[i][4]);
        EXPECT_EQ(v[i].w, 1.0f);
        EXPECT_EQ(v[i].q, 1.0f);
        EXPECT_EQ(v[i].colour, 0xAABBCCDDu);
    }
}

TEST(MathUtilsSpriteQuad, AppliesFirstThenSecond)
{
    SpriteQuadVertex v[4] = {};
    Transform first;
    // The order matters: rotating first would take corner 1 to (0, 1, -1) and the translation then
    // to (1, 1, -1), not to (0, 1, -2).
    first.Translate(1, 0, 0);
    Transform second;
    second.RotateY(float(M_PI / 2));
    BuildSpriteQuad(1.0f, 1.0f, first, second, v, 1.0f, 0.0f);
    // Corner 0 (-1, 1, 0) moves to (0, 1, 0); the rotation then leaves it on the axis.
    EXPECT_NEAR(v[0].x, 0.0f, 1e-6);
    EXPECT_NEAR(v[0].y, 1.0f, 1e-6);
    EXPECT_NEAR(v[0].z, 0.0f, 1e-6);
    // Corner 1 (1, 1, 0) moves to (2, 1, 0), then rotates to (0, 1, -2).
    EXPECT_NEAR(v[1].x, 0.0f, 1e-6);
    EXPECT_NEAR(v[1].z, -2.0f, 1e-6);
}

// What adding or subtracting 2 pi until the angle lies in [-2 pi, 2 pi] leaves, where that ends.
float TurnByTurn(float a)
{
    while (a < -kAngleTwoPi)
        a += kAngleTwoPi;
    while (a > kAngleTwoPi)
        a -= kAngleTwoPi;
    return a;
}

TEST(MathUtilsAngles, TwoTurnsIsTheTurnByTurnWrapInAFixedNumberOfSteps)
{
    for (float a : {0.0f, 1.0f, -1.0f, 6.0f, -6.0f, kAngleTwoPi, -kAngleTwoPi, 7.0f, -7.0f, 12.0f, -12.0f,
                    3 * kAngleTwoPi + 0.5f, -3 * kAngleTwoPi - 0.5f, 100.0f, -250.0f}) {
        SCOPED_TRACE(a);
        // The loop rounds at every turn it takes; the wrap takes the exact remainder.
        EXPECT_NEAR(WrapTwoTurns(a), TurnByTurn(a), 2e-5f + 2e-6f * std::fabs(a));
    }
    // Where 2 pi is below the angle's precision the loop never ends; the wrap does.
    for (float a : {1e7f, -1e7f, 1e30f, -1e30f, 1e37f, -1e37f, std::numeric_limits<float>::max(),
                    -std::numeric_limits<float>::max()}) {
        SCOPED_TRACE(a);
        const float w = WrapTwoTurns(a);
        EXPECT_LE(std::fabs(w), kAngleTwoPi);
        EXPECT_NEAR(w, std::fmod(a, kAngleTwoPi), 1e-6f) << "the remainder of whole turns";
    }
    // There is no remainder for an infinite or NaN angle, so the wrap answers 0 and keeps NaN out
    // of later sums.
    for (float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(WrapTwoTurns(bad), 0.0f);
}

TEST(MathUtilsAngles, HalfTurnLiesInMinusPiToPi)
{
    // The range is open at -pi and closed at pi, so -pi itself comes back as pi. An angle of 4
    // becomes about -2.28.
    const struct {
        float in;
        float out;
    } cases[] = {
        {0.0f, 0.0f}, {3.0f, 3.0f}, {4.0f, 4.0f - kAngleTwoPi}, {-4.0f, -4.0f + kAngleTwoPi},
        {kAnglePi, kAnglePi}, {-kAnglePi, kAnglePi}, {7.0f, 7.0f - kAngleTwoPi},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(WrapHalfTurn(c.in), c.out, 1e-5f) << c.in;
    for (float a : {1e37f, -1e37f, 12345.678f}) {
        const float w = WrapHalfTurn(a);
        // The small slack at the lower end allows for float rounding; the upper end is exact.
        EXPECT_GT(w, -kAnglePi - 1e-6f) << a;
        EXPECT_LE(w, kAnglePi) << a;
    }
    EXPECT_EQ(WrapHalfTurn(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(WrapHalfTurn(std::numeric_limits<float>::infinity()), 0.0f);
}

// The program wraps its angles through the two helpers: no loop adds or subtracts turns of 2 pi
// while the angle lies out of range, which never ends once a turn is below the angle's precision.
TEST(MathUtilsAngles, NoSourceWrapsAnAngleTurnByTurn)
{
    const std::filesystem::path root = TROV_SOURCE_DIR;
    // Matches a while condition that names a pi or turn constant, or 6.28, before any semicolon or
    // opening brace.
    const std::regex loop(R"(while\s*\([^;{]*\b(k\w*Pi\w*|k\w*Turn\w*|M_PI|pi|PI|6\.28\d*f?)\b)");
    std::vector<std::string> found;
    // The tests folder is not listed, so the loops in TurnByTurn above are not reported.
    for (const char* folder : {"engine", "platform", "objects", "world", "entities", "effects", "characters",
                               "game", "ui", "menus"}) {
        // The directory iterator throws on a folder that does not exist.
        if (!std::filesystem::exists(root / folder))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h")
                continue;
            std::ifstream in(entry.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n)
                if (std::regex_search(line, loop))
                    found.push_back(std::filesystem::relative(entry.path(), root).string() + ":" +
                                    std::to_string(n) + ": " + line);
        }
    }
    // The lambda runs only when the check fails, and lists each match with its file and line
    // number.
    EXPECT_TRUE(found.empty()) << [&] {
        std::string all;
        for (const std::string& f : found)
            all += f + "\n";
        return all;
    }();
}

} // namespace
