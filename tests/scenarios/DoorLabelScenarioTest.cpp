// The lobby's door label in the real program on the office map: the text sprite over the door to
// the hall shows its map text in the bitmap font's glyphs, seen from the officer start.

#include <gtest/gtest.h>

#include <vector>

#include "support/Picture.h"
#include "support/ScenarioHarness.h"

namespace {

// The ink makefonts gives "Hel_11pt_Blue" (the colour reference 0xF89860) as a picture's red,
// green and blue.
constexpr uint32_t kInk = 0x6098F8;

bool IsInk(uint32_t c) { return (c & 0xF8F8F8) == kInk; }

TEST(DoorLabelScenario, TheLabelOverTheHallDoorShowsItsTextInTheBitmapFont)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    // The AI stops once the mission is in play and the team and the suspects, who would walk
    // through the lobby, go. The map's officer goes, so the view stands at the officer start, and
    // so do the people who stand and move in the lobby; the second picture is taken with the
    // label hidden.
    KeyRun run = game.RunScriptWithKeys("mapkey +F4 \"ent AI stop; ent Sato delete; ent Grimaldi delete; "
                                        "ent Voss delete; ent Mbeki delete; ent guard0 delete; ent guard2 delete; "
                                        "ent suspect delete; ent Kessler delete\"\n"
                                        "mapkey +F5 \"ent Petrov delete; ent host0 delete; ent civilian delete\"\n"
                                        "mapkey +F6 \"screenshot label.bmp\"\n"
                                        "mapkey +F7 \"ent door_label Hide\"\n"
                                        "mapkey +F8 \"screenshot bare.bmp\"\n",
                                        {{200, "F4"}, {3000, "F5"}, {4000, "F6"}, {4500, "F7"}, {5500, "F8"}},
                                        ScenarioHarness::kKeySettleMs, "-software -map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();
    const Picture label = ReadPicture(game.Path("label.bmp"));
    const Picture bare = ReadPicture(game.Path("bare.bmp"));
    ASSERT_GT(label.width, 0) << "no screenshot";
    ASSERT_EQ(label.width, bare.width);

    // The label is where the pictures differ, in the upper half over the door.
    const PictureChange change = ComparePictures(label, bare);
    ASSERT_GT(change.count, 100) << "the label is not drawn";
    EXPECT_LT(change.y1, label.height / 2);

    // Inside it, the glyphs' ink, in one run of columns a letter: "HALL" is four, and no ink is
    // left once the label is hidden.
    std::vector<bool> inkColumn(size_t(label.width), false);
    int ink = 0, bareInk = 0;
    for (int y = change.y0; y <= change.y1; ++y)
        for (int x = change.x0; x <= change.x1; ++x) {
            if (IsInk(label.At(x, y))) {
                ++ink;
                inkColumn[size_t(x)] = true;
            }
            bareInk += IsInk(bare.At(x, y)) ? 1 : 0;
        }
    EXPECT_GT(ink, 20);
    EXPECT_EQ(bareInk, 0);
    int letters = 0;
    for (int x = change.x0; x <= change.x1; ++x)
        letters += inkColumn[size_t(x)] && (x == change.x0 || !inkColumn[size_t(x - 1)]) ? 1 : 0;
    EXPECT_EQ(letters, 4);
}

} // namespace
