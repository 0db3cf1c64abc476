/*
 * Projects decals onto the polygons of the world solid and of dynamic solids. The ApplyDecal
 * methods reject by bounding box, set the decal's transforms and pass polygons singly to
 * ApplyDecalToPolygon. That moves the polygon into decal space, clips it to the decal's rectangle
 * and stores the result, back in the solid's space, as a DecalPiece on the polygon's list. The
 * decal's transforms are shared state and must match the solid and the basis before each clip.
 */
#include <algorithm>
#include <cmath>

#include "engine/PolygonClip.h"
#include "world/Decal.h"
#include "world/DynamicSolid.h"
#include "world/Scene.h"
#include "world/Solid.h"
#include "world/WorldSolid.h"

namespace {

constexpr float kEdgeTolerance = 0.01f;
constexpr float kMinFacing = -0.173648f;
constexpr float kCoverage = 0.75f;
constexpr float kDepthSlack = 1.0f;

Vector3 Rotated(const Transform& t, const Vector3& v)
{
    // Only the 3x3 part is applied, because a direction must not pick up the translation.
    return {v.x * t.m[0] + v.y * t.m[3] + v.z * t.m[6], v.x * t.m[1] + v.y * t.m[4] + v.z * t.m[7],
            v.x * t.m[2] + v.y * t.m[5] + v.z * t.m[8]};
}

// The chosen axis cannot be parallel to a unit normal: (0, 1, 0) gets the z axis, (1, 0, 0) the y
// axis.
Vector3 SurfaceHint(const Vector3& n) { return std::fabs(n.y) <= 0.5f ? Vector3{0, 1, 0} : Vector3{0, 0, 1}; }

bool BoxesMeet(const BBox& a, const BBox& b)
{
    return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y &&
           a.min.z <= b.max.z && a.max.z >= b.min.z;
}

bool PolygonFlagsTakeDecal(uint16_t flags, uint32_t target)
{
    if (target)
        return (flags & kPolygon_SpecialDecals) && !(flags & kPolygon_Hidden);
    return !(flags & (kPolygon_Hidden | kPolygon_Scrolling | kPolygon_SpecialDecals));
}

// How much of a piece spanning lo..hi the new decal (0..size) covers, as the piece's share.
float Coverage(float lo, float hi, float size)
{
    // For lo above 0 the piece's far end is ignored, so the share can exceed 1: lo 2, hi 4, size
    // 10 gives 8 / 2 = 4, which still passes the threshold. With lo -5 and hi 5 it is 5 / 10 =
    // 0.5.
    const float overlap = lo <= 0.0f ? std::min(hi, size) : size - lo;
    if (overlap <= 0.0f)
        return 0.0f;
    const float extent = hi - lo;
    return extent > 0.0f ? overlap / extent : 1.0f;
}

// Drops the polygon's older pieces of the same texture that the new decal covers.
void DropCoveredPieces(SolidPolygon& polygon, const Decal& decal, const Scene& scene, const DecalRecord& fresh)
{
    // link addresses the pointer that leads to the current piece, so the head and later pieces
    // unlink the same way.
    void** link = &polygon.decalPieces;
    while (*link) {
        auto* piece = static_cast<DecalPiece*>(*link);
        const DecalRecord* old = scene.GetDecal(piece->mHandle);
        if (!old || old->keep || old->texture != fresh.texture) {
            link = reinterpret_cast<void**>(&piece->mNext);
            continue;
        }
        // Pieces are stored in the solid's space; in the new decal's space their x and y compare
        // directly with its width and height.
        BBox extent;
        extent.Reset();
        for (uint32_t i = 0; i < piece->mCount; ++i) {
            Vector3 p{piece->mVertices[i].x, piece->mVertices[i].y, piece->mVertices[i].z};
            decal.mTargetToDecal.TransformPoint(p, p);
            extent.Extend(p);
        }
        if (Coverage(extent.min.x, extent.max.x, decal.mWidth) > kCoverage &&
            Coverage(extent.min.y, extent.max.y, decal.mHeight) > kCoverage) {
            *link = piece->mNext;
            delete piece;
        } else {
            link = reinterpret_cast<void**>(&piece->mNext);
        }
    }
}

// Every polygon index of the tree, each node's own after its children.
template <class Visit>
void ForEachTreePolygon(const PolygonTreeNode* node, Visit&& visit)
{
    if (!node)
        return;
    for (int c = 0; c < node->GetChildCount(); ++c)
        ForEachTreePolygon(node->GetChild(c), visit);
    for (uint16_t index : node->mPolygons)
        visit(index);
}

} // namespace

