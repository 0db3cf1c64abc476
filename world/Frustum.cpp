/*
 * Turns view-space and world-space polygons into screen-space primitives for one view, drawing
 * them at once or queueing them for a later sorted pass. Take hands out a pooled frustum, Init
 * gives it planes, transform and colour, and InitFromPortal narrows the planes to an opening.
 * Paths that clip do so in view space, then work out fog, then project, because projection
 * overwrites the depth that the earlier steps need. DrawQueuedPolygons later draws the deferred
 * records, whose vertices are already projected. The rasteriser holds the shared state: scratch
 * memory, frame values, pool count and counters.
 */
#include "world/Frustum.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/PolygonClip.h"
#include "engine/Rasterizer.h"
#include "engine/Texture.h"
#include "world/Decal.h"
#include "world/Lightmap.h"
#include "world/QueuedPolygon.h"
#include "world/Scene.h"
#include "world/Solid.h"
#include "world/TextureUse.h"

namespace {

// Screen x and y of a camera-space point with the rasteriser's frame values.
template <class V>
void ProjectXY(const Rasterizer& r, V& v)
{
    // z must still be the view depth and not zero, so this runs before the screen depth replaces
    // it. With a centre and scale of 320, x 5 at z 10 lands at 480; y is subtracted because screen
    // rows count downward.
    const float x = v.x, y = v.y, z = v.z;
    v.x = r.mCentreX + r.mScaleX * x / z;
    v.y = r.mCentreY - r.mScaleY * y / z;
}

// Fog alpha at a view depth: 255 up to the fog start, falling toward 0 at the far distance.
uint32_t FogAlpha(const Rasterizer& r, float depth)
{
    if (!(depth > r.mFogStart))
        return 255;
    // Capping before the cast keeps the subtraction from wrapping. With a start of 100 and a scale
    // of 0.5, depth 300 gives k 100 and alpha 155.
    const float k = (depth - r.mFogStart) * r.mFogScale;
    return k >= 255.0f ? 0u : 255u - static_cast<uint32_t>(k);
}

// Screen x, y, rhw and z of a view-space vertex, its depth pulled toward the eye by bias.
template <class V>
void Project(const Rasterizer& r, V& v, float bias = 0.0f)
{
    // Only rhw and the screen depth feel the bias; x and y are divided by the true z, so the
    // polygon does not shift on screen. For z 10 and bias 0.5, rhw is 1/9.5 while x is still
    // divided by 10.
    v.rhw = 1.0f / (v.z - bias);
    ProjectXY(r, v);
    v.z = r.ScreenDepth(v.rhw);
}

// Multiplies red, green and blue by the tint word's (c x f >> 8); alpha kept.
uint32_t ModulateColour(uint32_t colour, uint32_t tint)
{
    // A full factor still loses a step, since 255 x 255 >> 8 is 254. That is why DrawPolygon skips
    // the call when there is no tint.
    uint32_t out = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((colour >> shift) & 255u) * ((tint >> shift) & 255u)) >> 8) << shift;
    return out;
}

bool SoftwareKind()
{
    const GEngine* engine = EngineGlobals::mApplication;
    return engine && engine->mRasterizerChoice == GEngine::kRasterizer_Software;
}

// These two overloads let the PrepareWorldPolygon template pick the clipper by vertex size. Input
// and output are the same array, so the polygon is clipped in place.
int ClipPolygonAny(Vertex32* v, int count, const Plane* planes, int planeCount, int flags)
{
    return ClipPolygon32(v, v, count, planes, planeCount, flags);
}

int ClipPolygonAny(Vertex40* v, int count, const Plane* planes, int planeCount, int flags)
{
    return ClipPolygon40(v, v, count, planes, planeCount, flags);
}

constexpr uint32_t kDrawFlags = kDrawFlag_DoNotClip | kDrawFlag_DoNotUpdateExtents;

// The storage is static, but the number of slots in use lives in the rasteriser, so frustums are
// valid only until that count is wound back.
Frustum gPool[Frustum::kPoolSize];

Plane MakePlane(float x, float y, float z, float d)
{
    Plane p;
    p.normal = {x, y, z};
    p.d = d;
    return p;
}

