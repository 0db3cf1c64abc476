/*
 * Turns a sprite whose edge pixels carry the metrics into a proportional font, then measures and
 * draws byte strings with it. The constructor loads the sprite and Scan fills the glyph table
 * once; afterwards the metrics stay fixed. Measuring and drawing take their widths from the same
 * helpers, and both drawing paths end in BlitGlyph. MeasureString leaves the line's width in the
 * shared table, where DrawText reads it right after the call, so one Font must not serve two
 * threads at once.
 */
#include "ui/Font.h"

#include <algorithm>

#include "engine/BitmapSurface.h"
#include "engine/DDSurface.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/Sprite.h"

struct Font::GlyphTable {
    struct Pair {
        int32_t a = 0;
        int32_t b = 0;
    };

    int32_t sprite = 0;
    // Counts the markers in row 0, not the glyphs: the last marker only closes the glyph before
    // it, so glyphCount - 1 glyphs are complete. The count may pass kMaxGlyphs; the arrays are not
    // written beyond it.
    int32_t glyphCount = 0;
    int32_t baseline = 0;
    int32_t pitch = 0;
    int32_t spacing = 0;
    int32_t lineGap = 0;
    Pair size[kMaxGlyphs];     // width, height
    Pair source[kMaxGlyphs];   // x, y
    Pair adjust[kMaxGlyphs];   // lead, trail
    // The smallest rectangle of the sprite holding the glyph's ink (empty for a blank glyph): a
    // keyed blit of it draws what the whole cell draws, with far fewer pixels.
    WindowRect ink[kMaxGlyphs] = {};

    WindowRect Cell(int g) const { return {source[g].a, source[g].b, source[g].a + size[g].a, source[g].b + size[g].b}; }
    DDSurface* fontSurface = nullptr;
    DDSurface* target = nullptr;
    int32_t lastWidth = 0;
    int32_t spriteHeight = 0;
};

namespace {

constexpr int kSpacingGlyph = 'D' - Font::kFirstCode;

// Maps a marker's red to -4 to 4 by counting the limits it reaches: red 120 reaches 25, 40, 70 and
// 100, so the gap is 0; 230 and more give 4.
int LineGapOf(uint32_t red)
{
    constexpr uint32_t kBelow[] = {25, 40, 70, 100, 130, 150, 200, 230};
    int gap = -4;
    for (uint32_t limit : kBelow) {
        if (red < limit)
            return gap;
        ++gap;
    }
    return gap;
}

// The same scheme with a range of -2 to 2: 120 reaches 50 and 100, which leaves the spacing
// unchanged.
int AdjustmentOf(uint32_t value)
{
    constexpr uint32_t kBelow[] = {50, 100, 150, 200};
    int adjustment = -2;
    for (uint32_t limit : kBelow) {
        if (value < limit)
            return adjustment;
        ++adjustment;
    }
    return adjustment;
}

bool IsBreak(int c) { return c == '\n' || c == '\t'; }

// Tab, newline and the end of the text are no character for the spacing between two.
bool IsCharacter(int c) { return c != 0 && !IsBreak(c); }

int GlyphIndex(int c)
{
    // The cast keeps bytes from 128 up positive where char is signed, so the result lies in 0 to
    // 223 and can index the tables of 256 even before HasGlyph is asked.
    const int code = static_cast<unsigned char>(c);
    return code < Font::kFirstCode ? 0 : code - Font::kFirstCode;
}

// The bounds of the pixels other than the ground in the cell, cut to the sprite of the width and
// height; empty when there are none.
template <class PixelAt>
WindowRect InkOf(PixelAt pixel, uint16_t ground, const WindowRect& cell, int width, int height)
{
    // Starts inside out, so the first ink pixel sets all four sides; without one, left stays
    // beyond right and the result is empty.
    WindowRect ink{cell.right, cell.bottom, cell.left, cell.top};
    for (int y = cell.top; y < std::min(cell.bottom, height); ++y)
        for (int x = cell.left; x < std::min(cell.right, width); ++x)
            if (pixel(x, y) != ground)
                ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1), std::max(ink.bottom, y + 1)};
    return ink.left < ink.right ? ink : WindowRect{};
}

} // namespace

Font::Font(const char* name) : mTable(new GlyphTable), mName(name)
{
    // Without an engine, a sprite or a surface the table stays all zero: HasGlyph then refuses
    // each character and drawing returns 0 instead of failing.
    GEngine* engine = EngineGlobals::mApplication;
    if (!engine)
        return;
    mTable->sprite = engine->LoadSprite(name, 1);
    if (mTable->sprite)
        engine->SetSpriteTransparent(mTable->sprite, 1);
    Scan();
}

Font::~Font() { delete mTable; }

int Font::GetHeight() const { return mTable->baseline; }
int Font::GetGlyphCount() const { return mTable->glyphCount; }
int Font::GetLineGap() const { return mTable->lineGap; }
int Font::GetSpacing() const { return mTable->spacing; }
int Font::GetLastWidth() const { return mTable->lastWidth; }

