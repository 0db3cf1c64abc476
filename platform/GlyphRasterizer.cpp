/*
 * Renders single glyphs through SDL_ttf into coverage cells. Open has to succeed first; without a
 * font the metrics answer 0 and Render returns false. Render sizes and clears the cell from the
 * metrics, then copies the drawn surface's alpha into it, so a glyph that draws nothing still
 * yields a blank cell.
 */
#include "platform/GlyphRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

GlyphRasterizer::~GlyphRasterizer()
{
    if (mFont)
        TTF_CloseFont(mFont);
}

bool GlyphRasterizer::Open(const char* path, int pointSize)
{
    if (mFont)
        TTF_CloseFont(mFont);
    mFont = nullptr;
    if (!TTF_WasInit() && TTF_Init() != 0)
        return false;
    mFont = TTF_OpenFont(path, pointSize);
    return mFont != nullptr;
}

int GlyphRasterizer::GetAscent() const { return mFont ? TTF_FontAscent(mFont) : 0; }

int GlyphRasterizer::GetLineHeight() const { return mFont ? TTF_FontHeight(mFont) : 0; }

bool GlyphRasterizer::Render(uint32_t code, GlyphCoverage* out) const
{
    if (!mFont)
        return false;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    TTF_GlyphMetrics32(mFont, code, &minX, &maxX, &minY, &maxY, &advance);
    // At least one column, so a glyph with no advance still gets a cell.
    out->width = std::max(advance, 1);
    out->height = TTF_FontHeight(mFont);
    out->coverage.assign(static_cast<size_t>(out->width) * out->height, 0);
    SDL_Surface* glyph = TTF_RenderGlyph32_Blended(mFont, code, SDL_Color{255, 255, 255, 255});
    if (!glyph)
        return true; // a blank glyph such as the space
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyph, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(glyph);
    if (!rgba)
        return true;
    SDL_LockSurface(rgba);
    // Parts of the glyph beyond the cell are cut off, which keeps the copy inside both buffers.
    const int w = std::min(rgba->w, out->width), h = std::min(rgba->h, out->height);
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by pitch, since a surface may pad them.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch);
        for (int x = 0; x < w; ++x)
            out->coverage[static_cast<size_t>(y) * out->width + x] = static_cast<uint8_t>(row[x] >> 24);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}
