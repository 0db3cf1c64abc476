#include "engine/SoftRasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/ColourFormat.h"
#include "engine/EngineGlobals.h"
#include "engine/TextureSurface.h"
#include "platform/FakeDisplay.h"
#include "support/EngineStub.h"

namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 16;

// A software rasteriser drawing into a 32 x 16 frame (pitch of 40 pixels) of a stub engine.
class SoftRasterizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EngineGlobals::mScreenMasks = kMasks565;
        EngineGlobals::mTextureMasks = kMasks4444;
        EngineGlobals::mClientWidth = kWidth;
        EngineGlobals::mClientHeight = kHeight;
        EngineGlobals::mLineSkip = 0;
        mEngine = std::make_unique<EngineStub>();
        mEngine->mDirectDraw = mFake.CreateObject(nullptr, nullptr);
        mEngine->mRasterizerChoice = GEngine::kRasterizer_Software;
        mEngine->mViewport = {0, 0, kWidth, kHeight};
        EngineGlobals::mApplication = mEngine.get();
        mRaster = std::make_unique<SoftRasterizer>();
        mPixels.assign(kPitch * kHeight, 0);
        for (int y = 0; y <= kHeight; ++y)
            mRows[y] = y * kPitch * 2;
        mRaster->SetTarget({reinterpret_cast<uint8_t*>(mPixels.data()), mRows, kHeight, kWidth});
    }
    void TearDown() override
    {
        mRaster.reset();
        EngineGlobals::mApplication = nullptr;
        EngineGlobals::mLineSkip = 0;
        EngineGlobals::mClientWidth = 640;
        EngineGlobals::mClientHeight = 480;
    }

    // A side x side texture filled with one texel value.
    template <class Surface>
    std::unique_ptr<TextureSurfaceBase> Flat(uint16_t texel, int side = 8)
    {
        auto s = std::make_unique<Surface>();
        s->Allocate(side, side, 0);
        std::fill(s->Texels(), s->Texels() + side * side, texel);
        return s;
    }

    // An axis-aligned quad fan from (x0, y0) to (x1, y1) at screen depth z, texture 0..1.
    static std::vector<Vertex32> Quad(float x0, float y0, float x1, float y1, float z)
    {
        return {{x0, y0, z, 1, 0, 0, 0, 0}, {x1, y0, z, 1, 0, 0, 1, 0}, {x1, y1, z, 1, 0, 0, 1, 1},
                {x0, y1, z, 1, 0, 0, 0, 1}};
    }

    void Fan(const std::vector<Vertex32>& v, TextureSurfaceBase* texture, int mode)
    {
        mRaster->SetTexture(texture, 0);
        mRaster->SetBlendMode(mode);
        mRaster->DrawPrimitive(kPrimitive_TriangleFan, kVertexFormat_Tex1, v.data(), static_cast<int>(v.size()), 0);
    }

    uint16_t At(int x, int y) const { return mPixels[y * kPitch + x]; }
    void FillScreen(uint16_t value) { std::fill(mPixels.begin(), mPixels.end(), value); }

    static constexpr int kPitch = 40;
    FakeDisplaySystem mFake;
    std::unique_ptr<EngineStub> mEngine;
    std::unique_ptr<SoftRasterizer> mRaster;
    std::vector<uint16_t> mPixels;
    int32_t mRows[kHeight + 1];
};

