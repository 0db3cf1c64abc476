/*
 * Connects a frame's dynamic lights to the lightmapped polygons within their reach, and
 * disconnects them again. RefreshCellDynamicLights gives a light a record and sends it down the
 * cell's polygon tree with DynamicLightWalk, which links polygons and marks them stale; the
 * refresh then rebuilds the stale lightmaps. PostRender clears the links and sets the stale marks
 * again, which leaves the rebuild without the light to a later refresh. The two halves share the
 * cell's stamp and its changed flag.
 */
#include <algorithm>
#include "engine/EngineGlobals.h"
#include "world/Scene.h"
#include "world/SceneLight.h"
#include "world/Solid.h"
#include "world/WorldSolid.h"

// The frame's dynamic lights on the world's lightmaps: linked to the polygons they reach when a
// cell is first drawn, unlinked after the frame so that the next frame recomposes without them.

namespace {

// Touching boxes overlap.
bool Overlap(const BBox& box, const Vector3& lo, const Vector3& hi)
{
    return box.min.x <= hi.x && box.max.x >= lo.x && box.min.y <= hi.y && box.max.y >= lo.y && box.min.z <= hi.z &&
           box.max.z >= lo.z;
}

constexpr uint32_t kNoLink = 0xFFFFFFFF;
constexpr uint32_t kCellNotLit = 0xFFFFFFFF;
constexpr float kLightInFront = 0.001f;

} // namespace

void Solid::DynamicLightWalk(PolygonTreeNode* node, DynamicLightRecord* record)
{
    if (!node || !record || !record->light || !Overlap(node->mBox, record->boxMin, record->boxMax))
        return;
    for (int c = 0; c < node->GetChildCount(); ++c)
        DynamicLightWalk(node->GetChild(c), record);
    const float range = record->light->GetParams().endRange;
    for (uint16_t index : node->mPolygons) {
        if (index >= mPolygons.size())
            continue;
        SolidPolygon& polygon = mPolygons[index];
        if (!PolygonLightmap(polygon))
            continue;
        // The distance is signed, so a light behind the polygon or almost on its plane is dropped.
        // With a range of 100, distances of 0.001 and 100 both fail and 50 passes; written as
        // negations, the tests also drop a NaN.
        const float d = GetPolygonPlane(polygon).Distance(record->position);
        if (!(d > kLightInFront) || !(d < range))
            continue;
        // The node's box covers many polygons, so the polygon gets a tight box of its own before
        // the light is linked to it.
        BBox box;
        box.min = box.max = mVertices[mVertexIndices[polygon.record.firstCorner]];
        for (uint32_t k = 1; k < polygon.record.cornerCount; ++k) {
            const Vector3& p = mVertices[mVertexIndices[polygon.record.firstCorner + k]];
            box.min.Set(std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z));
            box.max.Set(std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z));
        }
        if (!Overlap(box, record->boxMin, record->boxMax))
            continue;
        mScene->AddPolygonLightRef(record, polygon.dynamicLightLink);
        polygon.flags |= kPolygon_LightmapStale;
    }
}

void WorldSolid::RefreshCellDynamicLights(WorldCell* cell)
{
    if (!cell || !mScene)
        return;
    cell->LoadLightmaps(nullptr);
    // Zero means the lights have not been gathered since the last PostRender. Both values stored
    // below are there to stop a second draw of the cell from linking the same lights again.
    if (cell->mDynamicLightStamp == 0) {
        for (int i = 0; i < cell->GetDynamicLightCount(); ++i) {
            SceneLight* light = cell->GetDynamicLight(i);
            DynamicLightRecord* record = light->TakesDynamicPass() ? mScene->AllocDynamicLightRecord() : nullptr;
            if (!record)
                continue;
            const SceneLightParams& p = light->GetParams();
            *record = {p.origin, p.direction, p.boxMin, p.boxMax, light};
            DynamicLightWalk(cell->GetTree(), record);
            cell->mLightsChanged = 1;
        }
        cell->mDynamicLightStamp = cell->mLightsChanged ? EngineGlobals::mFrameCounter : kCellNotLit;
    }
    if (!cell->mLightsChanged)
        return;
    // A polygon still stale after its rebuild keeps the changed flag up, so the next call tries it
    // again.
    uint32_t keep = 0;
    for (uint16_t index : cell->mPolygons) {
        if (index >= mPolygons.size() || !(mPolygons[index].flags & kPolygon_LightmapStale))
            continue;
        RebuildPolygonLightmap(mPolygons[index]);
        keep |= (mPolygons[index].flags & kPolygon_LightmapStale) ? 1u : 0u;
    }
    cell->mLightsChanged = keep;
}

void WorldSolid::PostRender()
{
    const uint32_t frame = EngineGlobals::mFrameCounter;
    for (int c = 0; c < mCells.GetCount(); ++c) {
        WorldCell* cell = mCells.Get(c);
        // The stamp is compared with the current counter, so this has to run before the counter
        // moves on; otherwise the links would stay.
        if (cell->mDynamicLightStamp == frame) {
            for (uint16_t index : cell->mPolygons) {
                if (index >= mPolygons.size() || mPolygons[index].dynamicLightLink == kNoLink)
                    continue;
                mPolygons[index].flags |= kPolygon_LightmapStale;
                mPolygons[index].dynamicLightLink = kNoLink;
            }
            cell->mLightsChanged = 1;
        }
        cell->mDynamicLightStamp = 0;
    }
}
