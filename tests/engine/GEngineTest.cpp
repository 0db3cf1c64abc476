/*
 * Checks the engine's own behaviour on a fake platform: start values, the frame tail, display
 * pauses around message boxes, fatal file errors, the display mode list and window placement.
 * Tests on the fixture get a new EngineStub published in EngineGlobals, call the engine and read
 * the effect from its fields, from the stub's mCalls list or from what the fakes recorded. The
 * registry has to be in place before the engine is built and is withdrawn after the engine is
 * deleted. Tests about pauses call MakeReady first, because without a display object a message box
 * is shown with no pause at all.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"
#include "engine/FileManager.h"
#include "engine/GEngine.h"
#include "engine/ObjectRegistry.h"
#include "engine/UIEvent.h"
#include "platform/FakePlatform.h"
#include "support/EngineStub.h"
#include "support/FatalCapture.h"

namespace {

using Calls = std::vector<std::string>;

MessageResult IgnoreMessages(WindowHandle, uint32_t, WParam, LParam) { return 0; }

// Owns the engine through the EngineGlobals pointer rather than through mApplication, which is
// only a shortcut for the tests. A test may therefore delete the engine itself, as long as the
// global ends up null.
class GEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The engine's constructor enters it in this registry, so the pointer has to be set first.
        EngineGlobals::mObjectRegistry = &mRegistry;
        mApplication = new EngineStub;
        EngineGlobals::mApplication = mApplication;
    }
    void TearDown() override
    {
        // Deletes through the global: when a test has already destroyed the engine the global is
        // null, and deleting null does nothing. Using mApplication here would delete it twice.
        delete EngineGlobals::mApplication;
        EngineGlobals::mApplication = nullptr;
        EngineGlobals::mObjectRegistry = nullptr;
        // One test switches to full screen. The flag is process-wide, so it is put back for the
        // tests that follow.
        EngineGlobals::mFullScreen = 0;
    }

    // Opens a window on the fake window system with the given outer rectangle. The class is
    // registered on each call, so a test needs no set-up of its own.
    WindowHandle CreateWindow(int x, int y, int width, int height)
    {
        WindowSystem& windows = GetWindowSystem();
        windows.RegisterWindowClass(WindowClass{"GEngineTest", &IgnoreMessages, nullptr, 0});
        WindowCreateParams params;
        params.className = "GEngineTest";
        params.x = x;
        params.y = y;
        params.width = width;
        params.height = height;
        return windows.CreateAppWindow(params);
    }

    // A display device and a window, as the display set-up leaves them.
    void MakeReady()
    {
        // The window comes first because the display object is created for it.
        mApplication->mWindow = CreateWindow(0, 0, 640, 480);
        mApplication->mDirectDraw = mPlatform.display.CreateObject(nullptr, mApplication->mWindow);
    }

    // Built before the registry and destroyed after it, so the fakes outlive the other members.
    FakePlatform mPlatform;
    ObjectRegistry mRegistry;
    EngineStub* mApplication = nullptr;
};

TEST_F(GEngineTest, StartsWithTheEngineDefaults)
{
    EXPECT_EQ(mApplication->mDebugFlags, 1u);
    EXPECT_EQ(mApplication->mTextureMode, 3);
    EXPECT_EQ(mApplication->mRasterizerChoice, GEngine::kRasterizer_Best);
    EXPECT_EQ(mApplication->mActive, 1);
    EXPECT_EQ(mApplication->mInError, 0);
    EXPECT_EQ(mApplication->mPauseCount, 0);
    EXPECT_EQ(mApplication->mVideoModeKind, GEngine::kVideoMode_None);
    EXPECT_EQ(mApplication->mLightmapCacheSize, 2097152u);
    EXPECT_EQ(mApplication->mMultiTexture, 1);
    EXPECT_EQ(mApplication->mMirrors, 1);
    EXPECT_EQ(mApplication->mDebugLineStrip, 1);
    EXPECT_EQ(mApplication->mCycleRate, 1.0f);
    EXPECT_EQ(mApplication->mDisplayModes.GetGrowBy(), GEngine::kDisplayModeGrowBy);
    // A new engine has neither window nor display object, so it cannot be ready yet.
    EXPECT_FALSE(mApplication->IsReady());
    // Registered like every receiver of posted messages.
    EXPECT_EQ(mRegistry.GetObject(mApplication->mIndex), mApplication);
}

TEST_F(GEngineTest, TheEnginesOwnOperations)
{
    // The fake clock stands still until a test sets it, which makes the expected time exact.
    mPlatform.clock.now = 4321;
    EXPECT_EQ(mApplication->GetTime(), 4321u);
    EXPECT_EQ(mApplication->OnWindowMessage(kWindowMessage_KeyDown, 65, 0), 0);
    // CaptureFatal runs the call and hands back the text of the fatal error, so the test can carry
    // on after it.
    EXPECT_EQ(CaptureFatal([&] { mApplication->OnOutOfMemory(); }), "Out of memory");
    mApplication->OnLoadProgress(1, 2);
    mApplication->SpawnEntity(0, nullptr, 1, 0);
    // None of the calls above leaves a trace in the stub's list.
    EXPECT_TRUE(mApplication->mCalls.empty());
}

TEST_F(GEngineTest, FrameTailTicksWithTheTimerTimeThenDeliversPostedMessages)
{
    mPlatform.clock.now = 1234;
    // Posted before the frame tail runs, yet expected after the tick: posting only queues the
    // event, and delivery waits for FrameTail. The event is not deleted here.
    mRegistry.PostMessage(new UIEvent(*mApplication, 7));
    mApplication->FrameTail();
    EXPECT_EQ(mApplication->mCalls, (Calls{"Tick 1234", "Message 7"}));
    // Delivery empties the queue, so message 7 would not arrive a second time in the next frame.
    EXPECT_EQ(mRegistry.GetQueueCount(), 0);
}

TEST_F(GEngineTest, InitKeepsTheWindowAndEndsWithOnInit)
{
    WindowHandle window = CreateWindow(0, 0, 640, 480);
    mApplication->Init(window, nullptr);
    EXPECT_EQ(mApplication->mWindow, window);
    EXPECT_EQ(mApplication->mCalls, Calls{"OnInit"});
    // Init also creates the sound manager, although this test chooses no rasteriser.
    EXPECT_NE(mApplication->mSoundManager, nullptr);
}

TEST_F(GEngineTest, EachMessageBoxPausesAndResumesTheDisplay)
{
    MakeReady();
    std::vector<int> pauseCounts;
    std::vector<int> cursorCounts;
    // Runs while a box is open, the only moment when the pause can be observed; after MessageBoxf
    // returns the count is back to 0.
    mPlatform.messageBoxes.onShow = [&](const FakeMessageBoxes::Box&) {
        pauseCounts.push_back(mApplication->mPauseCount);
        cursorCounts.push_back(mPlatform.input.cursorCount);
    };
    MessageBoxf("first");
    MessageBoxf("second %d", 2);
    EXPECT_EQ(mApplication->mCalls, (Calls{"OnDisplayPaused", "OnDisplayResumed", "OnDisplayPaused", "OnDisplayResumed"}));
    // Both boxes see a count of 1, so the first pause was fully undone before the second began.
    EXPECT_EQ(pauseCounts, (std::vector<int>{1, 1}));
    // The system draws the mouse pointer while its display count is 0 or more, so it has to be at
    // least 0 for the user to answer the box. Afterwards it is below 0 and the pointer is hidden
    // again.
    for (int count : cursorCounts)
        EXPECT_GE(count, 0);
    EXPECT_LT(mPlatform.input.cursorCount, 0);
    EXPECT_EQ(mApplication->mPauseCount, 0);
    ASSERT_EQ(mPlatform.messageBoxes.boxes.size(), 2u);
    EXPECT_EQ(mPlatform.messageBoxes.boxes[1].text, "second 2");
    // The box belongs to the engine's window.
    EXPECT_EQ(mPlatform.messageBoxes.boxes[1].owner, mApplication->mWindow);
}

TEST_F(GEngineTest, NestedPausesResumeOnlyWhenTheLastEnds)
{
    MakeReady();
    mApplication->PauseDisplay();
    mApplication->PauseDisplay();
    // The count goes from 2 to 1, so the display stays paused and OnDisplayResumed is not called
    // yet.
    mApplication->ResumeDisplay();
    EXPECT_EQ(mApplication->mCalls, Calls{"OnDisplayPaused"});
    EXPECT_EQ(mApplication->mPauseCount, 1);
    mApplication->ResumeDisplay();
    // One resume more than there were pauses: the count stays at 0 instead of going negative, and
    // the application is not told twice.
    mApplication->ResumeDisplay();
    EXPECT_EQ(mApplication->mCalls, (Calls{"OnDisplayPaused", "OnDisplayResumed"}));
    EXPECT_EQ(mApplication->mPauseCount, 0);
}

TEST_F(GEngineTest, AfterAFatalErrorPausesNoLongerReachTheApplication)
{
    MakeReady();
    // Set by hand to get the state after a fatal error without raising one.
    mApplication->mInError = 1;
    mApplication->PauseDisplay();
    // The pointer is still shown, since the error text has to be answered; only the calls to the
    // application are left out.
    EXPECT_GE(mPlatform.input.cursorCount, 0);
    mApplication->ResumeDisplay();
    EXPECT_TRUE(mApplication->mCalls.empty());
    EXPECT_EQ(mApplication->mPauseCount, 0);
}

TEST_F(GEngineTest, WithoutADisplayTheBoxIsShownWithoutAPause)
{
    // No MakeReady here, so there is no display object to pause.
    MessageBoxf("plain");
    EXPECT_EQ(mPlatform.messageBoxes.boxes.size(), 1u);
    EXPECT_TRUE(mApplication->mCalls.empty());
}

// A file source that knows one name, ammo.dat, and opens nothing. It reports its own destruction
// through the caller's flag, which shows who owns it.
class NamedSource : public FileManager {
public:
    explicit NamedSource(bool* deleted) : mDeleted(deleted) {}
    ~NamedSource() override { *mDeleted = true; }
    MemoryStream* Open(const char*) override { return nullptr; }
    Stream* OpenRaw(const char*, uint32_t*, uint32_t*, bool) override { return nullptr; }
    // Writes the full path only for the known name. For other names path is left untouched and the
    // caller has to use the name it asked for.
    bool Exists(const char* name, char* path, int pathSize) override
    {
        if (std::strcmp(name, "ammo.dat") != 0)
            return false;
        std::snprintf(path, static_cast<std::size_t>(pathSize), "data/tables/%s", name);
        return true;
    }
    // Belongs to the test and must outlive the source, because the destructor writes to it.
    bool* mDeleted;
};

TEST_F(GEngineTest, FileErrorsNameTheFile)
{
    bool deleted = false;
    auto* files = new FileManagerList;
    files->Add(new NamedSource(&deleted));
    // Hands the list to the engine and also publishes it in EngineGlobals.
    mApplication->SetFileSystem(files);
    EXPECT_EQ(EngineGlobals::mFileManagers, files);

    // ErrorOpening gives the name as it was passed in.
    EXPECT_EQ(CaptureFatal([&] { mApplication->ErrorOpening("map.scn"); }), "Error opening map.scn");
    // ErrorReading asks the sources for the path first: ammo.dat is found and reported as
    // data/tables/ammo.dat, while guns.dat is unknown and keeps its bare name.
    EXPECT_EQ(CaptureFatal([&] { mApplication->ErrorReading("ammo.dat"); }), "Error reading data/tables/ammo.dat");
    EXPECT_EQ(CaptureFatal([&] { mApplication->ErrorReading("guns.dat"); }), "Error reading guns.dat");

    // The engine owns the list from here on.
    delete mApplication;
    // The flag was set through two steps of ownership: the engine deletes the list and the list
    // deletes its source. The globals are cleared on the way, which TearDown relies on.
    EXPECT_TRUE(deleted);
    EXPECT_EQ(EngineGlobals::mFileManagers, nullptr);
    EXPECT_EQ(EngineGlobals::mApplication, nullptr);
}

TEST_F(GEngineTest, ResourceReportsDumpAndNoteMissingFiles)
{
    std::string dump = (std::filesystem::temp_directory_path() / "trov-gengine-dump.txt").string();
    mApplication->DumpResources(dump.c_str());
    EXPECT_TRUE(std::filesystem::exists(dump));
    std::filesystem::remove(dump);
    // A dump that succeeds is silent; only a file that cannot be opened brings up a box.
    EXPECT_TRUE(mPlatform.messageBoxes.boxes.empty());

    mApplication->DumpResources("/nonexistent-folder/dump.txt");
    ASSERT_EQ(mPlatform.messageBoxes.boxes.size(), 1u);
    EXPECT_EQ(mPlatform.messageBoxes.boxes[0].text, "Cannot open /nonexistent-folder/dump.txt");

    EXPECT_EQ(mApplication->mResourceMissing, 0);
    mApplication->ReportNotFound("texture", "wall");
    // The flag stays set after the report, so missing resources can be noticed later.
    EXPECT_EQ(mApplication->mResourceMissing, 1);
}

TEST_F(GEngineTest, DisplayModesAndAdapterNames)
{
    mApplication->AddDisplayMode(640, 480, DisplayMode::kAdapter_Primary, 1);
    mApplication->AddDisplayMode(1600, 1200, DisplayMode::kAdapter_Secondary, 0);
    ASSERT_EQ(mApplication->mDisplayModes.GetCount(), 2);
    const DisplayMode* mode = mApplication->mDisplayModes.Get(1);
    EXPECT_EQ(mode->mWidth, 1600);
    EXPECT_EQ(mode->mHeight, 1200);
    // AddDisplayMode takes no colour depth; the entry gets 16 bits.
    EXPECT_EQ(mode->mBitsPerPixel, 16);
    EXPECT_EQ(mode->mIs3D, 0);
    EXPECT_EQ(mode->mAdapter, DisplayMode::kAdapter_Secondary);

    EXPECT_TRUE(mApplication->HasDisplayMode(640, 480, 1, GEngine::kRasterizer_Primary));
    // The software rasteriser is answered from the primary adapter's modes, as no entry was added
    // for it.
    EXPECT_TRUE(mApplication->HasDisplayMode(640, 480, 1, GEngine::kRasterizer_Software));
    EXPECT_FALSE(mApplication->HasDisplayMode(640, 480, 0, GEngine::kRasterizer_Secondary));
    EXPECT_TRUE(mApplication->HasDisplayMode(1600, 1200, 0, GEngine::kRasterizer_Secondary));
    // Size and adapter match the second entry, but that entry was added without 3D, so the answer
    // is no.
    EXPECT_FALSE(mApplication->HasDisplayMode(1600, 1200, 1, GEngine::kRasterizer_Secondary));

    char name[] = "Primary Display Driver";
    mApplication->SetPrimaryAdapterName(name);
    // Changing the caller's buffer must not change the stored name, which proves that the engine
    // keeps a copy.
    name[0] = 'X';
    EXPECT_STREQ(mApplication->mPrimaryAdapterName, "Primary Display Driver");
    // Null clears the name instead of being copied.
    mApplication->SetPrimaryAdapterName(nullptr);
    EXPECT_EQ(mApplication->mPrimaryAdapterName, nullptr);
    mApplication->SetSecondaryAdapterName("3D card");
    EXPECT_STREQ(mApplication->mSecondaryAdapterName, "3D card");
}

// A window rectangle as the user drags it, and the one the engine should turn it into.
struct DragCase {
    WindowRect proposed;
    WindowRect kept;
};

TEST_F(GEngineTest, ADraggedWindowStaysOnTheScreen)
{
    // With this screen the fourth case overshoots by 116 to the right and 112 below, so it moves
    // from 500, 400 to 384, 288 at the same size. In the last case the left edge is first pushed
    // from -10 to 0, which puts the right edge at 1100; pulling that back to 1024 leaves the left
    // edge at -76.
    mPlatform.windows.screen = {1024, 768};
    const DragCase cases[] = {
        {{100, 100, 740, 580}, {100, 100, 740, 580}},
        {{-30, 50, 610, 530}, {0, 50, 640, 530}},
        {{20, -10, 660, 470}, {20, 0, 660, 480}},
        {{500, 400, 1140, 880}, {384, 288, 1024, 768}},
        // Wider than the screen: the right edge wins.
        {{-10, 0, 1090, 480}, {-76, 0, 1024, 480}},
    };
    for (const DragCase& c : cases) {
        WindowRect rect = c.proposed;
        mApplication->KeepWindowOnScreen(&rect);
        EXPECT_EQ(rect.left, c.kept.left);
        EXPECT_EQ(rect.top, c.kept.top);
        EXPECT_EQ(rect.right, c.kept.right);
        EXPECT_EQ(rect.bottom, c.kept.bottom);
    }
}

TEST_F(GEngineTest, FullScreenADragKeepsTheWindowWhereItIs)
{
    EngineGlobals::mFullScreen = 1;
    mApplication->mWindow = CreateWindow(0, 0, 800, 600);
    // Already moved by 50 in both directions; the engine overwrites it with the window's present
    // rectangle.
    WindowRect rect{50, 50, 850, 650};
    mApplication->KeepWindowOnScreen(&rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 800);
    EXPECT_EQ(rect.bottom, 600);
}

TEST_F(GEngineTest, AMovedWindowUpdatesTheClientRectangleAndOrigin)
{
    mApplication->mWindow = CreateWindow(100, 80, 648, 507);
    FakeWindowSystem::FakeWindow* window = mPlatform.windows.Find(mApplication->mWindow);
    ASSERT_NE(window, nullptr);
    // The client area is smaller than the outer window and starts inside it, so using the outer
    // rectangle by mistake would fail the checks.
    window->clientOrigin = {104, 103};
    window->clientWidth = 640;
    window->clientHeight = 480;
    mApplication->OnWindowMoved();
    // The client rectangle is relative to its own corner, so right and bottom equal its width and
    // height. Its place on the screen is kept apart in mClientOrigin.
    EXPECT_EQ(mApplication->mClientRect.right, 640);
    EXPECT_EQ(mApplication->mClientRect.bottom, 480);
    EXPECT_EQ(mApplication->mClientOrigin.x, 104);
    EXPECT_EQ(mApplication->mClientOrigin.y, 103);
}

TEST(EngineGlobals, StartValues)
{
    // These values are process-wide and no fixture resets them, so a test that ran earlier in the
    // same process and changed one would make this fail. The frame counter starts one ahead of the
    // previous frame, so the two differ from the beginning.
    EXPECT_EQ(EngineGlobals::mFrameCounter, 2u);
    EXPECT_EQ(EngineGlobals::mPrevFrame, 1u);
    EXPECT_EQ(EngineGlobals::mVisitStamp, 1u);
    EXPECT_EQ(EngineGlobals::mClientWidth, 640);
    EXPECT_EQ(EngineGlobals::mClientHeight, 480);
}

}  // namespace
