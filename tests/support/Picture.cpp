/*
 * Loads BMP screenshots into top-down pixel arrays and measures how two of them differ, exactly or
 * beyond a tolerance. The comparisons take their bounds from the first picture, so both must have
 * the same size; an empty picture from a failed read gives no differences as the first argument.
 */
#include "support/Picture.h"

#include <algorithm>
#include <cstdlib>

#include "engine/ByteOrder.h"
#include "support/TempDir.h"

Picture ReadPicture(const std::string& path)
{
    std::vector<uint8_t> bytes = ReadWholeFile(path);
    Picture picture;
    // The two BMP headers take 54 bytes, with the bits per pixel at offset 28.
    if (bytes.size() < 54 || GetU16(bytes.data() + 28) != 24)
        return picture;
    uint32_t offset = GetU32(bytes.data() + 10);
    int width = GetI32(bytes.data() + 18);
    int height = GetI32(bytes.data() + 22);
    // BMP rows are padded to four bytes: 5 pixels are 15 bytes, stored as 16.
    size_t row = ((24u * width + 31) / 32) * 4;
    // A negative height, BMP's mark for top-down rows, also gives an empty picture.
    if (width <= 0 || height <= 0 || bytes.size() < offset + row * height)
        return picture;
    picture.width = width;
    picture.height = height;
    for (int y = 0; y < height; ++y) {
        // The file's last row is the top of the picture, and its bytes run blue, green, red.
        const uint8_t* from = bytes.data() + offset + row * (height - 1 - y);
        for (int x = 0; x < width; ++x)
            picture.pixels.push_back(from[3 * x + 2] << 16 | from[3 * x + 1] << 8 | from[3 * x]);
    }
    return picture;
}

PictureChange ComparePictures(const Picture& a, const Picture& b)
{
    PictureChange c;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y)) {
                ++c.count;
                c.x0 = std::min(c.x0, x);
                c.y0 = std::min(c.y0, y);
                c.x1 = std::max(c.x1, x);
                c.y1 = std::max(c.y1, y);
            }
    return c;
}

int PixelsApart(const Picture& a, const Picture& b)
{
    int apart = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF)) > 40) {
                ++apart;
                // One channel more than 40 apart is enough; stopping here counts the pixel once.
                break;
            }
    return apart;
}

PictureChange ChangeIn(const Picture& a, const Picture& b, int x0, int x1, int tolerance)
{
    PictureChange change;
    for (int y = 0; y < a.height; ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, a.width); ++x) {
            const uint32_t p = a.At(x, y), q = b.At(x, y);
            int difference = 0;
            for (int shift = 0; shift < 24; shift += 8)
                difference += std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
            // Three channels 20 apart each sum to 60, which the default tolerance still lets pass;
            // 61 counts.
            if (difference <= tolerance)
                continue;
            ++change.count;
            change.x0 = std::min(change.x0, x), change.y0 = std::min(change.y0, y);
            change.x1 = std::max(change.x1, x), change.y1 = std::max(change.y1, y);
        }
    return change;
}
