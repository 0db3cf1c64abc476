// The real game in a virtual display, driven by keys as a player at the console would: a door
// and the swinging door given speeds too large for a turn-by-turn wrap of their angles (once a
// frozen server that ignored SIGTERM) turn, the game goes on running its frames and its console,
// and it closes as ever.

#include <gtest/gtest.h>

#include <string>

#include "support/ScenarioHarness.h"

namespace {

TEST(DoorSpeedScenario, HugeDoorSpeedsLeaveTheGameRunning)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    KeyRun run = game.RunScriptWithKeys("mapkey +F5 single office\n"
                                        "mapkey +F6 \"ent door1 set CloseSpeed 1e37; ent door1 open\"\n"
                                        "mapkey +F7 \"ent yard_swing set AngleVel 1e37\"\n"
                                        "mapkey +F8 \"ent door1 close; savecon after.txt\"\n",
                                        {{300, "F5"}, {0, "", KeyAction::AwaitPlay}, {1700, "F6"}, {2300, "F7"}, {3300, "F8"}}, 800);
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();
    EXPECT_TRUE(game.Exists("after.txt")) << "the console ran a key bound after the speeds; " << game.LastErrors();
    EXPECT_EQ(run.exitCode, 0) << "the game closed by itself on SIGTERM; " << game.LastErrors();
}

} // namespace
