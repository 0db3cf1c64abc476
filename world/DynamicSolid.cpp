#include "world/DynamicSolid.h"

#include <cmath>

#include "world/Scene.h"

namespace {

bool BoxesOverlap(const BBox& a, const BBox& b)
{
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// The rotation part alone.
Vector3 Rotate(const Transform& t, const Vector3& v)
{
    return {t.m[0] * v.x + t.m[3] * v.y + t.m[6] * v.z, t.m[1] * v.x + t.m[4] * v.y + t.m[7] * v.z,
            t.m[2] * v.x + t.m[5] * v.y + t.m[8] * v.z};
}

} // namespace

DynamicSolid::DynamicSolid(const char* name, Scene* scene) : Solid(name, scene) {}

DynamicSolid::~DynamicSolid() { delete mTree; }

int DynamicSolid::Load(Stream* s, Header* out)
{
    if (!Solid::Load(s, out) || GetPolygonCount() > kNoNode)
        return 0;
    BBox box;
    box.Reset();
    for (const Vector3& v : mVertices)
        box.Extend(v);
    Vector3 c;
    box.min.Add(c, box.max).Scale(c, 0.5f);
    auto grow = [&](float value, float centre, float margin) { return (value - centre) * kModelBoxGrowth + centre + margin; };
    mModelBox.min.Set(grow(box.min.x, c.x, -kModelBoxMargin), grow(box.min.y, c.y, -kModelBoxMargin),
                      grow(box.min.z, c.z, -kModelBoxMargin));
    mModelBox.max.Set(grow(box.max.x, c.x, kModelBoxMargin), grow(box.max.y, c.y, kModelBoxMargin),
                      grow(box.max.z, c.z, kModelBoxMargin));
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
    mBounds = mModelBox;
    mBounds.Transform(mTransform);
}

// Drawing the solid through the polygon renderer belongs to the world drawing.
void DynamicSolid::Render(Frustum*, RenderObject**, int) {}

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
    mInverse.TransformPoint(centre, local);
    const BBox box{{local.x - radius, local.y - radius, local.z - radius},
                   {local.x + radius, local.y + radius, local.z + radius}};
    Vector3 hit;
    if (SphereTreeTest(mTree, box, local, radius, sqDist, &hit)) {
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
    if (mNodes.empty() || !SegmentBoxHit(start, end, mBounds, &boxHit) ||
        boxHit.Sub(offset, start).LengthSquared() > best)
        return out;
    Vector3 localStart, localEnd;
    mInverse.TransformPoint(start, localStart);
    mInverse.TransformPoint(end, localEnd);
    SolidHit local;
    Solid::TraceLine(local, localStart, localEnd, best, mask);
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