// Single precision throughout, where Vector3's members round through double: the portal planes
// keep their exact values.
Vector3 SingleUnit(const Vector3& v)
{
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return len > 0.0f ? Vector3{v.x / len, v.y / len, v.z / len} : v;
}

float SingleDot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Components must lie between 0 and 1, as a larger one would spill into the neighbouring channel.
// The cast truncates: 0.5 gives 127. Alpha is set to 255.
uint32_t PackColour(const float* c)
{
    return 0xFF000000u | uint32_t(c[0] * 255.0f) << 16 | uint32_t(c[1] * 255.0f) << 8 | uint32_t(c[2] * 255.0f);
}

} // namespace

Frustum* Frustum::Take()
{
    Rasterizer* r = EngineGlobals::mRasterizer;
    // Returns null when there is no rasteriser or the pool is used up, so callers must check. The
    // slot is reset below so that nothing from its previous use carries over.
    if (!r || r->mFrustumCount < 0 || r->mFrustumCount >= kPoolSize)
        return nullptr;
    Frustum* f = &gPool[r->mFrustumCount++];
    *f = Frustum();
    return f;
}

int Frustum::Init(Scene* scene, const Vector3& eye, const Transform& view, Transform* mirror, int planeCount,
                  int defaultPlanes, Frustum* root, const float* colour)
{
    Rasterizer* r = EngineGlobals::mRasterizer;
    // The planes live in the rasteriser's scratch memory and are not owned here, so they last only
    // as long as that allocation. Without them Init returns 0 and the frustum must not be used.
    mPlanes = r ? static_cast<Plane*>(r->ScratchAlloc(uint32_t(planeCount) * uint32_t(sizeof(Plane)))) : nullptr;
    if (!mPlanes)
        return 0;
    mScene = scene;
    mEye = eye;
    mTransform = view;
    mMirror = mirror;
    mPlaneCount = planeCount;
    // A view without a parent is its own root, which lets code reach the full-screen view through
    // mRoot.
    mRoot = root ? root : this;
    static const float kWhite[3] = {1.0f, 1.0f, 1.0f};
    const float* c = colour ? colour : kWhite;
    SetColor(c[0], c[1], c[2]);
    // When the default planes are not asked for, the array is left unfilled, and the caller must
    // set it, for example with InitFromPortal, before anything is clipped or tested.
    if (defaultPlanes && planeCount >= kRootPlanes) {
        const float nearDistance = r->mNear > 0.0f ? r->mNear : 6.0f;
        const float farDistance = r->mFar > 0.0f ? r->mFar : 2000.0f;
        float k;
        const uint32_t bits = 0x3F3504F3;
        std::memcpy(&k, &bits, sizeof k);
        // Slot 0 is the near plane and slot 1 the far plane, an order that InitFromPortal and
        // DrawSkyPolygon depend on. A point is inside where the distance is positive; with the
        // fallback distances that means z from 6 to 1990.
        mPlanes[0] = MakePlane(0, 0, 1, -nearDistance);
        mPlanes[1] = MakePlane(0, 0, -1, farDistance - 10.0f);
        // The four sides pass through the eye and open 45 degrees each way. For this one the test
        // is x + z against zero: at z 10, an x of -5 is inside and -12 is outside.
        mPlanes[2] = MakePlane(k, 0, k, 0);
        mPlanes[3] = MakePlane(-k, 0, k, 0);
        mPlanes[4] = MakePlane(0, -k, k, 0);
        mPlanes[5] = MakePlane(0, k, k, 0);
    }
    return 1;
}

