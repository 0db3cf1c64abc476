#pragma once

#include <cstdint>
#include <vector>

#include "platform/Display.h"
#include "platform/WindowSystem.h"

class GEngine;

// The OpenGL device of a real (headless) window of the given size, handed to an engine as its
// display and 3D device with the device states the display set-up gives, and the back buffer
// read back as a picture.
class HardwareView {
public:
    HardwareView() = default;
    ~HardwareView() { Close(); }
    HardwareView(const HardwareView&) = delete;
    HardwareView& operator=(const HardwareView&) = delete;

    // False when this machine has no OpenGL device (the caller skips).
    bool Open(GEngine* engine, int width, int height);
    // Gives the device, surfaces and window back and clears the engine's pointers to them.
    void Close();
    // Clears the back buffer and its depth.
    void Clear();
    // The back buffer's 16-bit pixels, row by row.
    std::vector<uint16_t> Picture() const;

    WindowHandle mWindow = nullptr;
    DisplayObject* mDisplay = nullptr;
    DisplaySurface* mBack = nullptr;

private:
    GEngine* mEngine = nullptr;
    int mWidth = 0;
    int mHeight = 0;
};
