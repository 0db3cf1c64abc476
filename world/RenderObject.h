#pragma once

#include <cstdint>

#include "engine/Geometry.h"
#include "engine/PtrArray.h"
#include "engine/Resource.h"

class Frustum;
class Scene;
class WorldCell;

// Flag bits of a render object.
constexpr uint32_t kRenderObject_ViewClasses = 0x00FFFFFF;
constexpr uint32_t kRenderObject_Drawable = 0x01000000;
constexpr uint32_t kRenderObject_PlaceAtCentre = 0x02000000;
constexpr uint32_t kRenderObject_PlaceByFlood = 0x04000000;
constexpr uint32_t kRenderObject_DefaultFlags = 0x03FFFFFF;

// The base of everything the scene draws: a resource with world bounds, the world cells it is
// placed in, view classes and placement flags, and the stamps of its last draw. Whoever moves an
// object calls PlaceInCells; the per-cell draw only draws objects placed in a reached cell.
class RenderObject : public Resource {
public:
    static constexpr int kCellsGrowBy = 20;

    explicit RenderObject(const char* name);
    ~RenderObject() override;

    // Draws the object for one view; the object list is handed on to objects that draw others.
    virtual void Render(Frustum* view, RenderObject** objects, int count) = 0;
    // 1 with the hit point and its squared distance when the segment meets the bounds nearer than
    // *bestSqDist (a start inside counts, at distance 0); else 0 and both untouched.
    virtual int TraceBounds(const Vector3& start, const Vector3& end, Vector3* hit, float* bestSqDist);
    // Recomputes the world bounds from the object's own data.
    virtual void UpdateBounds() = 0;
    // Once per frame after the scene was drawn.
    virtual void PostRender();

    // Loads when needed, stamps, updates the bounds and places the object by its flags: in the
    // cell holding the centre, or flooded through the portals its bounds touch, or not at all.
    void PlaceInCells(Scene* scene);
    // Replaces the cell list.
    void SetCells(WorldCell* const* cells, int count);

    const BBox& GetBounds() const { return mBounds; }
    // A count that changes whenever any render object's bounds may have changed: an object was
    // made, placed or destroyed, or an owner pointed at another object (NoteBoundsChanged).
    // Caches of bounds compare it.
    static uint32_t BoundsGeneration() { return sBoundsGeneration; }
    static void NoteBoundsChanged() { ++sBoundsGeneration; }
    int GetCellCount() const { return mCells.GetCount(); }
    WorldCell* GetCellAt(int i) const { return static_cast<WorldCell*>(mCells.GetAt(i)); }
    bool IsInCell(const WorldCell* cell) const { return mCells.Find(cell) >= 0; }

    BBox mBounds;
    uint32_t mFlags = kRenderObject_DefaultFlags;
    float mLastDrawnTime = 0.0f;
    uint32_t mViewStamp = 0;
    uint32_t mMirrorStamp = 0;

private:
    static inline uint32_t sBoundsGeneration = 0;

    // A list that never owns: the cells belong to the world solid.
    class CellList : public PtrArray {
    public:
        CellList() : PtrArray(kCellsGrowBy) {}
        void DeleteElement(void*) override {}
    };

    void FloodCells(WorldCell* cell);

    CellList mCells;
};