DDSurface* Font::Surface() const
{
    GEngine* engine = EngineGlobals::mApplication;
    mTable->fontSurface = engine && mTable->sprite ? engine->GetSprite(mTable->sprite)->GetSurface() : nullptr;
    return mTable->fontSurface;
}

void Font::Scan()
{
    DDSurface* surface = Surface();
    if (!surface)
        return;
    int width = 0, height = 0, bytePitch = 0;
    surface->GetSize(&width, &height, &bytePitch);
    const auto* pixels = static_cast<const uint8_t*>(surface->Lock());
    if (!pixels)
        return;
    GlyphTable& t = *mTable;
    t.pitch = bytePitch / 2;
    t.spriteHeight = height;
    const uint16_t empty = PackDisplayColor(kColorKeyMagenta);
    auto pixel = [&](int x, int y) { return reinterpret_cast<const uint16_t*>(pixels + y * bytePitch)[x]; };
    // Starts at row 1 because row 0 belongs to the glyph markers. There is no break: with several
    // marked rows the lowest one gives both baseline and line gap.
    for (int y = 1; y < height; ++y) {
        const uint16_t p = pixel(0, y);
        if (p != empty) {
            t.baseline = y;
            t.lineGap = LineGapOf(UnpackDisplayPixel(p) & 0xFF);
        }
    }
    int previousColumn = 0;
    for (int x = 2; x < width && height > 0; ++x) {
        const uint16_t p = pixel(x, 0);
        if (p == empty)
            continue;
        const int n = t.glyphCount++;
        // A glyph's width is known only at the next marker: markers at columns 2, 12 and 20 give
        // glyph 0 the width 10 and glyph 1 the width 8, while the third gets none and counts as
        // incomplete.
        if (n > 0 && n - 1 < kMaxGlyphs)
            t.size[n - 1] = {x - previousColumn, height};
        if (n < kMaxGlyphs) {
            const uint32_t colour = UnpackDisplayPixel(p);
            t.adjust[n] = {AdjustmentOf(colour & 0xFF), AdjustmentOf((colour >> 8) & 0xFF)};
            t.source[n] = {x, 1};
        }
        previousColumn = x;
    }
    for (int n = 0; n < std::min(t.glyphCount - 1, kMaxGlyphs); ++n)
        t.ink[n] = InkOf(pixel, empty, t.Cell(n), width, height);
    surface->Unlock();
    const int d = t.size[kSpacingGlyph].a;
    // A fifth of the width of 'D', rounded to nearest: 12 gives 14 / 5 = 2, 13 gives 3. A font
    // without that glyph gets 0.
    t.spacing = (d + 2) / 5;
}

bool Font::HasGlyph(int character) const
{
    return GlyphIndex(character) < std::min(mTable->glyphCount - 1, kMaxGlyphs);
}

int Font::GlyphWidth(int character) const
{
    return HasGlyph(character) ? mTable->size[GlyphIndex(character)].a : 0;
}

int Font::GetPairSpacing(int character, int next) const
{
    int gap = mTable->spacing;
    if (IsCharacter(character))
        gap += mTable->adjust[GlyphIndex(character)].b;
    if (IsCharacter(next))
        gap += mTable->adjust[GlyphIndex(next)].a;
    return gap;
}

int Font::MeasureString(const char* text, int maxWidth) const
{
    mTable->lastWidth = 0;
    if (!text || !text[0])
        return -1;
    // With glyphs 10 wide, spacing 2 and no adjustments, "AB CD" grows 12, 24, 36, 48, 60. A
    // maxWidth of 50 overflows at 'D' and falls back to the space: index 2, width 36. At 20 no
    // space was passed, so it returns 0 with width 12; at 10 it returns -1 with width 0.
    int width = 0, spaceIndex = -1, spaceWidth = 0, previous = 0;
    for (int i = 0; text[i]; ++i) {
        const int c = static_cast<unsigned char>(text[i]);
        if (IsBreak(c)) {
            mTable->lastWidth = width;
            return i;
        }
        const int before = width;
        if (HasGlyph(c)) {
            width += GlyphWidth(c) + GetPairSpacing(previous, c);
            previous = c;
        }
        if (width > maxWidth) {
            mTable->lastWidth = spaceIndex >= 0 ? spaceWidth : before;
            return spaceIndex >= 0 ? spaceIndex : i - 1;
        }
        if (c == ' ') {
            spaceIndex = i;
            spaceWidth = width;
        }
        if (!text[i + 1]) {
            mTable->lastWidth = width;
            return i;
        }
    }
    return -1;
}

int Font::LineEnd(const char* text, int maxWidth, bool atLeastOne) const
{
    // Taking one character even when none fits keeps callers that advance by end + 1 from looping
    // forever.
    const int end = MeasureString(text, maxWidth);
    return end < 0 && atLeastOne ? 0 : end;
}

