// The team falling in on Petrov in the real program on the demo map, the order written into
// Petrov as the command menu writes it: one of the team answers with the fall-in reply's tone,
// once, while Petrov walks on and the team follows him.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/ScenarioHarness.h"
#include "support/SoundCapture.h"

namespace {

// The tools give the fall-in reply this pitch, and its neighbours in the soft series lie 110 Hz
// to either side.
constexpr double kReplyHz = 8057.5;
constexpr double kSeriesStepHz = 110.0;
// A tenth of a second of the capture.
constexpr std::size_t kWindow = SoundCapture::kRate / 10;

// The separate stretches of tenths of a second from which the reply stands out.
int RepliesIn(const std::vector<int16_t>& samples)
{
    int replies = 0;
    bool inReply = false;
    for (std::size_t at = 0; at + kWindow <= samples.size(); at += kWindow) {
        const std::vector<int16_t> part = Slice(samples, at, at + kWindow);
        const double level = ComponentAt(part, kReplyHz);
        const double beside =
            std::max(ComponentAt(part, kReplyHz - kSeriesStepHz), ComponentAt(part, kReplyHz + kSeriesStepHz));
        const bool heard = level > 20.0 && level > 4.0 * beside;
        replies += heard && !inReply ? 1 : 0;
        inReply = heard;
    }
    return replies;
}

TEST(AIFallInScenario, OneOfTheTeamAnswersTheFallInOnceWhilePetrovWalksOn)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    game.CaptureSound("heard.raw");
    // The lobby's clock, vent and hum are silenced and the people who could talk or shoot are
    // taken away; the whole team is ordered to fall in (order 12, sent as 13); Petrov walks a
    // cycle a second, so the team's formation is rebuilt behind him, which says nothing.
    KeyRun run = game.RunScriptWithKeys(
        "mapkey +F1 \"ent office_clock_timer delete; ent lobby_vent delete; ent office_hum delete; "
        "ent guard0 delete; ent civilian delete; ent host0 delete; ent clerk delete\"\n"
        "mapkey +F2 \"ent Petrov set AICmdTeam 0; ent Petrov set AICmd 13\"\n"
        "mapkey +F3 \"ent Petrov setactions 1\"\n",
        {{3000, "F1"}, {3500, "F2"}, {6000, "F3"}, {7000, "F3"}, {8000, "F3"}, {9000, "F3"}}, 4000,
        "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const std::vector<int16_t> heard = SoundCapture::Read(game.Path("heard.raw")).left;
    ASSERT_GT(heard.size(), size_t(SoundCapture::kRate) * 8);
    EXPECT_EQ(RepliesIn(heard), 1) << "in " << heard.size() << " samples";
}

}  // namespace
