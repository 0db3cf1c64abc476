/*
 * Runs the server inside a real application object instead of on its own, to check what it takes
 * from there: the client slots, the pause state, the physics values held as console variables, and
 * the lightmap countdown. The fixture builds the engine services, the application, its console and
 * its career on a fake clock, and takes them down again after each case. Much of this state is
 * static, so whatever a case changes in it has to be put back. The servers themselves are locals
 * of the cases and are gone before TearDown deletes the application.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/EngineGlobals.h"
#include "engine/ObjectRegistry.h"
#include "engine/SystemInfo.h"
#include "engine/Runner.h"
#include "entities/Physics.h"
#include "game/Console.h"
#include "game/GameApp.h"
#include "menus/Career.h"
#include "objects/ClassRegistrations.h"
#include "objects/ClientSlot.h"
#include "objects/Server.h"
#include "platform/FakePlatform.h"

// The server inside the application: its slots, the pause, the physics settings through the
// console variables and the "-blmaps" countdown.

namespace {

// The application with only what the server reaches: the console and the career.
class ServerAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateEngineServices();
        platform.clock.now = 10000;
        app = new GameApp(nullptr, 0);
        EngineGlobals::mApplication = app;
        app->mConsole = new Console(WindowRect{0, 400, 800, 600}, nullptr);
        app->mCareer = new Career;
        // Game time and physics settings are static and outlive a case, so they start from known
        // values here.
        GameApp::mGameTime = 0.0f;
        Physics::ResetSettings();
    }
    void TearDown() override
    {
        GameApp::mBuildLightmaps = 0;
        Physics::ResetSettings();
        delete app;
        EngineGlobals::mApplication = nullptr;
        delete EngineGlobals::mObjectRegistry;
        EngineGlobals::mObjectRegistry = nullptr;
        delete EngineGlobals::mSystemInfo;
        EngineGlobals::mSystemInfo = nullptr;
    }

    FakePlatform platform;
    GameApp* app = nullptr;
};

TEST_F(ServerAppTest, UsesTheApplicationsSlotsAndIsItsServer)
{
    Server server;
    EXPECT_EQ(server.GetClientSlots(), app->mClientSlots);
    EXPECT_EQ(GetServer(), &server);
    app->mServer = &server;
    {
        Server other;  // the running game's server wins over a later one
        EXPECT_EQ(GetServer(), &server);
    }
    // The server is a local that ends with this case, so the application must not keep a pointer
    // to it until TearDown.
    app->mServer = nullptr;
}

TEST_F(ServerAppTest, NothingHappensWhilePaused)
{
    Server server;
    platform.clock.now = 500;
    server.Tick();
    EXPECT_EQ(server.GetLastTickTime(), 500u);
    app->Pause();
    platform.clock.now = 900;
    server.Tick();
    // A paused tick returns without even recording the clock. The first tick after Resume then
    // takes over the current time, 900, in one step.
    EXPECT_EQ(server.GetLastTickTime(), 500u);
    app->Resume();
    server.Tick();
    EXPECT_EQ(server.GetLastTickTime(), 900u);
}

TEST_F(ServerAppTest, PhysicsSettingsAreTheConsoleVariables)
{
    Physics::ReadSettings();
    // The second argument is not what comes back: ReadSettings has put the default values into the
    // console, written with two decimals.
    EXPECT_STREQ(app->mConsole->GetVariable("Gravity", "x"), "384.00");
    EXPECT_STREQ(app->mConsole->GetVariable("Friction", "x"), "4.00");
    app->mConsole->SetVariable("Gravity", "100");
    Server server;
    server.Tick();  // re-read at the start of every tick
    EXPECT_FLOAT_EQ(Physics::GetGravity(), 100.0f);
    EXPECT_FLOAT_EQ(Physics::GetFriction(), 4.0f);
}

TEST_F(ServerAppTest, StartSeedsAndCreatesTheSendersWithoutAI)
{
    app->mSeed = 77;
    app->mMapName = "office";
    Server server;
    server.Start();
    EXPECT_NE(server.GetSoundSender(), nullptr);
    EXPECT_EQ(server.GetAIEntity(), nullptr);  // no "office.ccm" and no AI class
    app->mSeed = -1;
}

TEST_F(ServerAppTest, BuildLightmapsRunsAfterFiveSecondsOfGameTime)
{
    Server server;
    GameApp::mBuildLightmaps = 1;
    GameApp::mFrameStep = 0.1f;
    // 49 steps of 0.1 add up to about 4.9 seconds, still short of five. Two more ticks follow
    // because a float sum of fifty steps need not reach 5.0 exactly.
    for (int i = 0; i < 49; ++i)
        server.Tick();
    EXPECT_EQ(GameApp::mBuildLightmaps, 1);
    server.Tick();
    server.Tick();
    EXPECT_EQ(GameApp::mBuildLightmaps, 0);
    // TearDown does not restore the frame step, so it is set back here for the cases that follow.
    GameApp::mFrameStep = 0.0f;
}

}  // namespace
