/*
 * Implements 16-bit surfaces held in ordinary memory, the display object that makes them and keeps
 * the mode, and the choice of the current display system. Blit and BlitFast check for loss and bad
 * rectangles, then leave the pixels to CopyRect or FillRect, which check nothing themselves; Shown
 * then passes a changed primary to the object's ShowPrimary. Each surface holds a reference on its
 * object and is listed there, so restores can reach it. A full-screen primary needs
 * SetCooperativeLevel and then SetDisplayMode first, while a windowed one follows the window's
 * client area.
 */
#include "platform/Display.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/Device3D.h"
#include "platform/WindowSystem.h"

namespace {

// The GDI font "Helv" of height 10 and fixed pitch: DejaVu Sans Mono at the size whose cell is
// 10 pixels high.
constexpr const char* kFixedFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr int kFixedFontPointSize = 9;

// Fits an 8-bit value to the mask by lining up their top bits. For mask 0x07E0 the shift is 5 and
// the width 6, so 0xFF becomes 0x3F and then 0x07E0. Masks of 8 bits or more take the whole value,
// shifted up to the mask's top.
uint32_t PackChannel(uint32_t mask, uint32_t value8)
{
    if (!mask)
        return 0;
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    return (bits >= 8 ? value8 << (shift + bits - 8) : (value8 >> (8 - bits)) << shift) & mask;
}

// Takes a 0x00BBGGRR word, with red in the low byte, unlike the 0xAARRGGBB order of PackArgb.
// Alpha is packed as 0.
uint16_t PackColourWord(const DisplayPixelFormat& format, uint32_t bgr)
{
    return PackRgba(format, bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF, 0);
}

// Empty and inverted rectangles fail as well, so a rectangle that passes has at least one pixel.
bool Inside(const WindowRect& r, int width, int height)
{
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && r.left < r.right &&
           r.top < r.bottom;
}

TTF_Font* FixedFont()
{
    static TTF_Font* font = nullptr;
    static bool tried = false;
    // The flag is set before the attempt, so a missing font file is looked for once and later
    // calls get null at once. An opened font stays open for reuse.
    if (!font && !tried) {
        tried = true;
        if (TTF_WasInit() || TTF_Init() == 0)
            font = TTF_OpenFont(kFixedFontPath, kFixedFontPointSize);
    }
    return font;
}

DisplaySystem* gInstalled = nullptr;

// Copies the source pixels outside the key range [low, low + span] over the destination's: one
// unsigned compare a pixel, which the compiler turns into vector blends. The rows never overlap.
void CopyKeyedRow(uint16_t* __restrict to, const uint16_t* __restrict from, int width, uint16_t low, uint16_t span)
{
    for (int x = 0; x < width; ++x) {
        const uint16_t p = from[x];
        // The subtraction wraps in 16 bits, so one compare tests both ends of the range. With low
        // 10 and span 5, pixel 12 gives 2 and is skipped, while pixel 9 gives 65535 and is copied.
        to[x] = static_cast<uint16_t>(p - low) > span ? p : to[x];
    }
}

// A row stretched or shrunk to the destination's width; keyed pixels are left out when keyed.
void CopyStretchedRow(uint16_t* __restrict to, const uint16_t* __restrict from, int width, int sourceWidth, bool keyed,
                      uint16_t low, uint16_t span)
{
    for (int x = 0; x < width; ++x) {
        // Picks the nearest source pixel at or before the scaled position: 2 pixels stretched to 4
        // read 0, 0, 1, 1, and 4 shrunk to 2 read 0, 2. The product is taken in 64 bits so that it
        // cannot overflow an int.
        const uint16_t p = from[static_cast<int64_t>(x) * sourceWidth / width];
        if (!keyed || static_cast<uint16_t>(p - low) > span)
            to[x] = p;
    }
}

}  // namespace

DisplaySystem& SdlDisplaySystemInstance();

