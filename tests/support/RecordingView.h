#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/Camera.h"
#include "engine/EngineGlobals.h"
#include "platform/FakeDisplay.h"
#include "support/EngineStub.h"
#include "support/RecordingRasterizer.h"
#include "world/Frustum.h"

inline Plane MakePlane(float a, float b, float c, float d)
{
    Plane p;
    p.normal = {a, b, c};
    p.d = d;
    return p;
}

// An engine stub whose camera looks down +z from the origin (the view transform is the identity)
// onto a 200 x 100 viewport, drawing into a recording rasteriser inside one begun frame.
class RecordingView : public ::testing::Test {
protected:
    explicit RecordingView(float nearDistance = 10.0f) : mNear(nearDistance) {}

    void SetUp() override
    {
        EngineGlobals::mScreenMasks = {0xF800, 0x07E0, 0x001F, 0};
        mEngine = std::make_unique<EngineStub>();
        mEngine->mDirectDraw = mFake.CreateObject(nullptr, nullptr);
        mEngine->mViewport = {0, 0, 200, 100};
        mEngine->mCamera = new Camera;
        mEngine->mCamera->SetProjection(mNear, 1000.0f, 1.0f);
        EngineGlobals::mApplication = mEngine.get();
        EngineGlobals::mRasterizer = mRaster = new RecordingRasterizer;
        mRaster->BeginFrame();
    }
    // The engine deletes the rasteriser.
    void TearDown() override
    {
        mRaster->EndFrame();
        EngineGlobals::mApplication = nullptr;
        mEngine.reset();
        EngineGlobals::mRasterizer = nullptr;
    }

    float mNear;
    FakeDisplaySystem mFake;
    std::unique_ptr<EngineStub> mEngine;
    RecordingRasterizer* mRaster = nullptr;
};
