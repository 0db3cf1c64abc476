/*
 * Loads BMP and TGA files through Texture and checks the levels, texels, fatal messages, saved
 * files, alpha conversions and engine handles that result. The fixture puts a stub engine, a fake
 * display and a file list over a temporary directory behind the EngineGlobals pointers, so a test
 * writes a file, names it without its extension and calls Load. Failures are seen as the text
 * CaptureFatal returns, with an empty text for success. Options set on mEngine must be in place
 * before the load they are meant for.
 */
#include "engine/Texture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/ColourFormat.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/Stream.h"
#include "engine/TextureSurface.h"
#include "platform/FakeDisplay.h"
#include "support/DirectorySource.h"
#include "support/EngineStub.h"
#include "support/FatalCapture.h"
#include "support/TempDir.h"
#include "tools/lib/ImageWriter.h"

namespace {

// Textures of a stub engine reading the files of a temporary directory.
class TextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These masks fix the texel layouts the tests compare with: in 565 the colour (248, 0,
        // 248) packs to 31 << 11 | 31, the 0xF81F expected by BmpTexturesAreNeverKeyed.
        EngineGlobals::mScreenMasks = kMasks565;
        EngineGlobals::mTextureMasks = kMasks4444;
        mEngine = std::make_unique<EngineStub>();
        mEngine->mDirectDraw = mFake.CreateObject(nullptr, nullptr);
        mEngine->mRasterizerChoice = GEngine::kRasterizer_Primary;
        EngineGlobals::mApplication = mEngine.get();
        auto* files = new FileManagerList;
        files->Add(new DirectorySource(mDir.Path()));
        EngineGlobals::mFileManagers = files;
    }
    void TearDown() override
    {
        // A test's local textures are gone by now, while mEngine lives until the fixture is
        // destroyed. The globals are cleared so that none keeps pointing at the list or the engine
        // afterwards.
        delete EngineGlobals::mFileManagers;
        EngineGlobals::mFileManagers = nullptr;
        EngineGlobals::mApplication = nullptr;
    }

    // A w x h image whose pixel (x, y) has red x, green y, blue 7 and alpha x + y.
    static RgbaImage Ramp(int w, int h)
    {
        RgbaImage image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.Set(x, y, static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, static_cast<uint8_t>(x + y));
        return image;
    }

    // The file kind decides the texture kind: the 24-bit BMP loads opaque and the 32-bit TGA loads
    // with alpha. The BMP leaves out the alpha of Ramp.
    void WriteBmp(const std::string& name, int w, int h) { mDir.Write(name + ".bmp", EncodeBmp24(Ramp(w, h))); }
    void WriteTga(const std::string& name, int w, int h) { mDir.Write(name + ".tga", EncodeTga32(Ramp(w, h))); }

    // Loads the named texture, returning the fatal text ("" when none).
    std::string LoadFatal(Texture& texture)
    {
        return CaptureFatal([&] { texture.Load(); });
    }

    static std::string LevelSizes(Texture& t)
    {
        std::string out;
        for (int i = 0; i < t.GetLevelCount(); ++i) {
            const TextureSurfaceBase* level = t.GetLevel(i);
            out += (i ? " " : "") + std::to_string(level->GetWidth()) + "x" + std::to_string(level->GetHeight());
        }
        return out;
    }

    // Members are destroyed from the last to the first, so the engine goes before the fake display
    // whose object it holds and before the directory.
    FakeDisplaySystem mFake;
    TempDir mDir;
    std::unique_ptr<EngineStub> mEngine;
};

