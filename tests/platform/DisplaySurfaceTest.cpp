// The display's memory surfaces on the fake display object: nested locks, blits with and without
// the source key, stretching, the window clipper of the primary surface, fills, flips, losses.

#include <gtest/gtest.h>

#include "platform/Device3D.h"
#include "platform/FakePlatform.h"

namespace {

MessageResult Ignore(WindowHandle, uint32_t, WParam, LParam) { return 0; }

// Every test gets a fake platform, a 64x32 popup at screen position (100, 50) and a display object
// made for that window. The platform is a member, so it is built before SetUp and still exists
// when TearDown releases the object. Surfaces belong to the test that made them and are released
// there, before the object goes.
class DisplaySurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetWindowSystem().RegisterWindowClass({"DisplaySurfaceTest", &Ignore, nullptr, 0});
        WindowCreateParams params;
        params.className = "DisplaySurfaceTest";
        params.style = kWindowStyle_Popup;
        params.x = 100;
        params.y = 50;
        params.width = 64;
        params.height = 32;
        window = GetWindowSystem().CreateAppWindow(params);
        object = platform.display.CreateObject(nullptr, window);
    }
    void TearDown() override { object->Release(); }

    // ASSERT_EQ cannot be used in a function that returns a value, so a failed creation is only
    // recorded and the caller goes on with the pointer as CreateSurface left it. The caller
    // releases the surface.
    DisplaySurface* Make(int width, int height)
    {
        SurfaceDesc desc;
        desc.width = width;
        desc.height = height;
        DisplaySurface* surface = nullptr;
        EXPECT_EQ(object->CreateSurface(desc, &surface), kDisplay_Ok);
        return surface;
    }
    // Row(y) already allows for the pitch, so x counts 16-bit pixels, not bytes. Neither
    // coordinate is checked here.
    static uint16_t At(DisplaySurface* s, int x, int y) { return reinterpret_cast<uint16_t*>(s->Row(y))[x]; }
    // Without a source, the last argument is the colour to fill with, and the null rectangles mean
    // the whole surface.
    static void Fill(DisplaySurface* s, uint16_t pixel) { s->Blit(nullptr, nullptr, nullptr, kBlit_ColorFill, pixel); }

    FakePlatform platform;
    WindowHandle window = nullptr;
    DisplayObject* object = nullptr;
};

TEST_F(DisplaySurfaceTest, LocksNestAndGiveOneMemory)
{
    DisplaySurface* s = Make(3, 2);
    // Three 16-bit pixels take 6 bytes, which rounds up to a pitch of 8.
    EXPECT_EQ(s->GetPitch(), 8) << "rows are aligned to 4 bytes";
    void* first = nullptr;
    void* second = nullptr;
    int pitch = 0;
    ASSERT_EQ(s->Lock(&first, &pitch), kDisplay_Ok);
    ASSERT_EQ(s->Lock(&second, nullptr), kDisplay_Ok);
    EXPECT_EQ(first, second);
    EXPECT_EQ(pitch, 8);
    // Unlocks are counted against locks: after two locks the first unlock leaves the surface
    // locked, the second frees it and a third has nothing left to undo.
    EXPECT_EQ(s->Unlock(), kDisplay_Ok);
    EXPECT_TRUE(s->IsLocked());
    EXPECT_EQ(s->Unlock(), kDisplay_Ok);
    EXPECT_EQ(s->Unlock(), kDisplay_NotLocked);
    platform.display.Script(DisplayOp::Lock, kDisplay_SurfaceBusy);
    EXPECT_EQ(s->Lock(&first, nullptr), kDisplay_SurfaceBusy);
    // A loss lasts until the object restores its surfaces. Until then Lock reports the loss.
    s->MarkLost();
    EXPECT_EQ(s->Lock(&first, nullptr), kDisplay_SurfaceLost);
    EXPECT_EQ(object->RestoreAllSurfaces(), kDisplay_Ok);
    EXPECT_EQ(s->IsLost(), kDisplay_Ok);
    s->Release();
}

