// The real game in a virtual X display with a sound driver that cannot start: the main menu
// comes up with the no-sound prompt over it, and Enter takes the prompt away.

#include <gtest/gtest.h>

#include <string>

#include "support/Picture.h"
#include "support/ScenarioHarness.h"

namespace {

// The prompt's picture as the demo builds it, and where it lies centred in the 800 x 600 menus.
const std::string kPromptPicture = TROV_DEMO_DIR "/data/Okay_prompt.bmp";
constexpr int kLeft = 245, kTop = 215;

bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > 8 || d < -8)
            return false;
    }
    return true;
}

// The share of a grid over the prompt's rectangle where the window shows the prompt's picture.
double PromptShare(const Picture& window, const Picture& prompt)
{
    int matching = 0, total = 0;
    for (int y = 2; y < prompt.height; y += 5)
        for (int x = 2; x < prompt.width; x += 5, ++total)
            matching += Near(window.At(kLeft + x, kTop + y), prompt.At(x, y));
    return total ? static_cast<double>(matching) / total : 0.0;
}

TEST(NoSoundPromptScenario, ThePromptIsOverTheMainMenuUntilEnter)
{
    const std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    ScenarioHarness game;
    game.UseAudioDriver("nosuchdriver");
    game.WriteFile("scenario.con", "\n");
    const KeyRun run = game.RunWithKeys("-window -script scenario.con",
                                        {{3000, "prompt.bmp", KeyAction::Capture},
                                         {3200, "Return"},
                                         {4200, "menu.bmp", KeyAction::Capture}},
                                        300);
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();
    const Picture prompt = ReadPicture(kPromptPicture);
    ASSERT_EQ(prompt.width, 310);
    const Picture before = ReadPicture(game.Path("prompt.bmp"));
    const Picture after = ReadPicture(game.Path("menu.bmp"));
    ASSERT_EQ(before.width, 800);
    ASSERT_EQ(after.width, 800);
    // The text, the button and the cursor cover part of the picture.
    const double shown = PromptShare(before, prompt);
    EXPECT_GT(shown, 0.6);
    // Where the menu's own colours come near the picture's some pixels still match.
    EXPECT_LT(PromptShare(after, prompt), shown / 3) << shown;
    // Outside the prompt the menu is the same before and after.
    EXPECT_TRUE(Near(before.At(100, 100), after.At(100, 100)));
}

} // namespace