// BMP levels halve until a side is 8 or there are four: 128x64 goes down to 16x8 and 256x256 stops
// at 32x32. TGA files and the software rasterizer get one level. Low resolution drops the first
// level of 256x256 but changes none of the 64x64, 128x64 and 256x8 cases. A square side worked
// out: 256x64 has min 6 and d 2, so 2^(6 + 3 / 2) = 128.
TEST_F(TextureTest, LevelsFollowTheSizeAndTheDevice)
{
    struct Case {
        int w, h;
        bool tga, software, square, lowRes;
        const char* levels;
    } cases[] = {
        {128, 64, false, false, false, false, "128x64 64x32 32x16 16x8"},
        {256, 256, false, false, false, false, "256x256 128x128 64x64 32x32"},
        {16, 16, false, false, false, false, "16x16 8x8"},
        {8, 8, false, false, false, false, "8x8"},
        {32, 8, false, false, false, false, "32x8"},
        {64, 16, false, false, false, false, "64x16 32x8"},
        {256, 256, false, false, false, true, "128x128 64x64 32x32"},
        {64, 64, false, false, false, true, "64x64 32x32 16x16 8x8"},
        {128, 64, false, false, false, true, "128x64 64x32 32x16 16x8"},
        {256, 8, false, false, false, true, "256x8"},
        {16, 16, true, false, false, false, "16x16"},
        {16, 16, true, true, false, false, "16x16"},
        // Square devices: sides 2^(min + (d + 1) / 2), at least 8.
        {256, 64, false, true, false, false, "128x128"},
        {128, 8, false, true, false, false, "32x32"},
        {256, 128, false, false, true, false, "256x256 128x128 64x64 32x32"},
        {8, 32, true, false, true, false, "16x16"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "t" + std::to_string(n++);
        c.tga ? WriteTga(name, c.w, c.h) : WriteBmp(name, c.w, c.h);
        mEngine->mRasterizerChoice = c.software ? GEngine::kRasterizer_Software : GEngine::kRasterizer_Primary;
        mEngine->mSquareTextures = c.square;
        mEngine->mLowResTextures = c.lowRes;
        Texture texture(name.c_str());
        ASSERT_EQ(LoadFatal(texture), "") << name;
        EXPECT_EQ(LevelSizes(texture), c.levels) << c.w << "x" << c.h;
        // An index past the count selects the last level.
        EXPECT_EQ(texture.GetLevel(7), texture.GetLevel(texture.GetLevelCount() - 1));
    }
}

TEST_F(TextureTest, SizeRulesAreFatal)
{
    const std::string pow2 = "Texture bad is not a power of 2";
    const std::string range = "Texture bad is an invalid size.  Must be between 8 and 256";
    // 9x9 lies inside the range and fails only on the power of two, while 512x512 is a power of
    // two and fails only on the range. An empty text stands for the reader's own error.
    struct Case {
        int w, h;
        bool tga;
        std::string text;
    } cases[] = {
        {96, 64, false, pow2}, {4, 4, true, range}, {9, 9, false, pow2}, {512, 512, false, range}, {8, 300, true, ""},
    };
    for (const Case& c : cases) {
        // The cases share one name, so a file of the other kind left by the case before could be
        // loaded instead of this one.
        std::filesystem::remove(mDir / "bad.bmp");
        std::filesystem::remove(mDir / "bad.tga");
        c.tga ? WriteTga("bad", c.w, c.h) : WriteBmp("bad", c.w, c.h);
        Texture texture("bad");
        const std::string text = LoadFatal(texture);
        // A TGA side past 256 is refused by the reader itself.
        EXPECT_EQ(text, c.text.empty() ? "Error reading bad.tga" : c.text) << c.w << "x" << c.h;
    }
    // Create checks the power of two first.
    Texture created("bad");
    EXPECT_EQ(CaptureFatal([&] { created.Create(96, 4, 0); }), pow2);
    EXPECT_EQ(CaptureFatal([&] { created.Create(4, 4, 0); }), range);
    EXPECT_EQ(CaptureFatal([&] { created.Create(64, 32, 1); }), "");
    EXPECT_EQ(LevelSizes(created), "64x32");
}

TEST_F(TextureTest, FilesWrittenByPythonLoadWithTheirTexels)
{
    // Rows go bottom up and colours blue first in both files. A BMP row is 16 * 3 = 48 bytes, a
    // multiple of four, so the script needs no padding. Its px formula must stay the same as the
    // one in the loop below.
    const std::string script = mDir.Write("write.py", R"(import struct, sys
d = sys.argv[1]
w, h = 16, 8
px = lambda x, y: (x * 16, y * 32, 200, (x * 17) & 255)
rows = [b''.join(bytes((px(x, y)[2], px(x, y)[1], px(x, y)[0])) for x in range(w)) for y in range(h)]
bmp = b''.join(rows[::-1])
open(d + '/py.bmp', 'wb').write(b'BM' + struct.pack('<IHHI', 54 + len(bmp), 0, 0, 54) +
    struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(bmp), 0, 0, 0, 0) + bmp)
tga = b''.join(bytes((px(x, y)[2], px(x, y)[1], px(x, y)[0], px(x, y)[3])) for y in reversed(range(h)) for x in range(w))
open(d + '/pyt.tga', 'wb').write(struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, w, h, 32, 8) + tga)
)");
    ASSERT_EQ(std::system(("python3 '" + script + "' '" + mDir.Path().string() + "'").c_str()), 0);
    const ColourFormat display = ColourFormat::Display();
    const ColourFormat alpha = ColourFormat::AlphaTexture();
    Texture bmp("py");
    ASSERT_EQ(LoadFatal(bmp), "");
    Texture tga("pyt");
    ASSERT_EQ(LoadFatal(tga), "");
    TextureSurfaceBase* b = bmp.GetLevel(0);
    TextureSurfaceBase* t = tga.GetLevel(0);
    ASSERT_FALSE(b->IsAlpha());
    ASSERT_TRUE(t->IsAlpha());
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            const uint32_t r = x * 16, g = y * 32, bl = 200, a = (x * 17) & 255;
            EXPECT_EQ(b->Texels()[y * 16 + x], display.Pack(r, g, bl)) << x << "," << y;
            EXPECT_EQ(t->Texels()[y * 16 + x], alpha.Pack(r, g, bl, a)) << x << "," << y;
        }
    }
}

