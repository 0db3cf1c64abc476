#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/Runner.h"
#include "game/Console.h"
#include "game/GameApp.h"
#include "game/GameMain.h"

namespace {

// The engine services live for the whole test program.
void EnsureEngineServices()
{
    if (!EngineGlobals::mObjectRegistry)
        CreateEngineServices();
}

struct ScreenSizeCase {
    const char* commandLine;
    int width, height, fullScreen;
};

TEST(GameAppEntry, ScreenSizeAndDisplaySwitches)
{
    const ScreenSizeCase cases[] = {
        {"-screensize 1024 768", 1024, 768, 1},
        {"-screensize 300 200", 640, 480, 1},
        {"-screensize 0 768 -window", 640, 480, 0},
        {"-window,-screensize,1024,768", 1024, 768, 0},
        {"-screensize\t800\t600 -fullscreen", 800, 600, 1},
        {"-screensize abc 600", 640, 480, 1},
        {"-screensize 1024", 640, 480, 1},
        {"-WINDOW", 640, 480, 0},
        {"", 640, 480, 1},
    };
    for (const ScreenSizeCase& c : cases) {
        GameApp::mDefault3DWidth = GameApp::kDefault3DWidth;
        GameApp::mDefault3DHeight = GameApp::kDefault3DHeight;
        ReadEntrySwitches(c.commandLine);
        EXPECT_EQ(GameApp::mDefault3DWidth, c.width) << c.commandLine;
        EXPECT_EQ(GameApp::mDefault3DHeight, c.height) << c.commandLine;
        EXPECT_EQ(EngineGlobals::mFullScreen, c.fullScreen) << c.commandLine;
        EXPECT_EQ(EngineGlobals::mClientWidth, 800);
        EXPECT_EQ(EngineGlobals::mClientHeight, 600);
    }
}

struct SwitchCase {
    const char* commandLine;
    int adapterSwitch, ai, multiTexture;
};

TEST(GameAppConstruction, AdapterAndAISwitches)
{
    EnsureEngineServices();
    const SwitchCase cases[] = {
        {"", 0, 1, 1},
        {"-SOFTWARE", 3, 1, 1},
        {"-secondary", 1, 1, 1},
        {"-Primary -noai", 2, 0, 1},
        {"-nomultitex -NoAI", 0, 0, 0},
        {"-map -software", 3, 1, 1},
    };
    for (const SwitchCase& c : cases) {
        GameApp::mAdapterSwitch = 0;
        static char* arguments[kMaxArguments + 1];
        int count = SplitCommandLine(c.commandLine, arguments);
        GameApp app(arguments, count);
        EXPECT_EQ(gGameApp, &app);
        EXPECT_EQ(GameApp::mAdapterSwitch, c.adapterSwitch) << c.commandLine;
        EXPECT_EQ(app.mAIEnabled, c.ai) << c.commandLine;
        EXPECT_EQ(app.mMultiTexture, c.multiTexture) << c.commandLine;
        EXPECT_EQ(app.mSeed, -1);
        EXPECT_EQ(app.mViewSize, 100);
    }
    EXPECT_EQ(gGameApp, nullptr);
}

TEST(GameAppPause, ResumeNeverGoesBelowZero)
{
    EnsureEngineServices();
    GameApp app(nullptr, 0);
    Console console(WindowRect{0, 400, 800, 600});
    console.Execute("resume");
    EXPECT_EQ(app.mGamePauseCount, 0);
    app.Resume();
    EXPECT_EQ(app.mGamePauseCount, 0);
    app.Pause();
    app.Pause();
    console.Execute("pause");
    EXPECT_EQ(app.mGamePauseCount, 2);
    console.Execute("resume");
    EXPECT_EQ(app.mGamePauseCount, 0);
    console.Execute("pause");
    EXPECT_EQ(app.mGamePauseCount, 1);
}

TEST(GameAppCommands, DebugFlagsToggleTheirBits)
{
    EnsureEngineServices();
    GameApp app(nullptr, 0);
    EngineGlobals::mApplication = &app;  // as the runner does
    Console console(WindowRect{0, 400, 800, 600});
    app.mDebugFlags = 8;
    console.Execute("dflag PORTALS");
    EXPECT_EQ(app.mDebugFlags, 8u | 32u);
    console.Execute("debugflag resources; dflag portals; dflag BoxHier");
    EXPECT_EQ(app.mDebugFlags, 8u | 1u | 16u);
    EXPECT_EQ(console.GetLineCount(), 0);
    console.Execute("settimediv 4");
    console.Execute("settimediv 0");
    console.Execute("settimediv none");
    EXPECT_EQ(app.mTimeDivisor, 4.0f);
}

struct LimitCase {
    uint32_t memory, lightmapConfig;
    MemoryLimits expected;
};

TEST(GameAppStartup, MemoryLimits)
{
    const LimitCase cases[] = {
        {128000000, 0, {96000000, 16000000, 16000000, 16777216}},
        {64000001, 0, {96000000, 16000000, 16000000, 16777216}},
        {64000000, 0, {48000000, 8000000, 8000000, 8388608}},
        {48000000, 0, {48000000, 8000000, 8000000, 8388608}},
        {48000000, 1000000, {48000000, 8000000, 8000000, 2097152}},
        {32000000, 0, {24000000, 4000000, 4000000, 2097152}},
        {16000000, 5000000, {24000000, 4000000, 4000000, 5000000}},
        {16000000, 0xFFFFFFFFu, {24000000, 4000000, 4000000, 0xFFFFFFFFu}},
    };
    for (const LimitCase& c : cases) {
        MemoryLimits got = ChooseMemoryLimits(c.memory, 24000000, 4000000, 4000000, c.lightmapConfig);
        EXPECT_EQ(got.sprite2D, c.expected.sprite2D) << c.memory;
        EXPECT_EQ(got.sprite3D, c.expected.sprite3D) << c.memory;
        EXPECT_EQ(got.skelAnim, c.expected.skelAnim) << c.memory;
        EXPECT_EQ(got.lightmapCache, c.expected.lightmapCache) << c.memory << " " << c.lightmapConfig;
    }
}

} // namespace
