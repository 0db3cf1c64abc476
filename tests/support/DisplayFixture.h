#pragma once

#include <gtest/gtest.h>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/ObjectRegistry.h"
#include "platform/FakePlatform.h"
#include "support/EngineStub.h"

// An engine on the fake platform with a window of an 800 x 600 client area; Start runs the
// display set-up (Init, the rasteriser choice) and sets a video mode.
class DisplayFixture : public ::testing::Test {
protected:
    static MessageResult IgnoreMessages(WindowHandle, uint32_t, WParam, LParam) { return 0; }

    void SetUp() override
    {
        EngineGlobals::mObjectRegistry = &registry;
        EngineGlobals::mClientWidth = 800;
        EngineGlobals::mClientHeight = 600;
        engine = new EngineStub;
        EngineGlobals::mApplication = engine;
        WindowSystem& windows = GetWindowSystem();
        windows.RegisterWindowClass(WindowClass{"DisplayFixture", &IgnoreMessages, nullptr, 0});
        WindowCreateParams params;
        params.className = "DisplayFixture";
        params.style = kWindowStyle_Popup;
        params.x = 100;
        params.y = 50;
        params.width = 800;
        params.height = 600;
        window = windows.CreateAppWindow(params);
    }

    void TearDown() override
    {
        delete EngineGlobals::mApplication;
        EngineGlobals::mApplication = nullptr;
        EngineGlobals::mObjectRegistry = nullptr;
        EngineGlobals::mFullScreen = 0;
        EngineGlobals::mClientWidth = 640;
        EngineGlobals::mClientHeight = 480;
    }

    // Init, the rasteriser kind and the video mode; false when the mode could not be set.
    bool Start(int kind = GEngine::kRasterizer_Best, int want3D = 0)
    {
        engine->Init(window, nullptr);
        engine->SelectRasterizer(kind);
        engine->OnWindowMoved();
        return engine->SetVideoMode(800, 600, want3D, 1) == 1;
    }

    // The back buffer's pixel.
    uint16_t BackPixel(int x, int y) const
    {
        const DisplaySurface* back = engine->mBackSurface;
        return reinterpret_cast<const uint16_t*>(back->Row(y))[x];
    }

    FakePlatform platform;
    ObjectRegistry registry;
    EngineStub* engine = nullptr;
    WindowHandle window = nullptr;
};
