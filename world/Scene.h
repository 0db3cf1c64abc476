#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/IndexTree.h"
#include "engine/PtrArray.h"
#include "engine/Resource.h"
#include "engine/Vector3.h"
#include "world/Decal.h"
#include "world/SceneLight.h"
#include "world/Skybox.h"
#include "world/Solid.h"

class DynamicSolid;
class Frustum;
class RenderObject;
class SceneLight;
class Skybox;
class Solid;
class Stream;
class WorldSolid;

// One light of the frame's dynamic lighting as the polygons see it.
struct DynamicLightRecord {
    Vector3 position;
    Vector3 direction;
    Vector3 boxMin;
    Vector3 boxMax;
    SceneLight* light = nullptr;
};

struct PolygonLightRef {
    uint16_t record = 0;
    uint16_t next = 0xFFFF;
};

// The loaded map: the world solid, the movable solids, the scene lights, the decal and sky-box
// tables and the per-frame dynamic-light pools. Locking it loads the scene file and hands every
// entity to the application for spawning.
class Scene : public Resource {
public:
    static constexpr uint32_t kHeaderSize = 152;
    static constexpr uint32_t kTag = 0x4D53434E;
    static constexpr uint32_t kVersion = 0x010D;
    static constexpr int kDynamicLightRecords = 250;
    static constexpr int kPolygonLightRefs = 5000;
    static constexpr int kListGrowBy = 20;
    static constexpr int kTempNameSize = 260;
    static constexpr uint32_t kSavedLightmapBudget = 0x10000000;
    static constexpr uint32_t kEvictInterval = 64;
    static constexpr int kDecalRecycleAbove = 1000;

    explicit Scene(const char* name);
    ~Scene() override;

    void Load() override;
    void Unload() override;
    const char* TypeName() const override { return "scene"; }
    uint32_t MemoryUsage(uint32_t* secondary) const override;

    // Writes the scene file back with a new lightmap section; 1 when the whole file was written.
    int Save();
    // The frame's draw: the objects are placed in cells and drawn by the visibility walk, the
    // overlays afterwards with the root view.
    void Render(RenderObject** objects, int objectCount, RenderObject** overlays, int overlayCount);
    // A record of this frame's pool; null when all are handed out.
    DynamicLightRecord* AllocDynamicLightRecord();
    // Links the record into a polygon's dynamic-light link; nothing once the references run out.
    void AddPolygonLightRef(const DynamicLightRecord* record, uint32_t& link);
    // The sky box of the name, made on first use.
    Skybox* GetSkybox(const char* name);
    // A new decal record: the first empty slot, else appended up to kDecalRecycleAbove records,
    // beyond that the oldest record without keep is replaced (appended when all are kept).
    uint32_t AddDecal(Texture* texture, int blendMode, int alpha, int keep);
    // Nothing for a handle whose slot holds another generation.
    void RemoveDecal(uint32_t handle);
    // The live record of the handle, else null.
    DecalRecord* GetDecal(uint32_t handle) const;
    int GetDecalSlotCount() const { return mDecals.GetCount(); }

    // Decal records made in this run, all scenes together; a record's generation is the low 16
    // bits of its number (the first is 1).
    static inline uint32_t mDecalsMade = 0;
    // Frees cell lightmaps, least recently used first, down to the budget.
    void EvictLightmaps();
    // Recomposes every polygon's lightmap of every solid whose cell is paged in; the others stay
    // marked and are composed when their cell is paged in.
    void RebuildLightmaps();
    // Appends a light made at run time; the scene owns it from then on.
    int AddLight(SceneLight* light);

    WorldSolid* GetWorldSolid() const { return mWorldSolid; }
    int GetSolidCount() const { return mSolids.GetCount(); }
    Solid* GetSolid(int i) const { return mSolids.Get(i); }
    int FindSolid(const Solid* solid) const { return mSolids.Find(solid); }
    int GetLightCount() const { return mLights.GetCount(); }
    SceneLight* GetLight(int i) const { return mLights.Get(i); }
    int FindLight(const SceneLight* light) const { return mLights.Find(light); }
    int GetSkyboxCount() const { return mSkyboxes.GetCount(); }
    uint32_t GetPolygonCount() const { return mPolygonCount; }
    Stream* GetStream() const { return mStream; }
    const char* GetTempName() const { return mTempName; }
    int GetDynamicLightRecordsUsed() const { return mLightRecordsUsed; }
    // The frame's pools as the polygons' dynamic-light links name them; null past their ends.
    const DynamicLightRecord* GetDynamicLightRecord(uint32_t i) const
    {
        return i < mLightRecords.size() ? &mLightRecords[i] : nullptr;
    }
    const PolygonLightRef* GetPolygonLightRef(uint32_t i) const
    {
        return i < mLightRefs.size() ? &mLightRefs[i] : nullptr;
    }
    // Where the entity blocks ended in the file as it was read.
    uint32_t GetEntityEnd() const { return mEntityEnd; }

private:
    // The frame's first Frustum from the camera; null without a camera or a free Frustum.
    Frustum* MakeRootView();
    std::string FileName() const;
    void OpenAndCheckHeader(uint8_t* header);
    void ReadSolids(uint32_t count, int total);
    void ReadEntities(uint32_t count, uint32_t solidCount, int total);
    void ReadLightmapSection(uint32_t offset, uint32_t recordCount);
    [[noreturn]] void FailReading() const;
    void DeleteStream();
    void FreeContents();

    PtrArrayOf<Solid> mSolids{kListGrowBy};
    PtrArrayOf<SceneLight> mLights{kListGrowBy};
    WorldSolid* mWorldSolid = nullptr;
    std::vector<DynamicLightRecord> mLightRecords;
    int mLightRecordsUsed = 0;
    std::vector<PolygonLightRef> mLightRefs;
    int mLightRefsUsed = 0;
    PtrArrayOf<DecalRecord> mDecals{kListGrowBy};
    PtrArrayOf<Skybox> mSkyboxes{kListGrowBy};
    // The sky boxes by name, without regard to case.
    IndexTree mSkyboxIndex;
    uint32_t mPolygonCount = 0;
    Stream* mStream = nullptr;
    char mTempName[kTempNameSize] = {};
    uint32_t mEntityEnd = 0;
};
