#pragma once

#include "engine/DDSurface.h"

class MemoryStream;

// The surface behind every 2D sprite: an off-screen surface in system memory in the display's
// 16-bit format that loads from and writes to BMP files, fills (solid or blended), adds another
// surface, and is colour-keyed and read pixel by pixel. It also wraps the primary surface and the
// back buffer, so that the screen itself is a sprite.
class BitmapSurface : public DDSurface {
public:
    static constexpr int kFileHeaderSize = 14;
    static constexpr int kInfoHeaderSize = 40;
    static constexpr int kMaxPaletteColours = 256;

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
    // Reads a BMP file (24-bit or 8-bit, uncompressed, bottom-up) from the stream's position.
    // Every header field, the palette and all rows are checked against what the stream holds;
    // a palette index at or past the colours used reads as entry 0. Sets the colour key when the
    // top-left pixel is magenta. Returns 1, or 0 for a file it cannot read.
    int ReadBMP(Stream* stream);

private:
    int ReadPixels(const uint8_t* data, uint32_t size, int width, int height, int bits, uint32_t coloursUsed);
};
