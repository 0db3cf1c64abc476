#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/WindowMessages.h"

// The display: adapters, display modes, 16-bit surfaces in memory (lock with pointer and pitch,
// blits with a source colour key, stretch blits, colour fills, flips, lost surfaces), text onto a
// surface and the 3D device. The operations answer the result codes the engine's retry rules
// test (busy, lost); the real backend shows the primary surface in the program's SDL window, the
// fake (FakeDisplay.h) shows nothing and can be told to answer busy, lost or failing.

// Results. Success is 0; the failures carry the codes of the engine's DirectX error table.
constexpr uint32_t kDisplay_Ok = 0;
constexpr uint32_t kDisplay_Generic = 0x80004005u;
constexpr uint32_t kDisplay_InvalidParams = 0x80070057u;
constexpr uint32_t kDisplay_OutOfMemory = 0x8007000Eu;
constexpr uint32_t kDisplay_Unsupported = 0x80004001u;
constexpr uint32_t kDisplay_InvalidMode = 0x88760078u;
constexpr uint32_t kDisplay_InvalidRect = 0x88760096u;
constexpr uint32_t kDisplay_LockedSurfaces = 0x887600A0u;
constexpr uint32_t kDisplay_No3D = 0x887600AAu;
constexpr uint32_t kDisplay_NoZBufferHW = 0x88760154u;
constexpr uint32_t kDisplay_SurfaceBusy = 0x887601AEu;
constexpr uint32_t kDisplay_SurfaceLost = 0x887601C2u;
constexpr uint32_t kDisplay_WasStillDrawing = 0x8876021Cu;
constexpr uint32_t kDisplay_NotLocked = 0x88760248u;

// The largest off-screen surface: at most kMaxSurfaceSide pixels a side and kMaxSurfaceBytes of
// 16-bit pixels. CreateSurface refuses a larger one as out of memory; readers of pictures refuse
// what would not fit before asking for it.
constexpr int kMaxSurfaceSide = 16384;
constexpr std::size_t kMaxSurfaceBytes = 256u * 1024u * 1024u;
constexpr bool SurfaceSizeFits(int width, int height)
{
    return width > 0 && height > 0 && width <= kMaxSurfaceSide && height <= kMaxSurfaceSide &&
           static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2 <= kMaxSurfaceBytes;
}

// Pixel-format flags.
constexpr uint32_t kPixelFormat_AlphaPixels = 0x00000001u;
constexpr uint32_t kPixelFormat_Alpha = 0x00000002u;
constexpr uint32_t kPixelFormat_RGB = 0x00000040u;
constexpr uint32_t kPixelFormat_ZBuffer = 0x00000400u;
constexpr uint32_t kPixelFormat_Luminance = 0x00020000u;
constexpr uint32_t kPixelFormat_BumpLuminance = 0x00040000u;
constexpr uint32_t kPixelFormat_BumpDuDv = 0x00080000u;

struct DisplayPixelFormat {
    uint32_t flags = 0;
    uint32_t bitCount = 0;
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
    uint32_t alpha = 0;  // for a z-buffer format: the depth mask
};

bool operator==(const DisplayPixelFormat& a, const DisplayPixelFormat& b);

// Packs 8-bit channels into a 16-bit pixel of the format (the top bits of each channel).
uint16_t PackRgba(const DisplayPixelFormat& format, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);

// The display's format (RGB 5-6-5), the alpha texture format (4-4-4-4) and the 16-bit depth.
DisplayPixelFormat Rgb565Format();
DisplayPixelFormat Argb4444Format();
DisplayPixelFormat Depth16Format();

struct DisplayAdapterInfo {
    bool hasGuid = false;  // the primary adapter has none
    uint8_t guid[16] = {};
    std::string description;
    std::string driverName;
};

struct DisplayModeInfo {
    int width = 0;
    int height = 0;
    DisplayPixelFormat format;
};

// Blit flags.
constexpr uint32_t kBlit_Wait = 0x01;
constexpr uint32_t kBlit_Async = 0x02;
constexpr uint32_t kBlit_KeySource = 0x04;
constexpr uint32_t kBlit_ColorFill = 0x08;

// A surface's role.
enum class SurfaceKind { Primary, Offscreen, ZBuffer, Texture };

struct SurfaceDesc {
    SurfaceKind kind = SurfaceKind::Offscreen;
    int width = 0;   // ignored for the primary surface (the mode's or the window's size)
    int height = 0;
    bool videoMemory = false;
    bool withBackBuffer = false;  // primary only: a flipping pair
    DisplayPixelFormat format;    // bitCount 0: the display's format
};

