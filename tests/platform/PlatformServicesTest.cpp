/*
 * Exercises the small platform services: ending the process, time, string and icon resources,
 * keyboard and cursor, message boxes and windows. A test that needs to control a service creates a
 * FakePlatform first, and the global accessors then lead to its fakes; the remaining tests use the
 * services without it. Those that would need a real pointer, a click or a visible window skip
 * themselves unless SDL runs headless.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Clock.h"
#include "platform/FakePlatform.h"
#include "platform/Input.h"
#include "platform/MessageBox.h"
#include "platform/ModuleResources.h"
#include "platform/Process.h"
#include "platform/SdlVideo.h"
#include "platform/WindowSystem.h"
#include "platform/VirtualKeys.h"

namespace {

struct ExitCalled {
    int code;
};

// Throwing leaves EndProcess without ending the test program and carries the exit code to the
// catch block.
void ThrowExit(int code) { throw ExitCalled{code}; }

TEST(ProcessTest, EndProcessGoesThroughTheHook)
{
    EndProcessHook previous = SetEndProcessHook(&ThrowExit);
    try {
        EndProcess(3);
        FAIL() << "EndProcess returned";
    } catch (const ExitCalled& exit) {
        EXPECT_EQ(exit.code, 3);
    }
    // Setting a hook returns the one it replaces, so this both restores the old hook and proves
    // that ThrowExit was installed.
    EXPECT_EQ(SetEndProcessHook(previous), &ThrowExit);
}

TEST(ClockTest, FakeClockAdvancesBySleepingAndWraps)
{
    FakePlatform platform;
    // Sleeping 0x20 from here passes the end of 32 bits and arrives at 0x10. The unsigned
    // difference is still 0x20, which is why callers should subtract times and not compare them.
    platform.clock.now = 0xFFFFFFF0u;
    GetClock().Sleep(0x20);
    EXPECT_EQ(GetClock().GetTime(), 0x10u);
    EXPECT_EQ(GetClock().GetTickCount(), 0x11u) << "the tick counter creeps one ahead at every read";
    EXPECT_EQ(GetClock().GetTickCount(), 0x12u);
    EXPECT_EQ(GetClock().GetTime() - 0xFFFFFFF0u, 0x20u);
    EXPECT_EQ(platform.clock.totalSlept, 0x20u);
}

TEST(ClockTest, SystemClockNeverRunsBackwards)
{
    uint32_t first = GetClock().GetTime();
    GetClock().Sleep(2);
    uint32_t second = GetClock().GetTime();
    EXPECT_GE(second - first, 2u);
    // A step backwards would wrap to a huge unsigned difference and pass the check above, so the
    // upper bound is needed too.
    EXPECT_LT(second - first, 0x80000000u);
}

TEST(ModuleResourcesTest, StringsAreCopiedCutAndTerminated)
{
    SetStringResource(77, "Trov3Demo");
    // Filled beforehand, so the empty result for the missing string 78 shows that a terminator was
    // written.
    char buffer[16] = "garbage";
    EXPECT_EQ(LoadStringResource(77, buffer, sizeof buffer), 9);
    EXPECT_STREQ(buffer, "Trov3Demo");
    // The size includes the terminator: 5 bytes hold 4 characters.
    EXPECT_EQ(LoadStringResource(77, buffer, 5), 4);
    EXPECT_STREQ(buffer, "Trov");
    EXPECT_EQ(LoadStringResource(78, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(LoadStringResource(77, buffer, 0), 0);
    EXPECT_NE(LoadIconResource(0), nullptr);
    EXPECT_EQ(LoadIconResource(223), nullptr);
    EXPECT_EQ(LoadAcceleratorResource(5), nullptr);
}

TEST(InputTest, KeyboardLanguageTexts)
{
    struct Case {
        const char* text;
        uint16_t language;
    };
    // The text is read as hexadecimal, with or without 0x, and must be a number to its end. Zero
    // and values beyond 16 bits, such as 10000, fall back to United States.
    const Case cases[] = {
        {nullptr, kKeyboardLanguage_UnitedStates}, {"", kKeyboardLanguage_UnitedStates},
        {"0407", kKeyboardLanguage_German},        {"40c", kKeyboardLanguage_French},
        {"0x0410", kKeyboardLanguage_Italian},     {"zz", kKeyboardLanguage_UnitedStates},
        {"0407x", kKeyboardLanguage_UnitedStates}, {"0", kKeyboardLanguage_UnitedStates},
        {"10000", kKeyboardLanguage_UnitedStates},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseKeyboardLanguage(c.text), c.language) << (c.text ? c.text : "(null)");
}

TEST(InputTest, FakeInputHoldsKeysAndCountsTheCursor)
{
    FakePlatform platform;
    InputSystem& input = GetInput();
    EXPECT_EQ(input.GetAsyncKeyState(kVirtualKey_Space), 0);
    platform.input.SetKeyHeld(kVirtualKey_Space, true);
    // The top bit of the 16-bit state means that the key is down now.
    EXPECT_TRUE(input.GetAsyncKeyState(kVirtualKey_Space) & 0x8000);
    // ShowCursor keeps a count: hiding takes it from 0 to -1 and showing brings it back.
    EXPECT_EQ(input.ShowCursor(false), -1);
    EXPECT_EQ(input.ShowCursor(true), 0);
    input.SetCursorPos(5, 6);
    EXPECT_EQ(input.GetCursorPos().x, 5);
    ASSERT_EQ(platform.input.cursorMoves.size(), 1u);
}

TEST(InputTest, HeadlessTheCursorStaysWhereItWasPut)
{
    if (!SdlVideoIsHeadless())
        GTEST_SKIP() << "runs headless only (SDL_VIDEODRIVER=offscreen)";
    // A mouse look puts the cursor back every frame and reads its way from there: with no
    // pointer to move, the point put must be the point read, or the look would spin.
    InputSystem& input = GetInput();
    const WindowPoint points[] = {{400, 300}, {123, 45}, {0, 0}, {400, 300}};
    for (const WindowPoint& p : points) {
        input.SetCursorPos(p.x, p.y);
        EXPECT_EQ(input.GetCursorPos().x, p.x);
        EXPECT_EQ(input.GetCursorPos().y, p.y);
    }
}

TEST(MessageBoxTest, FakeCapturesTheBoxes)
{
    FakePlatform platform;
    GetMessageBoxes().Show(nullptr, "Lost server connection", "");
    ASSERT_EQ(platform.messageBoxes.boxes.size(), 1u);
    EXPECT_EQ(platform.messageBoxes.boxes[0].text, "Lost server connection");
    EXPECT_EQ(platform.messageBoxes.boxes[0].caption, "");
}

TEST(MessageBoxTest, HeadlessBoxWritesTheTextToStandardError)
{
    if (!SdlVideoIsHeadless())
        GTEST_SKIP() << "a display exists: the box would wait for a click (run with SDL_VIDEODRIVER=offscreen)";
    testing::internal::CaptureStderr();
    GetMessageBoxes().Show(nullptr, "Map 'x' not found", "");
    // An empty caption adds nothing to the output, just the text and a line end.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Map 'x' not found\n");
}

// The window procedure is a plain function without an object, so it counts in a global.
int gDestroyed = 0;

MessageResult CountDestroy(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    if (message == kWindowMessage_Destroy)
        ++gDestroyed;
    return GetWindowSystem().DefaultWindowProcedure(window, message, wParam, lParam);
}

TEST(SdlWindowSystemTest, WindowHasTheRequestedClientSizeAndIsDestroyed)
{
    if (!SdlVideoIsHeadless())
        GTEST_SKIP() << "runs headless only (SDL_VIDEODRIVER=offscreen)";
    WindowSystem& windows = GetWindowSystem();
    ASSERT_TRUE(windows.RegisterWindowClass({"SdlTest", &CountDestroy, nullptr, 0}));
    WindowCreateParams params;
    params.className = "SdlTest";
    params.title = "SdlTest";
    params.x = 10;
    params.y = 20;
    params.width = 320;
    params.height = 200;
    WindowHandle window = windows.CreateAppWindow(params);
    if (!window)
        GTEST_SKIP() << "SDL cannot create a window with this video driver";
    windows.ShowWindowNormal(window);
    WindowRect client = windows.GetClientRect(window);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 200);
    EXPECT_GT(windows.GetScreenSize().width, 0);
    WindowMessage message;
    // Handles what creating and showing the window queued, until nothing is left.
    while (windows.PeekMessage(message))
        windows.DispatchMessage(message);
    windows.DestroyWindow(window);
    // The destroy message reaches the procedure during DestroyWindow itself; no message is
    // dispatched after it.
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_FALSE(windows.IsWindow(window));
}

} // namespace