TEST_F(DisplaySurfaceTest, BlitsCopyKeyStretchAndRefuseRectanglesOutside)
{
    DisplaySurface* source = Make(4, 4);
    DisplaySurface* dest = Make(8, 8);
    Fill(source, 0x1111);
    // Right and bottom are exclusive, so this rectangle is the single pixel (0, 0), the only one
    // that gets the key colour.
    WindowRect corner{0, 0, 1, 1};
    source->Blit(&corner, nullptr, nullptr, kBlit_ColorFill, 0xF81F);
    source->SetColorKey(0xF81F, 0xF81F);
    Fill(dest, 0x2222);
    // The area is 4x4 like the source, so nothing is scaled: (2, 2) comes from source pixel (0, 0)
    // and (3, 2) from (1, 0).
    WindowRect at{2, 2, 6, 6};
    ASSERT_EQ(dest->Blit(&at, source, nullptr, kBlit_KeySource), kDisplay_Ok);
    EXPECT_EQ(At(dest, 2, 2), 0x2222) << "the keyed pixel is skipped";
    EXPECT_EQ(At(dest, 3, 2), 0x1111);
    ASSERT_EQ(dest->Blit(&at, source, nullptr, 0), kDisplay_Ok);
    EXPECT_EQ(At(dest, 2, 2), 0xF81F) << "without the flag the key is copied";
    // Each source pixel now covers 2x2 destination pixels: (1, 1) still shows source (0, 0), while
    // (2, 2) shows source (1, 1).
    WindowRect all{0, 0, 8, 8};
    ASSERT_EQ(dest->Blit(&all, source, nullptr, 0), kDisplay_Ok);
    EXPECT_EQ(At(dest, 1, 1), 0xF81F) << "stretched twice";
    EXPECT_EQ(At(dest, 2, 2), 0x1111);
    struct Case {
        const char* name;
        WindowRect dest;
        WindowRect source;
    } refused[] = {
        {"destination past the right", {6, 0, 10, 4}, {0, 0, 4, 4}},
        {"destination left of 0", {-1, 0, 3, 4}, {0, 0, 4, 4}},
        {"source past the bottom", {0, 0, 4, 4}, {0, 2, 4, 6}},
        {"empty destination", {3, 3, 3, 5}, {0, 0, 4, 4}},
    };
    // Plain surfaces refuse a rectangle that reaches outside or is empty; they do not cut it to
    // fit, as the windowed primary does.
    for (const Case& c : refused)
        EXPECT_EQ(dest->Blit(&c.dest, source, &c.source, 0), kDisplay_InvalidRect) << c.name;
    // BlitFast takes only a position, and the size comes from the source. At 6 the 4 pixels would
    // end at 10, past the 8 available; at 4 they end exactly on the edge.
    EXPECT_EQ(dest->BlitFast(6, 6, source, nullptr), kDisplay_InvalidRect);
    ASSERT_EQ(dest->BlitFast(4, 4, source, nullptr), kDisplay_Ok);
    EXPECT_EQ(At(dest, 4, 4), 0xF81F);
    // A copy within one surface reads the picture from before the copy.
    WindowRect overlap{3, 3, 7, 7};
    uint16_t before = At(dest, 3, 3);
    ASSERT_EQ(dest->BlitFast(4, 4, dest, &overlap), kDisplay_Ok);
    EXPECT_EQ(At(dest, 4, 4), before);
    source->Release();
    dest->Release();
}

