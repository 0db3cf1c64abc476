#pragma once

#include <cstdint>

#include "engine/PtrArray.h"
#include "engine/Vector3.h"
#include "world/LightmapRecord.h"

class ParamList;
class Scene;
class WorldCell;

constexpr uint32_t kLight_Point = 0;
constexpr uint32_t kLight_Spot = 1;
constexpr uint32_t kLight_Ambient = 2;

constexpr uint32_t kLightFlag_On = 0x0001;
constexpr uint32_t kLightFlag_Dynamic = 0x0002;
constexpr uint32_t kLightFlag_NoDynamicPass = 0x0004;
constexpr uint32_t kLightFlag_Switchable = 0x8000;

// The block of light values SetParams copies (kind through inverse end range squared).
struct SceneLightParams {
    uint32_t kind = kLight_Point;
    uint32_t flags = 0;
    Vector3 origin;
    Vector3 direction;
    Vector3 colour;
    uint8_t colourLevels[3] = {};
    Vector3 boxMin;
    Vector3 boxMax;
    float hotspot = 0.0f;
    float falloff = 0.0f;
    float startRange = 0.0f;
    float endRange = 0.0f;
    float endRangeSquared = 0.0f;
    float inverseEndRangeSquared = 0.0f;
};

// A point, spot or ambient light: static ones come from the map's "light*" entities, dynamic ones
// are made at run time. Every light knows the cells it reaches and every cell its lights.
class SceneLight {
public:
    static constexpr float kAmbientReach = 100000.0f;
    static constexpr float kMinEndRange = 1.0f;
    static constexpr float kMinIntensity = 0.01f;
    static constexpr int kMaxCellsText = 599;

    explicit SceneLight(Scene* scene);
    // Leaves every cell, deletes its lightmap records.
    virtual ~SceneLight();
    SceneLight(const SceneLight&) = delete;
    SceneLight& operator=(const SceneLight&) = delete;

    // A static light from the map keys of an entity.
    static SceneLight* CreateFromEntity(Scene* scene, const ParamList& keys);

    void SetParams(const SceneLightParams& params);
    // Moves when something changed by 0.001 or more (always without a direction) and relinks.
    void Move(const Vector3& origin, const Vector3& colour, float endRange, const Vector3* direction);
    void AimAt(const Vector3& point);
    // Only a switchable light whose state differs.
    void SetEnabled(int on);
    // Sets flag bits (no relinking).
    void AddFlags(uint32_t bits) { mParams.flags |= bits; }
    // 1 with the intensity (at most 1) when the light reaches the point with at least 0.01.
    int GetIntensity(const Vector3& point, float* intensity) const;
    // Registers the light in the cell and floods on through the portals its box overlaps.
    void AssignCells(WorldCell* cell);
    void AddLightmapRecord(LightmapRecord* record);
    void ClearLightmapRecords();
    uint32_t GetMemoryUsage(uint32_t* secondary) const;

    bool IsOn() const { return (mParams.flags & kLightFlag_On) != 0; }
    bool IsDynamic() const { return (mParams.flags & kLightFlag_Dynamic) != 0; }
    // On and not kept out of the frame's dynamic lighting.
    bool TakesDynamicPass() const { return IsOn() && !(mParams.flags & kLightFlag_NoDynamicPass); }
    const SceneLightParams& GetParams() const { return mParams; }
    int GetCellCount() const { return mCells.GetCount(); }
    WorldCell* GetCell(int i) const { return static_cast<WorldCell*>(mCells.GetAt(i)); }
    int GetLightmapRecordCount() const { return mLightmapRecords.GetCount(); }
    LightmapRecord* GetLightmapRecord(int i) const { return mLightmapRecords.Get(i); }

private:
    class CellList : public PtrArray {
    public:
        explicit CellList(int growBy) : PtrArray(growBy) {}
        void DeleteElement(void*) override {}
    };

    SceneLight(Scene* scene, int recordsGrowBy, int cellsGrowBy);
    void UpdateDerived();
    void Relink();
    void MarkLightmapsStale();
    void AddCell(WorldCell* cell);
    void LeaveCells();

    Scene* mScene;
    SceneLightParams mParams;
    PtrArrayOf<LightmapRecord> mLightmapRecords;
    CellList mCells;
};
