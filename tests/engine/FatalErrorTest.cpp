/*
 * Follows a fatal error to its end without ending the test process. FatalErrorf shows its text in
 * a fake message box, deletes the global application and ends the process, which arrives here as a
 * ProcessEnded exception that EndCodeOf turns into an exit code. MessageBoxf is the milder
 * sibling: it shows its text and returns, leaving the application alive.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"
#include "platform/FakePlatform.h"
#include "support/EndProcessCapture.h"
#include "support/EngineStub.h"

namespace {

class DyingEngine : public EngineStub {
public:
    // The counter belongs to the fixture, so it can still be read after the engine is deleted.
    explicit DyingEngine(int* deaths) : mDeaths(deaths) {}
    ~DyingEngine() override { ++*mDeaths; }
    int* mDeaths;
};

class FatalErrorTest : public ::testing::Test {
protected:
    // Allocated with new because a fatal error deletes the application. TearDown then deletes a
    // null pointer, which does nothing.
    void SetUp() override { EngineGlobals::mApplication = new DyingEngine(&mDeaths); }
    void TearDown() override
    {
        delete EngineGlobals::mApplication;
        EngineGlobals::mApplication = nullptr;
    }

    // Runs the action and returns the exit code it ended with, or -1.
    int EndCodeOf(void (*action)())
    {
        try {
            action();
        } catch (const ProcessEnded& ended) {
            return ended.exitCode;
        }
        return -1;
    }

    FakePlatform mPlatform;
    EndProcessCapture mEnd;
    int mDeaths = 0;
};

TEST_F(FatalErrorTest, ShowsItsTextOnceDeletesTheApplicationAndEndsWithCode1)
{
    EXPECT_EQ(EndCodeOf([] { FatalErrorf("Map '%s' not found", "warehouse"); }), 1);
    ASSERT_EQ(mPlatform.messageBoxes.boxes.size(), 1u);
    EXPECT_EQ(mPlatform.messageBoxes.boxes[0].text, "Map 'warehouse' not found");
    EXPECT_EQ(mPlatform.messageBoxes.boxes[0].caption, "");
    EXPECT_EQ(mDeaths, 1);
    EXPECT_EQ(EngineGlobals::mApplication, nullptr);
    EXPECT_EQ(mEnd.codes, std::vector<int>{1});
}

TEST_F(FatalErrorTest, AFatalErrorDuringTheFirstOnesBoxShowsNoSecondBox)
{
    // The callback runs while the first box is showing, so the second error is nested inside the
    // first.
    mPlatform.messageBoxes.onShow = [](const FakeMessageBoxes::Box&) { FatalErrorf("second"); };
    EXPECT_EQ(EndCodeOf([] { FatalErrorf("first"); }), 1);
    ASSERT_EQ(mPlatform.messageBoxes.boxes.size(), 1u);
    EXPECT_EQ(mPlatform.messageBoxes.boxes[0].text, "first");
    EXPECT_EQ(mDeaths, 1);
    // The second one ends the process at once; the first one would have ended it the same way.
    EXPECT_EQ(mEnd.codes, (std::vector<int>{1, 1}));
}

TEST_F(FatalErrorTest, WithoutAnApplicationTheTextIsShownAndTheCodeIs1)
{
    // Kept aside and put back, so that TearDown still deletes it.
    GEngine* application = EngineGlobals::mApplication;
    EngineGlobals::mApplication = nullptr;
    EXPECT_EQ(EndCodeOf([] { FatalErrorf("too early"); }), 1);
    ASSERT_EQ(mPlatform.messageBoxes.boxes.size(), 1u);
    EXPECT_EQ(mPlatform.messageBoxes.boxes[0].text, "too early");
    EngineGlobals::mApplication = application;
    EXPECT_EQ(mDeaths, 0);
}

TEST_F(FatalErrorTest, LongTextsAreCutToTheBuffer)
{
    // Static, because a lambda passed as a plain function pointer cannot capture a local. The
    // shown text is one character shorter than the buffer, which leaves room for the terminating
    // zero.
    static const std::string longText(kFatalTextSize + 100, 'x');
    EXPECT_EQ(EndCodeOf([] { FatalErrorf("%s", longText.c_str()); }), 1);
    ASSERT_EQ(mPlatform.messageBoxes.boxes.size(), 1u);
    EXPECT_EQ(mPlatform.messageBoxes.boxes[0].text, std::string(kFatalTextSize - 1, 'x'));
}

TEST_F(FatalErrorTest, TheEngineReportsOutOfMemoryAsAFatalError)
{
    EXPECT_EQ(EndCodeOf([] { EngineGlobals::mApplication->OnOutOfMemory(); }), 1);
    ASSERT_EQ(mPlatform.messageBoxes.boxes.size(), 1u);
    EXPECT_EQ(mPlatform.messageBoxes.boxes[0].text, "Out of memory");
}

TEST_F(FatalErrorTest, MessageBoxfShowsTheTextAndReturns)
{
    MessageBoxf("Lost server connection %d", 3);
    ASSERT_EQ(mPlatform.messageBoxes.boxes.size(), 1u);
    EXPECT_EQ(mPlatform.messageBoxes.boxes[0].text, "Lost server connection 3");
    EXPECT_EQ(mDeaths, 0);
    EXPECT_TRUE(mEnd.codes.empty());

    GEngine* application = EngineGlobals::mApplication;
    EngineGlobals::mApplication = nullptr;
    // Unlike FatalErrorf, this shows nothing without an application; the count below stays at the
    // one earlier box.
    MessageBoxf("nobody sees this");
    EngineGlobals::mApplication = application;
    EXPECT_EQ(mPlatform.messageBoxes.boxes.size(), 1u);
}

}  // namespace
