/*
 * Keeps its own copy of a point list and draws it as line pairs in one colour. SetPoints replaces
 * the copy and the offset, then renews the object's place in the world; Render tests mBounds
 * against the view and turns the points into camera space. Points stay relative to the offset, so
 * bounds and drawing both add it themselves.
 */
#include "game/Lines3D.h"

#include <algorithm>
#include <cstring>

#include "engine/EngineGlobals.h"
#include "engine/Rasterizer.h"
#include "game/GameApp.h"
#include "world/Frustum.h"

Lines3D::Lines3D() : RenderObject("Lines3D") {}

Lines3D::~Lines3D()
{
    delete[] mPoints;
}

uint32_t Lines3D::MemoryUsage(uint32_t* second) const
{
    if (second)
        *second = 0;
    return 0;
}

int Lines3D::TraceBounds(const Vector3&, const Vector3&, Vector3*, float*)
{
    return 0;
}

void Lines3D::UpdateBounds()
{
    mBounds.Reset();
    for (int i = 0; i < mPointCount; ++i) {
        Vector3 p;
        mPoints[i].Add(p, mOffset);
        mBounds.Extend(p);
    }
    // The margin gives a flat segment some volume: (0,0,0) to (10,0,0) yields a box from
    // (-1,-1,-1) to (11,1,1).
    mBounds.min.Set(mBounds.min.x - 1.0f, mBounds.min.y - 1.0f, mBounds.min.z - 1.0f);
    mBounds.max.Set(mBounds.max.x + 1.0f, mBounds.max.y + 1.0f, mBounds.max.z + 1.0f);
}

void Lines3D::SetPoints(const Vector3* points, int count, const Vector3& offset)
{
    count = std::max(count, 0);
    mOffset = offset;
    // The old array is freed before the copy below, so with a changed count `points` must not be
    // this object's own array.
    if (count != mPointCount) {
        delete[] mPoints;
        mPoints = count > 0 ? new Vector3[count] : nullptr;
        mPointCount = count;
    }
    if (count > 0)
        std::memcpy(mPoints, points, sizeof(Vector3) * size_t(count));
    Scene* scene = gGameApp && gGameApp->mScene ? gGameApp->GetScene(gGameApp->mScene) : nullptr;
    if (scene)
        PlaceInCells(scene);
    else
        UpdateBounds();
}

void Lines3D::Render(Frustum* view, RenderObject**, int)
{
    if (!view || view->TestBox(mBounds) == 0)
        return;
    if (view->mEnclosing && view->mEnclosing->TestBox(mBounds) == 0)
        return;
    mViewStamp = EngineGlobals::mFrameCounter;
    mDrawTime = GameApp::mGameTime;
    // Points past the cap are not drawn, which keeps the stack arrays in range.
    const int count = std::min<int>(mPointCount, kMaxDrawnPoints);
    Vertex32 vertices[kMaxDrawnPoints];
    uint16_t indices[kMaxDrawnPoints];
    for (int i = 0; i < count; ++i) {
        Vector3 world, camera;
        mPoints[i].Add(world, mOffset);
        view->mTransform.TransformPoint(world, camera);
        vertices[i] = Vertex32{camera.x, camera.y, camera.z, 1.0f, mColor, 0, 0.0f, 0.0f};
        indices[i] = uint16_t(i);
    }
    // Pairs only: an odd last point draws nothing.
    view->DrawLineList(vertices, count, indices, count & ~1, mColor);
}
