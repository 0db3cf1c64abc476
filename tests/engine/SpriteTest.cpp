// Sprites and polysprites through the engine's operations by handle, on the fake display.

#include <gtest/gtest.h>

#include <cstring>

#include "engine/BitmapSurface.h"
#include "engine/FileManager.h"
#include "engine/Sprite.h"
#include "support/DirectorySource.h"
#include "support/DisplayFixture.h"
#include "support/TempDir.h"
#include "tools/lib/ImageWriter.h"

namespace {

// Drives sprites through the engine by handle and reads the resulting pixels back from their
// surfaces. The fixture starts the engine with the primary rasteriser and gives it a folder as
// file source, so a test can write a bitmap there, load it by name without the extension and then
// measure, blit or hit-test it. The surfaces hold 16-bit pixels, so GetPixel gives colours with
// their low bits lost: 255 comes back as 0xF8 in red and blue and as 0xFC in green.
class SpriteTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on an
        // engine that did not start.
        ASSERT_TRUE(Start(GEngine::kRasterizer_Primary, 0));
        auto* files = new FileManagerList;
        files->Add(new DirectorySource(dir.Path()));
        engine->SetFileSystem(files);
    }

    // A picture file of the size, all one colour, with the top-left pixel given.
    void WritePicture(const char* name, int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t cornerR,
                      uint8_t cornerG, uint8_t cornerB)
    {
        RgbaImage image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.Set(x, y, r, g, b);
        // Set after the fill, or the loop would paint over it. A caller that wants a plain picture
        // passes the same colour twice.
        image.Set(0, 0, cornerR, cornerG, cornerB);
        dir.Write(std::string(name) + ".bmp", EncodeBmp24(image));
    }

    // GoogleTest builds a new fixture for each test, so pictures of the same name in two tests,
    // such as "icon", do not meet.
    TempDir dir;
};

TEST_F(SpriteTest, LoadByNameFindsOneSpriteAndLoadsOnDemand)
{
    WritePicture("Wall", 8, 4, 10, 20, 30, 10, 20, 30);
    ResourceHandle first = engine->LoadSprite("Wall", 0);
    // The other spelling must give the same handle, so names are matched without regard to case.
    ResourceHandle second = engine->LoadSprite("WALL", 0);
    EXPECT_EQ(first, second);
    Sprite* sprite = engine->GetSprite(first);
    EXPECT_FALSE(sprite->IsLoaded());
    WindowPoint size;
    // Asking for the size is what loads the picture: the return value is the height, 4, and the
    // width, 8, arrives in the point.
    EXPECT_EQ(engine->GetSpriteSize(first, &size), 4);
    EXPECT_EQ(size.x, 8);
    EXPECT_TRUE(sprite->IsLoaded());
    // Room for three characters and the terminator, so "Wall" is cut to "Wal" and still ends
    // properly.
    char name[4];
    engine->GetSpriteName(first, name, sizeof name);
    EXPECT_STREQ(name, "Wal");
    EXPECT_STREQ(sprite->TypeName(), "sprite");
    // Blank sprites are always new, locked once.
    ResourceHandle a = engine->CreateSprite("blank", 4, 4);
    ResourceHandle b = engine->CreateSprite("blank", 4, 4);
    EXPECT_NE(a, b);
    EXPECT_EQ(engine->GetSprite(a)->GetLockCount(), 1);
    // Unloading passes over locked sprites: the picture, which nothing holds, goes, while the
    // blank one with its lock count of 1 keeps its surface.
    engine->UnloadAllSprites();
    EXPECT_FALSE(sprite->IsLoaded());
    EXPECT_TRUE(engine->GetSprite(a)->IsLoaded());
}

