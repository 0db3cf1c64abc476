#pragma once

#include <cstdint>

class FileManagerList;
class GEngine;
class ObjectRegistry;
class Rasterizer;
class SystemInfo;

// Bit masks of the colour channels of one pixel format, and the shifts that pack 8-bit channels
// into it: red, green and alpha are shifted left, blue right (its shift is stored negated).
struct ChannelMasks {
    uint32_t mRed = 0;
    uint32_t mGreen = 0;
    uint32_t mBlue = 0;
    uint32_t mAlpha = 0;
    int32_t mRedShift = 0;
    int32_t mGreenShift = 0;
    int32_t mBlueShift = 0;
    int32_t mAlphaShift = 0;

    bool operator==(const ChannelMasks&) const = default;
};

// The one record of the engine's shared state. Pointers are null while the thing they name does
// not exist; code that runs before the application exists or after it was deleted finds a null
// mApplication and does nothing.
struct EngineGlobals {
    static constexpr int kWindowTitleSize = 128;

    static inline GEngine* mApplication = nullptr;
    static inline FileManagerList* mFileManagers = nullptr;
    static inline ObjectRegistry* mObjectRegistry = nullptr;
    static inline Rasterizer* mRasterizer = nullptr;
    static inline SystemInfo* mSystemInfo = nullptr;
    // Written by the display set-up.
    static inline ChannelMasks mScreenMasks;
    static inline ChannelMasks mTextureMasks;
    // The runner sets mPrevFrame = mFrameCounter and then increments mFrameCounter after a frame.
    static inline uint32_t mFrameCounter = 2;
    static inline uint32_t mPrevFrame = 1;
    // Stamps with which the scene renderer marks what a pass has already handled.
    static inline uint32_t mVisitStamp = 1;
    static inline uint32_t mVisitStamp2 = 1;
    // The screen size when full screen, the outer window size otherwise.
    static inline int32_t mWindowWidth = 0;
    static inline int32_t mWindowHeight = 0;
    static inline int32_t mFullScreen = 0;
    static inline int32_t mLineSkip = 0;
    static inline int32_t mClientWidth = 640;
    static inline int32_t mClientHeight = 480;
    static inline char mWindowTitle[kWindowTitleSize] = {};
};
