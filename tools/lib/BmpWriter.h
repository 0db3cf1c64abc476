#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes Windows BMP files the engine's reader takes: uncompressed, bottom-up, 24-bit (blue,
// green, red) or 8-bit with a palette, rows padded to 4 bytes, the pixel data right after the
// headers. Pictures are given top row first.
struct BmpPicture {
    int width = 0;
    int height = 0;
    // 0xRRGGBB per pixel, top row first.
    std::vector<uint32_t> pixels;

    BmpPicture(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The whole 24-bit file.
std::vector<uint8_t> WriteBmp24(const BmpPicture& picture);
// The whole 8-bit file: palette entries 0xRRGGBB, one index per pixel (top row first); the
// colours-used field is coloursUsedField (0 meaning a full palette of 256 entries is written).
std::vector<uint8_t> WriteBmp8(int width, int height, const std::vector<uint32_t>& palette,
                               const std::vector<uint8_t>& indices, uint32_t coloursUsedField);
// Writes bytes to a file; false when it cannot be written.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