void Frustum::InitFromPortal(const Frustum* parent, const Vector3* points, int count, const Plane& plane)
{
    // An outline taken inside a mirror view went through the reflection, which reverses its
    // winding; a mirror's own outline is taken in the view that sees the mirror.
    const bool reflected = parent->IsMirrorView();
    // The far plane comes from the parent, and the portal's edges follow from slot 2, so an
    // outline of n corners needs n + 2 planes. Edges beyond the plane count are left out.
    mPlanes[1] = parent->mPlanes[1];
    for (int i = 0; i < count && 2 + i < mPlaneCount; ++i) {
        const Vector3& a = points[i];
        // The remainder closes the outline by joining the last corner to the first. Each plane
        // contains the eye, which is the origin of view space, so the cross product of two corners
        // is its normal and its d is zero.
        const Vector3& b = points[(i + 1) % count];
        mPlanes[2 + i].normal = SingleUnit(reflected ? Cross(b, a) : Cross(a, b));
        mPlanes[2 + i].d = 0.0f;
    }
    // The portal's own plane serves as the near plane, so geometry between the eye and the opening
    // is cut away. Its normal has to be turned the right way before the offset below is applied
    // along it.
    Plane nearPlane = plane;
    if (reflected) {
        nearPlane.normal = Negated(plane.normal);
        nearPlane.d = -plane.d;
    }
    const Vector3& n = nearPlane.normal;
    const Vector3 p = Plus(points[0], Scaled(n, kPortalNearOffset));
    // Recomputes d so that the plane goes through the shifted point, not through the portal
    // itself.
    nearPlane.d = -SingleDot(n, p);
    mPlanes[0] = nearPlane;
}

void Frustum::SetColor(float red, float green, float blue)
{
    float over[3] = {};
    const float in[3] = {red, green, blue};
    // Splits each channel at full brightness: red 1.5 becomes 1.0 in the tint and 0.5 in the
    // excess, packed as 255 and 127. The excess reaches the screen as an added specular colour.
    for (int i = 0; i < 3; ++i) {
        mColour[i] = in[i];
        if (in[i] > 1.0f) {
            over[i] = in[i] - 1.0f;
            mColour[i] = 1.0f;
        }
    }
    mTint = PackColour(mColour);
    mOverbright = PackColour(over);
    // The mask drops the alpha that PackColour sets in any case, so specular is switched on only
    // when some channel really exceeds 1.
    if (Rasterizer* r = EngineGlobals::mRasterizer; r && (mOverbright & 0x00FFFFFFu))
        r->mSpecular = 1;
}

void Frustum::ProjectVertices(Vertex32* vertices, int count) const
{
    const Rasterizer& r = *EngineGlobals::mRasterizer;
    for (int i = 0; i < count; ++i) {
        Vertex32& v = vertices[i];
        // Fog has to be taken first, as Project replaces z with the screen depth.
        v.specular = FogWord(v.z);
        Project(r, v);
    }
}

uint32_t Frustum::FogWord(float depth) const
{
    const Rasterizer* r = EngineGlobals::mRasterizer;
    const uint32_t alpha = r ? FogAlpha(*r, depth) : 255u;
    // Alpha carries the fog and the low three bytes the colour above full brightness, so one
    // specular word serves both.
    return alpha << 24 | (mOverbright & 0x00FFFFFFu);
}

void Frustum::TintVertices(Vertex32* vertices, int count) const
{
    for (int i = 0; i < count; ++i) {
        uint32_t& c = vertices[i].diffuse;
        uint32_t out = c & 0xFF000000u;
        // The shift runs 16, 8, 0 to pair red, green and blue with mColour in order. Unlike
        // ModulateColour this rounds, so a factor of 1 leaves the channel unchanged; 200 at 0.5
        // gives 100.
        for (int k = 0; k < 3; ++k) {
            const int shift = 16 - 8 * k;
            const float value = float((c >> shift) & 255u) * mColour[k];
            out |= uint32_t(std::clamp(std::lround(value), 0l, 255l)) << shift;
        }
        c = out;
    }
}

