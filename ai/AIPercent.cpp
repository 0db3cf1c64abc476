#include "ai/AIPercent.h"

#include <algorithm>

#include "engine/MathUtils.h"

namespace {

int16_t Clamped(int32_t v) { return static_cast<int16_t>(std::clamp(v, 0, 100)); }

// The step and its cut-off hundredths, taken in extended precision: the hundredths decide the
// random extra step.
void Step(long double amount, int32_t* whole, int32_t* hundredths)
{
    *whole = static_cast<int32_t>(amount);
    *hundredths = static_cast<int32_t>(amount * 100.0L) % 100;
}

}  // namespace

void AIPercent::Set(int16_t n)
{
    mValue = n;
    Clamp();
}

void AIPercent::Clamp() { mValue = Clamped(mValue); }

// The share of the room is rounded to single precision first (50 raised by 10 is 55 exactly).
void AIPercent::Raise(int n)
{
    const float k = static_cast<float>((100 - mValue) * 0.01);
    int32_t whole = 0, hundredths = 0;
    Step(static_cast<long double>(n) * k, &whole, &hundredths);
    int32_t v = mValue + whole;
    if (NextRandom() % 100 < hundredths)
        ++v;
    mValue = Clamped(v);
}

// The share of the value is the value times a single-precision hundredth, not rounded (40
// lowered by 10 is 37 or, mostly, 36).
void AIPercent::Lower(int n)
{
    const long double k = static_cast<long double>(mValue) * 0.01f;
    int32_t whole = 0, hundredths = 0;
    Step(static_cast<long double>(n) * k, &whole, &hundredths);
    int32_t v = mValue - whole;
    if (NextRandom() % 100 < hundredths)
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
