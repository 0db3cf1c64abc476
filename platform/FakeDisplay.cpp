/*
 * Simulates display adapters in memory, so that display code can run without a screen.
 * CreateObject picks an adapter and makes a display object for it, and that object makes the 3D
 * device on request. Both keep a reference to the FakeDisplaySystem, which must outlive them: they
 * read the test's settings from it and write counters and the last picture back.
 */
#include "platform/FakeDisplay.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kModeSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};

// The hardware device of the fake: clears write the target's memory, capabilities as set.
class FakeDevice3D final : public Device3D {
public:
    FakeDevice3D(FakeDisplaySystem& system, DisplaySurface* target) : Device3D(target), mSystem(system) {}
    bool IsHardware() const override { return true; }
    uint32_t GetCaps(Device3DCaps* caps) override
    {
        *caps = mSystem.hardwareCaps;
        return kDisplay_Ok;
    }
    std::vector<DisplayPixelFormat> EnumerateTextureFormats() override { return mSystem.hardwareTextureFormats; }
    uint32_t Clear(const WindowRect& rect, uint32_t flags, uint32_t colour, float) override
    {
        // Only the colour buffer is simulated, so a clear without the target flag succeeds and
        // touches nothing.
        if (!(flags & kClear_Target))
            return kDisplay_Ok;
        // Clips to the target: on a 640 by 480 surface, (-10, -10, 700, 20) becomes (0, 0, 640,
        // 20).
        WindowRect r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, mTarget->GetWidth()),
                     std::min(rect.bottom, mTarget->GetHeight())};
        // A rectangle wholly outside the target comes out of the clipping empty or inverted. That
        // counts as success, and no such rectangle reaches Blit.
        if (r.left >= r.right || r.top >= r.bottom)
            return kDisplay_Ok;
        return mTarget->Blit(&r, nullptr, nullptr, kBlit_ColorFill, PackArgb(mTarget->GetFormat(), colour));
    }
    uint32_t BeginScene() override
    {
        mInScene = true;
        return kDisplay_Ok;
    }
    uint32_t EndScene() override
    {
        mInScene = false;
        return kDisplay_Ok;
    }

private:
    FakeDisplaySystem& mSystem;
};

class FakeDisplayObject final : public DisplayObject {
public:
    FakeDisplayObject(FakeDisplaySystem& system, const FakeDisplaySystem::Adapter& adapter, WindowHandle window)
        : DisplayObject(window), mSystem(system), mAdapter(adapter)
    {
        // The list holds plain pointers that LoseSurfaces follows, so the destructor has to take
        // this object out again.
        mSystem.live.push_back(this);
    }
    ~FakeDisplayObject() override { mSystem.live.erase(std::remove(mSystem.live.begin(), mSystem.live.end(), this), mSystem.live.end()); }

    bool Has3D() override { return mAdapter.has3D; }
    void GetIdentity(uint8_t identity[16]) override { std::memcpy(identity, mAdapter.identity, 16); }
    std::vector<DisplayModeInfo> EnumerateModes() override { return mAdapter.modes; }

