/*
 * Does the arithmetic on AI points: copying, comparing, unit conversion, squared distances, steps
 * along a heading and the side of a line. Coordinate differences are widened to 64 bits first, and
 * the three free distance functions at the end stop at the top of that range. The member distance
 * methods call them and leave a 32-bit result in mDistSq for later reads. PointToward keeps its
 * last pair in one file-wide cache, so its calls share state.
 */
#include "ai/navigation/AIPoint.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "ai/AIParameters.h"

namespace {

// Widening comes before the subtraction, since INT32_MAX minus -1 would already overflow in 32
// bits.
int64_t Delta(int32_t from, int32_t to) { return int64_t(to) - from; }

// Squares and their sums of int32 differences can pass the int64 range: they stop at its top.
int64_t SaturatingSum(int64_t a, int64_t b)
{
    int64_t sum = 0;
    // The operands are squares or sums of squares, so an overflow can only be upward.
    return __builtin_add_overflow(a, b, &sum) ? INT64_MAX : sum;
}

int64_t SaturatingSquare(int64_t d, int64_t factor = 1)
{
    int64_t square = 0;
    // A difference of 4294967295 squares to about 1.8e19, past the int64 limit of about 9.2e18.
    // The factor is applied only if the first product fitted.
    if (__builtin_mul_overflow(d, d, &square) || __builtin_mul_overflow(square, factor, &square))
        return INT64_MAX;
    return square;
}

// The difference and length of the last pair PointToward measured.
struct PointTowardCache {
    // Both ends start without coordinates, so a first call with two cleared points matches them
    // and takes the zero-length path.
    AIPoint from;
    AIPoint to;
    AIPoint difference{0, 0, 0};
    double length = 0.0;
};
PointTowardCache sPointToward;

int32_t Toward(int32_t from, int32_t difference, int distance, double length)
{
    return TruncateToInt(double(from) + double(difference) * distance / length);
}

}  // namespace

void AIPoint::Clear()
{
    x = y = z = kAINoCoord;
    mDistSq = 0;
}

AIPoint& AIPoint::Assign(const AIPoint& other)
{
    x = other.x;
    y = other.y;
    z = other.z;
    return *this;
}

AIPoint& AIPoint::AssignClear(const AIPoint& other)
{
    mDistSq = 0;
    return Assign(other);
}

// Not transitive: heights 0 and 17 match, 17 and 34 match, but 0 and 34 do not.
bool AIPoint::IsSame(const AIPoint& other) const
{
    return x == other.x && z == other.z && std::llabs(Delta(y, other.y)) < 18;
}

bool AIPoint::IsSameLoose(const AIPoint& other) const
{
    return x == other.x && z == other.z && std::llabs(Delta(y, other.y)) <= 18;
}

void AIPoint::FromWorld(float wx, float wy, float wz)
{
    x = WorldToAIUnits(wx);
    y = WorldToAIUnits(wy);
    z = WorldToAIUnits(wz);
}

void AIPoint::ToWorld(float* wx, float* wy, float* wz) const
{
    *wx = float(x * 1.5 + 0.2);
    *wy = float(y * 1.5 + 0.2);
    *wz = float(z * 1.5 + 0.2);
}

void AIPoint::ToWorldInts(int out[3]) const
{
    float w[3];
    ToWorld(&w[0], &w[1], &w[2]);
    for (int i = 0; i < 3; ++i)
        out[i] = TruncateToInt(w[i]);
}

Vector3 AIPoint::ToWorldPoint() const
{
    Vector3 v;
    ToWorld(&v.x, &v.y, &v.z);
    return v;
}

void AIPoint::Difference(const AIPoint& from, const AIPoint& to)
{
    x = int32_t(Delta(from.x, to.x));
    y = int32_t(Delta(from.y, to.y));
    z = int32_t(Delta(from.z, to.z));
}

void AIPoint::SetDistanceSq(const AIPoint& other)
{
    if (other.IsValid())
        mDistSq = int32_t(AIDistanceSq(*this, other));
}

void AIPoint::SetLevelWeightedDistanceSq(const AIPoint& other)
{
    if (other.IsValid())
        mDistSq = int32_t(AILevelWeightedDistanceSq(*this, other));
}

int64_t AIPoint::MeasureSq(const AIPoint& other)
{
    if (!IsValid() || !other.IsValid())
        return mDistSq;
    const int64_t sq = AIDistanceSq(*this, other);
    // Only the slot is capped; the caller gets the full 64-bit value.
    mDistSq = int32_t(sq > INT32_MAX ? INT32_MAX : sq);
    return sq;
}

int64_t AIPoint::MeasureLevelWeightedSq(const AIPoint& other)
{
    if (!IsValid() || !other.IsValid())
        return mDistSq;
    const int64_t sq = AILevelWeightedDistanceSq(*this, other);
    mDistSq = int32_t(sq > INT32_MAX ? INT32_MAX : sq);
    return sq;
}

