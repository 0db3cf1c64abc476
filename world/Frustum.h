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
    // The specular word of a vertex at that view depth: fog alpha and the overbright colour.
    uint32_t FogWord(float depth) const;
    // Sorts and draws a run of deferred records.
    void DrawQueuedPolygons(QueuedPolygon* records, int count);
    // A deferred world polygon with its texture on stage 0 and its lightmap on stage 1.
    void DrawTwoStageRecord(const QueuedPolygon& record, TextureSurfaceBase* lightmap);
    // A mirror's faint red overlay over its view-space outline.
    void DrawMirrorTint(const Vector3* points, int count);
    bool IsMirrorView() const { return mMirror != nullptr; }

    // A view-space polygon (sprites): clipped to every plane, tinted by the colour word unless mode
    // 15, fogged and projected; blended modes (9 and above) are deferred at their least view depth.
    void DrawPolygon(const Vertex32* vertices, int count, Texture* texture, int frame, uint32_t colour, int mode);
    // A world-space polygon (decals, shadows) pulled 1.5 units toward the eye; with setColour its
    // diffuse becomes alpha with the tint (white in mode 16 or without tint). Deferred (depth 0,
    // frame 0) when mayDefer is set and the mode is 9 or above.
    void DrawWorldPolygon(const Vertex32* vertices, int count, Texture* texture, int mayDefer, int mode, int alpha,
                          int clip, int setColour);
    // An indexed triangle list already projected (skins, effects); its specular words are set to
    // the fog here. Drawn at once in mode 1 when opaque, else each whole triangle is deferred (mode 9
    // for an alpha texture, 12 otherwise) at the view depth of vertex 0.
    void DrawVertexList(Vertex32* vertices, int vertexCount, const uint16_t* indices, int indexCount,
                        Texture* texture, int frame);
    // Multiplies each diffuse red, green and blue by the tint, rounded; alpha kept.
    void TintVertices(Vertex32* vertices, int count) const;
    // A 2D textured quad of four projected vertices, blended over everything (mode 5).
    static void DrawScreenQuad(const Vertex32* vertices, Texture* texture);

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

    // Where the world-space box lies: 0 outside some plane, 1 inside every plane, 2 crossing.
    int TestBox(const BBox& box) const;

    Transform mTransform;
    Plane* mPlanes = nullptr;
    int32_t mPlaneCount = 0;
    uint32_t mTint = kNoTint;
    Frustum* mEnclosing = nullptr;
    // Two transforms in scratch memory (the reflected view, then the view it reflects); null
    // outside mirror views.
    Transform* mMirror = nullptr;
    Frustum* mRoot = nullptr;
    // The view transform while a movable solid draws with a model-space copy in mTransform.
    Transform* mSavedView = nullptr;
    Scene* mScene = nullptr;
    Vector3 mEye;
    float mColour[3] = {1.0f, 1.0f, 1.0f};

private:
    // World-space vertices to fogged screen vertices pulled toward the eye: transformed, clipped
    // when asked and counted; the vertex count left (0 below 3).
    template <class V>
    int PrepareWorldPolygon(V* out, const V* input, int count, int mode, int alpha, int clip, int setColour) const;

public:
    // The part of the tint above 1, alpha 0xFF: the low bits of every specular word.
    uint32_t mOverbright = 0xFF000000;
};