void Font::BlitGlyph(DDSurface* font, DDSurface* target, int character, int x, int y) const
{
    const int g = GlyphIndex(character);
    const GlyphTable& t = *mTable;
    WindowRect source = t.Cell(g);
    WindowPoint at{x, y - t.baseline};
    if (font->HasColorKey()) {
        // The ground around the ink is keyed out: blit the ink alone.
        const WindowRect& ink = t.ink[g];
        if (ink.left >= ink.right)
            return;
        // Moving the target by the ink's offset inside the cell keeps the glyph where the whole
        // cell would have put it: ink starting 3 columns in lands 3 columns further right.
        at = {at.x + ink.left - source.left, at.y + ink.top - source.top};
        source = ink;
    }
    target->Blit(font, &at, &source);
}

int Font::DrawString(const char* text, DDSurface* target, WindowPoint point) const
{
    DDSurface* font = Surface();
    mTable->target = target;
    if (!text || !text[0] || !target || !font)
        return 0;
    int x = point.x;
    for (int i = 0; text[i]; ++i) {
        const int c = static_cast<unsigned char>(text[i]);
        if (!HasGlyph(c))
            continue;
        const int width = GlyphWidth(c);
        if (x + width > target->GetWidth())
            return 0;
        BlitGlyph(font, target, c, x, point.y);
        x += width + GetPairSpacing(c, static_cast<unsigned char>(text[i + 1]));
    }
    return 1;
}

int Font::DrawString(const char* text, ResourceHandle target, WindowPoint point) const
{
    GEngine* engine = EngineGlobals::mApplication;
    return engine && target ? DrawString(text, engine->GetSprite(target)->GetSurface(), point) : 0;
}

int Font::DrawText(const char* text, DDSurface* target, WindowPoint offset, const WindowRect& rect, int alignment,
                   int skip) const
{
    DDSurface* font = Surface();
    mTable->target = target;
    if (!text || !target || !font)
        return 0;
    const GlyphTable& t = *mTable;
    const int lineStep = t.spriteHeight + t.lineGap;
    int x = rect.left + offset.x + t.spacing;
    int y = rect.top + offset.y + t.baseline;
    int lines = 0, align = alignment;
    bool drawn = false;
    const char* line = text;
    while (*line) {
        const bool skipping = lines < skip;
        // Has to run before the width is read, because MeasureString leaves it in lastWidth.
        const int end = LineEnd(line, rect.right - x, skipping);
        const int width = t.lastWidth;
        if (align == kAlign_Right)
            x = rect.right - width;
        else if (align == kAlign_Centre)
            x = rect.left + (rect.right - width - rect.left) / 2;
        // With end at -1 no text is consumed, yet a positive step still moves down, so a first row
        // cramped by the offset hands its word to the next row, which starts at the left edge
        // again.
        if (end < 0 && lineStep <= 0)
            return 0; // nothing fits and the rows never reach the bottom
        for (int i = 0; !skipping && i <= end; ++i) {
            const int c = static_cast<unsigned char>(line[i]);
            if (IsBreak(c) || !HasGlyph(c))
                continue;
            BlitGlyph(font, target, c, x, y);
            drawn = true;
            x += GlyphWidth(c) + GetPairSpacing(c, static_cast<unsigned char>(line[i + 1]));
        }
        // For a label, a tab and a value, the first pass draws the label and keeps y and the line
        // count; the second sets the value against the right edge and then moves down.
        const bool tab = end >= 0 && line[end] == '\t';
        if (tab) {
            align = kAlign_Right;
        } else {
            align = alignment;
            y += skipping ? 0 : lineStep;
            ++lines;
        }
        line += end + 1;
        x = rect.left + t.spacing;
        if (*line && y - t.baseline + t.spriteHeight > rect.bottom)
            return 0;
    }
    return drawn ? 1 : 0;
}

int Font::DrawText(const char* text, ResourceHandle target, WindowPoint offset, const WindowRect& rect, int alignment,
                   int skip) const
{
    GEngine* engine = EngineGlobals::mApplication;
    return engine && target ? DrawText(text, engine->GetSprite(target)->GetSurface(), offset, rect, alignment, skip)
                            : 0;
}

int Font::BlockLines(const char* text, const WindowRect& rect, WindowPoint offset, bool heightLimit) const
{
    if (!text)
        return 0;
    const GlyphTable& t = *mTable;
    int x = rect.left + offset.x;
    int y = rect.top + offset.y + t.baseline;
    int count = 0;
    for (const char* line = text; *line;) {
        // With rows 20 high, no line gap, no offset and a rectangle 50 high, the lines at 0 and 20
        // fit and the one at 40 would end at 60, so the count is 2.
        if (heightLimit && y - t.baseline + t.spriteHeight > rect.bottom)
            break;
        const int end = LineEnd(line, rect.right - x, true);
        if (line[end] != '\t') {
            ++count;
            y += t.spriteHeight + t.lineGap;
        }
        line += end + 1;
        x = rect.left;
    }
    return count;
}

int Font::MeasureBlock(const char* text, const WindowRect& rect, WindowPoint offset) const
{
    return BlockLines(text, rect, offset, false);
}

int Font::MeasureBlockLines(const char* text, const WindowRect& rect, WindowPoint offset) const
{
    return BlockLines(text, rect, offset, true);
}