TEST_F(DisplaySurfaceTest, AKeyRangeLeavesOutThePixelsFromItsLowToItsHighEnd)
{
    // 0x0FFF and 0x2001 lie one step outside the range 0x1000 to 0x2000, whose two ends and a
    // value between them are here as well.
    const uint16_t row[] = {0x0FFF, 0x1000, 0x1800, 0x2000, 0x2001, 0x0000};
    // This colour is not in the row, so a kept pixel cannot be mistaken for a copied one.
    constexpr uint16_t kDest = 0x5555;
    DisplaySurface* source = Make(6, 1);
    for (int x = 0; x < 6; ++x)
        reinterpret_cast<uint16_t*>(source->Row(0))[x] = row[x];
    DisplaySurface* dest = Make(12, 1);
    // Both ends of a key range belong to it, equal ends key a single colour, and a low end above
    // the high end matches nothing.
    const struct {
        uint16_t low, high;
        bool kept[6]; // the destination's pixel stays
    } cases[] = {
        {0x1000, 0x2000, {false, true, true, true, false, false}},
        {0x0000, 0x0000, {false, false, false, false, false, true}},
        {0xFFF0, 0xFFFF, {false, false, false, false, false, false}},
        {0x2000, 0x1000, {false, false, false, false, false, false}}, // the ends the wrong way round
    };
    for (const auto& c : cases) {
        source->SetColorKey(c.low, c.high);
        // As it is and stretched to twice its width.
        for (int width : {6, 12}) {
            // Refilled for each pass, since a skipped pixel would otherwise show what an earlier
            // blit left there.
            Fill(dest, kDest);
            WindowRect to{0, 0, width, 1};
            ASSERT_EQ(dest->Blit(&to, source, nullptr, kBlit_KeySource), kDisplay_Ok);
            for (int x = 0; x < width; ++x) {
                // Maps a destination pixel to its source pixel: at width 12, x = 5 gives 30 / 12 =
                // 2, and at width 6 it is x itself.
                const int from = x * 6 / width;
                EXPECT_EQ(At(dest, x, 0), c.kept[from] ? kDest : row[from])
                    << std::hex << c.low << "-" << c.high << " width " << std::dec << width << " x " << x;
            }
        }
    }
    source->Release();
    dest->Release();
}

TEST_F(DisplaySurfaceTest, WindowedPrimaryClipsToTheWindowInScreenCoordinates)
{
    SurfaceDesc desc;
    // No size is given: a windowed primary takes its size and screen origin from the window.
    desc.kind = SurfaceKind::Primary;
    DisplaySurface* primary = nullptr;
    ASSERT_EQ(object->CreateSurface(desc, &primary), kDisplay_Ok);
    EXPECT_EQ(primary->GetWidth(), 64);
    EXPECT_EQ(primary->GetScreenOrigin().x, 100);
    DisplaySurface* back = Make(64, 32);
    Fill(back, 0x0F0F);
    // Back buffer pixel (x, y) lands on window pixel (x - 10, y - 10), so the copy covers columns
    // 0 to 53 and rows 0 to 21.
    WindowRect screen{90, 40, 154, 72};  // the back buffer 10 pixels left of and above the window
    int shown = platform.display.shownCount;
    ASSERT_EQ(primary->Blit(&screen, back, nullptr, kBlit_Wait), kDisplay_Ok);
    EXPECT_EQ(platform.display.shownCount, shown + 1);
    EXPECT_EQ(At(primary, 0, 0), 0x0F0F);
    EXPECT_EQ(At(primary, 53, 21), 0x0F0F);
    EXPECT_EQ(At(primary, 54, 22), 0x0000) << "the part past the back buffer stays";
    // This ends at x = 64, left of the window's 100. Clipping leaves nothing to draw, which counts
    // as success.
    WindowRect away{0, 0, 64, 32};
    EXPECT_EQ(primary->Blit(&away, back, nullptr, 0), kDisplay_Ok) << "wholly outside the window";
    primary->Release();
    back->Release();
}

