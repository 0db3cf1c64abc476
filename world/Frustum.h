#pragma once

#include <cstdint>

#include "engine/Geometry.h"
#include "engine/Transform.h"

class Scene;
class Texture;
class TextureSurfaceBase;
struct QueuedPolygon;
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
    static constexpr int kPoolSize = 100;
    static constexpr int kRootPlanes = 6;
    static constexpr float kPlaneEpsilon = 0.01f;
    static constexpr float kPortalNearOffset = 0.001f;

    // The next Frustum of the frame's pool (emptied at the rasteriser's frame start); null when all
    // are handed out or there is no rasteriser.
    static Frustum* Take();
    // 1 on success, 0 when the frame's scratch memory has no room for the planes. A null root makes
    // the Frustum its own; a null colour is white. With defaultPlanes the six root planes are
    // written from the rasteriser's near and far distances.
    int Init(Scene* scene, const Vector3& eye, const Transform& view, Transform* mirror, int planeCount,
             int defaultPlanes, Frustum* root, const float* colour);
    // The far plane from the parent, one side plane per outline edge through the eye, and the
    // near plane just beyond the outline's plane (all in view space).
    void InitFromPortal(const Frustum* parent, const Vector3* points, int count, const Plane& plane);
    // The tint; components above 1 go to the overbright colour.
    void SetColor(float red, float green, float blue);
    // Fog (the specular word) and projection of camera-space vertices in place.
    void ProjectVertices(Vertex32* vertices, int count) const;
    // Sorts and draws a run of deferred records.
    void DrawQueuedPolygons(QueuedPolygon* records, int count);
    // A mirror's faint red overlay over its view-space outline.
    void DrawMirrorTint(const Vector3* points, int count);
    bool IsMirrorView() const { return mMirror != nullptr; }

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
    // Two transforms in scratch memory (the reflected view, then the view it reflects); null
    // outside mirror views.
    Transform* mMirror = nullptr;
    Frustum* mRoot = nullptr;
    Scene* mScene = nullptr;
    Vector3 mEye;
    float mColour[3] = {1.0f, 1.0f, 1.0f};
    uint32_t mOverbright = 0;
};
