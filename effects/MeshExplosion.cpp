/*
 * Blows a skin definition's vertices outward and draws them as one textured, fading mesh. SetUp
 * locks the definition and computes a start and an end for each vertex; the effect's Update then
 * picks the sprite frame, the alpha and the flight fraction, and MoveTo interpolates the current
 * vertices. Render transforms, clips and projects those into scratch memory. The definition
 * supplies corners, triangles and texture coordinates at draw time, so it stays locked for the
 * life of the mesh.
 */
#include "effects/MeshExplosion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effects/EffectParams.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/GEngine.h"
#include "engine/PolygonClip.h"
#include "game/DebugTrace.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/ParamList.h"
#include "game/tables/PresentationDataTables.h"
#include "world/Frustum.h"
#include "world/Scene.h"
#include "world/SkinRes.h"
#include "world/WorldSolid.h"

namespace {

GEngine* Engine()
{
    return EngineGlobals::mApplication;
}

Scene* ClientScene()
{
    return gGameApp && gGameApp->mScene ? gGameApp->GetScene(gGameApp->mScene) : nullptr;
}

// Most triangles one draw holds.
constexpr int kMaxDrawnTriangles = SkinRes::kMaxElements;

}  // namespace

expmesh::expmesh() : RenderObject("expmesh") {}

expmesh::~expmesh()
{
    // A handle of 0 means no lock is held. The engine is tested as well, since Engine() may return
    // null by the time the mesh is destroyed.
    if (mSkinResHandle && Engine())
        Engine()->UnlockSkinRes(mSkinResHandle);
}

bool expmesh::SetUp(const char* name, const Vector3& p, float size)
{
    GEngine* engine = Engine();
    FileManagerList* files = EngineGlobals::mFileManagers;
    char fileName[Resource::kNameSize + 8];
    std::snprintf(fileName, sizeof fileName, "%s.gsm", name);
    // A mesh no source has would end the program in the definition's load: it makes no mesh.
    if (!engine || !files || !files->Exists(fileName, nullptr, 0)) {
        DebugTrace("Explosion mesh %s not found", name);
        return false;
    }
    mSkinResHandle = engine->LoadSkinRes(name, 0);
    if (!engine->LockSkinRes(mSkinResHandle)) {
        // Clearing the handle stops the destructor from unlocking something that was never locked.
        // In the later failure, where GetSkinRes returns null, the handle stays because the lock
        // is held.
        mSkinResHandle = 0;
        return false;
    }
    mSkinRes = engine->GetSkinRes(mSkinResHandle);
    if (!mSkinRes)
        return false;
    const size_t count = mSkinRes->mVertices.size();
    mStart.resize(count);
    mEnd.resize(count);
    mCurrent.resize(count);
    mVertices.resize(mSkinRes->mCorners.size());
    mBounds.Reset();
    mFlags &= ~kRenderObject_PlaceAtCentre;
    Scene* scene = ClientScene();
    if (WorldSolid* world = scene ? scene->GetWorldSolid() : nullptr)
        if (WorldCell* cell = world->FindCellAt(p)) {
            WorldCell* cells[1] = {cell};
            SetCells(cells, 1);
        }
    // Vertices are stored relative to the blast point, so start minus p is the outward direction.
    // For a vertex (3, 0, 4) and size 80 the unit direction is (0.6, 0, 0.8), and the flight goes
    // from p + (3, 0, 4) to p + (51, 0, 68).
    for (size_t i = 0; i < count; ++i) {
        Vector3 start;
        mSkinRes->mVertices[i].Add(start, p);
        Vector3 d;
        start.Sub(d, p);
        d.Normalize();
        mStart[i] = start;
        mCurrent[i] = start;
        d.Scale(d, size);
        start.Add(mEnd[i], d);
    }
    PlaceInCells(scene);
    return true;
}

// Interpolates from the fixed start and end, not from the last position, so errors do not build up
// and f may be set in any order: 0 is the start, 1 the end.
void expmesh::MoveTo(float f)
{
    for (size_t i = 0; i < mCurrent.size(); ++i) {
        const Vector3& a = mStart[i];
        const Vector3& b = mEnd[i];
        mCurrent[i].Set(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f);
    }
    PlaceInCells(ClientScene());
}

