/*
 * Checks the frame values that the rasteriser base class takes from the engine's viewport, camera
 * and settings, and some rows of the blend mode table. The fixture puts a stub engine and a
 * software rasteriser into the engine globals; RenderBeginFrame and RenderEndFrame then drive the
 * rasteriser, while the nesting test calls its BeginFrame and EndFrame directly. Begins and ends
 * must pair up, because the outermost begin is the one that resets the counters and the scratch
 * memory.
 */
#include "engine/Rasterizer.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/Camera.h"
#include "engine/EngineGlobals.h"
#include "engine/SoftRasterizer.h"
#include "support/EngineStub.h"

namespace {

// The base class's frame values, seen through the software rasteriser.
class RasterizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EngineGlobals::mClientWidth = 640;
        EngineGlobals::mClientHeight = 480;
        mEngine = std::make_unique<EngineStub>();
        // Odd sizes at a non-zero corner: 301 halves to 150, so the centre lands at 10 + 150 =
        // 160, and 201 halves to 100, giving 20 + 100 = 120.
        mEngine->mViewport = {10, 20, 10 + 301, 20 + 201};
        mEngine->mCamera = new Camera;
        mEngine->mCamera->SetProjection(4.0f, 1000.0f, 1.0f);
        // Depth scale and lightmap fallback follow this choice, not the class of the rasteriser
        // object, which is a SoftRasterizer throughout the fixture.
        mEngine->mRasterizerChoice = GEngine::kRasterizer_Primary;
        EngineGlobals::mApplication = mEngine.get();
        EngineGlobals::mRasterizer = mRaster = new SoftRasterizer;
    }
    void TearDown() override
    {
        EngineGlobals::mApplication = nullptr;
        mEngine.reset();
        EngineGlobals::mRasterizer = nullptr;
    }
    std::unique_ptr<EngineStub> mEngine;
    SoftRasterizer* mRaster = nullptr;
};

