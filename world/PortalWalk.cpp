/*
 * Draws the world by following portals outward from the cell that holds the eye. The walk turns
 * portal outlines into view space, clips them, makes a narrower frustum for an opening and records
 * the result; mirrors are recorded apart. Reflections are then rendered by running the same steps
 * from the mirror's cell, after which the visible cells are drawn, with portals into the same cell
 * merged into one view. Visit stamps, separate for main and mirror views, keep portals and objects
 * from being handled again. With the eye outside the cells, their trees are drawn directly in a
 * red tint.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/PolygonClip.h"
#include "engine/Rasterizer.h"
#include "world/Frustum.h"
#include "world/Skybox.h"
#include "world/QueuedPolygon.h"
#include "world/TextureUse.h"
#include "world/Scene.h"
#include "world/WorldSolid.h"

namespace {

// Outlines with more points than the plane masks hold are not followed.
constexpr int kMaxOutline = 30;

// Gives each point a bit per plane it lies outside of. A non-zero result means one plane has all
// points outside, so the outline is invisible; any equal to 0 means no clipping is needed. Codes
// 01 and 11 return 01 and set any to 11.
uint32_t Outcodes(const Vector3* points, int count, const Plane* planes, int planeCount, uint32_t* any)
{
    uint32_t all = ~0u;
    *any = 0;
    for (int k = 0; k < count; ++k) {
        uint32_t code = 0;
        for (int i = 0; i < planeCount; ++i)
            if (planes[i].Distance(points[k]) < Frustum::kPlaneEpsilon)
                code |= 1u << i;
        all &= code;
        *any |= code;
    }
    return count > 0 ? all : 0;
}

// The plane through the outline's first three points, facing beyond the opening for the winding
// the portals are given in.
Plane OutlinePlane(const Vector3* p)
{
    const Vector3 a{p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
    const Vector3 b{p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z};
    Vector3 n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Points on one line give a zero normal, which is left as it is rather than divided by zero.
    if (len > 0.0f)
        n = {n.x / len, n.y / len, n.z / len};
    Plane plane;
    plane.normal = n;
    plane.d = -(n.x * p[0].x + n.y * p[0].y + n.z * p[0].z);
    return plane;
}

// Side planes start at index 2, so callers pass mPlanes + 2 together with this count.
int SideCount(const Frustum& f) { return std::max(0, int(f.mPlaneCount) - 2); }

// Returned by reference so the walk can mark the portal. Main and mirror views have separate
// stamps, so a reflection does not hide a portal from the main view.
uint32_t& PortalStamp(Portal& portal, const Frustum& view)
{
    return view.IsMirrorView() ? portal.mMirrorViewStamp : portal.mMainViewStamp;
}

uint32_t CurrentStamp(const Frustum& view)
{
    return view.IsMirrorView() ? EngineGlobals::mVisitStamp2 : EngineGlobals::mVisitStamp;
}

// Rounds the size up to a multiple of 8 bytes: three 12-byte points take 40, not 36. Null without
// a rasterizer or when no scratch memory is left.
Vector3* CopyToScratch(const Vector3* points, int count)
{
    Rasterizer* r = EngineGlobals::mRasterizer;
    const uint32_t bytes = (uint32_t(count) * uint32_t(sizeof(Vector3)) + 7u) & ~7u;
    auto* out = r ? static_cast<Vector3*>(r->ScratchAlloc(bytes)) : nullptr;
    if (out)
        std::copy(points, points + count, out);
    return out;
}

} // namespace

// Uses the portal walk when the eye is in a cell. Outside, it draws the trees of all cells without
// objects, replaces lightmapped mode with software mode for that time, and then restores mode,
// colour and overbright.
void WorldSolid::Render(Frustum* view, RenderObject** objects, int count)
{
    if (!view)
        return;
    WorldCell* cell = FindCellAt(view->mEye);
    if (cell) {
        RenderFromCell(cell, view, objects, count);
        return;
    }
    GEngine* engine = EngineGlobals::mApplication;
    const int savedMode = engine ? engine->mTextureMode : 0;
    if (engine && engine->mTextureMode == GEngine::kRenderMode_Lightmapped)
        engine->mTextureMode = GEngine::kRenderMode_Software;
    const float saved[3] = {view->mColour[0], view->mColour[1], view->mColour[2]};
    const uint32_t savedOverbright = view->mOverbright;
    view->SetColor(1.0f, 0.25f, 0.25f);
    for (int c = 0; c < mCells.GetCount(); ++c)
        RenderTree(&view, 1, mCells.Get(c)->GetTree(), 1);
    view->SetColor(saved[0], saved[1], saved[2]);
    view->mOverbright = savedOverbright;
    if (engine)
        engine->mTextureMode = savedMode;
    AdvanceViewStamp();
}

// Keeps the parent's eye and transform but takes its side planes from the outline. planesParent
// can differ from parent, as when a portal reached twice is widened to the root's planes.
Frustum* WorldSolid::MakePortalView(Frustum* parent, Frustum* planesParent, const Vector3* points, int count)
{
    Frustum* f = Frustum::Take();
    if (!f || !f->Init(parent->mScene, parent->mEye, parent->mTransform, parent->mMirror, count + 2, 0,
                       parent->mRoot, nullptr))
        return nullptr;
    f->InitFromPortal(planesParent, points, count, OutlinePlane(points));
    return f;
}

Frustum* WorldSolid::MakeMirrorView(Frustum* parent, const Portal& portal, const Vector3* points, int count)
{
    Rasterizer* r = EngineGlobals::mRasterizer;
    auto* record = static_cast<Transform*>(r->ScratchAlloc(uint32_t(2 * sizeof(Transform))));
    Frustum* f = record ? Frustum::Take() : nullptr;
    if (!f)
        return nullptr;
    // Two transforms share the scratch block: entry 1 holds the parent's transform, entry 0 the
    // reflection.
    record[1] = parent->mTransform;
    if (!f->Init(parent->mScene, parent->mEye, record[1], record, count + 2, 0, nullptr, nullptr))
        return nullptr;
    // Init was only given the address of entry 0. The reflection has to be set before the view's
    // transform and eye are derived from it.
    record[0].SetReflection(portal.mPlane);
    f->mTransform.PreMultiply(record[0]);
    record[0].TransformPoint(parent->mEye, f->mEye);
    f->InitFromPortal(parent, points, count, OutlinePlane(points));
    return f;
}

// Copies the outline to scratch memory because the caller's points are a local array. A null
// target marks a mirror, recorded with the cell it hangs in. False means a full table or no
// scratch memory, and the portal is then not followed.
bool WorldSolid::RecordPortal(Portal* portal, WorldCell* cell, Frustum* view, const Vector3* points, int count,
                              int eyeAt)
{
    const bool mirror = portal->mTarget == nullptr;
    if (mirror ? mMirrorCount >= kMaxMirrorViews : mVisibleCount >= kMaxVisiblePortals)
        return false;
    Vector3* copy = CopyToScratch(points, count);
    if (!copy)
        return false;
    if (mirror)
        mMirrors[mMirrorCount++] = {portal, view, copy, count, cell};
    else
        mVisible[mVisibleCount++] = {portal, view, copy, count, eyeAt};
    return true;
}

// Walks depth first, recursing into the target cell with the narrowed view. Outlines below three
// points have no area, and closed portals are passed over.
void WorldSolid::WalkPortals(Frustum* view, WorldCell* cell)
{
    const GEngine* engine = EngineGlobals::mApplication;
    Frustum* root = view->mRoot;
    for (int i = 0; i < cell->GetPortalCount(); ++i) {
        Portal* portal = cell->GetPortal(i);
        if (!portal || portal->mOpenCount <= 0 || portal->mPoints.size() < 3 ||
            portal->mPoints.size() > size_t(kMaxOutline))
            continue;
        const bool mirror = portal->mTarget == nullptr;
        uint32_t& stamp = PortalStamp(*portal, *view);
        const uint32_t current = CurrentStamp(*view);
        // Mirrors are ignored inside a mirror view, so reflections do not nest.
        if (stamp == current || (mirror && (view->IsMirrorView() || (engine && !engine->mMirrors))))
            continue;
        const float s = portal->mPlane.Distance(view->mEye);
        if (s <= -kEyeBand)
            continue;
        Vector3 points[kMaxClipVertices];
        int n = int(portal->mPoints.size());
        for (int k = 0; k < n; ++k) {
            Vector3 p = portal->mPoints[size_t(k)];
            if (mirror)
                p = {p.x - kMirrorInset * portal->mPlane.normal.x, p.y - kMirrorInset * portal->mPlane.normal.y,
                     p.z - kMirrorInset * portal->mPlane.normal.z};
            view->mTransform.TransformPoint(p, points[k]);
        }
        Frustum* next = nullptr;
        int eyeAt = 0;
        // A portal seen whole was stamped and is skipped above, so one found here was only partly
        // visible through an earlier route. Its old record is removed and it is stamped, then
        // followed again with the root's wider side planes, which cover both routes.
        auto seen = std::find_if(mVisible, mVisible + mVisibleCount,
                                 [portal](const VisiblePortal& v) { return v.portal == portal; });
        if (!mirror && seen != mVisible + mVisibleCount) {
            stamp = current;
            std::copy(seen + 1, mVisible + mVisibleCount, seen);
            --mVisibleCount;
            n = ClipPolygonLerp(points, points, n, root->mPlanes + 2, SideCount(*root), 0);
            if (n < 3)
                continue;
            // Without a free Frustum the portal is given up for this frame.
            next = MakePortalView(view, root, points, n);
        } else if (s >= kEyeBand) {
            const bool allPlanes = mirror || view->IsMirrorView();
            const Plane* planes = allPlanes ? view->mPlanes : view->mPlanes + 2;
            const int planeCount = allPlanes ? view->mPlaneCount : SideCount(*view);
            uint32_t any = 0;
            if (Outcodes(points, n, planes, planeCount, &any))
                continue;
            // Only a portal that needs no clipping is stamped here. A clipped one stays open, as
            // another route may show more of it.
            if (!any) {
                stamp = current;
            } else {
                const Frustum* clipper = mirror ? root : view;
                n = ClipPolygonLerp(points, points, n, clipper->mPlanes + 2, SideCount(*clipper), 0);
                if (n < 3)
                    continue;
            }
            if (mirror) {
                stamp = current;
                next = MakeMirrorView(view, *portal, points, n);
            } else {
                next = MakePortalView(view, view, points, n);
            }
        } else if (!mirror) {
            // The eye is almost in the opening, where the outline can lie in front of the near
            // plane. For the visibility test alone it is pushed forward, by 7 with a near distance
            // of 6. The walk then goes on with the unnarrowed root view.
            const float push = (EngineGlobals::mRasterizer ? EngineGlobals::mRasterizer->mNear : 6.0f) + 1.0f;
            Vector3 pushed[kMaxClipVertices];
            for (int k = 0; k < n; ++k)
                pushed[k] = {points[k].x, points[k].y, points[k].z + push};
            uint32_t any = 0;
            if (Outcodes(pushed, n, root->mPlanes, root->mPlaneCount, &any))
                continue;
            stamp = current;
            next = root;
            eyeAt = 1;
        }
        if (!next || !RecordPortal(portal, cell, next, points, n, eyeAt) || mirror)
            continue;
        WalkPortals(next, portal->mTarget);
    }
}

// Gives a cell reached through several portals one view, around the screen rectangle that encloses
// their outlines. One portal keeps its own view, and a null entry asks for the root.
Frustum* WorldSolid::GroupView(const CellGroup& group, Frustum* root)
{
    if (group.count == 1)
        return group.entries[0] ? group.entries[0]->view : root;
    const Rasterizer* r = EngineGlobals::mRasterizer;
    float minX = kAbsentValue, minY = kAbsentValue, maxX = -kAbsentValue, maxY = -kAbsentValue;
    float depth = kAbsentValue;
    for (int e = 0; e < group.count; ++e) {
        const VisiblePortal* record = group.entries[e];
        if (!record)
            return root;
        for (int k = 0; k < record->count; ++k) {
            const Vector3& p = record->points[k];
            // A point at or behind the eye cannot be projected, so the whole root view is used.
            if (p.z <= 0.0f)
                return root;
            const float sx = r->mScaleX * p.x / p.z + r->mCentreX;
            const float sy = r->mCentreY - r->mScaleY * p.y / p.z;
            minX = std::min(minX, sx), maxX = std::max(maxX, sx);
            minY = std::min(minY, sy), maxY = std::max(maxY, sy);
            depth = std::min(depth, p.z);
        }
    }
    const float z = std::max(depth, r->mNear);
    auto corner = [&](float sx, float sy) {
        // Reverses the projection at depth z. With centre 320, scale 320 and z 10, screen x 480
        // gives 160 * 10 / 320 = 5. The clamp keeps corners within 45 degrees of the view axis.
        const float x = std::clamp((sx - r->mCentreX) * z / r->mScaleX, -z, z);
        const float y = std::clamp((r->mCentreY - sy) * z / r->mScaleY, -z, z);
        return Vector3{x, y, z};
    };
    // Wound as a portal outline seen from its front (bottom edge first, left to right), so the
    // side planes face inward; a mirror view takes its outlines with the winding reversed.
    const Vector3 wound[4] = {corner(minX, maxY), corner(maxX, maxY), corner(maxX, minY), corner(minX, minY)};
    Vector3 corners[4];
    for (int k = 0; k < 4; ++k)
        corners[k] = wound[root->IsMirrorView() ? 3 - k : k];
    // Without a free frustum the cell is still drawn, only with the wider root view.
    Frustum* f = Frustum::Take();
    if (!f || !f->Init(root->mScene, root->mEye, root->mTransform, root->mMirror, Frustum::kRootPlanes, 0, root,
                       nullptr))
        return root;
    f->InitFromPortal(root, corners, 4, OutlinePlane(corners));
    return f;
}

// Reflections come first, then the cells, with the start cell leading. The call for a mirror goes
// one level deep, since the walk records no mirrors in a mirror view.
void WorldSolid::RenderFromCell(WorldCell* start, Frustum* view, RenderObject** objects, int count)
{
    mVisibleCount = 0;
    mMirrorCount = 0;
    WalkPortals(view, start);
    if (mMirrorCount > 0) {
        VisiblePortal saved[kMaxVisiblePortals];
        const int savedCount = mVisibleCount;
        // The nested calls reset and refill mVisible and mMirrors, so both are copied to locals
        // first.
        std::copy(mVisible, mVisible + mVisibleCount, saved);
        MirrorView mirrors[kMaxMirrorViews];
        const int mirrorCount = mMirrorCount;
        std::copy(mMirrors, mMirrors + mMirrorCount, mirrors);
        for (int m = 0; m < mirrorCount; ++m) {
            // Polygons queued from here on belong to the reflection. They are drawn with the
            // mirror's view and dropped, leaving earlier ones in the queue.
            const int queued = QueuedPolygonCount();
            RenderFromCell(mirrors[m].cell, mirrors[m].view, objects, count);
            mirrors[m].view->DrawQueuedPolygons(QueuedPolygons() + queued, QueuedPolygonCount() - queued);
            DropQueuedPolygons(queued);
            if (!mirrors[m].portal->mNoTint)
                view->DrawMirrorTint(mirrors[m].points, mirrors[m].count);
            // A new stamp lets the next mirror visit the same portals and objects again.
            ++EngineGlobals::mVisitStamp2;
        }
        std::copy(saved, saved + savedCount, mVisible);
        mVisibleCount = savedCount;
    }
    CellGroup groups[kMaxCellGroups];
    int groupCount = 1;
    groups[0].cell = start;
    groups[0].count = 1;
    for (int i = 0; i < mVisibleCount; ++i) {
        const VisiblePortal& record = mVisible[i];
        CellGroup* group = std::find_if(groups, groups + groupCount,
                                        [&](const CellGroup& g) { return g.cell == record.portal->mTarget; });
        if (group == groups + groupCount) {
            if (groupCount >= kMaxCellGroups)
                continue;
            group = &groups[groupCount++];
            group->cell = record.portal->mTarget;
            group->count = 0;
        }
        if (!record.eyeAtPortal && group->count < kMaxGroupPortals) {
            group->entries[group->count++] = &record;
        } else {
            // Too many portals, or an eye in the opening, turns the group into a root view. A
            // later portal may still be added behind the null entry, but GroupView meets the null
            // first and returns the root.
            group->entries[0] = nullptr;
            group->count = 1;
        }
    }
    Frustum* root = view->mRoot;
    for (int g = 0; g < groupCount; ++g) {
        Frustum* groupView = GroupView(groups[g], root);
        DrawCell(groups[g].cell, &groupView, 1, objects, count);
    }
    AdvanceViewStamp();
}

void WorldSolid::DrawCell(WorldCell* cell, Frustum* const* views, int viewCount, RenderObject** objects, int count)
{
    if (!cell)
        return;
    if (mHasLightmaps && LightmapsDrawn())
        RefreshCellDynamicLights(cell);
    RenderTree(views, viewCount, cell->GetTree(), 1);
    DrawCellObjects(cell, views, viewCount, objects, count);
    if (cell->mSkybox)
        for (int v = 0; v < viewCount; ++v)
            cell->mSkybox->Render(views[v], nullptr, 0);
}

void WorldSolid::DrawCellObjects(WorldCell* cell, Frustum* const* views, int viewCount, RenderObject** objects,
                                 int count)
{
    const Rasterizer* r = EngineGlobals::mRasterizer;
    for (int v = 0; v < viewCount; ++v) {
        Frustum* view = views[v];
        const bool mirror = view->IsMirrorView();
        // Mirror views accept all view classes, so an object that the rasterizer's mask hides from
        // the main view can still appear in a reflection.
        const uint32_t mask = mirror ? kRenderObject_ViewClasses : (r ? r->mViewMask : kRenderObject_ViewClasses);
        const uint32_t current = mirror ? EngineGlobals::mVisitStamp2 : EngineGlobals::mVisitStamp;
        for (int i = 0; i < count; ++i) {
            RenderObject* object = objects[i];
            if (!object || !(object->mFlags & kRenderObject_Drawable) || !(object->mFlags & mask))
                continue;
            // An object that lies in several cells is passed over once it carries the current
            // stamp.
            if ((mirror ? object->mMirrorStamp : object->mViewStamp) == current || !object->IsInCell(cell))
                continue;
            object->Render(view, objects, count);
        }
    }
}
