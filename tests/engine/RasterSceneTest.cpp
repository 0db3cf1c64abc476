#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/ColourFormat.h"
#include "engine/EngineGlobals.h"
#include "engine/SoftRasterizer.h"
#include "platform/FakeDisplay.h"
#include "support/EngineStub.h"
#include "support/RasterScene.h"

namespace {

// The test scene through the software rasteriser of a stub engine.
class RasterSceneTest : public ::testing::Test {
protected:
    static constexpr int W = RasterScene::kWidth;
    static constexpr int H = RasterScene::kHeight;

    void SetUp() override
    {
        EngineGlobals::mScreenMasks = kMasks565;
        EngineGlobals::mTextureMasks = kMasks4444;
        EngineGlobals::mClientWidth = W;
        EngineGlobals::mClientHeight = H;
        mEngine = std::make_unique<EngineStub>();
        mEngine->mDirectDraw = mFake.CreateObject(nullptr, nullptr);
        mEngine->mRasterizerChoice = GEngine::kRasterizer_Software;
        mEngine->mViewport = {0, 0, W, H};
        mEngine->mCamera = new Camera;
        EngineGlobals::mApplication = mEngine.get();
        mScene = std::make_unique<RasterScene>();
        mPixels.assign(W * H, 0x1234);
        for (int y = 0; y <= H; ++y)
            mRows[y] = y * W * 2;
        mRaster.SetTarget({reinterpret_cast<uint8_t*>(mPixels.data()), mRows, H, W});
        mRaster.BeginFrame();
        mScene->Draw(mRaster);
        mRaster.EndFrame();
    }
    void TearDown() override
    {
        EngineGlobals::mApplication = nullptr;
        EngineGlobals::mClientWidth = 640;
        EngineGlobals::mClientHeight = 480;
    }
    uint16_t At(int x, int y) const { return mPixels[y * W + x]; }
    // Whether the pixel is one of the texture's texels.
    static bool IsTexelOf(const TextureSurfaceBase& t, uint16_t pixel)
    {
        for (int i = 0; i < t.GetWidth() * t.GetHeight(); ++i)
            if (t.Texels()[i] == pixel)
                return true;
        return false;
    }

    FakeDisplaySystem mFake;
    std::unique_ptr<EngineStub> mEngine;
    std::unique_ptr<RasterScene> mScene;
    SoftRasterizer mRaster;
    std::vector<uint16_t> mPixels;
    int32_t mRows[H + 1];
};

TEST_F(RasterSceneTest, TheClippedWallFillsTheView)
{
    // The far wall, cut at all four side planes, covers every pixel: nothing of the old picture
    // is left.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_NE(At(x, y), 0x1234) << x << "," << y;
    // A corner far from the other quads shows the bricks.
    EXPECT_TRUE(IsTexelOf(mScene->mBricks, At(2, 2)));
    EXPECT_TRUE(IsTexelOf(mScene->mBricks, At(W - 3, H - 3)));
}

TEST_F(RasterSceneTest, NearerOpaqueWinsAndTheHiddenWallStaysHidden)
{
    // The checks at depth 100 cover x from -60 to -5: at x = -45, screen column 80 - 80 x 0.45.
    EXPECT_TRUE(IsTexelOf(mScene->mChecks, At(44, 60)));
    // The checks behind the far wall (depth 250) never show: right of the centre is brick,
    // grille or glass, never a check texel.
    for (int x = 81; x < W; ++x)
        EXPECT_FALSE(IsTexelOf(mScene->mChecks, At(x, 100))) << x;
}

TEST_F(RasterSceneTest, GlassBlendsAndTheGrilleKeysItsHoles)
{
    // Glass at depth 60 over the centre: neither a brick nor a check texel, but a blend.
    const uint16_t centre = At(80, 60);
    EXPECT_FALSE(IsTexelOf(mScene->mBricks, centre));
    EXPECT_FALSE(IsTexelOf(mScene->mChecks, centre));
    // The grille: its yellow bars replace what is behind (alpha 15, premultiplied), its holes
    // leave the brick wall.
    int bars = 0, holes = 0;
    const uint16_t bar = GetSoftTables().mAlphaToDisplay[mScene->mGrille.Texels()[0]];
    for (int x = 110; x < 140; ++x) {
        const uint16_t p = At(x, 50);
        bars += p == bar;
        holes += IsTexelOf(mScene->mBricks, p);
    }
    EXPECT_GT(bars, 0);
    EXPECT_GT(holes, 0);
    EXPECT_EQ(bars + holes, 30);
}

} // namespace