void Frustum::DrawPolygon(const Vertex32* input, int count, Texture* texture, int frame, uint32_t colour, int mode)
{
    Rasterizer* r = EngineGlobals::mRasterizer;
    if (!r || count < 3 || count > kMaxClipVertices)
        return;
    Vertex32 vertices[kMaxClipVertices];
    // The input is in view space and is left untouched; clipping writes to the local copy and may
    // leave nothing to draw.
    count = ClipPolygon32(vertices, input, count, mPlanes, mPlaneCount, 0);
    if (count < 3)
        return;
    r->mRenderedClipped += 1;
    if (mode != 15 && mTint != kNoTint)
        colour = ModulateColour(colour, mTint);
    // Collects the nearest view depth while z still holds it. It goes into the queue with a
    // deferred polygon, whose projected vertices no longer show it directly.
    float depth = kAbsentValue;
    for (int i = 0; i < count; ++i) {
        Vertex32& v = vertices[i];
        depth = std::min(depth, v.z);
        v.diffuse = colour;
        v.specular = FogWord(v.z);
        Project(*r, v);
    }
    if (mode >= kFirstDeferredMode) {
        QueuePolygon(*this, vertices, count, texture, nullptr, depth, frame, mode);
        return;
    }
    r->SetBlendMode(mode);
    r->SetTexture(GetTextureFrame(texture, frame), 0);
    r->DrawPrimitive(kPrimitive_TriangleFan, kVertexFormat_Tex1, vertices, count, kDrawFlags);
}

void Frustum::DrawWorldPolygon(const Vertex32* input, int count, Texture* texture, int mayDefer, int mode, int alpha,
                               int clip, int setColour)
{
    Rasterizer* r = EngineGlobals::mRasterizer;
    Vertex32 vertices[kMaxClipVertices];
    count = r ? PrepareWorldPolygon(vertices, input, count, mode, alpha, clip, setColour) : 0;
    if (count < 3)
        return;
    // With mayDefer zero even a deferred mode is drawn at once. PrepareWorldPolygon has already
    // clipped and projected, so the queue receives finished vertices.
    if (mayDefer && mode >= kFirstDeferredMode) {
        QueuePolygon(*this, vertices, count, texture, nullptr, 0.0f, 0, mode);
        return;
    }
    r->SetBlendMode(mode);
    r->SetTexture(GetTextureFrame(texture, 0), 0);
    r->DrawPrimitive(kPrimitive_TriangleFan, kVertexFormat_Tex1, vertices, count, kDrawFlags);
}

void Frustum::DrawVertexList(Vertex32* vertices, int vertexCount, const uint16_t* indices, int indexCount,
                             Texture* texture, int frame)
{
    Rasterizer* r = EngineGlobals::mRasterizer;
    if (!r || vertexCount <= 0 || indexCount < 3)
        return;
    // The vertices arrive projected, so the view depth is recovered from rhw: 0.01 means depth
    // 100. A non-positive rhw counts as depth 0, and the specular words are written into the
    // caller's array.
    for (int i = 0; i < vertexCount; ++i)
        vertices[i].specular = FogWord(vertices[i].rhw > 0.0f ? 1.0f / vertices[i].rhw : 0.0f);
    const bool alphaTexture = TextureHasAlphaChannel(texture);
    // Only the first vertex's alpha is looked at, so a list should carry one alpha throughout.
    // Opaque lists go out in one call, with a trailing part triangle cut off: 8 indices draw as 6.
    if (!alphaTexture && (vertices[0].diffuse >> 24) == 0xFF) {
        r->SetBlendMode(1);
        r->SetTexture(GetTextureFrame(texture, frame), 0);
        r->DrawIndexedPrimitive(kPrimitive_TriangleList, kVertexFormat_Tex1, vertices, vertexCount, indices,
                                indexCount - indexCount % 3, kDrawFlags);
        return;
    }
    const int mode = alphaTexture ? 9 : 12;
    // All triangles of the list are queued with the first vertex's depth, so they carry the same
    // depth into the sort.
    const float depth = vertices[0].rhw > 0.0f ? 1.0f / vertices[0].rhw : 0.0f;
    // Whole triangles only: a trailing part triangle would read past the indices.
    for (int t = 0; t + 3 <= indexCount; t += 3) {
        if (indices[t] >= vertexCount || indices[t + 1] >= vertexCount || indices[t + 2] >= vertexCount)
            continue;
        const Vertex32 triangle[3] = {vertices[indices[t]], vertices[indices[t + 1]], vertices[indices[t + 2]]};
        // Once the queue turns a triangle down, the rest of the list is given up.
        if (!QueuePolygon(*this, triangle, 3, texture, nullptr, depth, frame, mode))
            return;
    }
}

