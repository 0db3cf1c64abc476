/*
 * Drives a fake window system through its message queue, its default procedure and its coordinate
 * conversions. Posted messages wait in the queue until they are read, while sent ones call the
 * window's procedure at once, and that procedure notes each number in a shared list. The default
 * handling turns a close into the destruction of the window, and the procedure answers the destroy
 * message by posting a quit. Each test starts with a new platform, one window and an empty list.
 */
#include "platform/WindowSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/FakePlatform.h"
#include "platform/VirtualKeys.h"

namespace {

// Message numbers as text, in the order the procedure got them. It lies outside the fixture
// because the procedure is a plain function with no access to it.
std::vector<std::string> gCalls;

MessageResult RecordingProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    // Noted before it is handled, so a close stands ahead of the destroy message that its own
    // handling causes.
    gCalls.push_back(std::to_string(message));
    if (message == kWindowMessage_Destroy)
        GetWindowSystem().PostQuitMessage(3);
    return GetWindowSystem().DefaultWindowProcedure(window, message, wParam, lParam);
}

class WindowSystemTest : public ::testing::Test {
protected:
    // While it exists GetWindowSystem leads to its windows, which is how a quit posted by the
    // procedure ends up in the queue that the tests read.
    FakePlatform platform;
    WindowHandle window = nullptr;

    void SetUp() override
    {
        gCalls.clear();
        ASSERT_TRUE(platform.windows.RegisterWindowClass({"Test", &RecordingProcedure, nullptr, 0}));
        WindowCreateParams params;
        params.className = "Test";
        params.x = 100;
        params.y = 50;
        // The outer size for a 640 x 480 client area: 4 + 640 + 4 = 648 wide, and 4 + 19 + 480 + 4
        // = 507 high with the caption.
        params.width = 648;
        params.height = 507;
        window = platform.windows.CreateAppWindow(params);
        ASSERT_NE(window, nullptr);
    }

    void Post(uint32_t message) { platform.windows.PostWindowMessage({window, message, 0, 0}); }

    // Empties the queue without passing anything to the window's procedure, so the list of calls
    // does not change. A waiting quit is taken as well.
    std::vector<uint32_t> Drain()
    {
        std::vector<uint32_t> codes;
        WindowMessage message;
        while (platform.windows.PeekMessage(message))
            codes.push_back(message.message);
        return codes;
    }
};

TEST_F(WindowSystemTest, ClassesNeedANameAProcedureAndAreRegisteredOnce)
{
    // The name was already taken in SetUp, so the second registration is refused.
    EXPECT_FALSE(platform.windows.RegisterWindowClass({"Test", &RecordingProcedure, nullptr, 0}));
    EXPECT_FALSE(platform.windows.RegisterWindowClass({"", &RecordingProcedure, nullptr, 0}));
    EXPECT_FALSE(platform.windows.RegisterWindowClass({"Other", nullptr, nullptr, 0}));
    WindowCreateParams params;
    params.className = "Unknown";
    params.width = params.height = 10;
    EXPECT_EQ(platform.windows.CreateAppWindow(params), nullptr);
}

TEST_F(WindowSystemTest, QuitComesAfterEveryWaitingMessageAndOnce)
{
    Post(kWindowMessage_Move);
    // Posted between the two messages but read last: a quit is held back until the queue is empty.
    platform.windows.PostQuitMessage(7);
    Post(kWindowMessage_Close);
    WindowMessage message;
    std::vector<uint32_t> codes;
    while (platform.windows.PeekMessage(message))
        codes.push_back(message.message);
    EXPECT_EQ(codes, (std::vector<uint32_t>{kWindowMessage_Move, kWindowMessage_Close, kWindowMessage_Quit}));
    EXPECT_FALSE(platform.windows.PeekMessage(message));
}

TEST_F(WindowSystemTest, QuitCarriesItsCode)
{
    platform.windows.PostQuitMessage(7);
    WindowMessage message;
    ASSERT_TRUE(platform.windows.PeekMessage(message));
    EXPECT_EQ(message.wParam, 7u);
}

TEST_F(WindowSystemTest, CloseThroughTheDefaultProcedureDestroysTheWindow)
{
    Post(kWindowMessage_Move);  // waiting for the window; dropped with it
    platform.windows.SendWindowMessage(window, kWindowMessage_Close, 0, 0);
    // One sent close runs the whole chain before it returns. The list also shows that creating the
    // window sent its procedure nothing.
    EXPECT_EQ(gCalls, (std::vector<std::string>{std::to_string(kWindowMessage_Close),
                                                std::to_string(kWindowMessage_Destroy)}));
    EXPECT_FALSE(platform.windows.IsWindow(window));
    // The fake keeps its record of a destroyed window, so it can still be looked up although it no
    // longer counts as a window.
    EXPECT_TRUE(platform.windows.Find(window)->destroyed);
    EXPECT_EQ(Drain(), std::vector<uint32_t>{kWindowMessage_Quit});
    // A destroyed window neither receives messages nor is destroyed twice.
    EXPECT_EQ(platform.windows.SendWindowMessage(window, kWindowMessage_Close, 0, 0), 0);
    platform.windows.DestroyWindow(window);
    EXPECT_EQ(gCalls.size(), 2u);
}