TEST_F(TextureTest, MalformedTgaFilesAreReadErrors)
{
    // Offsets in the TGA header: 2 is the image type, 5 the colour map length, 12 and 14 the
    // sides, low byte first, and 16 the bits per pixel. Bytes 0x00, 0x01 make a height of 256, for
    // which the file holds just 8 rows. Sides of 2 are refused by the reader, unlike the 4x4 file
    // of SizeRulesAreFatal, which gets as far as the size rule.
    std::vector<uint8_t> good = EncodeTga32(Ramp(8, 8));
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    } cases[] = {
        {"header cut", [](std::vector<uint8_t>& f) { f.resize(10); }},
        {"rows cut", [](std::vector<uint8_t>& f) { f.resize(f.size() - 5); }},
        {"compressed", [](std::vector<uint8_t>& f) { f[2] = 10; }},
        {"colour mapped", [](std::vector<uint8_t>& f) { f[2] = 1; }},
        {"colour map length", [](std::vector<uint8_t>& f) { f[5] = 1; }},
        {"24 bits", [](std::vector<uint8_t>& f) { f[16] = 24; }},
        {"huge width", [](std::vector<uint8_t>& f) { f[12] = 0xFF, f[13] = 0xFF; }},
        {"huge height", [](std::vector<uint8_t>& f) { f[14] = 0x00, f[15] = 0x01; }},
        {"sides 2", [](std::vector<uint8_t>& f) { f[12] = 2, f[14] = 2; }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = good;
        c.spoil(file);
        mDir.Write("broken.tga", file);
        Texture texture("broken");
        EXPECT_EQ(LoadFatal(texture), "Error reading broken.tga") << c.what;
        EXPECT_EQ(texture.GetLevelCount(), 0) << c.what;
    }
}

