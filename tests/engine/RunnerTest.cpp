/*
 * Drives the program runner against a fake platform and judges it mainly by a text log.
 * CreateRecordingApp hands the runner an application whose handlers append lines to gLog; the
 * tests compare those lines, the engine globals and the state the fake recorded. RunScripted runs
 * the whole program while a script posts messages as the loop polls, and StartWithoutLoop builds
 * just enough for Send to call the window procedure directly. The log, the factory hook and the
 * engine globals outlive a single test, so SetUp resets them and TearDown releases what a test
 * left behind.
 */
#include "engine/Runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/ObjectRegistry.h"
#include "engine/SystemInfo.h"
#include "engine/UIEvent.h"
#include "engine/UIObject.h"
#include "platform/FakePlatform.h"
#include "platform/ModuleResources.h"
#include "platform/VirtualKeys.h"
#include "support/MemorySource.h"
#include "tools/lib/SoundWriter.h"

namespace {

constexpr int kTitleId = 1000;
const char* const kClassName = "Trov3DemoWindow";

// Application, receivers and destructor all append here in call order, so the position of a line
// shows what ran before what.
std::vector<std::string> gLog;

void Log(const std::string& line) { gLog.push_back(line); }

// Uppercase without prefix or leading zeros: 0x00350001 becomes "350001". Expected log lines must
// be written the same way. Eight digits and the terminator fit the buffer with room to spare.
std::string Hex(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

std::string PointText(WindowPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// An application that writes what reaches it to the log.
class RecordingApp final : public GEngine {
public:
    RecordingApp()
    {
        // The window procedure passes input to the application only while this pointer is set.
        // StartWithoutLoop does not call OnInit, so the object has to exist from construction.
        mDirectDraw = GetDisplaySystem().CreateObject(nullptr, nullptr);  // ready for input
    }
    ~RecordingApp() override { Log("destroyed"); }

    // Optional hooks, called after the log line is written, so the line is present even when the
    // hook throws.
    std::function<void()> onTick;
    std::function<void(int)> onKeyDown;
    // Shared answer of the three system-key handlers: 0 lets the window procedure go on to the
    // default procedure, 1 marks the key as handled.
    int sysKeyAnswer = 0;

    int HandleMessage(int, void*, int) override { return 0; }
    void Reserved() override {}
    // The mode probe of Init leaves no display object; the runner's tests need one for input.
    void OnInit() override
    {
        // Creates the object only when the pointer is null at this point, so one that is still
        // held is not overwritten.
        if (!mDirectDraw)
            mDirectDraw = GetDisplaySystem().CreateObject(nullptr, mWindow);
        // The exit screen's picture, without files.
        CreateSprite("DemoSplash", 8, 8);
        Log("init");
    }
    void OnChar(int c, int) override { Log("char " + Hex(c)); }
    void OnKeyDown(int key, int data) override
    {
        Log("keydown " + Hex(key) + " " + Hex(data));
        if (onKeyDown)
            onKeyDown(key);
    }
    void OnKeyUp(int key, int) override { Log("keyup " + Hex(key)); }
    int OnSysChar(int c, int) override
    {
        Log("syschar " + Hex(c));
        return sysKeyAnswer;
    }
    int OnSysKeyDown(int key, int) override
    {
        Log("syskeydown " + Hex(key));
        return sysKeyAnswer;
    }
    int OnSysKeyUp(int key, int) override
    {
        Log("syskeyup " + Hex(key));
        return sysKeyAnswer;
    }
    void OnLButtonDown(WindowPoint p) override { Log("ldown " + PointText(p)); }
    void OnLButtonUp(WindowPoint p) override { Log("lup " + PointText(p)); }
    void OnMButtonDown(WindowPoint p) override { Log("mdown " + PointText(p)); }
    void OnMButtonUp(WindowPoint p) override { Log("mup " + PointText(p)); }
    void OnMouseMove(WindowPoint p) override { Log("mouse " + PointText(p)); }
    void OnRButtonDown(WindowPoint p) override { Log("rdown " + PointText(p)); }
    void OnRButtonUp(WindowPoint p) override { Log("rup " + PointText(p)); }
    void Tick(uint32_t) override
    {
        Log("tick");
        if (onTick)
            onTick();
    }
    void OnDisplayPaused() override {}
    void OnDisplayResumed() override {}
    // Changes no mode and reports success. In these tests the line "videomode 800x600 0 0" is the
    // mark that the exit screen ran.
    int SetVideoMode(int width, int height, int kind, int force) override
    {
        Log("videomode " + std::to_string(width) + "x" + std::to_string(height) + " " +
            std::to_string(kind) + " " + std::to_string(force));
        return 1;
    }
};

// A receiver of posted messages that logs each delivery.
class Receiver final : public UIObject {
public:
    int HandleMessage(int code, void*, int) override
    {
        Log("deliver " + std::to_string(code));
        return 1;
    }
};

// Runs inside the factory, after the application is built and before the runner gets it. That is
// the place to set hooks or to create objects that need the registry, which does not exist before
// the run starts.
std::function<void(RecordingApp&)> gConfigure;
std::vector<std::string> gArguments;

GEngine* CreateRecordingApp(char** arguments, int count)
{
    // Copies the words into strings, so the test can read them after the run without relying on
    // the runner's argument array.
    gArguments.assign(arguments, arguments + count);
    auto* app = new RecordingApp;
    // The exit screen plays its music: the sound data falls back to "default.wav".
    auto* files = new FileManagerList;
    auto* source = new MemorySource;
    source->Put("default.wav", sound_writer::MakeWav(sound_writer::Tone(440.0, 0.1, 1000)));
    files->Add(source);
    app->SetFileSystem(files);
    if (gConfigure)
        gConfigure(*app);
    return app;
}

// Valid because the tests install no other application type. The result is null before the
// application is created and after shutdown.
RecordingApp* App() { return static_cast<RecordingApp*>(EngineGlobals::mApplication); }

// Compares whole lines: "keydown 4B" would not match an entry "keydown 4B 1".
int Count(const std::string& line)
{
    int n = 0;
    for (const std::string& entry : gLog)
        n += entry == line;
    return n;
}

// Position of the first match, or -1 when the line is absent. Lines that repeat, such as "tick",
// are therefore compared by their first occurrence.
int IndexOf(const std::string& line)
{
    for (size_t i = 0; i < gLog.size(); ++i)
        if (gLog[i] == line)
            return static_cast<int>(i);
    return -1;
}

class RunnerTest : public ::testing::Test {
protected:
    // A member, so it is destroyed only after TearDown and the shutdown there can still use the
    // platform.
    FakePlatform platform;

    void SetUp() override
    {
        gLog.clear();
        gArguments.clear();
        gConfigure = nullptr;
        // Full-screen tests overwrite the flag and the client size after this, and must do so
        // before the window is created.
        EngineGlobals::mApplication = nullptr;
        EngineGlobals::mFullScreen = 0;
        EngineGlobals::mClientWidth = 640;
        EngineGlobals::mClientHeight = 480;
        // The previous-frame value trails the counter by one; the frame test relies on these
        // starting numbers when it expects 4 and 3 after two frames.
        EngineGlobals::mFrameCounter = 2;
        EngineGlobals::mPrevFrame = 1;
        SetStringResource(kTitleId, "Trov3Demo");
    }

    void TearDown() override
    {
        // The application goes first because its constructor entered it in the registry deleted
        // next. After a complete run these steps find null pointers, and deleting null does
        // nothing.
        ShutdownApplication();
        delete EngineGlobals::mObjectRegistry;
        EngineGlobals::mObjectRegistry = nullptr;
        delete EngineGlobals::mSystemInfo;
        EngineGlobals::mSystemInfo = nullptr;
    }

    int Run(const char* commandLine = "")
    {
        return RunApplication(nullptr, nullptr, commandLine, 0, &CreateRecordingApp, 0, 0, kTitleId, 223,
                              kClassName);
    }

    // The first window created. Its record stays in the fake's list after destruction, so tests
    // can still ask whether it was destroyed. At least one window must have been created, because
    // front() on an empty list is undefined.
    WindowHandle Window() { return &platform.windows.Windows().front()->handle; }

    // Runs the program; each time the pump looks for system messages it calls script with the
    // number of the look (from 0), which posts what the system would deliver.
    int RunScripted(const std::function<void(int poll)>& script, const char* commandLine = "")
    {
        int poll = 0;
        // The hook refers to the local counter and to the script by reference, so it is usable
        // only while this call is running.
        platform.windows.onPoll = [&] { script(poll++); };
        return Run(commandLine);
    }

    // Queues the message for the loop to fetch and dispatch, unlike Send, which enters the window
    // procedure at once and returns its answer.
    void Post(uint32_t message, WParam wParam = 0, LParam lParam = 0)
    {
        platform.windows.PostWindowMessage({Window(), message, wParam, lParam});
    }

    // For calling the window procedure directly: the services, a window and a ready application.
    void StartWithoutLoop()
    {
        WindowClass windowClass{kClassName, &MainWndProc, nullptr, 0};
        ASSERT_TRUE(platform.windows.RegisterWindowClass(windowClass));
        CreateEngineServices();
        WindowCreateParams params;
        params.className = kClassName;
        // Reads the full-screen flag now, so a test that wants a popup window sets the flag before
        // calling this function.
        params.style = EngineGlobals::mFullScreen ? kWindowStyle_Popup : kWindowStyle_Overlapped;
        params.width = 640;
        params.height = 480;
        WindowHandle window = platform.windows.CreateAppWindow(params);
        ASSERT_NE(window, nullptr);
        EngineGlobals::mApplication = new RecordingApp;
        App()->mWindow = window;
    }

    MessageResult Send(uint32_t message, WParam wParam = 0, LParam lParam = 0)
    {
        return MainWndProc(Window(), message, wParam, lParam);
    }
};

// Command-line splitting.

struct SplitCase {
    // May be null, which has to give no words, just like an empty line.
    const char* commandLine;
    std::vector<std::string> words;
};

// Quotes and commas are ordinary characters here: "two words" in quotes still falls into two
// words, each keeping its quote mark. Runs of separators and those at either end produce no empty
// words.
TEST_F(RunnerTest, SplitsAtBlanksAndTabsOnly)
{
    const SplitCase cases[] = {
        {"one  two three", {"one", "two", "three"}},
        {"one\ttwo three", {"one", "two", "three"}},
        {"\"two words\" x", {"\"two", "words\"", "x"}},
        {"  lead trail  ", {"lead", "trail"}},
        {"-window,-screensize,1024,768", {"-window,-screensize,1024,768"}},
        {"", {}},
        {" \t ", {}},
        {nullptr, {}},
    };
    for (const SplitCase& c : cases) {
        char* arguments[kMaxArguments + 1];
        // Fills the array with non-null garbage, so the null found after the last word must have
        // been written by SplitCommandLine.
        std::memset(arguments, 0xAB, sizeof arguments);
        int count = SplitCommandLine(c.commandLine, arguments);
        std::vector<std::string> words(arguments, arguments + count);
        EXPECT_EQ(words, c.words) << (c.commandLine ? c.commandLine : "(null)");
        EXPECT_EQ(arguments[count], nullptr);
    }
}

TEST_F(RunnerTest, CommandLineIsCutAt999Characters)
{
    std::string longWord(1200, 'x');
    char* arguments[kMaxArguments + 1];
    ASSERT_EQ(SplitCommandLine(longWord.c_str(), arguments), 1);
    EXPECT_EQ(std::strlen(arguments[0]), 999u);

    // The cut applies to the raw line before splitting, blanks included: 995 blanks leave room for
    // 4 of the 8 letters, hence "abcd".
    std::string tail = std::string(995, ' ') + "abcdefgh";
    ASSERT_EQ(SplitCommandLine(tail.c_str(), arguments), 1);
    EXPECT_STREQ(arguments[0], "abcd");
}

TEST_F(RunnerTest, WordsBeyondTheNineteenthAreIgnored)
{
    std::string line;
    for (int i = 1; i <= 25; ++i)
        line += "w" + std::to_string(i) + " ";
    // One slot more than the word limit, because the list ends with a null pointer. With 25 words
    // given, w19 lands in slot 18 and slot 19 holds the null.
    char* arguments[kMaxArguments + 1];
    ASSERT_EQ(SplitCommandLine(line.c_str(), arguments), kMaxArguments);
    EXPECT_STREQ(arguments[0], "w1");
    EXPECT_STREQ(arguments[18], "w19");
    EXPECT_EQ(arguments[19], nullptr);
}

TEST_F(RunnerTest, FactoryReceivesTheArguments)
{
    RunScripted(
        [&](int poll) {
            if (poll == 0)
                platform.windows.PostQuitMessage(0);
        },
        "-map m1\t-noai");
    EXPECT_EQ(gArguments, (std::vector<std::string>{"-map", "m1", "-noai"}));
}

// Cursor clamping.

struct ClampCase {
    // The screen may differ in size from the 800x600 client area. The last field tells whether the
    // system cursor must also be moved to the corrected point.
    int screenWidth, screenHeight;
    WindowPoint in;
    WindowPoint out;
    bool moved;
};

// On the 640x480 screen points are first scaled up to the client area: 600 * 800 / 640 = 750, and
// 639 gives 798.75, cut to 798. On the larger screen they are not scaled. Both axes are then held
// to 0..800 and 0..600, the upper limits included. Passing an upper limit moves the system cursor;
// going below zero corrects only the returned point.
TEST_F(RunnerTest, ClampCursorFullScreen)
{
    const ClampCase cases[] = {
        {640, 480, {600, 400}, {750, 500}, false},
        {640, 480, {639, 479}, {798, 598}, false},
        {640, 480, {700, 500}, {800, 600}, true},
        {1024, 768, {900, 700}, {800, 600}, true},
        {1024, 768, {300, 700}, {300, 600}, true},
        {1024, 768, {-5, 10}, {0, 10}, false},
        {1024, 768, {800, 600}, {800, 600}, false},
        {640, 480, {-8, -1}, {0, 0}, false},
    };
    EngineGlobals::mFullScreen = 1;
    EngineGlobals::mClientWidth = 800;
    EngineGlobals::mClientHeight = 600;
    for (const ClampCase& c : cases) {
        platform.windows.screen = {c.screenWidth, c.screenHeight};
        // Each case checks the number of moves, so those of the case before must be gone.
        platform.input.cursorMoves.clear();
        WindowPoint point = c.in;
        ClampCursor(nullptr, &point);
        EXPECT_EQ(PointText(point), PointText(c.out)) << PointText(c.in) << " on " << c.screenWidth;
        ASSERT_EQ(platform.input.cursorMoves.size(), c.moved ? 1u : 0u) << PointText(c.in);
        if (c.moved) {
            EXPECT_EQ(PointText(platform.input.cursorMoves[0]), PointText(c.out));
        }
    }
}

// The client origin is subtracted and nothing else happens: 2000 - 100 = 1900 and 40 - 50 = -10.
// Points outside the client area, even negative ones, pass through unchanged and the system cursor
// stays put.
TEST_F(RunnerTest, ClampCursorWindowedGivesClientCoordinatesOnly)
{
    StartWithoutLoop();
    platform.windows.Find(Window())->clientOrigin = {100, 50};
    WindowPoint point{2000, 40};
    ClampCursor(Window(), &point);
    EXPECT_EQ(PointText(point), "1900,-10");
    EXPECT_TRUE(platform.input.cursorMoves.empty());
}

// Keyboard-layout remapping.

struct RemapCase {
    // One code can map differently for a key-down and for a character message, hence two expected
    // results.
    uint16_t language;
    int code;
    int keyDown;
    int character;
};

// German 0xBF is the row where the two results differ: 0xC0 as a key, 0xD7 as a character. 0xC0 is
// itself a mapped code, so the mapping must be applied once; a second pass would turn it into
// 0xF6. Codes or languages without an entry come back unchanged.
TEST_F(RunnerTest, LayoutRemapping)
{
    const RemapCase cases[] = {
        {kKeyboardLanguage_German, 0xBA, 0xFC, 0xFC},  {kKeyboardLanguage_German, 0xBF, 0xC0, 0xD7},
        {kKeyboardLanguage_German, 0xC0, 0xF6, 0xF6},  {kKeyboardLanguage_German, 0xDB, 0xDF, 0xDF},
        {kKeyboardLanguage_German, 0xDE, 0xE4, 0xE4},  {kKeyboardLanguage_German, 0xDD, 0xDD, 0xDD},
        {kKeyboardLanguage_Spanish, 0xBF, 0xC7, 0xC7}, {kKeyboardLanguage_Spanish, 0xDD, 0xA1, 0xA1},
        {kKeyboardLanguage_French, 0xDC, 0x6A, 0x6A},  {kKeyboardLanguage_French, 0xDF, 0xE3, 0xE3},
        {kKeyboardLanguage_Italian, 0xDE, 0xE0, 0xE0}, {kKeyboardLanguage_Italian, 0xBA, 0xE8, 0xE8},
        {kKeyboardLanguage_UnitedStates, 0xBF, 0xBF, 0xBF}, {0x0411, 0xBA, 0xBA, 0xBA},
        {kKeyboardLanguage_German, 'A', 'A', 'A'},
    };
    for (const RemapCase& c : cases) {
        EXPECT_EQ(RemapLayoutCode(c.language, c.code, false), c.keyDown) << Hex(c.language) << " " << Hex(c.code);
        EXPECT_EQ(RemapLayoutCode(c.language, c.code, true), c.character) << Hex(c.language) << " " << Hex(c.code);
    }
}

// A remapped key goes down as C0 but comes up as BF, so code that pairs presses with releases
// cannot match them by code on such a layout.
TEST_F(RunnerTest, WindowProcedureRemapsKeyDownAndCharacterButNotKeyUp)
{
    StartWithoutLoop();
    platform.input.language = kKeyboardLanguage_German;
    Send(kWindowMessage_KeyDown, 0xBF, 0x00350001);
    Send(kWindowMessage_Char, 0xBF, 0x00350001);
    Send(kWindowMessage_KeyUp, 0xBF, 0xC0350001);
    EXPECT_EQ(gLog, (std::vector<std::string>{"keydown C0 350001", "char D7", "keyup BF"}));
}

// The window procedure.

TEST_F(RunnerTest, F10ArrivesAsPlainKeyOtherSystemKeysAsSystemKeys)
{
    StartWithoutLoop();
    EXPECT_EQ(Send(kWindowMessage_SysKeyDown, kVirtualKey_F10, 0x00440001), 1);
    EXPECT_EQ(Send(kWindowMessage_SysKeyUp, kVirtualKey_F10, 0xC0440001), 1);
    EXPECT_EQ(Send(kWindowMessage_SysKeyDown, 'X', 0x202D0001), 0);
    EXPECT_EQ(Send(kWindowMessage_SysChar, 'x', 0x202D0001), 0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"keydown 79 440001", "keyup 79", "syskeydown 58", "syschar 78"}));
}

// The default procedure turns Alt+F4 into a close message, which comes back to the window
// procedure while Send is still running. That is why the application is already gone when Send
// returns.
TEST_F(RunnerTest, UnhandledAltF4ClosesThroughTheDefaultProcedure)
{
    StartWithoutLoop();
    App()->sysKeyAnswer = 0;
    Send(kWindowMessage_SysKeyDown, kVirtualKey_F4, 0x203E0001);
    // Close ran: the exit screen, the application deleted, the window destroyed.
    EXPECT_NE(IndexOf("videomode 800x600 0 0"), -1);
    EXPECT_EQ(Count("destroyed"), 1);
    EXPECT_EQ(EngineGlobals::mApplication, nullptr);
    EXPECT_FALSE(platform.windows.IsWindow(Window()));
}

// The answer 1 stops the key before the default procedure, so no close message arises and the
// application survives.
TEST_F(RunnerTest, HandledSystemKeyDoesNotReachTheDefaultProcedure)
{
    StartWithoutLoop();
    App()->sysKeyAnswer = 1;
    Send(kWindowMessage_SysKeyDown, kVirtualKey_F4, 0x203E0001);
    EXPECT_NE(EngineGlobals::mApplication, nullptr);
}

// While active, (600, 400) on a 640x480 screen becomes (750, 500). Once inactive, (-3, 400)
// arrives as sent, without scaling or clamping, and keeps its sign through the packing. The double
// click and the move message leave no line; the logged mouse position comes from the cursor read
// in each frame.
TEST_F(RunnerTest, ButtonPointsAreClampedWhileActive)
{
    EngineGlobals::mFullScreen = 1;
    EngineGlobals::mClientWidth = 800;
    EngineGlobals::mClientHeight = 600;
    platform.windows.screen = {640, 480};
    StartWithoutLoop();
    Send(kWindowMessage_LButtonDown, kMouseKey_LButton, PackPoint(600, 400));
    App()->mActive = 0;
    Send(kWindowMessage_RButtonUp, 0, PackPoint(-3, 400));
    Send(kWindowMessage_LButtonDoubleClick, 0, PackPoint(1, 1));
    Send(kWindowMessage_MouseMove, 0, PackPoint(1, 1));
    EXPECT_EQ(gLog, (std::vector<std::string>{"ldown 750,500", "rup -3,400"}));
}

// The message's first argument says whether the program gains (1) or loses (0) activation; the
// active flag and the window's minimised state must change together.
TEST_F(RunnerTest, DeactivationMinimisesAndActivationRestores)
{
    StartWithoutLoop();
    Send(kWindowMessage_ActivateApp, 0);
    EXPECT_EQ(App()->mActive, 0);
    EXPECT_TRUE(platform.windows.Find(Window())->minimized);
    Send(kWindowMessage_ActivateApp, 1);
    EXPECT_EQ(App()->mActive, 1);
    EXPECT_FALSE(platform.windows.Find(Window())->minimized);
}

// The default procedure answers kHitTest_Left for (1, 200), which would let the user drag the
// edge. The window procedure turns such answers into a plain border, which cannot be dragged, so
// the size stays fixed. Caption and client answers pass through.
TEST_F(RunnerTest, SizingBordersAnswerAsPlainBorderWhenWindowed)
{
    StartWithoutLoop();
    // The fake's window: outer (0, 0)-(640, 480), client from (4, 23).
    EXPECT_EQ(Send(kWindowMessage_NcHitTest, 0, PackPoint(1, 200)), kHitTest_Border);
    EXPECT_EQ(Send(kWindowMessage_NcHitTest, 0, PackPoint(639, 479)), kHitTest_Border);
    EXPECT_EQ(Send(kWindowMessage_NcHitTest, 0, PackPoint(100, 10)), kHitTest_Caption);
    EXPECT_EQ(Send(kWindowMessage_NcHitTest, 0, PackPoint(100, 100)), kHitTest_Client);
    EXPECT_EQ(platform.windows.DefaultWindowProcedure(Window(), kWindowMessage_NcHitTest, 0, PackPoint(1, 200)),
              kHitTest_Left);
}

TEST_F(RunnerTest, ScreenSaverIsSwallowedPaintIsValidatedFullScreen)
{
    EngineGlobals::mFullScreen = 1;
    StartWithoutLoop();
    EXPECT_EQ(Send(kWindowMessage_Paint), 1);
    EXPECT_EQ(Send(kWindowMessage_EraseBackground), 1);
    EXPECT_EQ(platform.windows.Find(Window())->validateCount, 2);
    // The system uses the low four bits of a system command itself. The added 2 checks that the
    // procedure masks them before comparing.
    EXPECT_EQ(Send(kWindowMessage_SysCommand, kSysCommand_ScreenSave | 2), 0);
    EXPECT_EQ(Send(kWindowMessage_SysCommand, kSysCommand_MonitorPower), 0);
    EXPECT_NE(EngineGlobals::mApplication, nullptr);
}

// A null display object is what marks the application as not ready, even though it exists. Keys
// then leave no log line, and close takes the system's path without the exit screen.
TEST_F(RunnerTest, MessagesBeforeTheApplicationIsReadyGoToTheDefaultProcedure)
{
    StartWithoutLoop();
    App()->mDirectDraw->Release();
    App()->mDirectDraw = nullptr;
    Send(kWindowMessage_KeyDown, 'A', 1);
    EXPECT_TRUE(gLog.empty());
    Send(kWindowMessage_Close);
    // The system's close destroyed the window; the destroy message posted the quit message.
    EXPECT_FALSE(platform.windows.IsWindow(Window()));
    WindowMessage message;
    ASSERT_TRUE(platform.windows.PeekMessage(message));
    EXPECT_EQ(message.message, kWindowMessage_Quit);
}

// The exception leaves Send only after cleanup: the application is deleted and the window
// destroyed by the time the caller sees it.
TEST_F(RunnerTest, ExceptionInAHandlerShutsDownAndPropagates)
{
    StartWithoutLoop();
    App()->onKeyDown = [](int) { throw std::runtime_error("handler failed"); };
    EXPECT_THROW(Send(kWindowMessage_KeyDown, 'A', 1), std::runtime_error);
    EXPECT_EQ(EngineGlobals::mApplication, nullptr);
    EXPECT_EQ(Count("destroyed"), 1);
    EXPECT_FALSE(platform.windows.IsWindow(Window()));
    ShutdownApplication();  // a second call finds nothing to do
    EXPECT_EQ(Count("destroyed"), 1);
}

// Start-up and the window.

TEST_F(RunnerTest, WindowedWindowIsCentredWithItsFrame)
{
    RunScripted([&](int pass) {
        if (pass == 0)
            platform.windows.PostQuitMessage(0);
    });
    const auto& window = *platform.windows.Windows().front();
    EXPECT_EQ(window.params.className, kClassName);
    EXPECT_EQ(window.params.title, "Trov3Demo");
    EXPECT_EQ(window.params.style, kWindowStyle_Overlapped);
    EXPECT_EQ(window.params.width, 648);
    EXPECT_EQ(window.params.height, 507);
    EXPECT_EQ(window.params.x, 512 - 324);
    EXPECT_EQ(window.params.y, 384 - 253);
    EXPECT_EQ(window.clientWidth, 640);
    EXPECT_EQ(window.clientHeight, 480);
    EXPECT_EQ(EngineGlobals::mWindowWidth, 648);
    EXPECT_EQ(EngineGlobals::mWindowHeight, 507);
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(window.focusCount, 1);
    EXPECT_FALSE(window.topmost);
    EXPECT_STREQ(EngineGlobals::mWindowTitle, "Trov3Demo");
}

// With a screen no wider than the client area, no frame is added to the size: the outer window is
// 640x480, not 648x507, and the system picks the position.
TEST_F(RunnerTest, WindowOnANarrowScreenTakesTheClientSizeAtTheDefaultPlace)
{
    platform.windows.screen = {640, 480};
    RunScripted([&](int pass) {
        if (pass == 0)
            platform.windows.PostQuitMessage(0);
    });
    const auto& window = *platform.windows.Windows().front();
    EXPECT_TRUE(window.params.useDefaultPosition);
    EXPECT_EQ(window.params.width, 640);
    EXPECT_EQ(window.params.height, 480);
}

// The size comes from the screen, 1280x1024, and not from the 640x480 client size in the globals.
TEST_F(RunnerTest, FullScreenWindowCoversTheScreenOnTop)
{
    EngineGlobals::mFullScreen = 1;
    platform.windows.screen = {1280, 1024};
    RunScripted([&](int pass) {
        if (pass == 0)
            platform.windows.PostQuitMessage(0);
    });
    const auto& window = *platform.windows.Windows().front();
    EXPECT_EQ(window.params.style, kWindowStyle_Popup | kWindowStyle_Topmost);
    EXPECT_EQ(window.params.x, 0);
    EXPECT_EQ(window.params.y, 0);
    EXPECT_EQ(window.params.width, 1280);
    EXPECT_EQ(window.params.height, 1024);
    EXPECT_EQ(EngineGlobals::mWindowWidth, 1280);
    EXPECT_EQ(window.topmostCount, 1);
}

// A 150-letter title keeps one character less than the buffer size, since the last place holds the
// terminator.
TEST_F(RunnerTest, LongTitleIsCutToTheLoadBuffer)
{
    SetStringResource(kTitleId, std::string(150, 't').c_str());
    RunScripted([&](int pass) {
        if (pass == 0)
            platform.windows.PostQuitMessage(0);
    });
    EXPECT_EQ(std::strlen(EngineGlobals::mWindowTitle), static_cast<size_t>(kTitleLoadSize - 1));
}

// An application that had been created would leave at least "destroyed" in the log, so an empty
// log shows that the factory was not reached.
TEST_F(RunnerTest, NoWindowEndsWithZeroBeforeAnyApplication)
{
    platform.windows.failWindowCreation = true;
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(RunApplication(nullptr, nullptr, "", 0, &CreateRecordingApp, 0, 0, kTitleId, 0, ""), 0);
    EXPECT_TRUE(gLog.empty());
}

TEST_F(RunnerTest, StartUpOrderAndShutdownOrder)
{
    // These checks run at the moment of creation, so they prove that the services were there
    // before the application. Index 0 means that nothing was registered ahead of it.
    gConfigure = [](RecordingApp& app) {
        EXPECT_NE(EngineGlobals::mObjectRegistry, nullptr);
        EXPECT_NE(EngineGlobals::mSystemInfo, nullptr);
        EXPECT_EQ(app.mIndex, 0);  // registered by its constructor
    };
    RunScripted([&](int pass) {
        if (pass == 0)
            platform.windows.PostQuitMessage(0);
    });
    EXPECT_EQ(gLog.front(), "init");
    EXPECT_LT(IndexOf("videomode 800x600 0 0"), IndexOf("destroyed"));
    EXPECT_EQ(EngineGlobals::mApplication, nullptr);
    EXPECT_EQ(EngineGlobals::mObjectRegistry, nullptr);
}

// The loop.

TEST_F(RunnerTest, FrameRunsMouseMoveTickThenDelivery)
{
    Receiver* receiver = nullptr;
    gConfigure = [&](RecordingApp& app) {
        receiver = new Receiver;
        app.onTick = [&] { EngineGlobals::mObjectRegistry->PostMessage(new UIEvent(*receiver, 7)); };
    };
    platform.input.cursor = {300, 200};
    RunScripted([&](int pass) {
        if (pass == 1)
            platform.windows.PostQuitMessage(0);
    });
    // The test owns the receiver and frees it only after the run, since deliveries use it until
    // then.
    delete receiver;
    // Client origin of the fake window: (188 + 4, 131 + 4 + 19).
    std::vector<std::string> twoFrames{"mouse 108,46", "tick", "deliver 7", "mouse 108,46", "tick", "deliver 7"};
    // One "init" line and three lines for each of two frames make seven; the comparison below
    // skips the first.
    ASSERT_GE(gLog.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(gLog.begin() + 1, gLog.begin() + 7), twoFrames);
    EXPECT_EQ(EngineGlobals::mFrameCounter, 4u);
    EXPECT_EQ(EngineGlobals::mPrevFrame, 3u);
}

TEST_F(RunnerTest, QuitStillLetsItsPassRunTheFrame)
{
    RunScripted([&](int pass) {
        if (pass == 0)
            platform.windows.PostQuitMessage(0);
    });
    EXPECT_EQ(Count("tick"), 1);
    EXPECT_LT(IndexOf("tick"), IndexOf("videomode 800x600 0 0"));
}

// Polls 1 and 2 each supply a key, which is dispatched although no frame runs; the event from poll
// 0 stays queued. Poll 3 finds three lines, "init" and two keys, then lifts the pause and posts
// quit. That pass still runs its frame, with the cursor at (0, 0) giving -192,-154, and delivers
// the event.
TEST_F(RunnerTest, NoFrameWhileTheDisplayIsPaused)
{
    Receiver* receiver = nullptr;
    gConfigure = [&](RecordingApp&) { receiver = new Receiver; };
    int keysWhilePaused = 0;
    RunScripted([&](int poll) {
        switch (poll) {
        case 0:
            App()->mPauseCount = 1;
            EngineGlobals::mObjectRegistry->PostMessage(new UIEvent(*receiver, 5));
            break;
        case 1:
        case 2:
            Post(kWindowMessage_KeyDown, 'K', 1);  // still drained and dispatched
            break;
        case 3:
            keysWhilePaused = Count("keydown 4B 1");
            EXPECT_TRUE(gLog.size() == 3u) << "only init and the keys so far";
            App()->mPauseCount = 0;
            platform.windows.PostQuitMessage(0);
            break;
        default:
            break;
        }
    });
    delete receiver;
    EXPECT_EQ(keysWhilePaused, 2);
    EXPECT_EQ(Count("tick"), 1);
    EXPECT_EQ(Count("mouse -192,-154"), 1);
    EXPECT_LT(IndexOf("tick"), IndexOf("deliver 5"));
}

// Once inactive, the loop waits for a message instead of polling. The first wait supplies an event
// and a key: the key is dispatched, the event is held. The second wait records the tick count and
// reactivates the window. The first frame then ticks, which posts quit, and delivers the held
// event.
TEST_F(RunnerTest, InactiveApplicationWaitsAndRunsNoFrame)
{
    Receiver* receiver = nullptr;
    // Starts at -1, so a second wait that did not happen cannot pass for a count of zero.
    int ticksWhileInactive = -1;
    gConfigure = [&](RecordingApp& app) {
        receiver = new Receiver;
        app.onTick = [] { GetWindowSystem().PostQuitMessage(0); };
    };
    platform.windows.onWait = [&] {
        if (platform.windows.waitCount == 1) {
            EngineGlobals::mObjectRegistry->PostMessage(new UIEvent(*receiver, 9));
            Post(kWindowMessage_KeyDown, 'W', 1);
        } else {
            ticksWhileInactive = Count("tick");
            Post(kWindowMessage_ActivateApp, 1);
        }
    };
    RunScripted([&](int poll) {
        if (poll == 0)
            Post(kWindowMessage_ActivateApp, 0);
    });
    delete receiver;
    EXPECT_EQ(platform.windows.waitCount, 2);
    EXPECT_EQ(ticksWhileInactive, 0);
    EXPECT_EQ(platform.windows.Find(Window())->minimizeCount, 1);
    // What was posted while inactive is delivered by the first frame after activation.
    EXPECT_LT(IndexOf("keydown 57 1"), IndexOf("tick"));
    EXPECT_LT(IndexOf("tick"), IndexOf("deliver 9"));
}

// With quit already fetched, a wait would have no further message to wake it and the program would
// hang, so the loop must test for quit before waiting.
TEST_F(RunnerTest, QuitWhileInactiveDoesNotWait)
{
    RunScripted([&](int pass) {
        if (pass == 0) {
            Post(kWindowMessage_ActivateApp, 0);
            platform.windows.PostQuitMessage(0);
        }
    });
    EXPECT_EQ(platform.windows.waitCount, 0);
    EXPECT_EQ(Count("tick"), 0);
    EXPECT_EQ(Count("destroyed"), 1);
}

TEST_F(RunnerTest, CloseRunsTheExitScreenThenEnds)
{
    int polls = 0;
    int pollsAtFirstSleep = -1;
    uint32_t closedAt = 0;
    // Saves the number of looks made when the exit screen first sleeps. A value of 1 means that
    // the close message came from the first look and no other look came in between.
    platform.clock.onSleep = [&](uint32_t) {
        if (pollsAtFirstSleep < 0)
            pollsAtFirstSleep = polls;
    };
    int pollsAfterSplash = 0;
    EXPECT_EQ(RunScripted([&](int poll) {
                  polls = poll + 1;
                  if (poll == 0) {
                      closedAt = platform.clock.now;
                      Post(kWindowMessage_Close);
                  } else if (pollsAfterSplash == 0) {
                      pollsAfterSplash = poll;
                  }
              }),
              0);
    EXPECT_EQ(Count("destroyed"), 1);
    // A single line shows that ending the loop does not run the exit screen a second time after
    // close has already done so.
    EXPECT_EQ(Count("videomode 800x600 0 0"), 1);
    EXPECT_EQ(platform.clock.now - closedAt, kSplashMinMs + kSplashMaxExtraMs);
    EXPECT_TRUE(platform.windows.Find(Window())->destroyed);
    EXPECT_EQ(EngineGlobals::mObjectRegistry, nullptr);
    // Nothing was pumped while the exit screen waited.
    EXPECT_EQ(pollsAtFirstSleep, 1);
    EXPECT_EQ(pollsAfterSplash, 1);
}

// The throw starts in a handler called through message dispatch, passes through the loop, and
// leaves RunApplication only after the shutdown.
TEST_F(RunnerTest, ExceptionFromTheLoopShutsDownAndPropagates)
{
    gConfigure = [](RecordingApp& app) { app.onKeyDown = [](int) { throw std::runtime_error("bad key"); }; };
    EXPECT_THROW(RunScripted([&](int pass) {
                     if (pass == 0)
                         Post(kWindowMessage_KeyDown, 'B', 1);
                 }),
                 std::runtime_error);
    EXPECT_EQ(Count("destroyed"), 1);
    EXPECT_EQ(EngineGlobals::mApplication, nullptr);
    EXPECT_TRUE(platform.windows.Find(Window())->destroyed);
}

// The exit screen.

struct SplashCase {
    // Shown when a case fails, since the loop runs all of them inside one test.
    const char* name;
    uint32_t start;
    int key;           // 0: none
    uint32_t pressAt;  // ms after the start
    uint32_t lasts;
};

// A key or mouse button ends the screen only once five seconds have passed: Enter at 4 s still
// gives 5000, Escape at 12 s gives 12000. Other keys are ignored and 35000 is the limit. The
// wrapping cases start 4096 ms before the 32-bit clock returns to zero, so elapsed time must be
// the unsigned difference from the start.
TEST_F(RunnerTest, ExitScreenLastsFiveToThirtyFiveSeconds)
{
    const SplashCase cases[] = {
        {"no key", 1000, 0, 0, 35000},
        {"space held from the start", 1000, kVirtualKey_Space, 0, 5000},
        {"escape at 12 s", 1000, kVirtualKey_Escape, 12000, 12000},
        {"enter at 4 s", 1000, kVirtualKey_Return, 4000, 5000},
        {"right button at 20 s", 1000, kVirtualKey_RButton, 20000, 20000},
        {"left button", 1000, kVirtualKey_LButton, 0, 5000},
        {"middle button", 1000, kVirtualKey_MButton, 0, 5000},
        {"other key", 1000, 'A', 0, 35000},
        {"timer wraps", 0xFFFFF000u, 0, 0, 35000},
        {"timer wraps, space at 9 s", 0xFFFFF000u, kVirtualKey_Space, 9000, 9000},
    };
    StartWithoutLoop();
    for (const SplashCase& c : cases) {
        platform.clock.now = c.start;
        // Fresh input releases the key that the previous case left held, which would otherwise end
        // the next screen early.
        platform.input = FakeInput();
        platform.clock.onSleep = [&](uint32_t now) {
            if (c.key && now - c.start >= c.pressAt)
                platform.input.SetKeyHeld(c.key, true);
        };
        // The sleep hook runs only once the screen is already waiting, so a key meant to be held
        // from the start is set beforehand.
        if (c.key && c.pressAt == 0)
            platform.input.SetKeyHeld(c.key, true);
        gLog.clear();
        ExitSplash();
        EXPECT_EQ(platform.clock.now - c.start, c.lasts) << c.name;
        EXPECT_EQ(gLog, (std::vector<std::string>{"videomode 800x600 0 0"})) << c.name;
    }
}

// Without an application, or with one in its error state, the function returns at once: the clock
// does not advance and no mode is set.
TEST_F(RunnerTest, ExitScreenNeedsAnApplicationOutOfError)
{
    ExitSplash();
    EXPECT_EQ(platform.clock.now, 0u);
    StartWithoutLoop();
    App()->mInError = 1;
    ExitSplash();
    EXPECT_EQ(platform.clock.now, 0u);
    EXPECT_TRUE(gLog.empty());
    App()->mInError = 0;
}

} // namespace
