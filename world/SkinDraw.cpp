/*
 * Draws a skin into a root view and lights it. Render updates the vertices, then ClassifyTriangles
 * finds the face normals, projects each used vertex once and sorts triangles into culled, inside
 * and crossing. ComputeLighting needs those face normals, and DrawGroup needs the classes,
 * projected positions and lit colours, so the order is fixed. All this passes through one global
 * scratch and through the classes stored in the shared definition, which hold good only until the
 * next draw. Counters compared with stamps stand in for clearing the scratch.
 */
#include <algorithm>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/PolygonClip.h"
#include "engine/Rasterizer.h"
#include "game/GameApp.h"
#include "world/Frustum.h"
#include "world/Scene.h"
#include "world/SceneLight.h"
#include "world/Skin.h"
#include "world/WorldSolid.h"

// Drawing and lighting of skin instances: every vertex is transformed and projected once per
// draw, triangles are classified against the root view, lit per normal group and handed to the
// view per material group as projected triangle lists.

namespace {

constexpr int kScratch = SkinRes::kMaxElements;
constexpr float kBackFaceEpsilon = 0.01f;
constexpr int kMaxCellLights = 64;
constexpr float kAmbientLimit = 0.6f;
constexpr float kDynamicShare = 0.8f;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Shared by every skin and overwritten by the next one drawn.
struct SkinScratch {
    // Indexed by triangle, unlike the vertex arrays below and the corner arrays after them.
    Vector3 faceNormals[kScratch];
    uint32_t vertexStamps[kScratch] = {};
    uint32_t clipFlags[kScratch] = {};
    // Screen form where the vertex's clip flags are zero, otherwise still view space.
    SkinScreenPoint positions[kScratch];
    // A corner's output vertex is valid while its stamp equals the group's.
    uint32_t cornerStamps[kScratch] = {};
    uint16_t cornerMap[kScratch] = {};
    Vertex32 output[kScratch];
    // Sixteen bits hold an output position, so kScratch must not exceed 65536.
    uint16_t indices[kScratch] = {};
    int outputCount = 0;
    int indexCount = 0;
};

SkinScratch gScratch;
// Raised before each draw, so the zero stamps of a fresh scratch match no draw.
uint32_t gDrawCounter = 0;
uint32_t gGroupStamp = 0;

float Luminance(const Vector3& c) { return 0.3f * c.x + 0.59f * c.y + 0.11f * c.z; }

// Boxes that merely touch count as overlapping.
bool BoxesOverlap(const BBox& box, const Vector3& min, const Vector3& max)
{
    return box.min.x <= max.x && box.max.x >= min.x && box.min.y <= max.y && box.max.y >= min.y &&
           box.min.z <= max.z && box.max.z >= min.z;
}

void ClampAbove(Vector3& c, float limit)
{
    c.x = std::min(c.x, limit);
    c.y = std::min(c.y, limit);
    c.z = std::min(c.z, limit);
}

// Bit i set when the view-space point lies outside plane i.
uint32_t ClipFlags(const Frustum& view, const Vector3& p)
{
    uint32_t flags = 0;
    // One bit per plane, hence the limit of 32. A point less than the epsilon inside a plane
    // already counts as outside it.
    for (int i = 0; i < view.mPlaneCount && i < 32; ++i)
        if (view.mPlanes[i].Distance(p) < kBackFaceEpsilon)
            flags |= 1u << i;
    return flags;
}

// The lights of the skin's first cell reduced to an ambient colour and one main light.
struct GatheredLight {
    Vector3 ambient;
    // Points into the light's own parameters; nothing is owned here.
    const SceneLightParams* main = nullptr;
    Vector3 direction;
};

GatheredLight GatherLights(const WorldCell& cell, const BBox& bounds, const Vector3& centre)
{
    Vector3 sum;
    Vector3 mainColour;
    const SceneLightParams* main = nullptr;
    bool dynamicMain = false;
    const int count = std::min(cell.GetLightCount(), kMaxCellLights);
    for (int i = 0; i < count; ++i) {
        const SceneLight* light = cell.GetLight(i);
        if (!light || !light->IsOn())
            continue;
        const SceneLightParams& p = light->GetParams();
        // Ambient lights count in full, with no test of box or range.
        if (p.kind == kLight_Ambient) {
            sum.AddTo(p.colour);
            continue;
        }
        if (!BoxesOverlap(bounds, p.boxMin, p.boxMax))
            continue;
        Vector3 colour;
        // A dynamic light takes the main place whatever its brightness, the last one winning, and
        // static lights after it can no longer replace it.
        if (p.flags & kLightFlag_Dynamic) {
            colour = p.colour;
            main = &p;
            dynamicMain = true;
        } else {
            const float d2 = Minus(centre, p.origin).LengthSquared();
            if (!(d2 < p.endRangeSquared))
                continue;
            // Falls off with the squared distance from the middle of the bounds: with a range of
            // 10 and a distance of 5, 1 - 25 * 0.01 leaves 0.75 of the colour.
            p.colour.Scale(colour, 1.0f - d2 * p.inverseEndRangeSquared);
            if (!dynamicMain && (!main || Luminance(colour) > Luminance(mainColour)))
                main = &p;
        }
        if (main == &p)
            mainColour = colour;
        sum.AddTo(colour);
    }
    GatheredLight out;
    // The main light is added per normal in ComputeLighting, so its share is taken out here to
    // avoid counting it twice.
    if (main)
        sum.Sub(out.ambient, mainColour);
    else
        out.ambient = sum;
    ClampAbove(out.ambient, kAmbientLimit);
    // A dynamic main light also lifts the sides turned away from it. This comes after the first
    // clamp, so it can pass the ambient limit: 0.5 with a light of 0.4 gives 0.5 + 0.32 = 0.82.
    if (main && (main->flags & kLightFlag_Dynamic)) {
        Vector3 share;
        out.ambient.AddTo(mainColour.Scale(share, kDynamicShare));
        ClampAbove(out.ambient, 1.0f);
    }
    // Subtracting the main colour can round to just below zero, and PackLit's conversion of a
    // negative float to unsigned would be undefined.
    out.ambient.Set(std::max(out.ambient.x, 0.0f), std::max(out.ambient.y, 0.0f), std::max(out.ambient.z, 0.0f));
    out.main = main;
    if (main) {
        // Runs from the light towards the skin, so a normal that faces the light has a negative
        // dot product with it.
        out.direction = Minus(centre, main->origin);
        out.direction.Normalize();
    }
    return out;
}

// Each product must lie within 0 to 255, since a larger one would spill into the next channel.
// Fractions are cut off: 255 * 0.5 packs as 127. Red is the high colour byte here, the reverse of
// SkinHit::mColour.
uint32_t PackLit(const Vector3& base, const Vector3& colour)
{
    return 0xFF000000u | static_cast<uint32_t>(base.x * colour.x) << 16 |
           static_cast<uint32_t>(base.y * colour.y) << 8 | static_cast<uint32_t>(base.z * colour.z);
}

} // namespace