// Only the low byte of each argument counts, so callers may pass shifted words unmasked. A channel
// whose mask is 0 adds nothing, as with alpha in 5-6-5.
uint16_t PackRgba(const DisplayPixelFormat& format, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
{
    return static_cast<uint16_t>(PackChannel(format.red, red & 0xFF) | PackChannel(format.green, green & 0xFF) |
                                 PackChannel(format.blue, blue & 0xFF) | PackChannel(format.alpha, alpha & 0xFF));
}

bool operator==(const DisplayPixelFormat& a, const DisplayPixelFormat& b)
{
    return a.flags == b.flags && a.bitCount == b.bitCount && a.red == b.red && a.green == b.green &&
           a.blue == b.blue && a.alpha == b.alpha;
}

DisplayPixelFormat Rgb565Format() { return {kPixelFormat_RGB, 16, 0xF800, 0x07E0, 0x001F, 0}; }
DisplayPixelFormat Argb4444Format() { return {kPixelFormat_RGB | kPixelFormat_AlphaPixels, 16, 0x0F00, 0x00F0, 0x000F, 0xF000}; }
DisplayPixelFormat Depth16Format() { return {kPixelFormat_ZBuffer, 16, 0, 0, 0, 0xFFFF}; }

// The new surface starts with one reference, zeroed pixels and no key. The reference it takes on
// the owner is given back in the destructor.
DisplaySurface::DisplaySurface(DisplayObject* owner, SurfaceKind kind, int width, int height,
                               const DisplayPixelFormat& format)
    : mOwner(owner), mKind(kind), mFormat(format)
{
    Resize(width, height);
    mOwner->AddRef();
    mOwner->AddSurface(this);
}

DisplaySurface::~DisplaySurface()
{
    if (mBackBuffer)
        mBackBuffer->Release();
    if (mZBuffer)
        mZBuffer->Release();
    // The surface leaves the list before it drops its reference, because that Release may delete
    // the owner.
    mOwner->RemoveSurface(this);
    mOwner->Release();
}

void DisplaySurface::Release()
{
    if (--mReferences == 0)
        delete this;
}

void DisplaySurface::Resize(int width, int height)
{
    mWidth = width;
    mHeight = height;
    // Rows are aligned to 4 bytes, as the system's surfaces are.
    mPitch = (width * 2 + 3) & ~3;
    // All pixels become zero and the buffer may move, so pointers obtained earlier from Lock or
    // Row must not be used afterwards. A width of 3 needs 6 bytes and gets a pitch of 8.
    mMemory.assign(static_cast<std::size_t>(mPitch) * static_cast<std::size_t>(height), 0);
}

void DisplaySurface::SetScreenArea(WindowPoint origin, int width, int height)
{
    mScreenOrigin = origin;
    // A window that only moved keeps its picture; a changed size clears it through Resize.
    if (width != mWidth || height != mHeight)
        Resize(width, height);
}

void DisplaySurface::AttachBackBuffer(DisplaySurface* back)
{
    // The new reference is taken before the old one is dropped, so attaching the same surface
    // again cannot delete it in between.
    back->AddRef();
    if (mBackBuffer)
        mBackBuffer->Release();
    mBackBuffer = back;
}

uint32_t DisplaySurface::AttachZBuffer(DisplaySurface* zbuffer)
{
    // Only the kind is checked here, not whether the sizes of the two surfaces match.
    if (!zbuffer || zbuffer->mKind != SurfaceKind::ZBuffer)
        return kDisplay_InvalidParams;
    zbuffer->AddRef();
    if (mZBuffer)
        mZBuffer->Release();
    mZBuffer = zbuffer;
    return kDisplay_Ok;
}

uint32_t DisplaySurface::Lock(void** pixels, int* pitch)
{
    // A scripted answer or a lost surface returns before the count goes up, so only a successful
    // Lock is to be paired with an Unlock. The pointer is to the surface's own memory, not a copy.
    if (uint32_t scripted = mOwner->NextScriptedResult(DisplayOp::Lock))
        return scripted;
    if (mLost)
        return kDisplay_SurfaceLost;
    ++mLocks;
    if (pixels)
        *pixels = mMemory.data();
    if (pitch)
        *pitch = mPitch;
    return kDisplay_Ok;
}

uint32_t DisplaySurface::Unlock()
{
    if (mLocks <= 0)
        return kDisplay_NotLocked;
    --mLocks;
    return kDisplay_Ok;
}

uint32_t DisplaySurface::Restore()
{
    // Only the lost mark is cleared; the pixels stay as they were.
    mLost = false;
    return kDisplay_Ok;
}

// The values are stored unchecked. CopyRect compares only their low 16 bits, inclusive at both
// ends.
uint32_t DisplaySurface::SetColorKey(uint32_t low, uint32_t high)
{
    mHasKey = true;
    mKeyLow = low;
    mKeyHigh = high;
    return kDisplay_Ok;
}

uint32_t DisplaySurface::GetColorKey(uint32_t* low, uint32_t* high) const
{
    // Without a key both outputs are left untouched, so callers must test the result before
    // reading them.
    if (!mHasKey)
        return kDisplay_Generic;
    if (low)
        *low = mKeyLow;
    if (high)
        *high = mKeyHigh;
    return kDisplay_Ok;
}

void DisplaySurface::Shown()
{
    if (mKind == SurfaceKind::Primary)
        mOwner->ShowPrimary(*this);
}

// The rectangle must already lie inside the surface, since rows are written without a check; Blit
// sees to that. Only the low 16 bits of the pixel are used.
void DisplaySurface::FillRect(const WindowRect& r, uint32_t pixel)
{
    uint16_t value = static_cast<uint16_t>(pixel);
    for (int y = r.top; y < r.bottom; ++y) {
        uint16_t* row = reinterpret_cast<uint16_t*>(Row(y));
        std::fill(row + r.left, row + r.right, value);
    }
}

// Both rectangles must be non-empty and inside their surfaces, which Blit and BlitFast establish
// beforehand. Each destination row picks one source row and is then stretched, keyed or copied
// plainly, so a change of height alone still uses the faster unstretched row copies.
uint32_t DisplaySurface::CopyRect(const WindowRect& d, DisplaySurface* source, const WindowRect& s, uint32_t flags)
{
    const int dw = d.right - d.left;
    const int dh = d.bottom - d.top;
    const int sw = s.right - s.left;
    const int sh = s.bottom - s.top;
    // A copy within one surface reads from a snapshot, so overlapping rectangles come out right.
    std::vector<uint8_t> snapshot;
    const uint8_t* base = source->mMemory.data();
    // The row helpers and memcpy also require that source and destination memory do not overlap.
    // The snapshot takes the whole buffer, so such a copy costs more than its rectangle suggests.
    if (source == this) {
        snapshot = mMemory;
        base = snapshot.data();
    }
    const uint16_t keyLow = static_cast<uint16_t>(source->mKeyLow);
    const uint16_t keyHigh = static_cast<uint16_t>(source->mKeyHigh);
    // A range whose ends are the wrong way round keys nothing.
    const bool keyed = (flags & kBlit_KeySource) && source->mHasKey && keyLow <= keyHigh;
    // For an inverted range this wraps to a large number, which does no harm because keyed is then
    // false.
    const uint16_t keySpan = static_cast<uint16_t>(keyHigh - keyLow);
    const std::size_t fromPitch = static_cast<std::size_t>(source->mPitch);
    const uint8_t* fromLeft = base + static_cast<std::size_t>(s.left) * 2;
    uint8_t* toRow = Row(d.top) + static_cast<std::size_t>(d.left) * 2;
    for (int y = 0; y < dh; ++y, toRow += mPitch) {
        // Rows are scaled like the pixels in CopyStretchedRow: 6 source rows into 3 read rows 0, 2
        // and 4.
        const int sy = s.top + (sh == dh ? y : static_cast<int>(static_cast<int64_t>(y) * sh / dh));
        const auto* from = reinterpret_cast<const uint16_t*>(fromLeft + static_cast<std::size_t>(sy) * fromPitch);
        auto* to = reinterpret_cast<uint16_t*>(toRow);
        if (sw != dw)
            CopyStretchedRow(to, from, dw, sw, keyed, keyLow, keySpan);
        else if (keyed)
            CopyKeyedRow(to, from, dw, keyLow, keySpan);
        else
            std::memcpy(to, from, static_cast<std::size_t>(dw) * 2);
    }
    return kDisplay_Ok;
}

// The order matters: the window's area is refreshed first, then the destination is moved into
// surface coordinates, and only then is it clipped or checked. The colour key applies only with
// kBlit_KeySource, and a fill ignores the source rectangle.
uint32_t DisplaySurface::Blit(const WindowRect* destRect, DisplaySurface* source, const WindowRect* sourceRect,
                              uint32_t flags, uint32_t fillPixel)
{
    if (uint32_t scripted = mOwner->NextScriptedResult(DisplayOp::Blit))
        return scripted;
    if (mLost || (source && source->mLost))
        return kDisplay_SurfaceLost;
    // The window may have moved or been resized since the last blit, so its origin and size are
    // read again each time. A new size clears the old picture.
    if (mKind == SurfaceKind::Primary && mClipToWindow) {
        int width = 0;
        int height = 0;
        WindowPoint origin;
        mOwner->GetClientArea(&origin, &width, &height);
        SetScreenArea(origin, width, height);
    }
    WindowRect d = destRect ? *destRect : WindowRect{0, 0, mWidth, mHeight};
    // Turns screen coordinates into the surface's own: with the client area at x 100, a left edge
    // of 110 becomes 10.
    if (mClipToWindow) {
        d.left -= mScreenOrigin.x;
        d.right -= mScreenOrigin.x;
        d.top -= mScreenOrigin.y;
        d.bottom -= mScreenOrigin.y;
    }
    if (flags & kBlit_ColorFill) {
        if (mClipToWindow) {
            d.left = std::max(d.left, 0);
            d.top = std::max(d.top, 0);
            d.right = std::min(d.right, mWidth);
            d.bottom = std::min(d.bottom, mHeight);
            // A fill wholly outside the window is a success that draws and shows nothing.
            if (d.left >= d.right || d.top >= d.bottom)
                return kDisplay_Ok;
        } else if (!Inside(d, mWidth, mHeight)) {
            return kDisplay_InvalidRect;
        }
        FillRect(d, fillPixel);
        Shown();
        return kDisplay_Ok;
    }
    if (!source)
        return kDisplay_InvalidParams;
    WindowRect s = sourceRect ? *sourceRect : WindowRect{0, 0, source->mWidth, source->mHeight};
    // The source gets no clipping, even for a windowed primary. Of the destination only emptiness
    // is tested here, since its bounds are handled below in two different ways.
    if (!Inside(s, source->mWidth, source->mHeight) || d.left >= d.right || d.top >= d.bottom)
        return kDisplay_InvalidRect;
    if (mClipToWindow) {
        // The clipper cuts the destination to the window; an unstretched source is cut alike.
        bool sameSize = (s.right - s.left) == (d.right - d.left) && (s.bottom - s.top) == (d.bottom - d.top);
        WindowRect c{std::max(d.left, 0), std::max(d.top, 0), std::min(d.right, mWidth), std::min(d.bottom, mHeight)};
        if (c.left >= c.right || c.top >= c.bottom)
            return kDisplay_Ok;
        // Cutting a stretched copy would need a scaled source rectangle, so one that crosses the
        // window's edge is refused. One wholly outside has already returned success.
        if (!sameSize && (c.left != d.left || c.top != d.top || c.right != d.right || c.bottom != d.bottom))
            return kDisplay_InvalidRect;
        // Each source edge moves by as much as its destination edge was cut. A destination from
        // -10 to 90 cut to 0 moves a source left of 0 to 10 and leaves its right edge alone.
        s = {s.left + c.left - d.left, s.top + c.top - d.top, s.right + c.right - d.right, s.bottom + c.bottom - d.bottom};
        d = c;
    } else if (!Inside(d, mWidth, mHeight)) {
        return kDisplay_InvalidRect;
    }
    uint32_t result = CopyRect(d, source, s, flags);
    Shown();
    return result;
}

// Here x and y are the surface's own pixels, with no shift by the screen origin, and the source's
// colour key is ignored because CopyRect gets no flags.
uint32_t DisplaySurface::BlitFast(int x, int y, DisplaySurface* source, const WindowRect* sourceRect)
{
    if (uint32_t scripted = mOwner->NextScriptedResult(DisplayOp::BlitFast))
        return scripted;
    // A null source answers invalid parameters even when this surface is lost.
    if (mLost || !source || source->mLost)
        return source ? kDisplay_SurfaceLost : kDisplay_InvalidParams;
    WindowRect s = sourceRect ? *sourceRect : WindowRect{0, 0, source->mWidth, source->mHeight};
    WindowRect d{x, y, x + s.right - s.left, y + s.bottom - s.top};
    if (!Inside(s, source->mWidth, source->mHeight) || !Inside(d, mWidth, mHeight))
        return kDisplay_InvalidRect;
    uint32_t result = CopyRect(d, source, s, 0);
    Shown();
    return result;
}

uint32_t DisplaySurface::Flip()
{
    if (uint32_t scripted = mOwner->NextScriptedResult(DisplayOp::Flip))
        return scripted;
    if (!mBackBuffer)
        return kDisplay_Generic;
    if (mLost || mBackBuffer->mLost)
        return kDisplay_SurfaceLost;
    // Swaps the buffers without copying pixels. Sizes and pitches are not swapped, so both
    // surfaces must be alike, as CreateSurface makes them. A pointer from an earlier Lock now
    // refers to the other surface's picture.
    mMemory.swap(mBackBuffer->mMemory);
    Shown();
    return kDisplay_Ok;
}

uint32_t DisplaySurface::DrawText(const char* text, int x, int y, uint32_t textColour, uint32_t backColour)
{
    TTF_Font* font = FixedFont();
    if (!font || !text)
        return kDisplay_Generic;
    if (mLost)
        return kDisplay_SurfaceLost;
    // Empty text succeeds here, before the renderer is asked for a picture of no width.
    if (!*text)
        return kDisplay_Ok;
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* ink = TTF_RenderText_Solid(font, text, white);
    if (!ink)
        return kDisplay_Generic;
    uint16_t fore = PackColourWord(mFormat, textColour);
    uint16_t back = PackColourWord(mFormat, backColour);
    bool opaque = backColour != kTransparentText;
    // The box is at least the font's height, so an opaque background covers the full line even
    // where the rendered text is shorter. Rows below the ink have no source and receive background
    // only.
    int height = std::max(ink->h, TTF_FontHeight(font));
    for (int row = 0; row < height; ++row) {
        int ty = y + row;
        if (ty < 0 || ty >= mHeight)
            continue;
        uint16_t* to = reinterpret_cast<uint16_t*>(Row(ty));
        const uint8_t* from = row < ink->h ? static_cast<const uint8_t*>(ink->pixels) + row * ink->pitch : nullptr;
        for (int col = 0; col < ink->w; ++col) {
            int tx = x + col;
            if (tx < 0 || tx >= mWidth)
                continue;
            // The rendered text has one byte a pixel, where 0 is background and anything else is
            // ink.
            if (from && from[col])
                to[tx] = fore;
            else if (opaque)
                to[tx] = back;
        }
    }
    SDL_FreeSurface(ink);
    return kDisplay_Ok;
}

// Uses the same height rule as DrawText, so the measured box matches the drawn one. Null text
// counts as empty, and without a font both sizes are 0.
void DisplaySurface::MeasureText(const char* text, int* width, int* height)
{
    int w = 0;
    int h = 0;
    if (TTF_Font* font = FixedFont()) {
        TTF_SizeText(font, text ? text : "", &w, &h);
        h = std::max(h, TTF_FontHeight(font));
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
}

DisplayObject::DisplayObject(WindowHandle window) : mWindow(window) {}

DisplayObject::~DisplayObject() = default;

void DisplayObject::Release()
{
    if (--mReferences == 0)
        delete this;
}

void DisplayObject::RemoveSurface(DisplaySurface* surface)
{
    mSurfaces.erase(std::remove(mSurfaces.begin(), mSurfaces.end(), surface), mSurfaces.end());
}

uint32_t DisplayObject::SetCooperativeLevel(bool fullScreen)
{
    if (uint32_t scripted = NextScriptedResult(DisplayOp::SetCooperativeLevel))
        return scripted;
    mFullScreen = fullScreen;
    return kDisplay_Ok;
}

uint32_t DisplayObject::SetDisplayMode(int width, int height, int bitsPerPixel)
{
    if (uint32_t scripted = NextScriptedResult(DisplayOp::SetDisplayMode))
        return scripted;
    // Full screen must have been chosen first. A refused mode leaves the earlier one in force, and
    // an accepted size applies to primaries created later, not to existing ones.
    if (!mFullScreen || bitsPerPixel != 16)
        return kDisplay_InvalidMode;
    for (const DisplayModeInfo& mode : EnumerateModes()) {
        if (mode.width == width && mode.height == height && mode.format.bitCount == 16) {
            mModeWidth = width;
            mModeHeight = height;
            return kDisplay_Ok;
        }
    }
    return kDisplay_InvalidMode;
}

uint32_t DisplayObject::GetDisplayMode(DisplayModeInfo* mode)
{
    // The program's window takes 16-bit pictures whatever the desktop holds.
    mode->format = Rgb565Format();
    if (mFullScreen && mModeWidth > 0) {
        mode->width = mModeWidth;
        mode->height = mModeHeight;
    } else {
        ScreenSize screen = GetWindowSystem().GetScreenSize();
        mode->width = screen.width;
        mode->height = screen.height;
    }
    return kDisplay_Ok;
}

// Afterwards GetDisplayMode reports the desktop's size, and a full-screen primary is refused until
// a mode is set again. The full-screen flag itself stays.
uint32_t DisplayObject::RestoreDisplayMode()
{
    mModeWidth = 0;
    mModeHeight = 0;
    return kDisplay_Ok;
}

uint32_t DisplayObject::FlipToGDISurface() { return kDisplay_Ok; }

void DisplayObject::GetClientArea(WindowPoint* origin, int* width, int* height)
{
    WindowSystem& windows = GetWindowSystem();
    // Without a live window the area is empty, so a windowed primary shrinks to no pixels instead
    // of using a stale size.
    if (!mWindow || !windows.IsWindow(mWindow)) {
        *origin = {};
        *width = 0;
        *height = 0;
        return;
    }
    WindowRect client = windows.GetClientRect(mWindow);
    *origin = windows.ClientToScreen(mWindow, WindowPoint{0, 0});
    *width = client.right - client.left;
    *height = client.bottom - client.top;
}

uint32_t DisplayObject::CreateSurface(const SurfaceDesc& desc, DisplaySurface** surface)
{
    *surface = nullptr;
    if (uint32_t scripted = NextScriptedResult(DisplayOp::CreateSurface))
        return scripted;
    // A bit count of 0 asks for the default: 5-6-5, or 16-bit depth for a z-buffer.
    DisplayPixelFormat format = desc.format.bitCount ? desc.format : Rgb565Format();
    if (desc.kind == SurfaceKind::ZBuffer && !desc.format.bitCount)
        format = Depth16Format();
    if (format.bitCount != 16)
        return kDisplay_Unsupported;
    if (desc.kind == SurfaceKind::Primary) {
        if (mFullScreen) {
            if (mModeWidth <= 0)
                return kDisplay_InvalidMode;
            auto* primary = new DisplaySurface(this, SurfaceKind::Primary, mModeWidth, mModeHeight, format);
            if (desc.withBackBuffer) {
                auto* back = new DisplaySurface(this, SurfaceKind::Offscreen, mModeWidth, mModeHeight, format);
                primary->AttachBackBuffer(back);
                // The primary took its own reference when attaching, so dropping the creator's
                // leaves the back buffer to live exactly as long as the primary needs it, unless
                // others add references.
                back->Release();
            }
            *surface = primary;
            return kDisplay_Ok;
        }
        if (desc.withBackBuffer)
            return kDisplay_InvalidParams;
        WindowPoint origin;
        int width = 0;
        int height = 0;
        GetClientArea(&origin, &width, &height);
        auto* primary = new DisplaySurface(this, SurfaceKind::Primary, std::max(width, 0), std::max(height, 0), format);
        primary->SetScreenArea(origin, width, height);
        // From here on Blit treats destinations as screen coordinates and clips them to the
        // window.
        primary->SetClipToWindow(true);
        *surface = primary;
        return kDisplay_Ok;
    }
    if (desc.width <= 0 || desc.height <= 0)
        return kDisplay_InvalidParams;
    // Sizes of zero or less were refused above as bad parameters; only too large ones answer out
    // of memory.
    if (!SurfaceSizeFits(desc.width, desc.height))
        return kDisplay_OutOfMemory;
    *surface = new DisplaySurface(this, desc.kind, desc.width, desc.height, format);
    return kDisplay_Ok;
}

// The list also holds back buffers and z-buffers, so one call clears the lost mark of each surface
// of this object.
uint32_t DisplayObject::RestoreAllSurfaces()
{
    for (DisplaySurface* surface : mSurfaces)
        surface->Restore();
    return kDisplay_Ok;
}

uint32_t DisplayObject::EnumerateZBufferFormats(std::vector<DisplayPixelFormat>* formats)
{
    // Starts from the 16-bit format and widens the count and the depth mask, which is kept in
    // alpha. The 24-bit format comes first in the list, though CreateSurface accepts only 16-bit
    // ones.
    DisplayPixelFormat depth24 = Depth16Format();
    depth24.bitCount = 24;
    depth24.alpha = 0xFFFFFF;
    formats->assign({depth24, Depth16Format()});
    return kDisplay_Ok;
}

uint32_t DisplayObject::CreateDevice3D(DisplaySurface* backBuffer, bool hardware, Device3D** device)
{
    *device = nullptr;
    if (uint32_t scripted = NextScriptedResult(DisplayOp::CreateDevice))
        return scripted;
    if (!backBuffer)
        return kDisplay_InvalidParams;
    // The software device is made without asking Has3D, so it is available on adapters that have
    // no 3D. A hardware device that could not be made answers a general failure, distinct from
    // kDisplay_No3D.
    if (!hardware) {
        *device = new SoftwareDevice3D(backBuffer);
        return kDisplay_Ok;
    }
    if (!Has3D())
        return kDisplay_No3D;
    *device = MakeHardwareDevice(backBuffer);
    return *device ? kDisplay_Ok : kDisplay_Generic;
}

DisplaySystem::~DisplaySystem() = default;

namespace {

// With no window and no modes, SetDisplayMode fails here and a windowed primary has no pixels;
// off-screen, texture and z-buffer surfaces work as usual.
class MemoryDisplayObject final : public DisplayObject {
public:
    MemoryDisplayObject() : DisplayObject(nullptr) {}
    bool Has3D() override { return false; }
    void GetIdentity(uint8_t identity[16]) override { std::memset(identity, 0, 16); }
    std::vector<DisplayModeInfo> EnumerateModes() override { return {}; }
    uint32_t GetAvailableTextureMemory(uint32_t* freeBytes) override
    {
        *freeBytes = 0;
        return kDisplay_Ok;
    }
    void ShowPrimary(DisplaySurface&) override {}

protected:
    Device3D* MakeHardwareDevice(DisplaySurface*) override { return nullptr; }
};

}  // namespace

DisplayObject& GetMemoryDisplay()
{
    // The object's first reference is never dropped here, so surfaces that come and go cannot
    // bring its count to zero.
    static auto* display = new MemoryDisplayObject;  // surfaces keep references to it until exit
    return *display;
}

// The SDL backend is asked for only while nothing is installed, so a system installed early enough
// keeps it from being reached through here.
DisplaySystem& GetDisplaySystem() { return gInstalled ? *gInstalled : SdlDisplaySystemInstance(); }

// Ownership does not pass: the system must stay alive while installed, and the replaced one is
// returned, not deleted, so that the caller can put it back.
DisplaySystem* SetDisplaySystem(DisplaySystem* system)
{
    DisplaySystem* previous = gInstalled;
    gInstalled = system;
    return previous;
}
