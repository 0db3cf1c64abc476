#pragma once

#include <cstdint>
#include <vector>

#include "effects/Effect.h"
#include "engine/Rasterizer.h"
#include "engine/Resource.h"
#include "engine/Vector3.h"
#include "world/RenderObject.h"

class SkinRes;
class Texture;
struct SpriteEntry;

// The mesh of a skin definition blown apart: every vertex flies from its start to its end
// (outward from the blast point), drawn with one texture and a fading colour.
class expmesh : public RenderObject {
public:
    expmesh();
    // Frees the arrays and unlocks the definition.
    ~expmesh() override;

    const char* TypeName() const override { return "expmesh"; }
    // Finds or loads the definition and locks it; lays out the vertices around p, each to fly
    // `size` outward; placed in the world cell holding p. False without an engine or definition.
    bool SetUp(const char* name, const Vector3& p, float size);
    // Moves every vertex to the fraction f of its flight and places the object again.
    void MoveTo(float f);
    void Render(Frustum* view, RenderObject** objects, int count) override;
    // The box of the current vertices grown by 5% of its extent on each side.
    void UpdateBounds() override;

    uint32_t mColour = 0xFFFFFFFF;
    Texture* mTexture = nullptr;
    int GetVertexCount() const { return static_cast<int>(mCurrent.size()); }
    const Vector3& GetVertex(int i) const { return mCurrent[static_cast<size_t>(i)]; }

private:
    ResourceHandle mSkinResHandle = 0;
    SkinRes* mSkinRes = nullptr;
    std::vector<Vector3> mStart;
    std::vector<Vector3> mEnd;
    std::vector<Vector3> mCurrent;
    std::vector<Vertex32> mVertices;  // one per corner of the definition
};

// Blows the "mesh" skin definition apart over "duration" seconds, "size" units outward,
// textured with the frames of "sprite" (no looping).
class MeshExplosion : public Effect {
public:
    static constexpr uint32_t kClassId = 1050;

    void Parse(const Vector3* position, const Vector3* direction, const ParamList& params) override;
    int Update(float elapsed) override;
    int GetRenderObjects(RenderObject** out, int capacity) override;

    int GetFrame() const { return mFrame; }
    const expmesh& GetMesh() const { return mMesh; }

private:
    expmesh mMesh;
    float mStartTime = 0.0f;
    float mDuration = 6.0f;
    const SpriteEntry* mSprite = nullptr;
    int32_t mFrame = 0;
    float mFrameTime = 0.0f;
    float mLastFrameChange = 0.0f;
};
