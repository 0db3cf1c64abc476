// The HUD in the real program on the demo's office: the player view turned by the mouse and
// walked by the bound forward key, drawn over the world (the heart monitor once Petrov is hurt),
// and a decided mission: the closing line after "BriefingPromptDelay" (1 second in this copy),
// then the briefing sheet with its own line.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/Picture.h"
#include "support/ScenarioHarness.h"
#include "support/SoundCapture.h"

namespace {

// The tools give each dialog line a tone of its own: Petrov's three shot lines, the closing lines
// and the briefing's.
constexpr double kShotHz[] = {3300.0, 3520.0, 3740.0};
constexpr double kSuccessClosingHz = 3960.0;
constexpr double kSuccessBriefingHz = 4180.0;
constexpr double kFailureClosingHz = 4400.0;
constexpr double kFailureBriefingHz = 4620.0;

// The window's size and the demo's art: the heart monitor's frame (48 by 48) stands 10 pixels
// from the right edge, centred in height; the briefing sheet is 640 by 480.
constexpr int kWidth = 800, kHeight = 600;
constexpr int kMonitorX = kWidth - 10 - 48, kMonitorY = kHeight / 2 - 24;

// Pixels of the box whose colour lies within a tolerance of the art's.
int Near(const Picture& p, int x0, int y0, int w, int h, uint32_t colour)
{
    int n = 0;
    for (int y = y0; y < y0 + h && y < p.height; ++y)
        for (int x = x0; x < x0 + w && x < p.width; ++x) {
            const uint32_t c = p.At(x, y);
            const int d = std::abs(int(c >> 16) - int(colour >> 16)) +
                          std::abs(int((c >> 8) & 0xFF) - int((colour >> 8) & 0xFF)) +
                          std::abs(int(c & 0xFF) - int(colour & 0xFF));
            n += d < 40;
        }
    return n;
}

struct Heard {
    char name;
    double start; // seconds into the capture
};

// The lines heard, in order, by their tones: 's' a shot line, 'c' and 'b' the success's closing
// and briefing lines, 'f' and 'g' the failure's.
std::vector<Heard> LinesIn(const std::vector<int16_t>& samples)
{
    struct Tone {
        double hz;
        char name;
    } tones[] = {{kShotHz[0], 's'},         {kShotHz[1], 's'},          {kShotHz[2], 's'},
                 {kSuccessClosingHz, 'c'}, {kSuccessBriefingHz, 'b'}, {kFailureClosingHz, 'f'},
                 {kFailureBriefingHz, 'g'}};
    std::vector<Heard> lines;
    for (const SampleSpan& s : Bursts(samples, 1000)) {
        const std::vector<int16_t> part = Slice(samples, s.first, s.last + 1);
        for (const Tone& t : tones)
            if (ComponentAt(part, t.hz) > 2000.0)
                lines.push_back({t.name, s.first / double(SoundCapture::kRate)});
    }
    return lines;
}

std::string Names(const std::vector<Heard>& lines)
{
    std::string names;
    for (const Heard& h : lines)
        names += h.name;
    return names;
}

TEST(HudScenario, TheMouseTurnsThePlayersViewAndTheForwardKeyWalksIt)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    // Whatever moves in the lobby goes first (the team would still walk after Petrov), so that only
    // his look and walk change the view.
    KeyRun run = game.RunScriptWithKeys(
        "mapkey +F1 \"ent office_clock_timer delete; ent civilian delete; ent host0 delete; ent AI stop; "
        "ent guard0 delete; ent Sato delete; ent Grimaldi delete; ent Voss delete; ent Mbeki delete\"\n",
        {{1500, "F1"},
         {2500, "still.bmp", KeyAction::Capture},
         {3000, "still2.bmp", KeyAction::Capture},
         // 200 pixels right: a turn of one radian.
         {3200, "600 300", KeyAction::MouseMove},
         {4000, "turned.bmp", KeyAction::Capture},
         {4300, "w", KeyAction::Down},
         {5300, "w", KeyAction::Up},
         {6000, "walked.bmp", KeyAction::Capture},
         // Well after the walk's cycle has played out.
         {7500, "stopped.bmp", KeyAction::Capture},
         {8000, "stopped2.bmp", KeyAction::Capture}},
        ScenarioHarness::kKeySettleMs, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const Picture still = ReadPicture(game.Path("still.bmp"));
    const Picture still2 = ReadPicture(game.Path("still2.bmp"));
    const Picture turned = ReadPicture(game.Path("turned.bmp"));
    const Picture walked = ReadPicture(game.Path("walked.bmp"));
    const Picture stopped = ReadPicture(game.Path("stopped.bmp"));
    const Picture stopped2 = ReadPicture(game.Path("stopped2.bmp"));
    for (const Picture* p : {&still, &still2, &turned, &walked, &stopped, &stopped2})
        ASSERT_EQ(p->width, kWidth) << "no picture";
    // A view left alone stands still; the turn and the walk each change much of it.
    const int settled = ComparePictures(still, still2).count;
    EXPECT_LT(settled, 200);
    EXPECT_GT(ComparePictures(still, turned).count, kWidth * kHeight / 8) << "the mouse did not turn the view";
    EXPECT_GT(ComparePictures(turned, walked).count, kWidth * kHeight / 20) << "the forward key did not walk";
    EXPECT_LT(ComparePictures(stopped, stopped2).count, 200) << "still walking after the key's release";
}

TEST(HudScenario, TheHeartMonitorIsDrawnOverTheWorldOnceThePlayerIsHurt)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    // The AI stops once the mission is in play: nobody comes through a door and hurts Petrov first.
    KeyRun run = game.RunScriptWithKeys("mapkey +F2 \"ent AI stop\"\nmapkey +F1 \"ent Petrov set Health 60\"\n",
                                        {{200, "F2"},
                                         {2000, "whole.bmp", KeyAction::Capture},
                                         {2500, "F1"},
                                         {5000, "hurt.bmp", KeyAction::Capture}},
                                        ScenarioHarness::kKeySettleMs, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const Picture whole = ReadPicture(game.Path("whole.bmp"));
    const Picture hurt = ReadPicture(game.Path("hurt.bmp"));
    ASSERT_EQ(whole.width, kWidth) << "no picture";
    ASSERT_EQ(hurt.width, kWidth);
    // Health 60 shows the trace "UI_EKG_70" (its colour 90C020); at full health none shows.
    EXPECT_LT(Near(whole, kMonitorX, kMonitorY, 48, 48, 0x90C020), 20);
    EXPECT_GT(Near(hurt, kMonitorX, kMonitorY, 48, 48, 0x90C020), 60) << "no heart monitor";
}

struct EndCase {
    const char* name;
    const char* events;
    std::string heard;
};

class HudMissionEndScenario : public ::testing::TestWithParam<EndCase> {};

TEST_P(HudMissionEndScenario, TheClosingLineAfterTheDelayThenTheBriefing)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    // The demo's configuration with a delay of 2 seconds, found before the archive's.
    std::string config = game.ReadFile("data/config.dat");
    const std::string key = "BriefingPromptDelay   15.0";
    const size_t at = config.find(key);
    ASSERT_NE(at, std::string::npos) << "the demo's delay line changed";
    config.replace(at, key.size(), "BriefingPromptDelay   2.0");
    game.WriteFile("mod/config.dat", config);
    game.WriteFile("vedidadu.ini", "[Trov3Demo]\nPaths=mod;trov3demo.res;data\n");
    game.CaptureSound("heard.raw");
    // The lobby's clock, vent and hum are silenced first.
    KeyRun run = game.RunScriptWithKeys(
        "mapkey +F1 \"ent office_clock_timer delete; ent lobby_vent delete; ent office_hum delete\"\n"
        "mapkey +F2 \"ent GameEventSender event ShotThreat Petrov guard0; " + std::string(GetParam().events) +
            "\"\n",
        {{1500, "F1"}, {3000, "F2"},
         {3400, "waiting.bmp", KeyAction::Capture}, {9500, "briefing.bmp", KeyAction::Capture}},
        ScenarioHarness::kKeySettleMs, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const std::vector<int16_t> samples = SoundCapture::Read(game.Path("heard.raw")).left;
    ASSERT_GT(samples.size(), size_t(SoundCapture::kRate) * 6);
    const std::vector<Heard> heard = LinesIn(samples);
    // Petrov's shot line marks the outcome; the closing line follows two seconds later, then the
    // briefing's own line. The capture's clock runs behind the wall clock on a busy machine.
    ASSERT_EQ(Names(heard), GetParam().heard);
    const double gap = heard[1].start - heard[0].start;
    EXPECT_GT(gap, 1.5) << "the closing line came before the delay";
    EXPECT_LT(gap, 3.5);
    // The sheet's background (22384E) covers the screen once the briefing is open, and not before.
    const Picture waiting = ReadPicture(game.Path("waiting.bmp"));
    const Picture briefing = ReadPicture(game.Path("briefing.bmp"));
    ASSERT_EQ(briefing.width, kWidth);
    constexpr int kSheet = 640 * 480;
    EXPECT_LT(Near(waiting, 0, 0, kWidth, kHeight, 0x22384E), kSheet / 10);
    EXPECT_GT(Near(briefing, 0, 0, kWidth, kHeight, 0x22384E), kSheet / 4) << "no briefing sheet";
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, HudMissionEndScenario,
    ::testing::Values(
        EndCase{"Success",
                "ent GameEventSender event Secured host0 Petrov; ent GameEventSender event Evacuated host0; "
                "ent GameEventSender event Secured guard0 Petrov; ent GameEventSender event Evacuated guard0",
                "scb"},
        EndCase{"Failure", "ent GameEventSender event KilledNonThreat host0 guard0", "sfg"}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

} // namespace