void expmesh::UpdateBounds()
{
    mBounds.Reset();
    for (const Vector3& v : mCurrent)
        mBounds.Extend(v);
    // Without vertices the box keeps its reset state; growing it would compute with extents that
    // enclose nothing.
    if (mCurrent.empty())
        return;
    // An extent of 100 gains 5 on both sides and becomes 110, while an axis on which the mesh is
    // flat gains nothing.
    const Vector3 grow{(mBounds.max.x - mBounds.min.x) * 0.05f, (mBounds.max.y - mBounds.min.y) * 0.05f,
                       (mBounds.max.z - mBounds.min.z) * 0.05f};
    mBounds.min.Set(mBounds.min.x - grow.x, mBounds.min.y - grow.y, mBounds.min.z - grow.z);
    mBounds.max.Set(mBounds.max.x + grow.x, mBounds.max.y + grow.y, mBounds.max.z + grow.z);
}

void expmesh::Render(Frustum* view, RenderObject**, int)
{
    Rasterizer* r = EngineGlobals::mRasterizer;
    if (!view || !r || !mSkinRes || view->TestBox(mBounds) == 0)
        return;
    // Mirror views and ordinary views keep separate stamps, so being drawn in one does not mark
    // the mesh as drawn in the other.
    if (view->IsMirrorView())
        mMirrorStamp = EngineGlobals::mVisitStamp2;
    else
        mViewStamp = EngineGlobals::mVisitStamp;
    mLastDrawnTime = GameApp::mGameTime;

    const std::vector<SkinCorner>& corners = mSkinRes->mCorners;
    const std::vector<float>& uv = mSkinRes->mTexCoords;
    for (size_t i = 0; i < corners.size(); ++i) {
        const SkinCorner& c = corners[i];
        Vector3 p;
        if (c.mVertex < mCurrent.size())
            view->mTransform.TransformPoint(mCurrent[c.mVertex], p);
        // Texture coordinates lie in pairs: index 3 reads elements 6 and 7. An index past the end
        // falls back to (0, 0).
        const size_t t = size_t(c.mTexCoord) * 2;
        const float u = t + 1 < uv.size() ? uv[t] : 0.0f;
        const float v = t + 1 < uv.size() ? uv[t + 1] : 0.0f;
        mVertices[i] = Vertex32{p.x, p.y, p.z, 1.0f, mColour, 0, u, v};
    }

    // The clipped fans go into the frame's scratch memory as one indexed list.
    const int triangles = std::min<int>(static_cast<int>(mSkinRes->mTriangles.size()), kMaxDrawnTriangles);
    // Clipping a convex polygon against a plane adds at most one vertex, so a triangle against 5
    // planes needs room for 8. A fan of n vertices uses (n - 2) * 3 indices, so three indices per
    // vertex are enough.
    const int perTriangle = std::min(3 + view->mPlaneCount, kMaxClipVertices);
    const uint32_t maxVertices = static_cast<uint32_t>(triangles * perTriangle);
    Vertex32* out = static_cast<Vertex32*>(r->ScratchAlloc(maxVertices * sizeof(Vertex32)));
    uint16_t* indices = static_cast<uint16_t*>(r->ScratchAlloc(maxVertices * 3 * sizeof(uint16_t)));
    if (!out || !indices)
        return;
    int nv = 0;
    int ni = 0;
    for (int k = 0; k < triangles; ++k) {
        const SkinTriangle& tri = mSkinRes->mTriangles[static_cast<size_t>(k)];
        Vertex32 poly[kMaxClipVertices];
        bool valid = true;
        for (int j = 0; j < 3; ++j) {
            // A triangle that names a corner outside the array is dropped whole, before the
            // clipper sees it.
            if (tri.mCorners[j] >= mVertices.size()) {
                valid = false;
                break;
            }
            poly[j] = mVertices[tri.mCorners[j]];
        }
        if (!valid)
            continue;
        const int n = std::min(ClipPolygon32(poly, poly, 3, view->mPlanes, view->mPlaneCount, 0), perTriangle);
        // Indices are 16 bits wide, so a polygon that would take the list past 0xFFFF vertices is
        // skipped. The loop goes on, as a later, smaller one may still fit.
        if (n < 3 || nv + n > 0xFFFF)
            continue;
        for (int j = 0; j < n; ++j) {
            Vertex32& v = poly[j];
            // The reciprocal must be taken while z is still the view depth, because z is replaced
            // by the screen depth below. Y is subtracted since screen rows count downward.
            v.rhw = 1.0f / v.z;
            v.x = r->mCentreX + r->mScaleX * v.x * v.rhw;
            v.y = r->mCentreY - r->mScaleY * v.y * v.rhw;
            v.z = r->ScreenDepth(v.rhw);
            out[nv + j] = v;
        }
        // A fan around the first vertex: n = 5 gives (0, 1, 2), (0, 2, 3) and (0, 3, 4), each
        // offset by nv.
        for (int j = 1; j + 1 < n; ++j) {
            indices[ni++] = static_cast<uint16_t>(nv);
            indices[ni++] = static_cast<uint16_t>(nv + j);
            indices[ni++] = static_cast<uint16_t>(nv + j + 1);
        }
        nv += n;
        ++r->mRenderedClipped;
    }
    if (ni > 0)
        view->DrawVertexList(out, nv, indices, ni, mTexture, 0);
}

