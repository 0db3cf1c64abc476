#pragma once

#include <cstdint>

#include "engine/Vector3.h"
#include "world/RenderObject.h"

// Coloured debug line segments in the world: two consecutive points make one segment, drawn in
// one colour at an offset (the owner's position). A render object of the scene like any other, so
// it lies in the cells its bounds touch.
class Lines3D : public RenderObject {
public:
    // Most points one draw uses (the vertices and indices of a draw live on the stack).
    static constexpr int kMaxDrawnPoints = 1024;

    Lines3D();
    ~Lines3D() override;

    const char* TypeName() const override { return "lines3d"; }
    uint32_t MemoryUsage(uint32_t* second) const override;
    // Draws the segments when the bounds are visible in the view (and in its enclosing view);
    // stamps the draw.
    void Render(Frustum* view, RenderObject** objects, int count) override;
    // Debug lines are never hit.
    int TraceBounds(const Vector3& start, const Vector3& end, Vector3* hit, float* bestSqDist) override;
    // The box of every point plus the offset, grown by 1 on each side; without points the box
    // stays empty (before growing).
    void UpdateBounds() override;

    // Copies `count` points (reallocating only when the count changes) and the offset, then places
    // the object in the loaded scene's cells.
    void SetPoints(const Vector3* points, int count, const Vector3& offset);
    void SetColor(uint32_t colour) { mColor = colour; }

    const Vector3* GetPoints() const { return mPoints; }
    int GetPointCount() const { return mPointCount; }

    Vector3* mPoints = nullptr;
    Vector3 mOffset;
    int32_t mPointCount = 0;
    uint32_t mColor = 0;
    float mDrawTime = 0.0f;
};
