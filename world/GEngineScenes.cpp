/*
 * Scene operations by handle: each call resolves its handle through GetScene and forwards to the
 * Scene, or through GetSceneWorld to its world solid, cells and portals. Where a lookup finds
 * nothing it yields null or 0, and a command does nothing. Entity and cell numbers are one-based
 * at this level, which leaves 0 free to mean none. DrawDebugLines stands apart: it reads raw
 * records held by the engine, moves them to camera space and passes segments to the frustum it is
 * given.
 */
#include "engine/GEngine.h"

#include <algorithm>

#include "engine/ByteOrder.h"
#include "engine/EngineGlobals.h"
#include "engine/Rasterizer.h"
#include "engine/Vector3.h"
#include "world/Frustum.h"
#include "world/Scene.h"
#include "world/SceneLight.h"
#include "world/WorldSolid.h"

// The engine's operations on scenes by handle (the slot of the handle names the scene) and the
// debug-line overlay drawn in a scene's view: defined with the world, whose classes they use.

namespace {
constexpr int kDebugRecordBytes = 32;
// A strip of n points takes 2n - 2 indices: 2047 points need 4092, which fits the 4094 entries
// DrawDebugLines reserves.
constexpr int kMaxDebugStrip = 2047;
// A record starts with three floats at bytes 0, 4 and 8; the colour word sits at byte 16 and the
// other bytes are not read here.
constexpr int kDebugColourOffset = 16;
} // namespace

ResourceHandle GEngine::LoadScene(const char* name, int mode)
{
    if (mode == 2) {
        if (Resource* existing = mScenes.FindByName(name)) {
            // Drops every outstanding lock, so that mode 2 unloads the scene even while others
            // hold it; UnloadScene, by contrast, leaves a locked scene alone.
            while (existing->Unlock() > 0) {
            }
            existing->Unload();
        }
    }
    return mScenes.LoadByName(name, mode != 0, [](const char* n) { return new Scene(n); });
}

int GEngine::LockScene(ResourceHandle scene)
{
    Scene* s = GetScene(scene);
    return s ? s->Lock() : 0;
}

int GEngine::UnlockScene(ResourceHandle scene)
{
    Scene* s = GetScene(scene);
    return s ? s->Unlock() : 0;
}

void GEngine::UnloadScene(ResourceHandle scene)
{
    Scene* s = GetScene(scene);
    if (s && s->GetLockCount() < 1)
        s->Unload();
}

Scene* GEngine::GetScene(ResourceHandle scene) { return static_cast<Scene*>(mScenes.Get(scene)); }

void GEngine::UnloadAllScenes() { mScenes.UnloadAll(); }

void GEngine::RenderScene(ResourceHandle scene, RenderObject** objects, int objectCount, RenderObject** overlays,
                          int overlayCount)
{
    if (Scene* s = GetScene(scene))
        s->Render(objects, objectCount, overlays, overlayCount);
}

SceneLight* GEngine::CreateSceneLight(ResourceHandle scene, const Vector3& position, const Vector3& colour,
                                      float range, const Vector3* direction)
{
    Scene* s = GetScene(scene);
    auto* light = new SceneLight(s);
    SceneLightParams params;
    params.flags = kLightFlag_On | kLightFlag_Dynamic | kLightFlag_Switchable;
    params.origin = position;
    // Without a direction the position is stored in its place, so the field always has a value.
    params.direction = direction ? *direction : position;
    params.colour = colour;
    params.endRange = range;
    light->SetParams(params);
    return light;
}

uint32_t GEngine::AddDecal(ResourceHandle scene, ResourceHandle texture, int blendMode, int alpha, int keep)
{
    Scene* s = GetScene(scene);
    return s ? s->AddDecal(texture ? GetTexture(texture) : nullptr, blendMode, alpha, keep) : 0;
}

DecalRecord* GEngine::GetDecal(ResourceHandle scene, uint32_t decal)
{
    Scene* s = GetScene(scene);
    return s ? s->GetDecal(decal) : nullptr;
}

void GEngine::RemoveDecal(ResourceHandle scene, uint32_t decal)
{
    if (Scene* s = GetScene(scene))
        s->RemoveDecal(decal);
}