TEST_F(WindowSystemTest, AltF4AsksToCloseOtherSystemKeysDoNot)
{
    // Bit 29 of the last argument says whether Alt is held. It is clear in 0x003E0001 and set in
    // 0x203E0001, so the same F4 closes the window only in the second case.
    platform.windows.SendWindowMessage(window, kWindowMessage_SysKeyDown, kVirtualKey_F4, 0x003E0001);
    EXPECT_TRUE(platform.windows.IsWindow(window));
    platform.windows.SendWindowMessage(window, kWindowMessage_SysKeyDown, 'X', 0x202D0001);
    EXPECT_TRUE(platform.windows.IsWindow(window));
    platform.windows.SendWindowMessage(window, kWindowMessage_SysKeyDown, kVirtualKey_F4, 0x203E0001);
    EXPECT_EQ(gCalls.back(), std::to_string(kWindowMessage_Destroy));
    EXPECT_FALSE(platform.windows.IsWindow(window));
}

TEST_F(WindowSystemTest, HitTestByPositionOnTheWindow)
{
    // Outer (100, 50)-(748, 557); frame 4, caption 19: client from (104, 73), 640 x 480.
    struct HitCase {
        int x, y;
        MessageResult answer;
    };
    // The points sit on both sides of the borders. The client area ends before x = 744 and y =
    // 553, so (743, 552) is still inside it, while (748, 557) is already outside the window
    // because right and bottom are exclusive.
    const HitCase cases[] = {
        {104, 73, kHitTest_Client},      {743, 552, kHitTest_Client},    {400, 60, kHitTest_Caption},
        {100, 300, kHitTest_Left},       {747, 300, kHitTest_Right},     {400, 50, kHitTest_Top},
        {400, 556, kHitTest_Bottom},     {101, 51, kHitTest_TopLeft},    {746, 51, kHitTest_TopRight},
        {101, 555, kHitTest_BottomLeft}, {747, 556, kHitTest_BottomRight}, {99, 300, kHitTest_Nowhere},
        {748, 557, kHitTest_Nowhere},
    };
    for (const HitCase& c : cases)
        EXPECT_EQ(platform.windows.DefaultWindowProcedure(window, kWindowMessage_NcHitTest, 0, PackPoint(c.x, c.y)),
                  c.answer)
            << c.x << "," << c.y;
}

TEST_F(WindowSystemTest, WaitReturnsAtOnceWhenSomethingIsWaiting)
{
    Post(kWindowMessage_Move);
    platform.windows.WaitMessage();
    EXPECT_EQ(platform.windows.waitCount, 0);
    Drain();
    // Stands for a message that arrives during the wait. It runs only when the queue is empty, and
    // the count rises with it.
    platform.windows.onWait = [&] { Post(kWindowMessage_Close); };
    platform.windows.WaitMessage();
    EXPECT_EQ(platform.windows.waitCount, 1);
    EXPECT_EQ(Drain(), std::vector<uint32_t>{kWindowMessage_Close});
    // A pending quit counts as something waiting, so the next wait returns at once and the count
    // stays at 1.
    platform.windows.PostQuitMessage(0);
    platform.windows.WaitMessage();
    EXPECT_EQ(platform.windows.waitCount, 1);
}

TEST_F(WindowSystemTest, ClientAndScreenCoordinates)
{
    // The client area begins at (104, 73) on the screen, so 104 + 10 = 114 and 73 + 20 = 93.
    WindowPoint screen = platform.windows.ClientToScreen(window, {10, 20});
    EXPECT_EQ(screen.x, 114);
    EXPECT_EQ(screen.y, 93);
    // A point left of and above the client area gives negative coordinates; they are not cut to 0.
    WindowPoint client = platform.windows.ScreenToClient(window, {0, 0});
    EXPECT_EQ(client.x, -104);
    EXPECT_EQ(client.y, -73);
    WindowRect rect = platform.windows.GetClientRect(window);
    EXPECT_EQ(rect.right, 640);
    EXPECT_EQ(rect.bottom, 480);
}

TEST(PackedPointTest, SignedSixteenBitHalves)
{
    // -1 is stored as 0xFFFF and must come back as -1, not 65535, or points left of or above the
    // main screen would be lost.
    EXPECT_EQ(PointX(PackPoint(-1, 5)), -1);
    EXPECT_EQ(PointY(PackPoint(-1, 5)), 5);
    EXPECT_EQ(PointY(PackPoint(3, -32768)), -32768);
    // The x value is the low half and y the high half.
    EXPECT_EQ(static_cast<uint32_t>(PackPoint(0x1234, 0x5678)), 0x56781234u);
    // Only the low 16 bits of each coordinate are kept.
    EXPECT_EQ(PointX(PackPoint(0x10005, 0)), 5);
}

} // namespace
