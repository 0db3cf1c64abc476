/*
 * Assembles uncompressed BMP pictures in memory and saves byte vectors to disk. Both picture
 * writers take the same path: Headers gives the leading 54 bytes with the sizes already worked
 * out, the 8-bit writer appends its palette, and the rows follow from the last to the first. The
 * caller supplies at least width times height pixels or indices.
 */
#include "tools/lib/BmpWriter.h"

#include <fstream>

#include "engine/ByteOrder.h"

namespace {

constexpr uint32_t kHeadersSize = 54;

// Rounds a row up to whole 32-bit words: three pixels at 24 bits are 72 bits, (72 + 31) / 32 gives
// 3 words, so 12 bytes hold 9 bytes of colour.
uint32_t RowSize(int bits, int width) { return ((static_cast<uint32_t>(bits) * width + 31) / 32) * 4; }

std::vector<uint8_t> Headers(int width, int height, int bits, uint32_t paletteBytes, uint32_t imageSize,
                             uint32_t coloursUsed)
{
    std::vector<uint8_t> out(kHeadersSize, 0);
    PutU16(out.data(), 0x4D42);
    PutU32(out.data() + 2, kHeadersSize + paletteBytes + imageSize);
    PutU32(out.data() + 10, kHeadersSize + paletteBytes);
    PutU32(out.data() + 14, 40);
    PutI32(out.data() + 18, width);
    // A positive height tells readers that the bottom row comes first, which is why both writers
    // loop downwards.
    PutI32(out.data() + 22, height);
    PutU16(out.data() + 26, 1);
    PutU16(out.data() + 28, static_cast<uint16_t>(bits));
    PutU32(out.data() + 34, imageSize);
    PutU32(out.data() + 46, coloursUsed);
    return out;
}

}  // namespace

std::vector<uint8_t> WriteBmp24(const BmpPicture& picture)
{
    uint32_t row = RowSize(24, picture.width);
    std::vector<uint8_t> out = Headers(picture.width, picture.height, 24, 0, row * picture.height, 0);
    for (int y = picture.height - 1; y >= 0; --y) {
        std::size_t start = out.size();
        // Growing by the padded size with zeros leaves the padding at the row's end already
        // filled.
        out.resize(start + row, 0);
        for (int x = 0; x < picture.width; ++x) {
            uint32_t c = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
            out[start + 3 * x] = static_cast<uint8_t>(c);
            out[start + 3 * x + 1] = static_cast<uint8_t>(c >> 8);
            out[start + 3 * x + 2] = static_cast<uint8_t>(c >> 16);
        }
    }
    return out;
}

std::vector<uint8_t> WriteBmp8(int width, int height, const std::vector<uint32_t>& palette,
                               const std::vector<uint8_t>& indices, uint32_t coloursUsedField)
{
    uint32_t entries = coloursUsedField ? coloursUsedField : 256;
    uint32_t row = RowSize(8, width);
    std::vector<uint8_t> out = Headers(width, height, 8, entries * 4, row * height, coloursUsedField);
    for (uint32_t i = 0; i < entries; ++i) {
        // Missing palette entries become black, since the header already counts them; palette
        // colours beyond the count are dropped.
        uint32_t c = i < palette.size() ? palette[i] : 0;
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c >> 16));
        out.push_back(0);
    }
    for (int y = height - 1; y >= 0; --y) {
        std::size_t start = out.size();
        out.resize(start + row, 0);
        for (int x = 0; x < width; ++x)
            out[start + x] = indices[static_cast<std::size_t>(y) * width + x];
    }
    return out;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one test covers both.
    return static_cast<bool>(file);
}
