// The real game in a virtual X display: what the window system shows in the game's window is the
// picture the game drew. In the menus the statistics overlay shows its text; after "quit" the exit
// screen shows the demo's "DemoSplash" picture, windowed and full screen (scaled to the screen).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/ByteOrder.h"
#include "support/Picture.h"
#include "support/ScenarioHarness.h"
#include "support/TempDir.h"

namespace {

bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8) {
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

// The share of a grid of window pixels that match the picture scaled to the window, within the
// loss of 16-bit colour.
double MatchingShare(const Picture& window, const Picture& picture)
{
    int matching = 0;
    int total = 0;
    for (int y = 4; y < window.height - 4; y += 7) {
        for (int x = 4; x < window.width - 4; x += 7) {
            int px = x * picture.width / window.width;
            int py = y * picture.height / window.height;
            matching += Near(window.At(x, y), picture.At(px, py), 8);
            ++total;
        }
    }
    return total ? static_cast<double>(matching) / total : 0.0;
}

const std::string kSplash = std::string(TROV_BINARY_DIR) + "/demo-pictures/DemoSplash.bmp";

class DisplayWindowTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DisplayWindowTest, TheWindowShowsTheOverlayAndTheExitScreen)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    bool fullScreen = std::string(GetParam()) == "-fullscreen";
    ScenarioHarness game;
    game.WriteFile("scenario.con", "stats\nmapkey +F9 quit\n");
    KeyRun run = game.RunWithKeys(std::string(GetParam()) + " -script scenario.con",
                                  {{3000, "menus.bmp", KeyAction::Capture},
                                   {3200, "F9"},
                                   {4700, "exit.bmp", KeyAction::Capture}},
                                  500, KeyRunEnd::Quit);
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    Picture menus = ReadPicture(game.Path("menus.bmp"));
    ASSERT_GT(menus.width, 0) << "no capture of the window";
    EXPECT_EQ(menus.width, fullScreen ? 1024 : 800);
    int ink = 0;
    for (int y = 0; y < menus.height / 30; ++y)
        for (int x = 0; x < menus.width / 2; ++x)
            ink += menus.At(x, y) > 0x808080;
    EXPECT_GT(ink, 100) << "the statistics overlay shows its lines at the top";
    // Beside the centre the main menu's background, nothing of the cursor's yellow arrow or black
    // rim: the cursor is drawn from the pointer, which a fresh virtual display keeps at its
    // centre, down and to the right.
    const uint32_t beside = menus.At(menus.width / 2 - 2, menus.height / 2 - 2);
    EXPECT_NE(beside & 0xF8F8F8, 0xF8E000u);
    EXPECT_NE(beside, 0u);

    Picture exitScreen = ReadPicture(game.Path("exit.bmp"));
    Picture splash = ReadPicture(kSplash);
    ASSERT_EQ(splash.width, 800);
    ASSERT_EQ(exitScreen.width, menus.width);
    EXPECT_GT(MatchingShare(exitScreen, splash), fullScreen ? 0.95 : 0.99);
}

INSTANTIATE_TEST_SUITE_P(Modes, DisplayWindowTest, ::testing::Values("-window", "-fullscreen"),
                         [](const auto& info) { return std::string(info.param + 1); });

} // namespace
