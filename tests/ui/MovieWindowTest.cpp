/*
 * Plays movie windows inside the game application on a clock the tests move by hand, and checks
 * how they close and what they report. A key or a movie's end notice takes effect through the
 * object registry's messages, so the tests dispatch them before looking at the result. One fixture
 * opens a window directly, with a recorder for its answer code and another screen below it that
 * would reveal a second close. The other goes through the application's own screen changes and
 * checks which screen follows.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/BitmapSurface.h"
#include "engine/EngineGlobals.h"
#include "engine/ObjectRegistry.h"
#include "engine/Sprite.h"
#include "game/GameAppFixture.h"
#include "support/AnswerRecorder.h"
#include "ui/MovieWindow.h"

namespace {

// The two codes differ so that the recorder shows which way the movie ended.
constexpr int kEndCode = 71;
constexpr int kSkipCode = 72;

// The window is handed to OpenScreen and not deleted here. Once a test has closed it, the pointer
// must not be used again.
class MovieWindowTest : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        target = std::make_unique<AnswerRecorder>();
        UseDisplay(); // the movie plays into the screen sprite
        // A screen below, which a second close would take away too.
        app->OpenScreen(new StackScreen);
        window = new MovieWindow("default.avi", target.get(), kEndCode, kSkipCode);
        app->OpenScreen(window);
    }
    // Messages are dispatched after the tick, so an end notice posted while the movie advances is
    // delivered within the same call.
    void Frame()
    {
        platform.clock.Advance(100);
        app->Tick(platform.clock.now);
        EngineGlobals::mObjectRegistry->DispatchMessages();
    }
    uint32_t Pixel(int x, int y) const { return app->GetSprite(app->mScreenSprite)->GetSurface()->GetPixel(x, y); }

    // Made once the registry exists, so that messages reach it.
    std::unique_ptr<AnswerRecorder> target;
    MovieWindow* window = nullptr;
};

struct KeyCase {
    int key;
    bool skips;
};

class MovieKeys : public MovieWindowTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(MovieKeys, EscapeAndSpaceSkipOtherKeysDoNot)
{
    // Lets the movie play a step first, so the key meets a running movie.
    Frame();
    app->OnKeyDown(GetParam().key, 0);
    EngineGlobals::mObjectRegistry->DispatchMessages();
    if (GetParam().skips) {
        EXPECT_EQ(target->codes, std::vector<int>{kSkipCode});
        // Only the screen from SetUp is left: the window closed, and closed once.
        EXPECT_EQ(app->mScreenStack->GetCount(), 1);
    } else {
        EXPECT_TRUE(target->codes.empty());
        EXPECT_EQ(app->mScreenStack->GetCount(), 2);
    }
}

// Both skip keys, and two others that must leave the movie playing and the target without a code.
INSTANTIATE_TEST_SUITE_P(Keys, MovieKeys,
                         testing::Values(KeyCase{MovieWindow::kKey_Space, true}, KeyCase{MovieWindow::kKey_Escape, true},
                                         KeyCase{13, false}, KeyCase{'A', false}));

TEST_F(MovieWindowTest, TheMovieIsDrawnAndItsEndSendsTheEndCode)
{
    Frame();
    Frame();
    // The demo's movie: a block per frame counting up along its top edge, in white.
    EXPECT_EQ(Pixel(2, 2), 0xF8FCF8u);
    EXPECT_NE(Pixel(60, 50), 0u) << "the gradient below";
    // Stops at the first code. The limit of 30 frames makes a movie that never ends fail the check
    // below instead of hanging the test.
    for (int i = 0; i < 30 && target->codes.empty(); ++i)
        Frame();
    EXPECT_EQ(target->codes, std::vector<int>{kEndCode});
    EXPECT_EQ(app->mScreenStack->GetCount(), 1) << "closed once";
}

TEST_F(MovieWindowTest, TheWindowFreezesNoBackdropOfTheScreenBelow)
{
    Frame();
    // Handle 0 means no sprite. The window lies on the same screen stack as the prompts but needs
    // no frozen frame, as it covers the whole client width.
    EXPECT_EQ(window->GetSurface(), 0u);
    EXPECT_EQ(window->GetRect().right - window->GetRect().left, EngineGlobals::mClientWidth) << "the whole screen";
}

TEST_F(MovieWindowTest, ASkipInTheFrameOfTheEndClosesOnce)
{
    Frame();
    // The notice and the key both come before the one dispatch, so the window has two reasons to
    // close at once. The test accepts either code but only one of them, and the screen below must
    // survive.
    app->StopMovie(window->GetMovie(), 1); // the end notice, as the last frame posts it
    app->OnKeyDown(MovieWindow::kKey_Space, 0);
    EngineGlobals::mObjectRegistry->DispatchMessages();
    ASSERT_EQ(target->codes.size(), 1u);
    EXPECT_EQ(app->mScreenStack->GetCount(), 1);
}

TEST_F(MovieWindowTest, TheCursorIsHiddenWhileTheWindowLives)
{
    // Taken while the window is open and compared relatively, so the result does not depend on how
    // often the cursor was shown before.
    const int open = app->mCursor->GetShowCount();
    app->OnKeyDown(MovieWindow::kKey_Space, 0);
    EngineGlobals::mObjectRegistry->DispatchMessages();
    EXPECT_EQ(app->mCursor->GetShowCount(), open + 1) << "two shows back, one less for the closed screen";
}

} // namespace

namespace {

// Opens no window itself; GoToScreen builds the movie windows with the application's own answer
// codes.
class MovieScreens : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        UseDisplay();
    }
    // Null when the top screen is of another kind, which is why the tests assert on it before
    // using the movie.
    MovieWindow* Top() const { return dynamic_cast<MovieWindow*>(app->mScreenStack->GetTop()); }
};

TEST_F(MovieScreens, TheLogoSkippedGoesToTheMenusAndAtItsEndToTheIntro)
{
    app->GoToScreen(GameApp::kScreen_LogoMovie);
    ASSERT_NE(Top(), nullptr);
    app->OnKeyDown(MovieWindow::kKey_Space, 0);
    EngineGlobals::mObjectRegistry->DispatchMessages();
    EXPECT_EQ(app->mCurrentScreen, GameApp::kScreen_MainMenu);
    // The main menu is not a stack screen, so an empty stack shows that the movie window has gone.
    EXPECT_EQ(app->mScreenStack->GetCount(), 0);

    app->GoToScreen(GameApp::kScreen_LogoMovie);
    ASSERT_NE(Top(), nullptr);
    // Ends the movie without playing it through; the application reacts when the notice is
    // dispatched.
    app->StopMovie(Top()->GetMovie(), 1); // its end notice
    EngineGlobals::mObjectRegistry->DispatchMessages();
    EXPECT_EQ(app->mCurrentScreen, GameApp::kScreen_IntroMovie);
    ASSERT_NE(Top(), nullptr) << "the intro plays in a window of its own";
    // One screen and not two: the logo's window closed before or as the intro's opened.
    EXPECT_EQ(app->mScreenStack->GetCount(), 1);
}

} // namespace
