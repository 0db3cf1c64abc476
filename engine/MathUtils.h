#pragma once

#include <cstdint>

#include "engine/Transform.h"

// Rounds by the current floating-point rounding mode (round to nearest, ties to even, unless a
// PushFpuControlWord changed it).
int RoundToInt(float f);

// Angles in radians, pi and 2 pi as the game writes them in single precision.
constexpr float kAnglePi = 3.1415927f;
constexpr float kAngleTwoPi = 6.2831855f;

// The angle wrapped into [-2 pi, 2 pi] as adding or subtracting turns of 2 pi until it lies there
// would leave it, in a fixed number of steps whatever its size (a turn-by-turn loop makes no
// progress once 2 pi is below the angle's precision). A value that is not finite gives 0.
float WrapTwoTurns(float angle);
// The angle wrapped into (-pi, pi], in a fixed number of steps; a value that is not finite gives 0.
float WrapHalfTurn(float angle);

// The game's random generator: the C library's classic generator with values 0 to 32767, kept
// here so that a seed gives the same sequence everywhere.
constexpr int kRandomMax = 32767;
// Seeds the generator (the start-up seed, the ray test's 0).
void SeedRandom(uint32_t seed);
// The next value of the generator, 0 to kRandomMax.
int NextRandom();

// Toward zero, as the processor truncates: outside the int range (and for NaN) its "integer
// indefinite" INT_MIN.
int TruncateToInt(double value);

// A value from lo to hi, both included; reversed bounds are swapped.
int RandomInt(int lo, int hi);
// A value from trunc(lo * 100) / 100 to trunc(hi * 100) / 100 in steps of 0.01; reversed bounds
// are swapped. A bound whose hundredths lie outside the int range (or NaN) counts as INT_MIN.
float RandomFloat(float lo, float hi);

// One AI unit is 1.5 world units. Converts a world value to AI units, rounding half away from zero;
// outside the int range (and for NaN) INT_MIN, as TruncateToInt.
constexpr int WorldToAIUnits(float world)
{
    const double q = double(world) / 1.5;
    const double r = q >= 0.0 ? q + 0.5 : q - 0.5;
    return r > -2147483649.0 && r < 2147483648.0 ? int(r) : int(-2147483647 - 1);
}
// The world's absent value 1e8 in AI units (truncated, not rounded).
constexpr int kAIInvalidCoord = int(double(kAbsentValue) / 1.5);
// 18 and 12 world units in AI units.
constexpr int kAIDist18 = WorldToAIUnits(18.0f);
constexpr int kAIDist12 = WorldToAIUnits(12.0f);
static_assert(kAIInvalidCoord == 66666666 && kAIDist18 == 12 && kAIDist12 == 8);

// One vertex of the engine's 32-byte vertex lists as the sprite quad writes it.
struct SpriteQuadVertex {
    float x, y, z;
    float w;          // 1.0
    float q;          // 1.0
    uint32_t colour;  // left as the caller set it
    float u, v;
};
static_assert(sizeof(SpriteQuadVertex) == 32);

// Builds the four corners of a sprite of width by height scaled by scale at -depth, transforms
// them by first and then second (an unset transform is skipped) and writes them to vertices[0..3]
// with the texture corners (0,0), (1,0), (1,1), (0,1). The colour words are not touched.
void BuildSpriteQuad(float width, float height, const Transform& first, const Transform& second,
                     SpriteQuadVertex* vertices, float scale, float depth);
