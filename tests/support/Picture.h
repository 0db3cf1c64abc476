#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A 24-bit BMP file as 0xRRGGBB pixels, top row first; empty when the file is not one.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads a 24-bit BMP file with rows bottom-up (what our writer and ImageMagick's BMP3 write).
Picture ReadPicture(const std::string& path);

// Where two pictures of one size differ: the count of pixels and the box around them (x1 < 0
// when they are alike).
struct PictureChange {
    int count = 0;
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
};

PictureChange ComparePictures(const Picture& a, const Picture& b);

// Pixels of two pictures of one size with a colour channel apart by more than a flicker.
int PixelsApart(const Picture& a, const Picture& b);

// Where two pictures of the same view differ by more than the tolerance (the sum of the three
// channels' differences) between columns x0 and x1: a figure against the empty room.
PictureChange ChangeIn(const Picture& a, const Picture& b, int x0, int x1, int tolerance = 60);
