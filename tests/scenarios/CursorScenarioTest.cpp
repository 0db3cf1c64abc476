// The game's own cursor in the real program's window on the office map: moved by the mouse, its
// sprite is drawn with its top-left at the pointer, and a click under it still reaches the
// windows below (the running game's bindings of the mouse buttons).

#include <gtest/gtest.h>

#include "support/Picture.h"
#include "support/ScenarioHarness.h"

namespace {

// The cursor picture's colours: a black rim around a yellow arrow, its tip at the top-left.
constexpr uint32_t kArrow = 0xF8E000;
constexpr uint32_t kRim = 0x000000;

TEST(CursorScenario, TheCursorSpriteFollowsTheMouseAndLetsTheClickThrough)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    // The map's officer goes first: his HUD hides the cursor and holds the mouse for looking.
    KeyRun run = game.RunScriptWithKeys("mapkey +LMOUSE \"savecon clicked.txt\"\n"
                                        "mapkey +F5 \"ent Petrov delete\"\n",
                                        {{3000, "F5"},
                                         {4000, "300 200", KeyAction::MouseMove},
                                         {7000, "cursor.bmp", KeyAction::Capture},
                                         {7300, "1", KeyAction::Click}},
                                        1500, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();
    const Picture shot = ReadPicture(game.Path("cursor.bmp"));
    ASSERT_GT(shot.width, 320) << game.LastErrors();
    // Rows of the arrow from its tip: the tip itself, the rim, and the yellow inside.
    const struct {
        int dx, dy;
        uint32_t colour;
    } pixels[] = {{0, 0, kArrow}, {0, 3, kRim}, {1, 3, kArrow}, {2, 3, kRim}, {1, 6, kArrow}, {3, 6, kArrow},
                  {4, 6, kRim},   {0, 9, kRim}, {5, 12, kArrow}, {5, 20, kArrow}};
    for (const auto& p : pixels)
        EXPECT_EQ(shot.At(300 + p.dx, 200 + p.dy) & 0xF8F8F8, p.colour) << p.dx << "," << p.dy;
    // Nothing of the arrow where the pointer was before.
    EXPECT_NE(shot.At(401, 303) & 0xF8F8F8, kArrow);
    EXPECT_TRUE(game.Exists("clicked.txt")) << "the click did not reach the game's bindings";
}

} // namespace
