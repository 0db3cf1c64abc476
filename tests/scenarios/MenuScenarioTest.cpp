// The real program's front end in a virtual display, no map: the first picture is the main menu
// of the demo's Menu.dat (its background and each button's normal frame where the file puts it),
// the pointer over "single" shows its rollover frame and is heard as the rollover blip over the
// menu music, and the click on it shows the "Mission" screen in the next picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/MenuArtPixels.h"
#include "support/Picture.h"
#include "support/ScenarioHarness.h"
#include "support/SoundCapture.h"

namespace {

// MainMenu's buttons as the demo's Menu.dat places them: sprite and top-left corner.
struct Placed {
    const char* sprite;
    int x, y;
};
constexpr Placed kMainButtons[] = {
    {"btn_single", 300, 220}, {"btn_options", 300, 290}, {"btn_quit", 300, 430}};

// Points of a frame away from its cut corners: the middle and near two corners.
std::vector<std::pair<int, int>> FramePoints(int width, int height)
{
    return {{width / 2, height / 2}, {8, 8}, {width - 9, height - 9}};
}

TEST(MenuScenario, TheMainMenuComesFirstTheHoverShowsTheRolloverAndTheClickTheMissionScreen)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    const auto art = DemoMenuArt();
    for (const char* name : {"menu_main_bg", "menu_mission_bg", "btn_single", "btn_options", "btn_quit"})
        ASSERT_EQ(art.count(name), 1u) << name;
    const menu_art::Item& single = art.at("btn_single");
    const int frameWidth = single.width / single.frames;

    ScenarioHarness game;
    game.CaptureSound("heard.raw");
    // The pointer rests off the buttons for the first picture, then over "single", then clicks.
    const Placed& target = kMainButtons[0];
    const std::string over = std::to_string(target.x + frameWidth / 2) + " " + std::to_string(target.y + single.height / 2);
    KeyRun run = game.RunScriptWithKeys("", {{3000, "700 580", KeyAction::MouseMove},
                                             {3500, "first.bmp", KeyAction::Capture},
                                             {3700, over, KeyAction::MouseMove},
                                             {4500, "hover.bmp", KeyAction::Capture},
                                             {4700, "1", KeyAction::Click},
                                             {5700, "mission.bmp", KeyAction::Capture}});
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const Picture first = ReadPicture(game.Path("first.bmp"));
    ASSERT_GE(first.width, 800) << game.LastErrors();
    ASSERT_GE(first.height, 600);
    const menu_art::Item& mainBg = art.at("menu_main_bg");
    for (auto [x, y] : {std::pair{780, 300}, {40, 560}, {760, 200}, {200, 300}})
        EXPECT_EQ(first.At(x, y) & kMenuPixelMask, MenuArtPixel(mainBg, x, y)) << "the main menu's background at " << x << "," << y;
    for (const Placed& b : kMainButtons) {
        const menu_art::Item& strip = art.at(b.sprite);
        const int w = strip.width / strip.frames;
        for (auto [dx, dy] : FramePoints(w, strip.height))
            EXPECT_EQ(first.At(b.x + dx, b.y + dy) & kMenuPixelMask, MenuArtPixel(strip, dx, dy)) << b.sprite << "'s frame 0";
    }

    // The pointer's own picture covers the middle of "single": its left end shows the frame.
    const Picture hover = ReadPicture(game.Path("hover.bmp"));
    ASSERT_EQ(hover.width, first.width);
    for (auto [dx, dy] : {std::pair{8, 8}, {20, single.height / 2}, {8, single.height - 9}})
        EXPECT_EQ(hover.At(target.x + dx, target.y + dy) & kMenuPixelMask, MenuArtPixel(single, frameWidth + dx, dy))
            << "the rollover frame at " << dx << "," << dy;
    for (const Placed& b : kMainButtons) {
        if (&b == &target)
            continue;
        EXPECT_EQ(hover.At(b.x + 20, b.y + 20) & kMenuPixelMask, first.At(b.x + 20, b.y + 20) & kMenuPixelMask)
            << b.sprite << " stays normal";
    }

    const Picture mission = ReadPicture(game.Path("mission.bmp"));
    ASSERT_EQ(mission.width, first.width);
    const menu_art::Item& missionBg = art.at("menu_mission_bg");
    for (auto [x, y] : {std::pair{780, 300}, {760, 200}, {200, 300}})
        EXPECT_EQ(mission.At(x, y) & kMenuPixelMask, MenuArtPixel(missionBg, x, y)) << "the mission screen's background";
    for (const Placed& b : kMainButtons)
        EXPECT_EQ(mission.At(b.x + 20, b.y + 20) & kMenuPixelMask, MenuArtPixel(missionBg, b.x + 20, b.y + 20))
            << "the main menu's " << b.sprite << " is gone";

    // The rollover blip: about a fifth of a second at 1760 Hz, over the music, which has no such
    // tone: at least one tenth-second window holds it.
    const std::vector<int16_t> heard = SoundCapture::Read(game.Path("heard.raw")).left;
    ASSERT_FALSE(heard.empty());
    const std::size_t window = SoundCapture::kRate / 10;
    double strongest = 0.0, music = 0.0;
    for (std::size_t at = 0; at + window <= heard.size(); at += window / 2) {
        const std::vector<int16_t> part = Slice(heard, at, at + window);
        strongest = std::max(strongest, ComponentAt(part, 1760.0));
        music = std::max(music, Rms(part));
    }
    EXPECT_GT(strongest, 2000.0) << heard.size() << " samples heard";
    EXPECT_GT(music, 1000.0) << "the menu music";
}

} // namespace
