/*
 * Moves a lightmap record between memory, where it holds pointers, and a file form of six 32-bit
 * fields, where solid, polygon and light are indices. Reading checks the fields against the scene
 * before it creates the record and lists it with its light and polygon. Attaching and detaching
 * both mark the polygon's lightmap stale.
 */
#include "world/LightmapRecord.h"

#include <algorithm>

#include "engine/ByteOrder.h"
#include "engine/Stream.h"
#include "world/Lightmap.h"
#include "world/Scene.h"
#include "world/SceneLight.h"
#include "world/Solid.h"

LightmapRecord::LightmapRecord(Solid* solid, SolidPolygon* polygon, SceneLight* light, uint32_t dataOffset,
                               uint16_t width, uint16_t height)
    : mSolid(solid), mPolygon(polygon), mLight(light), mDataOffset(dataOffset), mWidth(width), mHeight(height)
{
}

int LightmapRecord::Read(Scene* scene, Stream* s)
{
    uint8_t r[kFileSize];
    if (!ReadExact(s, r, kFileSize))
        return 0;
    const uint32_t solidIndex = GetU32(r);
    const uint32_t polygonIndex = GetU32(r + 4);
    const uint32_t lightIndex = GetU32(r + 8);
    if (solidIndex >= uint32_t(scene->GetSolidCount()) || lightIndex >= uint32_t(scene->GetLightCount()))
        return 0;
    Solid* solid = scene->GetSolid(int(solidIndex));
    if (polygonIndex >= solid->GetPolygonCount())
        return 0;
    SolidPolygon& polygon = solid->GetPolygon(polygonIndex);
    const uint16_t width = uint16_t(GetU32(r + 12));
    const uint16_t height = uint16_t(GetU32(r + 16));
    // The record's intensities cover its polygon's lightmap exactly.
    if (width != polygon.lightmapWidth || height != polygon.lightmapHeight ||
        uint32_t(width) * height > kMaxLightmapTexels)
        return 0;
    // Created only after the checks above, so the early returns have nothing to free.
    auto* record = new LightmapRecord(solid, &polygon, scene->GetLight(int(lightIndex)), GetU32(r + 20), width, height);
    record->mLight->AddLightmapRecord(record);
    record->Attach();
    return 1;
}

int LightmapRecord::Write(Scene* scene, Stream* s) const
{
    uint8_t r[kFileSize];
    const SolidPolygon* first = &mSolid->GetPolygon(0);
    PutU32(r, uint32_t(scene->FindSolid(mSolid)));
    // The index is the distance from the solid's first polygon, which requires its polygons to lie
    // in one contiguous array.
    PutU32(r + 4, uint32_t(mPolygon - first));
    PutU32(r + 8, uint32_t(scene->FindLight(mLight)));
    PutU32(r + 12, mWidth);
    PutU32(r + 16, mHeight);
    PutU32(r + 20, mDataOffset);
    return s->Write(r, kFileSize) == kFileSize ? 1 : 0;
}

void LightmapRecord::Attach()
{
    mPolygon->lightmapRecords.push_back(this);
    mPolygon->flags |= kPolygon_LightmapStale;
}

void LightmapRecord::Detach()
{
    auto& list = mPolygon->lightmapRecords;
    // Only the polygon's reference goes; the record is not deleted and stays listed with its
    // light.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    mPolygon->flags |= kPolygon_LightmapStale;
}