    uint32_t SetDisplayMode(int width, int height, int bitsPerPixel) override
    {
        // A refused size returns before the base class sees it, and modesSet gains only the sizes
        // the base class accepted.
        if (mSystem.failing2D.count({width, height}))
            return kDisplay_InvalidMode;
        uint32_t result = DisplayObject::SetDisplayMode(width, height, bitsPerPixel);
        if (result == kDisplay_Ok)
            mSystem.modesSet.emplace_back(width, height);
        return result;
    }
    uint32_t GetDisplayMode(DisplayModeInfo* mode) override
    {
        // The base class fills in the mode first; then the bit count alone is replaced by the
        // test's displayBits, so the order matters.
        DisplayObject::GetDisplayMode(mode);
        mode->format.bitCount = static_cast<uint32_t>(mSystem.displayBits);
        return kDisplay_Ok;
    }
    uint32_t RestoreDisplayMode() override
    {
        ++mSystem.restoreModeCount;
        return DisplayObject::RestoreDisplayMode();
    }
    uint32_t FlipToGDISurface() override
    {
        ++mSystem.gdiFlipCount;
        return kDisplay_Ok;
    }
    uint32_t GetAvailableTextureMemory(uint32_t* freeBytes) override
    {
        *freeBytes = mSystem.textureMemory;
        return kDisplay_Ok;
    }
    uint32_t EnumerateZBufferFormats(std::vector<DisplayPixelFormat>* formats) override
    {
        if (mSystem.noZBufferHardware) {
            // Emptied so that a caller reusing its vector finds no formats left from an earlier
            // call.
            formats->clear();
            return kDisplay_NoZBufferHW;
        }
        return DisplayObject::EnumerateZBufferFormats(formats);
    }
    void ShowPrimary(DisplaySurface& primary) override
    {
        ++mSystem.shownCount;
        int w = primary.GetWidth();
        int h = primary.GetHeight();
        mSystem.lastShownWidth = w;
        mSystem.lastShownHeight = h;
        // The copy has no padding between rows: pixel (x, y) lands at y * w + x, which is where
        // ShownPixel looks. Two bytes are taken per pixel, so the primary has to be a 16-bit
        // surface.
        mSystem.lastShown.resize(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            std::memcpy(mSystem.lastShown.data() + static_cast<std::size_t>(y) * w, primary.Row(y), static_cast<std::size_t>(w) * 2);
    }
    uint32_t NextScriptedResult(DisplayOp op) override
    {
        // Each call uses up one queued answer of its operation. With two failures scripted, the
        // first two calls get them in order and the third gets kDisplay_Ok.
        auto& queue = mSystem.scripted[static_cast<int>(op)];
        if (queue.empty())
            return kDisplay_Ok;
        uint32_t result = queue.front();
        queue.pop_front();
        return result;
    }

protected:
    Device3D* MakeHardwareDevice(DisplaySurface* backBuffer) override
    {
        // The size tested is that of the back buffer, not of the display mode, so a mode can be
        // set and its device still be refused.
        if (mSystem.failing3D.count({backBuffer->GetWidth(), backBuffer->GetHeight()}))
            return nullptr;
        return new FakeDevice3D(mSystem, backBuffer);
    }

private:
    FakeDisplaySystem& mSystem;
    // A copy, so changing or growing the system's adapters list does not affect an object that
    // already exists.
    FakeDisplaySystem::Adapter mAdapter;
};

}  // namespace

FakeDisplaySystem::FakeDisplaySystem()
{
    Adapter primary;
    primary.info.description = "Fake Primary";
    primary.info.driverName = "fake";
    primary.identity[0] = 1;
    for (const auto& size : kModeSizes)
        primary.modes.push_back({size[0], size[1], Rgb565Format()});
    // This stores a copy, so the primary must be complete by now; tests change it afterwards
    // through adapters[0].
    adapters.push_back(primary);
    hardwareCaps.sourceBlendCaps = 0x3FF;
    hardwareCaps.destBlendCaps = 0x3FF;
    hardwareCaps.maxTextureBlendStages = 2;
    hardwareCaps.maxSimultaneousTextures = 2;
    hardwareTextureFormats = {Rgb565Format(), Argb4444Format()};
}

FakeDisplaySystem::~FakeDisplaySystem() = default;

void FakeDisplaySystem::LoseSurfaces()
{
    for (DisplayObject* object : live)
        for (DisplaySurface* surface : object->Surfaces())
            surface->MarkLost();
}

uint16_t FakeDisplaySystem::ShownPixel(int x, int y) const
{
    // Before the first picture the shown size is 0 by 0, so every coordinate is outside and the
    // empty lastShown is never indexed.
    if (x < 0 || y < 0 || x >= lastShownWidth || y >= lastShownHeight)
        return 0;
    return lastShown[static_cast<std::size_t>(y) * lastShownWidth + x];
}

std::vector<DisplayAdapterInfo> FakeDisplaySystem::EnumerateAdapters(WindowHandle)
{
    std::vector<DisplayAdapterInfo> infos;
    for (const Adapter& adapter : adapters)
        infos.push_back(adapter.info);
    return infos;
}

DisplayObject* FakeDisplaySystem::CreateObject(const uint8_t* guid, WindowHandle window)
{
    for (const Adapter& adapter : adapters) {
        // A null guid asks for an adapter that has none; otherwise all 16 bytes must match.
        // Testing hasGuid first keeps an adapter without a guid from matching by its unused bytes.
        // The first match wins.
        bool match = guid ? adapter.info.hasGuid && std::memcmp(adapter.info.guid, guid, 16) == 0 : !adapter.info.hasGuid;
        if (match) {
            ++objectsCreated;
            // The caller owns the object: the live list only refers to it and never deletes it.
            return new FakeDisplayObject(*this, adapter, window);
        }
    }
    return nullptr;
}
