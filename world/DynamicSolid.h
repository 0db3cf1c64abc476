#pragma once

#include "engine/Transform.h"
#include "world/Solid.h"

class Decal;

// A movable solid of the scene (door leaves, platforms, furniture): its polygons stay in model
// space and its transform carries them into the world.
class DynamicSolid : public Solid {
public:
    static constexpr float kModelBoxGrowth = 1.05f;
    static constexpr float kModelBoxMargin = 1.0f;
    static constexpr float kChangeEpsilon = 0.001f;

    DynamicSolid(const char* name, Scene* scene);
    ~DynamicSolid() override;

    uint32_t MemoryUsage(uint32_t* secondary) const override;
    void Render(Frustum* view, RenderObject** objects, int count) override;
    void UpdateBounds() override;
    void PostRender() override;
    int Load(Stream* s, Header* out) override;
    int SphereTest(const Vector3& centre, float radius, float* sqDist, Vector3* point) override;
    int CylinderTest(const Vector3& centre, float radius, float up, float down, float* sqDist,
                     Vector3* point) override;
    SolidHit& TraceLine(SolidHit& out, const Vector3& start, const Vector3& end, float best,
                        uint32_t mask) override;
    using Solid::Load;

    // Takes the transform when an element differs by 0.001 or more, then re-places the solid.
    void SetTransform(const Transform& transform);
    // Lays a decal on the solid's polygons; the projection belongs to the decal projector.
    void ApplyDecal(Decal* decal);
    // Links the dynamic lights of the solid's cells to its polygons and rebuilds their lightmaps.
    void RefreshDynamicLights();

    const Transform& GetTransform() const { return mTransform; }
    const Transform& GetInverseTransform() const { return mInverse; }
    // The centre of the grown model box: the solid's own origin in the scene.
    const Vector3& GetCentre() const { return mCentre; }
    const BBox& GetModelBox() const { return mModelBox; }
    const PolygonTreeNode* GetTree() const { return mTree; }

private:
    Transform mTransform;
    Transform mInverse;
    uint32_t mDynamicallyLit = 0;
    Vector3 mCentre;
    PolygonTreeNode* mTree = nullptr;
};
