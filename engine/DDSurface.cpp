/*
 * Wraps a display surface with counted locking, clipped and stretched blits, a colour key and
 * text, and converts colours to and from display pixels. Blit and StretchBlit both end in
 * BlitSurface, which retries while the display is busy. The drawing calls do nothing, or answer an
 * error, while mSurface is null. Release undoes open locks before it lets the surface go.
 */
#include "engine/DDSurface.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/DXError.h"
#include "engine/EngineGlobals.h"
#include "platform/Display.h"

// The colour has red in its low byte, then green, then blue. With 5-6-5 masks, 0x00FF8040 gives
// 0x4000 | 0x0400 | 0x001F = 0x441F.
uint16_t PackDisplayColor(uint32_t colour)
{
    const ChannelMasks& f = EngineGlobals::mScreenMasks;
    uint32_t red = colour & 0xFF;
    uint32_t green = (colour >> 8) & 0xFF;
    uint32_t blue = (colour >> 16) & 0xFF;
    return static_cast<uint16_t>(((red << f.mRedShift) & f.mRed) | ((green << f.mGreenShift) & f.mGreen) |
                                 ((blue >> f.mBlueShift) & f.mBlue));
}

// The bits dropped by packing come back as zeros: 0x441F in 5-6-5 gives 0x00F88040, so a blue of
// 0xFF returns as 0xF8.
uint32_t UnpackDisplayPixel(uint16_t pixel)
{
    const ChannelMasks& f = EngineGlobals::mScreenMasks;
    uint32_t red = ((pixel & f.mRed) >> f.mRedShift) & 0xFF;
    uint32_t green = ((pixel & f.mGreen) >> f.mGreenShift) & 0xFF;
    uint32_t blue = ((pixel & f.mBlue) << f.mBlueShift) & 0xFF;
    return red | (green << 8) | (blue << 16);
}

namespace {

bool IsBusy(uint32_t result)
{
    return result == kDisplay_WasStillDrawing || result == kDisplay_SurfaceBusy || result == kDisplay_LockedSurfaces;
}

}  // namespace

uint32_t BlitSurface(DisplaySurface* dest, const WindowRect* destRect, DisplaySurface* source,
                     const WindowRect* sourceRect, uint32_t flags, uint32_t fillPixel)
{
    if (!dest)
        return kDisplay_InvalidParams;
    uint32_t result = kDisplay_Ok;
    for (int tries = 0; tries < DDSurface::kMaxBusyTries; ++tries) {
        result = dest->Blit(destRect, source, sourceRect, flags | kBlit_Wait | kBlit_Async, fillPixel);
        // Any result other than the three busy codes, failures included, ends the loop at once. If
        // every try is busy, the last busy code is returned.
        if (!IsBusy(result))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return result;
}

DDSurface::DDSurface() = default;

DDSurface::~DDSurface() { DDSurface::Release(); }

int DDSurface::Create(int width, int height)
{
    mWidth = static_cast<uint16_t>(width);
    mHeight = static_cast<uint16_t>(height);
    // The pitch can only be read if mSurface is already set when this runs; otherwise it is 0.
    mPitch = mSurface ? static_cast<uint16_t>(mSurface->GetPitch()) : 0;
    return 1;
}

void DDSurface::Release()
{
    // Open locks are undone first, so that the display surface is unlocked before it is released.
    while (mLockCount > 0)
        Unlock();
    if (mSurface) {
        mSurface->Release();
        mSurface = nullptr;
    }
}

void* DDSurface::Lock()
{
    // Only the outermost Lock reaches the display; inner ones return the same pointer. The count
    // goes up even when locking fails and null is returned, so each Lock still needs its Unlock.
    if (++mLockCount == 1 && mSurface) {
        void* memory = nullptr;
        uint32_t result = mSurface->Lock(&memory, nullptr);
        if (result != kDisplay_Ok) {
            ReportDXError(result, nullptr, 0);
            memory = nullptr;
        }
        mMemory = memory;
    }
    return mMemory;
}

void DDSurface::Unlock()
{
    if (mLockCount <= 0)
        return;
    if (--mLockCount == 0) {
        // A null mMemory means the display lock failed, so there is nothing to unlock there.
        if (mSurface && mMemory)
            mSurface->Unlock();
        mMemory = nullptr;
    }
}

void DDSurface::GetSize(int* width, int* height, int* pitch) const
{
    if (width)
        *width = mWidth;
    if (height)
        *height = mHeight;
    if (pitch)
        *pitch = mPitch;
}

void DDSurface::Blit(DDSurface* source, const WindowPoint* point, const WindowRect* sourceRect)
{
    if (!source || !mSurface || !source->mSurface)
        return;
    WindowRect s{0, 0, source->mWidth, source->mHeight};
    if (sourceRect) {
        s = {std::max(s.left, sourceRect->left), std::max(s.top, sourceRect->top), std::min(s.right, sourceRect->right),
             std::min(s.bottom, sourceRect->bottom)};
        if (s.left >= s.right || s.top >= s.bottom)
            return;
    }
    // The point places the clipped source, not the rectangle asked for: with a source left of -5
    // and point x 20, source column 0 lands at 20. Without a point, the clipped rectangle keeps
    // its own coordinates.
    WindowPoint at = point ? *point : (sourceRect ? WindowPoint{s.left, s.top} : WindowPoint{0, 0});
    WindowRect d{at.x, at.y, at.x + s.right - s.left, at.y + s.bottom - s.top};
    WindowRect c{std::max(d.left, 0), std::max(d.top, 0), std::min<int32_t>(d.right, mWidth), std::min<int32_t>(d.bottom, mHeight)};
    if (c.left >= c.right || c.top >= c.bottom)
        return;
    // What was cut from the destination is cut from the source too, so the copy stays one to one.
    // A 100-wide source placed at x = -10 is drawn to 0..90 from source columns 10..100.
    s.left += c.left - d.left;
    s.top += c.top - d.top;
    s.right += c.right - d.right;
    s.bottom += c.bottom - d.bottom;
    BlitSurface(mSurface, &c, source->mSurface, &s, source->HasColorKey() ? kBlit_KeySource : 0);
}

void DDSurface::StretchBlit(DDSurface* source, const WindowRect* destRect, const WindowRect* sourceRect)
{
    if (!source || !mSurface || !source->mSurface)
        return;
    // The rectangles go to the display as given, null included; no clipping is done here.
    BlitSurface(mSurface, destRect, source->mSurface, sourceRect, source->HasColorKey() ? kBlit_KeySource : 0);
}

void DDSurface::EnableColorKey(int on)
{
    if (on) {
        mFlags |= kFlag_ColorKey;
        SetColorKey(kColorKeyMagenta);
    } else {
        // Switching off clears only the flag; the key colour set on the surface is not touched.
        mFlags &= static_cast<uint16_t>(~kFlag_ColorKey);
    }
}

// The result is a display code cast to int, kDisplay_Generic when there is no surface. A null
// point means the top left corner.
int DDSurface::DrawText(const char* text, const WindowPoint* point, uint32_t textColour, uint32_t backColour)
{
    if (!mSurface)
        return static_cast<int>(kDisplay_Generic);
    WindowPoint at = point ? *point : WindowPoint{0, 0};
    return static_cast<int>(mSurface->DrawText(text, at.x, at.y, textColour, backColour));
}
