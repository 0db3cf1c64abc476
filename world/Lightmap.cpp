/*
 * Pages, composes, evicts and checks the lightmaps of a world. Each WorldCell owns a block of raw
 * light data and the surfaces its polygons share; loading reads the headers, pages cells in up to
 * a budget and leaves the rest until GetSurface asks for them. RebuildPolygonLightmap sums stored
 * light, uniform lights, mapped lights and dynamic lights in the single buffer gWork, then writes
 * the result to the polygon's region, so two compositions must not overlap. Freed or fresh
 * surfaces have no valid texels, hence paging marks the cell's polygons stale. EvictLightmaps
 * relies on the frame stamp that GetSurface leaves.
 */
#include "world/Lightmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/ByteOrder.h"
#include "engine/ColourFormat.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/Rasterizer.h"
#include "engine/Stream.h"
#include "engine/TextureSurface.h"
#include "world/LightmapRecord.h"
#include "world/Scene.h"
#include "world/SceneLight.h"
#include "world/WorldSolid.h"

namespace {

constexpr uint32_t kCellHeaderSize = 8;
// An empty link has both halves at 0xFFFF. Otherwise the low half numbers the first dynamic light
// record and the high half the first PolygonLightRef, or kNoLightRef.
constexpr uint32_t kNoDynamicLight = 0xFFFFFFFF;
constexpr uint32_t kNoLightRef = 0xFFFF;

// Products of two light levels, divided by 16 to fit a byte: the largest 6-bit pair gives 63 * 63
// = 3969, stored as 248.
struct ProductTable {
    uint8_t t[kLightLevels][kLightLevels] = {};
    constexpr ProductTable()
    {
        for (int c = 0; c < kLightLevels; ++c)
            for (int i = 0; i < kLightLevels; ++i)
                t[c][i] = uint8_t((c * i) >> 4);
    }
};
constexpr ProductTable kProducts;

// The one work buffer of the composition: RGB for the largest polygon lightmap.
uint8_t gWork[kLightmapSurfaceTexels * 3];

GEngine* Engine() { return EngineGlobals::mApplication; }

uint32_t LightmapBudget()
{
    const GEngine* engine = Engine();
    return engine ? engine->mLightmapCacheSize : GEngine::kDefaultLightmapCacheSize;
}

uint8_t Saturate(int value) { return uint8_t(std::clamp(value, 0, 255)); }

uint32_t TexelCount(const SolidPolygon& polygon) { return uint32_t(polygon.lightmapWidth) * polygon.lightmapHeight; }

// The rebuild's texels into the polygon's region: the display format, or the mono form in alpha.
void WriteTexels(TextureSurfaceBase& surface, const SolidPolygon& polygon, const uint8_t* rgb)
{
    auto* texels = static_cast<uint16_t*>(surface.Lock());
    if (!texels)
        return;
    // The pitch is halved because rows are stepped in 16-bit texels, not bytes.
    const int pitch = surface.GetPitch() / 2;
    // One number holds the region's corner, row by row: y * side + x.
    const int x = polygon.lightmapTexel % kLightmapSurfaceSide;
    const int y = polygon.lightmapTexel / kLightmapSurfaceSide;
    const bool mono = surface.IsAlpha();
    const ColourFormat format = mono ? ColourFormat::AlphaTexture() : ColourFormat::Display();
    for (int j = 0; j < polygon.lightmapHeight; ++j) {
        uint16_t* row = texels + (y + j) * pitch + x;
        // The mono form stores darkness in alpha, from green and blue alone: green 100 and blue 50
        // average 75 and give alpha 180.
        for (int i = 0; i < polygon.lightmapWidth; ++i, rgb += 3)
            row[i] = mono ? format.Pack(0, 0, 0, 255u - ((uint32_t(rgb[1]) + rgb[2]) >> 1))
                          : format.Pack(rgb[0], rgb[1], rgb[2]);
    }
    surface.Unlock();
}

} // namespace

uint8_t LightProduct(uint32_t colourLevel, uint32_t intensity)
{
    // The masks keep both indices inside the table; a level past the top wraps round instead of
    // saturating.
    return kProducts.t[colourLevel & (kLightLevels - 1)][intensity & (kLightLevels - 1)];
}

void AddLightToLightmap(uint8_t* rgb, const uint8_t* intensities, const uint8_t colour6[3], uint32_t texelCount)
{
    // The colour is fixed for the whole map, so each channel's table row is looked up once. Colour
    // level 32 with intensity 40 adds 1280 / 16 = 80.
    const uint8_t* rows[3] = {kProducts.t[colour6[0] & 63], kProducts.t[colour6[1] & 63], kProducts.t[colour6[2] & 63]};
    for (uint32_t k = 0; k < texelCount; ++k, rgb += 3) {
        const uint8_t level = intensities[k] & 63;
        for (int c = 0; c < 3; ++c)
            rgb[c] = uint8_t(std::min(255, rgb[c] + rows[c][level]));
    }
}

