#pragma once

#include <cstdint>
#include <vector>

#include "engine/Geometry.h"
#include "engine/PtrArray.h"
#include "world/RenderObject.h"

class Decal;
class Frustum;
struct DynamicLightRecord;
class LightmapRecord;
class Scene;
class TextureSurfaceBase;
struct Vertex32;
class Stream;
class Texture;
class WorldCell;

// Polygon flag bits shared by drawing, lighting, decals and the queries.
constexpr uint16_t kPolygon_LightmapStale = 0x0004;
constexpr uint16_t kPolygon_NoLightmap = 0x0008;
constexpr uint16_t kPolygon_LitFromAnySide = 0x0010;
constexpr uint16_t kPolygon_Hidden = 0x0020;
constexpr uint16_t kPolygon_Mirror = 0x0040;
constexpr uint16_t kPolygon_Scrolling = 0x0080;
constexpr uint16_t kPolygon_SpecialDecals = 0x0100;
constexpr uint16_t kPolygon_Translucent = 0x0200;
constexpr uint16_t kPolygon_NoCollision = 0x0400;

// Leaf contents: the low byte is matched against query masks; 8 or more there is solid for the
// inside-solid fallback; 0x80 blocks light, 0x800 lets it through; bits 12-15 the surface kind.
constexpr uint32_t kContents_SolidThreshold = 8;
constexpr uint16_t kContents_BlocksLight = 0x80;
constexpr uint16_t kContents_PassesLight = 0x800;

constexpr uint16_t kNoNode = 0xFFFF;
constexpr uint16_t kNoCell = 0xFFFF;

// The result of a line trace: where the segment enters the first solid leaf.
struct SolidHit {
    Vector3 point;
    uint32_t startInside = 0;
    float sqDist = kAbsentValue;
    // The query mask on input, the leaf's contents word after a hit.
    uint32_t contents = 0;
    uint32_t surfaceKind = 0;
    // The entered plane's normal turned toward the start; zero when the start is inside.
    Vector3 normal;
};

// The 8-byte polygon record of the file: first corner, plane, corner count.
struct PolygonRecord {
    uint32_t firstCorner = 0;
    uint16_t plane = 0;
    uint8_t cornerCount = 0;
    uint8_t unused = 0;
};

// A BSP node of 16 bytes. A leaf has plane kNoNode; its front field is its polygon count and
// its back field its first polygon.
struct BspNode {
    uint16_t plane = kNoNode;
    uint16_t contents = 0;
    uint16_t front = 0;
    uint16_t back = 0;
    uint16_t unused1 = 0;
    uint16_t cell = kNoCell;
    uint16_t lightBlocker = 0;
    uint16_t unused2 = 0;

    bool IsLeaf() const { return plane == kNoNode; }
    uint16_t PolygonCount() const { return front; }
    uint16_t FirstPolygon() const { return back; }
};

struct SolidPolygon {
    Texture* texture = nullptr;
    float lightmapOriginS = 0.0f;
    float lightmapOriginT = 0.0f;
    float lightmapScaleU = 0.0f;
    float lightmapScaleV = 0.0f;
    float lightmapOffsetU = 0.0f;
    float lightmapOffsetV = 0.0f;
    uint16_t flags = 0;
    uint16_t alpha = 255;
    uint16_t lightmapStepU = 0;
    uint16_t lightmapStepV = 0;
    uint8_t lightmapWidth = 0;
    uint8_t lightmapHeight = 0;
    uint16_t lightmapTexel = 0;
    uint32_t lightmapData = 0;
    // Drawing drops the pieces whose decal is gone, so the list changes under a const polygon.
    mutable void* decalPieces = nullptr;
    std::vector<LightmapRecord*> lightmapRecords;
    uint32_t dynamicLightLink = 0xFFFFFFFF;
    uint16_t lightBlocker = 0;
    uint16_t cell = 0;
    int32_t lightmapSurface = -1;
    PolygonRecord record;
};

class Solid;

// A bounding-box tree node over polygon indices of one solid.
class PolygonTreeNode {
public:
    static constexpr int kChildrenGrowBy = 20;
    // Deeper trees are refused: the queries recurse once per level.
    static constexpr int kMaxDepth = 64;

    PolygonTreeNode();

    // Reads the node and its children; every polygon index must be below polygonCount. 0 on a
    // short read or a bad index (a partly read child is not kept).
    int Load(Stream* s, uint32_t polygonCount, int depth = 0);
    uint32_t MemoryUsage(uint32_t* secondary) const;

    int GetChildCount() const { return mChildren.GetCount(); }
    PolygonTreeNode* GetChild(int i) const { return mChildren.Get(i); }
    void AddChild(PolygonTreeNode* child) { mChildren.Add(child); }

    BBox mBox;
    std::vector<uint16_t> mPolygons;
    uint32_t mViewStamp = 0;
    uint32_t mMirrorStamp = 0;

private:
    PtrArrayOf<PolygonTreeNode> mChildren{kChildrenGrowBy};
};