TEST_F(DisplaySurfaceTest, FullScreenFlipExchangesThePictures)
{
    ASSERT_EQ(object->SetCooperativeLevel(true), kDisplay_Ok);
    EXPECT_EQ(object->SetDisplayMode(1152, 864, 16), kDisplay_InvalidMode);
    EXPECT_EQ(object->SetDisplayMode(640, 480, 32), kDisplay_InvalidMode);
    ASSERT_EQ(object->SetDisplayMode(640, 480, 16), kDisplay_Ok);
    SurfaceDesc desc;
    desc.kind = SurfaceKind::Primary;
    desc.withBackBuffer = true;
    DisplaySurface* primary = nullptr;
    ASSERT_EQ(object->CreateSurface(desc, &primary), kDisplay_Ok);
    // The back buffer comes with the primary. The test releases only the primary.
    DisplaySurface* back = primary->GetAttachedBackBuffer();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetWidth(), 640);
    Fill(back, 0x1234);
    ASSERT_EQ(primary->Flip(), kDisplay_Ok);
    EXPECT_EQ(At(primary, 639, 479), 0x1234);
    EXPECT_EQ(platform.display.ShownPixel(0, 0), 0x1234);
    platform.display.Script(DisplayOp::Flip, kDisplay_WasStillDrawing);
    EXPECT_EQ(primary->Flip(), kDisplay_WasStillDrawing);
    primary->Release();
}

TEST_F(DisplaySurfaceTest, HugeSurfacesAreRefused)
{
    SurfaceDesc desc;
    DisplaySurface* surface = nullptr;
    // 16000x16000 keeps each side under 16384 but has too many pixels in all, so the area is
    // limited as well as the sides.
    for (auto size : {std::pair{100000, 1}, std::pair{16000, 16000}, std::pair{0, 5}, std::pair{-3, 5}}) {
        desc.width = size.first;
        desc.height = size.second;
        EXPECT_NE(object->CreateSurface(desc, &surface), kDisplay_Ok) << size.first << "x" << size.second;
        EXPECT_EQ(surface, nullptr);
    }
    // The limit the picture readers test is the one the display keeps.
    const struct {
        int width;
        int height;
        bool fits;
    } edges[] = {{16384, 1, true}, {1, 16384, true}, {16385, 1, false}, {1, 16385, false}, {16384, 8193, false}};
    for (const auto& edge : edges) {
        desc.width = edge.width;
        desc.height = edge.height;
        EXPECT_EQ(SurfaceSizeFits(edge.width, edge.height), edge.fits) << edge.width << "x" << edge.height;
        uint32_t result = object->CreateSurface(desc, &surface);
        EXPECT_EQ(result, edge.fits ? kDisplay_Ok : kDisplay_OutOfMemory) << edge.width << "x" << edge.height;
        if (surface)
            surface->Release();
        // Cleared so that a refused size in the next round cannot release the same surface twice.
        surface = nullptr;
    }
    EXPECT_TRUE(SurfaceSizeFits(16384, 8192));
}

TEST_F(DisplaySurfaceTest, SoftwareDeviceClearsItsTarget)
{
    DisplaySurface* back = Make(16, 16);
    Device3D* device = nullptr;
    ASSERT_EQ(object->CreateDevice3D(back, false, &device), kDisplay_Ok);
    EXPECT_FALSE(device->IsHardware());
    // Unlike Blit, Clear cuts the rectangle to the target: columns and rows 0 to 3 are filled and
    // (4, 4) stays. Opaque red 0xFFFF0000 becomes 0xF800 in 16 bits.
    EXPECT_EQ(device->Clear(WindowRect{-4, -4, 4, 4}, kClear_Target, 0xFFFF0000, 1.0f), kDisplay_Ok);
    EXPECT_EQ(At(back, 0, 0), 0xF800);
    EXPECT_EQ(At(back, 4, 4), 0x0000);
    EXPECT_EQ(device->BeginScene(), kDisplay_Ok);
    // Scenes do not nest; a second begin fails and the first scene can still be ended.
    EXPECT_EQ(device->BeginScene(), kDisplay_Generic);
    EXPECT_EQ(device->EndScene(), kDisplay_Ok);
    EXPECT_EQ(device->SetRenderState(kRenderState_Count, 1), kDisplay_InvalidParams);
    // The device is deleted, not released, and goes before the surface it draws on.
    delete device;
    back->Release();
}

} // namespace
