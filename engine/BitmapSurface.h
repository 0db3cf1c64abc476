#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/DDSurface.h"

class MemoryStream;

// A BMP file's picture as the surfaces read it (24-bit or 8-bit, uncompressed, bottom-up, the
// palette and rows directly after the two headers). Read checks every header field, the size
// against the display's largest surface, and the palette and all rows against what the stream
// holds; the pixels stay in the stream's memory (another kind of stream is read whole first). One
// decoder for the bitmap and the texture surfaces.
class BmpPicture {
public:
    static constexpr int kFileHeaderSize = 14;
    static constexpr int kInfoHeaderSize = 40;
    static constexpr int kMaxPaletteColours = 256;

    // False for a file it cannot read.
    bool Read(Stream* stream);
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // Stores every pixel, the top row first, as pack(colour word 0x00BBGGRR) into 16-bit rows
    // that lie pitch bytes apart. A palette index at or past the colours used reads as entry 0.
    template <class Pack>
    void Decode(void* memory, std::size_t pitch, Pack pack) const;

private:
    const uint8_t* mPalette = nullptr;
    const uint8_t* mRows = nullptr;
    std::vector<uint8_t> mCopy;
    std::size_t mRowBytes = 0;
    uint32_t mColoursUsed = 0;
    int mWidth = 0;
    int mHeight = 0;
    int mBits = 0;
};

template <class Pack>
void BmpPicture::Decode(void* memory, std::size_t pitch, Pack pack) const
{
    uint16_t colours[kMaxPaletteColours] = {};
    for (uint32_t i = 0; i < mColoursUsed; ++i) {
        const uint8_t* bgr = mPalette + 4 * i;
        colours[i] = pack(bgr[2] | (bgr[1] << 8) | (bgr[0] << 16));
    }
    for (int y = 0; y < mHeight; ++y) {
        const uint8_t* from = mRows + static_cast<std::size_t>(mHeight - 1 - y) * mRowBytes;
        auto* to = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(memory) + static_cast<std::size_t>(y) * pitch);
        if (mBits == 24) {
            for (int x = 0; x < mWidth; ++x, from += 3)
                to[x] = pack(from[2] | (from[1] << 8) | (from[0] << 16));
        } else {
            for (int x = 0; x < mWidth; ++x)
                to[x] = from[x] < mColoursUsed ? colours[from[x]] : colours[0];
        }
    }
}

// The BMP writer of every surface whose pixels are in the display format: a 24-bit file of the
// surface's pixels. WriteBMPFile answers 1, or 0 on a short write; SaveBMPFile opens the path as
// given and answers 0 when it cannot be opened.
int WriteBMPFile(DDSurface& surface, Stream* stream);
int SaveBMPFile(DDSurface& surface, const char* path);

// The surface behind every 2D sprite: an off-screen surface in system memory in the display's
// 16-bit format that loads from and writes to BMP files, fills (solid or blended), adds another
// surface, and is colour-keyed and read pixel by pixel. It also wraps the primary surface and the
// back buffer, so that the screen itself is a sprite.
class BitmapSurface : public DDSurface {
public:
    BitmapSurface() = default;
    ~BitmapSurface() override;

    // Loads "<name>.bmp" through the file managers; a missing file with the engine's fallback on
    // is reported and "default.bmp" opened instead. Fatal "Error opening %s" when nothing opens,
    // "Error reading %s" when the file is damaged. Returns 1.
    int Load(const char* name) override;
    // Writes a 24-bit BMP file at the path as given; 0 when it cannot be opened or written.
    int Save(const char* path) override;
    int WriteBMP(Stream* stream) override;
    void AddSurface(DDSurface* other) override;
    void SetColorKey(uint32_t colour) override;
    uint32_t GetPixel(int x, int y) override;
    void FillRect(uint32_t colour, const WindowRect* rect, float alpha) override;
    uint32_t GetColorKey() override;
    // A system-memory surface of that size in the display's format; a failure is the fatal
    // DirectX error report.
    int Create(int width, int height) override;

    // Releases the current surface and wraps the given one (adding a reference).
    void Attach(DisplaySurface* surface);
    // Reads a BMP file (see BmpPicture) from the stream's position and sets the colour key when
    // the top-left pixel is magenta. Returns 1, or 0 for a file it cannot read.
    int ReadBMP(Stream* stream);
};