// The BMP decoder is the bitmap surfaces' one: what it refuses there, a texture refuses too.
TEST_F(TextureTest, MalformedBmpFilesAreReadErrors)
{
    // Offsets in the BMP file: 18 to 21 hold the width, 22 to 25 the height, 28 the bits per pixel
    // and 30 the compression; the pixels start at 54. F8 FF FF FF is a height of -8, the mark of a
    // top-down image. With 8 bits the 100 bytes left after the headers are too few for a palette
    // of 256 four-byte entries.
    const std::vector<uint8_t> good = EncodeBmp24(Ramp(8, 8));
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    } cases[] = {
        {"file header cut", [](std::vector<uint8_t>& f) { f.resize(10); }},
        {"info header cut", [](std::vector<uint8_t>& f) { f.resize(40); }},
        {"rows cut", [](std::vector<uint8_t>& f) { f.resize(f.size() - 1); }},
        {"signature", [](std::vector<uint8_t>& f) { f[0] = 'X'; }},
        {"compressed", [](std::vector<uint8_t>& f) { f[30] = 1; }},
        {"16 bits", [](std::vector<uint8_t>& f) { f[28] = 16; }},
        {"top-down", [](std::vector<uint8_t>& f) { f[25] = 0xFF, f[24] = 0xFF, f[23] = 0xFF, f[22] = 0xF8; }},
        {"huge width", [](std::vector<uint8_t>& f) { f[21] = 0x7F; }},
        {"8 bits, palette past the end", [](std::vector<uint8_t>& f) { f[28] = 8, f.resize(54 + 100); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = good;
        c.spoil(file);
        mDir.Write("broken.bmp", file);
        Texture texture("broken");
        EXPECT_EQ(LoadFatal(texture), "Error reading broken.bmp") << c.what;
        EXPECT_EQ(texture.GetLevelCount(), 0) << c.what;
    }
}

// Opaque levels are written by the bitmap surfaces' BMP writer; alpha levels are not written.
TEST_F(TextureTest, OpaqueLevelsSaveAsBmpFilesThatReadBackEqual)
{
    WriteBmp("ramp", 32, 16);
    WriteTga("glass", 8, 8);
    Texture ramp("ramp");
    ASSERT_EQ(LoadFatal(ramp), "");
    TextureSurfaceBase* level = ramp.GetLevel(1);
    ASSERT_EQ(level->GetWidth(), 16);
    const std::string path = mDir.Path().string() + "/saved.bmp";
    ASSERT_EQ(level->Save(path.c_str()), 1);
    EXPECT_EQ(ReadWholeFile(path).size(), 54u + 8u * 48u) << "16 x 8 texels, rows of 48 bytes";
    // The file was saved into the fixture's directory, so its bare name finds it. Expanding 565
    // texels to 24 bits and packing them again must give the same value.
    Texture saved("saved");
    ASSERT_EQ(LoadFatal(saved), "");
    TextureSurfaceBase* again = saved.GetLevel(0);
    ASSERT_EQ(again->GetWidth(), 16);
    ASSERT_EQ(again->GetHeight(), 8);
    for (int i = 0; i < 16 * 8; ++i)
        EXPECT_EQ(again->Texels()[i], level->Texels()[i]) << i;
    EXPECT_EQ(level->Save((mDir.Path().string() + "/no/such/folder/x.bmp").c_str()), 0);

    Texture glass("glass");
    ASSERT_EQ(LoadFatal(glass), "");
    EXPECT_EQ(glass.GetLevel(0)->Save((mDir.Path().string() + "/glass.bmp").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(mDir.Path() / "glass.bmp"));
}

TEST_F(TextureTest, MissingFilesAndTheFallback)
{
    // One texture serves all the loads, since a failed one can be tried again. The text shows how
    // far the search went: without the flag it ends at nothing.tga, with it at default.bmp, and
    // once that file exists the load succeeds and sets mResourceMissing.
    Texture texture("nothing");
    mEngine->mDebugFlags = 0;
    EXPECT_EQ(LoadFatal(texture), "Error opening nothing.tga");
    mEngine->mDebugFlags = GEngine::kDebugFlag_MissingFileFallback;
    EXPECT_EQ(LoadFatal(texture), "Error opening default.bmp");
    WriteBmp("default", 8, 8);
    EXPECT_EQ(LoadFatal(texture), "");
    EXPECT_EQ(mEngine->mResourceMissing, 1);
    EXPECT_EQ(LevelSizes(texture), "8x8");
}

TEST_F(TextureTest, BmpTexturesAreNeverKeyed)
{
    RgbaImage image(8, 8);
    // The texel has the colour that EngineTextureHandles uses as its key, yet the loaded surface
    // must report no key.
    image.Set(0, 0, 248, 0, 248);
    mDir.Write("magenta.bmp", EncodeBmp24(image));
    Texture texture("magenta");
    ASSERT_EQ(LoadFatal(texture), "");
    EXPECT_FALSE(texture.GetLevel(0)->HasColorKey());
    EXPECT_EQ(texture.GetLevel(0)->Texels()[0], 0xF81F);
}

TEST_F(TextureTest, AlphaConversionsAndMemoryUse)
{
    RgbaImage image(8, 8);
    image.Set(0, 0, 200, 100, 50);
    mDir.Write("conv.bmp", EncodeBmp24(image));
    const ColourFormat display = ColourFormat::Display();
    // Packing into 565 drops low bits, so the expected values are worked out from the channels as
    // they come back from a display texel.
    const uint32_t r = display.Red(display.Pack(200, 100, 50)), g = display.Green(display.Pack(200, 100, 50)),
                   b = display.Blue(display.Pack(200, 100, 50));
    const ColourFormat alpha = ColourFormat::AlphaTexture();

    Texture darken("conv");
    darken.MakeDarkenAlpha();
    EXPECT_TRUE(darken.GetLevel(0)->IsAlpha());
    EXPECT_EQ(darken.GetLevelCount(), 1);
    // Red plays no part here: before rounding, green 100 and blue 50 give 255 - 75 = 180.
    EXPECT_EQ(darken.GetLevel(0)->Texels()[0], alpha.Pack(0, 0, 0, 255 - (g + b) / 2));

    Texture luminance("conv");
    luminance.MakeLuminanceAlpha();
    // The colour is kept and its weighted brightness becomes alpha: before rounding, (6000 + 5900
    // + 550) / 100 = 124.
    EXPECT_EQ(luminance.GetLevel(0)->Texels()[0], alpha.Pack(r, g, b, (30 * r + 59 * g + 11 * b) / 100));

    Texture idle("conv");
    uint32_t surfaces = 99;
    EXPECT_EQ(idle.MemoryUsage(&surfaces), sizeof(Texture));
    EXPECT_EQ(surfaces, 0u);
    idle.Load();
    EXPECT_EQ(idle.GetLevelCount(), 1);
    EXPECT_EQ(idle.MemoryUsage(&surfaces), sizeof(Texture) + 4);
    // Eight rows of 8 two-byte texels take 16 bytes each; the surface object is added on top.
    EXPECT_EQ(surfaces, 8u * 16u + sizeof(TextureSurface));
}

TEST_F(TextureTest, EngineTextureHandles)
{
    WriteBmp("wall", 16, 16);
    const ResourceHandle wall = mEngine->LoadTexture("wall", 0);
    EXPECT_EQ(mEngine->LoadTexture("WALL", 1), wall);
    EXPECT_TRUE(mEngine->GetTexture(wall)->IsLoaded());
    const ResourceHandle blank = mEngine->CreateTexture("blank", 32, 32);
    EXPECT_NE(blank, wall);
    // A created texture starts with one lock. UnloadAllTextures at the end of the test leaves it
    // loaded and drops wall.
    EXPECT_EQ(mEngine->GetTexture(blank)->GetLockCount(), 1);
    char name[8];
    mEngine->GetTextureName(wall, name, sizeof name);
    EXPECT_STREQ(name, "wall");
    const WindowPoint at{4, 4};
    mEngine->BlitTexture(blank, wall, &at, nullptr);
    Texture* b = mEngine->GetTexture(blank);
    EXPECT_EQ(b->GetLevel(0)->Texels()[4 * 32 + 4], mEngine->GetTexture(wall)->GetLevel(0)->Texels()[0]);
    EXPECT_EQ(mEngine->GetTexture(wall)->GetLevelCount(), 1);
    // A keyed stretch leaves the destination where the source shows its key.
    TextureSurfaceBase* source = mEngine->GetTexture(wall)->GetLevel(0);
    source->Texels()[0] = ColourFormat::Display().Pack(248, 0, 248);
    source->EnableColorKey(1);
    const WindowRect whole{0, 0, 32, 32};
    std::fill(b->GetLevel(0)->Texels(), b->GetLevel(0)->Texels() + 32 * 32, 0x5555);
    mEngine->StretchBlitTexture(blank, wall, &whole, nullptr);
    EXPECT_EQ(b->GetLevel(0)->Texels()[0], 0x5555);
    // 16 texels stretched over 32 double each one, so column 16 of the target comes from column 8
    // of the source. The next check makes sure that texel is not the key colour itself.
    EXPECT_EQ(b->GetLevel(0)->Texels()[16], source->Texels()[8]);
    EXPECT_NE(source->Texels()[8], source->Texels()[0]);
    mEngine->UnloadAllTextures();
    EXPECT_FALSE(mEngine->GetTexture(wall)->IsLoaded());
    EXPECT_TRUE(b->IsLoaded());
}

} // namespace
