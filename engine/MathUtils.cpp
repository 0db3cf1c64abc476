/*
 * Number helpers: rounding and truncation with a defined result out of range, angle wrapping, a
 * seeded random generator and the corners of a sprite quad. RandomInt and RandomFloat both draw
 * from NextRandom, so they share one state and each call advances the sequence for the other.
 */
#include "engine/MathUtils.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// The classic C runtime generator: a 32-bit linear congruence, bits 16-30 of the state.
uint32_t gRandomState = 1;

} // namespace

int RoundToInt(float f)
{
    const long rounded = std::lrint(f);
    // Out of range the processor answers its "integer indefinite" value.
    if (rounded < INT_MIN || rounded > INT_MAX) {
        return INT_MIN;
    }
    return int(rounded);
}

float WrapTwoTurns(float angle)
{
    if (!std::isfinite(angle))
        return 0.0f;
    // fmod is exact; only a whole number of turns leaves 0, where the loop would stop at a full turn.
    if (angle > kAngleTwoPi) {
        angle = std::fmod(angle, kAngleTwoPi);
        // Two full turns leave a remainder of 0, which becomes one full turn; the negative branch
        // mirrors this.
        if (angle <= 0.0f)
            angle += kAngleTwoPi;
    } else if (angle < -kAngleTwoPi) {
        angle = std::fmod(angle, kAngleTwoPi);
        if (angle >= 0.0f)
            angle -= kAngleTwoPi;
    }
    return angle;
}

float WrapHalfTurn(float angle)
{
    if (!std::isfinite(angle))
        return 0.0f;
    angle = std::fmod(angle, kAngleTwoPi);
    // fmod keeps the sign and leaves less than one turn, so a single correction is enough: 3.5
    // becomes about -2.78, and -pi itself becomes pi.
    if (angle > kAnglePi)
        angle -= kAngleTwoPi;
    else if (angle <= -kAnglePi)
        angle += kAngleTwoPi;
    return angle;
}

void SeedRandom(uint32_t seed)
{
    gRandomState = seed;
}

int NextRandom()
{
    // Unsigned arithmetic wraps at 32 bits, as the sequence requires. From state 1 the new state
    // is 2745024, and the value returned is 41.
    gRandomState = gRandomState * 214013u + 2531011u;
    return int((gRandomState >> 16) & 0x7FFF);
}

int RandomInt(int lo, int hi)
{
    if (lo > hi) {
        std::swap(lo, hi);
    }
    // The span is 64-bit because the full int range holds 2^32 values, too many for an int.
    const int64_t span = int64_t(hi) - lo + 1;
    return int(lo + NextRandom() % span);
}

int TruncateToInt(double value)
{
    // The test is negated so that NaN, which fails both comparisons, also gives INT_MIN.
    if (!(value > double(INT_MIN) - 1.0 && value < double(INT_MAX) + 1.0))
        return INT_MIN;
    return int(value);
}

float RandomFloat(float lo, float hi)
{
    // Works in whole hundredths: bounds 0.5 and 1.25 become 50 and 125, a span of 76 values.
    int a = TruncateToInt(double(lo) * 100.0);
    int b = TruncateToInt(double(hi) * 100.0);
    if (a > b) {
        std::swap(a, b);
    }
    const int64_t span = int64_t(b) - a + 1;
    return float(double(a + NextRandom() % span) * 0.01);
}

void BuildSpriteQuad(float width, float height, const Transform& first, const Transform& second,
                     SpriteQuadVertex* vertices, float scale, float depth)
{
    static constexpr float kCornerUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float a = scale * width;
    const float b = scale * height;
    // The corners run from upper left to upper right, lower right and lower left, in step with
    // kCornerUV.
    Vector3 corners[4] = {{-a, b, -depth}, {a, b, -depth}, {a, -b, -depth}, {-a, -b, -depth}};
    first.TransformPoints(corners, corners, 4, sizeof(Vector3));
    second.TransformPoints(corners, corners, 4, sizeof(Vector3));
    for (int i = 0; i < 4; ++i) {
        SpriteQuadVertex& v = vertices[i];
        v.x = corners[i].x;
        v.y = corners[i].y;
        v.z = corners[i].z;
        v.w = 1.0f;
        v.q = 1.0f;
        v.u = kCornerUV[i][0];
        v.v = kCornerUV[i][1];
    }
}