TEST_F(SoftRasterizerTest, TablesFollowTheColourFormats)
{
    const SoftTables& t = GetSoftTables();
    EXPECT_EQ(t.mHalfBlendMask, 0xF7DE);
    // White display pixel: 8-bit 248, 252, 248 packed into 4-4-4-4 with alpha 0.
    EXPECT_EQ(t.mDisplayToAlpha[0xFFFF], 0x0FFF);
    EXPECT_EQ(t.mDisplayToAlpha[0xF800], 0x0F00);
    // Premultiplied: red 240 at alpha 128 is 120 (0x78), packed 0x7800.
    EXPECT_EQ(t.mAlphaToDisplay[0x8F00], 0x7800);
    EXPECT_EQ(t.mAlphaToDisplay[0x0FFF], 0x0000);
    // Level 32 maps a 6-bit value to value x 4; levels above 32 add 4 x level, at most 255.
    struct Case { int channel, level, value; uint16_t bits; } cases[] = {
        {0, 32, 62, (248 << 8) & 0xF800}, {1, 32, 63, (252 << 3) & 0x07E0}, {2, 32, 31, 124 >> 3},
        {0, 16, 40, (80 << 8) & 0xF800},  {1, 40, 10, ((50 + 160) << 3) & 0x07E0}, {2, 63, 63, 255 >> 3},
        {0, 0, 63, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.mLight[c.channel][c.level * 64 + c.value], c.bits) << c.channel << " " << c.level;
}

TEST_F(SoftRasterizerTest, FlatQuadCoversTheScanlinesOfItsCentres)
{
    auto tex = Flat<OpaqueTextureSurface>(0x1234);
    mRaster->BeginFrame();
    Fan(Quad(2, 1, 6, 4, 100), tex.get(), 1);
    mRaster->EndFrame();
    // Scanlines 1 to 3 (y + 0.5 truncated), columns 2 to 5.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            EXPECT_EQ(At(x, y), (x >= 2 && x < 6 && y >= 1 && y < 4) ? 0x1234 : 0) << x << "," << y;
    EXPECT_EQ(tex->GetLockCount(), 0);
}

TEST_F(SoftRasterizerTest, TriangleWithFlatTopAndTexelLookup)
{
    // 8 x 8 texture whose texel is its column: u runs across the span.
    auto tex = std::make_unique<OpaqueTextureSurface>();
    tex->Allocate(8, 8, 0);
    for (int i = 0; i < 64; ++i)
        tex->Texels()[i] = static_cast<uint16_t>(0x100 + (i & 7));
    const std::vector<Vertex32> tri = {{0, 0, 10, 1, 0, 0, 0, 0}, {16, 0, 10, 1, 0, 0, 1, 0}, {0, 16, 10, 1, 0, 0, 0, 1}};
    mRaster->BeginFrame();
    Fan(tri, tex.get(), 1);
    mRaster->EndFrame();
    // Row 0: both edges start at the flat top; x from 0 to 15.5 -> 15 pixels, texel column x / 2.
    for (int x = 0; x < 15; ++x)
        EXPECT_EQ(At(x, 0), 0x100 + x / 2) << x;
    EXPECT_EQ(At(15, 0), 0);
    // Row 7: the hypotenuse is at 16 - 7.5 = 8.5.
    EXPECT_EQ(At(7, 7), 0x103);
    EXPECT_EQ(At(8, 7), 0);
}

TEST_F(SoftRasterizerTest, SpanKindsFollowTheirPixelRules)
{
    struct Case {
        int mode;
        bool alpha;
        uint16_t texel, screen, expected;
    } cases[] = {
        {1, false, 0x1234, 0xFFFF, 0x1234},
        {2, false, 0x1234, 0xFFFF, 0x1234},
        {4, false, 0x4321, 0x0000, 0x4321},
        // Half blend: ((0 & m) + (0xFFFF & m)) >> 1.
        {12, false, 0x0000, 0xFFFF, 0x7BEF},
        {13, false, 0xF800, 0x001F, 0x780F},
        // Alpha 8: premultiplied texel plus the screen scaled by the inverse alpha.
        {9, true, 0x8F00, 0xFFFF, 0xE34D},
        {10, true, 0x8F00, 0xFFFF, 0xE34D},
        {18, true, 0x8F00, 0xFFFF, 0xE34D},
        // Alpha 0 leaves the pixel; alpha 15 replaces it (premultiplied) without reading it.
        {9, true, 0x0FFF, 0x5555, 0x5555},
        {9, true, 0xFF00, 0x5555, 0xE000},
        // Modes without a span kind draw nothing.
        {3, false, 0x1234, 0x5555, 0x5555},
        {7, false, 0x1234, 0x5555, 0x5555},
        {17, true, 0xFFFF, 0x5555, 0x5555},
    };
    for (const Case& c : cases) {
        FillScreen(c.screen);
        auto tex = c.alpha ? Flat<TextureSurface>(c.texel) : Flat<OpaqueTextureSurface>(c.texel);
        mRaster->BeginFrame();
        Fan(Quad(4, 2, 8, 3, 100), tex.get(), c.mode);
        mRaster->EndFrame();
        EXPECT_EQ(At(5, 2), c.expected) << "mode " << c.mode;
        EXPECT_EQ(At(9, 2), c.screen) << "mode " << c.mode;
    }
}

TEST_F(SoftRasterizerTest, ARasteriserMadeBeforeTheFormatsBlendsWithTheFormatsOfItsFrames)
{
    // As the engine does it: the rasteriser is picked before the display's surfaces set the
    // formats, then the formats change under it.
    mRaster.reset();
    for (const ChannelMasks& before : {ChannelMasks{}, kMasks4444}) {
        EngineGlobals::mScreenMasks = before;
        EngineGlobals::mTextureMasks = before;
        mRaster = std::make_unique<SoftRasterizer>();
        mRaster->SetTarget({reinterpret_cast<uint8_t*>(mPixels.data()), mRows, kHeight, kWidth});
        EngineGlobals::mScreenMasks = kMasks565;
        EngineGlobals::mTextureMasks = kMasks4444;
        const struct {
            int mode;
            bool alpha;
            uint16_t texel, screen, expected;
        } cases[] = {{13, false, 0xF800, 0x001F, 0x780F}, {10, true, 0x8F00, 0xFFFF, 0xE34D}};
        for (const auto& c : cases) {
            FillScreen(c.screen);
            auto tex = c.alpha ? Flat<TextureSurface>(c.texel) : Flat<OpaqueTextureSurface>(c.texel);
            mRaster->BeginFrame();
            Fan(Quad(4, 2, 8, 3, 100), tex.get(), c.mode);
            mRaster->EndFrame();
            EXPECT_EQ(At(5, 2), c.expected) << "mode " << c.mode << " made under alpha mask " << before.mAlpha;
        }
        EXPECT_EQ(GetSoftTables().mHalfBlendMask, 0xF7DE);
    }
}

TEST_F(SoftRasterizerTest, DepthIsStrictAndOnlySomeKindsWriteIt)
{
    auto red = Flat<OpaqueTextureSurface>(0xF800);
    auto blue = Flat<OpaqueTextureSurface>(0x001F);
    auto glass = Flat<TextureSurface>(0x8F00);
    auto clear = Flat<TextureSurface>(0x0FFF);
    auto solidBlue = Flat<TextureSurface>(0xF00F);
    struct Case {
        TextureSurfaceBase* first;
        int firstMode;
        float firstZ;
        TextureSurfaceBase* second;
        int secondMode;
        float secondZ;
        bool sameStart;
        uint16_t expected;
    } cases[] = {
        // The second fan starts a scanline later, so it comes second on the scanline.
        {red.get(), 1, 100, blue.get(), 1, 100, false, 0xF800},
        {red.get(), 1, 100, blue.get(), 1, 200, false, 0xF800},
        {red.get(), 1, 200, blue.get(), 1, 100, false, 0x001F},
        // Mode 2 writes no depth.
        {red.get(), 2, 100, blue.get(), 1, 200, false, 0x001F},
        // Kind 3 writes depth for drawn texels only; kind 2 never.
        {glass.get(), 10, 50, solidBlue.get(), 9, 100, false, 0x7800},
        {glass.get(), 9, 50, solidBlue.get(), 9, 100, false, 0x001C},
        {clear.get(), 10, 10, blue.get(), 1, 50, false, 0x001F},
        // Fans starting on one scanline are pushed on its list: the later one comes first.
        {red.get(), 1, 100, blue.get(), 1, 100, true, 0x001F},
    };
    for (const Case& c : cases) {
        FillScreen(0);
        mRaster->BeginFrame();
        Fan(Quad(0, 1, 8, 4, c.firstZ), c.first, c.firstMode);
        Fan(Quad(0, c.sameStart ? 1.0f : 2.0f, 8, 4, c.secondZ), c.second, c.secondMode);
        mRaster->EndFrame();
        EXPECT_EQ(At(3, 2), c.expected) << c.firstMode << "/" << c.secondMode << " " << c.firstZ << "/" << c.secondZ;
    }
}

TEST_F(SoftRasterizerTest, TranslucentFansComeAfterOpaqueOnes)
{
    auto glass = Flat<TextureSurface>(0x8F00);
    auto white = Flat<OpaqueTextureSurface>(0xFFFF);
    for (int translucency = 0; translucency < 2; ++translucency) {
        mEngine->mTranslucency = translucency;
        FillScreen(0);
        mRaster->BeginFrame();
        // The glass is nearer and drawn first, the wall behind it second.
        Fan(Quad(0, 0, 8, 4, 100), glass.get(), 9);
        Fan(Quad(0, 0, 8, 4, 200), white.get(), 1);
        mRaster->EndFrame();
        // With the flag set every fan takes the next sequence key: submission order.
        EXPECT_EQ(At(2, 2), translucency ? 0xFFFF : 0xE34D) << translucency;
    }
}

TEST_F(SoftRasterizerTest, KindFourDrawsTheTextureOnce)
{
    auto glass = Flat<TextureSurface>(0xFF00);
    FillScreen(0x0001);
    // u and v from -0.5 to 1.5: only the middle half of the quad maps inside the texture.
    std::vector<Vertex32> q = Quad(0, 0, 16, 8, 100);
    for (Vertex32& v : q) {
        v.u = v.u * 2 - 0.5f;
        v.v = v.v * 2 - 0.5f;
    }
    mRaster->BeginFrame();
    Fan(q, glass.get(), 11);
    mRaster->EndFrame();
    EXPECT_EQ(At(1, 4), 0x0001);
    EXPECT_EQ(At(8, 4), 0xE000);
    EXPECT_EQ(At(14, 4), 0x0001);
    EXPECT_EQ(At(8, 0), 0x0001);
    // Kind 2 repeats it over the whole quad.
    mRaster->BeginFrame();
    Fan(q, glass.get(), 9);
    mRaster->EndFrame();
    EXPECT_EQ(At(1, 4), 0xE000);
    EXPECT_EQ(At(8, 0), 0xE000);
}

TEST_F(SoftRasterizerTest, PerspectiveDivisionEvery16Pixels)
{
    // A quad receding to the right: rhw halves from left to right, the texture shows its
    // columns in perspective, not linearly.
    auto tex = std::make_unique<OpaqueTextureSurface>();
    tex->Allocate(32, 32, 0);
    for (int i = 0; i < 32 * 32; ++i)
        tex->Texels()[i] = static_cast<uint16_t>(i & 31);
    const std::vector<Vertex32> q = {{0, 0, 10, 1.0f, 0, 0, 0, 0}, {32, 0, 20, 0.5f, 0, 0, 1, 0},
                                     {32, 8, 20, 0.5f, 0, 0, 1, 1}, {0, 8, 10, 1.0f, 0, 0, 0, 1}};
    mRaster->BeginFrame();
    Fan(q, tex.get(), 1);
    mRaster->EndFrame();
    // At the span's middle (x = 16) the perspective-correct u is 1/3 of the texture, not 1/2.
    EXPECT_NEAR(At(16, 4), 32 / 3, 1);
    EXPECT_EQ(At(0, 4), 0);
    EXPECT_NEAR(At(31, 4), 31, 1);
}

TEST_F(SoftRasterizerTest, DegenerateAndRefusedPrimitivesDrawNothing)
{
    auto tex = Flat<OpaqueTextureSurface>(0x1234);
    auto oblong = std::make_unique<OpaqueTextureSurface>();
    oblong->Allocate(16, 8, 0);
    mRaster->BeginFrame();
    // All vertices round to scanline 2.
    Fan({{0, 2.0f, 10, 1, 0, 0, 0, 0}, {8, 2.2f, 10, 1, 0, 0, 1, 0}, {4, 2.4f, 10, 1, 0, 0, 1, 1}}, tex.get(), 1);
    // A non-square texture and no texture at all.
    Fan(Quad(0, 0, 8, 8, 10), oblong.get(), 1);
    Fan(Quad(0, 0, 8, 8, 10), nullptr, 1);
    // Far outside the frame: clamped, never written out of bounds.
    Fan(Quad(-1e6f, -50, 1e6f, 3, 10), tex.get(), 4);
    mRaster->DrawPrimitive(kPrimitive_TriangleStrip, kVertexFormat_Tex1, Quad(0, 0, 8, 8, 10).data(), 4, 0);
    mRaster->EndFrame();
    for (int y = 3; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(At(x, y), 0) << x << "," << y;
    EXPECT_EQ(At(0, 2), 0x1234);
    EXPECT_EQ(At(kWidth - 1, 0), 0x1234);
    EXPECT_EQ(mPixels[kWidth], 0) << "nothing beyond the row's pixels";
}

TEST_F(SoftRasterizerTest, IndexedTrianglesAreAffineAndCheckTheirIndices)
{
    auto tex = Flat<OpaqueTextureSurface>(0x0F0F);
    const std::vector<Vertex32> v = Quad(0, 0, 8, 8, 10);
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3, 0, 2, 9};
    mRaster->BeginFrame();
    mRaster->SetTexture(tex.get(), 0);
    mRaster->SetBlendMode(1);
    mRaster->DrawIndexedPrimitive(kPrimitive_TriangleList, kVertexFormat_Tex1, v.data(), 4, indices, 9, 0);
    mRaster->EndFrame();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(At(x, y), 0x0F0F) << x << "," << y;
    EXPECT_EQ(At(8, 0), 0);
}

TEST_F(SoftRasterizerTest, LineSkipBlacksOutOddScanlines)
{
    auto tex = Flat<OpaqueTextureSurface>(0x1234);
    FillScreen(0x7777);
    EngineGlobals::mLineSkip = 1;
    mRaster->BeginFrame();
    Fan(Quad(0, 0, 4, 8, 10), tex.get(), 1);
    mRaster->EndFrame();
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(At(1, y), (y & 1) ? 0 : 0x1234) << y;
        EXPECT_EQ(At(20, y), (y & 1) ? 0 : 0x7777) << y;
    }
}