void Skin::ProjectVertex(SkinScreenPoint& p)
{
    const Rasterizer& r = *EngineGlobals::mRasterizer;
    // Depth must not be zero, so callers project only points inside the view's planes or left by
    // the clipper. With scale 320 and centre 320, x = 1 at z = 2 lands on 160 + 320 = 480.
    const float w = 1.0f / p.z;
    p.x = r.mScaleX * p.x * w + r.mCentreX;
    p.y = r.mCentreY - r.mScaleY * p.y * w;
    p.z = r.ScreenDepth(w);
    p.w = w;
}

void Skin::Render(Frustum* frustum, RenderObject**, int)
{
    if (!frustum || !EngineGlobals::mRasterizer || !IsLoaded())
        return;
    // Comes before the box test, which would otherwise use the bounds of an earlier pose.
    TransformVertices(0);
    if (frustum->TestBox(mBounds) == 0)
        return;
    // Must be set before the forced update, which would otherwise find the skin long undrawn and
    // freeze it again.
    mLastDrawnTime = SkinGameTime();
    if (mFrozen)
        TransformVertices(1);
    if (frustum->IsMirrorView())
        mMirrorStamp = EngineGlobals::mVisitStamp2;
    else
        mViewStamp = EngineGlobals::mVisitStamp;
    ++gDrawCounter;
    Frustum& root = frustum->mRoot ? *frustum->mRoot : *frustum;
    ClassifyTriangles(root);
    const uint32_t frame = EngineGlobals::mFrameCounter;
    // The unsigned difference survives a wrap of the counter. With an interval of 2 and light made
    // in frame 10, frame 11 reuses it and frame 12 renews it. A tinted view always relights,
    // because the tint goes into the colours.
    if (frame - mLastLightingFrame >= mLightingInterval || root.mTint != kWhite) {
        ComputeLighting(&root, gScratch.faceNormals);
        mLastLightingFrame = frame;
    }
    for (const SkinMaterialGroup& group : mDefinition->mGroups)
        if (group.mMaterial < mMaterials.size() && (mMaterials[group.mMaterial].mFlags & SkinMaterial::kFlag_Visible))
            DrawGroup(root, group);
    DrawDecals(root);
}

