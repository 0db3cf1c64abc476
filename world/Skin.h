#pragma once

#include <cstdint>
#include <vector>

#include "engine/Vector3.h"
#include "world/RenderObject.h"
#include "world/SkinRayTree.h"
#include "world/SkinRes.h"

class Decal;
class Frustum;
class Scene;
class Skeleton;
class Texture;
struct Vertex32;

// Result of a ray test against a skin.
struct SkinHit {
    Vector3 mPoint;
    // From the segment's start; kAbsentValue when nothing was hit.
    float mDistanceSquared = kAbsentValue;
    Vector3 mNormal;
    // The 5-5-5 colour of the corner nearest the hit, as 0x00BBGGRR.
    uint32_t mColour = 0;
};

// A vertex of a skin draw: view-space x, y, z, or, once projected, screen x, y, depth and 1/z.
struct SkinScreenPoint {
    float x, y, z, w;
};

// A decal piece on one triangle of a skin.
struct SkinDecal {
    uint32_t mDecalHandle = 0;
    uint16_t mTriangle = 0;
    uint16_t mMaterial = 0;
    float mTexCoords[6] = {};
};

// One drawable instance of a skin definition in a scene: deforms the definition's vertices by its
// own skeleton, keeps its own material copies, lit colours, normals and decal pieces.
class Skin : public RenderObject {
public:
    static constexpr uint32_t kLightingInterval = 2;
    // Game seconds undrawn after which the vertices stop following the pose.
    static constexpr float kFreezeSeconds = 1.0f;
    static constexpr float kDefaultNormal = 0.57735f;

    // An unloaded instance; without a skeleton the definition's template is posed.
    Skin(Scene* scene, SkinRes* definition, Skeleton* skeleton, const char* name);
    ~Skin() override;

    // Locks the definition and skeleton, allocates the buffers, copies the materials and
    // transforms the vertices.
    void Load() override;
    void Unload() override;
    const char* TypeName() const override { return "skin"; }
    uint32_t MemoryUsage(uint32_t* extra) const override;
    // Draws the skin for one view: lit, clipped and projected against the view's root, handed to
    // it per material group. The object list is not used.
    void Render(Frustum* frustum, RenderObject** objects, int count) override;
    // The smoothed normal and lit colour of every normal group from the lights of the first cell
    // the skin lies in (white without lightmaps).
    void ComputeLighting(Frustum* root, const Vector3* faceNormals);
    // A view-space point to its screen form with the rasteriser's projection values.
    static void ProjectVertex(SkinScreenPoint& point);
    // Cuts pieces of the projector onto the triangles of the visible parts.
    void ApplyDecal(Decal* decal);
    // Draws one piece with the triangle it lies on; 0 when its scene decal is gone.
    int DrawDecal(Frustum* frustum, const SkinDecal& piece);
    void UpdateBounds() override;

    // Brings the vertex buffer up to the skeleton's pose (always when force is set, which also
    // ends a freeze).
    void TransformVertices(int force);
    // The nearest front-facing triangle the segment crosses within maxDistanceSquared.
    SkinHit TraceRay(const Vector3& start, const Vector3& end, float maxDistanceSquared);
    // The centroid and/or unit normal of a triangle (either pointer may be null). Fatal on an
    // unloaded skin or a triangle index at or past the count.
    void GetPolygon(int triangle, Vector3* centre, Vector3* normal);
    // The instance's material copy of that name (without regard to case), or null.
    SkinMaterial* FindPart(const char* name);

    SkinRes* GetDefinition() const { return mDefinition; }
    Skeleton* GetSkeleton() const { return mSkeleton; }
    const std::vector<Vector3>& GetVertexBuffer() const { return mVertexBuffer; }
    bool IsFrozen() const { return mFrozen != 0; }

    Scene* mScene;
    uint32_t mPoseStamp = 0;
    Skeleton* mSkeleton;
    std::vector<Vector3> mVertexBuffer;
    SkinRes* mDefinition;
    // One lit colour and one smoothed normal per normal group.
    std::vector<uint32_t> mColours;
    uint32_t mLightingInterval = kLightingInterval;
    uint32_t mLastLightingFrame = 0;
    std::vector<SkinMaterial> mMaterials;
    std::vector<Vector3> mNormals;
    std::vector<SkinDecal> mDecals;
    uint32_t mFrozen = 0;

private:
    // Skeleton given at construction (null: the definition's template at each load).
    Skeleton* mGivenSkeleton;
    // Boxes over the vertex buffer's triangles, refitted by the first trace after the buffer moves.
    SkinRayTree mRayTree;
    bool mRayTreeStale = true;
    void Free();
    void ClassifyTriangles(const Frustum& root);
    void DrawGroup(Frustum& root, const SkinMaterialGroup& group);
    void DrawCrossing(Frustum& root, const SkinTriangle& triangle, const SkinMaterial& material);
    void ShadeCorner(const Frustum& root, const SkinCorner& corner, const SkinMaterial& material, Vertex32& out) const;
    void FlushGroup(Frustum& root, Texture* texture);
    void DrawDecals(Frustum& root);
    void AddDecalPiece(const Decal& decal, uint16_t triangle, uint16_t material, const Vector3* corners,
                       const Vector3& normal);
    void SkinSpans();
    void BlendVertices();
};

// Game seconds as the skins see them.
float SkinGameTime();