TextureSurfaceBase* GetPolygonLightmap(const SolidPolygon& polygon, WorldSolid* world)
{
    if (polygon.lightmapSurface < 0 || !world)
        return nullptr;
    // Polygons store a zero-based cell, while GetCell counts from 1. GetSurface may page the cell
    // in and stamps it as used, so this lookup has side effects.
    WorldCell* cell = world->GetCell(int(polygon.cell) + 1);
    return cell ? cell->GetSurface(polygon.lightmapSurface) : nullptr;
}

// ---- WorldCell

int WorldCell::ReadLightmapHeader(Stream* s)
{
    uint8_t header[kCellHeaderSize];
    if (!ReadExact(s, header, sizeof header))
        return 0;
    mLightmapBytes = GetU32(header);
    mSurfaceCount = GetU32(header + 4);
    mLightmapOffset = s->Tell();
    // Checked before LoadLightmaps allocates a buffer of this size.
    if (mLightmapBytes > StreamRemaining(s))
        return 0;
    // Every surface holds at least one polygon's lightmap: a larger count is not a cell's.
    uint64_t polygons = 0;
    for (int i = 0; mScene && i < mScene->GetSolidCount(); ++i)
        polygons += mScene->GetSolid(i)->GetPolygonCount();
    if (mSurfaceCount > polygons)
        return 0;
    // Skips the data itself, leaving the stream at whatever follows this cell; mLightmapOffset
    // lets the data be paged in later.
    return s->Seek(mLightmapOffset + mLightmapBytes) ? 1 : 0;
}

void WorldCell::LoadLightmaps(Stream* s)
{
    // A cell without light data never counts as loaded and gets no surfaces here.
    if (mLightmapsLoaded || mLightmapBytes == 0)
        return;
    // Data already in memory, as after SetLightmapData, is kept and not read again.
    if (mLightmapData.empty()) {
        Stream* source = s ? s : (mScene ? mScene->GetStream() : nullptr);
        // The zero fill makes a failed seek or a short read leave black light rather than
        // undefined bytes.
        mLightmapData.assign(mLightmapBytes, 0);
        // Whatever the stream delivers is kept; paging reports nothing.
        if (source && source->Seek(mLightmapOffset))
            source->Read(mLightmapData.data(), mLightmapBytes);
    }
    if (mSurfaces.empty() && mSurfaceCount) {
        const GEngine* engine = Engine();
        // The setting matters only when surfaces are created; WriteTexels asks each surface for
        // its kind, so existing ones keep their format after a change.
        const int mono = engine ? engine->mMonoLightmaps : 0;
        for (uint32_t i = 0; i < mSurfaceCount; ++i) {
            mSurfaces.emplace_back(NewTextureSurface(mono));
            mSurfaces.back()->Allocate(kLightmapSurfaceSide, kLightmapSurfaceSide, 1);
        }
    }
    mLightmapsLoaded = 1;
    // Fresh surfaces hold nothing yet: every polygon of the cell is composed before it is drawn.
    MarkPolygonsStale();
}

void WorldCell::FreeLightmaps()
{
    if (!mLightmapsLoaded)
        return;
    mLightmapData.clear();
    // Clearing a vector keeps its capacity, so the shrink asks for the memory back. Byte count,
    // surface count and offset stay, which lets LoadLightmaps restore the cell.
    mLightmapData.shrink_to_fit();
    mSurfaces.clear();
    mSurfaces.shrink_to_fit();
    MarkPolygonsStale();
    mLightmapsLoaded = 0;
}

void WorldCell::MarkPolygonsStale()
{
    // Cells keep no list of their polygons here, so every polygon of every solid is visited and
    // matched by its zero-based cell.
    for (int i = 0; mScene && i < mScene->GetSolidCount(); ++i) {
        Solid* solid = mScene->GetSolid(i);
        for (uint32_t p = 0; p < solid->GetPolygonCount(); ++p)
            if (solid->GetPolygon(p).cell == mIndex)
                solid->GetPolygon(p).flags |= kPolygon_LightmapStale;
    }
    mLightsChanged = 1;
}

