#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/ColourFormat.h"
#include "engine/D3DRasterizer.h"
#include "engine/EngineGlobals.h"
#include "engine/MultitextureShader.h"
#include "engine/SoftRasterizer.h"
#include "engine/Texture.h"
#include "platform/Device3D.h"
#include "platform/Display.h"
#include "platform/WindowSystem.h"
#include "support/EngineStub.h"
#include "support/HardwareView.h"
#include "support/RasterScene.h"
#include "world/Frustum.h"

namespace {

constexpr int W = RasterScene::kWidth;
constexpr int H = RasterScene::kHeight;
constexpr uint32_t kDebugFlag_NoFilter = 1024;

// The hardware rasteriser on the OpenGL device of a real (headless) window, next to the software
// rasteriser drawing the same scene into memory.
class RasterizerComparisonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EngineGlobals::mScreenMasks = kMasks565;
        EngineGlobals::mTextureMasks = kMasks4444;
        EngineGlobals::mClientWidth = W;
        EngineGlobals::mClientHeight = H;
        mEngine = std::make_unique<EngineStub>();
        mEngine->mViewport = {0, 0, W, H};
        mEngine->mCamera = new Camera;
        mEngine->mDebugFlags = kDebugFlag_NoFilter;
        EngineGlobals::mApplication = mEngine.get();

        if (!mView.Open(mEngine.get(), W, H))
            GTEST_SKIP() << "no OpenGL device here";
        mBack = mView.mBack;
        mScene = std::make_unique<RasterScene>();
    }

    void TearDown() override
    {
        mScene.reset();
        EngineGlobals::mRasterizer = nullptr;
        mView.Close();
        EngineGlobals::mApplication = nullptr;
        mEngine.reset();
        EngineGlobals::mClientWidth = 640;
        EngineGlobals::mClientHeight = 480;
    }

    // The scene by the hardware rasteriser, read back from the back buffer.
    std::vector<uint16_t> DrawHardware(void (*extra)(Rasterizer&, RasterScene&) = nullptr)
    {
        mEngine->mRasterizerChoice = GEngine::kRasterizer_Primary;
        D3DRasterizer raster;
        EngineGlobals::mRasterizer = &raster;
        mEngine->mDevice3D->Clear({0, 0, W, H}, kClear_Target | kClear_ZBuffer, 0, 1.0f);
        raster.BeginFrame();
        mScene->Draw(raster);
        if (extra)
            extra(raster, *mScene);
        raster.EndFrame();
        EngineGlobals::mRasterizer = nullptr;
        return Picture(mBack);
    }

    std::vector<uint16_t> DrawSoftware()
    {
        mEngine->mRasterizerChoice = GEngine::kRasterizer_Software;
        SoftRasterizer raster;
        std::vector<uint16_t> pixels(W * H, 0);
        int32_t rows[H + 1];
        for (int y = 0; y <= H; ++y)
            rows[y] = y * W * 2;
        raster.SetTarget({reinterpret_cast<uint8_t*>(pixels.data()), rows, H, W});
        raster.BeginFrame();
        mScene->Draw(raster);
        raster.EndFrame();
        return pixels;
    }

    static std::vector<uint16_t> Picture(DisplaySurface* surface)
    {
        std::vector<uint16_t> out(W * H);
        for (int y = 0; y < H; ++y)
            std::memcpy(&out[y * W], surface->Row(y), W * 2);
        return out;
    }

    // The largest per-channel difference (in 8-bit units) of two display pixels.
    static int Difference(uint16_t a, uint16_t b)
    {
        const ColourFormat f = ColourFormat::Display();
        return std::max({std::abs(int(f.Red(a)) - int(f.Red(b))), std::abs(int(f.Green(a)) - int(f.Green(b))),
                         std::abs(int(f.Blue(a)) - int(f.Blue(b)))});
    }

    std::unique_ptr<EngineStub> mEngine;
    HardwareView mView;
    DisplaySurface* mBack = nullptr;
    std::unique_ptr<RasterScene> mScene;
};

TEST_F(RasterizerComparisonTest, BothRasterisersDrawTheSamePicture)
{
    const std::vector<uint16_t> hardware = DrawHardware();
    const std::vector<uint16_t> software = DrawSoftware();
    // A pixel matches when one of the other picture's pixels at most one pixel away has every
    // channel within 32 of 255: the software rasteriser samples texels at the span's start where
    // OpenGL samples pixel centres (half a pixel apart), and takes a 4-bit alpha as a / 16 where
    // OpenGL takes a / 15. At most 1% of the pixels may fail to match.
    constexpr int kTolerance = 32;
    int differing = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int nx = std::clamp(x + dx, 0, W - 1), ny = std::clamp(y + dy, 0, H - 1);
                    near = Difference(hardware[y * W + x], software[ny * W + nx]) <= kTolerance;
                }
            differing += !near;
        }
    EXPECT_LE(differing, W * H / 100) << differing << " pixels differ";
    // Both drew the far wall everywhere.
    int blank = 0;
    for (uint16_t p : hardware)
        blank += p == 0;
    EXPECT_EQ(blank, 0);
}

