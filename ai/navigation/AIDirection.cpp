/*
 * Reduces offsets and angles to eight compass steps, a level and the heading that joins them.
 * Directions count from 0 at +z through 2 at +x, so turning is addition modulo 8.
 * AIDirection::FromPoints compares a cosine with borders computed once, and its two flags let
 * AIHeading::FromPoints offer a second choice when the bearing is close to a neighbour.
 */
#include "ai/navigation/AIDirection.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "ai/navigation/AIPoint.h"
#include "engine/MathUtils.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Which way to step around an obstacle met going from a toward b.
constexpr int8_t kStepAroundTable[9][9] = {
    {8, 2, 3, 4, 4, 4, 5, 6, 4}, {6, 8, 4, 4, 4, 5, 6, 6, 5}, {7, 0, 8, 4, 5, 6, 6, 6, 6},
    {0, 0, 0, 8, 6, 6, 6, 7, 7}, {0, 0, 1, 2, 8, 6, 7, 0, 0}, {0, 1, 2, 2, 2, 8, 0, 0, 1},
    {1, 2, 2, 2, 3, 4, 8, 0, 2}, {2, 2, 2, 3, 4, 4, 4, 8, 3}, {0, 1, 2, 3, 4, 5, 6, 7, 8},
};

bool IsCompass(int d) { return d >= 0 && d < 8; }

// Brings n into 0..7 first, because % keeps the sign: turning 1 by -3 adds 5 and gives 6.
int Turned(int d, int n) { return (d + (n % 8 + 8) % 8) % 8; }

// The bearing's borders lie at k sixteenths of pi on the angle acos(dx / d). acos falls as its
// argument rises, so each border is a pair of cosines, found once by bisection on acos itself: a
// comparison of the cosine answers exactly what comparing the angle would.
struct BearingBorders {
    double mAtMost[16];   // acos(c) <= k pi/16 exactly when c >= mAtMost[k]
    double mAtLeast[16];  // acos(c) >= k pi/16 exactly when c <= mAtLeast[k]
};

// The doubles of -1..1 in their order as integers, and back.
int64_t OrderOf(double v)
{
    // Negative doubles have bit patterns that grow with their magnitude. Subtracting from
    // INT64_MIN reverses them, so neighbouring doubles become neighbouring integers and both zeros
    // map to 0.
    int64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits >= 0 ? bits : INT64_MIN - bits;
}

double FromOrder(int64_t order)
{
    const int64_t bits = order >= 0 ? order : INT64_MIN - order;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The first double of -1..1 from which `holds` is true, given that it is false and then true
// over that range; 2 when it never holds.
template <typename Holds>
double FirstHolding(Holds holds)
{
    int64_t lo = OrderOf(-1.0);
    int64_t hi = OrderOf(1.0);
    if (holds(-1.0))
        return -1.0;
    if (!holds(1.0))
        return 2.0;
    // Holds false at lo and true at hi throughout, so hi ends as the first double that holds. The
    // span between the orders of -1 and 1 still fits int64_t.
    while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        (holds(FromOrder(mid)) ? hi : lo) = mid;
    }
    return FromOrder(hi);
}

BearingBorders MakeBorders()
{
    BearingBorders b{};
    const double s = kPi / 16.0;
    for (int k = 0; k < 16; ++k) {
        const double border = k * s;
        b.mAtMost[k] = FirstHolding([border](double c) { return std::acos(c) <= border; });
        const double past = FirstHolding([border](double c) { return std::acos(c) < border; });
        // The last double before acos drops below the border. For k = 0 acos is never below it, so
        // past is 2 and the limit becomes 1.0, which every cosine meets.
        b.mAtLeast[k] = past == -1.0 ? -2.0 : past == 2.0 ? 1.0 : FromOrder(OrderOf(past) - 1);
    }
    return b;
}