TextureSurfaceBase* WorldCell::GetSurface(int i)
{
    // Stamped before loading, so a cell just paged in counts as recently used for EvictLightmaps.
    mLastUse = EngineGlobals::mFrameCounter;
    LoadLightmaps(nullptr);
    if (i < 0 || size_t(i) >= mSurfaces.size())
        return nullptr;
    return mSurfaces[size_t(i)].get();
}

uint32_t WorldCell::GetLightmapMemory() const
{
    // A fixed cost per surface plus the raw data; an unloaded cell counts as 0.
    return mLightmapsLoaded ? mSurfaceCount * kLightmapSurfaceCost + mLightmapBytes : 0;
}

void WorldCell::SetLightmapData(const uint8_t* data, uint32_t bytes)
{
    mLightmapData.assign(data, data + bytes);
    mLightmapBytes = bytes;
}

void WorldCell::SetSurfaceCount(uint32_t count) { mSurfaceCount = count; }

int WorldCell::WriteLightmaps(Stream* s)
{
    uint8_t header[kCellHeaderSize];
    const uint32_t bytes = uint32_t(mLightmapData.size());
    PutU32(header, bytes);
    PutU32(header + 4, mSurfaceCount);
    if (s->Write(header, sizeof header) != sizeof header)
        return 0;
    // The offset now refers to the stream being written. The layout matches ReadLightmapHeader:
    // byte count, surface count, then data.
    mLightmapOffset = s->Tell();
    mLightsChanged = 1;
    return (bytes == 0 || s->Write(mLightmapData.data(), bytes) == bytes) ? 1 : 0;
}

// ---- WorldSolid

int WorldSolid::SaveLightmaps(Stream* s)
{
    // The base class's part comes first, then the cells in index order; LoadLightmaps reads in the
    // same sequence.
    if (!Solid::SaveLightmaps(s))
        return 0;
    for (int c = 0; c < mCells.GetCount(); ++c)
        if (!mCells.Get(c)->WriteLightmaps(s))
            return 0;
    return 1;
}

int WorldSolid::LoadLightmaps(Stream* s)
{
    if (!Solid::LoadLightmaps(s))
        return 0;
    const uint32_t budget = LightmapBudget();
    uint32_t total = 0;
    for (int c = 0; c < mCells.GetCount(); ++c) {
        WorldCell* cell = mCells.Get(c);
        if (!cell->ReadLightmapHeader(s))
            return 0;
        // The test precedes the addition, so the last cell may overshoot. With a budget of 1000
        // and cells of 600, the first two load, reaching 1200, and the third waits for GetSurface.
        if (total < budget) {
            const uint32_t position = s->Tell();
            cell->LoadLightmaps(s);
            // LoadLightmaps moved the stream back to this cell's data; without the restore the
            // next header would be read from the wrong place.
            s->Seek(position);
            total += cell->GetLightmapMemory();
        }
    }
    mHasLightmaps = 1;
    return 1;
}

// ---- Composition

