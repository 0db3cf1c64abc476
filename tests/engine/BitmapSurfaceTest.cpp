// Bitmap surfaces: BMP files read (ours and an independent writer's, well-formed and damaged),
// written, filled, added, keyed and read pixel by pixel; loading by name with the fallback file.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/BitmapSurface.h"
#include "engine/ByteOrder.h"
#include "engine/FileManager.h"
#include "engine/Stream.h"
#include "support/DirectorySource.h"
#include "support/DisplayFixture.h"
#include "support/FatalCapture.h"
#include "support/TempDir.h"
#include "tools/lib/ImageWriter.h"

namespace {

// The 16-bit pixel as 5 bits of red, 6 of green and 5 of blue, with the low bits dropped.
// Pack(200, 55, 7) is 25, 13 and 0, which gives 0xC9A0.
uint16_t Pack(int r, int g, int b) { return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }

// A 24-bit picture whose pixel (x, y) is red 10x+1, green 20y+2, blue x+y+3 (top-left
// overridable).
RgbaImage Gradient(int width, int height)
{
    // The casts wrap at 256, so the very wide pictures made for the refusal cases repeat their
    // colours; only their size matters there.
    RgbaImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.Set(x, y, static_cast<uint8_t>(10 * x + 1), static_cast<uint8_t>(20 * y + 2),
                      static_cast<uint8_t>(x + y + 3));
    return image;
}

// An 8-bit picture in which palette entry i is red i, green 255 - i, blue 7. The top-left pixel
// has the given index and the others index 1, so a wrong palette lookup shows in the colour.
// coloursUsed goes into the header, where 0 stands for all 256.
std::vector<uint8_t> Bmp8(int width, int height, uint32_t coloursUsed, uint8_t index)
{
    std::vector<uint32_t> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[i] = static_cast<uint32_t>(i) << 16 | (255 - i) << 8 | 7;
    std::vector<uint8_t> indices(static_cast<size_t>(width) * height, 1);
    indices[0] = index;
    return EncodeBmp8(width, height, palette, indices, coloursUsed);
}

// Overwrites one header field of 2 or 4 bytes. The file is taken by value, so one good file can
// serve as the base of many damaged ones.
std::vector<uint8_t> Edited(std::vector<uint8_t> bytes, size_t offset, uint32_t value, int size)
{
    if (size == 2)
        PutU16(bytes.data() + offset, static_cast<uint16_t>(value));
    else
        PutU32(bytes.data() + offset, value);
    return bytes;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

// Reads files from memory into surfaces and looks at their raw 16-bit pixels. The display is
// started first, and if that fails the test body does not run.
class BitmapSurfaceTest : public DisplayFixture {
protected:
    void SetUp() override
    {
        DisplayFixture::SetUp();
        ASSERT_TRUE(Start(GEngine::kRasterizer_Primary, 0));
    }

    int Read(BitmapSurface& surface, const std::vector<uint8_t>& bytes)
    {
        // The stream works directly on the vector's bytes, which outlive it. The const_cast only
        // satisfies SetBuffer's parameter; the stream is opened for reading.
        MemoryStream stream;
        stream.SetBuffer(const_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), false, kStreamMode_Read);
        return surface.ReadBMP(&stream);
    }

    // The raw 16-bit pixel, without the unpacking GetPixel does. There is no range check, so x and
    // y must lie on the surface.
    uint16_t Pixel(BitmapSurface& surface, int x, int y)
    {
        auto* memory = static_cast<uint8_t*>(surface.Lock());
        // The pitch counts bytes and may exceed twice the width, so the row is found in bytes
        // before x counts in pixels.
        uint16_t pixel = reinterpret_cast<uint16_t*>(memory + y * surface.GetPitch())[x];
        surface.Unlock();
        return pixel;
    }
};

TEST_F(BitmapSurfaceTest, WellFormedFilesLoadWithTheirPixels)
{
    // The top-left pixel decides the colour key after packing to 16 bits. Red and blue of 248 and
    // 255 both shift down to 31 and give 0xF81F, so both are keys; 240 gives 30 and is an ordinary
    // colour.
    RgbaImage magenta = Gradient(4, 3);
    magenta.Set(0, 0, 248, 0, 248);
    RgbaImage brightMagenta = Gradient(4, 3);
    brightMagenta.Set(0, 0, 255, 0, 255);
    RgbaImage nearMagenta = Gradient(4, 3);
    nearMagenta.Set(0, 0, 240, 0, 248);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int width;
        int height;
        // Both corners are checked because BMP rows are stored bottom-up, so a flipped picture
        // would fail. For the 3 x 2 gradient the bottom right is (2, 1): red 21, green 22, blue 6.
        uint16_t topLeft;
        uint16_t bottomRight;
        bool keyed;
    } cases[] = {
        {"24-bit width 3 (rows of 12 bytes)", EncodeBmp24(Gradient(3, 2)), 3, 2, Pack(1, 2, 3), Pack(21, 22, 6), false},
        {"24-bit width 5", EncodeBmp24(Gradient(5, 4)), 5, 4, Pack(1, 2, 3), Pack(41, 62, 10), false},
        {"24-bit one pixel", EncodeBmp24(Gradient(1, 1)), 1, 1, Pack(1, 2, 3), Pack(1, 2, 3), false},
        {"8-bit, colours used 0", Bmp8(5, 2, 0, 200), 5, 2, Pack(200, 55, 7), Pack(1, 254, 7), false},
        {"8-bit, colours used 16", Bmp8(6, 3, 16, 9), 6, 3, Pack(9, 246, 7), Pack(1, 254, 7), false},
        {"8-bit, index past colours used", Bmp8(6, 3, 16, 20), 6, 3, Pack(0, 255, 7), Pack(1, 254, 7), false},
        {"magenta corner", EncodeBmp24(magenta), 4, 3, 0xF81F, Pack(31, 42, 8), true},
        {"bright magenta corner", EncodeBmp24(brightMagenta), 4, 3, 0xF81F, Pack(31, 42, 8), true},
        {"near magenta corner", EncodeBmp24(nearMagenta), 4, 3, Pack(240, 0, 248), Pack(31, 42, 8), false},
    };
    for (const Case& c : cases) {
        BitmapSurface surface;
        ASSERT_EQ(Read(surface, c.bytes), 1) << c.name;
        EXPECT_EQ(surface.GetWidth(), c.width) << c.name;
        EXPECT_EQ(surface.GetHeight(), c.height) << c.name;
        EXPECT_EQ(Pixel(surface, 0, 0), c.topLeft) << c.name;
        EXPECT_EQ(Pixel(surface, c.width - 1, c.height - 1), c.bottomRight) << c.name;
        EXPECT_EQ(surface.HasColorKey(), c.keyed) << c.name;
        if (c.keyed) {
            // The key is reported as unpacked from 16 bits, so a corner of 255 also reads back as
            // 248, or F8.
            EXPECT_EQ(surface.GetColorKey(), 0xF800F8u) << c.name;
        }
    }
}

