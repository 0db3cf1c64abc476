// The display half of the engine on the fake display: the mode list, video modes, the device's
// capabilities and formats, presenting, filling and the viewport.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/BitmapSurface.h"
#include "engine/Sprite.h"
#include "engine/SystemInfo.h"
#include "platform/Device3D.h"
#include "support/DisplayFixture.h"
#include "support/FatalCapture.h"

namespace {

using Size = std::pair<int, int>;

// Keeps the order of the engine's list, so the comparisons check the order of the modes as well as
// their sizes.
std::vector<Size> ListedSizes(const GEngine& engine, int adapter)
{
    std::vector<Size> sizes;
    for (int i = 0; i < engine.mDisplayModes.GetCount(); ++i) {
        const DisplayMode* mode = engine.mDisplayModes.Get(i);
        if (mode->mAdapter == adapter)
            sizes.emplace_back(mode->mWidth, mode->mHeight);
    }
    return sizes;
}

// Takes the first mode of that size on whichever adapter. Callers that use the result directly
// rely on the size being listed.
const DisplayMode* FindMode(const GEngine& engine, int width, int height)
{
    for (int i = 0; i < engine.mDisplayModes.GetCount(); ++i) {
        const DisplayMode* mode = engine.mDisplayModes.Get(i);
        if (mode->mWidth == width && mode->mHeight == height)
            return mode;
    }
    return nullptr;
}

using GEngineDisplayTest = DisplayFixture;

TEST_F(GEngineDisplayTest, OnlyTheFiveSixteenBitSizesAreListed)
{
    DisplayPixelFormat rgb32{kPixelFormat_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0};
    DisplayPixelFormat palette8{0, 8, 0, 0, 0, 0};
    // 800x600 is offered in 32 bits alone and so is left out. 640x480 comes first with a palette,
    // which is refused, and again in 16 bits, which is accepted. The result follows the adapter's
    // order and is not sorted by size.
    platform.display.adapters[0].modes = {
        {1152, 864, Rgb565Format()}, {1280, 960, Rgb565Format()}, {800, 600, rgb32},
        {640, 480, palette8},        {2048, 1536, Rgb565Format()}, {320, 240, Rgb565Format()},
        {1024, 768, Rgb565Format()}, {640, 480, Rgb565Format()},   {1600, 1200, Rgb565Format()},
    };
    engine->Init(window, nullptr);
    EXPECT_EQ(ListedSizes(*engine, DisplayMode::kAdapter_Primary),
              (std::vector<Size>{{1024, 768}, {640, 480}, {1600, 1200}}));
}

TEST_F(GEngineDisplayTest, ProbeDropsModesFailingIn2DAndKeepsThoseFailingIn3D)
{
    EngineGlobals::mFullScreen = 1;
    // A mode that fails in 2D is of no use and leaves the list. One that fails in 3D alone stays,
    // with mIs3D set to 0.
    platform.display.failing2D = {{1280, 1024}};
    platform.display.failing3D = {{1024, 768}};
    engine->Init(window, nullptr);
    EXPECT_EQ(ListedSizes(*engine, DisplayMode::kAdapter_Primary),
              (std::vector<Size>{{640, 480}, {800, 600}, {1024, 768}, {1600, 1200}}));
    EXPECT_EQ(FindMode(*engine, 1024, 768)->mIs3D, 0);
    EXPECT_EQ(FindMode(*engine, 800, 600)->mIs3D, 1);
    // The probe leaves the display released and no mode in force.
    EXPECT_EQ(engine->mDirectDraw, nullptr);
    EXPECT_EQ(engine->mPrimarySurface, nullptr);
    EXPECT_EQ(engine->mVideoModeKind, GEngine::kVideoMode_None);
}

TEST_F(GEngineDisplayTest, SavedListIsReusedOnlyWhileTheAdaptersStayTheSame)
{
    EngineGlobals::mFullScreen = 1;
    struct Case {
        const char* name;
        uint8_t savedIdentity;
        bool reused;
    } cases[] = {{"unchanged", 1, true}, {"changed driver", 9, false}};
    for (const Case& c : cases) {
        // Each pass starts from a saved list of two modes, with 800x600 deliberately marked as
        // 2D-only although the fake adapter can do it in 3D. Whether that mark survives shows
        // whether the modes were tested again.
        engine->mDisplayModes.DeleteAll(1);
        engine->AddDisplayMode(640, 480, DisplayMode::kAdapter_Primary, 1);
        engine->AddDisplayMode(800, 600, DisplayMode::kAdapter_Primary, 0);
        std::memset(engine->mPrimaryAdapterGuid, 0, 16);
        // The fake adapter's identity starts with 1, so a saved 1 matches it and a saved 9 looks
        // like another adapter.
        engine->mPrimaryAdapterGuid[0] = c.savedIdentity;
        platform.display.modesSet.clear();
        engine->Init(window, nullptr);
        // No mode was set, so no probe took place.
        EXPECT_EQ(platform.display.modesSet.empty(), c.reused) << c.name;
        // Reused, the saved 2D-only flag stays; tested again, the mode turns out 3D-capable.
        EXPECT_EQ(FindMode(*engine, 800, 600)->mIs3D, c.reused ? 0 : 1) << c.name;
        // Five modes in both cases, though two were saved: reuse keeps the saved flags but does
        // not limit the list to the saved sizes.
        EXPECT_EQ(engine->mDisplayModes.GetCount(), 5) << c.name;
        EXPECT_EQ(engine->mPrimaryAdapterGuid[0], 1) << c.name;
    }
}

TEST_F(GEngineDisplayTest, OnlyTheFirstThreeDimensionalSecondaryAdapterCountsAndOnlyFullScreen)
{
    for (int i = 0; i < 2; ++i) {
        // A copy of the primary adapter with an identity of its own, 10 for the first and 11 for
        // the second, so the GUID tells which one was taken.
        FakeDisplaySystem::Adapter secondary = platform.display.adapters[0];
        secondary.info.hasGuid = true;
        secondary.info.guid[0] = static_cast<uint8_t>(10 + i);
        secondary.info.description = i == 0 ? "first" : "second";
        platform.display.adapters.push_back(secondary);
    }
    struct Case {
        int fullScreen;
        int expectedKind;
    } cases[] = {{1, GEngine::kRasterizer_Secondary}, {0, GEngine::kRasterizer_Primary}};
    for (const Case& c : cases) {
        EngineGlobals::mFullScreen = c.fullScreen;
        engine->mDisplayModes.DeleteAll(1);
        engine->Init(window, nullptr);
        EXPECT_EQ(engine->mSecondaryAdapterGuid[0], 10) << c.fullScreen;
        // The name tells whether the secondary adapter may be used: in a window it is null,
        // although the GUID still reads 10. The best kind is then the primary adapter.
        EXPECT_EQ(engine->mSecondaryAdapterName != nullptr, c.fullScreen == 1);
        if (c.fullScreen) {
            EXPECT_STREQ(engine->mSecondaryAdapterName, "first");
        }
        EXPECT_EQ(engine->SelectRasterizer(GEngine::kRasterizer_Best), 1);
        EXPECT_EQ(engine->mRasterizerChoice, c.expectedKind);
        // The next pass must begin without a display object, because the secondary adapter is
        // refused while one exists.
        engine->mDirectDraw->Release();
        engine->mDirectDraw = nullptr;
    }
}

TEST_F(GEngineDisplayTest, WithoutThreeDimensionsTheBestKindIsSoftware)
{
    // With no 3D on the adapter its name stays null, and the choice of the best kind falls through
    // to software. A 3D device is still made, but not a hardware one.
    platform.display.adapters[0].has3D = false;
    ASSERT_TRUE(Start(GEngine::kRasterizer_Best, 1));
    EXPECT_EQ(engine->mPrimaryAdapterName, nullptr);
    EXPECT_EQ(engine->mRasterizerChoice, GEngine::kRasterizer_Software);
    ASSERT_NE(engine->mDevice3D, nullptr);
    EXPECT_FALSE(engine->mDevice3D->IsHardware());
    EXPECT_NE(EngineGlobals::mRasterizer, nullptr);
    // The software device's capabilities and formats.
    EXPECT_EQ(engine->mTextureMode, GEngine::kRenderMode_Software);
    EXPECT_EQ(engine->mModulation, 0);
    EXPECT_EQ(engine->mSquareTextures, 1);
    EXPECT_EQ(engine->mMultiTexture, 0);
    // The shifts fit four bits per channel. An 8-bit red value moves up 4 bits to reach bits 8 to
    // 11, green is in place already, blue moves down 4, and alpha moves up 8 to reach 0xF000.
    const ChannelMasks& t = EngineGlobals::mTextureMasks;
    EXPECT_EQ(t.mAlpha, 0xF000u);
    EXPECT_EQ(t.mRedShift, 4);
    EXPECT_EQ(t.mGreenShift, 0);
    EXPECT_EQ(t.mBlueShift, 4);
    EXPECT_EQ(t.mAlphaShift, 8);
}

TEST_F(GEngineDisplayTest, VideoModeBuildsSurfacesFormatsAndRowOffsets)
{
    ASSERT_TRUE(Start(GEngine::kRasterizer_Primary, 0));
    EXPECT_EQ(engine->mVideoModeKind, GEngine::kVideoMode_2D);
    ASSERT_NE(engine->mBackSurface, nullptr);
    EXPECT_EQ(engine->mBackSurface->GetWidth(), 800);
    EXPECT_EQ(engine->mDevice3D, nullptr) << "a 2D mode has no 3D device";
    // Shifts are stored as plain distances without a direction. In the 5-6-5 format an 8-bit red
    // value moves up 8 bits, green up 3 and blue down 3.
    const ChannelMasks& s = EngineGlobals::mScreenMasks;
    EXPECT_EQ(s.mRed, 0xF800u);
    EXPECT_EQ(s.mRedShift, 8);
    EXPECT_EQ(s.mGreenShift, 3);
    EXPECT_EQ(s.mBlueShift, 3);
    int pitch = engine->mBackSurface->GetPitch();
    // One entry more than the 600 rows. The extra one repeats the offset of row 599, so looking up
    // the row just past the end still gives an address inside the surface.
    ASSERT_EQ(engine->mRowOffsetCount, 601);
    EXPECT_EQ(engine->mRowOffsets[1], pitch);
    EXPECT_EQ(engine->mRowOffsets[599], 599 * pitch);
    EXPECT_EQ(engine->mRowOffsets[600], 599 * pitch);
    // Windowed, the screen rectangle is the client area, at its place on the screen.
    EXPECT_EQ(engine->mScreenRect.right, 800);
    EXPECT_EQ(engine->mClientOrigin.x, 100);

    // The surface pointer shows whether anything was rebuilt: repeating the current mode without
    // the force argument reports success and keeps the same surface.
    DisplaySurface* back = engine->mBackSurface;
    EXPECT_EQ(engine->SetVideoMode(800, 600, 0, 0), 1);
    EXPECT_EQ(engine->mBackSurface, back) << "the same mode again without force does nothing";
    EXPECT_EQ(engine->SetVideoMode(1280, 960, 0, 1), 0) << "a size outside the list";
}

TEST_F(GEngineDisplayTest, ScreenSpritesKeepTheirHandlesAcrossModes)
{
    ASSERT_TRUE(Start(GEngine::kRasterizer_Primary, 0));
    ResourceHandle screen = engine->mScreenSprite;
    ResourceHandle primary = engine->mPrimarySprite;
    ASSERT_NE(screen, 0u);
    // The forced switch to a 3D mode rebuilds the surfaces. The handles stay valid because the
    // same sprites are given the new surfaces, which the check on the display surface confirms.
    ASSERT_EQ(engine->SetVideoMode(800, 600, 1, 1), 1);
    EXPECT_EQ(engine->mScreenSprite, screen);
    EXPECT_EQ(engine->mPrimarySprite, primary);
    EXPECT_EQ(engine->GetSprite(screen)->GetSurface()->GetDisplaySurface(), engine->mBackSurface);
    EXPECT_EQ(engine->GetSprite(screen)->GetLockCount(), 1) << "screen sprites stay locked";
    // The standing lock is what keeps the screen sprites loaded here.
    engine->UnloadAllSprites();
    EXPECT_TRUE(engine->GetSprite(screen)->IsLoaded());
}

TEST_F(GEngineDisplayTest, HardwareCapabilitiesAndTextureResolution)
{
    struct Case {
        const char* name;
        uint32_t sourceBlend;
        uint32_t destBlend;
        uint32_t textureMemory;
        uint32_t physical;
        int modulation;
        int byAlpha;
        int lowRes;
    } cases[] = {
        {"all blends", 0x3FF, 0x3FF, 16u << 20, 128000000, 1, 0, 0},
        {"no destination colour", kBlendCaps_SrcAlpha, kBlendCaps_InvSrcAlpha, 16u << 20, 128000000, 1, 1, 0},
        {"little texture memory", 0x3FF, 0x3FF, 3145727, 128000000, 1, 0, 1},
        {"little memory", 0x3FF, 0x3FF, 16u << 20, 64000000, 1, 0, 1},
    };
    SystemInfo info;
    // The global points at a local object, so it is set back to null before the test ends.
    EngineGlobals::mSystemInfo = &info;
    for (const Case& c : cases) {
        platform.display.hardwareCaps.sourceBlendCaps = c.sourceBlend;
        platform.display.hardwareCaps.destBlendCaps = c.destBlend;
        platform.display.textureMemory = c.textureMemory;
        info.mPhysicalMemory = c.physical;
        engine->mDisplayModes.DeleteAll(1);
        // The display object of the previous pass is released first, so that Start reads the
        // changed capabilities from a new one.
        if (engine->mDirectDraw)
            engine->mDirectDraw->Release();
        engine->mDirectDraw = nullptr;
        ASSERT_TRUE(Start(GEngine::kRasterizer_Primary, 1)) << c.name;
        EXPECT_EQ(engine->mModulation, c.modulation) << c.name;
        EXPECT_EQ(engine->mModulationByAlpha, c.byAlpha) << c.name;
        EXPECT_EQ(engine->mLowResTextures, c.lowRes) << c.name;
        EXPECT_EQ(engine->mHighResTextures, 1 - c.lowRes) << c.name;
        EXPECT_EQ(engine->mTextureMode, GEngine::kRenderMode_Lightmapped) << c.name;
        EXPECT_EQ(engine->mAlphaTextureFormat.alpha, 0xF000u);
        EXPECT_EQ(engine->mDevice3D->GetRenderState(kRenderState_AlphaRef), 4u);
        EXPECT_EQ(engine->mDevice3D->GetRenderState(kRenderState_ZFunc), kDeviceCompare_LessEqual);
    }
    EngineGlobals::mSystemInfo = nullptr;
}

TEST_F(GEngineDisplayTest, DepthOfAnotherBitCountIsFatal)
{
    // The fake desktop now reports 32 bits per pixel, and Init itself already refuses it.
    platform.display.displayBits = 32;
    EXPECT_EQ(CaptureFatal([&] { engine->Init(window, nullptr); }), "Sorry, this program requires 16-bit color mode.");
}

TEST_F(GEngineDisplayTest, PresentShowsTheBackBufferUnlessSkipped)
{
    ASSERT_TRUE(Start(GEngine::kRasterizer_Primary, 0));
    // Colours are given here as 0x00BBGGRR, so 0x0000FF is red, which is 0xF800 on the 16-bit
    // screen.
    engine->FillRects(0x0000FF, nullptr, 0);  // red
    struct Case {
        const char* name;
        int pauseCount;
        int inError;
        bool emptyClient;
        bool shown;
    } cases[] = {
        {"plain", 0, 0, false, true},
        {"paused", 1, 0, false, false},
        {"after a fatal error", 0, 1, false, false},
        {"empty client area", 0, 0, true, false},
    };
    for (const Case& c : cases) {
        // Each case sets one condition that must stop Present by itself. The screen rectangle is
        // restored after the call, so the next case starts from a normal window.
        engine->mPauseCount = c.pauseCount;
        engine->mInError = c.inError;
        WindowRect screen = engine->mScreenRect;
        if (c.emptyClient)
            engine->mScreenRect = WindowRect{};
        int before = platform.display.shownCount;
        engine->Present();
        EXPECT_EQ(platform.display.shownCount > before, c.shown) << c.name;
        engine->mScreenRect = screen;
    }
    engine->mPauseCount = 0;
    engine->mInError = 0;
    // The red comes from the first case, the one that was shown.
    EXPECT_EQ(platform.display.ShownPixel(10, 10), 0xF800);
}

TEST_F(GEngineDisplayTest, PresentWaitsOutBusySurfacesAndRestoresLostOnes)
{
    ASSERT_TRUE(Start(GEngine::kRasterizer_Primary, 0));
    engine->FillRects(0xFF0000, nullptr, 0);  // blue
    // The scripted answers are used up in order, one for each blit attempt, and after them the
    // lost surfaces still have to be restored. One call to Present must get through all of this
    // and show exactly one picture.
    platform.display.Script(DisplayOp::Blit, kDisplay_SurfaceBusy);
    platform.display.Script(DisplayOp::Blit, kDisplay_WasStillDrawing);
    platform.display.LoseSurfaces();
    int before = platform.display.shownCount;
    engine->Present();
    EXPECT_EQ(platform.display.shownCount, before + 1);
    // IsLost returns a status code and not a truth value: kDisplay_Ok means that the surface is
    // not lost.
    EXPECT_EQ(engine->mBackSurface->IsLost(), kDisplay_Ok);
    EXPECT_EQ(platform.display.ShownPixel(0, 0), 0x001F);
    // Any other answer ends the attempts silently.
    platform.display.Script(DisplayOp::Blit, kDisplay_Generic);
    engine->Present();
    EXPECT_EQ(platform.display.shownCount, before + 1);
}

TEST_F(GEngineDisplayTest, BlitsWaitOutBusySurfaces)
{
    ASSERT_TRUE(Start(GEngine::kRasterizer_Primary, 0));
    ResourceHandle source = engine->CreateSprite("source", 4, 4);
    engine->FillSprite(source, 0x00FF00, nullptr, 1.0f);
    // Three refusals in a row, each with another code that means "try again"; the fourth attempt
    // copies the sprite. The 4x4 sprite placed at (2, 2) covers the pixels up to (5, 5), so (3, 3)
    // lies inside it.
    for (uint32_t busy : {kDisplay_SurfaceBusy, kDisplay_WasStillDrawing, kDisplay_LockedSurfaces})
        platform.display.Script(DisplayOp::Blit, busy);
    WindowPoint at{2, 2};
    engine->BlitSprite(engine->mScreenSprite, source, &at, nullptr);
    EXPECT_EQ(BackPixel(3, 3), 0x07E0) << "the blit ran after three busy answers";
    platform.display.Script(DisplayOp::Blit, kDisplay_Generic);
    engine->FillSprite(source, 0x0000FF, nullptr, 1.0f);
    // The sprite is still green from the first fill. Six bits of green, read back as eight, give
    // 0xFC and not 0xFF.
    EXPECT_EQ(engine->GetSprite(source)->GetSurface()->GetPixel(0, 0), 0x00FC00u) << "another failure ends it";
}

TEST_F(GEngineDisplayTest, FullScreenPresentsByCopyOrByFlip)
{
    EngineGlobals::mFullScreen = 1;
    for (int flip = 0; flip < 2; ++flip) {
        // Copy on the first pass, flip on the second. In both the back buffer is the one attached
        // to the primary surface, and the last pixel of the screen must arrive.
        engine->mPresentByFlip = flip;
        engine->mDisplayModes.DeleteAll(1);
        if (engine->mDirectDraw)
            engine->mDirectDraw->Release();
        engine->mDirectDraw = nullptr;
        ASSERT_TRUE(Start(GEngine::kRasterizer_Primary, 0));
        EXPECT_EQ(engine->mPrimarySurface->GetAttachedBackBuffer(), engine->mBackSurface);
        engine->FillRects(0x00FF00, nullptr, 0);
        engine->Present();
        EXPECT_EQ(platform.display.ShownPixel(799, 599), 0x07E0) << flip;
    }
}

TEST_F(GEngineDisplayTest, FillRectsConvertsTheColourAndClipsToTheScreen)
{
    ASSERT_TRUE(Start(GEngine::kRasterizer_Primary, 0));
    struct Case {
        uint32_t colour;
        uint16_t pixel;
    } cases[] = {{0x000000, 0x0000}, {0xFFFFFF, 0xFFFF}, {0x0000FF, 0xF800}, {0x00FF00, 0x07E0},
                 {0xFF0000, 0x001F}, {0xF800F8, 0xF81F}, {0x102030, 0x3102}};
    for (const Case& c : cases) {
        // Both rectangles reach beyond the screen, one past the lower right corner and one past
        // the upper left. The parts outside must be cut off, and the corner pixels still filled.
        WindowRect rects[] = {{790, 590, 900, 700}, {-5, -5, 3, 3}};
        engine->FillRects(c.colour, rects, 2);
        EXPECT_EQ(BackPixel(799, 599), c.pixel) << std::hex << c.colour;
        EXPECT_EQ(BackPixel(0, 0), c.pixel) << std::hex << c.colour;
    }
    // Without rectangles the whole screen is filled.
    engine->FillRects(0, nullptr, 0);
    EXPECT_EQ(BackPixel(400, 300), 0);
    engine->mInError = 1;
    engine->FillRects(0xFFFFFF, nullptr, 0);
    engine->mInError = 0;
    EXPECT_EQ(BackPixel(400, 300), 0) << "nothing is filled after a fatal error";
}

TEST_F(GEngineDisplayTest, ViewportPlacementCentreAndBounds)
{
    ASSERT_TRUE(Start(GEngine::kRasterizer_Primary, 0));
    struct Case {
        WindowRect rect;
        WindowPoint centre;
    } cases[] = {{{10, 20, 15, 27}, {12, 23}}, {{0, 0, 800, 600}, {400, 300}}, {{3, 3, 3, 3}, {3, 3}}};
    for (const Case& c : cases) {
        engine->SetViewport(c.rect, 2.0f, 1400.0f, 1.0f);
        WindowPoint centre;
        engine->GetViewportCenter(&centre);
        EXPECT_EQ(centre.x, c.centre.x);
        EXPECT_EQ(centre.y, c.centre.y);
    }
    WindowRect rect;
    float nearZ = 0, farZ = 0, fov = 0;
    engine->GetViewport(&rect, &nearZ, &farZ, &fov);
    EXPECT_EQ(nearZ, 2.0f);
    EXPECT_EQ(farZ, 1400.0f);
    EXPECT_EQ(fov, 1.0f);
    // Each output may be null when the caller does not need it.
    engine->GetViewport(nullptr, nullptr, nullptr, nullptr);
    // Right and bottom are exclusive, so 800 by 600 just fits, while 801 or 601 is one too far. A
    // negative left edge is refused as well.
    for (WindowRect outside : {WindowRect{-1, 0, 10, 10}, WindowRect{0, 0, 801, 10}, WindowRect{0, 0, 10, 601}}) {
        EXPECT_EQ(CaptureFatal([&] { engine->SetViewport(outside, 2.0f, 1400.0f, 1.0f); }),
                  "Viewport rectangle is outside screen boundaries.");
    }
}

TEST_F(GEngineDisplayTest, ClearViewportClearsTheViewportOnlyWithADevice)
{
    ASSERT_TRUE(Start(GEngine::kRasterizer_Primary, 0));
    engine->FillRects(0xFFFFFF, nullptr, 0);
    engine->ClearViewport(0xFF0000FF, 1, 1);
    EXPECT_EQ(BackPixel(5, 5), 0xFFFF) << "a 2D mode has no device to clear with";
    ASSERT_EQ(engine->SetVideoMode(800, 600, 1, 1), 1);
    // White again, because the forced mode change has rebuilt the back surface.
    engine->FillRects(0xFFFFFF, nullptr, 0);
    // The rectangle covers pixels 10 to 19 both ways, so (9, 9) and (20, 20) lie just outside it
    // and must stay white.
    engine->SetViewport(WindowRect{10, 10, 20, 20}, 2.0f, 1400.0f, 1.0f);
    engine->ClearViewport(0xFF0000FF, 1, 1);  // blue, in the 0xAARRGGBB form
    EXPECT_EQ(BackPixel(10, 10), 0x001F);
    EXPECT_EQ(BackPixel(9, 9), 0xFFFF);
    EXPECT_EQ(BackPixel(20, 20), 0xFFFF);
    // The second argument asks for the colour and the third for the depth. With the colour
    // switched off, the blue stays although the colour passed is 0.
    engine->ClearViewport(0, 0, 1);
    EXPECT_EQ(BackPixel(10, 10), 0x001F) << "only the depth";
}

TEST_F(GEngineDisplayTest, RasteriserKindsAndTheirLimits)
{
    engine->Init(window, nullptr);
    // Asking for a secondary adapter that does not exist is not an error: the call succeeds and
    // settles for the primary one.
    EXPECT_EQ(engine->SelectRasterizer(GEngine::kRasterizer_Secondary), 1);
    EXPECT_EQ(engine->mRasterizerChoice, GEngine::kRasterizer_Primary) << "no secondary adapter";
    EXPECT_EQ(engine->SelectRasterizer(GEngine::kRasterizer_Software), 1);
    EXPECT_EQ(engine->mRasterizerChoice, GEngine::kRasterizer_Software);
    EXPECT_EQ(engine->SelectRasterizer(GEngine::kRasterizer_Secondary), 0)
        << "the secondary adapter only while no display object exists";
    // The two successful selections share one object, so changing the kind from primary to
    // software does not create another.
    EXPECT_EQ(platform.display.objectsCreated, 3) << "enumeration, probe, one for the rasteriser";
}

TEST_F(GEngineDisplayTest, DisplayObjectThatCannotBeMadeIsFatal)
{
    engine->Init(window, nullptr);
    // Removed after Init, so that Init succeeds and the failure comes from creating the display
    // object in SelectRasterizer.
    platform.display.adapters.clear();
    EXPECT_EQ(CaptureFatal([&] { engine->SelectRasterizer(GEngine::kRasterizer_Primary); }),
              "Unable to create DirectDraw object");
}

} // namespace
