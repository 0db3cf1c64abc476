// The navigation map's cancellation check on a fake window system: only a waiting key press is
// taken, and only Escape asks the question.

#include <gtest/gtest.h>

#include "ai/navigation/CubeCellMap.h"
#include "platform/FakePlatform.h"

namespace {

// Posts window messages by hand to CubeCellMap::AskCancelBuild and checks both its answer and what
// it leaves in the queue. The fixture registers a window class whose procedure returns 0 and opens
// a window of it, which gives the messages a target. Key presses go to that window, and the fake
// message boxes supply the yes or no and record the questions. A true answer means the build goes
// on, false that it is cancelled.
MessageResult Ignore(WindowHandle, uint32_t, WParam, LParam) { return 0; }

class AskCancelBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform.windows.RegisterWindowClass({"CcmCancelTest", &Ignore, nullptr, 0}));
        WindowCreateParams params;
        params.className = "CcmCancelTest";
        window = platform.windows.CreateAppWindow(params);
    }
    void Key(WParam key) { platform.windows.PostWindowMessage({window, kWindowMessage_KeyDown, key, 0}); }

    FakePlatform platform;
    WindowHandle window = nullptr;
};

TEST_F(AskCancelBuild, EscapeAsksAndOnlyYesCancels)
{
    const struct {
        bool answer;
        bool goesOn;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        // The fake adds up the questions asked, so they are cleared for each case; the size check
        // then shows that one Escape asks exactly once.
        platform.messageBoxes.asked.clear();
        platform.messageBoxes.answer = c.answer;
        Key(CubeCellMap::kEscapeKey);
        EXPECT_EQ(CubeCellMap::AskCancelBuild("Cube Initialization - %d of %d", 3, 10), c.goesOn);
        ASSERT_EQ(platform.messageBoxes.asked.size(), 1u);
        EXPECT_EQ(platform.messageBoxes.asked[0].text, "Cancel .ccm file creation?");
        EXPECT_EQ(platform.messageBoxes.asked[0].caption, "Create .ccm file");
    }
    WindowMessage left;
    EXPECT_FALSE(platform.windows.PeekMessage(left)) << "the key press was taken";
}

TEST_F(AskCancelBuild, AnotherKeyIsDroppedTheNextStaysAndOtherMessagesAreLeft)
{
    platform.messageBoxes.answer = true;
    EXPECT_TRUE(CubeCellMap::AskCancelBuild("Movement Transitions", 0, 0)) << "nothing waiting";
    // This character message carries Escape's code and is posted first, so the check must choose
    // by the kind of message, not by key code or place in the queue.
    platform.windows.PostWindowMessage({window, kWindowMessage_Char, CubeCellMap::kEscapeKey, 0});
    Key('A');
    Key(CubeCellMap::kEscapeKey);
    EXPECT_TRUE(CubeCellMap::AskCancelBuild("Movement Transitions", 0, 0));
    EXPECT_TRUE(platform.messageBoxes.asked.empty()) << "the A was dropped without a question";
    EXPECT_FALSE(CubeCellMap::AskCancelBuild("Movement Transitions", 0, 0)) << "the Escape waited";
    EXPECT_EQ(platform.messageBoxes.asked.size(), 1u);
    WindowMessage left;
    ASSERT_TRUE(platform.windows.PeekMessage(left));
    EXPECT_EQ(left.message, kWindowMessage_Char);
    EXPECT_FALSE(platform.windows.PeekMessage(left));
}

} // namespace