TEST_F(SoftRasterizerTest, BrightnessRemapsTheViewportRows)
{
    auto tex = Flat<OpaqueTextureSurface>(0x8410); // 8-bit 128, 128, 128
    struct Case {
        float factor;
        bool on;
        uint16_t expected;
    } cases[] = {
        {1.0005f, false, 0x8410},
        {2.0f, true, 0xFFFF},   // level 63: 32 x 63 / 8 + 252, at most 255
        {1.98f, true, 0xFFFF},  // within 1/32 of 2.0: the previous table stays
        {1.0f, false, 0x8410},
        {1.02f, false, 0x8410}, // within 1/32 of 1.0: the flag stays clear
        {0.5f, true, 0x4208},   // level 16: 32 x 16 / 8 = 64
    };
    for (const Case& c : cases) {
        mEngine->mBrightness[0] = mEngine->mBrightness[1] = mEngine->mBrightness[2] = c.factor;
        FillScreen(0);
        mRaster->BeginFrame();
        Fan(Quad(0, 0, kWidth, kHeight, 10), tex.get(), 1);
        mRaster->EndFrame();
        EXPECT_EQ(mRaster->IsBrightnessOn(), c.on) << c.factor;
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(At(x, 5), c.expected) << c.factor << " at " << x;
    }
}

