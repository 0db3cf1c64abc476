#pragma once

#include <cstdint>

#include "engine/Resource.h"
#include "engine/String.h"
#include "platform/WindowMessages.h"

class DDSurface;

// A bitmap font: one 16-bit sprite of that name holding every glyph side by side from character
// 32 on. Row 0 marks where each glyph starts (its red and green give the glyph's lead and trail
// adjustments), column 0 marks the baseline (its red gives the line gap). The markers are scanned
// once into the glyph table; drawing is one clipped blit per glyph and allocates nothing.
// A character below 32 draws the space; one past the font's last complete glyph draws nothing
// and takes no room.
class Font {
public:
    static constexpr int kMaxGlyphs = 256;
    static constexpr int kFirstCode = 32;
    enum { kAlign_Left = 0, kAlign_Right = 1, kAlign_Centre = 2 };

    // Loads the sprite of the name (a missing sprite takes the engine's missing-file path) with
    // its magenta key on and scans it.
    explicit Font(const char* name);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const char* GetName() const { return mName.Text(); }
    // The baseline: the rows of a line above it.
    int GetHeight() const;
    int GetGlyphCount() const;
    int GetLineGap() const;
    int GetSpacing() const;
    // The width of the line that the last MeasureString measured.
    int GetLastWidth() const;

    // The pixels between two characters: the spacing, the first's trail and the second's lead
    // (tab, newline and the end of the text count as no character).
    int GetPairSpacing(int character, int next) const;
    // The index of the last character on the first line within maxWidth: a newline or tab ends the
    // line at itself; past the width the line ends at the last space passed, else before the
    // overflowing character (-1 when not even the first fits). -1 for an empty text.
    int MeasureString(const char* text, int maxWidth) const;
    // One line with no formatting from the start of the baseline; tabs and newlines draw the
    // space. 1 when the whole text was drawn, 0 when it was empty or a glyph would pass the
    // destination's right edge (drawing stops there).
    int DrawString(const char* text, DDSurface* target, WindowPoint point) const;
    int DrawString(const char* text, ResourceHandle target, WindowPoint point) const;
    // The name the world's text sprites call.
    int DrawStringImpl(const char* text, DDSurface* target, WindowPoint point) const
    {
        return DrawString(text, target, point);
    }
    // Wrapped text in the rectangle, the first line started offset from its top-left; alignment
    // left, right or centred; a tab puts the rest of its row against the right edge; the first
    // skip lines are passed over without moving down. 1 when a glyph was drawn and the text
    // ended inside the rectangle; 0 when nothing was drawn or a line would end below its bottom
    // (that line and the rest are not drawn).
    int DrawText(const char* text, DDSurface* target, WindowPoint offset, const WindowRect& rect, int alignment,
                 int skip) const;
    int DrawText(const char* text, ResourceHandle target, WindowPoint offset, const WindowRect& rect, int alignment,
                 int skip) const;
    // The lines the text takes wrapped into the rectangle's width, with no height limit. A line
    // takes at least one character, so a box narrower than a glyph still ends.
    int MeasureBlock(const char* text, const WindowRect& rect, WindowPoint offset) const;
    // The lines of it that fit into the rectangle's height.
    int MeasureBlockLines(const char* text, const WindowRect& rect, WindowPoint offset) const;

private:
    struct GlyphTable;

    void Scan();
    int GlyphWidth(int character) const;
    bool HasGlyph(int character) const;
    DDSurface* Surface() const;
    void BlitGlyph(DDSurface* font, DDSurface* target, int character, int x, int y) const;
    // The end of the line starting at text within maxWidth, taking at least one character when
    // atLeastOne is set; the index is relative to text.
    int LineEnd(const char* text, int maxWidth, bool atLeastOne) const;
    int BlockLines(const char* text, const WindowRect& rect, WindowPoint offset, bool heightLimit) const;

    GlyphTable* mTable = nullptr;
    String mName;
};