void Skin::ClassifyTriangles(const Frustum& root)
{
    const std::vector<SkinCorner>& corners = mDefinition->mCorners;
    std::vector<SkinTriangle>& triangles = mDefinition->mTriangles;
    for (size_t t = 0; t < triangles.size(); ++t) {
        SkinTriangle& triangle = triangles[t];
        uint16_t v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = corners[triangle.mCorners[k]].mVertex;
        const Vector3& p0 = mVertexBuffer[v[0]];
        Vector3 n = Cross(Minus(mVertexBuffer[v[1]], p0), Minus(mVertexBuffer[v[2]], p0));
        n.Normalize();
        // Stored before the culling test, because lighting averages the normals of triangles
        // facing away as well.
        gScratch.faceNormals[t] = n;
        if (n.Dot(root.mEye) - n.Dot(p0) <= kBackFaceEpsilon) {
            triangle.mClass = kSkinTriangle_Culled;
            continue;
        }
        uint32_t all = ~0u;
        uint32_t any = 0;
        for (uint16_t vertex : v) {
            if (gScratch.vertexStamps[vertex] != gDrawCounter) {
                gScratch.vertexStamps[vertex] = gDrawCounter;
                Vector3 view;
                root.mTransform.TransformPoint(mVertexBuffer[vertex], view);
                const uint32_t flags = ClipFlags(root, view);
                gScratch.clipFlags[vertex] = flags;
                SkinScreenPoint& p = gScratch.positions[vertex];
                p = {view.x, view.y, view.z, 1.0f};
                // A flagged vertex may have a depth at or near zero, so it stays in view space for
                // DrawCrossing to clip.
                if (flags == 0)
                    ProjectVertex(p);
            }
            all &= gScratch.clipFlags[vertex];
            any |= gScratch.clipFlags[vertex];
        }
        // A bit left in `all` means the three corners are outside the same plane. Flags 1, 1 and 3
        // leave bit 1 and cull the triangle; flags 1, 2 and 0 leave none, but `any` is 3, so it
        // crosses.
        triangle.mClass = all ? kSkinTriangle_Culled : (any == 0 ? kSkinTriangle_Inside : kSkinTriangle_Crossing);
    }
}