TEST_F(RasterizerTest, FrameBeginTakesTheViewportAndCamera)
{
    mEngine->mViewMask = 4;
    mEngine->RenderBeginFrame();
    const Rasterizer& r = *mRaster;
    EXPECT_EQ(r.mViewMask, 4u);
    EXPECT_EQ(r.mCamera, mEngine->mCamera);
    EXPECT_EQ(r.mViewportLeft, 10);
    EXPECT_EQ(r.mViewportTop, 20);
    EXPECT_EQ(r.mViewportWidth, 301);
    EXPECT_EQ(r.mViewportHeight, 201);
    EXPECT_EQ(r.mHalfWidth, 150);
    EXPECT_EQ(r.mHalfHeight, 100);
    EXPECT_EQ(r.mCentreX, 160.0f);
    EXPECT_EQ(r.mCentreY, 120.0f);
    EXPECT_EQ(r.mScaleX, 150.0f);
    EXPECT_EQ(r.mNear, 4.0f);
    EXPECT_EQ(r.mFar, 1000.0f);
    EXPECT_FLOAT_EQ(r.mFogStart, 700.0f);
    // Fog climbs over the 300 units from its start at 700 to the far distance 1000, so one unit
    // adds 255 / 300 = 0.85.
    EXPECT_FLOAT_EQ(r.mFogScale, 255.0f / 300.0f);
    // Depth 0 at the near distance, 1 at the far one.
    EXPECT_NEAR(r.ScreenDepth(1.0f / 4.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(r.ScreenDepth(1.0f / 1000.0f), 1.0f, 1e-6f);
    EXPECT_EQ(r.mLightmapBlend, 7);
    mEngine->RenderEndFrame();
    EXPECT_EQ(r.GetNesting(), 0);

    // The software kind scales the depth to 16 bits; modulation by alpha picks the lightmap blend 8.
    mEngine->mRasterizerChoice = GEngine::kRasterizer_Software;
    mEngine->mModulationByAlpha = 1;
    mEngine->RenderBeginFrame();
    // Floats just below 65535 lie 1/256 apart, so the tolerance has to be far wider than the 1e-6
    // used around 1.
    EXPECT_NEAR(r.ScreenDepth(1.0f / 1000.0f), 65535.0f, 0.05f);
    EXPECT_EQ(r.mLightmapBlend, 8);
    mEngine->RenderEndFrame();
}

TEST_F(RasterizerTest, NestedFramesAndTheFrameAllocator)
{
    mRaster->BeginFrame();
    mRaster->mRenderedClipped = 5;
    mRaster->mFrustumCount = 3;
    const uint32_t capacity = mRaster->ScratchCapacity();
    EXPECT_EQ(capacity, SoftRasterizer::kFrameBufferBytes);
    void* a = mRaster->ScratchAlloc(64);
    void* b = mRaster->ScratchAlloc(64);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(b) - static_cast<uint8_t*>(a), 64);
    // 128 bytes are already taken, so a request for the whole capacity cannot fit and returns
    // null.
    EXPECT_EQ(mRaster->ScratchAlloc(capacity), nullptr);
    const uint32_t left = mRaster->ScratchRemaining();
    // An inner frame changes nothing.
    mRaster->BeginFrame();
    EXPECT_EQ(mRaster->GetNesting(), 2);
    EXPECT_EQ(mRaster->ScratchRemaining(), left);
    EXPECT_EQ(mRaster->mRenderedClipped, 5);
    // Nesting stands at 2, so both ends are needed before a begin counts as outermost again.
    mRaster->EndFrame();
    mRaster->EndFrame();
    // The next outermost frame starts afresh.
    mRaster->BeginFrame();
    EXPECT_EQ(mRaster->mRenderedClipped, 0);
    EXPECT_EQ(mRaster->mFrustumCount, 0);
    EXPECT_LT(capacity - mRaster->ScratchRemaining(), 64u * 1024u);
    mRaster->EndFrame();
}

TEST_F(RasterizerTest, LightmappedModeFallsBackWithoutModulation)
{
    struct Case {
        int choice, modulation, mode, after;
    } cases[] = {
        {GEngine::kRasterizer_Primary, 0, GEngine::kRenderMode_Lightmapped, GEngine::kRenderMode_Flat},
        {GEngine::kRasterizer_Primary, 1, GEngine::kRenderMode_Lightmapped, GEngine::kRenderMode_Lightmapped},
        {GEngine::kRasterizer_Software, 0, GEngine::kRenderMode_Lightmapped, GEngine::kRenderMode_Lightmapped},
        {GEngine::kRasterizer_Primary, 0, GEngine::kRenderMode_Wire, GEngine::kRenderMode_Wire},
    };
    // The fallback overwrites the engine's own mTextureMode, so each case sets it anew.
    for (const Case& c : cases) {
        mEngine->mRasterizerChoice = c.choice;
        mEngine->mModulation = c.modulation;
        mEngine->mTextureMode = c.mode;
        mEngine->RenderBeginFrame();
        mEngine->RenderEndFrame();
        EXPECT_EQ(mEngine->mTextureMode, c.after);
    }
}

TEST(BlendModeTable, RowsAsTheDeviceTakesThem)
{
    EXPECT_EQ(BlendModeTable[0].value[0], -1);
    // Lightmap pass: screen times texture on equal depth.
    const BlendModeRow& lightmap = BlendModeTable[7];
    // Zero times the texture plus the screen times the texture colour: screen 200 under texel 128
    // becomes 200 x 128 / 255, about 100.
    EXPECT_EQ(lightmap.value[BlendModeRow::kSrcBlend], kBlend_Zero);
    EXPECT_EQ(lightmap.value[BlendModeRow::kDestBlend], kBlend_SrcColor);
    EXPECT_EQ(lightmap.value[BlendModeRow::kZFunc], kCompare_Equal);
    // 9 to 11 and 12 to 14 set the same states.
    for (int c = 0; c < BlendModeRow::kColumns; ++c) {
        EXPECT_EQ(BlendModeTable[9].value[c], BlendModeTable[12].value[c]);
        EXPECT_EQ(BlendModeTable[11].value[c], BlendModeTable[14].value[c]);
    }
    EXPECT_EQ(BlendModeTable[17].value[BlendModeRow::kZFunc], kCompare_Always);
    EXPECT_EQ(BlendModeTable[18].value[BlendModeRow::kAddress], kAddress_Clamp);
}

} // namespace
