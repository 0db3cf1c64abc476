/*
 * Draws a solid's polygons through one or more views. RenderTree culls the box tree and hands node
 * polygons to DrawPolygons, which drops hidden, back-facing and outside ones and chooses between
 * one pass and two. The vertex builders read the view-space positions that DrawPolygons caches in
 * mViewVertices, so they must run after it for the same view. The cache holds for one
 * mSolidViewStamp: views drawn under one stamp must share a transform, and AdvanceViewStamp has to
 * come before a view with another.
 */
#include <algorithm>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/PolygonClip.h"
#include "engine/Rasterizer.h"
#include "engine/Texture.h"
#include "world/Decal.h"
#include "world/Frustum.h"
#include "world/QueuedPolygon.h"
#include "world/TextureUse.h"
#include "world/Solid.h"
#include "world/Lightmap.h"
#include "world/Scene.h"

namespace {

// One bit per plane, set when the point lies less than the epsilon inside it.
uint32_t Outcode(const Frustum& view, const Vector3& p)
{
    uint32_t code = 0;
    for (int i = 0; i < view.mPlaneCount && i < 32; ++i)
        if (view.mPlanes[i].Distance(p) < Frustum::kPlaneEpsilon)
            code |= 1u << i;
    return code;
}

bool IsMirrorView(const Frustum& view) { return view.mMirror != nullptr; }

uint32_t& NodeStamp(PolygonTreeNode& node, const Frustum& view)
{
    // Mirror views keep their own stamp, so a node drawn in a mirror is not taken as drawn in the
    // main view.
    return IsMirrorView(view) ? node.mMirrorStamp : node.mViewStamp;
}

uint32_t CurrentStamp(const Frustum& view)
{
    return IsMirrorView(view) ? EngineGlobals::mVisitStamp2 : EngineGlobals::mVisitStamp;
}

} // namespace

int MipLevelForDepth(float depth, int lowRes)
{
    static constexpr float kNormal[3] = {320.0f, 560.0f, 800.0f};
    static constexpr float kLowRes[3] = {160.0f, 300.0f, 600.0f};
    const float* limits = lowRes ? kLowRes : kNormal;
    // A depth equal to a limit goes to the next level: 320 gives 1. A depth of 400 gives level 1,
    // or 2 with the low-resolution limits.
    for (int level = 0; level < 3; ++level)
        if (depth < limits[level])
            return level;
    return 3;
}

void DrawFan(const Vertex32* vertices, int count, TextureSurfaceBase* surface, int blendMode)
{
    Rasterizer* r = EngineGlobals::mRasterizer;
    r->SetBlendMode(blendMode);
    r->SetTexture(surface, 0);
    r->DrawPrimitive(kPrimitive_TriangleFan, kVertexFormat_Tex1, vertices, count,
                     kDrawFlag_DoNotClip | kDrawFlag_DoNotUpdateExtents);
}

void Solid::RenderTree(Frustum* const* views, int viewCount, PolygonTreeNode* node, int clip)
{
    if (!node || viewCount <= 0)
        return;
    Frustum* first = views[0];
    // A current stamp means the node and its whole subtree were drawn unclipped. Only the first
    // view's kind is looked at, so one call must not mix mirror and ordinary views.
    if (NodeStamp(*node, *first) == CurrentStamp(*first))
        return;
    Frustum* whole = first;
    if (clip) {
        Vector3 corners[8];
        const BBox& b = node->mBox;
        for (int i = 0; i < 8; ++i)
            corners[i] = {i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z};
        Frustum* kept[kMaxTreeViews];
        int keptCount = 0;
        whole = nullptr;
        for (int v = 0; v < viewCount && !whole; ++v) {
            // A bit left in all means that every corner is outside one plane, so the view misses
            // the box; any being 0 means that no corner is outside. Codes 01 and 10 give all 00
            // and any 11: the box may cross the view, which is kept.
            uint32_t all = ~0u, any = 0;
            for (const Vector3& corner : corners) {
                Vector3 p;
                views[v]->mTransform.TransformPoint(corner, p);
                const uint32_t code = Outcode(*views[v], p);
                all &= code;
                any |= code;
            }
            if (all)
                continue;
            // One view that holds the whole box is enough: it draws everything unclipped and the
            // others are dropped.
            if (!any)
                whole = views[v];
            else if (keptCount < kMaxTreeViews)
                kept[keptCount++] = views[v];
        }
        if (!whole) {
            if (keptCount == 0)
                return;
            for (int c = 0; c < node->GetChildCount(); ++c)
                RenderTree(kept, keptCount, node->GetChild(c), 1);
            // Each kept view draws its own clipped part. The node gets no stamp, since other views
            // may still show the rest of it.
            for (int v = 0; v < keptCount; ++v)
                DrawPolygons(kept[v], node->mPolygons.data(), int(node->mPolygons.size()), 1);
            return;
        }
    }
    for (int c = 0; c < node->GetChildCount(); ++c)
        RenderTree(&whole, 1, node->GetChild(c), 0);
    DrawPolygons(whole, node->mPolygons.data(), int(node->mPolygons.size()), 0);
    // Only this unclipped path stamps the node, under the kind of the view that drew it.
    NodeStamp(*node, *whole) = CurrentStamp(*whole);
}

