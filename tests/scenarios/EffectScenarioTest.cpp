// The effects in the real program on the demo map: a modded effects table whose rain names itself
// is heard through SDL's disk audio driver and the game closes normally; a charge's explosion
// holds its mesh while it lives, as "dumpobjs" shows between key presses.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/BlindAI.h"
#include "support/ScenarioHarness.h"
#include "support/SoundCapture.h"

namespace {

bool EndedCleanly(int code) { return code == 0 || code == ScenarioHarness::kStopped; }

bool Lists(const std::vector<std::string>& lines, const std::string& prefix)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

TEST(EffectScenario, ARainThatNamesItselfIsHeardAndTheGameClosesNormally)
{
    ScenarioHarness game;
    // First in "Paths": the map's rain spawns itself and a sound that plays where the listener is.
    game.WriteFile("mod/effects.dat", "Effects\n{\n"
                                      "default    SpriteExp    (count=1)\n"
                                      "rain       MultiEffects (0=rain, 1=rain_voice)\n"
                                      "rain_voice SoundEffect  (sound=dialog_1001)\n"
                                      "}\n");
    // The team would shout its orders to comply at the people it sees over the voice.
    const std::string blind = BlindAIConfig();
    ASSERT_FALSE(blind.empty());
    game.WriteFile("mod/config.dat", blind);
    game.WriteFile("vedidadu.ini", "[Trov3Demo]\nPaths=mod;trov3demo.res;data\n");
    game.CaptureSound("heard.raw");
    const int code = game.RunScriptUntilPlay("", "-map office", 2500);
    EXPECT_TRUE(EndedCleanly(code)) << code << " " << game.LastErrors();
    // The listener is the map's officer, who looks along +z with the lobby's vent behind his left
    // shoulder: on the right the voice is far louder than the vent and at its own pitch.
    // The run ends two and a half seconds into play; the launch's own sounds come before.
    const std::vector<int16_t> all = SoundCapture::Read(game.Path("heard.raw")).right;
    ASSERT_GT(all.size(), std::size_t(3 * SoundCapture::kRate)) << game.LastErrors();
    const std::vector<int16_t> right = Slice(all, all.size() - 3 * SoundCapture::kRate, all.size());
    const SampleSpan voice = LoudSpan(right, 4000);
    ASSERT_GT(voice.last, voice.first) << game.LastErrors();
    EXPECT_GT(voice.Seconds(), 0.2);
    EXPECT_LT(voice.Seconds(), 1.6);
    EXPECT_NEAR(CrossingFrequency(right, voice), 660.0, 80.0);
}

TEST(EffectScenario, AChargesExplosionHoldsItsMeshWhileItLivesAndLetsItGoAfter)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    KeyRun run = game.RunScriptWithKeys("mapkey +F5 single office\n"
                                        "mapkey +F6 \"dumpobjs before.txt; effect Semtex_Generic 200 40 160 0 1 0\"\n"
                                        "mapkey +F7 dumpobjs during.txt\n"
                                        "mapkey +F8 dumpobjs after.txt\n",
                                        {{300, "F5"}, {0, "", KeyAction::AwaitPlay}, {1700, "F6"}, {2100, "F7"}, {4100, "F8"}}, 500);
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();
    EXPECT_FALSE(Lists(game.ReadLines("before.txt"), "skinres 'explosion'"));
    EXPECT_TRUE(Lists(game.ReadLines("during.txt"), "skinres 'explosion', lock count=1")) << game.LastErrors();
    EXPECT_TRUE(Lists(game.ReadLines("after.txt"), "skinres 'explosion', lock count=0")) << game.LastErrors();
}

}  // namespace
