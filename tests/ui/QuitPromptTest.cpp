// The quit prompt over the application on the fake display: each choice with its confirmation
// answered yes or no, abort once the objectives are met, the options and the metro map's button.

#include "ui/QuitPrompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameServices.h"
#include "menus/Career.h"
#include "ui/InGameOptions.h"
#include "ui/PromptFixture.h"

namespace {

using Codes = std::vector<int>;

// Each test opens a quit prompt through OpenQuit, sends clicks or keys by way of the application,
// lets Frame run and then looks at what is left. The outcome is read from three places: the number
// of screens on the stack, the codes posted to the target, and the application's pause count. The
// last test compares drawn pixels with sprite pixels instead. The target and the application last
// for a whole test, so the loops must leave the stack empty for their next round.
class QuitPromptTest : public PromptTest {
protected:
    QuitPrompt* OpenQuit()
    {
        // The screen stack deletes a screen when it pops it, so the test never deletes the prompt,
        // and the returned pointer must not be used once the prompt has closed.
        auto* prompt = new QuitPrompt(target);
        app->OpenScreen(prompt);
        return prompt;
    }
};

// The buttons' middles relative to the prompt.
constexpr WindowPoint kAbort{89, 48}, kResume{89, 85}, kRestart{89, 127}, kQuit{89, 165}, kOptions{205, 71};

TEST_F(QuitPromptTest, EachChoiceIsPostedOnlyAfterAYesAndANoClosesBothPrompts)
{
    const struct {
        const char* name;
        WindowPoint button;
        bool won;           // the career reports the objectives met
        const char* asks;   // the confirmation's string, or null when none opens
        int key;            // the key that answers the confirmation
        Codes posted;
    } cases[] = {
        {"abort yes", kAbort, false, "quitprompt_confirm_abort", kPromptKey_Y, {QuitPrompt::kChoice_Abort}},
        {"abort no", kAbort, false, "quitprompt_confirm_abort", kPromptKey_N, {}},
        {"abort won", kAbort, true, nullptr, 0, {QuitPrompt::kChoice_Abort}},
        {"restart yes", kRestart, false, "quitprompt_confirm_restart", kPromptKey_Enter, {QuitPrompt::kChoice_Restart}},
        {"restart no", kRestart, true, "quitprompt_confirm_restart", kPromptKey_Escape, {}},
        {"quit yes", kQuit, false, "quitprompt_confirm_quit", kPromptKey_Space, {QuitPrompt::kChoice_Quit}},
        {"quit no", kQuit, false, "quitprompt_confirm_quit", kPromptKey_N, {}},
        {"resume", kResume, false, nullptr, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Codes and career would otherwise carry over: the record started for "abort won" would
        // still be there for "restart yes".
        target->Clear();
        delete app->mCareer;
        app->mCareer = new Career;
        if (c.won)
            app->mCareer->StartMissionRecord(); // a mission without objectives is won
        QuitPrompt* quit = OpenQuit();
        // The count rises by one for each modal prompt: 1 here, 2 under the confirmation, 0 once
        // both are gone.
        EXPECT_EQ(app->mGamePauseCount, 1) << "modal";
        ClickOn(*quit, c.button.x, c.button.y);
        Frame();
        if (c.asks) {
            auto* confirm = Top<YesNoPrompt>();
            ASSERT_NE(confirm, nullptr);
            EXPECT_EQ(app->mScreenStack->GetCount(), 2);
            EXPECT_STREQ(confirm->GetText(), GetString(c.asks));
            EXPECT_EQ(app->mGamePauseCount, 2) << "the confirmation is modal too";
            EXPECT_TRUE(target->codes.empty());
            app->OnKeyDown(c.key, 0);
            Frame();
        }
        // One answer takes the stack from 2 to 0 within a frame, and a no does so too: it does not
        // lead back to the quit prompt.
        EXPECT_EQ(app->mScreenStack->GetCount(), 0);
        EXPECT_EQ(target->codes, c.posted);
        EXPECT_EQ(app->mGamePauseCount, 0);
    }
}

TEST_F(QuitPromptTest, TheKeysResumeAndTheReturnFromTheOptionsClosesItWithNothingPosted)
{
    // The codes are not cleared between rounds, so the single check at the end of the test covers
    // these three keys as well as the options.
    for (int key : {kPromptKey_Enter, kPromptKey_Space, kPromptKey_Escape}) {
        OpenQuit();
        app->OnKeyDown(key, 0);
        Frame();
        EXPECT_EQ(app->mScreenStack->GetCount(), 0) << key;
    }
    QuitPrompt* quit = OpenQuit();
    ClickOn(*quit, kOptions.x, kOptions.y);
    Frame();
    auto* options = Top<InGameOptions>();
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(options->IsModal());
    // The options add no pause of their own; the 1 is that of the quit prompt still beneath them.
    EXPECT_EQ(app->mGamePauseCount, 1);
    app->OnKeyDown(kPromptKey_Escape, 0);
    Frame();
    EXPECT_EQ(app->mScreenStack->GetCount(), 0);
    EXPECT_TRUE(target->codes.empty());
    EXPECT_EQ(app->mGamePauseCount, 0);
}

TEST_F(QuitPromptTest, TheMetroMapShowsItsOwnFirstButton)
{
    for (int flags : {0, 1}) {
        app->mMapFlags = flags;
        QuitPrompt* quit = OpenQuit();
        Frame();
        const char* sprite = flags ? "quit_metro_button" : "abort_button";
        // The button's corner lies at (29, 33), so the prompt's pixel (89, 48) is the sprite's
        // pixel (60, 15).
        EXPECT_EQ(PromptPixel(*quit, 29 + 60, 33 + 15), SpritePixel(sprite, 60, 15)) << sprite;
        // If both sprites had the same colour at this point, the check above would pass with the
        // wrong button.
        EXPECT_NE(SpritePixel("quit_metro_button", 60, 15), SpritePixel("abort_button", 60, 15));
        EXPECT_EQ(PromptPixel(*quit, 200, 150), SpritePixel("Quit_Background", 200, 150));
        app->OnAppEvent(GameApp::kAppEvent_CloseScreen, nullptr, 0);
    }
}

} // namespace
