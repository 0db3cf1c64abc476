#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/PtrArray.h"
#include "world/Solid.h"

class Decal;
class Frustum;
class SceneLight;
class Skybox;
class TextureSurfaceBase;
class WorldSolid;

// One side of an opening between two cells; a portal without a target is a mirror.
class Portal {
public:
    static constexpr uint32_t kRecordSize = 84;
    static constexpr uint32_t kNoTarget = 0xFFFF;

    // +1 when open is non-zero, else -1, never below 0.
    void AddOpenCount(int open);

    char mName[32] = {};
    std::vector<Vector3> mPoints;
    WorldCell* mTarget = nullptr;
    // The file's target index until the world resolves it.
    uint32_t mTargetIndex = kNoTarget;
    Plane mPlane;
    int32_t mOpenCount = 1;
    // Set by the first door found in the opening, which shut it.
    uint8_t mHasDoor = 0;
    uint32_t mNoTint = 0;
    BBox mBox;
    uint32_t mMainViewStamp = 0;
    uint32_t mMirrorViewStamp = 0;
};

// A room of the world solid: the polygons of its BSP leaves, a polygon tree for the collision
// queries, its portals, an optional sky box, the lights that reach it and its lightmap block.
class WorldCell {
public:
    static constexpr uint32_t kRecordSize = 76;
    static constexpr int kListGrowBy = 20;

    WorldCell(uint32_t index, Scene* scene);
    ~WorldCell();
    WorldCell(const WorldCell&) = delete;
    WorldCell& operator=(const WorldCell&) = delete;

    // Reads the cell block; 0 on a short read or a leaf that is not a leaf of the world's BSP.
    int Load(WorldSolid* world, Stream* s);
    PolygonTreeNode* GetTree() const { return mTree; }
    void AddLight(SceneLight* light);
    void RemoveLight(SceneLight* light);
    uint32_t MemoryUsage(uint32_t* secondary) const;

    int GetPortalCount() const { return mPortals.GetCount(); }
    Portal* GetPortal(int i) const { return mPortals.Get(i); }
    int GetLightCount() const { return mLights.GetCount(); }
    SceneLight* GetLight(int i) const { return static_cast<SceneLight*>(mLights.GetAt(i)); }
    int GetDynamicLightCount() const { return mDynamicLights.GetCount(); }
    SceneLight* GetDynamicLight(int i) const { return static_cast<SceneLight*>(mDynamicLights.GetAt(i)); }

    // The lightmap block of the scene file: its 8-byte header (remembering where the data lies),
    // and the block written back.
    int ReadLightmapHeader(Stream* s);
    int WriteLightmaps(Stream* s);
    // Pages the block in from the stream (null: the scene's stream) and makes its surfaces;
    // paging in marks the cell's polygons of every solid for a rebuild and sets mLightsChanged.
    void LoadLightmaps(Stream* s);
    // Frees the data and the surfaces; the cell's polygons are marked for a rebuild.
    void FreeLightmaps();
    // Stamps the cell used this frame, pages it in and answers surface i; null without it.
    TextureSurfaceBase* GetSurface(int i);
    // Surface count x 32,768 + data bytes while paged in, else 0.
    uint32_t GetLightmapMemory() const;
    // The builder's results: the cell's data block and surface count.
    void SetLightmapData(const uint8_t* data, uint32_t bytes);
    void SetSurfaceCount(uint32_t count);
    const uint8_t* GetLightmapData() const { return mLightmapData.empty() ? nullptr : mLightmapData.data(); }

    char mName[32] = {};
    uint32_t mDynamicLightStamp = 0;
    uint32_t mIndex;
    std::vector<uint16_t> mPolygons;
    Skybox* mSkybox = nullptr;
    uint32_t mLightmapsLoaded = 0;
    Scene* mScene;
    uint32_t mLightsChanged = 1;
    uint32_t mSurfaceCount = 0;
    std::vector<uint8_t> mLightmapData;
    uint32_t mLightmapBytes = 0;
    uint32_t mLightmapOffset = 0;
    uint32_t mLastUse = 0;

private:
    class LightList : public PtrArray {
    public:
        LightList() : PtrArray(kListGrowBy) {}
        void DeleteElement(void*) override {}
    };

    void MarkPolygonsStale();

    PtrArrayOf<Portal> mPortals{kListGrowBy};
    std::vector<std::unique_ptr<TextureSurfaceBase>> mSurfaces;
    LightList mLights;
    LightList mDynamicLights;
    PolygonTreeNode* mTree;
};