// Polygon geometry loaded from a solid block of a scene file: polygons with textures and
// lightmap placement, vertices, planes, texture coordinates, a BSP tree for traces and
// point-in-cell tests, and polygon trees for the sphere and cylinder tests.
class Solid : public RenderObject {
public:
    static constexpr uint32_t kHeaderSize = 40;
    static constexpr uint32_t kPolygonRecordSize = 72;
    static constexpr uint32_t kPlacementSize = 28;
    static constexpr uint32_t kTextureNameSize = 32;
    static constexpr uint32_t kLightmapFrameFloats = 9;
    // Longest chain of BSP nodes from the root; deeper (or cyclic) trees are refused.
    static constexpr int kMaxBspDepth = 1024;

    // The 40-byte block header: root, seven counts, three words of the subclass.
    struct Header {
        uint32_t root = 0;
        uint32_t vertexCount = 0;
        uint32_t texCoordCount = 0;
        uint32_t indexCount = 0;
        uint32_t planeCount = 0;
        uint32_t nodeCount = 0;
        uint32_t polygonCount = 0;
        uint32_t extra[3] = {};
    };

    Solid(const char* name, Scene* scene);
    ~Solid() override;

    const char* TypeName() const override { return "solid"; }
    uint32_t MemoryUsage(uint32_t* secondary) const override;
    void UpdateBounds() override = 0;

    // Reads the solid block; 1 on success, 0 on a short read or any count, index or range that
    // lies outside the block.
    virtual int Load(Stream* s, Header* out);
    virtual int SphereTest(const Vector3& centre, float radius, float* sqDist, Vector3* point) = 0;
    virtual int CylinderTest(const Vector3& centre, float radius, float up, float down, float* sqDist,
                             Vector3* point) = 0;
    // The BSP line trace: the first solid leaf whose contents share a bit of the mask's low byte.
    virtual SolidHit& TraceLine(SolidHit& out, const Vector3& start, const Vector3& end, float maxDist,
                                uint32_t mask);
    virtual int SaveLightmaps(Stream* s);
    virtual int LoadLightmaps(Stream* s);
    using Resource::Load;

    const BspNode& FindLeaf(const Vector3& p) const;
    int SphereTreeTest(const PolygonTreeNode* node, const BBox& box, const Vector3& centre, float radius,
                       float* sqDist, Vector3* point) const;
    int CylinderTreeTest(const PolygonTreeNode* node, const BBox& box, const Vector3& centre, float radius,
                         float up, float down, float* sqDist, Vector3* point) const;
    // 1 when a light-blocking leaf lies between a and b; a leaf carrying ignoreBlocker (low 16
    // bits, 0xFFFFFFFF for none) does not block.
    int SegmentBlocked(const Vector3& a, const Vector3& b, uint32_t node, uint32_t ignoreBlocker) const;
    // The world cell a polygon of this solid belongs to, found through the scene's world solid.
    WorldCell* FindPolygonCell(const SolidPolygon& polygon) const;

    // Draws the tree's polygons for the views (at most kMaxTreeViews); clip 0 when the node lies
    // wholly inside views[0].
    void RenderTree(Frustum* const* views, int viewCount, PolygonTreeNode* node, int clip);
    void DrawPolygons(Frustum* view, const uint16_t* polygons, int count, int clip);
    // The polygon's screen vertices (corner count; 0 when fewer than 3 remain after clipping), its
    // least view depth and mip level.
    int BuildPolygonVertices(Frustum* view, const SolidPolygon& polygon, Vertex32* out, int clip, float* minDepth,
                             int* mipLevel);
    void DrawPolygonBase(Frustum* view, const SolidPolygon& polygon, int clip);
    // Screen vertices of the polygon's lightmap (white, no fog); 0 when it has none, is
    // translucent or is clipped away.
    int BuildLightmapVertices(Frustum* view, const SolidPolygon& polygon, Vertex32* out, int clip);
    // The texture and the lightmap in one pass with two stages (blend mode -1).
    void DrawPolygonTwoStage(Frustum* view, const SolidPolygon& polygon, int clip);
    // Links the dynamic light's record to every lightmapped polygon of the tree its box reaches
    // and marks them for a rebuild.
    void DynamicLightWalk(PolygonTreeNode* node, DynamicLightRecord* record);
    // The polygon's lightmap surface (paging its cell in); null without one.
    TextureSurfaceBase* PolygonLightmap(const SolidPolygon& polygon) const;
    // The lightmap drawn over the textured polygon in its own pass.
    void DrawLightmapPass(Frustum* view, const SolidPolygon& polygon, int clip);
    // Clips the decal onto the polygon as a new piece at the end of its list, dropping older pieces
    // of the same texture that the new one covers by more than 75 % each way.
    void ApplyDecalToPolygon(SolidPolygon& polygon, Decal* decal);
    // The per-vertex view cache is renewed for the next view.
    void AdvanceViewStamp() { ++mSolidViewStamp; }