void GEngine::SetDecalTexture(ResourceHandle scene, uint32_t decal, ResourceHandle texture)
{
    if (DecalRecord* record = GetDecal(scene, decal))
        record->texture = texture ? GetTexture(texture) : nullptr;
}

Solid* GEngine::GetSceneEntity(ResourceHandle scene, int i)
{
    Scene* s = GetScene(scene);
    // Valid numbers run from 1 to the solid count; 1 names solid 0.
    if (!s || i < 1 || i > s->GetSolidCount())
        return nullptr;
    return s->GetSolid(i - 1);
}

WorldSolid* GEngine::GetSceneWorld(ResourceHandle scene)
{
    Scene* s = GetScene(scene);
    return s ? s->GetWorldSolid() : nullptr;
}

PolygonTreeNode* GEngine::GetSceneCellTree(ResourceHandle scene, int cellNumber)
{
    WorldSolid* world = GetSceneWorld(scene);
    WorldCell* cell = world ? world->GetCell(cellNumber) : nullptr;
    return cell ? cell->GetTree() : nullptr;
}

int GEngine::FindSceneCell(ResourceHandle scene, const Vector3& point)
{
    WorldSolid* world = GetSceneWorld(scene);
    int index = -1;
    if (!world || !world->GetCellAt(point))
        return 0;
    world->FindCellAt(point, &index);
    // FindCellAt writes a zero-based index: cell 0 is reported as 1, and an index still at -1
    // would give 0, the same as no cell.
    return index + 1;
}

int GEngine::GetSceneCellIndex(ResourceHandle scene, const WorldCell* cell)
{
    WorldSolid* world = GetSceneWorld(scene);
    return (world && cell) ? world->GetCellIndex(cell) : 0;
}

void GEngine::AddPortalOpenCount(ResourceHandle scene, uint32_t portal, int open)
{
    WorldSolid* world = GetSceneWorld(scene);
    if (Portal* p = world ? world->GetPortal(portal) : nullptr)
        p->AddOpenCount(open);
}

void GEngine::DrawDebugLines(Frustum* frustum)
{
    Rasterizer* r = EngineGlobals::mRasterizer;
    const auto* records = static_cast<const uint8_t*>(mDebugLines);
    if (!r || !frustum || !records || mDebugLineCount <= 0)
        return;
    // Only the strip is capped, since only its indices fill the fixed-size array: 3000 points draw
    // as 2047. Separate pairs reuse kPair and need no such limit.
    const int n = mDebugLineStrip ? std::min(mDebugLineCount, kMaxDebugStrip) : mDebugLineCount;
    // The segments and their indices live in the frame's memory.
    auto* vertices = static_cast<Vertex32*>(r->ScratchAlloc(static_cast<uint32_t>(n) * sizeof(Vertex32)));
    auto* indices = static_cast<uint16_t*>(r->ScratchAlloc(static_cast<uint32_t>(2 * kMaxDebugStrip) * sizeof(uint16_t)));
    if (!vertices || !indices)
        return;
    for (int i = 0; i < n; ++i) {
        const uint8_t* record = records + i * kDebugRecordBytes;
        Vector3 p{GetF32(record), GetF32(record + 4), GetF32(record + 8)};
        // Source and destination are the same vector, so TransformPoint has to cope with
        // overlapping arguments.
        frustum->mTransform.TransformPoint(p, p);
        vertices[i] = Vertex32{p.x, p.y, p.z, 0.0f, GetU32(record + kDebugColourOffset), 0u, 0.0f, 0.0f};
    }
    if (mDebugLineStrip) {
        for (int i = 0; i + 1 < n; ++i) {
            indices[2 * i] = static_cast<uint16_t>(i);
            indices[2 * i + 1] = static_cast<uint16_t>(i + 1);
        }
        // The whole strip takes the colour of its first point. Four points give the pairs 0-1, 1-2
        // and 2-3, that is six indices.
        frustum->DrawLineList(vertices, n, indices, 2 * n - 2, vertices[0].diffuse);
        return;
    }
    static constexpr uint16_t kPair[2] = {0, 1};
    // Every two records form a segment in the first one's colour. An odd last record is dropped:
    // five records draw 0-1 and 2-3.
    for (int i = 0; i + 1 < n; i += 2)
        frustum->DrawLineList(vertices + i, 2, kPair, 2, vertices[i].diffuse);
}
