#pragma once

#include <cstdint>

#include "ai/navigation/AIDirection.h"

// A 4-bit entry per heading: one 32-bit word per level, entry D in bits 4·D to 4·D + 3, each a
// value 0..7 in its low three bits and a flag in its top bit. Direction 8 shares the bits of
// direction 0.
struct AINibbleGrid {
    uint32_t mWords[AILevel::kCount] = {};

    // The entry's value, and its flag into `flag` when given; 0 for a level outside 0..2.
    int Get(AIHeading heading, int* flag) const;
    // Stores flag × 8 + value (value 0..7, flag 0 or 1); nothing for a level outside 0..2.
    void Set(AIHeading heading, int value, int flag);
};
