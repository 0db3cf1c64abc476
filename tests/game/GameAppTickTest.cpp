/*
 * Checks what one GameApp frame does: the game-time step, pausing, cache trimming, window order,
 * key routing, the viewport and the trace statistics. TickAfter moves the fake clock on by some
 * milliseconds and runs one tick, so elapsed times are exact. RecordingWindow objects append to a
 * shared log, whose exact contents prove both the order of calls and who was asked. These windows
 * live on the stack, so a test takes them out of the app's list before they go out of scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/Resource.h"
#include "game/Console.h"
#include "game/GameApp.h"
#include "game/GameAppFixture.h"
#include "objects/Client.h"
#include "ui/hud/HUD.h"

namespace {

// A window that writes down its updates, draws and the input it is offered.
class RecordingWindow : public UIWindow {
public:
    // The log is borrowed, not owned, and has to outlive the window. With takesInput set, the
    // window claims whatever input it is offered.
    RecordingWindow(std::vector<std::string>* log, std::string name, bool takesInput = false)
        : mLog(log), mName(std::move(name)), mTakesInput(takesInput)
    {
    }
    void Update() override { mLog->push_back("update " + mName); }
    void Draw() override { mLog->push_back("draw " + mName); }
    int OnKeyDown(int key, int) override { return Offer("keydown", key); }
    int OnKeyUp(int key, int) override { return Offer("keyup", key); }
    int OnChar(int code, int) override { return Offer("char", code); }
    int OnLButtonDown(WindowPoint point) override { return Offer("lbutton", point.x); }

private:
    // Logs the offer even when the window declines it. Returning 1 claims the event and ends its
    // way through the list; 0 lets it go on to later windows and, for keys, to the binding.
    int Offer(const char* what, int value)
    {
        mLog->push_back(mName + " " + what + " " + std::to_string(value));
        return mTakesInput ? 1 : 0;
    }

    std::vector<std::string>* mLog;
    std::string mName;
    bool mTakesInput;
};

// Reports 1000 bytes while loaded and none otherwise, so a memory limit of 0 makes a loaded one
// count as over the limit.
class CachedSprite : public Resource {
public:
    CachedSprite() : Resource("cached") {}
    const char* TypeName() const override { return "sprite"; }
    uint32_t MemoryUsage(uint32_t*) const override { return IsLoaded() ? 1000 : 0; }
};

using GameAppTick = GameAppFixture;

struct StepCase {
    float divisor;
    uint32_t elapsed;
    float step;
};

TEST_F(GameAppTick, GameTimeAdvancesByTheClampedStepOverTheDivisor)
{
    // The elapsed time is cut to 0.1 s first and divided afterwards: 250 ms with divisor 4 gives
    // 0.1 / 4 = 0.025, not 0.0625. A divisor below 1 speeds time up, so 20 ms at 0.5 gives 0.04. A
    // divisor of 0 gives a zero step instead of a division by zero.
    const StepCase cases[] = {
        {1.0f, 40, 0.04f}, {1.0f, 250, 0.1f}, {4.0f, 250, 0.025f}, {0.5f, 20, 0.04f}, {0.0f, 50, 0.0f},
    };
    for (const StepCase& c : cases) {
        app->mTimeDivisor = c.divisor;
        // The game time is static and keeps running from row to row, so the checks compare
        // differences.
        float before = GameApp::mGameTime;
        TickAfter(c.elapsed);
        EXPECT_NEAR(GameApp::mFrameStep, c.step, 1e-6f) << c.divisor << " " << c.elapsed;
        EXPECT_NEAR(GameApp::mGameTime - before, c.step, 1e-6f);
        EXPECT_EQ(GameApp::mPrevGameTime, before);
        // The full real time is taken over even when the step was cut, so the lost part is not
        // made up in the next tick.
        EXPECT_EQ(app->mLastTickTime, platform.clock.now);
    }
}

TEST_F(GameAppTick, PausesNestAndTheFirstTickAfterMeasuresFromTheLastUnpausedOne)
{
    TickAfter(10);
    uint32_t lastUnpaused = platform.clock.now;
    app->Pause();
    app->Pause();
    TickAfter(30);
    float frozen = GameApp::mGameTime;
    // Undoes one of the two pauses, so the next tick is still a paused one and must leave both the
    // game time and mLastTickTime alone.
    app->Resume();
    TickAfter(30);
    EXPECT_EQ(GameApp::mFrameStep, 0.0f);
    EXPECT_EQ(GameApp::mGameTime, frozen);
    EXPECT_EQ(app->mLastTickTime, lastUnpaused);
    app->Resume();
    TickAfter(30);
    EXPECT_NEAR(GameApp::mFrameStep, 0.09f, 1e-6f) << "three ticks of 30 ms since the last unpaused one";
    // An unbalanced resume does not freeze the game time.
    app->Resume();
    TickAfter(20);
    EXPECT_EQ(app->mGamePauseCount, 0);
    EXPECT_NEAR(GameApp::mFrameStep, 0.02f, 1e-6f);
}

TEST_F(GameAppTick, CachesAreTrimmedAfterAGapOfMoreThanFiveSeconds)
{
    auto* sprite = new CachedSprite;
    app->mSprites.AddNew(sprite);
    sprite->Load();
    // Moves the frame counter far enough that the sprite no longer counts as recently used;
    // otherwise trimming would spare it.
    EngineGlobals::mFrameCounter += 2 * ResourceManager::kTrimSpareFrames;
    app->mSpriteMemLimit2D = 0;
    // The limit is exclusive: exactly 5000 ms does not trim.
    TickAfter(5000);
    EXPECT_TRUE(sprite->IsLoaded()) << "5000 ms is no gap yet";
    app->Pause();
    TickAfter(4000);
    EXPECT_TRUE(sprite->IsLoaded());
    // The app is still paused, and paused ticks do not move mLastTickTime, so the gap adds up:
    // 4000 + 2000 = 6000 ms, which is over the limit.
    TickAfter(2000);
    EXPECT_FALSE(sprite->IsLoaded()) << "6000 ms since the last unpaused tick";
}

TEST_F(GameAppTick, WindowsUpdateInListOrderAndDrawInReverse)
{
    RecordingWindow first(&log, "first");
    RecordingWindow second(&log, "second");
    app->mWindows.RemoveWindow(app->mConsole);
    int slot = app->AddWindow(&first);
    app->AddWindow(&second);
    EXPECT_EQ(slot, 2) << "the console's empty slot is reused";
    TickAfter(10);
    // Drawing runs backwards so that the window in the lowest slot is painted last and ends up on
    // top.
    EXPECT_EQ(log, (std::vector<std::string>{"update first", "update second", "draw second", "draw first"}));
    app->mWindows.RemoveWindow(&first);
    app->mWindows.RemoveWindow(&second);
    // Puts the console back, since the test took it out to free its slot.
    app->mWindows.AddWindow(app->mConsole);
}

TEST_F(GameAppTick, KeysNoWindowTakesRunTheirBinding)
{
    RecordingWindow watcher(&log, "watcher");
    app->AddWindow(&watcher);
    app->mConsole->SetKeyBinding('7', 1, "set pressed down");
    app->mConsole->SetKeyBinding('7', 0, "set pressed up");
    // The keypad code is turned into the plain digit before any window sees it, so the log shows
    // 55, the code of '7', and the binding made for '7' runs.
    app->OnKeyDown(103, 0); // keypad 7
    EXPECT_STREQ(app->mConsole->GetVariable("pressed", ""), "down");
    app->OnKeyUp('7', 0);
    EXPECT_STREQ(app->mConsole->GetVariable("pressed", ""), "up");
    EXPECT_EQ(log, (std::vector<std::string>{"watcher keydown 55", "watcher keyup 55"}));

    RecordingWindow taker(&log, "taker", true);
    // Slot 0 is asked first. The taker claims the key, so the binding does not run and the
    // variable keeps its "up".
    app->mWindows.SetAt(0, &taker); // in front of everything
    app->OnKeyDown('7', 0);
    EXPECT_STREQ(app->mConsole->GetVariable("pressed", ""), "up") << "the window took the key";
    app->mWindows.SetAt(0, app->mCursor);

    {
        // During a game the HUD, a window of the list, takes the keys and runs their bindings
        // while it is shown; a key that no window takes then runs nothing.
        Client client;
        app->OnKeyDown('7', 0);
        EXPECT_STREQ(app->mConsole->GetVariable("pressed", ""), "down") << "no HUD yet";
        // Sets the variable back to "up", so that the next "down" can only come from the shown
        // HUD.
        app->OnKeyUp('7', 0);
        HUD hud(nullptr);
        hud.Show();
        app->AddWindow(&hud);
        client.mHud = &hud;
        app->OnKeyDown('7', 0);
        EXPECT_STREQ(app->mConsole->GetVariable("pressed", ""), "down");
        hud.Hide();
        app->OnKeyUp('7', 0);
        EXPECT_STREQ(app->mConsole->GetVariable("pressed", ""), "down") << "a hidden HUD runs nothing";
        app->mWindows.RemoveWindow(&hud);
        // The HUD is declared after the client and so destroyed before it; the client must not
        // keep a pointer to it.
        client.mHud = nullptr;
    }
    log.clear();
    app->OnChar('a', 0);
    app->OnLButtonDown(WindowPoint{12, 3});
    EXPECT_EQ(log, (std::vector<std::string>{"watcher char 97", "watcher lbutton 12"}));
    app->mWindows.RemoveWindow(&watcher);
}

struct ViewCase {
    int viewSize;
    bool console;
    WindowRect view;
};

TEST_F(GameAppTick, ViewIsCentredAndKeptAboveTheConsole)
{
    EngineGlobals::mClientWidth = 800;
    EngineGlobals::mClientHeight = 600;
    // The view is the given percentage of the client area, centred: 50 gives 400 by 300 at 200,
    // 150. The console starts at y 400 and cuts the bottom from 450 to 400 without moving the top.
    // At 10 the view ends at 330, above the console, and is not cut.
    const ViewCase cases[] = {
        {100, false, {0, 0, 800, 600}},
        {100, true, {0, 0, 800, 400}},
        {50, false, {200, 150, 600, 450}},
        {50, true, {200, 150, 600, 400}},
        {10, true, {360, 270, 440, 330}},
    };
    for (const ViewCase& c : cases) {
        app->mViewSize = c.viewSize;
        // Hidden first so that a row does not depend on the console state the previous one left.
        app->HideConsole();
        if (c.console)
            app->ShowConsole();
        app->UpdateViewport();
        EXPECT_EQ(app->mViewport.left, c.view.left) << c.viewSize << " " << c.console;
        EXPECT_EQ(app->mViewport.top, c.view.top);
        EXPECT_EQ(app->mViewport.right, c.view.right);
        EXPECT_EQ(app->mViewport.bottom, c.view.bottom);
    }
    EXPECT_EQ(app->mConsole->GetPosition().y, 400);
    app->mViewSize = 100;
    app->GrowView();
    EXPECT_EQ(app->mViewSize, 100);
    // More steps than the range needs, to show that shrinking stops at 10.
    for (int i = 0; i < 12; ++i)
        app->ShrinkView();
    EXPECT_EQ(app->mViewSize, 10);
}

TEST_F(GameAppTick, StatisticsLineAveragesOverFramesAndResetsAfterAMinute)
{
    UseDisplay();
    app->mStats = 1;
    // Frame and time baselines start from now, so the first short tick cannot trigger the periodic
    // reset.
    app->mStatsResetFrame = EngineGlobals::mFrameCounter;
    app->mStatsResetTime = platform.clock.now;
    for (int i = 0; i < 3; ++i)
        app->CountTrace(GameApp::kTraceStat_TraceRay);
    TickAfter(10);
    // The tick ends the frame's count: the three traces move into the peak, and frameCount starts
    // again at 0.
    EXPECT_EQ(app->mTraceStats[GameApp::kTraceStat_TraceRay].frameCount, 0u);
    EXPECT_EQ(app->mTraceStats[GameApp::kTraceStat_TraceRay].peak, 3u);
    app->CountTrace(GameApp::kTraceStat_TraceRay);
    // The total runs on over frames, 3 + 1 = 4, while a frame with a single trace leaves the peak
    // at 3.
    EXPECT_EQ(app->mTraceStats[GameApp::kTraceStat_TraceRay].total, 4u);
    EXPECT_EQ(app->mTraceStats[GameApp::kTraceStat_TraceRay].peak, 3u);
    // One millisecond past the interval clears the total and starts a new interval at the current
    // time.
    TickAfter(GameApp::kTraceStatsResetMs + 1);
    EXPECT_EQ(app->mTraceStats[GameApp::kTraceStat_TraceRay].total, 0u);
    EXPECT_EQ(app->mStatsResetTime, platform.clock.now);
}

} // namespace
