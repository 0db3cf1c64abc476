/*
 * Draws a cube of six textured faces that stays centred on the viewer, so the sky never seems to
 * come nearer. The constructor loads and locks one texture per face, the destructor unlocks them
 * again, and Render builds the corners anew around the eye on each call.
 */
#include "world/Skybox.h"

#include <string>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/Rasterizer.h"
#include "engine/Texture.h"
#include "game/GameApp.h"
#include "world/Frustum.h"

const int Skybox::kFaceCorners[kFaceCount][4] = {{2, 3, 1, 0}, {7, 6, 4, 5}, {1, 5, 4, 0},
                                                 {2, 6, 7, 3}, {6, 2, 0, 4}, {3, 7, 5, 1}};
const char* const Skybox::kFaceSuffixes[kFaceCount] = {"_lf", "_rt", "_dn", "_up", "_fr", "_bk"};

namespace {

const float kFaceUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// The bits of k pick the signs: k = 5 has bits 2 and 0 set and gives (1024, -1024, 1024).
Vector3 CubeCorner(int k)
{
    const float h = Skybox::kHalfSize;
    return {k & 4 ? h : -h, k & 2 ? h : -h, k & 1 ? h : -h};
}

} // namespace

Skybox::Skybox(const char* name) : RenderObject(name)
{
    GEngine* engine = EngineGlobals::mApplication;
    if (!engine)
        return;
    for (int face = 0; face < kFaceCount; ++face) {
        const std::string textureName = std::string(GetName()) + kFaceSuffixes[face];
        mHandles[face] = engine->LoadTexture(textureName.c_str(), 1);
        // A face without a texture keeps a zero handle and a null mFaces entry, and the destructor
        // skips it.
        if (!mHandles[face])
            continue;
        engine->LockTexture(mHandles[face]);
        mFaces[face] = engine->GetTexture(mHandles[face]);
        if (mFaces[face])
            mFaces[face]->DropMipLevels();
    }
}

Skybox::~Skybox()
{
    GEngine* engine = EngineGlobals::mApplication;
    for (ResourceHandle handle : mHandles)
        if (handle && engine)
            engine->UnlockTexture(handle);
}

void Skybox::Render(Frustum* view, RenderObject**, int)
{
    if (!view)
        return;
    Vector3 corners[8];
    for (int k = 0; k < 8; ++k) {
        Vector3 p = CubeCorner(k);
        // The cube is moved to the eye before the view transform, so the viewer cannot walk out of
        // it.
        p.AddTo(view->mEye);
        view->mTransform.TransformPoint(p, corners[k]);
    }
    for (int face = 0; face < kFaceCount; ++face) {
        Vertex32 quad[4];
        for (int i = 0; i < 4; ++i) {
            const Vector3& c = corners[kFaceCorners[face][i]];
            quad[i] = {c.x, c.y, c.z, 1.0f, 0xFFFFFFFFu, 0, kFaceUV[i][0], kFaceUV[i][1]};
        }
        view->DrawSkyPolygon(quad, 4, mFaces[face]);
    }
    mLastDrawnTime = GameApp::mGameTime;
}
