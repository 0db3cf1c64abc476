/*
 * Turns a font name into a picture of a bitmap font in three steps. StyleOfFontName reads face,
 * size and ink from the name, RasterizeFont fills a FontImage with one glyph per character code,
 * and Paint lays those glyphs in a row with their marker pixels. The FontImage carries the state
 * between the steps: its glyphHeight must be set before glyphs are added, since their coverage is
 * sized by it and Paint indexes by it.
 */
#include "tools/lib/FontWriter.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/GlyphRasterizer.h"

namespace {

constexpr const char* kFaceDir = "/usr/share/fonts/truetype/dejavu/";
constexpr int kFirstCode = 32;
constexpr int kLastCode = 126;
constexpr int kFirstGlyphColumn = 2;

struct NamedInk {
    const char* word;
    uint8_t r, g, b;
};

// Colour words of the font names; each channel a multiple of 8, so 16-bit pixels keep it.
constexpr NamedInk kInks[] = {
    {"blue", 96, 152, 248}, {"gold", 232, 184, 48}, {"tan", 208, 176, 136}, {"gray", 160, 160, 160},
    {"grey", 160, 160, 160}, {"red", 232, 56, 40}, {"green", 72, 200, 72}, {"white", 248, 248, 248}};

// The cast matters: std::tolower is undefined for negative values, which a plain char above 127
// can be.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

void FontImage::AddGlyph(int width, bool block)
{
    FontGlyph glyph;
    glyph.width = width;
    glyph.coverage.assign(static_cast<size_t>(width) * glyphHeight, block ? 255 : 0);
    glyphs.push_back(std::move(glyph));
}

RgbaImage FontImage::Paint() const
{
    int width = kFirstGlyphColumn + 1;
    for (const FontGlyph& g : glyphs)
        width += g.width;
    RgbaImage image(width, glyphHeight + 1);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.Set(x, y, 248, 0, 248);
    // Glyph row n lands on picture row n + 1, so this marks the last glyph row above the baseline.
    // Row 0 belongs to the glyph markers, so a baseline of 0 gets no mark.
    if (baseline > 0 && baseline < image.height)
        image.Set(0, baseline, baselineRed, 0, 0);
    int x = kFirstGlyphColumn;
    for (const FontGlyph& g : glyphs) {
        image.Set(x, 0, g.markerRed, g.markerGreen, 0);
        for (int gy = 0; gy < glyphHeight; ++gy)
            for (int gx = 0; gx < g.width; ++gx)
                if (g.coverage[static_cast<size_t>(gy) * g.width + gx] >= 128)
                    image.Set(x + gx, gy + 1, inkRed, inkGreen, inkBlue);
        x += g.width;
    }
    // x has now reached the last column, the extra one counted in width.
    image.Set(x, 0, kNeutralMarker, kNeutralMarker, 0);
    return image;
}

// For example, "Baz_18pt_gold_bd" gives the bold serif face at size 18 in gold.
FontStyle StyleOfFontName(const std::string& name)
{
    const std::string lower = Lower(name);
    FontStyle style;
    const bool serif = lower.rfind("baz", 0) == 0;
    const bool bold = lower.find("_bd") != std::string::npos || lower.find("bold") != std::string::npos;
    style.facePath = std::string(kFaceDir) + (serif ? "DejaVuSerif" : "DejaVuSans") + (bold ? "-Bold.ttf" : ".ttf");
    const size_t pt = lower.find("pt");
    if (pt != std::string::npos) {
        size_t start = pt;
        while (start > 0 && std::isdigit(static_cast<unsigned char>(lower[start - 1])))
            --start;
        // A "pt" without digits before it keeps the default size; "72pt" is clamped to 48.
        if (start < pt)
            style.pointSize = std::clamp(std::atoi(lower.c_str() + start), 6, 48);
    }
    // The colour word that starts earliest in the name wins, whatever its place in kInks.
    size_t best = std::string::npos;
    for (const NamedInk& ink : kInks) {
        const size_t at = lower.find(ink.word);
        if (at != std::string::npos && (best == std::string::npos || at < best)) {
            best = at;
            style.red = ink.r, style.green = ink.g, style.blue = ink.b;
        }
    }
    return style;
}

bool RasterizeFont(const FontStyle& style, FontImage* out)
{
    GlyphRasterizer face;
    if (!face.Open(style.facePath.c_str(), style.pointSize))
        return false;
    out->glyphHeight = face.GetLineHeight();
    out->baseline = face.GetAscent();
    out->inkRed = style.red, out->inkGreen = style.green, out->inkBlue = style.blue;
    // Clearing first keeps glyph index equal to code minus kFirstCode when out is reused.
    out->glyphs.clear();
    for (int code = kFirstCode; code <= kLastCode; ++code) {
        GlyphCoverage cell;
        face.Render(static_cast<uint32_t>(code), &cell);
        if (code == '@') {
            out->AddGlyph(cell.width, true);
            continue;
        }
        FontGlyph glyph;
        glyph.width = cell.width;
        // The cell is padded with empty rows to the line height, and a taller one is cut there.
        glyph.coverage.assign(static_cast<size_t>(cell.width) * out->glyphHeight, 0);
        for (int y = 0; y < std::min(cell.height, out->glyphHeight); ++y)
            for (int x = 0; x < cell.width; ++x)
                glyph.coverage[static_cast<size_t>(y) * cell.width + x] = cell.At(x, y);
        out->glyphs.push_back(std::move(glyph));
    }
    return true;
}
