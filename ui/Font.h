#pragma once

#include "engine/String.h"
#include "platform/WindowMessages.h"

class DDSurface;

// A font by name. Until the bitmap fonts exist every name draws in the display's fixed-pitch font,
// in the colour its name gives (a "blue", "gold", "gray" or "white" word; black otherwise), with
// the bitmap fonts' line-breaking rule and baseline placement.
class Font {
public:
    explicit Font(const char* name);

    const char* GetName() const { return mName.Text(); }
    // The baseline: the height of a line above it.
    int GetHeight() const { return mBaseline; }
    // The index of the last character on the first line within maxWidth: a newline or tab ends the
    // line at itself; past the width the line ends at the last space passed, else before the
    // overflowing character (-1 when not even the first fits). -1 for an empty text.
    int MeasureString(const char* text, int maxWidth) const;
    // One line with no formatting; point is the start of the baseline. 1 when drawn.
    int DrawStringImpl(const char* text, DDSurface* target, WindowPoint point) const;

private:
    String mName;
    int mBaseline = 0;
    uint32_t mColour = 0;
};
