// Character commands in the real program on the demo map, sent by bound keys as a player's
// console sends them: an evacuated hostage's radio line is heard and she is gone from the view
// while the entity list still holds her, and an aim of 1e30 degrees leaves the game running.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/Picture.h"
#include "support/ScenarioHarness.h"
#include "support/SoundCapture.h"

namespace {

int Count(const std::vector<std::string>& lines, const std::string& line)
{
    return int(std::count(lines.begin(), lines.end(), line));
}

TEST(CharCommandScenario, AnEvacuatedHostageIsHeardOnTheRadioAndGoneFromTheViewAndAHugeAimIsSurvived)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    game.CaptureSound("heard.raw");
    // Once the mission is in play the AI stops and the team and the courier, who would walk about
    // host0, go.
    KeyRun run = game.RunScriptWithKeys("mapkey +F1 \"ent AI stop; ent Sato delete; ent Grimaldi delete; "
                                        "ent Voss delete; ent Mbeki delete; ent civilian delete\"\n"
                                        "mapkey +F5 \"listents; savecon before.txt; screenshot with.bmp\"\n"
                                        "mapkey +F6 \"ent host0 evacuate\"\n"
                                        "mapkey +F7 \"listents; savecon after.txt; screenshot without.bmp\"\n"
                                        "mapkey +F8 \"ent guard0 aim 1e30 0\"\n"
                                        "mapkey +F9 \"listents; savecon last.txt\"\n",
                                        {{200, "F1"}, {3000, "F5"}, {3500, "F6"}, {5000, "F7"}, {5500, "F8"}, {6000, "F9"}},
                                        ScenarioHarness::kKeySettleMs, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    // Each listing adds to the console that "savecon" writes whole.
    EXPECT_EQ(Count(game.ReadLines("before.txt"), "  FH1: 'host0'"), 1);
    EXPECT_EQ(Count(game.ReadLines("after.txt"), "  FH1: 'host0'"), 2) << "an evacuated hostage stays listed";
    const std::vector<std::string> last = game.ReadLines("last.txt");
    EXPECT_EQ(Count(last, "  BG1: 'guard0'"), 3) << "the game ran on after the aim";
    EXPECT_EQ(Count(last, "  FH1: 'host0'"), 3);

    // The lieutenant's line about her: about 0.6 s of the evacuation tone (880 Hz), which nothing
    // else in the office makes; tenths of a second are tested one by one.
    const std::vector<int16_t> heard = SoundCapture::Read(game.Path("heard.raw")).left;
    const std::size_t tenth = SoundCapture::kRate / 10;
    int toneTenths = 0;
    for (std::size_t at = 0; at + tenth <= heard.size(); at += tenth)
        toneTenths += ComponentAt(Slice(heard, at, at + tenth), 880.0) > 2000.0;
    EXPECT_GE(toneTenths, 4) << heard.size() << " samples heard";
    EXPECT_LE(toneTenths, 8);

    // She was in the view, and only her part of the picture changes.
    const Picture with = ReadPicture(game.Path("with.bmp"));
    const Picture without = ReadPicture(game.Path("without.bmp"));
    ASSERT_GT(with.width, 0) << "no screenshot";
    ASSERT_EQ(with.width, without.width);
    ASSERT_EQ(with.height, without.height);
    const PictureChange change = ComparePictures(with, without);
    ASSERT_GE(change.x1, 0) << "the hostage is not in the view";
    EXPECT_LT(change.x1 - change.x0, with.width / 2);
    EXPECT_LT(change.y1 - change.y0, with.height * 3 / 4);
}

}  // namespace
