/*
 * Keeps an object's world bounds and the list of world cells it is placed in. PlaceInCells
 * refreshes the bounds first and then finds the cell at their centre, stopping there or spreading
 * on through portals. Construction, destruction and placement each advance the shared bounds
 * generation, which tells holders of cached bounds to look again.
 */
#include "world/RenderObject.h"

#include "engine/EngineGlobals.h"
#include "world/Scene.h"
#include "world/WorldSolid.h"

namespace {

bool BoxesOverlap(const BBox& a, const BBox& b)
{
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

} // namespace

RenderObject::RenderObject(const char* name) : Resource(name)
{
    mBounds.Reset();
    NoteBoundsChanged();
}

RenderObject::~RenderObject() { NoteBoundsChanged(); }

int RenderObject::TraceBounds(const Vector3& start, const Vector3& end, Vector3* hit, float* bestSqDist)
{
    if (!IsLoaded())
        Load();
    Touch();
    Vector3 point;
    if (!SegmentBoxHit(start, end, mBounds, &point))
        return 0;
    Vector3 offset;
    const float sqDist = point.Sub(offset, start).LengthSquared();
    // An equal distance is no hit, so of two objects equally far away the one tested first is
    // kept.
    if (sqDist >= *bestSqDist)
        return 0;
    *hit = point;
    *bestSqDist = sqDist;
    return 1;
}

void RenderObject::PostRender() {}

void RenderObject::PlaceInCells(Scene* scene)
{
    if (!IsLoaded())
        Load();
    Touch();
    UpdateBounds();
    NoteBoundsChanged();
    WorldSolid* world = scene ? scene->GetWorldSolid() : nullptr;
    Vector3 centre;
    mBounds.min.Add(centre, mBounds.max).Scale(centre, 0.5f);
    if (mFlags & kRenderObject_PlaceAtCentre) {
        mCells.Clear(0);
        if (WorldCell* cell = world ? world->FindCellAt(centre) : nullptr)
            mCells.Add(cell);
    } else if (mFlags & kRenderObject_PlaceByFlood) {
        // Clearing the list would lose the old placement, so its first cell is put back when none
        // is found at the centre.
        void* remembered = mCells.GetCount() ? mCells.GetAt(0) : nullptr;
        mCells.Clear(0);
        if (WorldCell* cell = world ? world->FindCellAt(centre) : nullptr)
            FloodCells(cell);
        else if (remembered)
            mCells.Add(remembered);
    }
}

void RenderObject::SetCells(WorldCell* const* cells, int count)
{
    mCells.Clear(0);
    for (int i = 0; i < count; ++i)
        mCells.Add(cells[i]);
}

void RenderObject::FloodCells(WorldCell* cell)
{
    // Portals can lead back to a visited cell; stopping at listed cells ends the recursion, which
    // relies on the list being cleared beforehand.
    if (mCells.Find(cell) >= 0)
        return;
    mCells.Add(cell);
    for (int i = 0; i < cell->GetPortalCount(); ++i) {
        Portal* portal = cell->GetPortal(i);
        if (portal->mTarget && portal->mTarget != cell && BoxesOverlap(portal->mBox, mBounds))
            FloodCells(portal->mTarget);
    }
}