const BearingBorders& Borders()
{
    static const BearingBorders borders = MakeBorders();
    return borders;
}

// Truncated to whole units, so 0 stands for an invalid b as well as for points less than a unit
// apart.
int HorizontalDistance(const AIPoint& a, const AIPoint& b)
{
    if (!b.IsValid())
        return 0;
    return TruncateToInt(std::sqrt(double(AIHorizontalDistanceSq(a, b))));
}

}  // namespace

void AIDirection::Add(int n)
{
    if (mValue != kNone)
        mValue = int8_t(Turned(mValue, n));
}

// The remainder is taken before the negation, which therefore cannot overflow.
void AIDirection::Subtract(int n) { Add(-(n % 8)); }

void AIDirection::Opposite() { Add(4); }

AIDirection AIDirection::OppositeOf(AIDirection d)
{
    d.Opposite();
    return d;
}

bool AIDirection::IsSameOrAdjacent(AIDirection b) const
{
    return mValue == b.mValue || mValue == Turned(b, 1) || mValue == Turned(b, -1);
}

// Right means one to three steps onward: for b = 6 these are 7, 0 and 1. The same and the opposite
// direction are on neither side, so the flag answers for them.
bool AIDirection::IsRightOf(AIDirection b, int flag) const
{
    if (mValue == b.mValue || mValue == OppositeOf(b).mValue)
        return flag == 1;
    return mValue == Turned(b, 1) || mValue == Turned(b, 2) || mValue == Turned(b, 3);
}

bool AIDirection::IsLeftOf(AIDirection b, int flag) const
{
    if (mValue == b.mValue || mValue == OppositeOf(b).mValue)
        return flag == 1;
    return mValue == Turned(b, -1) || mValue == Turned(b, -2) || mValue == Turned(b, -3);
}

void AIDirection::FromStep(int dx, int dz)
{
    if (dx == 0 && dz == 0) {
        mValue = kNone;
        return;
    }
    // A step that matches no entry leaves the old value in place.
    for (int d = 0; d < 8; ++d)
        if (kStepX[d] == dx && kStepZ[d] == dz)
            mValue = int8_t(d);
}

float AIDirection::ToAngle() const { return IsCompass(mValue) ? float(mValue * kPi / 4.0) : 0.0f; }

void AIDirection::FromAngle(float yaw)
{
    // Adds a single turn, so yaw must not lie below minus one full turn. -pi/2 becomes 3pi/2 and
    // falls in the wedge of 6.
    if (yaw < 0.0f)
        yaw += kAngleTwoPi;
    mValue = 0;
    for (int d = 1; d < 8; ++d)
        if (yaw > float(2 * d - 1) * kAnglePi / 8.0f && yaw <= float(2 * d + 1) * kAnglePi / 8.0f)
            mValue = int8_t(d);
}

void AIDirection::FromPoints(const AIPoint& a, const AIPoint& b, bool* nearPrev, bool* nearNext)
{
    const int d = HorizontalDistance(a, b);
    // Returns without writing the two flags, so a caller must set them first.
    if (a.IsSame(b) || d == 0) {
        mValue = kNone;
        return;
    }
    const int64_t dx = int64_t(b.x) - a.x;
    const int64_t dz = int64_t(b.z) - a.z;
    const double cosine = double(dx) / d;
    // Outside -1..1 (a distance past the int range) the angle is NaN and meets no border.
    const bool inRange = cosine >= -1.0 && cosine <= 1.0;
    const BearingBorders& at = Borders();
    // The angle acos(cosine) against k sixteenths of pi.
    auto above = [&](int k) { return inRange && cosine < at.mAtMost[k]; };
    auto atMost = [&](int k) { return inRange && cosine >= at.mAtMost[k]; };
    auto below = [&](int k) { return inRange && cosine > at.mAtLeast[k]; };
    auto atLeast = [&](int k) { return inRange && cosine <= at.mAtLeast[k]; };
    // acos covers half a circle, so the sign of dz picks the other half. An offset of 30, 40 has d
    // = 50 and cosine 0.6, about 4.7 sixteenths of pi, which is a diagonal: direction 1.
    if (atMost(2) || above(14))
        mValue = dx >= 0 ? 2 : 6;
    else if (above(6) && below(10))
        mValue = dz >= 0 ? 0 : 4;
    else if (dz >= 0)
        mValue = dx >= 0 ? 1 : 7;
    else
        mValue = dx >= 0 ? 3 : 5;
    // The flags mark the last sixteenth before a sector's border. An offset of 5, 12 lies at about
    // 5.99 sixteenths: direction 1 with nearPrev set, so direction 0 is a close second.
    if (nearPrev == nullptr || nearNext == nullptr)
        return;
    *nearPrev = (above(1) && atMost(2)) || (above(5) && atMost(6)) || (above(9) && below(10)) ||
                (above(13) && atMost(14));
    *nearNext = (above(2) && below(3)) || (above(6) && below(7)) || (atLeast(10) && below(11)) ||
                (above(14) && below(15));
}

