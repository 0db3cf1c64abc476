#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/ImageWriter.h"

class GlyphRasterizer;

// One glyph of a bitmap font: its cell (width x the font's glyph height, rows top to bottom, 0
// empty to 255 full ink) and the red and green of its marker, which give its lead and trail
// adjustments.
struct FontGlyph {
    int width = 0;
    std::vector<uint8_t> coverage;
    uint8_t markerRed = 120;
    uint8_t markerGreen = 120;
};

// A bitmap font sprite: glyphs from code 32 upward, side by side from column 2 below the marker
// row, each starting at a marker pixel of row 0, with one more marker closing the last glyph; the
// baseline marker in column 0 at the row of the baseline, its red giving the line gap. The ground
// is magenta; ink is the colour, full where the coverage is at least half.
struct FontImage {
    static constexpr uint8_t kNeutralMarker = 120;

    int glyphHeight = 0;
    // Rows from a glyph's top to its baseline.
    int baseline = 0;
    uint8_t baselineRed = kNeutralMarker;
    uint8_t inkRed = 255, inkGreen = 255, inkBlue = 255;
    std::vector<FontGlyph> glyphs;

    // A glyph of the width, all empty, or all ink (a block).
    void AddGlyph(int width, bool block = false);
    RgbaImage Paint() const;
};

// How a font name is drawn: the DejaVu face, the pixel size of its "<n>pt" word and the colour
// of its colour word ("blue", "gold", "tan" and so on; white otherwise).
struct FontStyle {
    std::string facePath;
    int pointSize = 12;
    uint8_t red = 255, green = 255, blue = 255;
};
FontStyle StyleOfFontName(const std::string& name);

// The printable ASCII glyphs from the rasterised face; '@' is a full block, so a picture shows
// where each glyph lands. False when the face cannot be opened.
bool RasterizeFont(const FontStyle& style, FontImage* out);