void Solid::ApplyDecalToPolygon(SolidPolygon& polygon, Decal* decal)
{
    if (!decal || !PolygonFlagsTakeDecal(polygon.flags, decal->mTarget))
        return;
    const Plane& plane = GetPolygonPlane(polygon);
    // In decal space the polygon must face against +z: a normal with z -1 passes, an edge-on one
    // with z 0 is refused.
    if (Rotated(decal->mTargetToDecal, plane.normal).z > kMinFacing)
        return;
    const int count = polygon.record.cornerCount;
    if (count < 3 || count > kMaxClipVertices)
        return;

    Vertex32 corners[kMaxClipVertices];
    Vector3 points[kMaxClipVertices];
    BBox extent;
    extent.Reset();
    for (int k = 0; k < count; ++k) {
        const uint32_t corner = polygon.record.firstCorner + uint32_t(k);
        Vector3 p;
        decal->mTargetToDecal.TransformPoint(mVertices[mVertexIndices[corner]], p);
        const uint32_t tc = mTexCoordIndices[corner] * 2;
        corners[k] = {p.x, p.y, p.z, 1.0f, 0xFFFFFFFFu, 0, mTexCoords[tc], mTexCoords[tc + 1]};
        points[k] = p;
        extent.Extend(p);
    }
    const float w = decal->mWidth, h = decal->mHeight, depth = decal->mDepth;
    if (extent.max.x < -kEdgeTolerance || extent.min.x >= w || extent.max.y < -kEdgeTolerance ||
        extent.min.y >= h || extent.max.z < -kEdgeTolerance || extent.min.z >= depth)
        return;
    if (extent.max.x - extent.min.x < kEdgeTolerance && extent.max.y - extent.min.y < kEdgeTolerance &&
        extent.max.z - extent.min.z < kEdgeTolerance)
        return;

    // The planes keep x in 0..w, y in 0..h and z in -1..depth. The four side planes come first
    // because the second clip uses just those.
    const Plane volume[6] = {{{1, 0, 0}, 0},  {{-1, 0, 0}, w}, {{0, 1, 0}, 0},
                             {{0, -1, 0}, h}, {{0, 0, 1}, kDepthSlack}, {{0, 0, -1}, depth}};
    Vector3 tested[kMaxClipVertices];
    // The full volume only decides whether enough of the polygon lies within the depth. The piece
    // below is cut by the sides alone, so it may run beyond the depth range.
    if (ClipPolygonLerp(tested, points, count, volume, 6, 0) < 3)
        return;
    Vertex32 piece[kMaxClipVertices];
    const int pieceCount = ClipPolygon32(piece, corners, count, volume, 4, 0);
    if (pieceCount < 3)
        return;

    const WorldSolid* world = mScene ? mScene->GetWorldSolid() : nullptr;
    const bool lightmapped = world && world->mHasLightmaps;
    float second[kMaxClipVertices * 2];
    for (int k = 0; k < pieceCount; ++k) {
        Vertex32& v = piece[k];
        // These come from the polygon's own u and v, so they are taken before the decal's
        // coordinates overwrite those below.
        second[2 * k] = lightmapped ? v.u * polygon.lightmapScaleU + polygon.lightmapOffsetU : v.u;
        second[2 * k + 1] = lightmapped ? v.v * polygon.lightmapScaleV + polygon.lightmapOffsetV : v.v;
        // v runs against y: y 0 maps to 1 and y h to 0. A zero size gives 0 instead of a division
        // by zero.
        v.u = w > 0.0f ? v.x / w : 0.0f;
        v.v = h > 0.0f ? 1.0f - v.y / h : 0.0f;
        Vector3 p{v.x, v.y, v.z};
        decal->mDecalToTarget.TransformPoint(p, p);
        v.x = p.x, v.y = p.y, v.z = p.z;
    }

    const DecalRecord* fresh = mScene ? mScene->GetDecal(decal->mHandle) : nullptr;
    if (fresh)
        DropCoveredPieces(polygon, *decal, *mScene, *fresh);
    void** link = &polygon.decalPieces;
    while (*link)
        link = reinterpret_cast<void**>(&static_cast<DecalPiece*>(*link)->mNext);
    *link = new DecalPiece(decal->mHandle, piece, second, pieceCount);
}

void WorldSolid::ApplyDecal(Decal* decal, PolygonTreeNode* node)
{
    if (!decal || !node || !BoxesMeet(node->mBox, decal->mWorldBox))
        return;
    for (int c = 0; c < node->GetChildCount(); ++c)
        ApplyDecal(decal, node->GetChild(c));
    for (uint16_t index : node->mPolygons) {
        if (index >= mPolygons.size())
            continue;
        SolidPolygon& polygon = mPolygons[index];
        // The basis is rebuilt from each polygon's normal, so the decal follows the surface round
        // corners. The decal's position must lie less than mDepth in front of the plane and at
        // most slightly behind it.
        if (decal->mAlongSurfaces) {
            const Plane& plane = GetPolygonPlane(polygon);
            const float d = plane.Distance(decal->mPosition);
            if (d <= -kEdgeTolerance || d >= decal->mDepth)
                continue;
            decal->SetBasis(Negated(plane.normal), SurfaceHint(plane.normal));
        }
        // Follows SetBasis, as clipping needs transforms that match the new basis.
        decal->SetWorldTarget();
        ApplyDecalToPolygon(polygon, decal);
    }
}

void DynamicSolid::ApplyDecal(Decal* decal)
{
    if (!decal || !BoxesMeet(mBounds, decal->mWorldBox))
        return;
    // One basis serves all the polygons here, so the transforms are set once; along surfaces they
    // are renewed per polygon below.
    if (!decal->mAlongSurfaces)
        decal->SetTargetTransform(mTransform, mInverse);
    Vector3 local;
    mInverse.TransformPoint(decal->mPosition, local);
    ForEachTreePolygon(mTree, [&](uint16_t index) {
        if (index >= mPolygons.size())
            return;
        SolidPolygon& polygon = mPolygons[index];
        if (decal->mAlongSurfaces) {
            const Plane& plane = GetPolygonPlane(polygon);
            const float d = plane.Distance(local);
            if (d <= -kEdgeTolerance || d >= decal->mDepth)
                return;
            // The planes are in the solid's own space, while SetBasis is given world directions.
            const Vector3 n = Rotated(mTransform, plane.normal);
            decal->SetBasis(Negated(n), SurfaceHint(n));
            decal->SetTargetTransform(mTransform, mInverse);
        }
        ApplyDecalToPolygon(polygon, decal);
    });
}
