/*
 * Keeps the per-frame state of the concrete rasterisers and draws flat screen rectangles through
 * their virtual calls. The outermost BeginFrame copies viewport, camera and options from the
 * engine, derives the projection, depth and fog factors, and resets the scratch buffer and
 * counters; nested calls only change the nesting count. Blocks from ScratchAlloc therefore last
 * until the next outermost BeginFrame. DrawScreenRect does nothing outside a frame.
 */
#include "engine/Rasterizer.h"

#include "engine/Camera.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"

namespace {
// Marks row 0 of the table, which lets a mode number serve directly as the row index.
constexpr int32_t kUnused = -1;
constexpr float kSoftDepthScale = 65535.0f;
} // namespace

// clang-format off
const BlendModeRow BlendModeTable[kBlendModeCount] = {
    {{kUnused, kUnused, kUnused, kUnused, kUnused, kUnused, kUnused}},
    {{kBlend_One, kBlend_Zero, 1, 1, kCompare_LessEqual, 0, kAddress_Wrap}},
    {{kBlend_One, kBlend_Zero, 1, 0, kCompare_LessEqual, 0, kAddress_Clamp}},
    {{kBlend_One, kBlend_Zero, 0, 1, kCompare_LessEqual, 0, kAddress_Wrap}},
    {{kBlend_One, kBlend_Zero, 1, 0, kCompare_LessEqual, 0, kAddress_Clamp}},
    {{kBlend_SrcAlpha, kBlend_InvSrcAlpha, 0, 0, kCompare_Always, 1, kAddress_Clamp}},
    {{kBlend_SrcAlpha, kBlend_InvSrcAlpha, 0, 1, kCompare_LessEqual, 1, kAddress_Wrap}},
    {{kBlend_Zero, kBlend_SrcColor, 1, 0, kCompare_Equal, 1, kAddress_Wrap}},
    {{kBlend_SrcAlpha, kBlend_InvSrcAlpha, 1, 0, kCompare_Equal, 1, kAddress_Wrap}},
    {{kBlend_SrcAlpha, kBlend_InvSrcAlpha, 1, 0, kCompare_LessEqual, 1, kAddress_Wrap}},
    {{kBlend_SrcAlpha, kBlend_InvSrcAlpha, 0, 1, kCompare_LessEqual, 1, kAddress_Wrap}},
    {{kBlend_SrcAlpha, kBlend_InvSrcAlpha, 1, 0, kCompare_LessEqual, 1, kAddress_Clamp}},
    {{kBlend_SrcAlpha, kBlend_InvSrcAlpha, 1, 0, kCompare_LessEqual, 1, kAddress_Wrap}},
    {{kBlend_SrcAlpha, kBlend_InvSrcAlpha, 0, 1, kCompare_LessEqual, 1, kAddress_Wrap}},
    {{kBlend_SrcAlpha, kBlend_InvSrcAlpha, 1, 0, kCompare_LessEqual, 1, kAddress_Clamp}},
    {{kBlend_Zero, kBlend_SrcColor, 1, 0, kCompare_LessEqual, 1, kAddress_Wrap}},
    {{kBlend_Zero, kBlend_SrcColor, 1, 0, kCompare_LessEqual, 1, kAddress_Clamp}},
    {{kBlend_One, kBlend_One, 0, 0, kCompare_Always, 1, kAddress_Clamp}},
    {{kBlend_One, kBlend_One, 0, 0, kCompare_LessEqual, 1, kAddress_Clamp}},
};
// clang-format on

int VertexStride(uint32_t format) { return format == kVertexFormat_Tex2 ? 40 : 32; }

// The corners are already in screen space, so clipping is skipped; the fan makes triangles 0-1-2
// and 0-2-3. The blend mode and the two null textures stay set afterwards, so the next drawer must
// choose its own.
void DrawScreenRect(Rasterizer& r, int left, int top, int right, int bottom, uint32_t colour, int blendMode)
{
    if (r.GetNesting() < 1 || right <= left || bottom <= top)
        return;
    const float x0 = static_cast<float>(left), y0 = static_cast<float>(top);
    const float x1 = static_cast<float>(right), y1 = static_cast<float>(bottom);
    // The specular word's alpha is the fog factor: 255 is no fog.
    constexpr uint32_t kNoFog = 0xFF000000u;
    Vertex32 corners[4] = {
        {x0, y0, 0.0f, 1.0f, colour, kNoFog, 0.0f, 0.0f},
        {x1, y0, 0.0f, 1.0f, colour, kNoFog, 1.0f, 0.0f},
        {x1, y1, 0.0f, 1.0f, colour, kNoFog, 1.0f, 1.0f},
        {x0, y1, 0.0f, 1.0f, colour, kNoFog, 0.0f, 1.0f},
    };
    r.SetBlendMode(blendMode);
    r.SetTexture(nullptr, 0);
    r.SetTexture(nullptr, 1);
    r.DrawPrimitive(kPrimitive_TriangleFan, kVertexFormat_Tex1, corners, 4,
                    kDrawFlag_DoNotClip | kDrawFlag_DoNotUpdateExtents);
}