// The static building: the first solid of a scene, divided into exactly 13 cells joined by
// portals.
class WorldSolid : public Solid {
public:
    static constexpr uint32_t kCellCount = 13;
    static constexpr uint32_t kNameSize = 32;

    WorldSolid(const char* name, Scene* scene);
    ~WorldSolid() override;

    uint32_t MemoryUsage(uint32_t* secondary) const override;
    void Render(Frustum* view, RenderObject** objects, int count) override;
    void UpdateBounds() override;
    void PostRender() override;
    int Load(Stream* s, Header* out) override;
    int SphereTest(const Vector3& centre, float radius, float* sqDist, Vector3* point) override;
    int CylinderTest(const Vector3& centre, float radius, float up, float down, float* sqDist,
                     Vector3* point) override;
    int SaveLightmaps(Stream* s) override;
    int LoadLightmaps(Stream* s) override;
    using Solid::Load;

    // The cell of the BSP leaf holding p, null for a leaf outside every cell; index gets the
    // 0-based number when given.
    WorldCell* FindCellAt(const Vector3& p, int* index = nullptr) const;
    WorldCell* GetCellAt(const Vector3& p) const { return FindCellAt(p); }
    // 1-based; null outside 1..13.
    WorldCell* GetCell(int oneBasedIndex) const;
    // 1-based; 0 for a cell of another world.
    int GetCellIndex(const WorldCell* cell) const;
    int GetCellCount() const { return mCells.GetCount(); }
    // The portal of a handle (cell + 1) << 16 | (portal + 1); null for a handle naming none.
    Portal* GetPortal(uint32_t handle) const;
    // Both sides of the opening whose portal boxes contain p; 0 and 0 when none.
    void FindPortalAt(const Vector3& p, uint32_t* handleA, uint32_t* handleB) const;

    // Lays the decal on the polygons of the tree whose boxes meet the decal's world box.
    void ApplyDecal(Decal* decal, PolygonTreeNode* node);

    void RenderFromCell(WorldCell* start, Frustum* view, RenderObject** objects, int count);
    void WalkPortals(Frustum* view, WorldCell* cell);
    void DrawCell(WorldCell* cell, Frustum* const* views, int viewCount, RenderObject** objects, int count);
    void DrawCellObjects(WorldCell* cell, Frustum* const* views, int viewCount, RenderObject** objects, int count);
    // Before a cell is drawn lightmapped: on its first visit since PostRender the frame's
    // dynamic lights are linked to the polygons they reach; the marked polygons are recomposed.
    void RefreshCellDynamicLights(WorldCell* cell);

    static constexpr int kMaxVisiblePortals = 64;
    static constexpr int kMaxMirrorViews = 64;
    static constexpr int kMaxCellGroups = 6;
    static constexpr int kMaxGroupPortals = 8;
    static constexpr float kEyeBand = 0.5f;
    static constexpr float kMirrorInset = 0.5f;

    uint32_t mHasLightmaps = 0;

private:
    // A portal seen this frame: its Frustum and its clipped outline in view space (scratch memory).
    struct VisiblePortal {
        Portal* portal = nullptr;
        Frustum* view = nullptr;
        Vector3* points = nullptr;
        int count = 0;
        int eyeAtPortal = 0;
    };
    struct MirrorView {
        Portal* portal = nullptr;
        Frustum* view = nullptr;
        Vector3* points = nullptr;
        int count = 0;
        WorldCell* cell = nullptr;
    };
    struct CellGroup {
        WorldCell* cell = nullptr;
        const VisiblePortal* entries[kMaxGroupPortals] = {};
        int count = 0;
    };

    Frustum* MakePortalView(Frustum* parent, Frustum* planesParent, const Vector3* points, int count);
    Frustum* MakeMirrorView(Frustum* parent, const Portal& portal, const Vector3* points, int count);
    bool RecordPortal(Portal* portal, WorldCell* cell, Frustum* view, const Vector3* points, int count, int eyeAt);
    Frustum* GroupView(const CellGroup& group, Frustum* root);

    std::vector<std::vector<char>> mNames;
    VisiblePortal mVisible[kMaxVisiblePortals];
    int mVisibleCount = 0;
    MirrorView mMirrors[kMaxMirrorViews];
    int mMirrorCount = 0;
    PtrArrayOf<WorldCell> mCells{WorldCell::kListGrowBy};
};

// The portal handle of portal i of cell c (both 0-based).
inline uint32_t MakePortalHandle(uint32_t cell, uint32_t portal) { return ((cell + 1) << 16) | (portal + 1); }