// What the fake can make an operation answer.
enum class DisplayOp { Lock, Blit, BlitFast, Flip, CreateSurface, SetCooperativeLevel, SetDisplayMode, CreateDevice, Count };

class DisplayObject;

// One surface in memory. Pixels of the 16-bit formats are 16-bit words, rows pitch bytes apart.
// Reference counted: the creator holds one reference; Release drops it.
class DisplaySurface {
public:
    DisplaySurface(DisplayObject* owner, SurfaceKind kind, int width, int height, const DisplayPixelFormat& format);
    DisplaySurface(const DisplaySurface&) = delete;
    DisplaySurface& operator=(const DisplaySurface&) = delete;

    void AddRef() { ++mReferences; }
    // Drops one reference; the last one deletes the surface (and its attached surfaces' references).
    void Release();

    // The memory of the whole surface. Locks nest on the system's side as well; a lost surface
    // answers kDisplay_SurfaceLost.
    uint32_t Lock(void** pixels, int* pitch);
    uint32_t Unlock();
    bool IsLocked() const { return mLocks > 0; }

    // Copies the source rectangle (null: whole source) to the destination rectangle (null: whole
    // surface), stretching when the sizes differ, skipping source pixels equal to the source's
    // key with kBlit_KeySource; with kBlit_ColorFill fills the rectangle with fillPixel instead.
    // Rectangles outside their surfaces answer kDisplay_InvalidRect, except on a windowed primary
    // surface, which clips to the window (its clipper).
    uint32_t Blit(const WindowRect* destRect, DisplaySurface* source, const WindowRect* sourceRect, uint32_t flags,
                  uint32_t fillPixel = 0);
    // An unstretched, unclipped copy to (x, y).
    uint32_t BlitFast(int x, int y, DisplaySurface* source, const WindowRect* sourceRect);
    // Primary with a back buffer: exchanges their pictures and shows the new front.
    uint32_t Flip();

    // The source colour key (both values packed pixels); GetColorKey answers kDisplay_Generic
    // (no key) when none was set.
    uint32_t SetColorKey(uint32_t low, uint32_t high);
    uint32_t GetColorKey(uint32_t* low, uint32_t* high) const;

    uint32_t IsLost() const { return mLost ? kDisplay_SurfaceLost : kDisplay_Ok; }
    uint32_t Restore();

    // GDI text: the text at (x, y) in the 10-pixel fixed-pitch font; colours are 0x00BBGGRR words,
    // a background of kTransparentText leaves the background as it is. Answers kDisplay_Generic
    // when no font is available.
    static constexpr uint32_t kTransparentText = 0xFF00FF;
    uint32_t DrawText(const char* text, int x, int y, uint32_t textColour, uint32_t backColour);
    // The size in pixels the text takes.
    static void MeasureText(const char* text, int* width, int* height);

    // The back buffer of a flipping primary (no reference added), or null.
    DisplaySurface* GetAttachedBackBuffer() const { return mBackBuffer; }
    // Attaches a z-buffer (adds a reference) to a back buffer.
    uint32_t AttachZBuffer(DisplaySurface* zbuffer);
    DisplaySurface* GetAttachedZBuffer() const { return mZBuffer; }

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    int GetPitch() const { return mPitch; }
    SurfaceKind GetKind() const { return mKind; }
    const DisplayPixelFormat& GetFormat() const { return mFormat; }
    DisplayObject* GetOwner() const { return mOwner; }
    // Row y of the memory, without locking (the backends and the 3D device).
    uint8_t* Row(int y) { return mMemory.data() + static_cast<std::size_t>(y) * mPitch; }
    const uint8_t* Row(int y) const { return mMemory.data() + static_cast<std::size_t>(y) * mPitch; }

    // The fake's lost surfaces.
    void MarkLost() { mLost = true; }
    // Windowed primary: where its top-left corner is on the screen (blits to it are in screen
    // coordinates) and its size (the window's client area).
    void SetScreenArea(WindowPoint origin, int width, int height);
    WindowPoint GetScreenOrigin() const { return mScreenOrigin; }
    void SetClipToWindow(bool on) { mClipToWindow = on; }
    // Flipping pair: makes back the attached back buffer (adds a reference).
    void AttachBackBuffer(DisplaySurface* back);

private:
    ~DisplaySurface();
    void Resize(int width, int height);
    void Shown();
    uint32_t CopyRect(const WindowRect& dest, DisplaySurface* source, const WindowRect& src, uint32_t flags);
    void FillRect(const WindowRect& dest, uint32_t pixel);