Rasterizer::Rasterizer(uint32_t frameBufferBytes)
    : mFrameBuffer(new uint8_t[frameBufferBytes]), mFrameRemaining(frameBufferBytes), mFrameCapacity(frameBufferBytes)
{
}

Rasterizer::~Rasterizer() = default;

void Rasterizer::BeginFrame()
{
    if (++mNesting != 1)
        return;
    TakeFrameValues();
}

void Rasterizer::EndFrame()
{
    // A surplus EndFrame stays at 0, so the next BeginFrame still counts as outermost.
    if (mNesting > 0)
        --mNesting;
}

void Rasterizer::TakeFrameValues()
{
    const GEngine* engine = EngineGlobals::mApplication;
    // The client area is the fallback; an engine viewport or screen size replaces it only when
    // both dimensions are positive.
    mViewportLeft = 0;
    mViewportTop = 0;
    mViewportWidth = EngineGlobals::mClientWidth;
    mViewportHeight = EngineGlobals::mClientHeight;
    mScreenWidth = EngineGlobals::mClientWidth;
    mScreenHeight = EngineGlobals::mClientHeight;
    bool software = false;
    bool modulateByAlpha = false;
    if (engine) {
        WindowPoint screen;
        engine->GetScreenSize(&screen);
        if (screen.x > 0 && screen.y > 0) {
            mScreenWidth = screen.x;
            mScreenHeight = screen.y;
        }
        mViewMask = engine->mViewMask;
        mCamera = engine->mCamera;
        const WindowRect& v = engine->mViewport;
        if (v.right > v.left && v.bottom > v.top) {
            mViewportLeft = v.left;
            mViewportTop = v.top;
            mViewportWidth = v.right - v.left;
            mViewportHeight = v.bottom - v.top;
        }
        software = engine->mRasterizerChoice == GEngine::kRasterizer_Software;
        modulateByAlpha = engine->mModulationByAlpha != 0;
    }
    if (mCamera)
        mCamera->GetProjection(&mNear, &mFar, nullptr);
    else {
        mNear = Camera::kDefaultNear;
        mFar = Camera::kDefaultFar;
    }

    // Halves rounded toward minus infinity.
    mHalfWidth = mViewportWidth >> 1;
    mHalfHeight = mViewportHeight >> 1;
    // A viewport at left 100 and 640 wide gets centre 420 and scale 320, so -1 to 1 maps to 100 to
    // 740.
    mCentreX = static_cast<float>(mViewportLeft + mHalfWidth);
    mCentreY = static_cast<float>(mViewportTop + mHalfHeight);
    mScaleX = static_cast<float>(mHalfWidth);
    mScaleY = static_cast<float>(mHalfHeight);
    // With mFar 1000, fog starts at 700 and the scale is 0.85, so the 300 units beyond the start
    // reach 255 at the far plane.
    mFogStart = mFar - kFogStartFraction * mFar;
    mFogScale = 255.0f / (mFar * kFogStartFraction);

    // With rhw as 1 / z, A + B * rhw is 0 at the near plane and 1 at the far one. For planes at 10
    // and 1010, A is 1.01 and B is -10.1, giving 1.01 - 1.01 and 1.01 - 0.01. The two distances
    // must differ.
    mDepthA = mFar / (mFar - mNear);
    mDepthB = mNear * mFar / (mNear - mFar);
    // Scaling both terms stretches the whole depth range to 0 to 65535.
    if (software) {
        mDepthA *= kSoftDepthScale;
        mDepthB *= kSoftDepthScale;
    }

    mFrameRemaining = mFrameCapacity;
    mFrustumCount = 0;
    mFrustumCount2 = 0;
    mQueuedCount = 0;
    mMapPolysInPvs = mRenderedClipped = mRenderedUnclipped = mTotalMapPolys = mLightmapsRebuilt = 0;
    mBlendMode = 0;
    mSpecular = 0;
    // Rows 7 and 8 of the table both pass only at equal depth; 7 multiplies what is drawn by the
    // source colour, 8 blends by source alpha.
    mLightmapBlend = modulateByAlpha ? kLightmapBlendByAlpha : kLightmapBlend;
}

void* Rasterizer::ScratchAlloc(uint32_t size)
{
    // Blocks are cut from the front: with capacity 1024 and 1000 remaining, 16 bytes start at
    // offset 24 and leave 984. A refused request changes nothing, so a smaller one may still fit.
    if (size > mFrameRemaining)
        return nullptr;
    void* p = mFrameBuffer.get() + (mFrameCapacity - mFrameRemaining);
    mFrameRemaining -= size;
    return p;
}
