/*
 * Derives the pixel shifts of a 16-bit format from its channel masks.
 */
#include "engine/ColourFormat.h"

#include <bit>

namespace {
// Mask 0xF800 has 16 leading zeros and gives 8; 0x001F has 27 and gives -3. An empty mask gives 0
// rather than -8.
int ShiftOf(uint32_t mask) { return mask ? 24 - std::countl_zero(mask) : 0; }
} // namespace

ColourFormat ColourFormat::FromMasks(const ChannelMasks& masks)
{
    ColourFormat f;
    f.mRedMask = masks.mRed;
    f.mGreenMask = masks.mGreen;
    f.mBlueMask = masks.mBlue;
    f.mAlphaMask = masks.mAlpha;
    f.mRedShift = ShiftOf(masks.mRed);
    f.mGreenShift = ShiftOf(masks.mGreen);
    f.mBlueShift = -ShiftOf(masks.mBlue);
    f.mAlphaShift = ShiftOf(masks.mAlpha);
    return f;
}
