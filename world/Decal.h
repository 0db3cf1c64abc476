#pragma once

#include <cstdint>

#include "engine/Geometry.h"
#include "engine/Rasterizer.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"

class Frustum;
class Scene;
class Texture;
class TextureSurfaceBase;

// A mark laid into the scene. Its pieces on the polygons name it by handle
// (generation << 16 | slot + 1) and vanish once the slot holds another record.
struct DecalRecord {
    Texture* texture = nullptr;
    uint16_t mode = 2;
    uint16_t generation = 0;
    uint16_t alpha = 255;
    uint16_t keep = 0;
    // The program-wide creation count: the oldest record is the one recycled.
    uint32_t serial = 0;
};

// The table's blend mode for a requested one: 9/11 -> 11, 12/14 -> 14, 15/16 -> 16, else 2.
int NormalizeDecalMode(int mode);

inline uint32_t MakeDecalHandle(uint32_t generation, uint32_t slot) { return (generation << 16) | (slot + 1); }
inline int DecalHandleSlot(uint32_t handle) { return int(handle & 0xFFFF) - 1; }
inline uint16_t DecalHandleGeneration(uint32_t handle) { return uint16_t(handle >> 16); }

// The projector: a rectangle of width by height placed at a position and pushed depth units along
// a direction. Decal space has x from 0 to width across, y from 0 to height up and z the distance
// along the direction; the target transforms relate it to the surface being decorated.
class Decal {
public:
    static constexpr float kNoDirection = 0.001f;
    static constexpr float kNoAngle = 0.001f;
    static constexpr float kParallelHint = 0.25f;

    void Build(uint32_t handle, const Vector3& position, const Vector3& direction, const Vector3& up, float width,
               float height, float depth, float angle, uint32_t target);
    // The orientation for a unit projection direction n and an up hint.
    void SetBasis(const Vector3& n, const Vector3& hint);
    void SetTargetTransform(const Transform& targetToWorld, const Transform& worldToTarget);
    void SetWorldTarget();

    Vector3 mPosition;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    float mDepth = 0.0f;
    float mAngle = 0.0f;
    Transform mWorldToDecal;
    Transform mDecalToWorld;
    Transform mTargetToDecal;
    Transform mDecalToTarget;
    BBox mTargetBox;
    BBox mWorldBox;
    uint32_t mAlongSurfaces = 0;
    uint32_t mHandle = 0;
    uint32_t mTarget = 0;

private:
    void UpdateTargetBox();
};

// One decal clipped onto one polygon: vertices in the polygon's model space with the decal's u, v,
// and per vertex the polygon's lightmap (or texture) coordinates. Pieces of a polygon form a list,
// oldest first.
class DecalPiece {
public:
    DecalPiece(uint32_t handle, const Vertex32* vertices, const float* lightmapCoords, int count);
    ~DecalPiece();
    DecalPiece(const DecalPiece&) = delete;
    DecalPiece& operator=(const DecalPiece&) = delete;

    // Drawn without lightmap; 0 when the decal is gone (the caller unlinks and frees the piece).
    // Blended modes are deferred unless mayDefer is 0 (the deferred pass itself draws at once).
    int Draw(Frustum* view, int clip, int mayDefer = 1);
    // Drawn with the polygon's lightmap on the second stage; 0 when the decal is gone.
    int DrawLit(Frustum* view, TextureSurfaceBase* lightmap, int clip, int mayDefer = 1);

    uint32_t mHandle;
    Vertex32* mVertices;
    float* mLightmapCoords;
    DecalPiece* mNext = nullptr;
    uint32_t mCount;
};

// The polygon list helpers: the first piece and the piece after it as stored in a polygon.
struct SolidPolygon;
DecalPiece* FirstDecalPiece(const SolidPolygon& polygon);
// Frees every piece of the polygon.
void FreeDecalPieces(SolidPolygon& polygon);
// Draws the polygon's pieces, unlinking and freeing those whose decal is gone; with a lightmap
// each goes through DrawLit.
void DrawDecalPieces(const SolidPolygon& polygon, Frustum* view, TextureSurfaceBase* lightmap, int clip,
                     int mayDefer = 1);
