#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An image of 8-bit channels, rows top to bottom, for the content writers.
struct RgbaImage {
    int width = 0;
    int height = 0;
    // width x height pixels of red, green, blue, alpha.
    std::vector<uint8_t> pixels;

    RgbaImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 255) {}
    uint8_t* At(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
};

// A Windows BMP of 24 bits, rows bottom-up and padded to 4 bytes (alpha is dropped).
std::vector<uint8_t> EncodeBmp24(const RgbaImage& image);
// A Windows BMP of 8 bits: palette entries 0xRRGGBB, one index per pixel (rows top to bottom);
// the colours-used field is written as given, with that many palette entries (256 for 0).
std::vector<uint8_t> EncodeBmp8(int width, int height, const std::vector<uint32_t>& palette,
                                const std::vector<uint8_t>& indices, uint32_t coloursUsed);
// An uncompressed 32-bit TGA (type 2), rows bottom-up, pixels blue, green, red, alpha.
std::vector<uint8_t> EncodeTga32(const RgbaImage& image);
// Writes bytes to a file; false when it cannot be written.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
