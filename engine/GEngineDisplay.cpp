// The display half of GEngine: adapters and display modes, the rasteriser choice, the steps that
// build and tear down the display of one video mode, presenting frames and the viewport.

#include <bit>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/BitmapSurface.h"
#include "engine/Camera.h"
#include "engine/D3DRasterizer.h"
#include "engine/MultitextureShader.h"
#include "engine/DXError.h"
#include "engine/DebugLog.h"
#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"
#include "engine/GEngine.h"
#include "engine/SoftRasterizer.h"
#include "engine/Sprite.h"
#include "engine/SystemInfo.h"
#include "platform/Device3D.h"
#include "platform/Display.h"
#include "platform/WindowSystem.h"

namespace {

// Width and height must match one pair exactly. IsAcceptedMode applies the kMinMode and
// kMaxModeSide limits first, so a pair added here must lie within those too.
constexpr int kAcceptedSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
constexpr uint32_t kTextureFormatExcluded =
    kPixelFormat_AlphaPixels | kPixelFormat_Alpha | kPixelFormat_Luminance | kPixelFormat_BumpLuminance | kPixelFormat_BumpDuDv;
constexpr uint32_t kLuminanceOrBump = kPixelFormat_Luminance | kPixelFormat_BumpLuminance | kPixelFormat_BumpDuDv;

// 24 minus the leading zero bits of the mask, 0 for an empty mask.
int32_t MaskShift(uint32_t mask) { return mask ? 24 - std::countl_zero(mask) : 0; }

// Each shift is the distance of a mask's top bit from bit 7. For 5-6-5 masks, red 0xF800 gives 24
// - 16 = 8 and green 0x07E0 gives 24 - 21 = 3. Blue 0x001F gives 24 - 27 = -3 and is stored
// negated as 3, so code using mBlueShift must shift the opposite way from the other channels.
void SetChannels(ChannelMasks& masks, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
{
    masks.mRed = red;
    masks.mGreen = green;
    masks.mBlue = blue;
    masks.mAlpha = alpha;
    masks.mRedShift = MaskShift(red);
    masks.mGreenShift = MaskShift(green);
    masks.mBlueShift = -MaskShift(blue);
    masks.mAlphaShift = MaskShift(alpha);
}

bool IsAcceptedMode(const DisplayModeInfo& mode)
{
    if (!(mode.format.flags & kPixelFormat_RGB) || mode.format.bitCount != static_cast<uint32_t>(GEngine::kModeBits))
        return false;
    if (mode.width < GEngine::kMinModeWidth || mode.height < GEngine::kMinModeHeight ||
        mode.width > GEngine::kMaxModeSide || mode.height > GEngine::kMaxModeSide)
        return false;
    for (const auto& size : kAcceptedSizes)
        if (mode.width == size[0] && mode.height == size[1])
            return true;
    return false;
}

// Results that Present treats as temporary: it yields and tries again. A lost surface is not among
// them because it needs a restore first.
bool IsBusy(uint32_t result)
{
    return result == kDisplay_WasStillDrawing || result == kDisplay_SurfaceBusy || result == kDisplay_LockedSurfaces;
}

// Takes the pointer by reference so that the caller's member becomes null. Later null tests then
// see the surface as gone, and a second call does nothing.
void ReleaseSurface(DisplaySurface*& surface)
{
    if (surface)
        surface->Release();
    surface = nullptr;
}

}  // namespace

// Probes both adapters and then settles which adapter names stay set, because SelectRasterizer
// reads a set name as "3D usable here". mWindow has to be stored first, since enumeration and
// object creation use it. OnInit runs last, with the mode list and sound set up.
void GEngine::Init(WindowHandle window, void*)
{
    mWindow = window;
    EnumerateAdapters();
    const uint8_t* secondary = mSecondaryFound ? mFoundSecondaryGuid : nullptr;
    // A mode list that is already filled keeps its earlier test results only while both adapters'
    // identities match the stored ones. In that case ProbeModes refreshes formats without trying
    // out modes on the screen.
    bool unchanged = mDisplayModes.GetCount() > 0 &&
                     std::memcmp(mSecondaryAdapterGuid, mFoundSecondaryGuid, sizeof mFoundSecondaryGuid) == 0 &&
                     std::memcmp(mPrimaryAdapterGuid, mFoundPrimaryIdentity, sizeof mFoundPrimaryIdentity) == 0;
    if (!unchanged)
        mDisplayModes.DeleteAll(1);
    ProbeModes(DisplayMode::kAdapter_Primary, nullptr, unchanged ? 0 : 1);
    if (secondary)
        ProbeModes(DisplayMode::kAdapter_Secondary, secondary, unchanged ? 0 : 1);
    // Stored only after the comparison above, so that a later Init compares against the adapters
    // this mode list belongs to.
    std::memcpy(mPrimaryAdapterGuid, mFoundPrimaryIdentity, sizeof mPrimaryAdapterGuid);
    std::memcpy(mSecondaryAdapterGuid, mFoundSecondaryGuid, sizeof mSecondaryAdapterGuid);
    // If the smallest mode has no working 3D on the primary adapter, its name is dropped, and
    // SelectRasterizer then falls back to software in place of it.
    if (!FindDisplayMode(kMinModeWidth, kMinModeHeight, 1, kRasterizer_Primary))
        SetPrimaryAdapterName(nullptr);
    // The secondary adapter is usable in full screen only, so its name is also dropped when
    // running in a window.
    if (!EngineGlobals::mFullScreen || !FindDisplayMode(kMinModeWidth, kMinModeHeight, 1, kRasterizer_Secondary))
        SetSecondaryAdapterName(nullptr);
    InitSound();
    DebugLog("GEngine initialization complete");
    OnInit();
}

// An adapter without a GUID is taken as the primary one. Among those with a GUID, the first that
// offers 3D becomes the secondary and later ones are ignored. The found identities are zeroed
// first, so a missing adapter compares as zeros in Init.
void GEngine::EnumerateAdapters()
{
    mSecondaryFound = false;
    std::memset(mFoundSecondaryGuid, 0, sizeof mFoundSecondaryGuid);
    std::memset(mFoundPrimaryIdentity, 0, sizeof mFoundPrimaryIdentity);
    SetPrimaryAdapterName(nullptr);
    SetSecondaryAdapterName(nullptr);
    DisplaySystem& system = GetDisplaySystem();
    for (const DisplayAdapterInfo& adapter : system.EnumerateAdapters(mWindow)) {
        DisplayObject* object = system.CreateObject(adapter.hasGuid ? adapter.guid : nullptr, mWindow);
        if (!object)
            continue;
        if (adapter.hasGuid) {
            if (object->Has3D() && !mSecondaryFound) {
                std::memcpy(mFoundSecondaryGuid, adapter.guid, sizeof mFoundSecondaryGuid);
                mSecondaryFound = true;
                SetSecondaryAdapterName(adapter.description.c_str());
            }
        } else {
            // Read even when the adapter has no 3D, so that Init can still notice a change of
            // primary adapter. The name, in contrast, is set only with 3D.
            object->GetIdentity(mFoundPrimaryIdentity);
            if (object->Has3D())
                SetPrimaryAdapterName(adapter.description.c_str());
        }
        object->Release();
    }
}

// Merges one adapter's modes into mDisplayModes and, when test is set, tries the new ones for
// real. It borrows mDirectDraw and mRasterizerChoice for this and leaves mDirectDraw null, so
// SelectRasterizer must run before SetVideoMode can succeed.
void GEngine::ProbeModes(int adapter, const uint8_t* guid, int test)
{
    // The trial SetVideoMode calls look modes up by mRasterizerChoice, so it has to name the
    // adapter being probed.
    mRasterizerChoice = adapter;
    DisplayObject* object = GetDisplaySystem().CreateObject(guid, mWindow);
    if (!object)
        FatalErrorf("Sorry, this program requires %d-bit color mode.", kModeBits);
    if (mDirectDraw)
        mDirectDraw->Release();
    mDirectDraw = object;
    int firstNew = mDisplayModes.GetCount();
    for (const DisplayModeInfo& info : object->EnumerateModes()) {
        if (!IsAcceptedMode(info))
            continue;
        // One entry is kept per size and adapter. A repeated size updates the entry's depth and
        // format in place and leaves its mIs3D result alone.
        DisplayMode* existing = nullptr;
        for (int i = 0; i < mDisplayModes.GetCount() && !existing; ++i) {
            DisplayMode* mode = mDisplayModes.Get(i);
            if (mode->mWidth == info.width && mode->mHeight == info.height && mode->mAdapter == adapter)
                existing = mode;
        }
        if (existing) {
            existing->mBitsPerPixel = static_cast<int32_t>(info.format.bitCount);
            existing->mFormat = info.format;
            continue;
        }
        AddDisplayMode(info.width, info.height, adapter, 1);
        // Relies on AddDisplayMode appending the new entry at the end of the list.
        mDisplayModes.Get(mDisplayModes.GetCount() - 1)->mFormat = info.format;
    }
    if (test) {
        // The loop works on a copy of the pointers because failing modes are removed from
        // mDisplayModes on the way, which would upset a walk by index. Entries before firstNew are
        // not tested again.
        std::vector<DisplayMode*> added;
        for (int i = firstNew; i < mDisplayModes.GetCount(); ++i)
            added.push_back(mDisplayModes.Get(i));
        for (DisplayMode* mode : added) {
            DebugLog("Trying 2D mode: %dx%d...", mode->mWidth, mode->mHeight);
            // The qualified name runs this class's version even if a derived class overrides it.
            // Force is set so that a size and kind equal to the current ones still go through the
            // whole setup.
            if (!GEngine::SetVideoMode(mode->mWidth, mode->mHeight, 0, 1)) {
                DebugLog("   Failed");
                mDisplayModes.Remove(mode);
                delete mode;
                continue;
            }
            DebugLog("   Success");
            DebugLog("Trying 3D mode: %dx%d...", mode->mWidth, mode->mHeight);
            // With a hardware choice, the 3D lookup in SetVideoMode skips entries whose mIs3D is
            // false. The trial therefore needs the new entry to be marked 3D-capable beforehand,
            // and its result then replaces that mark.
            mode->mIs3D = GEngine::SetVideoMode(mode->mWidth, mode->mHeight, 1, 1);
            DebugLog(mode->mIs3D ? "   Success" : "   Failed");
        }
    }
    // Surfaces and device go before the display object that created them.
    ReleaseDisplay();
    mDirectDraw->Release();
    mDirectDraw = nullptr;
    // A probe leaves no mode in force.
    mVideoModeKind = kVideoMode_None;
}

// Turns a request into a usable choice, creates the display object if there is none and installs
// the matching rasteriser. Best prefers secondary, then primary, then software, judged by which
// adapter names are set. Returns 0 only for a refused switch; failure to create the display object
// is fatal.
int GEngine::SelectRasterizer(int kind)
{
    if (kind == kRasterizer_Best)
        kind = mSecondaryAdapterName ? kRasterizer_Secondary
               : mPrimaryAdapterName ? kRasterizer_Primary
                                     : kRasterizer_Software;
    if (mDirectDraw) {
        // The existing display object belongs to one adapter, so it cannot serve a move to or from
        // the secondary one. Once the secondary is in use with a live object, even asking for it
        // again returns 0.
        if (mRasterizerChoice == kRasterizer_Secondary || kind == kRasterizer_Secondary) {
            DebugLog("Cannot switch to/from secondary rasterizer without restarting");
            return 0;
        }
    } else if (kind == kRasterizer_Secondary && !mSecondaryAdapterName) {
        kind = kRasterizer_Primary;
    }
    // Completes the fallback chain: a secondary request without a secondary name has become
    // primary above, and without a primary name it ends here as software.
    if (kind == kRasterizer_Primary && !mPrimaryAdapterName)
        kind = kRasterizer_Software;
    mRasterizerChoice = kind;
    if (!mDirectDraw) {
        // A null GUID asks for the default adapter, which serves both the primary and the software
        // choice.
        const uint8_t* guid = nullptr;
        if (kind == kRasterizer_Secondary) {
            if (mSecondaryFound)
                guid = mFoundSecondaryGuid;
            else
                mRasterizerChoice = kind = kRasterizer_Software;
        }
        mDirectDraw = GetDisplaySystem().CreateObject(guid, mWindow);
        if (!mDirectDraw)
            FatalErrorf("Unable to create DirectDraw object");
    }
    ReplaceRasterizer();
    DebugLog(kind == kRasterizer_Secondary ? "Using secondary 3D adapter"
             : kind == kRasterizer_Primary ? "Using primary 3D adapter"
                                           : "Using software rendering");
    return 1;
}

// Deletes the global rasteriser and builds the one mRasterizerChoice names, so the choice must be
// stored before the call. Pointers to the old rasteriser held elsewhere are dead afterwards.
void GEngine::ReplaceRasterizer()
{
    delete EngineGlobals::mRasterizer;
    EngineGlobals::mRasterizer = nullptr;
    if (mRasterizerChoice == kRasterizer_Software) {
        auto* software = new SoftRasterizer;
        EngineGlobals::mRasterizer = software;
        AimSoftRasterizer();
    }
    else
        EngineGlobals::mRasterizer = new D3DRasterizer;
}

// Points the software rasteriser at the back buffer's memory, or at an empty target when there is
// no back buffer. It must be called again whenever mBackSurface or mRowOffsets changes, or the
// rasteriser keeps addresses that have been freed. With a hardware choice it does nothing.
void GEngine::AimSoftRasterizer()
{
    if (mRasterizerChoice != kRasterizer_Software || !EngineGlobals::mRasterizer)
        return;
    SoftTarget target;
    if (mBackSurface) {
        target.mMemory = mBackSurface->Row(0);
        target.mRowOffsets = mRowOffsets;
        target.mRows = mBackSurface->GetHeight();
        target.mWidth = mBackSurface->GetWidth();
    }
    static_cast<SoftRasterizer*>(EngineGlobals::mRasterizer)->SetTarget(target);
}

// Any kind other than secondary searches the primary adapter's modes, software included. Returns
// the first match, which stays owned by mDisplayModes, or null.
const DisplayMode* GEngine::FindDisplayMode(int width, int height, int want3D, int kind) const
{
    int adapter = kind == kRasterizer_Secondary ? DisplayMode::kAdapter_Secondary : DisplayMode::kAdapter_Primary;
    // The 3D-capable flag is the hardware device's answer; the software device needs no hardware,
    // so with it every listed mode serves for 3D.
    bool need3D = want3D && kind != kRasterizer_Software;
    for (int i = 0; i < mDisplayModes.GetCount(); ++i) {
        const DisplayMode* mode = mDisplayModes.Get(i);
        if (mode && mode->mWidth == width && mode->mHeight == height && mode->mAdapter == adapter &&
            (mode->mIs3D || !need3D))
            return mode;
    }
    return nullptr;
}

bool GEngine::HasDisplayMode(int width, int height, int want3D, int kind) const
{
    return FindDisplayMode(width, height, want3D, kind) != nullptr;
}

// Switches the display by tearing down the old one and building the new in a fixed order. A
// missing display object or an unlisted mode returns 0 with the current display untouched. A
// failure after ReleaseDisplay returns 0 with the old display already gone, and whatever was built
// so far stays in the members until the next ReleaseDisplay.
int GEngine::SetVideoMode(int width, int height, int kind, int force)
{
    if (!mDirectDraw)
        return 0;
    // Without force, a request for the current size and kind costs nothing and keeps the surfaces
    // and device.
    if (!force && width == EngineGlobals::mClientWidth && height == EngineGlobals::mClientHeight &&
        kind == mVideoModeKind)
        return 1;
    bool want3D = kind == kVideoMode_3D;
    if (!FindDisplayMode(width, height, want3D, mRasterizerChoice))
        return 0;
    ReleaseDisplay();
    // Must come before the steps below: SetCooperativeMode and CreateSurfaces read the client
    // size, and CreateDevice reads mScreenRect.
    SetDefaultViewport(width, height);
    if (!SetCooperativeMode() || !CreateSurfaces())
        return 0;
    CreateScreenSprites();
    if (want3D && !CreateDevice())
        return 0;
    mVideoModeKind = want3D ? kVideoMode_3D : kVideoMode_2D;
    WindowSystem& windows = GetWindowSystem();
    if (mWindow)
        windows.ValidateWindow(mWindow);
    if (!EngineGlobals::mFullScreen)
        return 1;
    // Full screen the window already covers the screen and every mode is scaled to it, so a
    // larger mode does not grow the window past the screen.
    if (mWindow)
        windows.SetFocus(mWindow);
    return 1;
}

// Full screen takes the requested size. In a window the arguments are not used: mScreenRect comes
// from the client area, and mClientOrigin holds that area's screen position for Present. The
// camera is created on first use and kept across mode changes.
void GEngine::SetDefaultViewport(int width, int height)
{
    if (EngineGlobals::mFullScreen) {
        EngineGlobals::mClientWidth = width;
        EngineGlobals::mClientHeight = height;
        mClientOrigin = WindowPoint{0, 0};
        mScreenRect = WindowRect{0, 0, width, height};
    } else {
        WindowSystem& windows = GetWindowSystem();
        WindowRect client = mWindow ? windows.GetClientRect(mWindow) : WindowRect{};
        mClientOrigin = mWindow ? windows.ClientToScreen(mWindow, WindowPoint{0, 0}) : WindowPoint{};
        mScreenRect = WindowRect{0, 0, client.right - client.left, client.bottom - client.top};
    }
    if (!mCamera)
        mCamera = new Camera;
    SetViewport(mScreenRect, kDefaultNear, kDefaultFar, kDefaultFieldOfView);
}

// Claims the screen or the window and, in full screen, switches the mode. Refusals return false so
// that a probe can go on to the next mode, while a wrong colour depth ends the program.
bool GEngine::SetCooperativeMode()
{
    bool fullScreen = EngineGlobals::mFullScreen != 0;
    uint32_t result = mDirectDraw->SetCooperativeLevel(fullScreen);
    if (result != kDisplay_Ok) {
        DebugLog("SetCooperativeLevel failed (rc=%x)", result);
        return false;
    }
    if (fullScreen) {
        result = mDirectDraw->SetDisplayMode(EngineGlobals::mClientWidth, EngineGlobals::mClientHeight, kModeBits);
        if (result != kDisplay_Ok) {
            DebugLog("SetDisplayMode failed (w=%d,h=%d,rc=%x)", EngineGlobals::mClientWidth,
                     EngineGlobals::mClientHeight, result);
            return false;
        }
    }
    // The depth is read back in both cases, because in a window nothing has set it and the
    // desktop's own depth applies.
    DisplayModeInfo current;
    mDirectDraw->GetDisplayMode(&current);
    if (current.format.bitCount != static_cast<uint32_t>(kModeBits))
        FatalErrorf("Sorry, this program requires %d-bit color mode.", kModeBits);
    return true;
}

// Full screen uses a primary surface with an attached back buffer, which makes flipping possible.
// A window gets a separate offscreen surface that Present copies. The software choice does not ask
// for video memory. On failure, surfaces already made stay in the members for ReleaseDisplay.
bool GEngine::CreateSurfaces()
{
    bool hardware = mRasterizerChoice != kRasterizer_Software;
    SurfaceDesc primary;
    primary.kind = SurfaceKind::Primary;
    primary.videoMemory = hardware;
    if (EngineGlobals::mFullScreen) {
        primary.withBackBuffer = true;
        uint32_t result = mDirectDraw->CreateSurface(primary, &mPrimarySurface);
        if (result != kDisplay_Ok) {
            DebugLog("CreateSurface failed (rc=%x)", result);
            return false;
        }
        mBackSurface = mPrimarySurface->GetAttachedBackBuffer();
        if (!mBackSurface) {
            DebugLog("GetAttachedSurface failed (rc=%x)", kDisplay_Generic);
            return false;
        }
        // Gives mBackSurface a reference of its own, to match the Release that ReleaseDisplay
        // makes on it.
        mBackSurface->AddRef();
    } else {
        uint32_t result = mDirectDraw->CreateSurface(primary, &mPrimarySurface);
        if (result != kDisplay_Ok) {
            DebugLog("CreateSurface failed (rc=%x)", result);
            return false;
        }
        SurfaceDesc back;
        back.kind = SurfaceKind::Offscreen;
        back.videoMemory = hardware;
        back.width = EngineGlobals::mClientWidth;
        back.height = EngineGlobals::mClientHeight;
        result = mDirectDraw->CreateSurface(back, &mBackSurface);
        if (result != kDisplay_Ok) {
            DebugLog("CreateSurface (offscreen) failed (rc=%x)", result);
            return false;
        }
    }
    const DisplayPixelFormat& format = mBackSurface->GetFormat();
    SetChannels(EngineGlobals::mScreenMasks, format.red, format.green, format.blue, 0);
    int height = EngineGlobals::mClientHeight;
    int pitch = mBackSurface->GetPitch();
    delete[] mRowOffsets;
    // Byte offset of each row, plus one extra entry that repeats the last row. With height 480 and
    // pitch 1280, entries 479 and 480 are both 613120, so reading one row past the end still lands
    // inside the surface.
    mRowOffsets = new int32_t[height + 1];
    mRowOffsetCount = height + 1;
    for (int i = 0; i < height; ++i)
        mRowOffsets[i] = i * pitch;
    mRowOffsets[height] = height > 0 ? (height - 1) * pitch : 0;
    // Has to follow the rebuilding of mRowOffsets, since the target holds both that table and the
    // new surface's memory.
    AimSoftRasterizer();
    return true;
}

// Wraps the primary and back surfaces in sprites. The sprites are created once and attached to the
// new surfaces on later mode changes, so handles held by other code stay valid.
void GEngine::CreateScreenSprites()
{
    struct ScreenSprite {
        ResourceHandle* handle;
        const char* name;
        DisplaySurface* surface;
    };
    const ScreenSprite sprites[] = {{&mPrimarySprite, "(PrimarySprite)", mPrimarySurface},
                                    {&mScreenSprite, "(ScreenSprite)", mBackSurface}};
    for (const ScreenSprite& screen : sprites) {
        if (*screen.handle == 0) {
            auto* sprite = new Sprite(screen.name);
            sprite->Attach(screen.surface);
            *screen.handle = mSprites.AddNew(sprite);
        } else {
            GetSprite(*screen.handle)->Attach(screen.surface);
        }
    }
    // A null rectangle list fills the whole back buffer, so the new mode starts out in colour 0.
    FillRects(0, nullptr, 0);
}

// Builds the 3D side on top of the existing surfaces: depth buffer, device, capabilities, texture
// formats, render states and shader. The software choice goes through the same steps but with
// fixed capabilities and no depth buffer. On failure the parts already built wait for
// ReleaseDisplay.
bool GEngine::CreateDevice()
{
    bool hardware = mRasterizerChoice != kRasterizer_Software;
    if (hardware && !mDirectDraw->Has3D())
        return false;
    Release3DInterfaces();
    // mDirect3D is a second counted reference to the same display object, given back by
    // Release3DInterfaces.
    mDirectDraw->AddRef();
    mDirect3D = mDirectDraw;
    // The depth buffer has to be attached to the back buffer before the device is created on it.
    if (hardware && !CreateZBuffer())
        return false;
    uint32_t result = mDirectDraw->CreateDevice3D(mBackSurface, hardware, &mDevice3D);
    if (result != kDisplay_Ok) {
        DebugLog("CreateDevice failed (rc=%x)", result);
        return false;
    }
    if (hardware) {
        Device3DCaps caps;
        mDevice3D->GetCaps(&caps);
        mSquareTextures = (caps.textureCaps & kTextureCaps_SquareOnly) ? 1 : 0;
        // Each blending feature needs both its source and its destination factor; one alone leaves
        // it off.
        mAlphaBlending = (caps.sourceBlendCaps & kBlendCaps_SrcAlpha) && (caps.destBlendCaps & kBlendCaps_InvSrcAlpha);
        mModulation = (caps.sourceBlendCaps & kBlendCaps_DestColor) && (caps.destBlendCaps & kBlendCaps_SrcColor);
        mModulationByAlpha = 0;
        // Without colour modulation, alpha blending stands in for it. Both flags are then set, so
        // a test of mModulation alone does not tell which method applies.
        if (!mModulation && mAlphaBlending)
            mModulation = mModulationByAlpha = 1;
        // The mode is reset whenever a device is created, so an earlier SetTextureMode does not
        // survive a switch to a 3D mode.
        mTextureMode = kRenderMode_Lightmapped;
    } else {
        mModulation = 0;
        mSquareTextures = 1;
        mAlphaBlending = 1;
        mModulationByAlpha = 1;
        mMultiTexture = 0;
        mTextureMode = kRenderMode_Software;
    }
    const DisplayPixelFormat& back = mBackSurface->GetFormat();
    std::vector<DisplayPixelFormat> formats = mDevice3D->EnumerateTextureFormats();
    // Starts from the back buffer's own format, which remains in use if no listed format has the
    // same depth and colour masks.
    mOpaqueTextureFormat = back;
    for (const DisplayPixelFormat& f : formats) {
        if (!(f.flags & kTextureFormatExcluded) && f.bitCount == back.bitCount && f.red == back.red &&
            f.green == back.green && f.blue == back.blue) {
            mOpaqueTextureFormat = f;
            break;
        }
    }
    // Prefers a 16-bit format whose alpha mask is kAlphaTextureMask. Without one, the alpha format
    // equals the opaque one.
    mAlphaTextureFormat = mOpaqueTextureFormat;
    for (const DisplayPixelFormat& f : formats) {
        if (!(f.flags & kLuminanceOrBump) && f.bitCount == 16 && (f.flags & kPixelFormat_AlphaPixels) &&
            f.alpha == kAlphaTextureMask) {
            mAlphaTextureFormat = f;
            break;
        }
    }
    // The software device uses fixed 4-bit channels whatever the device lists. Red 0x0F00 gives
    // shift 4, green 0x00F0 gives 0, and blue 0x000F gives -4, stored as 4.
    if (hardware)
        SetChannels(EngineGlobals::mTextureMasks, mAlphaTextureFormat.red, mAlphaTextureFormat.green,
                    mAlphaTextureFormat.blue, mAlphaTextureFormat.alpha);
    else
        SetChannels(EngineGlobals::mTextureMasks, 0x0F00, 0x00F0, 0x000F, kAlphaTextureMask);
    ReplaceRasterizer();
    if (mOpaqueTextureFormat.red != back.red || mOpaqueTextureFormat.green != back.green ||
        mOpaqueTextureFormat.blue != back.blue)
        FatalErrorf("Texture pixel format error");
    Viewport3D viewport;
    viewport.width = mScreenRect.right - mScreenRect.left;
    viewport.height = mScreenRect.bottom - mScreenRect.top;
    viewport.clipX = -1.0f;
    viewport.clipWidth = 2.0f;
    // Clip space is 2 wide, and its height follows the screen's shape: 640x480 gives 2 * 480 / 640
    // = 1.5, so clipY is 0.75. A zero width gives height 0 in place of a division by zero.
    viewport.clipHeight = viewport.width > 0 ? 2.0f * viewport.height / viewport.width : 0.0f;
    viewport.clipY = viewport.clipHeight / 2.0f;
    viewport.minZ = 0.0f;
    viewport.maxZ = 1.0f;
    mDevice3D->SetViewport(viewport);
    // The state a new device starts with. The alpha test keeps pixels whose alpha is at least 4
    // and drops fainter ones before they reach the colour or depth buffer.
    const std::pair<RenderState, uint32_t> defaults[] = {
        {kRenderState_ZEnable, 1},           {kRenderState_ZWriteEnable, 1},
        {kRenderState_ZFunc, kDeviceCompare_LessEqual}, {kRenderState_TexturePerspective, 1},
        {kRenderState_CullMode, kCull_None}, {kRenderState_SrcBlend, kDeviceBlend_SrcColor},
        {kRenderState_DestBlend, kDeviceBlend_Zero}, {kRenderState_ShadeMode, kShade_Gouraud},
        {kRenderState_ColorKeyEnable, 0},    {kRenderState_DitherEnable, 1},
        {kRenderState_SubPixel, 1},          {kRenderState_SpecularEnable, 0},
        {kRenderState_AlphaRef, 4},          {kRenderState_FogEnable, 1},
        {kRenderState_FogColor, 0},          {kRenderState_AlphaTestEnable, 1},
        {kRenderState_AlphaFunc, kDeviceCompare_GreaterEqual}};
    for (const auto& [state, value] : defaults)
        mDevice3D->SetRenderState(state, value);
    // Both figures begin at 0, so missing system information leads to low-resolution textures.
    // Texture memory may equal its limit, but physical memory must exceed its own.
    uint32_t freeBytes = 0;
    mDirectDraw->GetAvailableTextureMemory(&freeBytes);
    uint64_t physical = EngineGlobals::mSystemInfo ? EngineGlobals::mSystemInfo->mPhysicalMemory : 0;
    if (freeBytes >= kHighResTextureMemory && physical > kHighResPhysicalMemory) {
        mHighResTextures = 1;
        mLowResTextures = 0;
    } else {
        mLowResTextures = 1;
        mHighResTextures = 0;
        DebugLog("GEngine::Using low res textures");
    }
    SelectMultitexture();
    // Clears depth only, leaving the picture as it is.
    if (mZBufferSurface)
        ClearViewport(0, 0, 1);
    return true;
}

// Having no depth buffer hardware counts as success and leaves mZBufferSurface null, which
// ClearViewport and CreateDevice check for. Failure to create the surface returns false.
bool GEngine::CreateZBuffer()
{
    std::vector<DisplayPixelFormat> formats;
    if (mDirectDraw->EnumerateZBufferFormats(&formats) == kDisplay_NoZBufferHW)
        return true;
    DisplayPixelFormat chosen;
    // Takes the first 16-bit format, or else the last one seen: 24, 32, 16 picks 16, while 24, 32
    // picks 32. The flags must equal the depth flag exactly, so formats with further flags, such
    // as stencil, are passed over.
    for (const DisplayPixelFormat& f : formats) {
        if (f.flags != kPixelFormat_ZBuffer)
            continue;
        chosen = f;
        if (f.bitCount == 16)
            break;
    }
    SurfaceDesc desc;
    desc.kind = SurfaceKind::ZBuffer;
    desc.videoMemory = true;
    desc.width = mScreenRect.right - mScreenRect.left;
    desc.height = mScreenRect.bottom - mScreenRect.top;
    desc.format = chosen;
    uint32_t result = mDirectDraw->CreateSurface(desc, &mZBufferSurface);
    if (result != kDisplay_Ok) {
        DebugLog("CreateSurface (zbuffer) failed (rc=%x)", result);
        return false;
    }
    mBackSurface->AttachZBuffer(mZBufferSurface);
    return true;
}

// Sets up plain single-texture drawing and then tries for a two-texture shader. A null mShader
// afterwards means that multitexturing is off.
void GEngine::SelectMultitexture()
{
    if (!mDevice3D)
        return;
    for (int stage = 0; stage < 2; ++stage) {
        mDevice3D->SetTextureStageState(stage, kStage_MagFilter, kFilter_Linear);
        mDevice3D->SetTextureStageState(stage, kStage_MinFilter, kFilter_Linear);
    }
    // Stage 0 multiplies the texture colour by the vertex colour but takes alpha from the texture
    // alone, so vertex alpha has no effect here.
    mDevice3D->SetTextureStageState(0, kStage_ColorOp, kTextureOp_Modulate);
    mDevice3D->SetTextureStageState(0, kStage_ColorArg1, kTextureArg_Texture);
    mDevice3D->SetTextureStageState(0, kStage_ColorArg2, kTextureArg_Diffuse);
    mDevice3D->SetTextureStageState(0, kStage_AlphaOp, kTextureOp_SelectArg1);
    mDevice3D->SetTextureStageState(0, kStage_AlphaArg1, kTextureArg_Texture);
    mDevice3D->SetTextureStageState(0, kStage_AlphaArg2, kTextureArg_Diffuse);
    delete mShader;
    mShader = nullptr;
    Device3DCaps caps;
    // The order of the tests matters: caps is filled by GetCaps and read only after that call
    // succeeded.
    const bool capable = mDevice3D->IsHardware() && mMultiTexture && mDevice3D->GetCaps(&caps) == kDisplay_Ok &&
                         caps.maxTextureBlendStages >= 2 && caps.maxSimultaneousTextures >= 2;
    if (capable) {
        mShader = new MultitextureShaderA;
        // Support is decided by the device accepting the shader's setup. Shader A is tried first,
        // B only if A is refused, and the accepted one stays in mShader, owned by the engine.
        if (mShader->Validate(mDevice3D)) {
            DebugLog("Using multitexture shader A");
            return;
        }
        delete mShader;
        mShader = new MultitextureShaderB;
        if (mShader->Validate(mDevice3D)) {
            DebugLog("Using multitexture shader B");
            return;
        }
        delete mShader;
        mShader = nullptr;
    }
    DebugLog("Multitexture disabled or not supported");
}

// Textures are evicted while the device still exists to do it.
void GEngine::ReleaseDevice3D()
{
    if (mDevice3D)
        mDevice3D->EvictManagedTextures();
    delete mDevice3D;
    mDevice3D = nullptr;
}

void GEngine::Release3DInterfaces()
{
    if (mDirect3D)
        mDirect3D->Release();
    mDirect3D = nullptr;
}

// Tears the display down from its users to its foundations: sprite surfaces, device, then the
// surfaces the device draws into. It copes with a partly built display because each step checks
// for null. mDirectDraw, the camera and the sprites themselves survive.
void GEngine::ReleaseDisplay()
{
    if (mDevice3D)
        mDevice3D->EvictManagedTextures();
    for (ResourceHandle handle : {mPrimarySprite, mScreenSprite}) {
        if (Sprite* sprite = handle ? GetSprite(handle) : nullptr)
            if (BitmapSurface* surface = sprite->GetSurface())
                surface->Release();
    }
    ReleaseDevice3D();
    Release3DInterfaces();
    ReleaseSurface(mBackSurface);
    ReleaseSurface(mZBufferSurface);
    ReleaseSurface(mPrimarySurface);
    // Must come after mBackSurface is null, so that the software rasteriser gets an empty target
    // and lets go of the released memory.
    AimSoftRasterizer();
}

// Returns 1 if at least one of the three display surfaces was lost and 0 if there was nothing to
// do. A loss also restores the display object's other surfaces and evicts managed textures from
// the device. Pixel contents are not redrawn here.
int GEngine::RestoreSurfaces()
{
    bool restored = false;
    for (DisplaySurface* surface : {mPrimarySurface, mBackSurface, mZBufferSurface}) {
        if (surface && surface->IsLost() == kDisplay_SurfaceLost) {
            surface->Restore();
            restored = true;
        }
    }
    if (!restored)
        return 0;
    if (mDirectDraw)
        mDirectDraw->RestoreAllSurfaces();
    if (mRasterizerChoice != kRasterizer_Software && mDevice3D)
        mDevice3D->EvictManagedTextures();
    if (EngineGlobals::mFullScreen && mWindow)
        GetWindowSystem().MakeTopmost(mWindow);
    return 1;
}

// Shows the back buffer by flip, fast copy or windowed copy. It does nothing while the engine is
// in error or paused, or before both surfaces exist.
void GEngine::Present()
{
    if (mInError || !mWindow || !GetWindowSystem().IsWindow(mWindow) || mPauseCount > 0 || !mPrimarySurface ||
        !mBackSurface)
        return;
    // Whatever still draws into the back buffer has finished once it can be locked.
    if (mBackSurface->Lock(nullptr, nullptr) == kDisplay_Ok)
        mBackSurface->Unlock();
    // The limit keeps a surface that stays busy or lost from hanging the program; after the last
    // try the frame is skipped.
    for (int tries = 0; tries < kMaxPresentTries; ++tries) {
        uint32_t result;
        if (EngineGlobals::mFullScreen && mPresentByFlip) {
            result = mPrimarySurface->Flip();
        } else if (EngineGlobals::mFullScreen) {
            result = mPrimarySurface->BlitFast(mClientOrigin.x, mClientOrigin.y, mBackSurface, nullptr);
        } else {
            WindowRect screen = mScreenRect;
            if (screen.right <= screen.left || screen.bottom <= screen.top)
                return;
            // The source rectangle is relative to the client area and the target to the desktop.
            // With the origin at (100, 50), a 640x480 area goes to (100, 50)-(740, 530).
            WindowRect moved{screen.left + mClientOrigin.x, screen.top + mClientOrigin.y, screen.right + mClientOrigin.x,
                             screen.bottom + mClientOrigin.y};
            result = mPrimarySurface->Blit(&moved, mBackSurface, &screen, kBlit_Wait);
        }
        if (result == kDisplay_SurfaceLost) {
            // The outcome is not checked: the next round presents again and reports a loss if it
            // persists.
            RestoreSurfaces();
        } else if (IsBusy(result)) {
            std::this_thread::yield();
        } else {
            return;
        }
    }
}

// Fills the back buffer, so the result is not visible until Present. Null rects means the whole
// surface, and count is then ignored.
void GEngine::FillRects(uint32_t colour, const WindowRect* rects, int count)
{
    if (mInError || !mWindow || !mBackSurface)
        return;
    uint32_t pixel = PackDisplayColor(colour);
    if (!rects) {
        mBackSurface->Blit(nullptr, nullptr, nullptr, kBlit_ColorFill | kBlit_Wait, pixel);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const WindowRect& r = rects[i];
        // Cuts the rectangle to the screen: (-10, -10)-(50, 50) becomes (0, 0)-(50, 50). One lying
        // wholly outside ends with left >= right or top >= bottom and is skipped.
        WindowRect c{std::max(r.left, mScreenRect.left), std::max(r.top, mScreenRect.top),
                     std::min(r.right, mScreenRect.right), std::min(r.bottom, mScreenRect.bottom)};
        if (c.left < c.right && c.top < c.bottom)
            mBackSurface->Blit(&c, nullptr, nullptr, kBlit_ColorFill | kBlit_Wait, pixel);
    }
}

// In a window this is the client area as measured by the last SetDefaultViewport, so a later
// resize does not show until that runs again.
void GEngine::GetScreenSize(WindowPoint* size) const
{
    size->x = mScreenRect.right - mScreenRect.left;
    size->y = mScreenRect.bottom - mScreenRect.top;
}

// The rectangle may touch the screen's edges but not cross them; crossing is fatal. mScreenRect
// must therefore be current before the call. The device's own viewport is not changed here.
void GEngine::SetViewport(const WindowRect& rect, float nearZ, float farZ, float fieldOfView)
{
    if (rect.left < mScreenRect.left || rect.right > mScreenRect.right || rect.top < mScreenRect.top ||
        rect.bottom > mScreenRect.bottom)
        FatalErrorf("Viewport rectangle is outside screen boundaries.");
    mViewport = rect;
    if (mCamera)
        mCamera->SetProjection(nearZ, farZ, fieldOfView);
}

// Each output pointer may be null if its value is not wanted. Before a camera exists, the default
// projection values are returned.
void GEngine::GetViewport(WindowRect* rect, float* nearZ, float* farZ, float* fieldOfView) const
{
    if (rect)
        *rect = mViewport;
    float values[3] = {kDefaultNear, kDefaultFar, kDefaultFieldOfView};
    if (mCamera)
        mCamera->GetProjection(&values[0], &values[1], &values[2]);
    if (nearZ)
        *nearZ = values[0];
    if (farZ)
        *farZ = values[1];
    if (fieldOfView)
        *fieldOfView = values[2];
}

// The result is in screen-rectangle coordinates, not relative to the viewport: left 10 and right
// 15 give 10 + (5 >> 1) = 12.
void GEngine::GetViewportCenter(WindowPoint* point) const
{
    int32_t width = mViewport.right - mViewport.left;
    int32_t height = mViewport.bottom - mViewport.top;
    // Arithmetic shifts: halves rounded toward minus infinity.
    point->x = mViewport.left + (width >> 1);
    point->y = mViewport.top + (height >> 1);
}

// Clears only within mViewport. A depth request is dropped when there is no depth buffer, and with
// nothing left to clear, or no device, the call does nothing.
void GEngine::ClearViewport(uint32_t colour, int clearTarget, int clearZ)
{
    uint32_t flags = 0;
    if (clearTarget)
        flags |= kClear_Target;
    if (mZBufferSurface && clearZ > 0)
        flags |= kClear_ZBuffer;
    if (!flags || !mDevice3D)
        return;
    // Depth is cleared to 1.0, the far end of the device's range, so with the less-or-equal test
    // the first pixel drawn at any spot passes.
    uint32_t result = mDevice3D->Clear(mViewport, flags, colour, 1.0f);
    if (result != kDisplay_Ok)
        ReportDXError(result, nullptr, 0);
}

// The value is stored unchecked, and CreateDevice overwrites it.
void GEngine::SetTextureMode(int mode) { mTextureMode = mode; }
