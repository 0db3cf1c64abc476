// Opening and closing screens through the game application over the running office game: the
// order around the stack's push and pop, the modal pause, the HUD's backdrop frame, the cursor
// window's count and the system cursor put back only during a game.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/OfficeGameFixture.h"
#include "objects/Client.h"
#include "support/RecordingScreen.h"
#include "ui/MouseCursor.h"
#include "ui/ScreenStack.h"
#include "ui/hud/HUD.h"

namespace {

using Log = std::vector<std::string>;

// Adds a recording window to the running game's window list. It writes to the same log as the
// opened screens, so one log shows whether the list was drawn before or after a screen's own
// steps.
class GameAppScreens : public OfficeGameFixture {
protected:
    void AfterStart() override { app->mWindows.AddWindow(&behind); }
    void TearDown() override
    {
        // The window is a member of the fixture, so it leaves the application's list before the
        // base teardown.
        app->mWindows.RemoveWindow(&behind);
        OfficeGameFixture::TearDown();
    }
    int Open(const char* name, int modal)
    {
        // Cleared first, so each expected log covers this one step only.
        log.clear();
        return app->OpenScreen(new RecordingScreen(name, log, 0, modal));
    }
    void Close()
    {
        log.clear();
        app->OnAppEvent(GameApp::kAppEvent_CloseScreen, nullptr, 0);
    }
    bool HudVisible() const { return app->mClient->GetHud() && app->mClient->GetHud()->IsVisible(); }

    // Declared before the window that writes to it, so it is built earlier and destroyed later.
    Log log;
    RecordingScreen behind{"behind", log};
};

TEST_F(GameAppScreens, AModalScreenPausesOverTheGameFrameAndClosingUndoesEachStep)
{
    ASSERT_NE(app->mClient, nullptr);
    ASSERT_NE(app->mClient->GetHud(), nullptr);
    ASSERT_TRUE(HudVisible());
    const int shows = app->mCursor->GetShowCount();
    // Holds a button so that the pause has something to release.
    app->mClient->SetButton(3, 1);
    EXPECT_EQ(Open("prompt", 1), 7) << "OpenScreen answers the screen's OnOpened";
    // The window list is drawn once (the stack still hidden) before the push, then the screen opens.
    EXPECT_EQ(log, (Log{"behind draw", "prompt show", "prompt activate", "prompt opened"}));
    EXPECT_EQ(app->mGamePauseCount, 1);
    EXPECT_EQ(app->mClient->GetButton(3), 0) << "the first pause releases held buttons";
    EXPECT_FALSE(HudVisible());
    EXPECT_TRUE(app->mScreenStack->IsVisible());
    EXPECT_EQ(app->mCursor->GetShowCount(), shows + 1) << "hidden once, shown twice";

    EXPECT_EQ(Open("note", 0), 7);
    EXPECT_EQ(app->mCursor->GetShowCount(), shows + 2);
    EXPECT_EQ(log, (Log{"behind draw", "note show", "prompt deactivate", "note activate", "note opened"}));
    EXPECT_EQ(app->mGamePauseCount, 1) << "a screen that is not modal does not pause";

    // The closes run in this order: the note, then the modal prompt, then one with the stack
    // already empty, which must change nothing. The show count falls from two above the start to
    // one above and then back to it.
    const struct {
        Log expected;
        int pauses;
        bool stackVisible;
        bool hudVisible;
        int shows;
    } closes[] = {
        {{"note deleted", "prompt activate"}, 1, true, false, shows + 1},
        {{"prompt deleted"}, 0, false, true, shows},
        {{}, 0, false, true, shows},
    };
    for (const auto& c : closes) {
        Close();
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(app->mGamePauseCount, c.pauses);
        EXPECT_EQ(app->mScreenStack->IsVisible(), c.stackVisible);
        EXPECT_EQ(HudVisible(), c.hudVisible);
        EXPECT_EQ(app->mCursor->GetShowCount(), c.shows);
    }
}

TEST_F(GameAppScreens, TheSystemCursorGoesBackOnlyWhenTheLastScreenClosesDuringAGame)
{
    const struct {
        int screen;
        bool restored;
    } cases[] = {{GameApp::kScreen_GameRunning, true}, {GameApp::kScreen_MainMenu, false}};
    for (const auto& c : cases) {
        // Only the screen number is set; the game itself keeps running, so the two cases differ in
        // nothing else.
        app->mCurrentScreen = c.screen;
        platform.input.cursor = {50, 60};
        Open("first", 0);
        // The cursor has moved by the time the second screen opens. The position to put back is
        // the one from the first opening, 50 and 60, and this one must not replace it.
        platform.input.cursor = {300, 200};
        Open("second", 0);
        // Forgets moves made while opening, so that only those of the closes are counted.
        platform.input.cursorMoves.clear();
        Close();
        EXPECT_TRUE(platform.input.cursorMoves.empty()) << "a screen remains";
        Close();
        if (c.restored) {
            ASSERT_EQ(platform.input.cursorMoves.size(), 1u);
            EXPECT_EQ(platform.input.cursorMoves[0].x, 50);
            EXPECT_EQ(platform.input.cursorMoves[0].y, 60);
        } else {
            EXPECT_TRUE(platform.input.cursorMoves.empty()) << c.screen;
        }
    }
}

} // namespace
