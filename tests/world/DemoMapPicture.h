/*
 * Lets a test draw the demo map in memory and ask which texture a pixel shows. SetUp writes one
 * plain bitmap per hue, points the engine's globals at a software rasteriser and a 16-bit pixel
 * buffer, then loads the compiled map. A test places the camera with Look, draws, and reads the
 * result through TextureAt. The bitmaps have to be written before the scene is loaded, since
 * loading fetches the textures.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/ColourFormat.h"
#include "engine/EngineGlobals.h"
#include "engine/SoftRasterizer.h"
#include "tools/lib/ImageWriter.h"
#include "tools/lib/SceneCompiler.h"
#include "world/Scene.h"
#include "world/WorldFixture.h"
#include "world/WorldSolid.h"

// A texture drawn in one plain colour, so a picture tells what was drawn where.
struct Hue {
    const char* texture;
    uint8_t r, g, b;
};

// The compiled demo map with its textures in plain hues, drawn by the software rasteriser into a
// 160 x 120 picture from the engine camera.
class DemoMapPicture : public ::testing::Test {
protected:
    static constexpr int W = 160;
    static constexpr int H = 120;

    // Only a view is kept, so the caller's table must outlive the fixture.
    explicit DemoMapPicture(std::span<const Hue> hues) : mHues(hues) {}

    void SetUp() override
    {
        for (const Hue& h : mHues) {
            RgbaImage image(8, 8);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    image.Set(x, y, h.r, h.g, h.b);
            mWorld.Dir().Write(std::string("data/") + h.texture + ".bmp", EncodeBmp24(image));
        }
        EngineGlobals::mScreenMasks = kMasks565;
        EngineGlobals::mTextureMasks = kMasks4444;
        EngineGlobals::mClientWidth = W;
        EngineGlobals::mClientHeight = H;
        SceneEngine& engine = mWorld.Engine();
        engine.mRasterizerChoice = GEngine::kRasterizer_Software;
        engine.mViewport = {0, 0, W, H};
        engine.mCamera = new Camera;
        // Far enough that no fog darkens the rooms.
        engine.mCamera->SetProjection(6.0f, 8000.0f, Camera::kDefaultFieldOfView);
        EngineGlobals::mRasterizer = &mRaster;
        mWorld.WriteScene("office", WriteScene(CompileDemoMap()));
        mScene = mWorld.Load("office");
        mSolid = mScene->GetWorldSolid();
        ASSERT_NE(mSolid, nullptr);
        mPixels.assign(W * H, 0);
        // Row offsets are in bytes: 160 pixels of 2 bytes make 320 a row. The extra last entry,
        // 38400, is the end of the picture.
        for (int y = 0; y <= H; ++y)
            mRows[y] = y * W * 2;
        mRaster.SetTarget({reinterpret_cast<uint8_t*>(mPixels.data()), mRows, H, W});
    }
    // The globals outlive the fixture, and mRasterizer points at its member mRaster, so it has to
    // be cleared before that is destroyed.
    void TearDown() override
    {
        EngineGlobals::mRasterizer = nullptr;
        EngineGlobals::mClientWidth = 640;
        EngineGlobals::mClientHeight = 480;
    }

    void Look(const Vector3& eye, const Vector3& focus)
    {
        Camera* camera = mWorld.Engine().mCamera;
        camera->SetFocus(focus, 0);
        camera->SetEye(eye);
    }
    // The texture whose hue the pixel shows, "" for none.
    std::string TextureAt(int x, int y) const
    {
        // Expands 5-6-5 bits back to bytes: a blue of 50 is stored as 6 and read as 48. The
        // tolerance of 24 absorbs such losses, so two hues need a channel more than 48 apart or
        // the earlier one may win. Untouched pixels are 0 and would match a hue that is nearly
        // black.
        const uint16_t p = mPixels[size_t(y) * W + size_t(x)];
        const int r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
        for (const Hue& h : mHues)
            if (std::abs(r - h.r) <= 24 && std::abs(g - h.g) <= 24 && std::abs(b - h.b) <= 24)
                return h.texture;
        return "";
    }

    std::span<const Hue> mHues;
    WorldFixture mWorld;
    Scene* mScene = nullptr;
    WorldSolid* mSolid = nullptr;
    SoftRasterizer mRaster;
    std::vector<uint16_t> mPixels;
    int32_t mRows[H + 1];
};
