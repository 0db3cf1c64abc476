#include "ui/Font.h"

#include <cctype>
#include <cstring>
#include <string>

#include "engine/DDSurface.h"
#include "platform/Display.h"

namespace {

struct NamedColour {
    const char* word;
    uint32_t bgr;
};

// Colour words of the font names, as 0x00BBGGRR.
constexpr NamedColour kColours[] = {
    {"blue", 0xC04020}, {"gold", 0x30B0E0}, {"gray", 0x909090}, {"grey", 0x909090}, {"white", 0xFFFFFF}};

std::string Lower(const char* text)
{
    std::string s = text ? text : "";
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int GlyphWidth(char c)
{
    const char text[2] = {c, '\0'};
    int w = 0, h = 0;
    DisplaySurface::MeasureText(text, &w, &h);
    return w;
}

} // namespace

Font::Font(const char* name) : mName(name)
{
    int w = 0;
    DisplaySurface::MeasureText("Ag", &w, &mBaseline);
    const std::string lower = Lower(name);
    for (const NamedColour& c : kColours)
        if (lower.find(c.word) != std::string::npos)
            mColour = c.bgr;
}

int Font::MeasureString(const char* text, int maxWidth) const
{
    if (!text || !text[0])
        return -1;
    int width = 0;
    int lastSpace = -1;
    for (int i = 0; text[i]; ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\t')
            return i;
        width += GlyphWidth(c);
        if (width > maxWidth)
            return lastSpace >= 0 ? lastSpace : i - 1;
        if (c == ' ')
            lastSpace = i;
        if (!text[i + 1])
            return i;
    }
    return -1;
}

int Font::DrawStringImpl(const char* text, DDSurface* target, WindowPoint point) const
{
    if (!text || !text[0] || !target)
        return 0;
    const WindowPoint topLeft{point.x, point.y - mBaseline};
    return target->DrawText(text, &topLeft, mColour, DisplaySurface::kTransparentText) == 0 ? 1 : 0;
}
