// The hostages and civilians in the real program on the demo map: host0 keeps complying where she
// stands in Petrov's view while nothing happens, and the clerk at the hall's far end, seen through
// the lobby's doorway, leaves its place once Petrov's M4 round has hit the hall's east wall,
// fleeing, taking cover or slipping away in silence.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/BlindAI.h"
#include "support/Picture.h"
#include "support/ScenarioHarness.h"
#include "support/SoundCapture.h"

namespace {

// The tools give the civilian's "FLEE", "TAKE_COVER" and "DOWN" lines these pitches, softly.
constexpr double kFleeHz = 2530.0;
constexpr double kTakeCoverHz = 2970.0;
constexpr double kDownHz = 3410.0;
// Those lines peak at a twentieth of full scale: a burst starts well below that.
constexpr int kLineThreshold = 500;

// A part of the picture in hundredths of its width and height.
struct Region {
    int x0, y0, x1, y1;
};
constexpr Region kWhole{0, 0, 100, 100};
// The lobby's doorway as Petrov sees it from beside his start.
constexpr Region kDoorway{48, 37, 60, 63};

// Petrov's turns by the mouse from his start heading (along +z): from his eye at 100 57 170 to the
// clerk at 1130 40 120, and past it to the hall's east wall at 1160 50 181.
struct Turn {
    double heading, pitch;
};
constexpr Turn kToClerk{1.6193, 0.0165};
constexpr Turn kToWall{1.5604, 0.0066};

// Pixels of the region of the two pictures (of one size) with a colour channel apart by more
// than a flicker.
int PixelsChanged(const Picture& a, const Picture& b, const Region& r = kWhole)
{
    int changed = 0;
    for (int y = a.height * r.y0 / 100; y < a.height * r.y1 / 100; ++y)
        for (int x = a.width * r.x0 / 100; x < a.width * r.x1 / 100; ++x) {
            const std::size_t i = std::size_t(y) * a.width + x;
            if (i >= a.pixels.size() || i >= b.pixels.size())
                continue;
            for (int shift : {0, 8, 16})
                if (std::abs(int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF)) > 40) {
                    ++changed;
                    break;
                }
        }
    return changed;
}

// The bursts of the capture that hold the tone.
int LinesWithTone(const std::vector<int16_t>& samples, double pitch)
{
    return BurstsWithTone(samples, kLineThreshold, pitch, 200.0);
}

TEST(AIHostageScenario, Host0KeepsComplyingWhereSheStandsInPetrovsView)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    // Petrov looks at host0 across the lobby from his start, the team, who would order her about
    // and come to cuff her, blind and taken away; at last she is taken away, to show how much of
    // the picture is hers.
    ASSERT_TRUE(UseBlindAI(game));
    KeyRun run = game.RunScriptWithKeys("mapkey +F4 \"ent office_clock_timer delete; ent Sato delete; "
                                        "ent Grimaldi delete; ent Voss delete; ent Mbeki delete\"\n"
                                        "mapkey +F1 \"screenshot early.bmp\"\n"
                                        "mapkey +F2 \"screenshot late.bmp; ent host0 delete\"\n"
                                        "mapkey +F3 \"screenshot gone.bmp\"\n",
                                        {{2500, "F4"}, {3000, "F1"}, {9000, "F2"}, {11000, "F3"}}, 2000,
                                        "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const Picture early = ReadPicture(game.Path("early.bmp"));
    const Picture late = ReadPicture(game.Path("late.bmp"));
    const Picture gone = ReadPicture(game.Path("gone.bmp"));
    ASSERT_GT(early.width, 0) << "no screenshot";
    ASSERT_EQ(late.width, early.width);
    ASSERT_EQ(gone.width, early.width);
    const int area = early.width * early.height;
    EXPECT_GT(PixelsChanged(late, gone), area / 50) << "she fills a good part of the view";
    EXPECT_LT(PixelsChanged(early, late), area / 400) << "host0 moved in six seconds of quiet";
}

TEST(AIHostageScenario, TheClerkLeavesItsPlaceOnceARoundHitsTheHall)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    game.CaptureSound("heard.raw");
    // The suspects, who would come through the doors to shoot Petrov, go once the mission is in
    // play; the lobby's sounds are silenced and the lobby's people and the team taken away; Petrov, too far from the clerk to see or alert it, looks through the opened front door at it down the hall, hears one of its soft
    // lines said from where it stands (so that one of its own would be heard from there), fires
    // his M4 past it at the hall's east wall and looks back. The clerk at last is taken away, to
    // show where it stood in the picture.
    KeyRun run = game.RunScriptWithKeys(
        "mapkey +F1 \"ent office_clock_timer delete; ent lobby_vent delete; ent office_hum delete; "
        "ent host0 delete; ent civilian delete; ent Sato delete; ent Grimaldi delete; ent Voss delete; "
        "ent Mbeki delete; ent Petrov transitem M4; ent front_door Unlock; ent front_door open\"\n"
        "mapkey +F10 \"ent guard0 delete; ent guard2 delete; ent suspect delete; ent Kessler delete\"\n"
        "mapkey +F2 \"ent Petrov set Pos 100 36 170\"\n"
        "mapkey +F3 \"dialog FH1 DOWN RANDOM_1 clerk\"\n"
        "mapkey +F4 \"screenshot before.bmp\"\n"
        "mapkey +F5 \"ent Petrov useitem 0\"\n"
        "mapkey +F7 \"screenshot after.bmp\"\n"
        "mapkey +F8 \"ent clerk delete\"\n"
        "mapkey +F9 \"screenshot empty.bmp\"\n",
        {{200, "F10"},
         {3000, "F1"},
         {3500, "F2"},
         LookBy(4000, kToClerk.heading, kToClerk.pitch),
         {4500, "F3"},
         {6500, "F4"},
         LookBy(6700, kToWall.heading - kToClerk.heading, kToWall.pitch - kToClerk.pitch),
         {7000, "F5"},
         LookBy(7500, kToClerk.heading - kToWall.heading, kToClerk.pitch - kToWall.pitch),
         {12000, "F7"},
         {12500, "F8"},
         {13000, "F9"}},
        2000,
        "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const Picture before = ReadPicture(game.Path("before.bmp"));
    const Picture after = ReadPicture(game.Path("after.bmp"));
    const Picture empty = ReadPicture(game.Path("empty.bmp"));
    ASSERT_GT(before.width, 0) << "no screenshot";
    ASSERT_EQ(after.width, before.width);
    ASSERT_EQ(empty.width, before.width);
    const int clerk = PixelsChanged(before, empty, kDoorway);
    ASSERT_GT(clerk, 100) << "the clerk stands in the doorway's part of the view";
    EXPECT_GT(PixelsChanged(before, after, kDoorway), clerk / 2) << "the clerk is still where it stood";

    const std::vector<int16_t> heard = SoundCapture::Read(game.Path("heard.raw")).left;
    ASSERT_GT(heard.size(), size_t(SoundCapture::kRate) * 9);
    EXPECT_EQ(LinesWithTone(heard, kDownHz), 1) << "the clerk's line from its place is not heard";
    // A flight that ends with the clerk still in danger starts another, with its own line; a
    // line every think would be far more.
    const int flee = LinesWithTone(heard, kFleeHz);
    const int cover = LinesWithTone(heard, kTakeCoverHz);
    EXPECT_LE(flee + cover, 3) << "flee " << flee << ", take cover " << cover;
}

}  // namespace
