#pragma once

#include <cstdint>
#include <vector>

#include "engine/Resource.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"

class Skeleton;
class Stream;
class Texture;

// A triangle corner: texture coordinate, vertex, normal group and 5-5-5 surface colour.
struct SkinCorner {
    uint16_t mTexCoord = 0;
    uint16_t mVertex = 0;
    uint16_t mNormalGroup = 0;
    uint16_t mColour = 0;
};

// Visibility classes written by every draw.
enum SkinTriangleClass : uint16_t {
    kSkinTriangle_Culled = 0,
    kSkinTriangle_Inside = 1,
    kSkinTriangle_Crossing = 2,
};

struct SkinTriangle {
    uint16_t mCorners[3] = {};
    uint16_t mClass = kSkinTriangle_Culled;
};

// A run of triangles drawn with one material.
struct SkinMaterialGroup {
    uint16_t mMaterial = 0;
    uint16_t mFirstTriangle = 0;
    uint16_t mTriangleCount = 0;
    uint16_t mUnused = 0;
};

// A run of vertices moved rigidly by one bone.
struct SkinBoneSpan {
    static constexpr uint16_t kNoBone = 0xEEEE;
    uint16_t mBone = kNoBone;
    uint16_t mFirstVertex = 0;
    uint16_t mVertexCount = 0;
    uint16_t mUnused = 0;
};

struct SkinMaterial {
    static constexpr int kNameSize = 32;
    static constexpr uint32_t kFlag_Visible = 1;

    char mName[kNameSize] = {};
    Texture* mTexture = nullptr;
    // 9 and 10 map the texture by the normals; anything else uses the stored coordinates.
    uint32_t mMode = 1;
    uint32_t mSecondValue = 1;
    uint32_t mColour = 0;
    uint32_t mAlpha = 255;
    uint32_t mFlags = kFlag_Visible;
};

// A named attachment point on a bone.
struct GripRecord {
    static constexpr int kNameSize = 32;
    Transform mTransform;
    char mName[kNameSize] = {};
    uint16_t mBone = 0;
};

// The shared, read-only description of one skinned model, read from name + ".gsm": its template
// skeleton, vertices bound to bones, triangles, materials, textures and attachment points.
class SkinRes : public Resource {
public:
    static const uint8_t kOlderTag[16];
    static const uint8_t kTag[16];
    static constexpr uint16_t kOldestVersion = 0x403;
    static constexpr uint16_t kNewestVersion = 0x405;
    // The drawing's scratch arrays hold this many vertices, corners and triangles.
    static constexpr int kMaxElements = 2000;

    explicit SkinRes(const char* name);
    ~SkinRes() override;

    // Reads the file; a missing one is "Error opening %s", a bad one "Error reading %s".
    void Load() override;
    // Frees everything read and unlocks the textures and the template skeleton.
    void Unload() override;
    const char* TypeName() const override { return "skinres"; }
    uint32_t MemoryUsage(uint32_t* extra) const override;

    // 1 on success, 0 when the file is not a valid definition. Older versions and material
    // indices out of range are fatal.
    int ReadGsm(Stream* stream);

    const GripRecord* FindGrip(const char* name) const;
    const GripRecord* FindGripper(const char* name) const;
    // First triangle of the first material group (sorted order) of that material; -1 when none.
    int FindMaterial(const char* name) const;
    // 1 when both definitions can share animations and attachments (both are loaded first).
    int CheckCompatible(SkinRes& other);

    const Skeleton* GetTemplate() const { return mTemplate; }
    Skeleton* GetTemplate() { return mTemplate; }
    int GetVertexCount() const { return static_cast<int>(mVertices.size()); }
    int GetBlendedCount() const { return mBlendedCount; }
    int GetTriangleCount() const { return static_cast<int>(mTriangles.size()); }
    int GetNormalGroupCount() const { return mNormalWords.empty() ? 0 : mNormalWords[0]; }
    // The handle of a texture the definition locked, 0 when it has none by that object.
    ResourceHandle FindTextureHandle(const Texture* texture) const;

    std::vector<SkinCorner> mCorners;
    std::vector<Vector3> mVertices;
    uint32_t mBlendedCount = 0;
    // Per record: u16 source count k, then k pairs {u16 vertex, f32 weight}.
    std::vector<uint8_t> mBlended;
    std::vector<float> mTexCoords;
    std::vector<SkinTriangle> mTriangles;
    std::vector<SkinMaterialGroup> mGroups;
    Skeleton* mTemplate = nullptr;
    std::vector<SkinBoneSpan> mSpans;
    // Word 0 is the group count; then per group a triangle count and its triangle indices.
    std::vector<uint16_t> mNormalWords;
    std::vector<Texture*> mTextures;
    std::vector<ResourceHandle> mTextureHandles;
    std::vector<SkinMaterial> mMaterials;
    std::vector<GripRecord> mGrips;
    std::vector<GripRecord> mGrippers;

private:
    void Free();
    bool ReadTag(Stream* stream);
    bool ReadGeometry(Stream* stream);
    bool ReadTextures(Stream* stream);
    bool ReadMaterials(Stream* stream);
    bool ReadGrips(Stream* stream, std::vector<GripRecord>& out);
    bool CheckIndices() const;
    void SortGroups();
};
