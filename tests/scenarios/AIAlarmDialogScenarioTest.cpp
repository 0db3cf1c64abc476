// The alarm heard in the real program on the demo map: the hall door's trigger plays its stealth
// line while nobody has fired, and once Petrov's M4 round has hit the hall's wall (the director's
// alarm is up) the same trigger plays its dynamic line. Each line is a tone of its own.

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

TEST(AIAlarmDialogScenario, TheHallDoorsLineTurnsDynamicOnceARoundIsFired)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    // The team would order the people it sees to comply, and the alarm would rise with it.
    ASSERT_TRUE(UseBlindAI(game));
    game.CaptureSound("heard.raw");
    // The lobby's clock, vent and hum are silenced; the trigger fires (its line 0.5 s later); Petrov
    // turns by the mouse (from his eye at 120 57 120 along +z to 500 50 223) and fires his M4
    // through the hall doorway into the hall's south wall; the trigger, ready again
    // after 5 s, fires once more.
    KeyRun run = game.RunScriptWithKeys(
        "mapkey +F1 \"ent office_clock_timer delete; ent lobby_vent delete; ent office_hum delete; "
        "ent Petrov transitem M4\"\n"
        "mapkey +F2 \"ent hall_door1 trigger\"\n"
        "mapkey +F4 \"ent Petrov useitem 0\"\n"
        "mapkey +F5 \"ent hall_door1 trigger\"\n",
        {{3000, "F1"}, {3500, "F2"}, LookBy(5500, 1.3061, 0.0178), {6000, "F4"}, {10500, "F5"}}, 2000, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const std::vector<int16_t> heard = SoundCapture::Read(game.Path("heard.raw")).left;
    ASSERT_GT(heard.size(), size_t(SoundCapture::kRate) * 9);
    EXPECT_EQ(LinesIn(heard), "sd") << "in " << heard.size() << " samples";
}

}  // namespace
