// The mission start in the real program on the demo map: the officers of the career's roles at
// their start points, one character of every group, no start point and no level entity left, and
// the player's officer walking off with the view.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/Picture.h"
#include "support/ScenarioHarness.h"

namespace {

int Count(const std::vector<std::string>& lines, const std::string& line)
{
    return int(std::count(lines.begin(), lines.end(), line));
}

int CountContaining(const std::vector<std::string>& lines, const std::string& text)
{
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

TEST(MissionStartScenario, TheStartPlacesTheCareersOfficersAndOneOfEachGroupAndLeavesNoStartPoint)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    KeyRun run = game.RunScriptWithKeys("mapkey +F5 \"listents; savecon people.txt; screenshot still.bmp\"\n"
                                        "mapkey +F6 \"ent Petrov setactions 1\"\n"
                                        "mapkey +F7 \"screenshot walked.bmp\"\n",
                                        {{3000, "F5"}, {3300, "F6"}, {3800, "F6"}, {4300, "F7"}},
                                        ScenarioHarness::kKeySettleMs, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const std::vector<std::string> people = game.ReadLines("people.txt");
    for (const char* line : {"  TRV: 'Petrov'", "  TRV: 'Sato'", "  TRV: 'Grimaldi'", "  TRV: 'Voss'",
                             "  TRV: 'Mbeki'", "  BG1: 'Kessler'", "  FH1: 'Marguerite'", "  BG1: 'suspect'",
                             "  FH1: 'civilian'", "  FH1: 'host0'", "  BG1: 'guard0'", "  BG1: 'guard2'"})
        EXPECT_EQ(Count(people, line), 1) << line;
    for (const char* text : {"trv_start", "char_start", "worldspawn"})
        EXPECT_EQ(CountContaining(people, text), 0) << text;

    // Petrov's walk moves the view.
    const Picture still = ReadPicture(game.Path("still.bmp"));
    const Picture walked = ReadPicture(game.Path("walked.bmp"));
    ASSERT_GT(still.width, 0) << "no screenshot";
    ASSERT_EQ(still.width, walked.width);
    const PictureChange change = ComparePictures(still, walked);
    ASSERT_GE(change.x1, 0) << "the view did not move";
    EXPECT_GT(change.x1 - change.x0, still.width / 2);
}

} // namespace