void Skin::ComputeLighting(Frustum* root, const Vector3* faceNormals)
{
    // A skin in no cell keeps the colours and normals it had.
    if (GetCellCount() == 0 || !root)
        return;
    const int groups = mDefinition->GetNormalGroupCount();
    const std::vector<uint16_t>& words = mDefinition->mNormalWords;
    const GEngine* engine = EngineGlobals::mApplication;
    const WorldSolid* world = root->mScene ? root->mScene->GetWorldSolid() : nullptr;
    const bool lit = engine && engine->mTextureMode == GEngine::kRenderMode_Lightmapped && world && world->mHasLightmaps;
    Vector3 base{255.0f, 255.0f, 255.0f};
    if (root->mTint != kWhite)
        base.Set(root->mColour[0] * 255.0f, root->mColour[1] * 255.0f, root->mColour[2] * 255.0f);
    Vector3 centre;
    mBounds.min.Add(centre, mBounds.max).Scale(centre, 0.5f);
    GatheredLight light;
    if (lit)
        light = GatherLights(*GetCellAt(0), mBounds, centre);

    // A group without triangles repeats the normal of the group before it, and a first group
    // without any keeps its own old one.
    Vector3 normal = groups > 0 ? mNormals[0] : Vector3();
    // Word 0 is skipped; then each group has a count followed by that many triangle indices. After
    // word 0, the words 2, 5, 7, 0 make group 0 average triangles 5 and 7, and group 1 repeat the
    // result.
    size_t word = 1;
    for (int g = 0; g < groups && word < words.size(); ++g) {
        const uint16_t count = words[word++];
        if (count > 0) {
            Vector3 sum;
            for (uint16_t i = 0; i < count && word < words.size(); ++i)
                sum.AddTo(faceNormals[words[word++]]);
            if (count > 1) {
                sum.Scale(sum, 1.0f / static_cast<float>(count));
                sum.Normalize();
            }
            normal = sum;
        }
        mNormals[static_cast<size_t>(g)] = normal;
        // The normals are still computed without lighting, because ShadeCorner takes texture
        // coordinates from them in modes 9 and 10.
        if (!lit) {
            mColours[static_cast<size_t>(g)] = kWhite;
            continue;
        }
        Vector3 colour = light.ambient;
        const float s = light.main ? normal.Dot(light.direction) : 0.0f;
        if (light.main && s < 0.0f) {
            // The corner with the group's own index supplies the position, so the definition must
            // have at least as many corners as normal groups.
            const Vector3& p = mVertexBuffer[mDefinition->mCorners[static_cast<size_t>(g)].mVertex];
            const float e2 = Minus(p, light.main->origin).LengthSquared();
            if (e2 < light.main->endRangeSquared) {
                Vector3 add;
                // The falloff is taken again at this vertex, not at the skin's middle: a falloff
                // of 0.75 and s = -0.5 add 0.375 of the light's colour.
                colour.AddTo(light.main->colour.Scale(add, (1.0f - e2 * light.main->inverseEndRangeSquared) * -s));
                ClampAbove(colour, 1.0f);
            }
        }
        mColours[static_cast<size_t>(g)] = PackLit(base, colour);
    }
}

void Skin::FlushGroup(Frustum& root, Texture* texture)
{
    if (gScratch.indexCount > 0)
        root.DrawVertexList(gScratch.output, gScratch.outputCount, gScratch.indices, gScratch.indexCount, texture, 0);
    gScratch.outputCount = 0;
    gScratch.indexCount = 0;
    // Output positions restart at zero, so the corner map must no longer match.
    ++gGroupStamp;
}

// A corner's colour and texture coordinates in the group being drawn.
void Skin::ShadeCorner(const Frustum& root, const SkinCorner& corner, const SkinMaterial& material, Vertex32& out) const
{
    uint32_t colour = mColours[corner.mNormalGroup];
    // The lit colour is already opaque, so only other alpha values are written in. The position
    // fields of `out` are the caller's to fill.
    if (material.mAlpha != 255)
        colour = (colour & 0x00FFFFFFu) | (material.mAlpha & 255u) << 24;
    out.diffuse = colour;
    out.specular = 0;
    if (material.mMode == 9 || material.mMode == 10) {
        const Vector3& n = mNormals[corner.mNormalGroup];
        const float* m = root.mTransform.m;
        // The normal turned into view space picks the texel as an environment map does: components
        // from -1 to 1 map to 0 to 1, and 0 gives 0.5.
        out.u = 0.5f + 0.5f * (n.x * m[0] + n.y * m[3] + n.z * m[6]);
        out.v = 0.5f + 0.5f * (n.x * m[1] + n.y * m[4] + n.z * m[7]);
        return;
    }
    const size_t t = size_t(corner.mTexCoord) * 2;
    out.u = t + 1 < mDefinition->mTexCoords.size() ? mDefinition->mTexCoords[t] : 0.0f;
    out.v = t + 1 < mDefinition->mTexCoords.size() ? mDefinition->mTexCoords[t + 1] : 0.0f;
}

