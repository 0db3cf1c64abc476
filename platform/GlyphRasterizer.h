#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct _TTF_Font;

// One glyph as 8-bit coverage in a cell of the font's line height and the glyph's advance,
// rows top to bottom; the baseline lies GetAscent rows below the cell's top.
struct GlyphCoverage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;
    uint8_t At(int x, int y) const { return coverage[static_cast<size_t>(y) * width + x]; }
};

// A scalable font file rasterised through FreeType, for the content tools.
class GlyphRasterizer {
public:
    GlyphRasterizer() = default;
    ~GlyphRasterizer();
    GlyphRasterizer(const GlyphRasterizer&) = delete;
    GlyphRasterizer& operator=(const GlyphRasterizer&) = delete;

    // Opens the font file at the point size; false when it cannot be read.
    bool Open(const char* path, int pointSize);
    int GetAscent() const;
    int GetLineHeight() const;
    // The glyph of a Unicode code point; a code the font lacks gives its missing-glyph box. False
    // when no font is open.
    bool Render(uint32_t code, GlyphCoverage* out) const;

private:
    _TTF_Font* mFont = nullptr;
};