bool AIPoint::WithinClearance(const AIPoint& a, AIPoint& b, AIPoint& c, int wide)
{
    const int64_t ab = b.MeasureSq(a);
    const int64_t ac = c.MeasureSq(a);
    const int64_t clearance = gAIParams.mCharacterClearance;
    const int64_t follow = gAIParams.mMaxFollowRange - (wide ? 2 * int64_t(gAIParams.mCharacterProximity) : 0);
    // With a clearance of 20 and ac = 2500, reach is 50 + 20 = 70, so ab must stay below 4900.
    const int64_t reach = int64_t(std::sqrt(double(ac))) + clearance;
    return ab > clearance * clearance && ac > clearance * clearance && ab < reach * reach && ab < follow * follow;
}

void AIPoint::PointToward(const AIPoint& from, const AIPoint& to, int distance, AIPoint* out)
{
    PointTowardCache& c = sPointToward;
    // A loose match keeps the old difference and length, but the start point used below is still
    // the caller's own.
    if (!from.IsSameLoose(c.from) || !to.IsSameLoose(c.to)) {
        c.from.Assign(from);
        c.to.Assign(to);
        c.difference.Difference(from, to);
        c.length = std::sqrt(double(AIDistanceSq(from, to)));
    }
    // Coincident points have no direction, and the division in Toward needs a nonzero length.
    if (c.length == 0.0) {
        out->Assign(from);
        return;
    }
    // From x = 0 to x = 30 with length 50 and distance 20, x becomes 0 + 30 * 20 / 50 = 12.
    out->x = Toward(from.x, c.difference.x, distance, c.length);
    out->y = Toward(from.y, c.difference.y, distance, c.length);
    out->z = Toward(from.z, c.difference.z, distance, c.length);
}

void AIPoint::Move(AIHeading heading, int distance)
{
    const AIDirection d = heading.mDirection;
    if (d < 0 || d > AIDirection::kNone)
        return;
    int16_t dx = 0;
    int16_t dz = 0;
    d.ToStep(&dx, &dz);
    // A diagonal distance of 18 gives 180 / 14 = 12 on each axis, a true length of about 17.
    const int along = (dx != 0 && dz != 0) ? distance * 10 / 14 : distance;
    x = int32_t(int64_t(x) + dx * along);
    z = int32_t(int64_t(z) + dz * along);
    // Also reached with kNone, so a heading without a horizontal direction can still change the
    // height.
    y = int32_t(int64_t(y) + heading.mLevel.ToDelta() * (distance / 2));
}

void AIPoint::MoveLevel(AIDirection direction, int distance)
{
    Move(AIHeading(direction, AILevel::kLevel), distance);
}

// Compares the first and second heading choices of the line with those of this point. Right is
// tested before left, so a point whose two choices disagree counts as right.
int8_t AIPoint::SideOf(const AIPoint& from, const AIPoint& toward) const
{
    if (from.IsSame(toward))
        return 0;
    AIHeading b2;
    AIHeading p2;
    const AIHeading b = AIHeading::FromPoints(from, toward, &b2);
    const AIHeading p = AIHeading::FromPoints(from, *this, &p2);
    // When both choices of the line agree there is no second one to lie beyond, and the result
    // stays within -1..1.
    const bool beyondSecond = b2.mDirection != b.mDirection;
    if (p.mDirection.IsRightOf(b.mDirection, 0))
        return (beyondSecond && p.mDirection.IsRightOf(b2.mDirection, 0)) ? 2 : 1;
    if (p2.mDirection.IsRightOf(b2.mDirection, 0))
        return 1;
    if (p.mDirection.IsLeftOf(b.mDirection, 0))
        return (beyondSecond && p.mDirection.IsLeftOf(b2.mDirection, 0)) ? -2 : -1;
    if (p2.mDirection.IsLeftOf(b2.mDirection, 0))
        return -1;
    return 0;
}

int64_t AIDistanceSq(const AIPoint& a, const AIPoint& b)
{
    const int64_t dy = Delta(a.y, b.y);
    return SaturatingSum(AIHorizontalDistanceSq(a, b), SaturatingSquare(dy));
}

int64_t AIHorizontalDistanceSq(const AIPoint& a, const AIPoint& b)
{
    const int64_t dx = Delta(a.x, b.x);
    const int64_t dz = Delta(a.z, b.z);
    return SaturatingSum(SaturatingSquare(dx), SaturatingSquare(dz));
}

int64_t AILevelWeightedDistanceSq(const AIPoint& a, const AIPoint& b)
{
    const int64_t dy = Delta(a.y, b.y);
    const int64_t horizontal = AIHorizontalDistanceSq(a, b);
    // The height term starts abruptly: |dy| = 36 adds nothing, |dy| = 37 adds 10 * 1369 = 13690.
    return std::llabs(dy) <= 36 ? horizontal : SaturatingSum(horizontal, SaturatingSquare(dy, 10));
}