TEST_F(SpriteTest, TransparencyAndHitTesting)
{
    // The two pictures are opposites: "keyed" has magenta only in its corner, "plain" has it
    // everywhere except there. Both are loaded with 1, yet just the first gets a key, so the
    // top-left pixel decides.
    WritePicture("keyed", 4, 4, 50, 60, 70, 248, 0, 248);
    WritePicture("plain", 4, 4, 248, 0, 248, 1, 2, 3);
    ResourceHandle keyed = engine->LoadSprite("keyed", 1);
    ResourceHandle plain = engine->LoadSprite("plain", 1);
    EXPECT_TRUE(engine->GetSprite(keyed)->GetSurface()->HasColorKey());
    EXPECT_TRUE(engine->GetSprite(keyed)->GetFlags() & Sprite::kFlag_Transparent);
    EXPECT_FALSE(engine->GetSprite(plain)->GetSurface()->HasColorKey());
    struct Case {
        ResourceHandle sprite;
        WindowPoint point;
        bool opaque;
    } cases[] = {
        {keyed, {0, 0}, false}, {keyed, {1, 1}, true}, {plain, {0, 0}, true},
        // Magenta without a key is still empty for hit testing.
        {plain, {2, 2}, false}, {plain, {4, 0}, false}, {plain, {-1, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine->SpriteHitTest(c.sprite, c.point), c.opaque) << c.point.x << "," << c.point.y;
    // Turning transparency off must clear both the surface's key and the sprite's flag, as loading
    // set both.
    engine->SetSpriteTransparent(keyed, 0);
    EXPECT_FALSE(engine->GetSprite(keyed)->GetSurface()->HasColorKey());
    EXPECT_FALSE(engine->GetSprite(keyed)->GetFlags() & Sprite::kFlag_Transparent);
}

TEST_F(SpriteTest, BlitsUseTheKeyAndClipAtEveryEdge)
{
    WritePicture("stamp", 4, 4, 255, 255, 255, 248, 0, 248);
    ResourceHandle stamp = engine->LoadSprite("stamp", 1);
    ResourceHandle target = engine->CreateSprite("target", 10, 10);
    engine->FillSprite(target, 0x0000FF, nullptr, 1.0f);  // red
    const uint32_t red = 0x0000F8;  // unpacked red 248
    const uint32_t white = 0xF8FCF8;
    struct Case {
        const char* name;
        WindowPoint at;
        WindowPoint inside;   // a pixel the stamp covers (white)
        WindowPoint keyed;    // the stamp's keyed corner, left red (or outside)
    } cases[] = {
        {"inside", {3, 3}, {5, 5}, {3, 3}},
        {"past the left and top", {-2, -2}, {0, 0}, {-2, -2}},
        {"past the right and bottom", {8, 8}, {9, 9}, {8, 8}},
    };
    // The target is filled again for each case so that white left by the stamp before cannot pass
    // for a new result. At (-2,-2) the target's (0,0) receives the stamp's (2,2); at (8,8) its
    // (9,9) receives the stamp's (1,1).
    for (const Case& c : cases) {
        engine->FillSprite(target, 0x0000FF, nullptr, 1.0f);
        engine->BlitSprite(target, stamp, &c.at, nullptr);
        Sprite* sprite = engine->GetSprite(target);
        EXPECT_EQ(sprite->GetSurface()->GetPixel(c.inside.x, c.inside.y), white) << c.name;
        // At (-2,-2) the keyed corner falls off the target, so there is no pixel to read.
        if (c.keyed.x >= 0) {
            EXPECT_EQ(sprite->GetSurface()->GetPixel(c.keyed.x, c.keyed.y), red) << c.name;
        }
    }
    engine->FillSprite(target, 0x0000FF, nullptr, 1.0f);
    // The target ends at 10 in both directions, so a stamp at (20,20) has no part to copy and the
    // fill must survive.
    WindowPoint far{20, 20};
    engine->BlitSprite(target, stamp, &far, nullptr);
    WindowRect part{2, 2, 4, 4};
    engine->BlitSprite(target, stamp, nullptr, &part);
    Sprite* sprite = engine->GetSprite(target);
    EXPECT_EQ(sprite->GetSurface()->GetPixel(2, 2), white) << "a rectangle without a point goes to its own place";
    EXPECT_EQ(sprite->GetSurface()->GetPixel(1, 1), red);
    EXPECT_EQ(sprite->GetSurface()->GetPixel(9, 9), red) << "wholly outside copies nothing";
}

TEST_F(SpriteTest, FrameTextAndPixelAccess)
{
    ResourceHandle sprite = engine->CreateSprite("frame", 10, 10);
    engine->FillSprite(sprite, 0, nullptr, 1.0f);
    engine->DrawSpriteFrame(sprite, 0xFFFFFF, nullptr);
    BitmapSurface* surface = engine->GetSprite(sprite)->GetSurface();
    // Runs along all four edges at once. The frame must lie just inside the sprite, at 0 and 9,
    // and be one pixel thick, which the zeros at (1,1) and (8,8) show.
    for (int i = 0; i < 10; ++i) {
        EXPECT_NE(surface->GetPixel(i, 0), 0u);
        EXPECT_NE(surface->GetPixel(i, 9), 0u);
        EXPECT_NE(surface->GetPixel(0, i), 0u);
        EXPECT_NE(surface->GetPixel(9, i), 0u);
    }
    EXPECT_EQ(surface->GetPixel(1, 1), 0u);
    EXPECT_EQ(surface->GetPixel(8, 8), 0u);

    int pitch = 0;
    // Locking the pixels adds a lock to the one CreateSprite left, so the count goes from 1 to 2,
    // and the unlock must bring it back to 1.
    auto* pixels = static_cast<uint16_t*>(engine->LockSpritePixels(sprite, &pitch));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pitch, surface->GetPitch());
    EXPECT_EQ(engine->GetSprite(sprite)->GetLockCount(), 2);
    // The pitch is in bytes but the pointer steps in 16-bit pixels, hence the halving; for a pitch
    // of 20, pixel (5,5) is at index 5 + 100 / 2 = 55. The value 0x07E0 sets the six green bits,
    // which unpack to 0xFC.
    pixels[5 + 5 * pitch / 2] = 0x07E0;
    engine->UnlockSpritePixels(sprite);
    EXPECT_EQ(engine->GetSprite(sprite)->GetLockCount(), 1);
    EXPECT_EQ(surface->GetPixel(5, 5), 0x00FC00u);

    ResourceHandle text = engine->CreateSprite("text", 100, 20);
    engine->FillSprite(text, 0, nullptr, 1.0f);
    EXPECT_EQ(engine->DrawSpriteText(text, "Hello", WindowPoint{2, 2}, 0xFFFFFF, 0xFF00FF), 0);
    BitmapSurface* ink = engine->GetSprite(text)->GetSurface();
    // Counts pixels that differ from the black fill, so the test needs no knowledge of the glyph
    // shapes.
    int inked = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            inked += ink->GetPixel(x, y) != 0;
    EXPECT_GT(inked, 20) << "the text leaves ink";
    EXPECT_EQ(ink->GetPixel(90, 18), 0u) << "nothing beyond the text";
}

TEST_F(SpriteTest, MemoryUsageCountsTheSurfaceExceptTheScreensOwn)
{
    ResourceHandle handle = engine->CreateSprite("memory", 100, 50);
    Sprite* sprite = engine->GetSprite(handle);
    uint32_t second = 0;
    // The return value covers the objects and the out parameter the surface's memory. A row of 100
    // pixels takes 200 bytes, so 50 rows give 10000 bytes plus the surface object.
    uint32_t main = sprite->MemoryUsage(&second);
    EXPECT_EQ(main, sizeof(Sprite) + sizeof(BitmapSurface));
    EXPECT_EQ(second, 200u * 50u + sizeof(BitmapSurface));
    engine->GetSprite(engine->mPrimarySprite)->MemoryUsage(&second);
    EXPECT_EQ(second, 0u);
    engine->GetSprite(engine->mScreenSprite)->MemoryUsage(&second);
    EXPECT_EQ(second, 0u) << "the back buffer counts only with the software rasteriser";
}

TEST_F(SpriteTest, PolySpriteDrawsItsSpriteOrItsFill)
{
    WritePicture("icon", 4, 4, 0, 255, 0, 0, 255, 0);
    ResourceHandle icon = engine->LoadSprite("icon", 0);
    engine->FillSprite(engine->mScreenSprite, 0, nullptr, 1.0f);
    PolySprite poly;
    WindowRect rect{0, 0, 4, 4};
    // The rectangle gives the size and the point the place, so the sprite covers 10 to 13 in both
    // directions and (12,12) is inside. The half-transparent red must not show through the green.
    poly.SetRect(WindowPoint{10, 10}, &rect, 0x80FF0000, icon, 1);
    poly.Draw(nullptr);
    BitmapSurface* screen = engine->GetSprite(engine->mScreenSprite)->GetSurface();
    EXPECT_EQ(screen->GetPixel(12, 12), 0x00FC00u) << "with both handles only the sprite";
    EXPECT_STREQ(poly.TypeName(), "polysprite");

    // The fill is tried under the software choice, and the earlier choice is put back before
    // anything else uses the engine. This colour has alpha in the top byte and red next, unlike
    // the FillSprite colours, which have red in the low byte.
    engine->mRasterizerChoice = GEngine::kRasterizer_Software;
    poly.SetRect(WindowPoint{20, 20}, &rect, 0x80FF0000, 0, 0);
    poly.Draw(nullptr);
    engine->mRasterizerChoice = GEngine::kRasterizer_Primary;
    // Red at alpha 128/255 over black: (255 x 127) >> 8 = 126, packed to 5 bits.
    EXPECT_EQ(screen->GetPixel(21, 21), 0x000078u);
    // The right and bottom edges are exclusive: a 4 by 4 rectangle at 20 ends at 23, so (24,24)
    // stays black.
    EXPECT_EQ(screen->GetPixel(24, 24), 0u);
    poly.SetRect(WindowPoint{0, 0}, nullptr, 0, 0, 0);
    EXPECT_EQ(poly.mRect.right, 0);
}

// Before the display makes its screen sprite, handle 0 is no sprite: a fill or a blit draws
// nothing, and the sprite that happens to hold the first slot is neither loaded nor drawn on.
TEST_F(SpriteTest, PolySpriteWithoutAScreenSpriteDrawsNothing)
{
    WritePicture("icon", 4, 4, 0, 255, 0, 0, 255, 0);
    ResourceHandle icon = engine->LoadSprite("icon", 0);
    const ResourceHandle screen = engine->mScreenSprite;
    engine->FillSprite(screen, 0, nullptr, 1.0f);
    // Takes the screen handle away while its surface lives on, so the test can afterwards look for
    // stray drawing on it.
    engine->mScreenSprite = 0;
    engine->mRasterizerChoice = GEngine::kRasterizer_Software;
    PolySprite poly;
    WindowRect rect{0, 0, 4, 4};
    // Handle 0 takes the fill path and the icon the blit path; neither may draw without a target.
    for (ResourceHandle sprite : {ResourceHandle(0), icon}) {
        poly.SetRect(WindowPoint{2, 2}, &rect, 0xFFFF0000, sprite, 0);
        poly.Draw(nullptr);
    }
    engine->mRasterizerChoice = GEngine::kRasterizer_Primary;
    // The handle must be back before the pixel is read. (3,3) lies within the rectangle placed at
    // (2,2), so any drawing would have coloured it.
    engine->mScreenSprite = screen;
    EXPECT_EQ(engine->GetSprite(screen)->GetSurface()->GetPixel(3, 3), 0u);
}

} // namespace
