#pragma once

#include <array>
#include <deque>
#include <set>
#include <utility>
#include <vector>

#include "platform/Device3D.h"
#include "platform/Display.h"

// A display for tests: adapters, modes and capabilities as the test sets them, nothing shown.
// The test scripts the answers of the next operations (busy, lost, failing), names the sizes whose
// display mode or 3D device cannot be made, and reads back what was shown and which modes were set.
class FakeDisplaySystem final : public DisplaySystem {
public:
    struct Adapter {
        DisplayAdapterInfo info;
        bool has3D = true;
        uint8_t identity[16] = {};
        std::vector<DisplayModeInfo> modes;
    };

    FakeDisplaySystem();
    ~FakeDisplaySystem() override;

    // Every adapter, the primary first; starts with one primary offering the five sizes in 5-6-5.
    std::vector<Adapter> adapters;
    // Sizes whose display mode cannot be set, and sizes on which no hardware device can be made.
    std::set<std::pair<int, int>> failing2D;
    std::set<std::pair<int, int>> failing3D;
    // Bits per pixel of the display mode in force (what GetDisplayMode reports).
    int displayBits = 16;
    uint32_t textureMemory = 16u * 1024u * 1024u;
    bool noZBufferHardware = false;
    Device3DCaps hardwareCaps;
    std::vector<DisplayPixelFormat> hardwareTextureFormats;
    // Per operation, the answers the next calls get before they run normally.
    std::array<std::deque<uint32_t>, static_cast<int>(DisplayOp::Count)> scripted;

    // What happened: the display modes set, the number of pictures shown, the last one shown.
    std::vector<std::pair<int, int>> modesSet;
    int objectsCreated = 0;
    int shownCount = 0;
    int restoreModeCount = 0;
    int gdiFlipCount = 0;
    std::vector<uint16_t> lastShown;
    int lastShownWidth = 0;
    int lastShownHeight = 0;

    void Script(DisplayOp op, uint32_t result) { scripted[static_cast<int>(op)].push_back(result); }
    // Marks every surface of every live object lost.
    void LoseSurfaces();
    // The shown pixel at (x, y), 0 outside.
    uint16_t ShownPixel(int x, int y) const;

    std::vector<DisplayAdapterInfo> EnumerateAdapters(WindowHandle window) override;
    DisplayObject* CreateObject(const uint8_t* guid, WindowHandle window) override;

    // The live objects (they unregister on destruction).
    std::vector<DisplayObject*> live;
};

// Installs a FakeDisplaySystem for its lifetime.
class FakeDisplayInstall {
public:
    explicit FakeDisplayInstall(FakeDisplaySystem& system) : mPrevious(SetDisplaySystem(&system)) {}
    ~FakeDisplayInstall() { SetDisplaySystem(mPrevious); }
    FakeDisplayInstall(const FakeDisplayInstall&) = delete;
    FakeDisplayInstall& operator=(const FakeDisplayInstall&) = delete;

private:
    DisplaySystem* mPrevious;
};
