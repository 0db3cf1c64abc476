#pragma once

#include <cstdint>

#include "engine/Geometry.h"
#include "engine/Transform.h"

class Texture;
class TextureSurfaceBase;
struct Vertex32;

// The view volume of one view or portal: the camera transform (world to camera space), the
// planes (the first two are the near and the far plane; a point is inside when
// normal . p + d > 0), the tint and fog colour words (0xAARRGGBB; a tint of 0xFFFFFFFF is none)
// and the enclosing frustum, if any. Frustums and their planes live in the rasteriser's
// per-frame memory.
class Frustum {
public:
    static constexpr uint32_t kNoTint = 0xFFFFFFFF;
    // Lit polygons are pulled this far toward the viewer so they win against coplanar geometry.
    static constexpr float kLitDepthBias = 1.5f;
    static constexpr float kHardwareFarDepth = 1.0f;
    static constexpr float kSoftwareFarDepth = 65534.0f;

    // Draws the polygon of count 40-byte vertices waiting in the current rasteriser's staging area
    // (world space) with its texture on stage 0 and the lightmap on stage 1, through the
    // multitexture shader (blend mode -mode). With clip it is clipped to all planes first; with
    // setColour its diffuse colour becomes the tint (or white) with the alpha.
    void DrawLitPolygon(int count, Texture* texture, TextureSurfaceBase* lightmap, int mode, int alpha, int clip,
                        int setColour);
    // Draws one sky-box face of count 32-byte camera-space vertices at the far depth, clipped by
    // every plane but the near and the far one.
    void DrawSkyPolygon(const Vertex32* vertices, int count, Texture* texture);
    // Draws the index pairs as line segments in one colour, each clipped to the planes.
    void DrawLineList(const Vertex32* vertices, int vertexCount, const uint16_t* indices, int indexCount,
                      uint32_t colour);

    // Where the box lies: 0 outside some plane, 1 inside every plane, 2 crossing.
    int TestBox(const BBox& box) const;

    Transform mTransform;
    Plane* mPlanes = nullptr;
    int32_t mPlaneCount = 0;
    uint32_t mTint = kNoTint;
    uint32_t mFog = 0xFF000000;
    Frustum* mEnclosing = nullptr;
};