void Solid::DrawPolygons(Frustum* view, const uint16_t* polygons, int count, int clip)
{
    for (int i = 0; i < count; ++i) {
        if (polygons[i] >= mPolygons.size())
            continue;
        const SolidPolygon& polygon = mPolygons[polygons[i]];
        if (polygon.flags & kPolygon_Hidden)
            continue;
        // Plane and eye are compared in the solid's space; an eye behind the plane or less than
        // 0.01 in front of it skips the polygon.
        if (GetPolygonPlane(polygon).Distance(view->mEye) < kBackFaceEpsilon)
            continue;
        uint32_t all = ~0u, any = 0;
        const uint32_t first = polygon.record.firstCorner;
        for (uint32_t k = 0; k < polygon.record.cornerCount; ++k) {
            const uint32_t index = mVertexIndices[first + k];
            if (mVertexStamps[index] != mSolidViewStamp) {
                view->mTransform.TransformPoint(mVertices[index], mViewVertices[index]);
                mVertexStamps[index] = mSolidViewStamp;
            }
            if (clip) {
                const uint32_t code = Outcode(*view, mViewVertices[index]);
                all &= code;
                any |= code;
            }
        }
        // Without clip the loop leaves all at ~0, so clip has to be tested too.
        if (clip && all)
            continue;
        const int needClip = clip && any;
        if (LightmapsDrawn() && TwoStageTexturing()) {
            DrawPolygonTwoStage(view, polygon, needClip);
            continue;
        }
        DrawPolygonBase(view, polygon, needClip);
        if (LightmapsDrawn())
            DrawLightmapPass(view, polygon, needClip);
    }
}

int Solid::BuildPolygonVertices(Frustum* view, const SolidPolygon& polygon, Vertex32* out, int clip,
                                float* minDepth, int* mipLevel)
{
    const int count = polygon.record.cornerCount;
    if (count < 3 || count > kMaxClipVertices)
        return 0;
    // The index comes from the address, so polygon must be an element of mPolygons, not a copy.
    const size_t index = size_t(&polygon - mPolygons.data());
    const std::vector<uint32_t>* colours =
        index < mVertexColours.size() && !mVertexColours[index].empty() ? &mVertexColours[index] : nullptr;
    const uint32_t rgb = view->mTint == Frustum::kNoTint ? 0x00FFFFFFu : (view->mTint & 0x00FFFFFFu);
    // Alpha goes to the top byte: alpha 128 without a tint gives 0x80FFFFFF.
    const uint32_t flat = (uint32_t(polygon.alpha & 0xFF) << 24) | rgb;
    Vertex32 corners[kMaxClipVertices];
    for (int k = 0; k < count; ++k) {
        const uint32_t corner = polygon.record.firstCorner + uint32_t(k);
        const Vector3& p = mViewVertices[mVertexIndices[corner]];
        const uint32_t tc = mTexCoordIndices[corner] * 2;
        corners[k] = {p.x, p.y, p.z, 1.0f, colours ? (*colours)[size_t(k)] : flat, 0, mTexCoords[tc],
                      mTexCoords[tc + 1]};
    }
    int n = count;
    if (clip) {
        // Per-corner colours have to be interpolated at the cuts; a flat colour is the same
        // everywhere.
        n = ClipPolygon32(out, corners, count, view->mPlanes, view->mPlaneCount,
                          colours ? kClipLerp_PackedColour : 0);
        if (n < 3)
            return 0;
    } else {
        std::copy(corners, corners + count, out);
    }
    // Taken from view-space z, so before ProjectVertices works on the vertices in place.
    float depth = kAbsentValue;
    for (int k = 0; k < n; ++k)
        depth = std::min(depth, out[k].z);
    view->ProjectVertices(out, n);
    // Scrolling shifts u after clipping, and DrawPolygonTwoStage takes the same shift off again
    // for the lightmap.
    if (const float scroll = TextureScroll(polygon.flags))
        for (int k = 0; k < n; ++k)
            out[k].u += scroll;
    const GEngine* engine = EngineGlobals::mApplication;
    if (minDepth)
        *minDepth = depth;
    if (mipLevel)
        *mipLevel = MipLevelForDepth(depth, engine ? engine->mLowResTextures : 0);
    return n;
}

