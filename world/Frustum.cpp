#include "world/Frustum.h"

#include <algorithm>
#include <cstring>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/PolygonClip.h"
#include "engine/Rasterizer.h"
#include "engine/Texture.h"

namespace {

// Screen x and y of a camera-space point with the rasteriser's frame values.
template <class V>
void ProjectXY(const Rasterizer& r, V& v)
{
    const float x = v.x, y = v.y, z = v.z;
    v.x = r.mCentreX + r.mScaleX * x / z;
    v.y = r.mCentreY - r.mScaleY * y / z;
}

// Vertex fog as the specular word: the fog colour with alpha 255 up to the fog start, falling
// toward 0 at the far distance.
uint32_t FogWord(const Rasterizer& r, uint32_t fog, float z)
{
    if (z <= r.mFogStart)
        return fog;
    const int k = static_cast<int>((z - r.mFogStart) * r.mFogScale);
    return (fog & 0x00FFFFFFu) | (static_cast<uint32_t>((255 - k) & 255) << 24);
}

bool SoftwareKind()
{
    const GEngine* engine = EngineGlobals::mApplication;
    return engine && engine->mRasterizerChoice == GEngine::kRasterizer_Software;
}

constexpr uint32_t kDrawFlags = kDrawFlag_DoNotClip | kDrawFlag_DoNotUpdateExtents;

} // namespace

void Frustum::DrawLitPolygon(int count, Texture* texture, TextureSurfaceBase* lightmap, int mode, int alpha, int clip,
                             int setColour)
{
    Rasterizer* r = EngineGlobals::mRasterizer;
    if (!r || count < 3 || count > Rasterizer::kStagingVertices)
        return;
    const uint32_t a = static_cast<uint32_t>(alpha & 255) << 24;
    const uint32_t colour = (mode == 16 || mTint == kNoTint) ? a | 0x00FFFFFFu : a | (mTint & 0x00FFFFFFu);

    Vertex40 vertices[kMaxClipVertices];
    std::copy(r->mStaging, r->mStaging + count, vertices);
    for (int i = 0; i < count; ++i) {
        Vector3 p{vertices[i].x, vertices[i].y, vertices[i].z};
        mTransform.TransformPoint(p, p);
        vertices[i].x = p.x, vertices[i].y = p.y, vertices[i].z = p.z;
    }
    if (clip) {
        count = ClipPolygon40(vertices, vertices, count, mPlanes, mPlaneCount, setColour ? 0 : kClipLerp_PackedColour);
        if (count < 3)
            return;
        r->mRenderedClipped += 2;
    } else {
        r->mRenderedUnclipped += 2;
    }
    for (int i = 0; i < count; ++i) {
        Vertex40& v = vertices[i];
        v.specular = FogWord(*r, mFog, v.z);
        v.rhw = 1.0f / (v.z - kLitDepthBias);
        ProjectXY(*r, v);
        v.z = r->ScreenDepth(v.rhw);
        if (setColour)
            v.diffuse = colour;
    }
    r->SetBlendMode(-mode);
    r->SetTexture(texture ? texture->GetLevel(0) : nullptr, 0);
    r->SetTexture(lightmap, 1);
    r->DrawPrimitive(kPrimitive_TriangleFan, kVertexFormat_Tex2, vertices, count, kDrawFlags);
}

void Frustum::DrawSkyPolygon(const Vertex32* input, int count, Texture* texture)
{
    Rasterizer* r = EngineGlobals::mRasterizer;
    if (!r || count < 3 || count > kMaxClipVertices)
        return;
    Vertex32 vertices[kMaxClipVertices];
    const int skipped = std::min(mPlaneCount, 2);
    count = ClipPolygon32(vertices, input, count, mPlanes + skipped, mPlaneCount - skipped, 0);
    if (count < 3)
        return;
    r->mRenderedClipped += 1;
    const float farDepth = SoftwareKind() ? kSoftwareFarDepth : kHardwareFarDepth;
    for (int i = 0; i < count; ++i) {
        Vertex32& v = vertices[i];
        v.rhw = 1.0f / v.z;
        ProjectXY(*r, v);
        v.z = farDepth;
        v.diffuse = mTint;
        v.specular = mFog;
    }
    r->SetBlendMode(4);
    r->SetTexture(texture ? texture->GetLevel(0) : nullptr, 0);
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
    for (int i = 0; i + 1 < indexCount; i += 2) {
        if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount)
            continue;
        Vertex32 segment[2] = {vertices[indices[i]], vertices[indices[i + 1]]};
        segment[0].diffuse = segment[1].diffuse = colour;
        if (!ClipPolygon32b(segment, mPlanes, mPlaneCount, 0))
            continue;
        for (Vertex32& v : segment) {
            v.rhw = 1.0f / v.z;
            ProjectXY(*r, v);
            v.z = r->ScreenDepth(v.rhw);
            v.specular = 0xFFFFFFFF;
        }
        r->DrawPrimitive(kPrimitive_LineList, kVertexFormat_Tex1, segment, 2, kDrawFlags);
    }
}

int Frustum::TestBox(const BBox& box) const
{
    int result = 1;
    for (int i = 0; i < mPlaneCount; ++i) {
        const Plane& plane = mPlanes[i];
        // The corners farthest along and against the normal decide.
        const Vector3 far{plane.normal.x >= 0 ? box.max.x : box.min.x, plane.normal.y >= 0 ? box.max.y : box.min.y,
                          plane.normal.z >= 0 ? box.max.z : box.min.z};
        const Vector3 near{plane.normal.x >= 0 ? box.min.x : box.max.x, plane.normal.y >= 0 ? box.min.y : box.max.y,
                           plane.normal.z >= 0 ? box.min.z : box.max.z};
        if (plane.Distance(far) <= 0.0f)
            return 0;
        if (plane.Distance(near) <= 0.0f)
            result = 2;
    }
    return result;
}
