// The suspects in the real program on the demo map: the director's "bombtime" with the name of
// the back office's bomb sends the nearest standing suspect there, who says his "BOMB" line and
// sets it off, and the bomb's tone is heard; without a name, or with one no trigger bears,
// nothing is said and nothing goes off.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ScenarioHarness.h"
#include "support/SoundCapture.h"

namespace {

// The tools give the suspect's "BOMB" line and the bomb these pitches; the line is soft.
constexpr double kBombLineHz = 3355.0;
constexpr double kBombToneHz = 700.0;
// A tenth of a second of the capture.
constexpr std::size_t kWindow = SoundCapture::kRate / 10;

// The first tenth of a second from which the tone stands out, as seconds; -1 when never.
double FirstHeard(const std::vector<int16_t>& samples, double pitch, double floor)
{
    for (std::size_t at = 0; at + kWindow <= samples.size(); at += kWindow) {
        const std::vector<int16_t> part = Slice(samples, at, at + kWindow);
        const double level = ComponentAt(part, pitch);
        const double beside = std::max(ComponentAt(part, pitch - 150.0), ComponentAt(part, pitch + 150.0));
        if (level > floor && level > 4.0 * beside)
            return double(at) / SoundCapture::kRate;
    }
    return -1.0;
}

TEST(AISuspectScenario, BombtimeSendsTheNearestSuspectWhoseLineIsHeardAndThenTheBomb)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    game.CaptureSound("heard.raw");
    // The lobby's sounds are silenced; the two commands that name no bomb come first, the bomb's
    // at eight seconds.
    KeyRun run = game.RunScriptWithKeys(
        "mapkey +F1 \"ent office_clock_timer delete; ent lobby_vent delete; ent office_hum delete\"\n"
        "mapkey +F2 \"ent AI bombtime; ent AI bombtime nosuch\"\n"
        "mapkey +F3 \"ent AI bombtime bomb1\"\n",
        {{3000, "F1"}, {3500, "F2"}, {8000, "F3"}, {38000, "F1"}}, 2000, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const std::vector<int16_t> heard = SoundCapture::Read(game.Path("heard.raw")).left;
    ASSERT_GT(heard.size(), size_t(SoundCapture::kRate) * 30);
    const double line = FirstHeard(heard, kBombLineHz, 20.0);
    const double bomb = FirstHeard(heard, kBombToneHz, 200.0);
    EXPECT_GT(line, 0.0) << "the suspect's BOMB line";
    EXPECT_GT(bomb, line) << "the bomb after the line";
    // The capture starts with the program; the commands without a bomb changed nothing.
    const double sent = 8.0 - 2.0;
    EXPECT_GT(line, sent - 1.0) << "heard before the bomb was named: " << line;
    EXPECT_LT(bomb, sent + 31.0) << "within thirty seconds";
}

}  // namespace