void Frustum::DrawScreenQuad(const Vertex32* vertices, Texture* texture)
{
    Rasterizer* r = EngineGlobals::mRasterizer;
    if (!r)
        return;
    // Expects four vertices already in screen space, in fan order; nothing here clips, projects or
    // tints them.
    r->SetBlendMode(5);
    r->SetTexture(GetTextureFrame(texture, 0), 0);
    r->DrawPrimitive(kPrimitive_TriangleFan, kVertexFormat_Tex1, vertices, 4, kDrawFlags);
}

template <class V>
int Frustum::PrepareWorldPolygon(V* out, const V* input, int count, int mode, int alpha, int clip,
                                 int setColour) const
{
    Rasterizer* r = EngineGlobals::mRasterizer;
    // Returns 0 for a polygon that must not be drawn, and otherwise the vertex count after
    // clipping, which can differ from the count passed in.
    if (count < 3 || count > kMaxClipVertices)
        return 0;
    const uint32_t a = static_cast<uint32_t>(alpha & 255) << 24;
    // Mode 16 and an untinted view use white. Only the low eight bits of alpha count, so 256 would
    // act as 0.
    const uint32_t colour = (mode == 16 || mTint == kNoTint) ? a | 0x00FFFFFFu : a | (mTint & 0x00FFFFFFu);
    std::copy(input, input + count, out);
    for (int i = 0; i < count; ++i) {
        Vector3 p{out[i].x, out[i].y, out[i].z};
        mTransform.TransformPoint(p, p);
        out[i].x = p.x, out[i].y = p.y, out[i].z = p.z;
    }
    if (clip) {
        // When the colour is about to be overwritten there is no point in blending it at cut
        // edges; when the vertices keep their own colours, new corners need interpolated ones.
        count = ClipPolygonAny(out, count, mPlanes, mPlaneCount, setColour ? 0 : kClipLerp_PackedColour);
        if (count < 3)
            return 0;
        r->mRenderedClipped += 1;
    } else {
        // Skipping the clip is the caller's word that the whole polygon is inside the planes; a
        // corner at or behind the eye would spoil the division in Project.
        r->mRenderedUnclipped += 1;
    }
    for (int i = 0; i < count; ++i) {
        V& v = out[i];
        v.specular = FogWord(v.z);
        Project(*r, v, kLitDepthBias);
        if (setColour)
            v.diffuse = colour;
    }
    return count;
}

void Frustum::DrawLitPolygon(int count, Texture* texture, TextureSurfaceBase* lightmap, int mode, int alpha, int clip,
                             int setColour)
{
    Rasterizer* r = EngineGlobals::mRasterizer;
    // The vertices are read from the rasteriser's staging array, so the caller must fill it just
    // before this call. This bound guards that array; PrepareWorldPolygon checks the count against
    // the clip buffer.
    if (!r || count < 3 || count > Rasterizer::kStagingVertices)
        return;
    Vertex40 vertices[kMaxClipVertices];
    count = PrepareWorldPolygon(vertices, r->mStaging, count, mode, alpha, clip, setColour);
    if (count < 3)
        return;
    // The negated mode goes with a lightmap in stage 1, as it does in DrawTwoStageRecord.
    r->SetBlendMode(-mode);
    r->SetTexture(GetTextureFrame(texture, 0), 0);
    r->SetTexture(lightmap, 1);
    r->DrawPrimitive(kPrimitive_TriangleFan, kVertexFormat_Tex2, vertices, count, kDrawFlags);
}

