// A shot in the real program on the demo map, driven by bound keys as a player's console sends
// them: Petrov aims his M4 at guard0's chest and fires, the shot is heard, guard0's UZI lies in
// the world as the gun "gun", and Petrov's empty hands pick it up and fire it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/ScenarioHarness.h"
#include "support/SoundCapture.h"

namespace {

bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The shots of the demo's guns: bursts of noise over a 90 Hz knock that dies within half a second.
int ShotsHeard(const std::vector<int16_t>& heard)
{
    int shots = 0;
    for (const SampleSpan& s : Bursts(heard, 1000))
        shots += ComponentAt(Slice(heard, s.first, s.first + SoundCapture::kRate / 5), 90.0) > 400.0;
    return shots;
}

TEST(GunScenario, AnAimedShotIsHeardAndTheDroppedGunIsPickedUp)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    game.CaptureSound("heard.raw");
    // The lobby's clock, vent and hum are silenced first; guard0 comes into the lobby before
    // Petrov, both draw, Petrov aims at guard0's chest and fires once; guard0 drops his gun, Petrov
    // puts his away, picks it up with his empty hands and fires it.
    KeyRun run = game.RunScriptWithKeys(
        "mapkey +F1 \"ent office_clock_timer delete; ent lobby_vent delete; ent office_hum delete; "
        "ent guard0 set Pos 300 36 200; ent guard0 transitem UZI; ent Petrov transitem M4\"\n"
        "mapkey +F2 \"ent Petrov aimat 300 50 200\"\n"
        "mapkey +F3 \"ent Petrov useitem 0\"\n"
        "mapkey +F4 \"ent guard0 drop\"\n"
        "mapkey +F5 \"listents; savecon dropped.txt; ent Petrov transitem None\"\n"
        "mapkey +F6 \"ent Petrov usegeneric gun\"\n"
        "mapkey +F7 \"ent Petrov useitem 0\"\n",
        {{3000, "F1"}, {4500, "F2"}, {5000, "F3"}, {7000, "F4"}, {8500, "F5"}, {10000, "F6"}, {12500, "F7"}},
        ScenarioHarness::kKeySettleMs, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const std::vector<std::string> dropped = game.ReadLines("dropped.txt");
    ASSERT_FALSE(dropped.empty()) << "no console saved";
    EXPECT_TRUE(HasLine(dropped, "  Gun: 'gun'"));

    const std::vector<int16_t> heard = SoundCapture::Read(game.Path("heard.raw")).left;
    ASSERT_FALSE(heard.empty());
    // The M4's shot, then the picked-up UZI's in Petrov's hands (empty hands would fire nothing).
    EXPECT_EQ(ShotsHeard(heard), 2) << "in " << heard.size() << " samples";
}

}  // namespace
