// Runs the real game in a virtual X display: its window opens with its title and client size,
// the frame loop runs until the window is asked to close (SIGTERM arrives as the close message),
// the exit screen holds for its minimum time and ends early on a held mouse button, and the game
// ends with code 0.

#include <gtest/gtest.h>

#include "support/ScenarioHarness.h"

namespace {

TEST(WindowRunTest, WindowOpensRunsAndClosesThroughTheExitScreen)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    KeyRun run = game.RunWithKeys("-window", {});
    ASSERT_TRUE(run.windowAppeared) << "no window titled Trov3Demo appeared; game errors:\n" << game.LastErrors();

    // The game asks for a client area of 800 x 600.
    EXPECT_NE(run.geometry.find("Geometry: 800x600"), std::string::npos) << run.geometry;
    EXPECT_EQ(run.exitCode, 0) << game.LastErrors();
    EXPECT_GE(run.closingMs, 5000) << "the exit screen ended before its minimum time";
}

} // namespace
