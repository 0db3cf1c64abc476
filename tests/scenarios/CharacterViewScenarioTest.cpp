// The demo's characters in the running game: the map places them, "listents" lists them by kind
// and name, and the view stands at the eyes of the player's officer: the hostage he faces shows
// in the picture, and once deleted only her part of the picture changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/BlindAI.h"
#include "support/Picture.h"
#include "support/ScenarioHarness.h"

namespace {

int Count(const std::vector<std::string>& lines, const std::string& line)
{
    return int(std::count(lines.begin(), lines.end(), line));
}

TEST(CharacterViewScenario, TheOfficersEyesSeeTheHostageUntilSheIsDeleted)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    // The team, who would order her about and walk into the view to cuff her, is blind and then
    // taken away before the pictures.
    ASSERT_TRUE(UseBlindAI(game));
    KeyRun run = game.RunScriptWithKeys("mapkey +F4 \"ent AI stop; ent Sato delete; ent Grimaldi delete; "
                                        "ent Voss delete; ent Mbeki delete\"\n"
                                        "mapkey +F5 \"listents; savecon before.txt; screenshot with.bmp\"\n"
                                        "mapkey +F6 \"ent host0 delete\"\n"
                                        "mapkey +F7 \"listents; savecon after.txt; screenshot without.bmp\"\n",
                                        {{2500, "F4"}, {3000, "F5"}, {3500, "F6"}, {4000, "F7"}},
                                        ScenarioHarness::kKeySettleMs, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const std::vector<std::string> before = game.ReadLines("before.txt");
    for (const char* line : {"  TRV: 'Petrov'", "  FH1: 'host0'", "  BG1: 'guard0'"})
        EXPECT_EQ(Count(before, line), 1) << line;
    // The second listing, after the first in the console, has everybody but the hostage.
    const std::vector<std::string> after = game.ReadLines("after.txt");
    EXPECT_EQ(Count(after, "  TRV: 'Petrov'"), 2);
    EXPECT_EQ(Count(after, "  BG1: 'guard0'"), 2);
    EXPECT_EQ(Count(after, "  FH1: 'host0'"), 1);

    const Picture with = ReadPicture(game.Path("with.bmp"));
    const Picture without = ReadPicture(game.Path("without.bmp"));
    ASSERT_GT(with.width, 0) << "no screenshot";
    ASSERT_EQ(with.width, without.width);
    ASSERT_EQ(with.height, without.height);
    const PictureChange change = ComparePictures(with, without);
    ASSERT_GE(change.x1, 0) << "the hostage is not in the officer's view";
    // Her figure: a box well inside the picture, not a moved view.
    EXPECT_LT(change.x1 - change.x0, with.width / 2);
    EXPECT_LT(change.y1 - change.y0, with.height * 3 / 4);
}

}  // namespace
