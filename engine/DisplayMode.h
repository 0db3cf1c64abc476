#pragma once

#include <cstdint>

#include "platform/Display.h"

// One usable display mode of an adapter, as held in the engine's display-mode list.
struct DisplayMode {
    static constexpr int kAdapter_Secondary = 1;
    static constexpr int kAdapter_Primary = 2;

    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mBitsPerPixel = 16;
    int32_t mIs3D = 0;
    int32_t mAdapter = kAdapter_Primary;
    DisplayPixelFormat mFormat;
};
