// A rat in the running demo game's world view: put on the lobby's floor ahead of the officer
// start, its skin is drawn there, and nothing is left of it once it is dead and gone.

#include <gtest/gtest.h>

#include <string>

#include "support/BlindAI.h"
#include "support/Picture.h"
#include "support/ScenarioHarness.h"

namespace {

TEST(RatViewScenario, ARatOnTheLobbyFloorIsDrawnAndGoneOnceDead)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    // The start looks along +x from 120 0 120 once the map's officer is gone; the rat is held
    // still 140 ahead of it. The team, who would walk to the people it sees, is blind and goes too.
    ASSERT_TRUE(UseBlindAI(game));
    KeyRun run = game.RunScriptWithKeys("mapkey +F1 \"ent Petrov delete; ent host0 delete; ent civilian delete; "
                                        "ent Sato delete; ent Grimaldi delete; ent Voss delete; ent Mbeki delete\"\n"
                                        "mapkey +F2 \"screenshot empty.bmp\"\n"
                                        "mapkey +F3 \"ent rat1 set MoveAxes 0 0 0\"\n"
                                        "mapkey +F4 \"ent rat1 set Pos 260 7 120\"\n"
                                        "mapkey +F5 \"screenshot seen.bmp\"\n"
                                        "mapkey +F6 \"ent rat1 set State 3\"\n"
                                        "mapkey +F7 \"screenshot gone.bmp\"\n",
                                        {{2000, "F1"}, {3000, "F2"}, {3300, "F3"}, {3500, "F4"}, {4500, "F5"},
                                         {5000, "F6"}, {6000, "F7"}},
                                        ScenarioHarness::kKeySettleMs, "-software -map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const Picture empty = ReadPicture(game.Path("empty.bmp"));
    const Picture seen = ReadPicture(game.Path("seen.bmp"));
    const Picture gone = ReadPicture(game.Path("gone.bmp"));
    ASSERT_GT(empty.width, 0) << "no screenshot";
    ASSERT_EQ(seen.width, empty.width);
    ASSERT_EQ(gone.width, empty.width);
    const PictureChange rat = ComparePictures(empty, seen);
    // A small thing below the middle of the picture, about in its middle column.
    EXPECT_GT(rat.count, 10);
    EXPECT_LT(rat.count, empty.width * empty.height / 50);
    EXPECT_GT(rat.y0, empty.height / 2);
    EXPECT_LT(rat.x0, empty.width / 2 + empty.width / 10);
    EXPECT_GT(rat.x1, empty.width / 2 - empty.width / 10);
    // Mostly the grey-brown fur, where the lobby's floor is red.
    int fur = 0;
    for (int y = rat.y0; y <= rat.y1; ++y)
        for (int x = rat.x0; x <= rat.x1; ++x) {
            const uint32_t c = seen.At(x, y);
            const int r = int(c >> 16 & 255), g = int(c >> 8 & 255), b = int(c & 255);
            fur += c != empty.At(x, y) && r - b < 40 && r - g < 40 ? 1 : 0;
        }
    EXPECT_GT(fur, rat.count / 2);
    EXPECT_EQ(ComparePictures(empty, gone).count, 0);
}

}  // namespace
