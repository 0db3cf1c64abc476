// The player's orders in the real program on the demo map, written into Petrov as the command
// menu writes them: the hall door's trigger plays its stealth line, then Petrov reports the
// element compromised, orders with a point no map holds are given, and the same trigger, ready
// again, plays its dynamic line. Each line is a tone of its own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/BlindAI.h"
#include "support/ScenarioHarness.h"
#include "support/SoundCapture.h"

namespace {

// The tools give the hall door's two lines these pitches.
constexpr double kStealthHz = 5720.0;
constexpr double kDynamicHz = 5940.0;

// The hall door's lines heard, in order: 's' for the stealth tone, 'd' for the dynamic one.
std::string LinesIn(const std::vector<int16_t>& samples)
{
    std::string lines;
    for (const SampleSpan& s : Bursts(samples, 1000)) {
        const std::vector<int16_t> part = Slice(samples, s.first, s.last + 1);
        const double stealth = ComponentAt(part, kStealthHz);
        const double dynamic = ComponentAt(part, kDynamicHz);
        if (stealth > 2000.0 && stealth > 4 * dynamic)
            lines += 's';
        else if (dynamic > 2000.0 && dynamic > 4 * stealth)
            lines += 'd';
    }
    return lines;
}

TEST(AIOrdersScenario, ACompromisedReportTurnsTheHallDoorsLineDynamic)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    // The team would order the people it sees to comply, and the alarm would rise with it.
    ASSERT_TRUE(UseBlindAI(game));
    game.CaptureSound("heard.raw");
    // The lobby's clock, vent and hum are silenced; the trigger fires
    // (its line 0.5 s later); Petrov's order COMPROMISED; a chemlight at a point that is no
    // number and a fall-in; the trigger, ready again after 5 s, fires once more.
    KeyRun run = game.RunScriptWithKeys(
        "mapkey +F1 \"ent office_clock_timer delete; ent lobby_vent delete; ent office_hum delete\"\n"
        "mapkey +F2 \"ent hall_door1 trigger\"\n"
        "mapkey +F3 \"ent Petrov set AICmd 5\"\n"
        "mapkey +F4 \"ent Petrov set AICmdPoint nan 0 0; ent Petrov set AICmd 14\"\n"
        "mapkey +F5 \"ent Petrov set AICmd 13\"\n"
        "mapkey +F6 \"ent hall_door1 trigger\"\n",
        {{3000, "F1"}, {3500, "F2"}, {5500, "F3"}, {6500, "F4"}, {7500, "F5"}, {10500, "F6"}}, 2000, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const std::vector<int16_t> heard = SoundCapture::Read(game.Path("heard.raw")).left;
    ASSERT_GT(heard.size(), size_t(SoundCapture::kRate) * 9);
    EXPECT_EQ(LinesIn(heard), "sd") << "in " << heard.size() << " samples";
}

}  // namespace
