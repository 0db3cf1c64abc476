// The hall's camera in the real program drawn through OpenGL: seen from the lobby's start view
// through the opened doorway, the light spot it casts on the hall's floor goes when the camera is
// switched off.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "support/Picture.h"
#include "support/ScenarioHarness.h"

namespace {

int Level(uint32_t c) { return int(c >> 16 & 255) + int(c >> 8 & 255) + int(c & 255); }

TEST(SecurityCamViewScenario, TheLightSpotOnTheHallFloorGoesWhenTheCameraIsSwitchedOff)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    // The camera held looking at the floor just behind the doorway (heading -78.5 degrees, 19
    // degrees down from its pivot), which the start view sees once the toolkit opens the door.
    KeyRun run = game.RunScriptWithKeys("mapkey +F2 \"ent front_door UseToolkit\"\n"
                                        "mapkey +F3 \"ent cam1 set YawRange 0\"\n"
                                        "mapkey +F4 \"ent cam1 set PitchRange 0\"\n"
                                        "mapkey +F5 \"ent cam1 set BaseYaw -1.370\"\n"
                                        "mapkey +F6 \"ent cam1 set BasePitch 0.3348\"\n"
                                        "mapkey +F7 \"screenshot on.bmp\"\n"
                                        "mapkey +F8 \"ent cam1 off\"\n"
                                        "mapkey +F9 \"screenshot off.bmp\"\n",
                                        {{2800, "F2"},
                                         {3000, "F3"},
                                         {3100, "F4"},
                                         {3200, "F5"},
                                         {3300, "F6"},
                                         {7000, "F7"},
                                         {7300, "F8"},
                                         {8000, "F9"}},
                                        ScenarioHarness::kKeySettleMs, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const Picture on = ReadPicture(game.Path("on.bmp"));
    const Picture off = ReadPicture(game.Path("off.bmp"));
    ASSERT_GT(on.width, 0) << "no on.bmp";
    ASSERT_EQ(off.width, on.width) << "no off.bmp";
    int brighter = 0, darker = 0, most = 0;
    for (size_t i = 0; i < on.pixels.size(); ++i) {
        const int change = Level(on.pixels[i]) - Level(off.pixels[i]);
        brighter += change > 24 ? 1 : 0;
        darker += change < -24 ? 1 : 0;
        most = std::max(most, change);
    }
    EXPECT_GT(brighter, 20) << "the spot lights part of the hall's floor; most " << most;
    EXPECT_EQ(darker, 0) << "nothing is darker with the spot";
}

} // namespace
