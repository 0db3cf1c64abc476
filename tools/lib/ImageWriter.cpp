/*
 * Turns pixels held in memory into complete BMP and TGA files as byte vectors, and puts such
 * vectors on disk. Each encoder sizes its output once and zero-filled, so header fields and
 * padding it does not set stay 0, then fills the header and copies the pixels. Source rows run top
 * to bottom but file rows bottom-up, so row y lands in file row height - 1 - y. The pixel or index
 * vector must hold as much as width and height claim, since nothing here checks it.
 */
#include "tools/lib/ImageWriter.h"

#include <fstream>

#include "engine/ByteOrder.h"

void RgbaImage::Set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    uint8_t* p = At(x, y);
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

std::vector<uint8_t> EncodeBmp24(const RgbaImage& image)
{
    // Rounds a row up to whole 32-bit words: a width of 5 gives 120 bits, (120 + 31) >> 5 = 4
    // words, so 16 bytes of which the last is padding.
    const uint32_t rowBytes = ((24u * static_cast<uint32_t>(image.width) + 31) >> 5) * 4;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(image.height);
    std::vector<uint8_t> out(54 + imageBytes, 0);
    uint8_t* h = out.data();
    PutU16(h, 0x4D42);
    PutU32(h + 2, 54 + imageBytes);
    PutU32(h + 10, 54);
    PutU32(h + 14, 40);
    PutI32(h + 18, image.width);
    PutI32(h + 22, image.height);
    PutU16(h + 26, 1);
    PutU16(h + 28, 24);
    PutU32(h + 34, imageBytes);
    for (int y = 0; y < image.height; ++y) {
        uint8_t* row = h + 54 + static_cast<size_t>(image.height - 1 - y) * rowBytes;
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
            row[x * 3] = p[2];
            row[x * 3 + 1] = p[1];
            row[x * 3 + 2] = p[0];
        }
    }
    return out;
}

std::vector<uint8_t> EncodeBmp8(int width, int height, const std::vector<uint32_t>& palette,
                                const std::vector<uint8_t>& indices, uint32_t coloursUsed)
{
    // A count of 0 stands for a full palette, so the file still carries 256 entries and the pixels
    // start at 54 + 1024 = 1078.
    const uint32_t entries = coloursUsed ? coloursUsed : 256;
    const uint32_t rowBytes = ((8u * static_cast<uint32_t>(width) + 31) >> 5) * 4;
    const uint32_t dataOffset = 54 + entries * 4;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    std::vector<uint8_t> out(dataOffset + imageBytes, 0);
    uint8_t* h = out.data();
    PutU16(h, 0x4D42);
    PutU32(h + 2, dataOffset + imageBytes);
    PutU32(h + 10, dataOffset);
    PutU32(h + 14, 40);
    PutI32(h + 18, width);
    PutI32(h + 22, height);
    PutU16(h + 26, 1);
    PutU16(h + 28, 8);
    PutU32(h + 34, imageBytes);
    PutU32(h + 46, coloursUsed);
    // A palette shorter than entries leaves the rest black and a longer one is cut, so the pixel
    // offset holds either way.
    for (uint32_t i = 0; i < entries && i < palette.size(); ++i)
        PutU32(h + 54 + 4 * i, palette[i] & 0xFFFFFF);  // blue, green, red, 0
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            h[dataOffset + static_cast<size_t>(height - 1 - y) * rowBytes + x] = indices[static_cast<size_t>(y) * width + x];
    return out;
}

std::vector<uint8_t> EncodeTga32(const RgbaImage& image)
{
    std::vector<uint8_t> out(18 + static_cast<size_t>(image.width) * image.height * 4, 0);
    uint8_t* h = out.data();
    h[2] = 2;
    // The header keeps each size in 16 bits, so neither side may pass 65535.
    PutU16(h + 12, static_cast<uint16_t>(image.width));
    PutU16(h + 14, static_cast<uint16_t>(image.height));
    h[16] = 32;
    h[17] = 8; // eight alpha bits, origin at the bottom left
    for (int y = 0; y < image.height; ++y) {
        uint8_t* row = h + 18 + static_cast<size_t>(image.height - 1 - y) * image.width * 4;
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
            row[x * 4] = p[2];
            row[x * 4 + 1] = p[1];
            row[x * 4 + 2] = p[0];
            row[x * 4 + 3] = p[3];
        }
    }
    return out;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}