TEST_F(SoftRasterizerTest, FanSubmissionStopsWhenTheFrameBufferIsNearlyFull)
{
    auto tex = Flat<OpaqueTextureSurface>(0x1234);
    mRaster->BeginFrame();
    const uint32_t room = mRaster->ScratchRemaining();
    ASSERT_NE(mRaster->ScratchAlloc(room - SoftRasterizer::kFanRoom), nullptr);
    Fan(Quad(0, 0, 8, 8, 10), tex.get(), 1);
    mRaster->EndFrame();
    EXPECT_EQ(At(2, 2), 0);
}

// The wireframe render mode: each triangle's edges as one-pixel lines, nothing filled.
TEST_F(SoftRasterizerTest, WireframeDrawsTheTriangleEdgesOnly)
{
    mEngine->mTextureMode = GEngine::kRenderMode_Wire;
    auto tex = Flat<OpaqueTextureSurface>(0x1234);
    const std::vector<Vertex32> quad = Quad(2, 1, 12, 9, 100);
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    enum Draw { kFan, kList };
    for (Draw draw : {kFan, kList}) {
        FillScreen(0);
        mRaster->BeginFrame();
        if (draw == kFan) {
            Fan(quad, tex.get(), 1);
        } else {
            mRaster->SetTexture(tex.get(), 0);
            mRaster->SetBlendMode(1);
            mRaster->DrawIndexedPrimitive(kPrimitive_TriangleList, kVertexFormat_Tex1, quad.data(), 4, indices, 6, 0);
        }
        mRaster->EndFrame();
        // The outline and the diagonal shared by both triangles, (2, 1) to (12, 9).
        for (int x = 2; x <= 12; ++x) {
            EXPECT_EQ(At(x, 1), 0x1234) << draw << " top " << x;
            EXPECT_EQ(At(x, 9), 0x1234) << draw << " bottom " << x;
        }
        for (int y = 1; y <= 9; ++y) {
            EXPECT_EQ(At(2, y), 0x1234) << draw << " left " << y;
            EXPECT_EQ(At(12, y), 0x1234) << draw << " right " << y;
        }
        EXPECT_EQ(At(7, 5), 0x1234) << draw << " diagonal";
        // Inside the triangles and outside the quad: the background.
        for (auto [x, y] : {std::pair{4, 6}, {10, 3}, {5, 7}, {9, 2}, {13, 5}, {1, 1}, {7, 10}})
            EXPECT_EQ(At(x, y), 0) << draw << " at " << x << "," << y;
    }
    EXPECT_EQ(tex->GetLockCount(), 0);
}

