#pragma once

#include <cstdint>
#include <string>

#include "support/Picture.h"

// A box of a picture: columns x0 up to x1, rows y0 up to y1 (the ends excluded).
struct PictureBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Where a line of text lies in a picture, drawn in one of the demo's fonts: the font tool
// rasterises the font of that name again, and the text's glyphs are laid side by side with every
// gap the game may put between two (a few pixels either way). Found where each inked pixel of the
// text passes `inked` and few of the empty pixels between do. Answers false when the font's face
// cannot be read or the text is nowhere in the box; *x and *y get the top left of the first place.
bool FindText(const Picture& picture, const std::string& fontName, const std::string& text, PictureBox box,
              bool (*inked)(uint32_t pixel), int* x = nullptr, int* y = nullptr);
