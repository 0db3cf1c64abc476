#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class Camera;
class TextureSurfaceBase;

// The vertices of the rasterisers: position with rhw, diffuse and specular 0xAARRGGBB, then one
// (format 0x1C4, 32 bytes) or two (0x2C4, 40 bytes) texture coordinate sets. The clippers use the
// same layouts in camera space (rhw and specular are filled after projection).
struct Vertex32 {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};
struct Vertex40 {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
    float u2, v2;
};
static_assert(sizeof(Vertex32) == 32 && sizeof(Vertex40) == 40);

// Direct3D's primitive types, vertex formats and drawing flags, as the callers pass them.
enum : int {
    kPrimitive_PointList = 1,
    kPrimitive_LineList = 2,
    kPrimitive_LineStrip = 3,
    kPrimitive_TriangleList = 4,
    kPrimitive_TriangleStrip = 5,
    kPrimitive_TriangleFan = 6,
};
enum : uint32_t {
    kVertexFormat_Tex1 = 0x1C4,
    kVertexFormat_Tex2 = 0x2C4,
    kDrawFlag_DoNotClip = 0x4,
    kDrawFlag_DoNotUpdateExtents = 0x8,
};
// Bytes per vertex of a format: 40 for two texture sets, else 32.
int VertexStride(uint32_t format);

class Rasterizer;

// Blend modes of the screen rectangles: the colour over what is drawn by its alpha, and what is
// drawn multiplied by the colour.
constexpr int kBlendMode_ScreenOver = 5;
constexpr int kBlendMode_ScreenMultiply = 16;

// Draws the screen rectangle (pixels, left and top inclusive) untextured in the 0xAARRGGBB
// colour with the blend mode, in front of everything; only inside a frame.
void DrawScreenRect(Rasterizer& r, int left, int top, int right, int bottom, uint32_t colour, int blendMode);

// Direct3D's blend, compare and texture-address values used by the blend-mode table.
enum : int {
    kBlend_Zero = 1,
    kBlend_One = 2,
    kBlend_SrcColor = 3,
    kBlend_SrcAlpha = 5,
    kBlend_InvSrcAlpha = 6,
    kCompare_Equal = 3,
    kCompare_LessEqual = 4,
    kCompare_Always = 8,
    kAddress_Wrap = 1,
    kAddress_Clamp = 3,
};

// One row of the blend-mode table; row 0 is all -1 and unused.
struct BlendModeRow {
    enum Column { kSrcBlend, kDestBlend, kSpecular, kZWrite, kZFunc, kAlphaBlend, kAddress, kColumns };
    int32_t value[kColumns];
};
constexpr int kBlendModeCount = 19;
extern const BlendModeRow BlendModeTable[kBlendModeCount];

// The one interface through which everything 3D reaches the screen. The base keeps the per-frame
// projection, depth and fog values (from the engine's viewport and camera), a frame allocator, a
// pool of frustum slots, the vertex staging area and the statistics counters.
class Rasterizer {
public:
    static constexpr int kStagingVertices = 100;
    static constexpr int kFrustumSlots = 100;
    static constexpr int kFrustumSlotBytes = 64;
    static constexpr int kLightmapBlend = 7;
    static constexpr int kLightmapBlendByAlpha = 8;
    static constexpr float kFogStartFraction = 0.3f;

    explicit Rasterizer(uint32_t frameBufferBytes);
    virtual ~Rasterizer();
    Rasterizer(const Rasterizer&) = delete;
    Rasterizer& operator=(const Rasterizer&) = delete;

    // Nested pairs; only the outermost pair does work.
    virtual void BeginFrame();
    virtual void EndFrame();
    // 1 to 18, negative for the same mode with the multitexture shader.
    virtual void SetBlendMode(int mode) = 0;
    // A texture surface (one level of a texture) or null.
    virtual void SetTexture(TextureSurfaceBase* surface, int stage) = 0;
    virtual int DrawPrimitive(int type, uint32_t format, const void* vertices, int count, uint32_t flags) = 0;
    virtual int DrawIndexedPrimitive(int type, uint32_t format, const void* vertices, int vertexCount,
                                     const uint16_t* indices, int indexCount, uint32_t flags) = 0;

    // size bytes of the frame buffer, valid until the next outermost BeginFrame; null when they do
    // not fit. 8-byte aligned sizes keep later blocks aligned.
    void* ScratchAlloc(uint32_t size);
    uint32_t ScratchRemaining() const { return mFrameRemaining; }
    uint32_t ScratchCapacity() const { return mFrameCapacity; }
    int GetNesting() const { return mNesting; }
    // Screen depth of camera-space rhw: A + B * rhw.
    float ScreenDepth(float rhw) const { return mDepthA + mDepthB * rhw; }

    int32_t mBlendMode = 0;
    int32_t mSpecular = 0;
    uint32_t mViewMask = 0;
    int32_t mNesting = 0;
    int32_t mViewportWidth = 0;
    int32_t mViewportHeight = 0;
    int32_t mHalfWidth = 0;
    int32_t mHalfHeight = 0;
    int32_t mViewportLeft = 0;
    int32_t mViewportTop = 0;
    int32_t mScreenWidth = 0;
    int32_t mScreenHeight = 0;
    float mDepthA = 0.0f;
    float mDepthB = 0.0f;
    float mCentreX = 0.0f;
    float mCentreY = 0.0f;
    float mScaleX = 0.0f;
    float mScaleY = 0.0f;
    float mNear = 0.0f;
    float mFar = 0.0f;
    float mFogStart = 0.0f;
    float mFogScale = 0.0f;
    int32_t mMapPolysInPvs = 0;
    int32_t mRenderedClipped = 0;
    int32_t mRenderedUnclipped = 0;
    int32_t mTotalMapPolys = 0;
    int32_t mLightmapsRebuilt = 0;
    int32_t mLightmapBlend = kLightmapBlend;
    Camera* mCamera = nullptr;
    Vertex40 mStaging[kStagingVertices] = {};
    int32_t mFrustumCount = 0;
    int32_t mFrustumCount2 = 0;
    // Records used in the world's table of deferred polygons this frame.
    int32_t mQueuedCount = 0;
    alignas(16) uint8_t mFrustumPool[kFrustumSlots][kFrustumSlotBytes] = {};

protected:
    // The engine's view of the frame; the values BeginFrame copies.
    void TakeFrameValues();

private:
    std::unique_ptr<uint8_t[]> mFrameBuffer;
    uint32_t mFrameRemaining = 0;
    uint32_t mFrameCapacity = 0;
};