TEST_F(BitmapSurfaceTest, DamagedFilesAreRefused)
{
    // Offsets in the cases follow the BMP layout: width at 18, height at 22, planes at 26, bits
    // per pixel at 28, compression at 30, colours used at 46, and palette or rows from 54.
    const std::vector<uint8_t> good24 = EncodeBmp24(Gradient(5, 4));
    // Rows are padded to 4 bytes, here 5 pixels to 8, so cutting 3 bytes off the end takes only
    // padding and must still be refused. A count of 0x40000000 colours times 4 bytes would wrap to
    // 0 in 32 bits, so a size check must not multiply that way.
    const std::vector<uint8_t> good8 = Bmp8(5, 4, 0, 3);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"file header cut", Cut(good24, 10)},
        {"info header cut", Cut(good24, 40)},
        {"signature", Edited(good24, 0, 0x5842, 2)},
        {"info header size", Edited(good24, 14, 108, 4)},
        {"planes", Edited(good24, 26, 2, 2)},
        {"16 bits per pixel", Edited(good24, 28, 16, 2)},
        {"compressed", Edited(good24, 30, 1, 4)},
        {"top-down height", Edited(good24, 22, static_cast<uint32_t>(-4), 4)},
        {"zero width", Edited(good24, 18, 0, 4)},
        {"last row cut short", Cut(good24, good24.size() - 1)},
        {"no rows at all", Cut(good24, 54)},
        {"palette past the end", Cut(good8, 54 + 500)},
        {"rows past the end", Cut(good8, good8.size() - 3)},
        {"colours used above 256", Edited(good8, 46, 300, 4)},
        {"colours used huge", Edited(good8, 46, 0x40000000, 4)},
        {"huge width", Edited(good24, 18, 0x7FFFFFFF, 4)},
        {"huge height", Edited(good24, 22, 0x7FFFFFFF, 4)},
        {"huge both", Edited(Edited(good24, 18, 100000, 4), 22, 100000, 4)},
        // Every row present, but wider than a surface's 16-bit pitch holds.
        {"40000 wide", EncodeBmp24(Gradient(40000, 1))},
        // Every row present, but wider or taller than the display's largest surface.
        {"16385 wide", EncodeBmp24(Gradient(16385, 1))},
        {"20000 wide", EncodeBmp24(Gradient(20000, 1))},
        {"16385 high", Bmp8(1, 16385, 0, 3)},
    };
    for (const Case& c : cases) {
        BitmapSurface surface;
        EXPECT_EQ(Read(surface, c.bytes), 0) << c.name;
        // A refused file must not leave a half-filled surface behind.
        EXPECT_EQ(surface.GetDisplaySurface(), nullptr) << c.name;
    }
}

