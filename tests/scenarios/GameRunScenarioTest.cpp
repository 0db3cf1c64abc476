#include <gtest/gtest.h>

#include <string>

#include "support/ScenarioHarness.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Headless, a run that quits waits at the exit screen until the harness stops it.
bool EndedCleanly(int code) { return code == 0 || code == ScenarioHarness::kStopped; }

TEST(GameRunScenario, TheDemoMapStartsFromTheCommandLineAndTheGameEndsWithTheProgram)
{
    ScenarioHarness game;
    int code = game.RunScriptUntilPlay("savecon out.txt\n", "-map office");
    EXPECT_TRUE(EndedCleanly(code)) << code << " " << game.LastErrors();
    EXPECT_FALSE(Contains(game.LastErrors(), "not found")) << game.LastErrors();
    EXPECT_TRUE(game.Exists("out.txt"));
}

TEST(GameRunScenario, AMapWithoutItsSceneIsNotFound)
{
    ScenarioHarness game;
    int code = game.RunScript("single nowhere\nquit\n");
    EXPECT_TRUE(EndedCleanly(code)) << code;
    EXPECT_TRUE(Contains(game.LastErrors(), "Map 'nowhere.scn' not found")) << game.LastErrors();
}

// Keys bound by the script: one saves the console in the menus, one starts the demo map, and one
// pressed while the game runs lists the server's entities and saves the console. Until the HUD
// exists its stand-in runs the bindings of the keys pressed during a game.
TEST(GameRunScenario, KeysPressedInTheDemoMapRunTheirBindings)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    ScenarioHarness game;
    KeyRun run = game.RunScriptWithKeys("mapkey +F6 savecon menu.txt\n"
                                        "mapkey +F5 single office\n"
                                        "mapkey +F7 \"listents; savecon game.txt\"\n",
                                        {{300, "F6"}, {600, "F5"}, {0, "", KeyAction::AwaitPlay}, {900, "F7"}}, 500);
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();
    EXPECT_TRUE(game.Exists("menu.txt"));
    const std::string saved = game.ReadFile("game.txt");
    EXPECT_TRUE(Contains(saved, "Server entities:")) << saved;
    EXPECT_TRUE(Contains(saved, "SoundSender: 'SoundSender'")) << saved;
    EXPECT_TRUE(Contains(saved, "entities total")) << saved;
    EXPECT_FALSE(Contains(game.LastErrors(), "not found")) << game.LastErrors();
    EXPECT_FALSE(Contains(game.LastErrors(), "Error")) << game.LastErrors();
}

} // namespace
