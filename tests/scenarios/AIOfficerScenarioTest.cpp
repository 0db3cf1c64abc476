// The team's officers in the real program on the demo map: a red officer who goes down yells his
// "DOWN" line to the red team, heard as that line's own soft tone, and not before he is down.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ScenarioHarness.h"
#include "support/SoundCapture.h"

namespace {

// The tools give "RED_TEAM DOWN RED_1" this pitch (the officers' first line); it is soft, yet
// far above what the office sounds at that pitch.
constexpr double kRedOneDownHz = 907.5;
// A tenth of a second of the capture.
constexpr std::size_t kWindow = SoundCapture::kRate / 10;

// The first tenth of a second from which the tone stands out, as seconds; -1 when never.
double FirstHeard(const std::vector<int16_t>& samples, double pitch, double floor)
{
    for (std::size_t at = 0; at + kWindow <= samples.size(); at += kWindow) {
        const std::vector<int16_t> part = Slice(samples, at, at + kWindow);
        const double level = ComponentAt(part, pitch);
        const double beside = std::max(ComponentAt(part, pitch - 55.0), ComponentAt(part, pitch + 55.0));
        if (level > floor && level > 4.0 * beside)
            return double(at) / SoundCapture::kRate;
    }
    return -1.0;
}

// The demo's tuning with one value changed.
std::string TuningWith(const std::string& key, const std::string& value)
{
    std::ifstream in(std::string(TROV_SOURCE_DIR) + "/content/demo/config.dat");
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + " ", 0) == 0)
            line = key + " " + value;
        out << line << '\n';
    }
    return out.str();
}

TEST(AIOfficerScenario, ARedOfficerWhoGoesDownYellsDownToTheRedTeam)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    // A line "often" said may come every second, so that the yell is due at once.
    game.WriteFile("mod/config.dat", TuningWith("OftenSpeach", "1"));
    game.WriteFile("vedidadu.ini", "[Trov3Demo]\nPaths=mod;trov3demo.res;data\n");
    game.CaptureSound("heard.raw");
    // The lobby's sounds are silenced and everyone but the team taken away; at six seconds Sato,
    // red 1, goes down.
    KeyRun run = game.RunScriptWithKeys(
        "mapkey +F1 \"ent office_clock_timer delete; ent lobby_vent delete; ent office_hum delete; "
        "ent guard0 delete; ent civilian delete; ent host0 delete; ent clerk delete\"\n"
        "mapkey +F2 \"ent Sato downed\"\n",
        {{3000, "F1"}, {6000, "F2"}, {11000, "F1"}}, 2000, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const std::vector<int16_t> heard = SoundCapture::Read(game.Path("heard.raw")).left;
    ASSERT_GT(heard.size(), size_t(SoundCapture::kRate) * 8);
    const double down = FirstHeard(heard, kRedOneDownHz, 300.0);
    ASSERT_GT(down, 0.0) << "red 1's DOWN line";
    // The capture starts with the program, about two seconds before the keys.
    EXPECT_GT(down, 6.0 - 2.0 - 1.0) << "heard before he went down: " << down;
}

}  // namespace
