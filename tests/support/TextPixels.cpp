/*
 * Searches a picture for text by rasterising the font again and comparing pixels. FindText clips
 * the box to the picture, then for each candidate gap has Lay build two masks, ink and empty, and
 * slides them over the box with Matches until a position fits. Pixels in neither mask are not
 * compared.
 */
#include "support/TextPixels.h"

#include <algorithm>
#include <vector>

#include "tools/lib/FontWriter.h"

namespace {

struct TextInk {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> ink;
    // The empty pixels of the cells, where the ground must show.
    std::vector<uint8_t> empty;
};

constexpr int kFirstCode = 32;

TextInk Lay(const FontImage& font, const std::string& text, int gap)
{
    TextInk laid;
    laid.height = font.glyphHeight;
    std::vector<int> at;
    int pen = 0;
    for (char c : text) {
        const int index = static_cast<unsigned char>(c) - kFirstCode;
        // A character without a glyph gives a layout of width 0, which FindText answers with
        // false.
        if (index < 0 || index >= int(font.glyphs.size()))
            return {};
        at.push_back(pen);
        pen += font.glyphs[index].width + gap;
    }
    // The gap after the last glyph is taken off: widths 5 and 6 with gap 1 bring the pen to 13, so
    // the line is 12 wide.
    laid.width = std::max(0, pen - gap);
    laid.ink.assign(static_cast<size_t>(laid.width) * laid.height, 0);
    laid.empty.assign(laid.ink.size(), 1);
    for (size_t i = 0; i < text.size(); ++i) {
        const FontGlyph& glyph = font.glyphs[static_cast<unsigned char>(text[i]) - kFirstCode];
        for (int y = 0; y < laid.height; ++y)
            for (int x = 0; x < glyph.width; ++x) {
                const int px = at[i] + x;
                if (px < 0 || px >= laid.width)
                    continue;
                const size_t cell = static_cast<size_t>(y) * laid.width + px;
                // Coverage of 128 or more must be inked; 1 to 127 is a soft edge that enters
                // neither mask, so either colour passes. Where glyphs overlap, ink is only ever
                // set and empty only ever cleared, so a later glyph cannot undo an earlier one.
                if (glyph.coverage[static_cast<size_t>(y) * glyph.width + x] >= 128) {
                    laid.ink[cell] = 1;
                    laid.empty[cell] = 0;
                } else if (glyph.coverage[static_cast<size_t>(y) * glyph.width + x] > 0) {
                    laid.empty[cell] = 0;
                }
            }
    }
    return laid;
}

bool Matches(const Picture& picture, const TextInk& laid, int left, int top, bool (*inked)(uint32_t))
{
    for (int y = 0; y < laid.height; ++y)
        for (int x = 0; x < laid.width; ++x)
            if (laid.ink[static_cast<size_t>(y) * laid.width + x] && !inked(picture.At(left + x, top + y)))
                return false;
    int empty = 0, stray = 0;
    for (int y = 0; y < laid.height; ++y)
        for (int x = 0; x < laid.width; ++x)
            if (laid.empty[static_cast<size_t>(y) * laid.width + x]) {
                ++empty;
                stray += inked(picture.At(left + x, top + y)) ? 1 : 0;
            }
    // Up to a tenth of the empty pixels may be inked: of 200, 20 strays pass and 21 do not.
    return stray * 10 <= empty;
}

} // namespace

bool FindText(const Picture& picture, const std::string& fontName, const std::string& text, PictureBox box,
              bool (*inked)(uint32_t), int* x, int* y)
{
    FontImage font;
    if (text.empty() || !RasterizeFont(StyleOfFontName(fontName), &font))
        return false;
    // Clipping first keeps each pixel that Matches reads inside the picture, even for a box that
    // reaches beyond it.
    box.x0 = std::max(box.x0, 0);
    box.y0 = std::max(box.y0, 0);
    box.x1 = std::min(box.x1, picture.width);
    box.y1 = std::min(box.y1, picture.height);
    // The tightest gap is tried first over the whole box, so the place reported belongs to the
    // smallest gap that matches.
    for (int gap = -3; gap <= 4; ++gap) {
        const TextInk laid = Lay(font, text, gap);
        if (laid.width == 0)
            return false;
        for (int top = box.y0; top + laid.height <= box.y1; ++top)
            for (int left = box.x0; left + laid.width <= box.x1; ++left)
                if (Matches(picture, laid, left, top, inked)) {
                    if (x)
                        *x = left;
                    if (y)
                        *y = top;
                    return true;
                }
    }
    return false;
}
