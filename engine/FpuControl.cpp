/*
 * Keeps a software copy of the control word and mirrors its rounding bits into the C++
 * floating-point environment. Reads take those bits back from the live environment, so a direct
 * fesetround call also shows in the result.
 */
#include "engine/FpuControl.h"

#include <cfenv>

namespace {

constexpr uint16_t kRoundingBits = 0x0C00;
// Indexed by bits 10-11 of the word: 0x0C00 shifted right by 10 is 3, FE_TOWARDZERO.
constexpr int kRoundingModes[4] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};

// The bits other than rounding have no effect here but read back as they were set.
uint16_t gControlWord = 0x037F;
uint16_t gSavedWord = 0;
int gPushDepth = 0;

void SetFpuControlWord(uint16_t word)
{
    gControlWord = word;
    std::fesetround(kRoundingModes[(word & kRoundingBits) >> 10]);
}

} // namespace

uint16_t GetFpuControlWord()
{
    uint16_t rounding = 0;
    const int mode = std::fegetround();
    for (uint16_t i = 0; i < 4; ++i) {
        if (kRoundingModes[i] == mode) {
            rounding = uint16_t(i << 10);
        }
    }
    return uint16_t((gControlWord & ~kRoundingBits) | rounding);
}

void PushFpuControlWord(uint16_t andMask, uint16_t orMask)
{
    // Inner pushes only raise the depth; their masks are ignored.
    if (gPushDepth++ == 0) {
        gSavedWord = GetFpuControlWord();
        SetFpuControlWord(uint16_t((gSavedWord & andMask) | orMask));
    }
}

void PopFpuControlWord()
{
    if (gPushDepth != 0 && --gPushDepth == 0) {
        SetFpuControlWord(gSavedWord);
    }
}
