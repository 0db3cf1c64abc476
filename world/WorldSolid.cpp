/*
 * Loads the building's cells and portals and answers position queries on them. Loading runs in a
 * fixed order: the base solid supplies nodes and polygons, each cell then claims the polygons of
 * its leaves, and portals are linked once every cell exists. Point lookups go through the BSP leaf
 * to its cell, while the sphere and cylinder tests go through the cells' polygon trees and use the
 * BSP only when no polygon is hit.
 */
#include "world/WorldSolid.h"

#include <algorithm>
#include <cstdint>

#include "engine/ByteOrder.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/Stream.h"
#include "engine/TextUtils.h"
#include "engine/TextureSurface.h"
#include "world/Lightmap.h"
#include "world/Scene.h"
#include "world/SceneLight.h"

namespace {

// Bounds are inclusive, so a point exactly on a face counts as inside.
bool BoxContains(const BBox& box, const Vector3& p)
{
    return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y && p.z >= box.min.z &&
           p.z <= box.max.z;
}

bool BoxesOverlap(const BBox& a, const BBox& b)
{
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

void ReadVector(const uint8_t* p, Vector3& v) { v.Set(GetF32(p), GetF32(p + 4), GetF32(p + 8)); }

void CopyName(char (&destination)[32], const uint8_t* source) { CopyFieldText(destination, source, 32); }

} // namespace

// ---- Portal

void Portal::AddOpenCount(int open)
{
    // Extra closes at 0 are dropped, not owed: from the initial 1, close, close, open gives 0, 0,
    // 1.
    if (open)
        ++mOpenCount;
    else if (mOpenCount > 0)
        --mOpenCount;
}

// ---- WorldCell

WorldCell::WorldCell(uint32_t index, Scene* scene) : mIndex(index), mScene(scene), mTree(new PolygonTreeNode)
{
    mPortals.SetOwnsElements(1);
}

WorldCell::~WorldCell() { delete mTree; }

// The stream holds the fixed record, the leaf indices, each portal followed by its points, then
// the tree, so the reads must keep this order. A failure returns 0 and leaves the cell partly
// filled.
int WorldCell::Load(WorldSolid* world, Stream* s)
{
    uint8_t record[kRecordSize];
    if (!ReadExact(s, record, kRecordSize))
        return 0;
    CopyName(mName, record);
    const uint32_t leafCount = GetU32(record + 32);
    const uint32_t portalCount = GetU32(record + 36);
    // Checked in 64 bits before anything is allocated, since a leaf count of 0x80000000 doubled
    // would wrap to 0 in 32 bits. Portal points are not included; each portal checks its own
    // below.
    if (uint64_t(leafCount) * 2 + uint64_t(portalCount) * Portal::kRecordSize > StreamRemaining(s))
        return 0;
    std::vector<uint8_t> leaves(size_t(leafCount) * 2);
    if (!ReadExact(s, leaves.data(), uint32_t(leaves.size())))
        return 0;
    for (uint32_t i = 0; i < leafCount; ++i) {
        const uint16_t leafIndex = GetU16(&leaves[size_t(i) * 2]);
        // The range test must come first because GetNode is called with the index from the file.
        if (leafIndex >= world->GetNodeCount() || !world->GetNode(leafIndex).IsLeaf())
            return 0;
        const BspNode& leaf = world->GetNode(leafIndex);
        for (uint32_t k = 0; k < leaf.PolygonCount(); ++k) {
            const uint16_t polygon = uint16_t(leaf.FirstPolygon() + k);
            // Links the polygon back to its cell. A leaf with first polygon 5 and count 3 adds 5,
            // 6 and 7.
            world->GetPolygon(polygon).cell = uint16_t(mIndex);
            mPolygons.push_back(polygon);
        }
    }
    // Puts polygons sharing a texture next to each other. The key is the texture's address, so the
    // order between textures can differ from run to run; within one texture the leaf order is
    // kept.
    std::stable_sort(mPolygons.begin(), mPolygons.end(), [world](uint16_t a, uint16_t b) {
        return reinterpret_cast<uintptr_t>(world->GetPolygon(a).texture) <
               reinterpret_cast<uintptr_t>(world->GetPolygon(b).texture);
    });

    for (uint32_t i = 0; i < portalCount; ++i) {
        uint8_t r[Portal::kRecordSize];
        if (!ReadExact(s, r, Portal::kRecordSize))
            return 0;
        auto* portal = new Portal;
        // Added to the owning list before its fields are read, so an early return below does not
        // leak it.
        mPortals.Add(portal);
        CopyName(portal->mName, r);
        portal->mTargetIndex = GetU32(r + 32);
        ReadVector(r + 36, portal->mPlane.normal);
        portal->mPlane.d = GetF32(r + 48);
        portal->mNoTint = GetU32(r + 52);
        const uint32_t pointCount = GetU32(r + 56);
        ReadVector(r + 60, portal->mBox.min);
        ReadVector(r + 72, portal->mBox.max);
        // The world later uses this index to fetch the target cell, so anything but the mirror
        // value 0xFFFF must be below 13.
        if (portal->mTargetIndex != Portal::kNoTarget && portal->mTargetIndex >= WorldSolid::kCellCount)
            return 0;
        if (uint64_t(pointCount) * 12 > StreamRemaining(s))
            return 0;
        std::vector<uint8_t> points(size_t(pointCount) * 12);
        if (!ReadExact(s, points.data(), uint32_t(points.size())))
            return 0;
        portal->mPoints.resize(pointCount);
        for (uint32_t k = 0; k < pointCount; ++k)
            ReadVector(&points[size_t(k) * 12], portal->mPoints[k]);
    }
    // Byte 44 starts the sky box name, which runs to the end of the 76-byte record; a zero there
    // means no name, and mSkybox stays null.
    if (record[44] && mScene) {
        char skybox[32];
        CopyName(skybox, record + 44);
        mSkybox = mScene->GetSkybox(skybox);
    }
    return mTree->Load(s, world->GetPolygonCount());
}

// A dynamic light goes into both lists. Neither list owns its lights, so the caller must remove a
// light before destroying it.
void WorldCell::AddLight(SceneLight* light)
{
    mLights.Add(light);
    mLightsChanged = 1;
    if (light->IsDynamic())
        mDynamicLights.Add(light);
}

void WorldCell::RemoveLight(SceneLight* light)
{
    mLights.Remove(light);
    // Done without asking IsDynamic, so a light whose kind changed since it was added leaves no
    // stale pointer here.
    mDynamicLights.Remove(light);
    mLightsChanged = 1;
}

uint32_t WorldCell::MemoryUsage(uint32_t* secondary) const
{
    uint32_t total = sizeof(*this) + uint32_t(mPolygons.size() * sizeof(uint16_t));
    // The byte count counts only while the data itself is held. Surface memory is reported apart,
    // through secondary.
    if (!mLightmapData.empty())
        total += mLightmapBytes;
    total += mTree->MemoryUsage(nullptr);
    if (secondary)
        *secondary = mLightmapsLoaded ? mSurfaceCount * kLightmapSurfaceCost : 0;
    return total;
}

// ---- WorldSolid

WorldSolid::WorldSolid(const char* name, Scene* scene) : Solid(name, scene) { mCells.SetOwnsElements(1); }

WorldSolid::~WorldSolid()
{
    mNames.clear();
    mCells.DeleteAll(1);
}

int WorldSolid::Load(Stream* s, Header* out)
{
    Header header;
    if (!Solid::Load(s, &header))
        return 0;
    if (out)
        *out = header;
    // The loop below always reads 13 cells, so a file stating another number is refused.
    if (header.extra[0] != kCellCount)
        return 0;
    // Checking leaf cell numbers once here lets FindCellAt use them as indices without a test of
    // its own.
    for (uint32_t i = 0; i < GetNodeCount(); ++i) {
        const BspNode& node = GetNode(i);
        if (node.IsLeaf() && node.cell != kNoCell && node.cell >= kCellCount)
            return 0;
    }
    // Cells from an earlier load must go first, so that position i in the list is again cell i.
    mCells.DeleteAll(1);
    for (uint32_t i = 0; i < kCellCount; ++i) {
        auto* cell = new WorldCell(i, mScene);
        mCells.Add(cell);
        if (!cell->Load(this, s))
            return 0;
    }
    // A second pass is needed because a portal may lead to a cell with a higher number, which did
    // not exist when the portal was read.
    for (int c = 0; c < mCells.GetCount(); ++c) {
        WorldCell* cell = mCells.Get(c);
        for (int p = 0; p < cell->GetPortalCount(); ++p) {
            Portal* portal = cell->GetPortal(p);
            portal->mTarget = portal->mTargetIndex == Portal::kNoTarget ? nullptr : mCells.Get(int(portal->mTargetIndex));
        }
    }
    const uint32_t nameCount = header.extra[1];
    if (uint64_t(nameCount) * kNameSize > StreamRemaining(s))
        return 0;
    mNames.assign(nameCount, std::vector<char>(kNameSize, 0));
    for (uint32_t i = 0; i < nameCount; ++i) {
        uint8_t name[kNameSize];
        if (!ReadExact(s, name, kNameSize))
            return 0;
        CopyFieldText(mNames[i].data(), name, kNameSize);
    }
    return 1;
}

void WorldSolid::UpdateBounds() { mBounds = mModelBox; }

// When the result is null, index is left untouched.
WorldCell* WorldSolid::FindCellAt(const Vector3& p, int* index) const
{
    if (mNodes.empty() || mCells.GetCount() == 0)
        return nullptr;
    const BspNode& leaf = FindLeaf(p);
    if (leaf.cell == kNoCell)
        return nullptr;
    if (index)
        *index = leaf.cell;
    return mCells.Get(leaf.cell);
}

WorldCell* WorldSolid::GetCell(int oneBasedIndex) const
{
    if (oneBasedIndex < 1 || oneBasedIndex > mCells.GetCount())
        return nullptr;
    return mCells.Get(oneBasedIndex - 1);
}

int WorldSolid::GetCellIndex(const WorldCell* cell) const
{
    // A failed search gives -1, which becomes 0, the number GetCell answers with null.
    const int i = cell ? mCells.Find(cell) : -1;
    return i + 1;
}

// Handle 0x00030002 names the third cell's second portal, indices 2 and 1. Handle 0 fails in
// GetCell.
Portal* WorldSolid::GetPortal(uint32_t handle) const
{
    WorldCell* cell = GetCell(int(handle >> 16));
    const int portal = int(handle & 0xFFFF) - 1;
    if (!cell || portal < 0 || portal >= cell->GetPortalCount())
        return nullptr;
    return cell->GetPortal(portal);
}

// Cells are searched in order and the first matching pair wins. Mirrors are skipped, as they have
// no other side.
void WorldSolid::FindPortalAt(const Vector3& p, uint32_t* handleA, uint32_t* handleB) const
{
    *handleA = 0;
    *handleB = 0;
    for (int c = 0; c < mCells.GetCount(); ++c) {
        WorldCell* cell = mCells.Get(c);
        for (int i = 0; i < cell->GetPortalCount(); ++i) {
            const Portal* p1 = cell->GetPortal(i);
            WorldCell* target = p1->mTarget;
            if (!target || !BoxContains(p1->mBox, p))
                continue;
            for (int j = 0; j < target->GetPortalCount(); ++j) {
                const Portal* p2 = target->GetPortal(j);
                // The target cell may have several portals around p, so the partner must also lead
                // back to this cell.
                if (p2->mTarget == cell && BoxContains(p2->mBox, p)) {
                    *handleA = MakePortalHandle(cell->mIndex, uint32_t(i));
                    *handleB = MakePortalHandle(target->mIndex, uint32_t(j));
                    return;
                }
            }
        }
    }
}

// Keeps the nearest hit over all cells. On a miss sqDist stays at kAbsentValue and point is not
// written.
int WorldSolid::SphereTest(const Vector3& centre, float radius, float* sqDist, Vector3* point)
{
    *sqDist = kAbsentValue;
    BBox box{{centre.x - radius, centre.y - radius, centre.z - radius},
             {centre.x + radius, centre.y + radius, centre.z + radius}};
    int found = 0;
    for (int c = 0; c < mCells.GetCount(); ++c) {
        const PolygonTreeNode* tree = mCells.Get(c)->GetTree();
        float d;
        Vector3 hit;
        // The order matters: d and hit are uninitialised until the tree test succeeds, and the
        // cheap box test spares the tree walk.
        if (BoxesOverlap(tree->mBox, box) && SphereTreeTest(tree, box, centre, radius, &d, &hit) && d < *sqDist) {
            *sqDist = d;
            *point = hit;
            found = 1;
        }
    }
    if (found)
        return 1;
    // With no polygon in reach, a centre inside a solid leaf still counts as a hit, at distance 0
    // and at the centre itself. Only the low byte of contents is compared.
    if (!mNodes.empty() && (FindLeaf(centre).contents & 0xFF) >= kContents_SolidThreshold) {
        *sqDist = 0.0f;
        *point = centre;
        return 1;
    }
    return 0;
}

int WorldSolid::CylinderTest(const Vector3& centre, float radius, float up, float down, float* sqDist,
                             Vector3* point)
{
    *sqDist = kAbsentValue;
    BBox box{{centre.x - radius, centre.y - down, centre.z - radius},
             {centre.x + radius, centre.y + up, centre.z + radius}};
    int found = 0;
    for (int c = 0; c < mCells.GetCount(); ++c) {
        const PolygonTreeNode* tree = mCells.Get(c)->GetTree();
        float d;
        Vector3 hit;
        if (BoxesOverlap(tree->mBox, box) && CylinderTreeTest(tree, box, centre, radius, up, down, &d, &hit) &&
            d < *sqDist) {
            *sqDist = d;
            *point = hit;
            found = 1;
        }
    }
    if (found)
        return 1;
    if (!mNodes.empty() && (FindLeaf(centre).contents & 0xFF) >= kContents_SolidThreshold) {
        *sqDist = 0.0f;
        *point = centre;
        return 1;
    }
    return 0;
}

// Sums the base solid, the name table and the cells; the cells' surface memory is summed
// separately and is not part of the returned total.
uint32_t WorldSolid::MemoryUsage(uint32_t* secondary) const
{
    uint32_t total = Solid::MemoryUsage(nullptr) + uint32_t(mNames.size() * kNameSize);
    uint32_t second = 0;
    for (int c = 0; c < mCells.GetCount(); ++c) {
        uint32_t cellSecond = 0;
        total += mCells.Get(c)->MemoryUsage(&cellSecond);
        second += cellSecond;
    }
    if (secondary)
        *secondary = second;
    return total;
}