void Frustum::DrawSkyPolygon(const Vertex32* input, int count, Texture* texture)
{
    Rasterizer* r = EngineGlobals::mRasterizer;
    if (!r || count < 3 || count > kMaxClipVertices)
        return;
    Vertex32 vertices[kMaxClipVertices];
    // Leaves out the near and far planes in the first two slots, so the sky is never cut by
    // distance; the side planes still apply.
    const int skipped = std::min(mPlaneCount, 2);
    count = ClipPolygon32(vertices, input, count, mPlanes + skipped, mPlaneCount - skipped, 0);
    if (count < 3)
        return;
    r->mRenderedClipped += 1;
    const float farDepth = SoftwareKind() ? kSoftwareFarDepth : kHardwareFarDepth;
    for (int i = 0; i < count; ++i) {
        Vertex32& v = vertices[i];
        // rhw keeps the true depth for the texture's perspective, while z is then forced to one
        // far value for the whole polygon.
        v.rhw = 1.0f / v.z;
        ProjectXY(*r, v);
        v.z = farDepth;
        v.diffuse = mTint;
        // The sky takes no fog: mOverbright already has alpha 255, the same word FogWord gives for
        // a depth before the fog start.
        v.specular = mOverbright;
    }
    r->SetBlendMode(4);
    r->SetTexture(GetTextureFrame(texture, 0), 0);
    r->DrawPrimitive(kPrimitive_TriangleFan, kVertexFormat_Tex1, vertices, count, kDrawFlags);
}

void Frustum::DrawLineList(const Vertex32* vertices, int vertexCount, const uint16_t* indices, int indexCount,
                           uint32_t colour)
{
    Rasterizer* r = EngineGlobals::mRasterizer;
    if (!r)
        return;
    r->SetTexture(nullptr, 0);
    r->SetBlendMode(3);
    // Indices are taken in pairs, and an odd one at the end is ignored.
    for (int i = 0; i + 1 < indexCount; i += 2) {
        if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount)
            continue;
        // Each segment is a copy, because clipping and projection change the vertices and other
        // segments may share them.
        Vertex32 segment[2] = {vertices[indices[i]], vertices[indices[i + 1]]};
        segment[0].diffuse = segment[1].diffuse = colour;
        if (!ClipPolygon32b(segment, mPlanes, mPlaneCount, 0))
            continue;
        for (Vertex32& v : segment) {
            Project(*r, v);
            v.specular = 0xFFFFFFFF;
        }
        r->DrawPrimitive(kPrimitive_LineList, kVertexFormat_Tex1, segment, 2, kDrawFlags);
    }
}

int Frustum::TestBox(const BBox& box) const
{
    // The box is in world space, the planes in view space: each corner is carried over.
    uint32_t all = ~0u;
    uint32_t any = 0;
    for (int c = 0; c < 8; ++c) {
        Vector3 p{(c & 1) ? box.max.x : box.min.x, (c & 2) ? box.max.y : box.min.y, (c & 4) ? box.max.z : box.min.z};
        mTransform.TransformPoint(p, p);
        // One bit per plane that the corner is behind or barely in front of, which limits the test
        // to the first 32 planes.
        uint32_t code = 0;
        for (int i = 0; i < mPlaneCount && i < 32; ++i)
            if (mPlanes[i].Distance(p) < kPlaneEpsilon)
                code |= 1u << i;
        all &= code;
        any |= code;
    }
    // Returns 0 when one plane has all eight corners outside, 2 when some corner fails some plane,
    // and 1 when the box is wholly inside. A box beyond a corner of the view, with no single plane
    // rejecting it, gives 2, so 2 does not promise that anything is visible.
    return all ? 0 : (any ? 2 : 1);
}