void Solid::RebuildPolygonLightmap(SolidPolygon& polygon)
{
    WorldSolid* world = mScene ? mScene->GetWorldSolid() : nullptr;
    WorldCell* cell = world && polygon.lightmapSurface >= 0 ? world->GetCell(int(polygon.cell) + 1) : nullptr;
    TextureSurfaceBase* surface = cell ? cell->GetSurface(polygon.lightmapSurface) : nullptr;
    const uint32_t texels = TexelCount(polygon);
    // More texels than the limit would overrun gWork. The flag is cleared so that a polygon that
    // cannot be composed does not stay stale.
    if (!surface || texels > kMaxLightmapTexels) {
        polygon.flags &= uint16_t(~kPolygon_LightmapStale);
        return;
    }
    if (Rasterizer* r = EngineGlobals::mRasterizer)
        ++r->mLightmapsRebuilt;

    int sums[3] = {};
    bool mapped = false;
    for (const LightmapRecord* record : polygon.lightmapRecords) {
        if (!record->mLight->IsOn())
            continue;
        // Offset 0 means the light has no intensity map for this polygon: its full colour is
        // summed for all texels. Lights with a map wait for the later pass.
        if (record->mDataOffset != 0) {
            mapped = true;
            continue;
        }
        const Vector3& colour = record->mLight->GetParams().colour;
        sums[0] += int(std::lround(colour.x * 255.0f));
        sums[1] += int(std::lround(colour.y * 255.0f));
        sums[2] += int(std::lround(colour.z * 255.0f));
    }
    const GEngine* engine = Engine();
    const int brightness = engine ? engine->mTextureQuality : 0;
    // Brightness is added to the plain integer sums before clamping: a sum of 300 with brightness
    // -20 gives 280, hence 255, and a sum of 10 gives 0.
    const uint8_t uniform[3] = {Saturate(sums[0] + brightness), Saturate(sums[1] + brightness),
                                Saturate(sums[2] + brightness)};

    const uint8_t* data = cell->GetLightmapData();
    const uint32_t bytes = cell->mLightmapBytes;
    // The stored base has three bytes per texel. The 64-bit sum keeps a large offset from wrapping
    // past the check; offset 0 or a range outside the data starts from black.
    if (polygon.lightmapData && data && uint64_t(polygon.lightmapData) + texels * 3 <= bytes)
        std::memcpy(gWork, data + polygon.lightmapData, texels * 3);
    else
        std::memset(gWork, 0, texels * 3);
    for (uint32_t k = 0; k < texels * 3; k += 3)
        for (int c = 0; c < 3; ++c)
            gWork[k + c] = uint8_t(std::min(255, gWork[k + c] + uniform[c]));
    // Intensity maps have one byte per texel, coloured by the light's 6-bit levels; a map that
    // would run past the data is skipped.
    if (mapped && data)
        for (const LightmapRecord* record : polygon.lightmapRecords)
            if (record->mLight->IsOn() && record->mDataOffset != 0 &&
                uint64_t(record->mDataOffset) + texels <= bytes)
                AddLightToLightmap(gWork, data + record->mDataOffset, record->mLight->GetParams().colourLevels,
                                   texels);

    // For example, link 0x00030001 applies record 1, then follows the references from number 3.
    if (polygon.dynamicLightLink != kNoDynamicLight) {
        // The lights stay linked for this frame only: the polygon is composed again next frame.
        if (const DynamicLightRecord* record = mScene->GetDynamicLightRecord(polygon.dynamicLightLink & 0xFFFF))
            ApplyDynamicLight(gWork, polygon, *record);
        uint32_t next = polygon.dynamicLightLink >> 16;
        // The count bounds the walk even if the references were to form a loop.
        for (int n = 0; next != kNoLightRef && n < Scene::kPolygonLightRefs; ++n) {
            const PolygonLightRef* ref = mScene->GetPolygonLightRef(next);
            if (!ref)
                break;
            if (const DynamicLightRecord* record = mScene->GetDynamicLightRecord(ref->record))
                ApplyDynamicLight(gWork, polygon, *record);
            next = ref->next;
        }
    } else {
        polygon.flags &= uint16_t(~kPolygon_LightmapStale);
    }
    WriteTexels(*surface, polygon, gWork);
}

void Solid::ApplyDynamicLight(uint8_t* rgb, const SolidPolygon& polygon, const DynamicLightRecord& record) const
{
    if (!record.light)
        return;
    const SceneLightParams& light = record.light->GetParams();
    const float colour[3] = {light.colour.x * 255.0f, light.colour.y * 255.0f, light.colour.z * 255.0f};
    // Nine floats: the s axis, the t axis, then the origin of the lightmap plane.
    const float* f = GetLightmapFrame(polygon);
    const Vector3 sAxis{f[0], f[1], f[2]};
    const Vector3 tAxis{f[3], f[4], f[5]};
    // Half a texel is added so that light is sampled at texel centres, not corners.
    const float s0 = polygon.lightmapOriginS + kLightmapTexelSpan * 0.5f;
    const float t0 = polygon.lightmapOriginT + kLightmapTexelSpan * 0.5f;
    Vector3 rowStart{s0 * f[0] + t0 * f[3] + f[6], s0 * f[1] + t0 * f[4] + f[7], s0 * f[2] + t0 * f[5] + f[8]};
    Vector3 sStep, tStep;
    sAxis.Scale(sStep, kLightmapTexelSpan);
    tAxis.Scale(tStep, kLightmapTexelSpan);
    for (int j = 0; j < polygon.lightmapHeight; ++j) {
        Vector3 p = rowStart;
        for (int i = 0; i < polygon.lightmapWidth; ++i, rgb += 3) {
            Vector3 d;
            p.Sub(d, record.position);
            const float d2 = d.Dot(d);
            // Squared distances avoid a square root. With the two range fields reciprocal, falloff
            // is 1 at the light, 0.75 at half range and 0 at the end; the test keeps it from going
            // negative. Only distance counts, not the surface's angle.
            if (d2 < light.endRangeSquared) {
                const float falloff = 1.0f - light.inverseEndRangeSquared * d2;
                for (int c = 0; c < 3; ++c)
                    rgb[c] = Saturate(rgb[c] + int(std::lround(colour[c] * falloff)));
            }
            p.AddTo(sStep);
        }
        rowStart.AddTo(tStep);
    }
}

// ---- Scene

