#include "ai/AIPercent.h"

#include <algorithm>

#include "engine/MathUtils.h"

namespace {

int16_t Clamped(int32_t v) { return static_cast<int16_t>(std::clamp(v, 0, 100)); }

// The single-precision hundredth as a whole number of 2^-30 steps (it is exactly that).
constexpr int kHundredthShift = 30;
constexpr int64_t kHundredthSteps = int64_t(double(0.01f) * double(int64_t(1) << kHundredthShift));
static_assert(double(kHundredthSteps) == double(0.01f) * double(int64_t(1) << kHundredthShift));

}  // namespace

void AIPercent::Set(int16_t n)
{
    mValue = n;
    Clamp();
}

void AIPercent::Clamp() { mValue = Clamped(mValue); }

// The share of the room is rounded to single precision first (50 raised by 10 is 55 exactly).
// n × k and 100 × n × k need at most 46 bits, so double holds them exactly: the same truncations
// as extended precision, without its slow conversions.
void AIPercent::Raise(int n)
{
    const float k = static_cast<float>((100 - mValue) * 0.01);
    const double amount = double(n) * k;
    int32_t v = mValue + static_cast<int32_t>(amount);
    if (NextRandom() % 100 < static_cast<int32_t>(amount * 100.0) % 100)
        ++v;
    mValue = Clamped(v);
}

// The share of the value is the value times a single-precision hundredth, not rounded (40
// lowered by 10 is 37 or, mostly, 36). Counted exactly in 2^-30 steps: up to 61 bits with the
// hundredths, which a double would round for an out-of-range value.
void AIPercent::Lower(int n)
{
    const int64_t steps = int64_t(n) * mValue * kHundredthSteps;
    const auto truncated = [](int64_t s) { return static_cast<int32_t>(s / (int64_t(1) << kHundredthShift)); };
    int32_t v = mValue - truncated(steps);
    if (NextRandom() % 100 < truncated(steps * 100) % 100)
        --v;
    mValue = Clamped(v);
}

void AIPercent::AddScaled(int16_t n)
{
    if (n >= 0)
        Raise(n);
    else
        Lower(-n);
}

void AIPercent::SubScaled(int16_t n)
{
    if (n >= 0)
        Lower(n);
    else
        Raise(-n);
}

bool AIPercent::Roll(int8_t n) const
{
    if (n == -128)
        return false;
    if (n >= 0) {
        for (int i = 0; i <= n; ++i)
            if (NextRandom() % 100 > mValue)
                return false;
        return true;
    }
    for (int i = 0; i <= -n; ++i)
        if (NextRandom() % 100 < mValue)
            return true;
    return false;
}
