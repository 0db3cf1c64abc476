#pragma once

#include <cstdint>

// A percentage trait or state of an AI character (stress, aggression, marksmanship...): kept in
// 0..100, pushed by a share of the room left (or of the value) with random rounding, so that small
// repeated pushes approach the bounds smoothly; chance tests roll the game's generator against it.
class AIPercent {
public:
    int16_t Get() const { return mValue; }
    void Set(int16_t n);
    void Clamp();
    // n >= 0 raises by n percent of the room up to 100, n < 0 lowers by -n percent of the value.
    // One draw of the generator a call.
    void AddScaled(int16_t n);
    // The mirror of AddScaled: n >= 0 lowers, n < 0 raises.
    void SubScaled(int16_t n);
    // n >= 0: n + 1 draws, each at most the value. n < 0: up to -n + 1 draws, true at the first
    // below the value. -128 is false without a draw.
    bool Roll(int8_t n) const;

    // A direct store, unclamped (out-of-range data read as it stands).
    int16_t mValue = 0;

private:
    void Raise(int n);
    void Lower(int n);
};