    DisplayObject* mOwner;
    SurfaceKind mKind;
    int mWidth = 0;
    int mHeight = 0;
    int mPitch = 0;
    DisplayPixelFormat mFormat;
    std::vector<uint8_t> mMemory;
    int mReferences = 1;
    int mLocks = 0;
    bool mLost = false;
    bool mHasKey = false;
    uint32_t mKeyLow = 0;
    uint32_t mKeyHigh = 0;
    bool mClipToWindow = false;
    WindowPoint mScreenOrigin;
    DisplaySurface* mBackBuffer = nullptr;
    DisplaySurface* mZBuffer = nullptr;
};

class Device3D;

// Our stand-in for one adapter's DirectDraw object. Reference counted like the surfaces: every
// surface holds a reference on its owner, so the object lives as long as the last of them.
class DisplayObject {
public:
    explicit DisplayObject(WindowHandle window);
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    void AddRef() { ++mReferences; }
    void Release();

    // The hardware capabilities: true when a 3D device can be made on this adapter.
    virtual bool Has3D() = 0;
    // The driver's identity (changes when the driver does).
    virtual void GetIdentity(uint8_t identity[16]) = 0;
    // Every display mode the adapter offers.
    virtual std::vector<DisplayModeInfo> EnumerateModes() = 0;
    // Full screen or not; full screen takes the display modes set with SetDisplayMode.
    virtual uint32_t SetCooperativeLevel(bool fullScreen);
    virtual uint32_t SetDisplayMode(int width, int height, int bitsPerPixel);
    // The display mode in force: the one set full screen, the desktop's in a window.
    virtual uint32_t GetDisplayMode(DisplayModeInfo* mode);
    virtual uint32_t RestoreDisplayMode();
    virtual uint32_t FlipToGDISurface();
    // A new surface (one reference, the caller's), or a failure code with *surface null.
    uint32_t CreateSurface(const SurfaceDesc& desc, DisplaySurface** surface);
    uint32_t RestoreAllSurfaces();
    // Free bytes for texture surfaces.
    virtual uint32_t GetAvailableTextureMemory(uint32_t* freeBytes) = 0;
    // The z-buffer formats of the hardware device; kDisplay_NoZBufferHW when there are none.
    virtual uint32_t EnumerateZBufferFormats(std::vector<DisplayPixelFormat>* formats);
    // The 3D device on the back buffer: the hardware one (OpenGL, the back buffer's z-buffer
    // attached) or the software one. Null with a failure code when it cannot be made.
    uint32_t CreateDevice3D(DisplaySurface* backBuffer, bool hardware, Device3D** device);

    // Shows what the primary surface now holds.
    virtual void ShowPrimary(DisplaySurface& primary) = 0;

    bool IsFullScreen() const { return mFullScreen; }
    WindowHandle GetWindow() const { return mWindow; }

    // The fake's scripted answer for the next operation of that kind; 0 lets it run.
    virtual uint32_t NextScriptedResult(DisplayOp) { return kDisplay_Ok; }

    // Surfaces register themselves so that restores and losses reach all of them.
    void AddSurface(DisplaySurface* surface) { mSurfaces.push_back(surface); }
    void RemoveSurface(DisplaySurface* surface);
    const std::vector<DisplaySurface*>& Surfaces() const { return mSurfaces; }

    // The window's client size and top-left corner on the screen.
    virtual void GetClientArea(WindowPoint* origin, int* width, int* height);

protected:
    virtual Device3D* MakeHardwareDevice(DisplaySurface* backBuffer) = 0;

    WindowHandle mWindow;
    bool mFullScreen = false;
    int mModeWidth = 0;
    int mModeHeight = 0;

private:
    int mReferences = 1;
    std::vector<DisplaySurface*> mSurfaces;
};

// The adapters and their objects.
class DisplaySystem {
public:
    virtual ~DisplaySystem();
    // Every adapter: the primary first (without GUID).
    virtual std::vector<DisplayAdapterInfo> EnumerateAdapters(WindowHandle window) = 0;
    // The object of an adapter (guid null: the primary) for the window, one reference; null when
    // it cannot be made.
    virtual DisplayObject* CreateObject(const uint8_t* guid, WindowHandle window) = 0;
};

// A display object that only keeps surfaces in memory and shows nothing, for the surfaces made
// while no display exists (tools, tests and headless runs that load textures). Lives as long as
// the process.
DisplayObject& GetMemoryDisplay();

// The current display system: the one installed last, else the SDL backend.
DisplaySystem& GetDisplaySystem();
// Installs one (tests); null returns to the SDL backend. Returns the previous one.
DisplaySystem* SetDisplaySystem(DisplaySystem* system);
