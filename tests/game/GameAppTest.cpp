/*
 * Checks GameApp from the outside: command-line switches, the constructor, pause counting, console
 * commands, memory limits and the whole start-up. Most tests walk a table of cases and stream the
 * case into the failure text. Plain tests build their own GameApp after EnsureEngineServices,
 * while the fixture classes work on the app that GameAppFixture keeps. Several settings are static
 * members of GameApp or EngineGlobals and outlive an app, so a test resets those it depends on
 * before it runs a case.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/ObjectRegistry.h"
#include "engine/Runner.h"
#include "engine/SystemInfo.h"
#include "engine/TextUtils.h"
#include "game/Console.h"
#include "game/GameApp.h"
#include "game/GameAppFixture.h"
#include "game/GameMain.h"
#include "menus/MenuController.h"
#include "objects/Server.h"

namespace {

// The engine services live for the whole test program.
void EnsureEngineServices()
{
    // The registry pointer doubles as the "already created" mark, so repeated calls from different
    // tests share one set of services.
    if (!EngineGlobals::mObjectRegistry)
        CreateEngineServices();
}

// One command line with the 3D size and full-screen flag expected after it is read.
struct ScreenSizeCase {
    const char* commandLine;
    int width, height, fullScreen;
};

TEST(GameAppEntry, ScreenSizeAndDisplaySwitches)
{
    // Spaces, tabs and commas separate words, and case does not matter. A refused size falls back
    // as a pair: "0 768" gives 640 by 480 and does not keep the 768. The same happens when a
    // number is missing or is not a number.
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
        // The size is static, so a refused switch would otherwise show the previous row's size:
        // "300 200" would read back as 1024 by 768.
        GameApp::mDefault3DWidth = GameApp::kDefault3DWidth;
        GameApp::mDefault3DHeight = GameApp::kDefault3DHeight;
        ReadEntrySwitches(c.commandLine);
        EXPECT_EQ(GameApp::mDefault3DWidth, c.width) << c.commandLine;
        EXPECT_EQ(GameApp::mDefault3DHeight, c.height) << c.commandLine;
        // This flag is not reset between rows. The last row expects 1 straight after "-WINDOW"
        // gave 0, so the call itself has to put full screen back when no switch asks for a window.
        EXPECT_EQ(EngineGlobals::mFullScreen, c.fullScreen) << c.commandLine;
        // The client area is separate from the 3D size and stays 800 by 600 whatever -screensize
        // says.
        EXPECT_EQ(EngineGlobals::mClientWidth, 800);
        EXPECT_EQ(EngineGlobals::mClientHeight, 600);
    }
}

// In adapterSwitch, 0 means no switch was given, 1 is -secondary, 2 is -primary and 3 is
// -software.
struct SwitchCase {
    const char* commandLine;
    int adapterSwitch, ai, multiTexture;
};

TEST(GameAppConstruction, AdapterAndAISwitches)
{
    EnsureEngineServices();
    // The last row has -map followed directly by another switch: -software must still count as a
    // switch and not be swallowed as the map's name.
    const SwitchCase cases[] = {
        {"", 0, 1, 1},
        {"-SOFTWARE", 3, 1, 1},
        {"-secondary", 1, 1, 1},
        {"-Primary -noai", 2, 0, 1},
        {"-nomultitex -NoAI", 0, 0, 0},
        {"-map -software", 3, 1, 1},
    };
    for (const SwitchCase& c : cases) {
        // Static, so the choice of the previous row would survive into an app whose command line
        // names no adapter.
        GameApp::mAdapterSwitch = 0;
        static char* arguments[kMaxArguments + 1];
        int count = SplitCommandLine(c.commandLine, arguments);
        GameApp app(arguments, count);
        // The constructor publishes the app in gGameApp. The app is destroyed at the end of each
        // pass, and the check after the loop relies on the destructor clearing that pointer.
        EXPECT_EQ(gGameApp, &app);
        EXPECT_EQ(GameApp::mAdapterSwitch, c.adapterSwitch) << c.commandLine;
        EXPECT_EQ(app.mAIEnabled, c.ai) << c.commandLine;
        EXPECT_EQ(app.mMultiTexture, c.multiTexture) << c.commandLine;
        // -1 stands for "no seed given", the same value the start-up cases expect when -seed has
        // no number.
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
    // Both ways of resuming are tried at a count of zero, because a negative count would swallow
    // the next pause.
    console.Execute("resume");
    EXPECT_EQ(app.mGamePauseCount, 0);
    app.Resume();
    EXPECT_EQ(app.mGamePauseCount, 0);
    app.Pause();
    app.Pause();
    // The methods nest but the console commands do not: with the count at 2, "pause" leaves 2, and
    // a single "resume" drops it straight to 0. From 0, "pause" gives 1.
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
    // Starting with a bit that no command below names shows that the commands flip single bits and
    // do not assign the whole word.
    app.mDebugFlags = 8;
    console.Execute("dflag PORTALS");
    EXPECT_EQ(app.mDebugFlags, 8u | 32u);
    // Three commands on one line, split at the semicolons. From 8 + 32 = 40, resources adds 1, the
    // second portals takes 32 away again and BoxHier adds 16, which leaves 25. Both spellings of
    // the command work, and the flag names ignore case.
    console.Execute("debugflag resources; dflag portals; dflag BoxHier");
    EXPECT_EQ(app.mDebugFlags, 8u | 1u | 16u);
    EXPECT_EQ(console.GetLineCount(), 0);
    // Zero and a word that is no number are both refused, so the 4 set first must still be there
    // at the end.
    console.Execute("settimediv 4");
    console.Execute("settimediv 0");
    console.Execute("settimediv none");
    EXPECT_EQ(app.mTimeDivisor, 4.0f);
}

// A lightmapConfig of 0 means that nothing is configured and the memory size decides the lightmap
// cache.
struct LimitCase {
    uint32_t memory, lightmapConfig;
    MemoryLimits expected;
};

TEST(GameAppStartup, MemoryLimits)
{
    // The base limits are multiplied by 4 above 64000000 bytes of memory, by 2 at 48000000 and
    // 64000000, and left alone at 32000000 and below. So 24000000 becomes 96000000, 48000000 or
    // stays. A configured lightmap size replaces the automatic one but is raised to at least
    // 2097152: 1000000 becomes 2097152, while 5000000 is kept. The 0xFFFFFFFF row needs unsigned
    // comparison, since as a signed -1 it would be raised to the minimum.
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

struct CommandCase {
    const char* line;
    int detail;            // the detail preference afterwards
    const char* printed;   // the console's last line afterwards ("" for none)
};

class GameAppConsoleCommands : public GameAppFixture {
protected:
    // Gives "" for an empty console, so a command that prints nothing can be compared like any
    // other and GetLine is not asked for index -1.
    std::string LastLine() const
    {
        int n = app->mConsole->GetLineCount();
        return n ? app->mConsole->GetLine(n - 1) : "";
    }
};

TEST_F(GameAppConsoleCommands, DetailIsLimitedAndRefusedWhileASimulationRuns)
{
    // Values are held between 0 and 2, so 7 becomes 2 and -3 becomes 0, without any message.
    const CommandCase cases[] = {
        {"detail 1", 1, ""}, {"detail 7", 2, ""}, {"detail -3", 0, ""}, {"detail x", 0, ""},
    };
    for (const CommandCase& c : cases) {
        // Clears older output so that LastLine can only report what this row's command printed.
        app->mConsole->Execute("clearcon");
        app->mConsole->Execute(c.line);
        EXPECT_EQ(app->mPreferences.mDetail, c.detail) << c.line;
        EXPECT_EQ(LastLine(), c.printed) << c.line;
    }
    // The existence of a Server object is enough for the command to refuse. The detail stays at
    // the 0 left by the last row, and the object goes away at the end of the test.
    Server running;
    app->mConsole->Execute("detail 2");
    EXPECT_EQ(app->mPreferences.mDetail, 0);
    EXPECT_EQ(LastLine(), "Simulation already running; can't change detail");
}

TEST_F(GameAppConsoleCommands, PointFileSwapsYAndZAndClears)
{
    {
        // The inner block closes the stream, so the text is on disk before the console command
        // reads it.
        std::ofstream out("points.txt");
        // The third line breaks at "x", so only the first two points count and the well-formed "9
        // 9 9" after it is not reached.
        out << "1 2 3\n-4.5 5 6\n7 8 x\n9 9 9\n";
    }
    app->mConsole->Execute("ptfile points.txt");
    ASSERT_EQ(app->mDebugLineCount, 2) << "the reading stops at the first broken triple";
    EXPECT_EQ(app->mDebugLineStrip, 1);
    const float* p = static_cast<const float*>(app->mDebugLines);
    ASSERT_NE(p, nullptr);
    // A point takes eight 4-byte words with its position in the first three, so the second one
    // starts at p + 8. The file's y and z change places: "1 2 3" is stored as 1, 3, 2.
    const std::vector<float> first(p, p + 3), second(p + 8, p + 11);
    EXPECT_EQ(first, (std::vector<float>{1, 3, 2}));
    EXPECT_EQ(second, (std::vector<float>{-4.5f, 6, 5}));
    // The same buffer read as integers, because word 4 of a point holds a bit pattern and not a
    // float.
    EXPECT_EQ(static_cast<const uint32_t*>(app->mDebugLines)[4], 0xFFFF0000u);

    app->mConsole->Execute("ptfile nosuchfile.txt");
    EXPECT_EQ(LastLine(), "Cannot open nosuchfile.txt");
    EXPECT_EQ(app->mDebugLineCount, 2) << "a missing file leaves the overlay";
    // Without a file name the command drops the overlay, and both the count and the pointer have
    // to go.
    app->mConsole->Execute("ptfile");
    EXPECT_EQ(app->mDebugLineCount, 0);
    EXPECT_EQ(app->mDebugLines, nullptr);
    std::remove("points.txt");
}

TEST_F(GameAppConsoleCommands, DumpObjectsWritesTheDumpFileAndMemStatsOnlyTraces)
{
    // A file left by an earlier run would make the check below pass without anything being
    // written.
    std::remove("objects.txt");
    app->mConsole->Execute("clearcon");
    app->mConsole->Execute("dumpobjs");
    EXPECT_EQ(LastLine(), "Invalid parameter(s): \"\"");
    app->mConsole->Execute("dumpobjs objects.txt");
    std::ifstream in("objects.txt");
    EXPECT_TRUE(in.good()) << "the dump file is written (no resource kind loads anything yet)";
    in.close();
    std::remove("objects.txt");

    app->mConsole->Execute("clearcon");
    app->mConsole->Execute("memstats");
    app->mConsole->Execute("memstats anything");
    EXPECT_EQ(app->mConsole->GetLineCount(), 0) << "the report goes to the trace only";
}

// The start-up over a copy of the demo directory, with the command line given.
class GameAppStartupRun : public GameAppFixture {
protected:
    // Does not call the base SetUp, so no app exists until a test calls StartUp with its own
    // command line.
    void SetUp() override
    {
        if (!EngineGlobals::mObjectRegistry)
            CreateEngineServices();
        UseDemoFiles();
        delete EngineGlobals::mFileManagers; // the start-up builds its own from "vedidadu.ini"
        // Nulled at once, because the global would otherwise keep the address of a deleted object.
        EngineGlobals::mFileManagers = nullptr;
        SetFixedCpuClock(300);
        // The title is also the stem of Trov3Demo.cfg, the settings file that
        // SavedSettingsSurviveAStart writes and reads back.
        StrCopyN(EngineGlobals::mWindowTitle, "Trov3Demo", EngineGlobals::kWindowTitleSize);
        GameApp::mAdapterSwitch = 0;  // a switch of an earlier command line would skip the saved adapter
    }
    void TearDown() override
    {
        // The base teardown runs while the title and the fixed clock are still in place. Both are
        // then put back so that later tests do not inherit them.
        GameAppFixture::TearDown();
        EngineGlobals::mWindowTitle[0] = 0;
        SetFixedCpuClock(0);
    }

    void StartUp(const char* commandLine)
    {
        // The app outlives this function, so the array is static: the pointer handed to the
        // constructor stays valid.
        static char* arguments[kMaxArguments + 1];
        int count = SplitCommandLine(commandLine, arguments);
        app = new GameApp(arguments, count);
        // Set before Init, so that code reaching the application through the global during
        // start-up finds this app.
        EngineGlobals::mApplication = app;
        app->Init(MakeWindow(), nullptr);
    }
};

TEST_F(GameAppStartupRun, BuildsTheWindowsInOrderAndOpensTheMenus)
{
    // Starting at 1 makes the number of steps visible: one decrement gives 0, while two would give
    // -1.
    platform.input.cursorCount = 1;
    StartUp("");
    EXPECT_EQ(platform.input.cursorCount, 0) << "the system cursor is hidden by one step";
    // The list order matters beyond this test: ticks update windows from slot 0 up and draw them
    // from the last down, so the cursor in slot 0 is drawn last, on top.
    ASSERT_EQ(app->mWindows.GetCount(), 4);
    EXPECT_EQ(app->mWindows.Get(0), app->mCursor);
    EXPECT_EQ(app->mWindows.Get(1), app->mScreenStack);
    EXPECT_EQ(app->mWindows.Get(2), app->mConsole);
    EXPECT_EQ(app->mWindows.Get(3), app->mMenuController);
    EXPECT_TRUE(app->mCursor->IsVisible());
    EXPECT_FALSE(app->mScreenStack->IsVisible());
    EXPECT_STREQ(app->mConsole->GetLine(0), "*** Welcome to TROV:RZB build Dec  1 1999 ***");
    EXPECT_EQ(app->mDebugFlags, 8u);
    EXPECT_EQ(app->mTextureMode, 4);
    EXPECT_EQ(app->mCurrentScreen, GameApp::kScreen_MainMenu);
}

struct SavedSettingsCase {
    const char* name;
    const char* lineEnd;
};

// The saved display settings outlive a start: the constructor's adapter pass reaches the engine
// being built, so the full pass keeps the saved resolution and the rewritten file holds the modes
// and identities it was given, whatever the line ends.
TEST_F(GameAppStartupRun, SavedSettingsSurviveAStart)
{
    const std::vector<std::string> saved = {
        "res=1024 768", "blood=0", "sound=35", "music=40", "dialog=45", "detail=1",
        "difficulty=2", "invertmouse=1", "adapter=primary", "brightness=20",
        "display_mode=640 480 2 1", "display_mode=800 600 2 1", "display_mode=1024 768 2 1",
        "display_mode=800 600 1 0", "primary_guid=11223344 55667788 99aabbcc ddeeff00", "secondary_guid=1 2 3 4",
        "75=crouch",
    };
    // The rewritten file has keys that the saved one lacks, lightmaps=1 and shootgoodguys=1, which
    // come from the defaults. The 75=crouch line is left out here because the key bindings follow
    // this block and are searched for separately.
    const std::vector<std::string> expected = {
        "res=1024 768", "blood=0", "lightmaps=1", "sound=35", "music=40", "dialog=45", "detail=1",
        "shootgoodguys=1", "difficulty=2", "invertmouse=1", "adapter=primary", "brightness=20",
        "display_mode=640 480 2 1", "display_mode=800 600 2 1", "display_mode=1024 768 2 1",
        "display_mode=800 600 1 0", "primary_guid=11223344 55667788 99aabbcc ddeeff00", "secondary_guid=1 2 3 4",
    };
    // The adapters are the ones the saved list was made for, so the list is kept as it is.
    FakeDisplaySystem::Adapter& primary = platform.display.adapters[0];
    // The file writes an identity as four 32-bit hex words, each stored low byte first: 11223344
    // is the bytes 44 33 22 11, and ddeeff00 ends the array with 0xdd. The checks on bytes 0 and
    // 15 below rest on this.
    const uint8_t primaryIdentity[16] = {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55,
                                         0xcc, 0xbb, 0xaa, 0x99, 0x00, 0xff, 0xee, 0xdd};
    std::memcpy(primary.identity, primaryIdentity, 16);
    primary.modes = {{640, 480, Rgb565Format()}, {800, 600, Rgb565Format()}, {1024, 768, Rgb565Format()}};
    FakeDisplaySystem::Adapter secondary;
    secondary.info.hasGuid = true;
    const uint8_t secondaryGuid[16] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
    std::memcpy(secondary.info.guid, secondaryGuid, 16);
    secondary.modes = {{800, 600, Rgb565Format()}};
    // Adding an element may move the existing ones, so the reference to the first adapter must not
    // be used after this line.
    platform.display.adapters.push_back(secondary);
    const SavedSettingsCase cases[] = {{"LF", "\n"}, {"CRLF", "\r\n"}};
    for (const SavedSettingsCase& c : cases) {
        {
            // Binary mode keeps the line ends exactly as given; text mode could change them on
            // some platforms and blur the two cases.
            std::ofstream out("Trov3Demo.cfg", std::ios::binary);
            for (const std::string& line : saved)
                out << line << c.lineEnd;
        }
        StartUp("");
        EXPECT_EQ(app->mDisplayModes.GetCount(), 4) << c.name;
        EXPECT_EQ(app->mPrimaryAdapterGuid[0], 0x44) << c.name;
        EXPECT_EQ(app->mPrimaryAdapterGuid[15], 0xDD) << c.name;
        EXPECT_EQ(app->mRasterizerChoice, GEngine::kRasterizer_Primary) << c.name;

        std::ifstream in("Trov3Demo.cfg");
        std::vector<std::string> written;
        for (std::string line; std::getline(in, line);)
            written.push_back(line);
        // Fatal on purpose: with a shorter file, the iterators built from expected.size() would
        // run past the end.
        ASSERT_GE(written.size(), expected.size()) << c.name;
        EXPECT_EQ(std::vector<std::string>(written.begin(), written.begin() + expected.size()), expected)
            << c.name;
        std::vector<std::string> controls(written.begin() + expected.size(), written.end());
        // The saved key for crouch replaces the default one, so 67=crouch must be gone. 87=up,
        // which the saved file never mentions, must still be written.
        EXPECT_NE(std::find(controls.begin(), controls.end(), "75=crouch"), controls.end()) << c.name;
        EXPECT_EQ(std::find(controls.begin(), controls.end(), "67=crouch"), controls.end()) << c.name;
        EXPECT_NE(std::find(controls.begin(), controls.end(), "87=up"), controls.end()) << c.name;
        EXPECT_STREQ(app->mConsole->GetKeyBinding(75, 1), "btn +crouch") << c.name;
        delete app;
        // Nulled so that neither TearDown nor the next pass is left with a pointer to the deleted
        // app.
        app = nullptr;
    }
    std::remove("Trov3Demo.cfg");
}

struct StartupCase {
    const char* commandLine;
    int screen;
    bool gameStarted;
    int seed;
};

TEST_F(GameAppStartupRun, AMapOnTheCommandLineReplacesTheMenus)
{
    // A switch that lacks its value is ignored: -seed alone leaves the seed at -1, and -map as the
    // last word opens the menus as usual.
    const StartupCase cases[] = {
        // The map's launch runs first; the game follows when it ends.
        {"-map office -seed 5", GameApp::kScreen_Launch, true, 5},
        {"-seed", GameApp::kScreen_MainMenu, false, -1},
        {"-verifyanims -map", GameApp::kScreen_MainMenu, false, -1},
    };
    for (const StartupCase& c : cases) {
        StartUp(c.commandLine);
        // Delivers the messages queued during Init before the screen and the server are looked at.
        EngineGlobals::mObjectRegistry->DispatchMessages();
        EXPECT_EQ(app->mCurrentScreen, c.screen) << c.commandLine;
        EXPECT_EQ(app->mServer != nullptr, c.gameStarted) << c.commandLine;
        EXPECT_EQ(app->mSeed, c.seed) << c.commandLine;
        delete app;
        app = nullptr;
    }
}

} // namespace