void Frustum::DrawQueuedPolygons(QueuedPolygon* records, int count)
{
    // Sorting moves pointers and leaves the records in place. The array is static, so this method
    // must not be entered again while it runs.
    static QueuedPolygon* order[kQueuedPolygonCapacity];
    Rasterizer* r = EngineGlobals::mRasterizer;
    const GEngine* engine = EngineGlobals::mApplication;
    if (!r || count <= 0 || (engine && !engine->mAlphaBlending))
        return;
    count = std::min(count, kQueuedPolygonCapacity);
    for (int i = 0; i < count; ++i)
        order[i] = &records[i];
    SortQueuedPolygons(order, count);
    const Transform saved = mTransform;
    for (int i = 0; i < count; ++i) {
        const QueuedPolygon& q = *order[i];
        if (q.view)
            mTransform = *q.view;
        // A lightmap is looked up only for records that came from a world polygon, and only while
        // lightmaps are drawn; the others get a single textured pass.
        TextureSurfaceBase* lightmap =
            q.polygon && mScene && LightmapsDrawn() ? GetPolygonLightmap(*q.polygon, mScene->GetWorldSolid()) : nullptr;
        // With two texture stages the surface and its lightmap go out together. Otherwise the
        // order is surface, decals, then the lightmap blended over both, so that decals are lit as
        // well.
        if (lightmap && TwoStageTexturing()) {
            DrawTwoStageRecord(q, lightmap);
            DrawDecalPieces(*q.polygon, this, lightmap, 1, 0);
            continue;
        }
        r->SetBlendMode(q.mode);
        r->SetTexture(GetTextureFrame(q.texture, q.frame), 0);
        r->DrawPrimitive(kPrimitive_TriangleFan, kVertexFormat_Tex1, q.vertices, q.count, kDrawFlags);
        if (q.polygon)
            DrawDecalPieces(*q.polygon, this, nullptr, 1, 0);
        if (!lightmap)
            continue;
        // The scroll is taken off u so that the lightmap stays fixed while the texture moves
        // across it. The new coordinates overwrite the record's own, so a record can be drawn only
        // once.
        const float scroll = TextureScroll(q.polygon->flags);
        for (int k = 0; k < q.count; ++k)
            LightmapCoords(*q.polygon, q.vertices[k].u - scroll, q.vertices[k].v, &q.vertices[k].u, &q.vertices[k].v);
        r->SetBlendMode(LightmapBlendMode());
        r->SetTexture(lightmap, 0);
        r->DrawPrimitive(kPrimitive_TriangleFan, kVertexFormat_Tex1, q.vertices, q.count, kDrawFlags);
    }
    // Records may have switched the transform to their own view, so the frustum's is put back.
    mTransform = saved;
}

void Frustum::DrawTwoStageRecord(const QueuedPolygon& q, TextureSurfaceBase* lightmap)
{
    Rasterizer* r = EngineGlobals::mRasterizer;
    Vertex40 two[kMaxClipVertices];
    const int n = std::min<int>(q.count, kMaxClipVertices);
    const float scroll = TextureScroll(q.polygon->flags);
    for (int k = 0; k < n; ++k) {
        const Vertex32& v = q.vertices[k];
        // The wider vertex keeps the texture coordinates, scroll included, in the first pair; the
        // second pair is then filled from the coordinates without scroll.
        two[k] = {v.x, v.y, v.z, v.rhw, v.diffuse, v.specular, v.u, v.v, 0.0f, 0.0f};
        LightmapCoords(*q.polygon, v.u - scroll, v.v, &two[k].u2, &two[k].v2);
    }
    r->SetBlendMode(-q.mode);
    r->SetTexture(GetTextureFrame(q.texture, q.frame), 0);
    r->SetTexture(lightmap, 1);
    r->DrawPrimitive(kPrimitive_TriangleFan, kVertexFormat_Tex2, two, n, kDrawFlags);
}

void Frustum::DrawMirrorTint(const Vector3* points, int count)
{
    static constexpr uint32_t kMirrorTint = 0x08FF0000;
    static constexpr float kPushAway = 0.5f;
    Rasterizer* r = EngineGlobals::mRasterizer;
    if (!r || count < 3 || count > kMaxClipVertices)
        return;
    Vertex32 vertices[kMaxClipVertices];
    // The points are in view space and are not clipped here, so the outline must already lie in
    // front of the eye.
    for (int i = 0; i < count; ++i) {
        Vertex32& v = vertices[i];
        v = {points[i].x, points[i].y, points[i].z, 0.0f, kMirrorTint, 0xFFFFFFFF, 0.0f, 0.0f};
        ProjectXY(*r, v);
        // Half a unit is added to the depth, the opposite of the bias in Project, so the tint sits
        // slightly behind the mirror's surface. At z 10, rhw is 1/10.5 while x and y still use 10.
        v.rhw = 1.0f / (points[i].z + kPushAway);
        v.z = r->ScreenDepth(v.rhw);
    }
    r->mRenderedClipped += 1;
    r->SetBlendMode(6);
    r->SetTexture(nullptr, 0);
    r->DrawPrimitive(kPrimitive_TriangleFan, kVertexFormat_Tex1, vertices, count, kDrawFlags);
}