TEST_F(SoftRasterizerTest, WireframeEdgesTakeTheTexelMidwayAndStayInTheView)
{
    mEngine->mTextureMode = GEngine::kRenderMode_Wire;
    // Left half 0x1111, right half 0x2222; an alpha texture's colour goes out opaque.
    auto halves = std::make_unique<OpaqueTextureSurface>();
    halves->Allocate(8, 8, 0);
    for (int i = 0; i < 64; ++i)
        halves->Texels()[i] = (i & 7) < 4 ? 0x1111 : 0x2222;
    auto alpha = Flat<TextureSurface>(0x80F0);
    const uint16_t opaqueGreen = GetSoftTables().mAlphaToDisplay[0xF0F0];
    struct Case {
        const char* what;
        TextureSurfaceBase* texture;
        int mode;
        float rhwLeft, rhwRight;
        uint16_t expected;
    } cases[] = {
        {"even depths: the middle texel", halves.get(), 1, 1, 1, 0x2222},
        {"left end nearer: its half", halves.get(), 1, 3, 1, 0x1111},
        {"right end nearer", halves.get(), 1, 1, 3, 0x2222},
        {"alpha texel, full alpha", alpha.get(), 9, 1, 1, opaqueGreen},
        {"a mode with no span kind draws nothing", halves.get(), 7, 1, 1, 0},
        {"no texture draws nothing", nullptr, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        FillScreen(0);
        const std::vector<Vertex32> line = {{1, 4, 10, c.rhwLeft, 0, 0, 0, 0.5f},
                                            {30, 4, 10, c.rhwRight, 0, 0, 1, 0.5f},
                                            {30, 4.2f, 10, c.rhwRight, 0, 0, 1, 0.5f}};
        mRaster->BeginFrame();
        Fan(line, c.texture, c.mode);
        mRaster->EndFrame();
        EXPECT_EQ(At(15, 4), c.expected) << c.what;
    }

    // Far outside, through the view, and not finite: clipped to the view, nothing out of bounds.
    auto tex = Flat<OpaqueTextureSurface>(0x1234);
    FillScreen(0);
    mRaster->BeginFrame();
    Fan({{-1e5f, -1e5f, 10, 1, 0, 0, 0, 0}, {1e5f, 1e5f, 10, 1, 0, 0, 1, 0}, {1e5f, 1e5f + 1, 10, 1, 0, 0, 1, 1}},
        tex.get(), 1);
    Fan({{NAN, 3, 10, 1, 0, 0, 0, 0}, {INFINITY, 3, 10, 1, 0, 0, 1, 0}, {5, 3, 10, 1, 0, 0, 1, 1}}, tex.get(), 1);
    mRaster->EndFrame();
    int drawn = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kPitch; ++x)
            drawn += At(x, y) != 0;
    EXPECT_EQ(At(0, 0), 0x1234);
    EXPECT_EQ(At(kHeight - 1, kHeight - 1), 0x1234);
    EXPECT_EQ(mPixels[kWidth], 0) << "nothing beyond the row's pixels";
    EXPECT_GE(drawn, kHeight - 1);
    EXPECT_LE(drawn, 2 * kHeight + 2) << "only the diagonal";
}

} // namespace
