// The display set-up of GEngine::Init: it probes the display modes and ends with OnInit; once the
// rasteriser is chosen the display object exists, window input reaches the application and video
// modes can be set; the engine lets the device go on shutdown.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/ObjectRegistry.h"
#include "engine/Runner.h"
#include "platform/FakePlatform.h"
#include "platform/VirtualKeys.h"
#include "support/EngineStub.h"

namespace {

using Calls = std::vector<std::string>;

// Windows need a procedure, but these tests pass input straight to MainWndProc, so this one has
// nothing to do.
MessageResult IgnoreMessages(WindowHandle, uint32_t, WParam, LParam) { return 0; }

// Publishes a stub engine and its registry through EngineGlobals and opens a 640 x 480 window on
// the fake platform. Init is left to the tests, since some of them check the state before it.
class GEngineInitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the engine is built, because a new engine takes its place in this registry.
        EngineGlobals::mObjectRegistry = &mRegistry;
        mApplication = new EngineStub;
        EngineGlobals::mApplication = mApplication;
        WindowSystem& windows = GetWindowSystem();
        windows.RegisterWindowClass(WindowClass{"GEngineInitTest", &IgnoreMessages, nullptr, 0});
        WindowCreateParams params;
        params.className = "GEngineInitTest";
        params.width = 640;
        params.height = 480;
        mWindow = windows.CreateAppWindow(params);
    }
    void TearDown() override
    {
        // The engine goes first, while the registry that holds it can still be reached through the
        // global.
        delete EngineGlobals::mApplication;
        EngineGlobals::mApplication = nullptr;
        EngineGlobals::mObjectRegistry = nullptr;
    }

    // Declared first, so it is built before the other members and destroyed after them.
    FakePlatform mPlatform;
    ObjectRegistry mRegistry;
    EngineStub* mApplication = nullptr;
    WindowHandle mWindow = nullptr;
};

TEST_F(GEngineInitTest, InitProbesTheModesAndEndsWithOnInit)
{
    EXPECT_FALSE(mApplication->IsReady());
    mApplication->Init(mWindow, nullptr);
    EXPECT_EQ(mApplication->mWindow, mWindow);
    EXPECT_EQ(mApplication->mCalls, Calls{"OnInit"});
    // The probe leaves no display object behind; choosing the rasteriser makes the one that stays.
    EXPECT_EQ(mApplication->mDirectDraw, nullptr);
    EXPECT_EQ(mApplication->mDisplayModes.GetCount(), 5);
    // The request goes in as Best and is stored as Primary: mRasterizerChoice holds what was
    // picked, not what was asked for.
    EXPECT_EQ(mApplication->SelectRasterizer(GEngine::kRasterizer_Best), 1);
    EXPECT_EQ(mApplication->mRasterizerChoice, GEngine::kRasterizer_Primary);
    EXPECT_TRUE(mApplication->IsReady());
}

TEST_F(GEngineInitTest, InputReachesTheApplicationOnlyWhenReady)
{
    // The engine is not ready before Init, so this key press leaves no entry in the stub's list.
    MainWndProc(mWindow, kWindowMessage_KeyDown, kVirtualKey_F1, 0);
    EXPECT_TRUE(mApplication->mCalls.empty());

    mApplication->Init(mWindow, nullptr);
    mApplication->SelectRasterizer(GEngine::kRasterizer_Best);
    // Drops OnInit and whatever else the set-up recorded, so the comparison below sees input only.
    mApplication->mCalls.clear();
    MainWndProc(mWindow, kWindowMessage_KeyDown, kVirtualKey_F1, 0);
    MainWndProc(mWindow, kWindowMessage_Char, 'a', 0);
    MainWndProc(mWindow, kWindowMessage_KeyUp, kVirtualKey_F1, 0);
    MainWndProc(mWindow, kWindowMessage_LButtonDown, 0, PackPoint(30, 40));
    // The stub records raw codes: F1 is 112 and 'a' is 97. The packed mouse position arrives split
    // into 30 and 40 again.
    EXPECT_EQ(mApplication->mCalls, (Calls{"OnKeyDown 112", "OnChar 97", "OnKeyUp 112", "OnLButtonDown 30,40"}));
}

TEST_F(GEngineInitTest, VideoModesNeedTheDevice)
{
    // Without a device the call answers 0 and the mode kind stays as it was.
    EXPECT_EQ(mApplication->SetVideoMode(800, 600, GEngine::kVideoMode_2D, 1), 0);
    EXPECT_EQ(mApplication->mVideoModeKind, GEngine::kVideoMode_None);

    mApplication->Init(mWindow, nullptr);
    mApplication->SelectRasterizer(GEngine::kRasterizer_Best);
    EXPECT_EQ(mApplication->SetVideoMode(800, 600, GEngine::kVideoMode_2D, 1), 1);
    EXPECT_EQ(mApplication->mVideoModeKind, GEngine::kVideoMode_2D);
    // A second mode can be set straight over the first, and the kind follows the latest successful
    // call.
    EXPECT_EQ(mApplication->SetVideoMode(640, 480, GEngine::kVideoMode_3D, 0), 1);
    EXPECT_EQ(mApplication->mVideoModeKind, GEngine::kVideoMode_3D);
}

} // namespace
