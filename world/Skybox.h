#pragma once

#include <cstdint>

#include "engine/Resource.h"
#include "world/RenderObject.h"

class Frustum;
class Texture;

// Six textured faces of a cube around the eye, drawn in the cells that name the sky box. The
// faces' textures are "<name>_lf", "_rt", "_dn", "_up", "_fr", "_bk", each one level only.
class Skybox : public RenderObject {
public:
    static constexpr int kFaceCount = 6;
    static constexpr float kHalfSize = 1024.0f;
    // Corner k of the cube: x is +half for bit 2, y for bit 1, z for bit 0.
    static const int kFaceCorners[kFaceCount][4];
    static const char* const kFaceSuffixes[kFaceCount];

    explicit Skybox(const char* name);
    ~Skybox() override;

    const char* TypeName() const override { return "skybox"; }
    // Draws the faces centred on the view's eye; the objects are ignored.
    void Render(Frustum* view, RenderObject** objects, int count) override;
    void UpdateBounds() override {}
    void PostRender() override {}

    Texture* GetFace(int face) const { return mFaces[face]; }

private:
    ResourceHandle mHandles[kFaceCount] = {};
    Texture* mFaces[kFaceCount] = {};
};
