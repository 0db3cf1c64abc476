// The team's deploys and handling in the real program on the demo map, the orders written into
// Petrov as the command menu writes them: a chemlight deployed at a point in the hall is listed
// among the entities, and a flash-bang deployed into the hall is heard going off.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/ScenarioHarness.h"
#include "support/SoundCapture.h"

namespace {

// The office's steady sounds go, and so does everyone but the team; the lobby's front door is
// unlocked and opened, so the team's throws reach the hall.
const std::string kClearTheWay =
    "mapkey +F1 \"ent office_clock_timer delete; ent lobby_vent delete; ent office_hum delete; "
    "ent guard0 delete; ent guard2 delete; ent suspect delete; ent suspect delete; ent Kessler delete; "
    "ent host0 delete; ent civilian delete; ent clerk delete; ent Marguerite delete; "
    "ent front_door set Locked 0; ent front_door open\"\n";

// A point on the hall's floor beyond the front door, within a throw of the team's places.
const std::string kHallPoint = "480 40 160";

// The tools draw a bang as noise over a 90 Hz thump; a step's thump is at 120 Hz, and nothing
// else in the emptied office thumps at 90 Hz.
constexpr double kBangThumpHz = 90.0;
constexpr double kStepThumpHz = 120.0;
constexpr std::size_t kTenth = SoundCapture::kRate / 10;

std::vector<std::string> EntityLines(const std::vector<std::string>& lines, const std::string& start)
{
    std::vector<std::string> found;
    for (const std::string& l : lines)
        if (l.rfind(start, 0) == 0)
            found.push_back(l);
    return found;
}

// The first tenth of a second from the given second on that holds a bang's thump, as seconds;
// -1 when none does.
double FirstBangFrom(const std::vector<int16_t>& heard, double seconds)
{
    for (std::size_t at = std::size_t(seconds * SoundCapture::kRate); at + kTenth <= heard.size(); at += kTenth) {
        const std::vector<int16_t> part = Slice(heard, at, at + kTenth);
        const double thump = ComponentAt(part, kBangThumpHz);
        if (thump > 80.0 && thump > 4.0 * ComponentAt(part, kStepThumpHz))
            return double(at) / SoundCapture::kRate;
    }
    return -1.0;
}

TEST(AIHandlingScenario, AChemlightDeployedInTheHallIsListedAmongTheEntities)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    KeyRun run = game.RunScriptWithKeys(
        kClearTheWay +
            "mapkey +F2 \"listents; savecon before.txt\"\n"
            "mapkey +F3 \"ent Petrov set AICmdPoint " + kHallPoint + "; ent Petrov set AICmd 14\"\n"
            "mapkey +F4 \"listents; savecon after.txt\"\n",
        {{200, "F1"}, {2500, "F2"}, {3000, "F3"}, {15000, "F4"}}, ScenarioHarness::kKeySettleMs, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const std::vector<std::string> before = game.ReadLines("before.txt");
    ASSERT_FALSE(EntityLines(before, "  TRV: 'Sato'").empty()) << "no entity list before the order";
    EXPECT_TRUE(EntityLines(before, "  chemlite:").empty());
    // The console keeps the first list too: the second is the file's part after the first save.
    std::vector<std::string> after = game.ReadLines("after.txt");
    const auto saved = std::find(after.begin(), after.end(), "Console text saved to 'before.txt'");
    ASSERT_NE(saved, after.end());
    after.erase(after.begin(), saved);
    EXPECT_EQ(EntityLines(after, "  chemlite:").size(), 1u);
}

TEST(AIHandlingScenario, AFlashbangDeployedIntoTheHallIsHeardGoingOff)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    game.CaptureSound("heard.raw");
    constexpr int kOrderMs = 6000;
    KeyRun run = game.RunScriptWithKeys(
        kClearTheWay + "mapkey +F2 \"ent Petrov set AICmdPoint " + kHallPoint + "; ent Petrov set AICmd 16\"\n",
        {{200, "F1"}, {kOrderMs, "F2"}, {20000, "F1"}}, ScenarioHarness::kKeySettleMs, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const std::vector<int16_t> heard = SoundCapture::Read(game.Path("heard.raw")).left;
    ASSERT_GT(heard.size(), size_t(SoundCapture::kRate) * 18);
    // The capture starts with the program, some seconds before the keys' times: the door opened
    // at the start is heard before the order's time; the bang comes after it.
    const double ordered = kOrderMs / 1000.0;
    const double bang = FirstBangFrom(heard, ordered);
    ASSERT_GT(bang, 0.0) << "no bang in " << heard.size() << " samples";
    EXPECT_LT(bang, ordered + 2.0 + 12.0) << "the bang came late";
}

}  // namespace