// Files written by an independent writer (python3's struct module), read by ours.
TEST_F(BitmapSurfaceTest, FilesOfAnIndependentWriterLoad)
{
    TempDir dir;
    // The script takes rows top first and stores them bottom-up, padded to 4 bytes, with colours
    // in blue, green, red order. height_field replaces the height in the header without changing
    // the rows, which is how the top-down file is made.
    std::string script = dir.Write("write.py", R"PY(
import struct, sys
def bmp(path, width, height, bits, palette, rows, colours_used=0, height_field=None):
    row_size = ((bits * width + 31) // 32) * 4
    data = b''.join(r + b'\0' * (row_size - len(r)) for r in reversed(rows))
    pal = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in palette)
    info = struct.pack('<IiiHHIIiiII', 40, width, height if height_field is None else height_field,
                       1, bits, 0, len(data), 2835, 2835, colours_used, 0)
    head = struct.pack('<2sIHHI', b'BM', 54 + len(pal) + len(data), 0, 0, 54 + len(pal))
    open(path, 'wb').write(head + info + pal + data)
d = sys.argv[1]
px = lambda r, g, b: bytes([b, g, r])
bmp(d + '/odd24.bmp', 7, 3, 24, [], [b''.join(px(30 * x, 40 * y, 200) for x in range(7)) for y in range(3)])
bmp(d + '/key24.bmp', 2, 2, 24, [], [px(248, 0, 248) + px(1, 2, 3), px(9, 9, 9) + px(8, 8, 8)])
bmp(d + '/pal8.bmp', 3, 2, 8, [(255, 0, 0), (0, 255, 0), (0, 0, 255)], [bytes([0, 1, 2]), bytes([2, 2, 7])], 3)
bmp(d + '/down24.bmp', 2, 2, 24, [], [px(1, 1, 1) * 2, px(2, 2, 2) * 2], 0, -2)
)PY");
    // Needs python3 on the path; a script that fails ends the test here instead of leaving files
    // missing.
    ASSERT_EQ(std::system(("python3 " + script + " " + dir.Path().string()).c_str()), 0);
    auto load = [&](const char* name, BitmapSurface& surface) {
        std::vector<uint8_t> bytes = ReadWholeFile(dir / name);
        return Read(surface, bytes);
    };
    BitmapSurface odd;
    ASSERT_EQ(load("odd24.bmp", odd), 1);
    // The last pixel of the top-first rows: 30 x 6 = 180 and 40 x 2 = 80. Seven pixels take 21
    // bytes, so each row carries 3 bytes of padding.
    EXPECT_EQ(Pixel(odd, 6, 2), Pack(180, 80, 200));
    EXPECT_FALSE(odd.HasColorKey());
    BitmapSurface keyed;
    ASSERT_EQ(load("key24.bmp", keyed), 1);
    EXPECT_TRUE(keyed.HasColorKey());
    EXPECT_EQ(Pixel(keyed, 1, 0), Pack(1, 2, 3));
    BitmapSurface palette;
    ASSERT_EQ(load("pal8.bmp", palette), 1);
    EXPECT_EQ(Pixel(palette, 1, 0), Pack(0, 255, 0));
    EXPECT_EQ(Pixel(palette, 2, 1), Pack(255, 0, 0)) << "index 7 is past the 3 colours used";
    BitmapSurface topDown;
    // A height of -2 marks rows stored from the top down, which the reader refuses even though the
    // data is complete.
    EXPECT_EQ(load("down24.bmp", topDown), 0);
}

