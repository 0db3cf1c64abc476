// The director's "showshots" in the real program on the demo map: guard0 stands in Petrov's view
// with no look point, so his record has no shot line to draw; a hostage draws nothing; a name
// nobody has finds no record. None of the three changes the picture, and the game runs on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Picture.h"
#include "support/BlindAI.h"
#include "support/ScenarioHarness.h"

namespace {

bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& l : lines)
        if (l == line)
            return true;
    return false;
}

TEST(AIArmedScenario, ShowShotsWithoutAShotLineChangesNoPictureAndTheGameRunsOn)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    // The team would order the people it sees to comply, and the alarm would rise with it.
    ASSERT_TRUE(UseBlindAI(game));
    // The courier and the clock, which move, go first; host0 is asked and then taken out of the
    // view; guard0 stands in the lobby before Petrov, who turns by the mouse to look at him (from
    // his eye at 120 57 120 along +z to 300 50 200).
    KeyRun run = game.RunScriptWithKeys(
        "mapkey +F1 \"ent office_clock_timer delete; ent civilian delete; ent AI stop; "
        "ent guard0 set Pos 300 36 200\"\n"
        "mapkey +F2 \"ent AI showshots host0; ent host0 delete\"\n"
        "mapkey +F3 \"screenshot before.bmp\"\n"
        "mapkey +F4 \"ent AI showshots guard0; ent AI showshots nobody; ent AI showshots\"\n"
        "mapkey +F5 \"screenshot after.bmp\"\n"
        "mapkey +F6 \"ent guard0 set Pos 320 36 240; listents; savecon ents.txt\"\n"
        "mapkey +F7 \"screenshot moved.bmp\"\n",
        {{3000, "F1"}, LookBy(3000, 1.1526, 0.0355), {3500, "F2"}, {4500, "F3"}, {5000, "F4"}, {5500, "F5"}, {6000, "F6"}, {7000, "F7"}},
        ScenarioHarness::kKeySettleMs, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const Picture before = ReadPicture(game.Path("before.bmp"));
    const Picture after = ReadPicture(game.Path("after.bmp"));
    const Picture moved = ReadPicture(game.Path("moved.bmp"));
    ASSERT_GT(before.width, 0) << "no screenshot";
    ASSERT_EQ(after.width, before.width);
    ASSERT_EQ(moved.width, before.width);
    // A drawn line would cross much of the picture; a handful of pixels is the lobby settling
    // between the two pictures on a loaded machine.
    EXPECT_LT(ComparePictures(before, after).count, 40) << "no line drawn";
    // The game runs on: guard0's move shows, and the director is still there.
    EXPECT_GT(ComparePictures(after, moved).count, 100);
    const std::vector<std::string> ents = game.ReadLines("ents.txt");
    EXPECT_TRUE(HasLine(ents, "  AI_Entity: 'AI'"));
    EXPECT_TRUE(HasLine(ents, "  BG1: 'guard0'"));
}

}  // namespace
