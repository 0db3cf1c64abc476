// The command menu in the real program on the demo's office, by its bound keys: Tab hides the
// menu and shows it again, the digit 2 opens the red team's list (its root in gold at the top,
// its lines below) and Petrov speaks the red team's call, the soft "RED_TEAM TEAM_NAME" tone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/Picture.h"
#include "support/ScenarioHarness.h"
#include "support/SoundCapture.h"

namespace {

// makesounds gives the player's radio lines soft tones from 976.25 Hz, 110 Hz apart; the red
// team's call is the fifth.
constexpr double kRedCallHz = 976.25 + 4 * 110.0;
constexpr double kBesideHz = kRedCallHz + 45.0;

// The menu's lines start at (20, 20), 15 pixels apart, in the inks of the demo's fonts (the
// display's 16-bit pixels come back a few steps off).
constexpr int kMenuX = 20, kMenuY = 20, kMenuW = 300, kLine = 15;

constexpr uint32_t kBlueInk = 0x6098F8, kGrayInk = 0xA0A0A0, kGoldInk = 0xE8B830;

// Pixels of the menu's column between the rows drawn in one of the fonts' inks.
int Ink(const Picture& p, int y0, int y1, std::initializer_list<uint32_t> inks)
{
    int n = 0;
    for (int y = y0; y < y1 && y < p.height; ++y)
        for (int x = kMenuX; x < kMenuX + kMenuW; ++x) {
            const uint32_t c = p.At(x, y);
            for (uint32_t ink : inks)
                n += std::abs(int(c >> 16) - int(ink >> 16)) + std::abs(int((c >> 8) & 0xFF) - int((ink >> 8) & 0xFF)) +
                         std::abs(int(c & 0xFF) - int(ink & 0xFF)) <
                     40;
        }
    return n;
}

// The strongest stretch of the red call's tone in the capture, against its neighbour beside it.
bool HeardTheRedCall(const std::vector<int16_t>& samples, double* strength)
{
    const size_t window = SoundCapture::kRate / 4;
    *strength = 0.0;
    bool heard = false;
    for (size_t at = 0; at + window <= samples.size(); at += window / 2) {
        const std::vector<int16_t> part = Slice(samples, at, at + window);
        const double tone = ComponentAt(part, kRedCallHz);
        *strength = std::max(*strength, tone);
        heard = heard || (tone > 200.0 && tone > 4 * ComponentAt(part, kBesideHz));
    }
    return heard;
}

TEST(CommandMenuScenario, TheDigitTwoOpensTheRedListAndSpeaksTheRedCall)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    game.CaptureSound("heard.raw");
    KeyRun run = game.RunScriptWithKeys(
        "mapkey +F1 \"ent office_clock_timer delete; ent lobby_vent delete; ent office_hum delete; "
        "ent civilian delete; ent host0 delete; ent guard0 delete; ent clerk delete; ent AI stop\"\n",
        {{1500, "F1"},
         {2500, "shown.bmp", KeyAction::Capture},
         {2800, "Tab"},
         {3500, "hidden.bmp", KeyAction::Capture},
         {3800, "Tab"},
         {4500, "2"},
         {6000, "red.bmp", KeyAction::Capture}},
        2000, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const Picture shown = ReadPicture(game.Path("shown.bmp"));
    const Picture hidden = ReadPicture(game.Path("hidden.bmp"));
    const Picture red = ReadPicture(game.Path("red.bmp"));
    for (const Picture* p : {&shown, &hidden, &red})
        ASSERT_GT(p->width, kMenuX + kMenuW) << "no picture";
    const int rows = kMenuY + 8 * kLine;
    const int atRest = Ink(shown, kMenuY, rows, {kBlueInk, kGrayInk});
    EXPECT_GT(atRest, 100) << "the seven roots are not in the picture";
    EXPECT_LT(Ink(hidden, kMenuY, rows, {kBlueInk, kGrayInk}), atRest / 4) << "Tab did not hide the menu";
    EXPECT_EQ(Ink(shown, kMenuY, kMenuY + kLine, {kGoldInk}), 0) << "nothing is open at rest";
    EXPECT_GT(Ink(red, kMenuY, kMenuY + kLine, {kGoldInk}), 20) << "the red root is not drawn open at the top";
    EXPECT_GT(Ink(red, kMenuY + kLine, rows, {kBlueInk, kGrayInk}), 100) << "the red list is not below it";

    const std::vector<int16_t> heard = SoundCapture::Read(game.Path("heard.raw")).left;
    ASSERT_GT(heard.size(), size_t(SoundCapture::kRate) * 4);
    double strength = 0.0;
    EXPECT_TRUE(HeardTheRedCall(heard, &strength)) << "strongest " << strength;
}

}  // namespace