void AIDirection::FromTable(AIDirection a, AIDirection b)
{
    const bool inTable = a >= 0 && a < kCount && b >= 0 && b < kCount;
    mValue = inTable ? kStepAroundTable[a][b] : int8_t(kNone);
}

void AILevel::FromPoints(const AIPoint& a, const AIPoint& b)
{
    mValue = kLevel;
    if (a.IsSame(b))
        return;
    const int d = HorizontalDistance(a, b);
    // Too close together for the slope to mean much, so short distances stay level.
    if (d < 2 * kAIDist18)
        return;
    const double slope = double(int64_t(b.y) - a.y) / d;
    if (slope > 0.4)
        mValue = kUp;
    else if (slope < -0.4)
        mValue = kDown;
}

int16_t AILevel::ToDelta() const
{
    return mValue == kDown ? -1 : mValue == kUp ? 1 : 0;
}

void AILevel::FromPitch(float angle)
{
    const float half = float(kPi / 2.0);
    mValue = angle > half ? kDown : angle >= -half ? kLevel : kUp;
}

bool AILevel::Add(int n)
{
    // True means the full step was made. One up from kUp, or two up from the middle level, stops
    // at kUp and returns false.
    if (n == 1 && mValue < kUp) {
        ++mValue;
        return true;
    }
    const bool fromDownByTwo = n == 2 && mValue == kDown;
    mValue = kUp;
    return fromDownByTwo;
}

AIHeading AIHeading::FromPoints(const AIPoint& from, const AIPoint& to, AIHeading* second)
{
    AIHeading heading;
    bool nearPrev = false;
    bool nearNext = false;
    heading.mDirection.FromPoints(from, to, &nearPrev, &nearNext);
    heading.mLevel.FromPoints(from, to);
    if (second != nullptr) {
        *second = heading;
        // Only the direction differs in the second heading; far from a border it equals the first.
        if (nearPrev)
            second->mDirection.Subtract(1);
        else if (nearNext)
            second->mDirection.Add(1);
    }
    return heading;
}

void AIDirFlags::ClearAll()
{
    for (uint8_t& f : mFlags)
        f = 0;
}

uint8_t AIDirFlags::Get(AIDirection d) const
{
    // A direction outside the table reads as 0, and Set ignores it.
    return d >= 0 && d < AIDirection::kCount ? mFlags[int(d)] : 0;
}

void AIDirFlags::Set(AIDirection d, uint8_t value)
{
    if (d >= 0 && d < AIDirection::kCount)
        mFlags[int(d)] = value;
}

AIHeading AIHeading::FromAngles(float yaw, float pitch)
{
    AIHeading heading;
    heading.mDirection.FromAngle(yaw);
    heading.mLevel.FromPitch(pitch);
    return heading;
}