void Scene::EvictLightmaps()
{
    const uint32_t budget = LightmapBudget();
    // A budget above this limit turns eviction off altogether.
    if (budget > kEvictionOffAbove || !mWorldSolid)
        return;
    uint64_t total = 0;
    WorldCell* candidates[kMaxEvictionCandidates];
    int count = 0;
    for (int c = 1; c <= mWorldSolid->GetCellCount(); ++c) {
        WorldCell* cell = mWorldSolid->GetCell(c);
        // Every cell counts toward the total, but loaded cells beyond the candidate limit cannot
        // be evicted in this pass.
        total += cell->GetLightmapMemory();
        if (cell->mLightmapsLoaded && count < kMaxEvictionCandidates)
            candidates[count++] = cell;
    }
    if (total <= budget)
        return;
    // Oldest use first; cells used in the same frame keep their cell order.
    for (int i = 1; i < count; ++i)
        for (int k = i; k > 0 && candidates[k]->mLastUse < candidates[k - 1]->mLastUse; --k)
            std::swap(candidates[k], candidates[k - 1]);
    for (int i = 0; i < count; ++i) {
        WorldCell* cell = candidates[i];
        // Candidates are sorted oldest first, so once one is too recent all later ones are too.
        // The total may then stay over budget.
        if (EngineGlobals::mFrameCounter - cell->mLastUse < kEvictionSpareFrames)
            break;
        total -= cell->GetLightmapMemory();
        cell->FreeLightmaps();
        if (total < budget)
            break;
    }
}

void Scene::RebuildLightmaps()
{
    if (!mWorldSolid)
        return;
    for (int i = 0; i < mSolids.GetCount(); ++i) {
        Solid* solid = mSolids.Get(i);
        for (uint32_t p = 0; p < solid->GetPolygonCount(); ++p) {
            SolidPolygon& polygon = solid->GetPolygon(p);
            const WorldCell* cell = mWorldSolid->GetCell(int(polygon.cell) + 1);
            // Cells not in memory are passed over, since composing would page them in;
            // LoadLightmaps marks their polygons stale for later. Polygons without a surface go
            // through only to have their stale flag cleared.
            if (polygon.lightmapSurface < 0 || (cell && cell->mLightmapsLoaded))
                solid->RebuildPolygonLightmap(polygon);
        }
    }
}

// ---- Reading checks

bool CheckLightmapSection(Scene& scene)
{
    // Compares against the surface and byte counts of the cells, so ReadLightmapHeader must have
    // run for them first.
    WorldSolid* world = scene.GetWorldSolid();
    if (!world)
        return false;
    for (int i = 0; i < scene.GetSolidCount(); ++i) {
        const Solid* solid = scene.GetSolid(i);
        for (uint32_t p = 0; p < solid->GetPolygonCount(); ++p) {
            const SolidPolygon& polygon = solid->GetPolygon(p);
            // Only -1 means no lightmap; other negative surfaces fail below.
            if (polygon.lightmapSurface == -1)
                continue;
            const WorldCell* cell = world->GetCell(int(polygon.cell) + 1);
            const uint32_t texels = TexelCount(polygon);
            const int x = polygon.lightmapTexel % kLightmapSurfaceSide;
            const int y = polygon.lightmapTexel / kLightmapSurfaceSide;
            // The region must lie wholly within one surface, as WriteTexels does not clip, and
            // must fit the work buffer.
            if (!cell || polygon.lightmapSurface < 0 || uint32_t(polygon.lightmapSurface) >= cell->mSurfaceCount ||
                texels > kMaxLightmapTexels || x + polygon.lightmapWidth > kLightmapSurfaceSide ||
                y + polygon.lightmapHeight > kLightmapSurfaceSide)
                return false;
            if (polygon.lightmapData && uint64_t(polygon.lightmapData) + uint64_t(texels) * 3 > cell->mLightmapBytes)
                return false;
        }
    }
    for (int i = 0; i < scene.GetLightCount(); ++i) {
        const SceneLight* light = scene.GetLight(i);
        for (int k = 0; k < light->GetLightmapRecordCount(); ++k) {
            const LightmapRecord* record = light->GetLightmapRecord(k);
            const WorldCell* cell = world->GetCell(int(record->mPolygon->cell) + 1);
            const uint64_t texels = uint64_t(record->mWidth) * record->mHeight;
            // One byte per texel here, against three for a polygon's base light. Offset 0 means no
            // map, so such a record passes even without a cell.
            if (record->mDataOffset && (!cell || record->mDataOffset + texels > cell->mLightmapBytes))
                return false;
        }
    }
    return true;
}
