// The real program played from its menus in a virtual display: the main menu's "single" opens the
// mission screen, its "start" launches the office (the black screen, the site's picture, the
// loading screen) and the mission comes into play; the main menu shows its film and is heard
// greeting with the dispatcher's line meanwhile. The console's "stop" ends the mission on the
// debriefing with its report, "Main menu" goes back and "quit" ends the program.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/MenuArtPixels.h"
#include "support/Picture.h"
#include "support/ScenarioHarness.h"
#include "support/SoundCapture.h"

namespace {

enum class Shown { Black, MainMenu, Mission, Debrief, Site, Loading, Other };

bool Near(uint32_t a, uint32_t b, int tolerance = 24)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// Told by the pixel at the top middle: the menus' backgrounds are flat from their colours, the
// site's picture "load_office" runs down from 7A6440, the loading background from 203850.
Shown Classify(const Picture& picture)
{
    if (picture.width < 800 || picture.height < 600)
        return Shown::Other;
    bool black = true;
    for (int y = 0; y < 600 && black; y += 37)
        for (int x = 0; x < 800 && black; x += 41)
            black = picture.At(x, y) == 0;
    if (black)
        return Shown::Black;
    const uint32_t top = picture.At(780, 300);
    const auto art = DemoMenuArt();
    if ((top & kMenuPixelMask) == MenuArtPixel(art.at("menu_main_bg"), 780, 300))
        return Shown::MainMenu;
    if ((top & kMenuPixelMask) == MenuArtPixel(art.at("menu_mission_bg"), 780, 300))
        return Shown::Mission;
    if ((top & kMenuPixelMask) == MenuArtPixel(art.at("menu_debrief_bg"), 780, 300))
        return Shown::Debrief;
    if (Near(picture.At(400, 20), 0x7A6440))
        return Shown::Site;
    if (Near(picture.At(400, 20), 0x203850))
        return Shown::Loading;
    return Shown::Other;
}

TEST(MenuFlowScenario, SingleThenStartLaunchesTheOfficeAndTheMissionComesIntoPlay)
{
    const std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    ScenarioHarness game;
    game.CaptureSound("heard.raw");
    std::vector<KeyStep> steps = {{3000, "700 580", KeyAction::MouseMove},
                                  {3500, "menu.bmp", KeyAction::Capture},
                                  {3650, "menu2.bmp", KeyAction::Capture},
                                  {3700, "400 240", KeyAction::MouseMove},
                                  {4200, "1", KeyAction::Click},
                                  {5200, "mission.bmp", KeyAction::Capture},
                                  {5400, "400 540", KeyAction::MouseMove},
                                  {5900, "1", KeyAction::Click}};
    for (int n = 0; n < 12; ++n)
        steps.push_back({6300 + 500 * n, "launch" + std::to_string(n) + ".bmp", KeyAction::Capture});
    steps.push_back({0, "", KeyAction::AwaitPlay});
    steps.push_back({2000, "play.bmp", KeyAction::Capture});
    steps.push_back({2500, "F2"});
    steps.push_back({4500, "debrief.bmp", KeyAction::Capture});
    steps.push_back({4700, "660 536", KeyAction::MouseMove});
    steps.push_back({5200, "1", KeyAction::Click});
    steps.push_back({6200, "back.bmp", KeyAction::Capture});
    steps.push_back({6500, "F3"});
    const KeyRun run = game.RunScriptWithKeys("mapkey +F2 stop\nmapkey +F3 quit\n", steps,
                                              ScenarioHarness::kKeySettleMs, "", KeyRunEnd::Quit);
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const Picture menu = ReadPicture(game.Path("menu.bmp"));
    ASSERT_EQ(Classify(menu), Shown::MainMenu) << game.LastErrors();
    // The film beside the buttons: one of the three colours of the main menu's films. A film
    // that has just ended leaves a frame or two before the next, so one of two pictures shows it.
    const auto filmIn = [](const Picture& picture) {
        const uint32_t film = picture.At(60 + 64, 220 + 60);
        return Near(film, 0xC03030) || Near(film, 0x30C030) || Near(film, 0x3030C0);
    };
    const Picture menuLater = ReadPicture(game.Path("menu2.bmp"));
    EXPECT_TRUE(filmIn(menu) || filmIn(menuLater))
        << std::hex << menu.At(60 + 64, 220 + 60) << " " << menuLater.At(60 + 64, 220 + 60);
    EXPECT_EQ(Classify(ReadPicture(game.Path("mission.bmp"))), Shown::Mission);

    std::vector<Shown> launch;
    for (int n = 0; n < 12; ++n)
        launch.push_back(Classify(ReadPicture(game.Path("launch" + std::to_string(n) + ".bmp"))));
    const auto site = std::find(launch.begin(), launch.end(), Shown::Site);
    ASSERT_NE(site, launch.end()) << "the site's picture after start";
    EXPECT_EQ(std::count(launch.begin(), site, Shown::MainMenu), 0);
    EXPECT_NE(game.LastErrors().find("Mission in play: office"), std::string::npos) << game.LastErrors();
    const Shown playing = Classify(ReadPicture(game.Path("play.bmp")));
    EXPECT_EQ(playing, Shown::Other) << "the game's view, no menu and no launch";

    // The report's rows (the suspects', the hostages', ...) in the debriefing's blue text.
    const Picture debrief = ReadPicture(game.Path("debrief.bmp"));
    ASSERT_EQ(Classify(debrief), Shown::Debrief) << game.LastErrors();
    int lines = 0;
    bool inLine = false;
    for (int y = 110; y < 470; ++y) {
        int ink = 0;
        for (int x = 80; x < 520; ++x) {
            const uint32_t p = debrief.At(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            ink += b > r + 40 && b > g ? 1 : 0;
        }
        lines += ink > 0 && !inLine ? 1 : 0;
        inLine = ink > 0;
    }
    EXPECT_GE(lines, 6) << "the report's lines: its headings and their rows";
    EXPECT_EQ(Classify(ReadPicture(game.Path("back.bmp"))), Shown::MainMenu);
    EXPECT_EQ(run.exitCode, 0) << game.LastErrors();

    // The main menu's voice-over: the demo's MENU_MAIN line, a tone of 330 Hz, over the music.
    const std::vector<int16_t> heard = SoundCapture::Read(game.Path("heard.raw")).left;
    const std::size_t window = SoundCapture::kRate / 10;
    double greeting = 0.0;
    for (std::size_t at = 0; at + window <= heard.size(); at += window / 2)
        greeting = std::max(greeting, ComponentAt(Slice(heard, at, at + window), 330.0));
    EXPECT_GT(greeting, 3000.0) << heard.size() << " samples heard";
}

} // namespace