void Solid::DrawPolygonBase(Frustum* view, const SolidPolygon& polygon, int clip)
{
    Vertex32 vertices[kMaxClipVertices];
    float depth = 0.0f;
    int mip = 0;
    const int n = BuildPolygonVertices(view, polygon, vertices, clip, &depth, &mip);
    if (n < 3)
        return;
    // Translucent polygons are queued with their depth rather than drawn now, and leave before the
    // decal step.
    if (polygon.flags & kPolygon_Translucent) {
        if (polygon.alpha < kMinTranslucentAlpha)
            return;
        const int mode = TextureHasAlphaChannel(polygon.texture) ? 10 : 13;
        QueuePolygon(*view, vertices, n, polygon.texture, &polygon, depth, mip, mode);
        return;
    }
    DrawFan(vertices, n, GetTextureFrame(polygon.texture, mip), 1);
    DrawDecalPieces(polygon, view, nullptr, clip);
}

TextureSurfaceBase* Solid::PolygonLightmap(const SolidPolygon& polygon) const
{
    return mScene ? GetPolygonLightmap(polygon, mScene->GetWorldSolid()) : nullptr;
}

int Solid::BuildLightmapVertices(Frustum* view, const SolidPolygon& polygon, Vertex32* out, int clip)
{
    const int count = polygon.record.cornerCount;
    if (count < 3 || count > kMaxClipVertices || (polygon.flags & kPolygon_Translucent) || !PolygonLightmap(polygon))
        return 0;
    Vertex32 corners[kMaxClipVertices];
    for (int k = 0; k < count; ++k) {
        const uint32_t corner = polygon.record.firstCorner + uint32_t(k);
        const Vector3& p = mViewVertices[mVertexIndices[corner]];
        const uint32_t tc = mTexCoordIndices[corner] * 2;
        corners[k] = {p.x, p.y, p.z, 1.0f, 0xFFFFFFFF, 0, 0.0f, 0.0f};
        // Uses the unscrolled coordinates, so the lightmap stays in place while the texture moves.
        LightmapCoords(polygon, mTexCoords[tc], mTexCoords[tc + 1], &corners[k].u, &corners[k].v);
    }
    int n = count;
    if (clip) {
        n = ClipPolygon32(out, corners, count, view->mPlanes, view->mPlaneCount, 0);
        if (n < 3)
            return 0;
    } else {
        std::copy(corners, corners + count, out);
    }
    view->ProjectVertices(out, n);
    // Set after projection, so the view's value replaces whatever specular the vertices held.
    for (int k = 0; k < n; ++k)
        out[k].specular = view->mOverbright;
    return n;
}

void Solid::DrawLightmapPass(Frustum* view, const SolidPolygon& polygon, int clip)
{
    Vertex32 vertices[kMaxClipVertices];
    const int n = BuildLightmapVertices(view, polygon, vertices, clip);
    if (n >= 3)
        DrawFan(vertices, n, PolygonLightmap(polygon), LightmapBlendMode());
}

void Solid::DrawPolygonTwoStage(Frustum* view, const SolidPolygon& polygon, int clip)
{
    TextureSurfaceBase* lightmap = PolygonLightmap(polygon);
    // Stage 1 needs a lightmap, and translucent polygons have to go through the queue, so both
    // cases fall back to the base pass.
    if (!lightmap || (polygon.flags & kPolygon_Translucent)) {
        DrawPolygonBase(view, polygon, clip);
        return;
    }
    // Vertex colours apply to the base pass alone; the lightmap follows with white vertices, after
    // the decals of the base pass.
    if (HasVertexColours(polygon)) {
        DrawPolygonBase(view, polygon, clip);
        DrawLightmapPass(view, polygon, clip);
        return;
    }
    Vertex32 vertices[kMaxClipVertices];
    float depth = 0.0f;
    int mip = 0;
    const int n = BuildPolygonVertices(view, polygon, vertices, clip, &depth, &mip);
    if (n < 3)
        return;
    Vertex40 two[kMaxClipVertices];
    const float scroll = TextureScroll(polygon.flags);
    for (int k = 0; k < n; ++k) {
        const Vertex32& v = vertices[k];
        two[k] = {v.x, v.y, v.z, v.rhw, v.diffuse, v.specular, v.u, v.v, 0.0f, 0.0f};
        // LightmapCoords expects an unscrolled u: 0.5 with a scroll of 0.2 arrives as 0.7 and is
        // turned back. The mapping is linear, so it also holds for corners made by clipping.
        LightmapCoords(polygon, v.u - scroll, v.v, &two[k].u2, &two[k].v2);
    }
    Rasterizer* r = EngineGlobals::mRasterizer;
    r->SetBlendMode(-1);
    r->SetTexture(GetTextureFrame(polygon.texture, mip), 0);
    r->SetTexture(lightmap, 1);
    r->DrawPrimitive(kPrimitive_TriangleFan, kVertexFormat_Tex2, two, n,
                     kDrawFlag_DoNotClip | kDrawFlag_DoNotUpdateExtents);
    DrawDecalPieces(polygon, view, lightmap, clip);
}
