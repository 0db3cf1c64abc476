// The director's checks in the running demo: "ent AI checknodes" and "ent AI checkpaths" typed
// through the keys of the real program, which closes normally; the map they checked dumps as it
// did before.

#include <gtest/gtest.h>

#include <string>

#include "support/ScenarioHarness.h"

namespace {

class RoutesScenario : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
        if (!unavailable.empty())
            GTEST_SKIP() << unavailable;
    }
    KeyRun Run(ScenarioHarness& game, const std::string& script, const std::vector<KeyStep>& steps)
    {
        return game.RunScriptWithKeys(script, steps, ScenarioHarness::kKeySettleMs, "-map office");
    }
};

TEST_F(RoutesScenario, TheChecksRunInTheRealProgramWhichClosesAndTheMapDumpsAsBefore)
{
    ScenarioHarness game;
    KeyRun plain = Run(game, "mapkey +F5 \"ent AI printccm\"\n", {{3000, "F5"}});
    ASSERT_TRUE(plain.windowAppeared) << game.LastErrors();
    const std::string before = game.ReadFile("AIDebug.txt");
    ASSERT_EQ(before.rfind("CELL 0 - ", 0), 0u) << before.substr(0, 80);
    game.Remove("AIDebug.txt");

    KeyRun checked = Run(game,
                         "mapkey +F5 \"ent AI checknodes\"\n"
                         "mapkey +F6 \"ent AI checkpaths\"\n"
                         "mapkey +F7 \"ent AI printccm\"\n",
                         {{3000, "F5"}, {3500, "F6"}, {4500, "F7"}});
    ASSERT_TRUE(checked.windowAppeared) << game.LastErrors();
    EXPECT_EQ(checked.exitCode, 0) << game.LastErrors();
    EXPECT_EQ(game.ReadFile("AIDebug.txt"), before);
}

}  // namespace
