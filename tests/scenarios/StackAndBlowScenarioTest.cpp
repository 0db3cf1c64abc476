// The team's entry behind the player's own charge in the real program on the demo office: the team
// stacks at the locked front door by the command menu's keys, Petrov places his C2 on it and
// blows it from the lobby, and the team's flash-bang is heard after the blast, then its "CLEARED"
// line; at last pictures from the doorway and from inside the hall show officers there.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/Picture.h"
#include "support/ScenarioHarness.h"
#include "support/SoundCapture.h"

namespace {

constexpr std::size_t kTenth = SoundCapture::kRate / 10;
// From the hall's west part Petrov looks at its two west corners, 52 degrees to either side of
// west, so the lobby beyond the doorway stays out of view. A mouse move turns him 2 radians at
// most: the turn from east to the first corner takes two.
constexpr double kToCorner = 1.117;
constexpr double kCornerToCorner = 1.815;
// The corners by the doorway lie in deep shadow, where an officer's colours are a few steps
// off the black wall's.
constexpr int kShadowTolerance = 6;
// The tools give the team's "CLEARED" line this tone, softly.
constexpr double kClearedHz = 7947.5;
constexpr double kBesideHz = kClearedHz - 110.0;

// How hard the samples of a tenth of a second step: the office's hums and lines hardly do, a
// blast's noise steps hard.
double Sharpness(const std::vector<int16_t>& heard, std::size_t tenth)
{
    double sum = 0.0;
    for (std::size_t j = tenth * kTenth + 1; j < (tenth + 1) * kTenth && j < heard.size(); ++j) {
        const double step = double(heard[j]) - heard[j - 1];
        sum += step * step;
    }
    return std::sqrt(sum / kTenth);
}

// The first tenth of every blast heard; tenths less than half a second apart are one blast.
std::vector<std::size_t> Blasts(const std::vector<int16_t>& heard)
{
    std::vector<std::size_t> starts;
    std::size_t last = 0;
    for (std::size_t t = 0; (t + 1) * kTenth <= heard.size(); ++t) {
        if (Sharpness(heard, t) < 3000.0)
            continue;
        if (starts.empty() || t > last + 5)
            starts.push_back(t);
        last = t;
    }
    return starts;
}

// The first tenth from `from` on that holds the "CLEARED" tone; 0 when none does.
std::size_t ClearedTenth(const std::vector<int16_t>& heard, std::size_t from)
{
    for (std::size_t t = from; (t + 1) * kTenth <= heard.size(); ++t) {
        const std::vector<int16_t> part = Slice(heard, t * kTenth, (t + 1) * kTenth);
        const double tone = ComponentAt(part, kClearedHz);
        if (tone > 30.0 && tone > 4 * ComponentAt(part, kBesideHz))
            return t;
    }
    return 0;
}

TEST(StackAndBlowScenario, TheStackedTeamBangsAndClearsTheHallOncePetrovBlowsHisChargeOnTheFrontDoor)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    game.CaptureSound("heard.raw");
    game.LimitKeyRunsTo(120);
    // Everyone but the team is taken away as soon as the mission is in play, with the hall's
    // triggers and the lobby's sounds. Petrov stands before the front door, turns to its leaf
    // and orders the whole team to stack there ("1", then "1": the menu's stack line for a shut
    // door). While the team gathers he places his charge, steps back into the lobby, turns to the
    // door and blows it. Long after the clear he looks down the hall from the doorway, then at
    // the hall's west corners from inside it (the open leaf hides one from the doorway); the team
    // is taken away and the same views are taken again. The hall's camera is switched off, so its
    // sweeping light does not change the pictures.
    KeyRun run = game.RunScriptWithKeys(
        "mapkey +F1 \"ent guard0 delete; ent guard2 delete; ent suspect delete; ent suspect delete; "
        "ent Kessler delete; ent host0 delete; ent civilian delete; ent clerk delete; ent Marguerite delete; "
        "ent hall_alarm delete; ent hall_door1 delete; ent office_clock_timer delete; ent lobby_vent delete; "
        "ent office_hum delete; ent cam1 Off\"\n"
        "mapkey +F2 \"ent Petrov set Pos 365 36 115\"\n"
        "mapkey +F3 \"ent Petrov transitem Semtex\"\n"
        "mapkey +F4 \"ent Petrov useitem front_door\"\n"
        "mapkey +F5 \"ent Petrov set Pos 200 36 200\"\n"
        "mapkey +F6 \"ent Petrov useitem front_door\"\n"
        "mapkey +F7 \"ent Petrov set Pos 378 36 160\"\n"
        "mapkey +F8 \"screenshot hall0.bmp\"\n"
        "mapkey +F11 \"screenshot hall1.bmp\"\n"
        "mapkey +n \"ent Petrov set Pos 520 36 160\"\n"
        "mapkey +F12 \"screenshot hall2.bmp\"\n"
        "mapkey +F9 \"ent Sato delete; ent Grimaldi delete; ent Voss delete; ent Mbeki delete\"\n"
        "mapkey +F10 \"screenshot empty2.bmp\"\n"
        "mapkey +j \"screenshot empty0.bmp\"\n"
        "mapkey +k \"screenshot empty1.bmp\"\n",
        {{200, "F1"},
         {1000, "F2"},
         LookBy(1500, 0.4728, 0.176),
         {3000, "1"},
         {3600, "1"},
         {8000, "F3"},
         {9500, "F4"},
         {14500, "F5"},
         LookBy(15000, 1.307, -0.176),
         {16000, "F6"},
         {60000, "F7"},
         LookBy(60500, -0.209, 0.0),
         {62000, "F8"},
         {62500, "n"},
         LookBy(63000, kToCorner, 0.0),
         LookBy(63500, kToCorner, 0.0),
         {65000, "F11"},
         LookBy(65500, kCornerToCorner, 0.0),
         {67000, "F12"},
         {68000, "F9"},
         {70000, "F10"},
         LookBy(70500, -kCornerToCorner, 0.0),
         {72000, "k"},
         {72500, "F7"},
         LookBy(73000, -kToCorner, 0.0),
         LookBy(73500, -kToCorner, 0.0),
         {75000, "j"}},
        2000, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const std::vector<int16_t> heard = SoundCapture::Read(game.Path("heard.raw")).left;
    ASSERT_FALSE(heard.empty());
    const std::vector<std::size_t> blasts = Blasts(heard);
    ASSERT_GE(blasts.size(), 2u) << "the charge's blast and the team's bang";
    EXPECT_GE(blasts[1], blasts[0] + 10) << "the bang follows the blast by a second or more";
    const std::size_t cleared = ClearedTenth(heard, blasts[1]);
    EXPECT_GT(cleared, blasts[1]) << "no \"CLEARED\" after the bang";

    int changed = 0;
    int area = 0;
    for (const char* view : {"0", "1", "2"}) {
        const Picture hall = ReadPicture(game.Path(std::string("hall") + view + ".bmp"));
        const Picture empty = ReadPicture(game.Path(std::string("empty") + view + ".bmp"));
        ASSERT_GT(hall.width, 0) << "no picture " << view;
        ASSERT_EQ(hall.width, empty.width);
        changed += ChangeIn(hall, empty, 0, hall.width, kShadowTolerance).count;
        area += hall.width * hall.height;
    }
    EXPECT_GT(changed, area / 1000) << "no officer in view in the hall";
}

}  // namespace
