#pragma once

#include <cstdint>

#include "engine/Rasterizer.h"
#include "engine/TextureSurface.h"

// A small scene that both rasterisers draw: opaque walls at overlapping depths, a translucent and
// an alpha-keyed texture, the half-blend and no-repeat kinds, and a polygon clipped at every plane
// of a view volume. Textures are drawn in the code, with texels of about two pixels or more so
// that the two rasterisers' sampling points (span start against pixel centre) pick the same
// texels; vertex colours are white so both agree on what they both draw.
struct RasterScene {
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    RasterScene();

    // Draws the scene through the rasteriser inside an open frame (camera-space quads projected
    // with the frame's values).
    void Draw(Rasterizer& r);

    // A camera-space quad (corners at depth z, texture 0..repeat) projected and drawn as a fan.
    void Quad(Rasterizer& r, TextureSurfaceBase* texture, int mode, float x0, float y0, float x1, float y1, float z,
              float repeat, uint32_t diffuse = 0xFFFFFFFF, uint32_t specular = 0xFFFFFFFF);

    OpaqueTextureSurface mBricks;
    OpaqueTextureSurface mChecks;
    TextureSurface mGlass;
    TextureSurface mGrille;
};
