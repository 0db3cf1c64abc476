// makepictures DIRECTORY: writes the demo's own pictures as BMP files into the directory: the exit
// screen "DemoSplash.bmp" (800 x 600), "default.bmp", the picture that stands in for a missing
// one, and the mouse pointer "cursor.bmp" on magenta.

#include <cmath>
#include <cstdio>
#include <string>

#include "tools/lib/ImageWriter.h"

namespace {

struct Rgb {
    int r, g, b;
};


void Put(RgbaImage& image, int x, int y, Rgb c)
{
    image.Set(x, y, static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b));
}

// A night-blue sky over a dark city line, a searchlight cone and a banded frame.
RgbaImage Splash()
{
    constexpr int kWidth = 800;
    constexpr int kHeight = 600;
    RgbaImage picture(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            Put(picture, x, y, Rgb{10 + y / 12, 20 + y / 8, 60 + y / 5});
    // The searchlight: a cone from the bottom left.
    for (int y = 0; y < 420; ++y)
        for (int x = 0; x < kWidth; ++x) {
            double angle = std::atan2(420.0 - y, x - 120.0);
            if (angle > 0.9 && angle < 1.05)
                Put(picture, x, y, Rgb{200, 200, 150});
        }
    // City blocks of different heights.
    for (int block = 0; block < 16; ++block) {
        int left = block * 50;
        int top = 380 + ((block * 37) % 5) * 20;
        for (int y = top; y < kHeight; ++y)
            for (int x = left + 2; x < left + 48; ++x)
                Put(picture, x, y, ((x / 8 + y / 12) % 5 == 0 && y < 560) ? Rgb{230, 200, 80} : Rgb{15, 15, 25});
    }
    // A frame of two bands.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            int edge = std::min(std::min(x, kWidth - 1 - x), std::min(y, kHeight - 1 - y));
            if (edge < 6)
                Put(picture, x, y, Rgb{180, 30, 30});
            else if (edge < 10)
                Put(picture, x, y, Rgb{240, 240, 240});
        }
    return picture;
}

// A grey checkerboard that reads as "picture missing".
RgbaImage Default()
{
    RgbaImage picture(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            Put(picture, x, y, ((x / 8 + y / 8) % 2) ? Rgb{160, 160, 160} : Rgb{96, 96, 96});
    return picture;
}

// An arrow pointing up and left, its tip at the top-left pixel: yellow inside a black edge on the
// magenta that the cursor's colour key leaves out.
RgbaImage Cursor()
{
    constexpr int kWidth = 16;
    constexpr int kHeight = 24;
    RgbaImage picture(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The arrow's right edge runs at 2:3 down to row 16, then a stem to the bottom.
            const int edge = y < 16 ? y * 2 / 3 : (x < 8 ? 7 : -1);
            const bool inside = y < 16 ? x <= edge : (x >= 4 && x <= edge);
            const bool rim = inside && (x == 0 || x == edge || y == kHeight - 1 || (y >= 16 && x == 4) || y == 0);
            Put(picture, x, y, !inside ? Rgb{248, 0, 248} : rim ? Rgb{0, 0, 0} : Rgb{248, 224, 0});
        }
    Put(picture, 0, 0, Rgb{248, 224, 0});
    return picture;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makepictures DIRECTORY\n");
        return 2;
    }
    std::string directory = argv[1];
    bool ok = WriteBytes(directory + "/DemoSplash.bmp", EncodeBmp24(Splash())) &&
              WriteBytes(directory + "/default.bmp", EncodeBmp24(Default())) &&
              WriteBytes(directory + "/cursor.bmp", EncodeBmp24(Cursor()));
    if (!ok)
        std::fprintf(stderr, "makepictures: cannot write into %s\n", directory.c_str());
    return ok ? 0 : 1;
}