void Skin::DrawGroup(Frustum& root, const SkinMaterialGroup& group)
{
    const SkinMaterial& material = mMaterials[group.mMaterial];
    Rasterizer& r = *EngineGlobals::mRasterizer;
    const std::vector<SkinCorner>& corners = mDefinition->mCorners;
    gScratch.outputCount = 0;
    gScratch.indexCount = 0;
    // A corner is shaded with its group's material, so results cannot be shared across groups.
    ++gGroupStamp;
    const size_t end = std::min<size_t>(size_t(group.mFirstTriangle) + group.mTriangleCount, mDefinition->mTriangles.size());
    for (size_t t = group.mFirstTriangle; t < end; ++t) {
        const SkinTriangle& triangle = mDefinition->mTriangles[t];
        if (triangle.mClass == kSkinTriangle_Inside) {
            // Room for a whole triangle is made before its first corner, since a flush halfway
            // would leave its indices pointing into two lists.
            if (gScratch.outputCount + 3 > kScratch || gScratch.indexCount + 3 > kScratch)
                FlushGroup(root, material.mTexture);
            for (uint16_t c : triangle.mCorners) {
                if (gScratch.cornerStamps[c] != gGroupStamp) {
                    gScratch.cornerStamps[c] = gGroupStamp;
                    gScratch.cornerMap[c] = static_cast<uint16_t>(gScratch.outputCount);
                    Vertex32& v = gScratch.output[gScratch.outputCount++];
                    const SkinScreenPoint& p = gScratch.positions[corners[c].mVertex];
                    v.x = p.x, v.y = p.y, v.z = p.z, v.rhw = p.w;
                    ShadeCorner(root, corners[c], material, v);
                }
                gScratch.indices[gScratch.indexCount++] = gScratch.cornerMap[c];
            }
            ++r.mRenderedUnclipped;
        } else if (triangle.mClass == kSkinTriangle_Crossing) {
            DrawCrossing(root, triangle, material);
        }
    }
    FlushGroup(root, material.mTexture);
}

void Skin::DrawCrossing(Frustum& root, const SkinTriangle& triangle, const SkinMaterial& material)
{
    Vertex32 polygon[kMaxClipVertices];
    for (int k = 0; k < 3; ++k) {
        const SkinCorner& corner = mDefinition->mCorners[triangle.mCorners[k]];
        Vector3 view;
        // An unflagged vertex was overwritten with its screen form, so its view-space point is
        // computed again for the clipper.
        if (gScratch.clipFlags[corner.mVertex] == 0) {
            root.mTransform.TransformPoint(mVertexBuffer[corner.mVertex], view);
        } else {
            const SkinScreenPoint& p = gScratch.positions[corner.mVertex];
            view.Set(p.x, p.y, p.z);
        }
        polygon[k].x = view.x, polygon[k].y = view.y, polygon[k].z = view.z, polygon[k].rhw = 1.0f;
        ShadeCorner(root, corner, material, polygon[k]);
    }
    const int n = ClipPolygon32(polygon, polygon, 3, root.mPlanes, root.mPlaneCount, kClipLerp_PackedColour);
    if (n < 3)
        return;
    // A polygon of n corners makes n - 2 triangles: 5 corners need 9 indices.
    if (gScratch.outputCount + n > kScratch || gScratch.indexCount + 3 * (n - 2) > kScratch)
        FlushGroup(root, material.mTexture);
    // Read after the possible flush, which resets the output count.
    const int first = gScratch.outputCount;
    for (int i = 0; i < n; ++i) {
        // Projection waits until after clipping, so corners behind the view are never divided by
        // their depth.
        SkinScreenPoint p{polygon[i].x, polygon[i].y, polygon[i].z, 1.0f};
        ProjectVertex(p);
        Vertex32& v = gScratch.output[gScratch.outputCount++];
        v = polygon[i];
        v.x = p.x, v.y = p.y, v.z = p.z, v.rhw = p.w;
        v.specular = 0;
    }
    // A fan around the first corner: five corners give 0 1 2, 0 2 3 and 0 3 4. These vertices are
    // not entered in the corner map, as they belong to this triangle only.
    for (int i = 1; i + 1 < n; ++i) {
        gScratch.indices[gScratch.indexCount++] = static_cast<uint16_t>(first);
        gScratch.indices[gScratch.indexCount++] = static_cast<uint16_t>(first + i);
        gScratch.indices[gScratch.indexCount++] = static_cast<uint16_t>(first + i + 1);
    }
    ++EngineGlobals::mRasterizer->mRenderedClipped;
}