    // Composes the polygon's lightmap (base, static lights switched on, brightness, the frame's
    // dynamic lights) into its surface region; clears 0x0004 unless dynamic lights are linked.
    void RebuildPolygonLightmap(SolidPolygon& polygon);
    // Adds one dynamic light to the polygon's RGB texels.
    void ApplyDynamicLight(uint8_t* rgb, const SolidPolygon& polygon, const DynamicLightRecord& record) const;
    uint32_t GetPolygonIndex(const SolidPolygon& polygon) const { return uint32_t(&polygon - mPolygons.data()); }
    // The polygon's lightmap frame: world point = s * f[0..2] + t * f[3..5] + f[6..8].
    const float* GetLightmapFrame(const SolidPolygon& polygon) const
    {
        return &mLightmapFrames[size_t(GetPolygonIndex(polygon)) * kLightmapFrameFloats];
    }
    bool HasVertexColours(const SolidPolygon& polygon) const
    {
        const uint32_t i = GetPolygonIndex(polygon);
        return i < mVertexColours.size() && !mVertexColours[i].empty();
    }

    Scene* GetScene() const { return mScene; }
    uint32_t GetRoot() const { return mRoot; }
    uint32_t GetPolygonCount() const { return static_cast<uint32_t>(mPolygons.size()); }
    SolidPolygon& GetPolygon(uint32_t i) { return mPolygons[i]; }
    const SolidPolygon& GetPolygon(uint32_t i) const { return mPolygons[i]; }
    const Plane& GetPlane(uint32_t i) const { return mPlanes[i]; }
    const BspNode& GetNode(uint32_t i) const { return mNodes[i]; }
    uint32_t GetNodeCount() const { return static_cast<uint32_t>(mNodes.size()); }
    const Vector3& GetVertex(uint32_t i) const { return mVertices[i]; }
    uint32_t GetVertexCount() const { return static_cast<uint32_t>(mVertices.size()); }
    // The polygon's corner points, at most 255; returns their count.
    int GetCorners(const SolidPolygon& polygon, Vector3* out) const;
    const Plane& GetPolygonPlane(const SolidPolygon& polygon) const { return mPlanes[polygon.record.plane]; }

    static constexpr int kMaxTreeViews = 8;
    static constexpr float kBackFaceEpsilon = 0.01f;
    static constexpr int kMinTranslucentAlpha = 5;

protected:
    static constexpr int kMaxCorners = 255;

    // The lightmap placement records of every polygon.
    int TransferPlacements(Stream* s, bool save);
    bool TestPolygonSphere(uint16_t index, const Vector3& centre, float radius, float* sqDist,
                           Vector3* point) const;
    bool TestPolygonCylinder(uint16_t index, const Vector3& centre, float radius, float up, float down,
                             float* sqDist, Vector3* point) const;

    Scene* mScene;
    uint32_t mRoot = 0xFFFF;
    std::vector<SolidPolygon> mPolygons;
    std::vector<BspNode> mNodes;
    std::vector<Plane> mPlanes;
    std::vector<Vector3> mVertices;
    std::vector<float> mTexCoords;
    std::vector<uint32_t> mVertexIndices;
    std::vector<uint32_t> mTexCoordIndices;
    std::vector<float> mLightmapFrames;
    BBox mModelBox;
    std::vector<uint32_t> mVertexStamps;
    std::vector<Vector3> mViewVertices;
    uint32_t mSolidViewStamp = 1;
    std::vector<std::vector<uint32_t>> mVertexColours;
    // Each polygon's box, grown a little: the cylinder test skips the polygons whose box it misses.
    std::vector<BBox> mPolygonBounds;
    // Set once every polygon's texture is locked; only then are they unlocked again.
    bool mTexturesLocked = false;

private:
    bool ReadPolygons(Stream* s, uint32_t count);
    bool CheckStructure() const;
    void BoundPolygons();
    void TraceNode(const Vector3& p1, const Vector3& p2, uint32_t node, SolidHit& hit, const Plane* enterPlane) const;
    void ReleaseTextures();
};

// The lightmap coordinates of an unscrolled texture coordinate of the polygon.
inline void LightmapCoords(const SolidPolygon& p, float u, float v, float* lu, float* lv)
{
    *lu = u * p.lightmapScaleU + p.lightmapOffsetU;
    *lv = v * p.lightmapScaleV + p.lightmapOffsetV;
}

// Sets the blend mode, binds the surface to stage 0 and draws the screen vertices as a fan.
void DrawFan(const Vertex32* vertices, int count, TextureSurfaceBase* surface, int blendMode);
// The mip level for a least view depth: thresholds 320, 560, 800 (low-resolution 160, 300, 600).
int MipLevelForDepth(float depth, int lowRes);

// The bytes left between a stream's position and its end.
uint32_t StreamRemaining(Stream* s);
// Reads exactly n bytes; false on a short read.
bool ReadExact(Stream* s, void* buffer, uint32_t n);
// A text of a fixed field of `size` bytes that need not be terminated: at most size - 1
// characters are kept, and the copy is always terminated.
void CopyFieldText(char* destination, const uint8_t* field, uint32_t size);