TEST_F(RasterizerComparisonTest, LightmapPassMultipliesOnEqualDepth)
{
    const std::vector<uint16_t> plain = DrawHardware();
    // A half-grey lightmap over the right half of the far wall, drawn with mode 7 (equal depth):
    // that half darkens to about half, the nearer glass and grille stay as they were.
    const std::vector<uint16_t> lit = DrawHardware([](Rasterizer& r, RasterScene& scene) {
        static OpaqueTextureSurface grey;
        grey.Allocate(8, 8, 0);
        std::fill(grey.Texels(), grey.Texels() + 64, ColourFormat::Display().Pack(128, 128, 128));
        (void)scene;
        scene.Quad(r, &grey, 7, 0, -300, 300, 300, 200, 1);
    });
    const ColourFormat f = ColourFormat::Display();
    const int x = W - 4, y = 4; // brick, right of the centre, clear of every nearer quad
    EXPECT_NEAR(static_cast<int>(f.Red(lit[y * W + x])), static_cast<int>(f.Red(plain[y * W + x])) / 2, 12);
    const int left = 4;
    EXPECT_EQ(lit[y * W + left], plain[y * W + left]);
}

TEST_F(RasterizerComparisonTest, FogFadesWithTheSpecularAlpha)
{
    const std::vector<uint16_t> clear = DrawHardware();
    // The same wall again in front of the scene, with specular alpha 0 (full fog toward black).
    const std::vector<uint16_t> fogged = DrawHardware([](Rasterizer& r, RasterScene& scene) {
        scene.Quad(r, &scene.mBricks, 1, -300, -300, 300, 300, 20, 8, 0xFFFFFFFF, 0x00FFFFFF);
    });
    int black = 0;
    for (int i = 0; i < W * H; ++i)
        black += fogged[i] == 0;
    EXPECT_EQ(black, W * H);
    EXPECT_NE(clear[0], 0);
}

TEST_F(RasterizerComparisonTest, TheOverbrightSwitchBrightensTheModeAlreadySet)
{
    // Mode 1 is current when a view's overbright colour sets the switch; the next polygon in mode 1
    // adds its specular colour.
    const std::vector<uint16_t> bright = DrawHardware([](Rasterizer& r, RasterScene& scene) {
        static OpaqueTextureSurface grey;
        grey.Allocate(8, 8, 0);
        std::fill(grey.Texels(), grey.Texels() + 64, ColourFormat::Display().Pack(100, 100, 100));
        r.SetBlendMode(1);
        r.mSpecular = 1;
        scene.Quad(r, &grey, 1, -300, -300, 300, 300, 20, 1, 0xFFFFFFFF, 0xFF404040);
    });
    const ColourFormat f = ColourFormat::Display();
    const uint16_t p = bright[(H / 2) * W + W / 2];
    EXPECT_NEAR(static_cast<int>(f.Red(p)), 100 + 0x40, 8);
    EXPECT_NEAR(static_cast<int>(f.Green(p)), 100 + 0x40, 8);
    EXPECT_NEAR(static_cast<int>(f.Blue(p)), 100 + 0x40, 8);
}

TEST_F(RasterizerComparisonTest, LitPolygonsDrawTextureTimesLightmapInOnePass)
{
    const ColourFormat f = ColourFormat::Display();
    Texture wall("lit");
    wall.Create(8, 8, 0);
    TextureSurfaceBase* top = wall.GetLevel(0);
    std::fill(top->Texels(), top->Texels() + 64, f.Pack(200, 200, 200));
    OpaqueTextureSurface lightmap;
    lightmap.Allocate(8, 8, 1);
    std::fill(lightmap.Texels(), lightmap.Texels() + 64, f.Pack(128, 64, 255));
    for (int which = 0; which < 2; ++which) {
        MultitextureShaderA a;
        MultitextureShaderB b;
        MultitextureShader* shader = which ? static_cast<MultitextureShader*>(&b) : &a;
        mEngine->mRasterizerChoice = GEngine::kRasterizer_Primary;
        D3DRasterizer raster;
        EngineGlobals::mRasterizer = &raster;
        ASSERT_TRUE(shader->Validate(mEngine->mDevice3D));
        mEngine->mShader = shader;
        mEngine->mDevice3D->Clear({0, 0, W, H}, kClear_Target | kClear_ZBuffer, 0, 1.0f);
        raster.BeginFrame();
        // A camera-space square filling the view at depth 100, lightmap coordinates in the second set.
        const Vertex40 square[4] = {{-200, 200, 100, 0, 0, 0, 0, 0, 0, 0}, {200, 200, 100, 0, 0, 0, 1, 0, 1, 0},
                                    {200, -200, 100, 0, 0, 0, 1, 1, 1, 1}, {-200, -200, 100, 0, 0, 0, 0, 1, 0, 1}};
        std::copy(square, square + 4, raster.mStaging);
        Plane planes[2];
        planes[0].normal = {0, 0, 1};
        planes[0].d = -6;
        planes[1].normal = {0, 0, -1};
        planes[1].d = 2000;
        Frustum frustum;
        frustum.mPlanes = planes;
        frustum.mPlaneCount = 2;
        frustum.DrawLitPolygon(4, &wall, &lightmap, 1, 255, 1, 1);
        raster.EndFrame();
        mEngine->mShader = nullptr;
        EngineGlobals::mRasterizer = nullptr;
        const uint16_t p = Picture(mBack)[60 * W + 80];
        EXPECT_NEAR(static_cast<int>(f.Red(p)), 200 * 128 / 255, 10) << which;
        EXPECT_NEAR(static_cast<int>(f.Green(p)), 200 * 64 / 255, 10) << which;
        EXPECT_NEAR(static_cast<int>(f.Blue(p)), 200, 10) << which;
    }
}

TEST_F(RasterizerComparisonTest, ShadersValidateOnTheDevice)
{
    D3DRasterizer raster;
    EngineGlobals::mRasterizer = &raster;
    MultitextureShaderA a;
    MultitextureShaderB b;
    EXPECT_TRUE(a.Validate(mEngine->mDevice3D));
    EXPECT_TRUE(b.Validate(mEngine->mDevice3D));
    EngineGlobals::mRasterizer = nullptr;
}

} // namespace
