/*
 * Marks skin triangles with decals and draws those marks. ApplyDecal brings the vertices up to the
 * pose and offers each triangle of the visible groups to AddDecalPiece, which keeps a piece when
 * the triangle faces the projector and reaches into its volume. A piece stores a triangle index
 * and texture coordinates but no positions, so it follows the skin as it deforms. DrawDecals runs
 * at the end of Render, because DrawDecal relies on the triangle classes and lit colours made for
 * that draw.
 */
#include <algorithm>
#include <cmath>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/PolygonClip.h"
#include "world/Decal.h"
#include "world/Frustum.h"
#include "world/Scene.h"
#include "world/Skin.h"

// Decal pieces on skins: cut from a projector onto the instance's triangles, drawn with the
// triangles they lie on.

namespace {

constexpr float kEdgeTolerance = 0.01f;
// The triangle must face the projector within about 80 degrees.
constexpr float kFacingLimit = -0.173648f;
constexpr float kNearSlack = 1.0f;


// The kept side is where normal dot point plus d is positive. MakePlane(-1, 0, 0, 4) keeps x up to
// 4: x = 3 gives 1, x = 5 gives -1.
Plane MakePlane(float x, float y, float z, float d)
{
    Plane p;
    p.normal = {x, y, z};
    p.d = d;
    return p;
}

} // namespace

void Skin::ApplyDecal(Decal* decal)
{
    if (!decal || !IsLoaded())
        return;
    TransformVertices(mFrozen ? 1 : 0);
    const std::vector<SkinCorner>& corners = mDefinition->mCorners;
    for (const SkinMaterialGroup& group : mDefinition->mGroups) {
        if (group.mMaterial >= mMaterials.size() || !(mMaterials[group.mMaterial].mFlags & SkinMaterial::kFlag_Visible))
            continue;
        const size_t end = std::min<size_t>(size_t(group.mFirstTriangle) + group.mTriangleCount, mDefinition->mTriangles.size());
        for (size_t t = group.mFirstTriangle; t < end; ++t) {
            const SkinTriangle& triangle = mDefinition->mTriangles[t];
            Vector3 p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = mVertexBuffer[corners[triangle.mCorners[k]].mVertex];
            const Vector3 n = FaceNormal(p[0], p[1], p[2]);
            if (decal->mAlongSurfaces) {
                // Height of the decal's position above the triangle's plane; it may be slightly
                // behind the plane but must be nearer than the decal's depth.
                const float distance = n.Dot(decal->mPosition) - n.Dot(p[0]);
                if (!(distance > -kEdgeTolerance && distance < decal->mDepth))
                    continue;
                // A hint parallel to the facing direction could not fix the basis, so normals near
                // the y axis use z instead: (0, 1, 0) takes the z hint, (1, 0, 0) the y hint.
                const Vector3 hint = std::fabs(n.y) < 0.5f ? Vector3{0, 1, 0} : Vector3{0, 0, 1};
                // This turns the caller's decal, which is left facing the last triangle that got
                // this far.
                decal->SetBasis({-n.x, -n.y, -n.z}, hint);
            }
            AddDecalPiece(*decal, static_cast<uint16_t>(t), group.mMaterial, p, n);
        }
    }
}

void Skin::AddDecalPiece(const Decal& decal, uint16_t triangle, uint16_t material, const Vector3* corners,
                         const Vector3& normal)
{
    const Transform& toDecal = decal.mWorldToDecal;
    Vector3 facing;
    toDecal.TransformPoint(normal, facing);
    // TransformPoint also adds the translation, so its z part, m[11], is taken off to leave the
    // rotated normal. A triangle seen head on gives -1, one seen edge on gives 0 and is refused.
    if (!(facing.z - toDecal.m[11] <= kFacingLimit))
        return;
    Vector3 points[kMaxClipVertices];
    BBox box;
    box.Reset();
    for (int k = 0; k < 3; ++k) {
        toDecal.TransformPoint(corners[k], points[k]);
        box.Extend(points[k]);
    }
    // A cheap refusal of triangles wholly to one side of the volume, before the clipper is run.
    if (box.max.x < -kEdgeTolerance || box.max.y < -kEdgeTolerance || box.max.z < -kEdgeTolerance ||
        !(box.min.x < decal.mWidth) || !(box.min.y < decal.mHeight) || !(box.min.z < decal.mDepth))
        return;
    const Plane volume[6] = {MakePlane(1, 0, 0, 0),  MakePlane(-1, 0, 0, decal.mWidth),
                             MakePlane(0, 1, 0, 0),  MakePlane(0, -1, 0, decal.mHeight),
                             MakePlane(0, 0, 1, kNearSlack), MakePlane(0, 0, -1, decal.mDepth)};
    Vector3 clipped[kMaxClipVertices];
    // The clipped polygon serves only as a test that some area lies inside; the piece keeps the
    // whole triangle.
    if (ClipPolygonLerp(clipped, points, 3, volume, 6, 0) < 3)
        return;
    SkinDecal piece;
    piece.mDecalHandle = decal.mHandle;
    piece.mTriangle = triangle;
    piece.mMaterial = material;
    // Coordinates of the uncut corners can fall outside 0 to 1: with width 4, x = 6 gives 1.5. The
    // second one is flipped, so y = 0 maps to 1 and y = mHeight to 0.
    for (int k = 0; k < 3; ++k) {
        piece.mTexCoords[2 * k] = points[k].x / decal.mWidth;
        piece.mTexCoords[2 * k + 1] = 1.0f - points[k].y / decal.mHeight;
    }
    mDecals.push_back(piece);
}

int Skin::DrawDecal(Frustum* frustum, const SkinDecal& piece)
{
    const DecalRecord* record = frustum && frustum->mScene ? frustum->mScene->GetDecal(piece.mDecalHandle) : nullptr;
    if (!record)
        return 0;
    // The instance's copy decides, so a hidden part shows no marks.
    const bool hidden = piece.mMaterial >= mMaterials.size() || !(mMaterials[piece.mMaterial].mFlags & SkinMaterial::kFlag_Visible);
    if (piece.mTriangle >= mDefinition->mTriangles.size())
        return 0;
    const SkinTriangle& triangle = mDefinition->mTriangles[piece.mTriangle];
    // Returns 1 although nothing is drawn, because 0 makes DrawDecals delete the piece, and a
    // hidden or culled triangle may show again later.
    if (hidden || triangle.mClass == kSkinTriangle_Culled)
        return 1;
    Vertex32 vertices[3];
    for (int k = 0; k < 3; ++k) {
        const SkinCorner& corner = mDefinition->mCorners[triangle.mCorners[k]];
        const Vector3& p = mVertexBuffer[corner.mVertex];
        vertices[k] = {p.x, p.y, p.z, 1.0f, mColours[corner.mNormalGroup], 0, piece.mTexCoords[2 * k],
                       piece.mTexCoords[2 * k + 1]};
    }
    frustum->DrawWorldPolygon(vertices, 3, record->texture, 0, record->mode, record->alpha,
                              triangle.mClass == kSkinTriangle_Crossing, 0);
    return 1;
}

void Skin::DrawDecals(Frustum& root)
{
    // The predicate does the drawing as well. std::remove_if calls it once per piece, so each is
    // drawn at most once and the survivors keep their order.
    auto gone = std::remove_if(mDecals.begin(), mDecals.end(),
                               [&](const SkinDecal& piece) { return DrawDecal(&root, piece) == 0; });
    mDecals.erase(gone, mDecals.end());
}