void MeshExplosion::Parse(const Vector3* position, const Vector3*, const ParamList& params)
{
    mStartTime = GameApp::mGameTime;
    mDuration = ReadFloat(params, "duration", mDuration);
    mSprite = GetSpriteData(ReadText(params, "sprite", "explosion"));
    mFrame = 0;
    mFrameTime = mSprite ? mSprite->frameTime : 0.0f;
    mLastFrameChange = GameApp::mGameTime;
    // The result is not needed here: after a failed SetUp mSkinRes is null, Render returns early,
    // and the effect still runs out its duration.
    mMesh.SetUp(ReadText(params, "mesh", "explosion"), FiniteOrZero(position), ReadFloat(params, "size", 80.0f));
}

int MeshExplosion::Update(float)
{
    const float now = GameApp::mGameTime;
    const float t = now - mStartTime;
    // Also keeps the division by mDuration below from seeing zero, since a duration of 0 ends the
    // effect here.
    if (t >= mDuration)
        return 0;
    if (mSprite && !mSprite->frames.empty()) {
        const int last = static_cast<int>(mSprite->frames.size()) - 1;
        const float since = now - mLastFrameChange;
        if (since > mFrameTime) {
            // A frame time of 0 or less reaches the last frame at once.
            const float steps = mFrameTime > 0.0f ? since / mFrameTime + 0.5f : float(last);
            // Elapsed frames are rounded to the nearest: 0.26 seconds at 0.1 per frame gives 3.1
            // and so 3 frames. Limiting steps to the last frame before the cast keeps a huge
            // quotient within int range, and the outer limit holds the animation on its last
            // frame.
            mFrame = std::min<int>(mFrame + static_cast<int>(std::min(steps, float(last))), last);
            mLastFrameChange = now;
        }
        if (GEngine* engine = Engine())
            mMesh.mTexture = engine->GetTexture(mSprite->frames[static_cast<size_t>(mFrame)]);
    }
    const float f = t / mDuration;
    // Alpha falls linearly over white: at f = 0.25 the product 63.75 is cut to 63, leaving 192. As
    // f stays below 1 here, alpha does not go below 1.
    mMesh.mColour = (static_cast<uint32_t>(255 - static_cast<int>(f * 255.0f)) << 24) | 0xFFFFFF;
    mMesh.MoveTo(f);
    return 1;
}

int MeshExplosion::GetRenderObjects(RenderObject** out, int capacity)
{
    if (capacity < 1)
        return 0;
    // The mesh remains a member of this effect, so the pointer is valid only as long as the effect
    // lives.
    out[0] = &mMesh;
    return 1;
}
