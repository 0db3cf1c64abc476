#pragma once

#include <cstdint>

// The scoped floating-point control word of the software rasteriser, in the x87 layout (bits 10-11
// the rounding mode: 0 nearest, 1 down, 2 up, 3 towards zero). The rounding mode is applied to the
// C++ floating-point environment, so lrint-style conversions follow it.

// The control word in effect now.
uint16_t GetFpuControlWord();

// Nested: only the outermost call saves the current word and installs (saved & andMask) | orMask.
void PushFpuControlWord(uint16_t andMask, uint16_t orMask);
// Undoes one PushFpuControlWord; the outermost restores the saved word. Extra pops do nothing.
void PopFpuControlWord();