TEST_F(BitmapSurfaceTest, WrittenFilesReadBackAndHaveTheirSize)
{
    BitmapSurface surface;
    ASSERT_EQ(surface.Create(10, 2), 1);
    surface.FillRect(0x00FF00, nullptr, 1.0f);
    // One pixel, the bottom right: right and bottom are one past the last column and row.
    WindowRect corner{9, 1, 10, 2};
    // Fill colours hold red in the lowest byte, so 0x0000FF is red and reads back below as
    // Pack(255, 0, 0).
    surface.FillRect(0x0000FF, &corner, 1.0f);
    TempDir dir;
    ASSERT_EQ(surface.Save((dir / "out.bmp").c_str()), 1);
    std::vector<uint8_t> bytes = ReadWholeFile(dir / "out.bmp");
    // Ten pixels take 30 bytes, padded to 32 per row.
    EXPECT_EQ(bytes.size(), 118u) << "54 + 2 x 32";
    BitmapSurface again;
    ASSERT_EQ(Read(again, bytes), 1);
    EXPECT_EQ(Pixel(again, 0, 0), Pack(0, 255, 0));
    EXPECT_EQ(Pixel(again, 9, 1), Pack(255, 0, 0));
    // Saving into a folder that does not exist is reported by the return value and is not fatal,
    // unlike a failed Load.
    EXPECT_EQ(surface.Save((dir / "no/such/folder/out.bmp").c_str()), 0);
}

