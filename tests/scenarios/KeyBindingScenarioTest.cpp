// Keys pressed in the real game's window run their "mapkey" bindings once start-up is over: the
// down binding on the press (once, however often the key repeats), the up binding on release.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/ScenarioHarness.h"

namespace {

// Each binding shows a variable, so the console text records which ran and in which order.
const char* const kBindings = "set f1 down\n"
                              "mapkey +F1 \"set f1\"\n"
                              "mapkey -F1 \"set f1 up; set f1\"\n"
                              "mapkey +F2 \"set f2 held; set f2\"\n"
                              "mapkey -F2 \"set f2 released; set f2\"\n"
                              "mapkey +F3 \"savecon out.txt\"\n";

// The console lines after the script's own "running script" line.
std::vector<std::string> AfterScript(const std::vector<std::string>& lines)
{
    auto start = std::find(lines.begin(), lines.end(), "running script scenario.con.");
    return start == lines.end() ? std::vector<std::string>{} : std::vector<std::string>(start + 1, lines.end());
}

TEST(KeyBindingScenario, PressedKeysRunTheirBindingsInOrder)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    // F2 is held long enough to repeat.
    KeyRun run = game.RunScriptWithKeys(kBindings, {{1500, "F1"},
                                                    {2000, "F2", KeyAction::Down},
                                                    {3200, "F2", KeyAction::Up},
                                                    {3500, "F3"}});
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();
    EXPECT_EQ(run.exitCode, 0) << game.LastErrors();

    std::vector<std::string> lines = game.ReadLines("out.txt");
    ASSERT_FALSE(lines.empty()) << "F3 did not save the console";
    std::vector<std::string> expected = {
        "f1 is currently mapped to:", "down",     "f1 is currently mapped to:", "up",
        "f2 is currently mapped to:", "held",     "f2 is currently mapped to:", "released",
    };
    EXPECT_EQ(AfterScript(lines), expected);
}

// "pcontrol.con" binds A to a game button; the script's own binding of A is the last and wins,
// in the menus and in a game, through the start-up's rewrite of the preferences: at the first
// start, without a preferences file, and at the next, which reads the file the first wrote.
TEST(KeyBindingScenario, AControlKeyRunsItsNewBinding)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    for (const char* start : {"first", "second"}) {
        game.Remove("menu.txt");
        game.Remove("game.txt");
        KeyRun run = game.RunScriptWithKeys("mapkey +A savecon menu.txt\n"
                                            "mapkey +F5 \"single office; mapkey +A savecon game.txt\"\n",
                                            {{1500, "a"}, {1800, "F5"}, {0, "", KeyAction::AwaitPlay}, {1200, "a"}});
        ASSERT_TRUE(run.windowAppeared) << start << ": " << game.LastErrors();
        EXPECT_TRUE(game.Exists("menu.txt")) << start;
        EXPECT_TRUE(game.Exists("game.txt")) << start;
    }
    EXPECT_NE(game.ReadFile("Trov3Demo.cfg").find("65=left"), std::string::npos) << "the control keeps its key";
}

TEST(KeyBindingScenario, KeyBoundToQuitEndsTheGame)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    KeyRun run = game.RunScriptWithKeys("mapkey +F4 \"savecon out.txt; quit\"\n", {{1500, "F4"}},
                                        ScenarioHarness::kKeySettleMs, "", KeyRunEnd::Quit);
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();
    EXPECT_EQ(run.exitCode, 0) << game.LastErrors();
    EXPECT_TRUE(game.Exists("out.txt"));
}

} // namespace
