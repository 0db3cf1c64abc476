/*
 * Runs a movable solid's drawing, lighting and collision in model space, with a transform and its
 * inverse as the bridge to the world. Load grows the model box and builds a one-node polygon tree;
 * SetTransform renews both matrices and places the solid again. Queries reject against the world
 * bounds, carry their input through the inverse, use the base class's tests and carry the hit
 * back. Render refreshes the dynamic lights before drawing, and PostRender undoes their links
 * afterwards.
 */
#include "world/DynamicSolid.h"

#include <cmath>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "game/GameApp.h"
#include "world/Frustum.h"
#include "world/Scene.h"
#include "world/SceneLight.h"
#include "world/WorldSolid.h"

namespace {

bool BoxesOverlap(const BBox& a, const BBox& b)
{
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// The rotation part alone.
Vector3 Rotate(const Transform& t, const Vector3& v)
{
    // Elements 0 to 2 are where the x axis lands, 3 to 5 the y axis and 6 to 8 the z axis. Normals
    // go through here because a translation must not alter a direction.
    return {t.m[0] * v.x + t.m[3] * v.y + t.m[6] * v.z, t.m[1] * v.x + t.m[4] * v.y + t.m[7] * v.z,
            t.m[2] * v.x + t.m[5] * v.y + t.m[8] * v.z};
}

} // namespace

DynamicSolid::DynamicSolid(const char* name, Scene* scene) : Solid(name, scene) {}

DynamicSolid::~DynamicSolid() { delete mTree; }

int DynamicSolid::Load(Stream* s, Header* out)
{
    // Polygon numbers are stored in the tree as 16-bit values, so a count above kNoNode fails the
    // load even when the base class has read the solid.
    if (!Solid::Load(s, out) || GetPolygonCount() > kNoNode)
        return 0;
    BBox box;
    box.Reset();
    for (const Vector3& v : mVertices)
        box.Extend(v);
    Vector3 c;
    box.min.Add(c, box.max).Scale(c, 0.5f);
    // Widens about the centre, then adds the margin. A side from 0 to 20 has its centre at 10 and
    // becomes -1.5 to 21.5.
    auto grow = [&](float value, float centre, float margin) { return (value - centre) * kModelBoxGrowth + centre + margin; };
    mModelBox.min.Set(grow(box.min.x, c.x, -kModelBoxMargin), grow(box.min.y, c.y, -kModelBoxMargin),
                      grow(box.min.z, c.z, -kModelBoxMargin));
    mModelBox.max.Set(grow(box.max.x, c.x, kModelBoxMargin), grow(box.max.y, c.y, kModelBoxMargin),
                      grow(box.max.z, c.z, kModelBoxMargin));
    // A second Load replaces the tree, so the old one is freed first. The single node holds all
    // the polygons, which leaves the finer sorting to the tests made per polygon.
    delete mTree;
    mTree = new PolygonTreeNode;
    mTree->mBox = mModelBox;
    for (uint32_t i = 0; i < GetPolygonCount(); ++i)
        mTree->mPolygons.push_back(uint16_t(i));
    mModelBox.min.Add(mCentre, mModelBox.max).Scale(mCentre, 0.5f);
    PlaceInCells(mScene);
    return 1;
}

void DynamicSolid::SetTransform(const Transform& transform)
{
    bool changed = false;
    // The comparison is with the transform last accepted, so slow movement adds up: steps of
    // 0.0004 in one element are passed over twice and taken on the third call, at 0.0012.
    for (int i = 0; i < 12 && !changed; ++i)
        changed = std::fabs(transform.m[i] - mTransform.m[i]) >= kChangeEpsilon;
    if (!changed)
        return;
    mTransform = transform;
    mInverse = transform;
    mInverse.Invert();
    PlaceInCells(mScene);
}

void DynamicSolid::UpdateBounds()
{
    // Starts from the model box each time; transforming the previous bounds instead would let the
    // box swell with repeated turns.
    mBounds = mModelBox;
    mBounds.Transform(mTransform);
}

void DynamicSolid::Render(Frustum* view, RenderObject**, int)
{
    if (!view || !mTree || view->TestBox(mBounds) == 0)
        return;
    const WorldSolid* world = mScene ? mScene->GetWorldSolid() : nullptr;
    // Lights are gathered on the first draw at a given game time. A second view at the same time,
    // such as a mirror, reuses those lightmaps and does not link the lights twice.
    const GEngine* engine = EngineGlobals::mApplication;
    if (engine && engine->mTextureMode == GEngine::kRenderMode_Lightmapped && world && world->mHasLightmaps &&
        mLastDrawnTime != GameApp::mGameTime)
        RefreshDynamicLights();
    mLastDrawnTime = GameApp::mGameTime;
    if (view->IsMirrorView())
        mMirrorStamp = EngineGlobals::mVisitStamp2;
    else
        mViewStamp = EngineGlobals::mVisitStamp;

    // Clipped to the screen, not to the portal it was seen through.
    Frustum* root = view->mRoot ? view->mRoot : view;
    if (mTransform.IsIdentity()) {
        RenderTree(&root, 1, mTree, 1);
    } else {
        // For a moved solid the root view is changed to take model space straight to view space,
        // and its eye is brought into model space to match. Both must be put back before the next
        // object is drawn, and mSavedView must be cleared because it points at a local.
        Transform saved = root->mTransform;
        const Vector3 eye = root->mEye;
        root->mSavedView = &saved;
        root->mTransform = mTransform;
        root->mTransform.PostMultiply(saved);
        mInverse.TransformPoint(eye, root->mEye);
        RenderTree(&root, 1, mTree, 1);
        root->mTransform = saved;
        root->mEye = eye;
        root->mSavedView = nullptr;
    }
    AdvanceViewStamp();
}

void DynamicSolid::RefreshDynamicLights()
{
    for (int c = 0; c < GetCellCount(); ++c) {
        const WorldCell* cell = GetCellAt(c);
        for (int i = 0; cell && i < cell->GetDynamicLightCount(); ++i) {
            SceneLight* light = cell->GetDynamicLight(i);
            DynamicLightRecord* record = light->TakesDynamicPass() ? mScene->AllocDynamicLightRecord() : nullptr;
            if (!record)
                continue;
            const SceneLightParams& p = light->GetParams();
            Vector3 position;
            Vector3 direction;
            mInverse.TransformPoint(p.origin, position);
            mInverse.TransformPoint(p.direction, direction);
            // The light's own world box would not line up with the axes of a turned solid, so a
            // cube is built around the model-space position. With x at 5 and a reach of 20 it
            // spans -15 to 25.
            const float reach = p.endRange;
            *record = {position, direction, {position.x - reach, position.y - reach, position.z - reach},
                       {position.x + reach, position.y + reach, position.z + reach}, light};
            DynamicLightWalk(mTree, record);
            mDynamicallyLit = 1;
        }
    }
    // Goes over all the polygons, not just those linked above: the ones PostRender marked are
    // recomposed here without their former lights.
    for (SolidPolygon& polygon : mPolygons)
        if (polygon.flags & kPolygon_LightmapStale)
            RebuildPolygonLightmap(polygon);
}

void DynamicSolid::PostRender()
{
    if (!mDynamicallyLit)
        return;
    for (SolidPolygon& polygon : mPolygons) {
        if (polygon.dynamicLightLink != 0xFFFFFFFF) {
            polygon.dynamicLightLink = 0xFFFFFFFF;
            polygon.flags |= kPolygon_LightmapStale;
        }
    }
    mDynamicallyLit = 0;
}

int DynamicSolid::SphereTest(const Vector3& centre, float radius, float* sqDist, Vector3* point)
{
    *sqDist = kAbsentValue;
    const BBox world{{centre.x - radius, centre.y - radius, centre.z - radius},
                     {centre.x + radius, centre.y + radius, centre.z + radius}};
    if (!mTree || !BoxesOverlap(world, mBounds))
        return 0;
    Vector3 local;
    // The radius is used unchanged in model space, which relies on the transform not scaling.
    mInverse.TransformPoint(centre, local);
    const BBox box{{local.x - radius, local.y - radius, local.z - radius},
                   {local.x + radius, local.y + radius, local.z + radius}};
    Vector3 hit;
    if (SphereTreeTest(mTree, box, local, radius, sqDist, &hit)) {
        mTransform.TransformPoint(hit, *point);
        return 1;
    }
    // With no polygon touched, the sphere may still lie wholly inside the solid. The leaf at its
    // centre decides, and the hit is then the centre itself at distance zero.
    if ((FindLeaf(local).contents & 0xFF) >= kContents_SolidThreshold) {
        *sqDist = 0.0f;
        *point = centre;
        return 1;
    }
    return 0;
}

int DynamicSolid::CylinderTest(const Vector3& centre, float radius, float up, float down, float* sqDist,
                               Vector3* point)
{
    *sqDist = kAbsentValue;
    const BBox world{{centre.x - radius, centre.y - down, centre.z - radius},
                     {centre.x + radius, centre.y + up, centre.z + radius}};
    if (!mTree || !BoxesOverlap(world, mBounds))
        return 0;
    Vector3 local;
    mInverse.TransformPoint(centre, local);
    // The up and down extents are measured along y here as in the world box, so the model's y axis
    // is taken to stay vertical.
    const BBox box{{local.x - radius, local.y - down, local.z - radius},
                   {local.x + radius, local.y + up, local.z + radius}};
    Vector3 hit;
    if (CylinderTreeTest(mTree, box, local, radius, up, down, sqDist, &hit)) {
        mTransform.TransformPoint(hit, *point);
        return 1;
    }
    if ((FindLeaf(local).contents & 0xFF) >= kContents_SolidThreshold) {
        *sqDist = 0.0f;
        *point = centre;
        return 1;
    }
    return 0;
}

SolidHit& DynamicSolid::TraceLine(SolidHit& out, const Vector3& start, const Vector3& end, float best, uint32_t mask)
{
    out.sqDist = kAbsentValue;
    Vector3 boxHit, offset;
    // The limit is a squared distance: with best at 100, a box entered more than 10 units from the
    // start ends the trace early.
    if (mNodes.empty() || !SegmentBoxHit(start, end, mBounds, &boxHit) ||
        boxHit.Sub(offset, start).LengthSquared() > best)
        return out;
    Vector3 localStart, localEnd;
    mInverse.TransformPoint(start, localStart);
    mInverse.TransformPoint(end, localEnd);
    SolidHit local;
    Solid::TraceLine(local, localStart, localEnd, best, mask);
    // The squared distance is copied as it is, since a transform without scaling keeps lengths.
    // The point needs the full transform and the normal only the rotation.
    if (local.sqDist < best) {
        out = local;
        mTransform.TransformPoint(local.point, out.point);
        out.normal = Rotate(mTransform, local.normal);
    }
    return out;
}

uint32_t DynamicSolid::MemoryUsage(uint32_t* secondary) const
{
    return Solid::MemoryUsage(secondary) + (mTree ? mTree->MemoryUsage(nullptr) : 0);
}