TEST_F(BitmapSurfaceTest, PixelsFillsAndAdds)
{
    BitmapSurface surface;
    ASSERT_EQ(surface.Create(4, 4), 1);
    surface.FillRect(0xC8C8C8, nullptr, 1.0f);  // 200 in every channel
    // Reads off the surface answer 0; x = 4 is the first column past the right edge.
    EXPECT_EQ(surface.GetPixel(4, 0), 0u);
    EXPECT_EQ(surface.GetPixel(0, -1), 0u);
    uint32_t grey = surface.GetPixel(0, 0);
    EXPECT_EQ(grey, 0xC8C8C8u) << "200 packs to 5 and 6 bits and unpacks to 200 again";
    WindowRect half{0, 0, 2, 4};
    // Blends halfway to black over the two left columns only. The 100 that results keeps 96 in 5
    // bits and 100 in 6 bits, hence 0x60 and 0x64.
    surface.FillRect(0x000000, &half, 0.5f);
    EXPECT_EQ(surface.GetPixel(0, 0), 0x606460u) << "(200 x 128) >> 8 = 100, then 5 and 6 bits";
    EXPECT_EQ(surface.GetPixel(3, 0), grey);
    WindowRect outside{10, 10, 20, 20};
    // A rectangle wholly off the surface must draw nothing.
    surface.FillRect(0xFFFFFF, &outside, 1.0f);
    EXPECT_EQ(surface.GetPixel(3, 3), grey);

    BitmapSurface other;
    ASSERT_EQ(other.Create(4, 4), 1);
    other.FillRect(0x808080, nullptr, 1.0f);
    // Adds channel by channel. 200 + 128 clamps to 255, which is stored as 248 or, in green, 252;
    // the darkened half gives 96 + 128 = 224 and 100 + 128 = 228.
    surface.AddSurface(&other);
    EXPECT_EQ(surface.GetPixel(3, 3), 0xF8FCF8u) << "sums clamp at 255";
    EXPECT_EQ(surface.GetPixel(0, 0), 0xE0E4E0u);
}

TEST_F(BitmapSurfaceTest, LoadFallsBackToTheDefaultPictureOrFails)
{
    TempDir dir;
    dir.Write("Good.bmp", EncodeBmp24(Gradient(3, 3)));
    // The whole file has 54 + 3 x 12 = 90 bytes, so 60 leaves the headers and part of one row.
    dir.Write("broken.bmp", Cut(EncodeBmp24(Gradient(3, 3)), 60));

    // 16384 is the widest that still loads; one pixel more is among the refused files above.
    dir.Write("widest.bmp", EncodeBmp24(Gradient(16384, 1)));
    dir.Write("wide.bmp", EncodeBmp24(Gradient(20000, 1)));
    auto* files = new FileManagerList;
    files->Add(new DirectorySource(dir.Path()));
    engine->SetFileSystem(files);

    BitmapSurface good;
    EXPECT_EQ(good.Load("Good"), 1);
    EXPECT_EQ(good.GetWidth(), 3);
    BitmapSurface widest;
    EXPECT_EQ(widest.Load("widest"), 1);
    EXPECT_EQ(widest.GetWidth(), 16384);
    // A file that exists but cannot be read is fatal under its own name. Load adds the extension
    // itself.
    for (const char* name : {"broken", "wide"}) {
        EXPECT_EQ(CaptureFatal([&] {
                      BitmapSurface broken;
                      broken.Load(name);
                  }),
                  std::string("Error reading ") + name + ".bmp");
    }
    // With the fallback flag off, a missing file is fatal at once and the message names the file
    // asked for.
    engine->mDebugFlags = 0;
    EXPECT_EQ(CaptureFatal([&] {
                  BitmapSurface missing;
                  missing.Load("missing");
              }),
              "Error opening missing.bmp");
    // With the flag on, default.bmp is tried next. It does not exist yet, so the message names it
    // and not the file asked for.
    engine->mDebugFlags = GEngine::kDebugFlag_MissingFileFallback;
    EXPECT_EQ(CaptureFatal([&] {
                  BitmapSurface missing;
                  missing.Load("missing");
              }),
              "Error opening default.bmp");
    // Written after the file system was set up, so the source has to find files added later. Its
    // height of 5 differs from the other pictures and proves which one was loaded.
    dir.Write("default.bmp", EncodeBmp24(Gradient(2, 5)));
    BitmapSurface fallback;
    EXPECT_EQ(fallback.Load("missing"), 1);
    EXPECT_EQ(fallback.GetHeight(), 5);
    // A load that succeeds through the fallback still leaves its trace in this flag.
    EXPECT_EQ(engine->mResourceMissing, 1);
}

} // namespace
