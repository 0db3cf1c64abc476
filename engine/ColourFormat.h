#pragma once

#include <cstdint>

#include "engine/EngineGlobals.h"

// A 16-bit pixel format as masks and shifts: red, green and alpha pack by a left shift, blue by
// a right shift (the shift of a mask is 24 minus its leading zero bits, negated for blue).
struct ColourFormat {
    uint32_t mRedMask = 0, mGreenMask = 0, mBlueMask = 0, mAlphaMask = 0;
    int mRedShift = 0, mGreenShift = 0, mBlueShift = 0, mAlphaShift = 0;

    static ColourFormat FromMasks(const ChannelMasks& masks);
    // The display format and the alpha texture format of EngineGlobals.
    static ColourFormat Display() { return FromMasks(EngineGlobals::mScreenMasks); }
    static ColourFormat AlphaTexture() { return FromMasks(EngineGlobals::mTextureMasks); }

    // 8-bit channels to a pixel.
    uint16_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 0) const
    {
        return static_cast<uint16_t>(((r << mRedShift) & mRedMask) | ((g << mGreenShift) & mGreenMask) |
                                     ((b >> mBlueShift) & mBlueMask) | ((a << mAlphaShift) & mAlphaMask));
    }
    uint32_t Red(uint32_t p) const { return ((p & mRedMask) >> mRedShift) & 255; }
    uint32_t Green(uint32_t p) const { return ((p & mGreenMask) >> mGreenShift) & 255; }
    uint32_t Blue(uint32_t p) const { return ((p & mBlueMask) << mBlueShift) & 255; }
    uint32_t Alpha(uint32_t p) const { return ((p & mAlphaMask) >> mAlphaShift) & 255; }
};

// The usual formats: 5-6-5 display pixels and 4-4-4-4 alpha texels, with the shifts the display
// set-up stores beside the masks.
constexpr ChannelMasks kMasks565{0xF800, 0x07E0, 0x001F, 0, 8, 3, 3, 0};
constexpr ChannelMasks kMasks4444{0x0F00, 0x00F0, 0x000F, 0xF000, 4, 0, 4, 8};
