#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/ColourFormat.h"
#include "engine/D3DRasterizer.h"
#include "engine/SoftRasterizer.h"
#include "game/OfficeGameFixture.h"
#include "support/HardwareView.h"

// The client's view of the running office game drawn through the OpenGL device of a real
// (headless) window into a picture, from an eye toward a focus the test chooses. The game itself
// keeps the fake platform; the device is the engine's only while a picture is drawn.
class OfficeGamePicture : public OfficeGameFixture {
protected:
    static constexpr int W = 320;
    static constexpr int H = 240;

    struct Rgb {
        int r = 0, g = 0, b = 0;
        int Sum() const { return r + g + b; }
    };
    using Pixels = std::vector<uint16_t>;

    void SetUp() override
    {
        // The display's 16-bit formats, as a running display sets them, before the map's
        // textures load and the rasteriser builds its tables.
        EngineGlobals::mScreenMasks = kMasks565;
        EngineGlobals::mTextureMasks = kMasks4444;
        OfficeGameFixture::SetUp();
        WithRealPlatform([&] { mHasDevice = mView.Open(app, W, H); });
        // What the display's set-up finds on an OpenGL device.
        app->mAlphaBlending = 1;
        app->mModulation = 1;
        app->mTextureMode = GEngine::kRenderMode_Lightmapped;
        mDisplay = app->mDirectDraw;
        mDevice = app->mDevice3D;
        Detach();
    }
    void TearDown() override
    {
        Attach();
        WithRealPlatform([&] {
            mView.Close();
            // The engine's own reference, which it gives back only when it destroys the display.
            if (mDisplay)
                mDisplay->Release();
        });
        app->mDirectDraw = nullptr;
        OfficeGameFixture::TearDown();
    }
    // False when this machine has no OpenGL device (the test skips).
    bool HasDevice() const { return mHasDevice; }

    void Look(const Vector3& eye, const Vector3& focus)
    {
        mEye = eye;
        mFocus = focus;
    }
    // The client's view of this moment.
    Pixels Picture()
    {
        PlaceCamera();
        const WindowRect viewport = app->mViewport;
        const int rasterizer = app->mRasterizerChoice;
        Rasterizer* previous = EngineGlobals::mRasterizer;
        app->mViewport = {0, 0, W, H};
        app->mRasterizerChoice = GEngine::kRasterizer_Primary;
        Attach();
        mView.Clear();
        EngineGlobals::mRasterizer = &mRaster;
        app->mClient->RenderView();
        EngineGlobals::mRasterizer = previous;
        Pixels pixels = mView.Picture();
        Detach();
        app->mViewport = viewport;
        app->mRasterizerChoice = rasterizer;
        return pixels;
    }
    // The same view drawn by the software rasteriser into memory, with the engine set as a
    // software display sets it for the picture: textures without lightmaps, one texture stage.
    Pixels SoftwarePicture()
    {
        PlaceCamera();
        Pixels pixels(size_t(W) * H, 0);
        int32_t rows[H + 1];
        for (int y = 0; y <= H; ++y)
            rows[y] = y * W * 2;
        mSoftRaster.SetTarget({reinterpret_cast<uint8_t*>(pixels.data()), rows, H, W});
        const WindowRect viewport = app->mViewport;
        const int rasterizer = app->mRasterizerChoice;
        const int textureMode = app->mTextureMode;
        MultitextureShader* shader = app->mShader;
        Rasterizer* previous = EngineGlobals::mRasterizer;
        app->mViewport = {0, 0, W, H};
        app->mRasterizerChoice = GEngine::kRasterizer_Software;
        app->mTextureMode = GEngine::kRenderMode_Software;
        app->mShader = nullptr;
        EngineGlobals::mRasterizer = &mSoftRaster;
        app->mClient->RenderView();
        EngineGlobals::mRasterizer = previous;
        app->mShader = shader;
        app->mTextureMode = textureMode;
        app->mRasterizerChoice = rasterizer;
        app->mViewport = viewport;
        mSoftRaster.SetTarget({});
        return pixels;
    }
    // Where a world point landed in the last picture (x, y); false behind the eye.
    bool OnScreen(const Vector3& world, int& x, int& y) const
    {
        Vector3 p;
        app->mCamera->mView.TransformPoint(world, p);
        if (p.z <= 0.0f)
            return false;
        x = int(mRaster.mCentreX + mRaster.mScaleX * p.x / p.z);
        y = int(mRaster.mCentreY - mRaster.mScaleY * p.y / p.z);
        return true;
    }
    static Rgb At(const Pixels& p, int x, int y)
    {
        const uint16_t c = p[size_t(y) * W + size_t(x)];
        return {(c >> 11) << 3, ((c >> 5) & 63) << 2, (c & 31) << 3};
    }
    // Pixels that differ between two pictures inside the box (inclusive) and outside it.
    struct Changes {
        int inside = 0;
        int outside = 0;
    };
    static Changes Compare(const Pixels& a, const Pixels& b, int x0, int y0, int x1, int y1)
    {
        Changes c;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (a[size_t(y) * W + size_t(x)] != b[size_t(y) * W + size_t(x)])
                    ++(x >= x0 && x <= x1 && y >= y0 && y <= y1 ? c.inside : c.outside);
        return c;
    }
    // The summed channels over a box (inclusive): how bright it is.
    static long Brightness(const Pixels& p, int x0, int y0, int x1, int y1)
    {
        long sum = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                sum += At(p, x, y).Sum();
        return sum;
    }

    Vector3 mEye{100, 48, 160};
    Vector3 mFocus{700, 48, 160};

private:
    void PlaceCamera()
    {
        if (!app->mCamera)
            app->mCamera = new Camera;
        app->mCamera->SetProjection(6.0f, 8000.0f, Camera::kDefaultFieldOfView);
        app->mCamera->SetFocus(mFocus, 0);
        app->mCamera->SetEye(mEye);
    }
    template <class Fn>
    static void WithRealPlatform(Fn fn)
    {
        WindowSystem* windows = SetWindowSystem(nullptr);
        DisplaySystem* display = SetDisplaySystem(nullptr);
        fn();
        SetDisplaySystem(display);
        SetWindowSystem(windows);
    }
    void Attach()
    {
        app->mDirectDraw = mDisplay;
        app->mDevice3D = mDevice;
    }
    void Detach()
    {
        app->mDirectDraw = nullptr;
        app->mDevice3D = nullptr;
    }

    HardwareView mView;
    bool mHasDevice = false;
    DisplayObject* mDisplay = nullptr;
    Device3D* mDevice = nullptr;
    D3DRasterizer mRaster;
    // Made with the fixture, before the display's formats are set, as the engine makes its own.
    SoftRasterizer mSoftRaster;
};
