// A character's own dialogue line in the real program on the demo map, asked for by bound keys as
// a player's console sends it: host0's line is heard through her face, and a line the table lacks
// leaves the game running.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/ScenarioHarness.h"
#include "support/SoundCapture.h"

namespace {

// host0's entry "HOST0.PLEAD.ALL", the twelfth of content/demo/Dialog.dat after the default one.
constexpr const char* kHostEntry = "12";

int Count(const std::vector<std::string>& lines, const std::string& line)
{
    return int(std::count(lines.begin(), lines.end(), line));
}

// The tenths of a second of the capture that hold the tone.
int ToneTenths(const std::vector<int16_t>& heard, double pitch)
{
    const std::size_t tenth = SoundCapture::kRate / 10;
    int tenths = 0;
    for (std::size_t at = 0; at + tenth <= heard.size(); at += tenth)
        tenths += ComponentAt(Slice(heard, at, at + tenth), pitch) > 2000.0;
    return tenths;
}

TEST(CharFaceScenario, AHostagesOwnLineIsHeardAndALineTheTableLacksIsSurvived)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    game.CaptureSound("heard.raw");
    // The AI stops thinking first, so that no line of her own cuts into the one asked for.
    KeyRun run = game.RunScriptWithKeys(std::string("mapkey +F5 \"ent AI stop\"\n"
                                                    "mapkey +F6 \"ent host0 dialog ") + kHostEntry +
                                            " 0\"\n"
                                            "mapkey +F8 \"ent host0 dialog 999 0\"\n"
                                            "mapkey +F9 \"listents; savecon last.txt\"\n",
                                        {{2500, "F5"}, {3000, "F6"}, {5000, "F8"}, {5500, "F9"}}, ScenarioHarness::kKeySettleMs,
                                        "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const std::vector<std::string> last = game.ReadLines("last.txt");
    EXPECT_EQ(Count(last, "  FH1: 'host0'"), 1) << "the game ran on after the missing line";

    // Her first line: about 0.6 s of its 1760 Hz tone, which nothing else in the office makes.
    // The launch's typing sound, the menus' blip of the same pitch, is over seconds before play
    // begins, and the line three seconds after: the first five and a half seconds do not count.
    const std::vector<int16_t> all = SoundCapture::Read(game.Path("heard.raw")).left;
    const std::vector<int16_t> heard = Slice(all, SoundCapture::kRate * 11 / 2, all.size());
    const int tenths = ToneTenths(heard, 1760.0);
    EXPECT_GE(tenths, 4) << heard.size() << " samples heard";
    EXPECT_LE(tenths, 8);
    EXPECT_EQ(ToneTenths(heard, 1980.0), 0) << "only the line asked for";
}

}  // namespace
