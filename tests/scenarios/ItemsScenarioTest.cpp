// The officer's items in the real program on the demo map, used through bound keys as a player's
// console sends them: the handcuffs secure the hostage once she complies, a thrown flash-bang
// flies and bangs, and the toolkit picks the lobby's locked front door, which opens when the work
// ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/BlindAI.h"
#include "support/Picture.h"
#include "support/ScenarioHarness.h"
#include "support/SoundCapture.h"

namespace {

constexpr double kLockPickPitch = 2637.0;
constexpr std::size_t kTenth = SoundCapture::kRate / 10;

bool HasLineStarting(const std::vector<std::string>& lines, const std::string& start)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

// The first tenth of a second of the capture that holds the tone, -1 when none does.
int FirstToneTenth(const std::vector<int16_t>& heard, double pitch)
{
    for (std::size_t at = 0; at + kTenth <= heard.size(); at += kTenth)
        if (ComponentAt(Slice(heard, at, at + kTenth), pitch) > 1500.0)
            return int(at / kTenth);
    return -1;
}

int ToneTenths(const std::vector<int16_t>& heard, double pitch)
{
    int tenths = 0;
    for (std::size_t at = 0; at + kTenth <= heard.size(); at += kTenth)
        tenths += ComponentAt(Slice(heard, at, at + kTenth), pitch) > 1500.0;
    return tenths;
}

// The strongest tenth of a second before the given one, measured on the sample-to-sample steps:
// the office's hums and music hardly step, a bang's noise steps hard.
double SharpestBefore(const std::vector<int16_t>& heard, int tenth)
{
    double sharpest = 0.0;
    for (int i = 0; i < tenth; ++i) {
        double sum = 0.0;
        for (std::size_t j = i * kTenth + 1; j < (i + 1) * kTenth && j < heard.size(); ++j) {
            const double step = double(heard[j]) - heard[j - 1];
            sum += step * step;
        }
        sharpest = std::max(sharpest, std::sqrt(sum / kTenth));
    }
    return sharpest;
}

TEST(ItemsScenario, CuffsAThrowAndAPickedLock)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    // The team would order host0 about and cuff her before Petrov does.
    ASSERT_TRUE(UseBlindAI(game));
    game.CaptureSound("heard.raw");
    // Petrov starts with his rifle out and gets it back after the throw; he walks to the door
    // with empty hands, as with a gun he would step sideways aiming at the door. The AI stops as
    // soon as the mission is in play, so that the team neither orders nor cuffs host0 first. The team, and
    // before he goes to the door everyone who could walk into his view, are taken away; at the
    // door the mouse turns him to the leaf (from his eye at 365 57 115 along +z to 388 48 160).
    KeyRun run = game.RunScriptWithKeys(
        "mapkey +F3 \"ent AI stop\"\n"
        "mapkey +F5 \"ent Sato delete; ent Grimaldi delete; ent Voss delete; ent Mbeki delete; "
        "ent host0 comply; ent Petrov transitem handcuffs\"\n"
        "mapkey +F6 \"screenshot complying.bmp; ent Petrov useitem host0\"\n"
        "mapkey +F7 \"screenshot cuffed.bmp; ent Petrov transitem Flashbang\"\n"
        "mapkey +F8 \"ent Petrov useitem 60\"\n"
        "mapkey +F9 \"listents; savecon thrown.txt\"\n"
        "mapkey +F4 \"ent Petrov transitem None\"\n"
        "mapkey +F10 \"ent AI stop; ent civilian delete; ent clerk delete; ent guard0 delete; "
        "ent Petrov set Pos 365 36 115\"\n"
        "mapkey +F11 \"ent Petrov transitem Toolkit\"\n"
        "mapkey +F12 \"screenshot shut.bmp; ent Petrov useitem front_door\"\n"
        "mapkey +J \"screenshot still.bmp\"\n"
        "mapkey +K \"screenshot open.bmp; listents; savecon last.txt\"\n",
        {{200, "F3"},
         {3000, "F5"},
         {4500, "F6"},
         {6500, "F7"},
         {8000, "F8"},
         {8600, "F9"},
         {10000, "F4"},
         {11000, "F10"},
         LookBy(12000, 0.4728, 0.176),
         {17000, "F11"},
         {18500, "F12"},
         {23000, "j"},
         {25500, "k"}},
        ScenarioHarness::kKeySettleMs, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    // The thrown flash-bang is in the world while its fuse burns.
    EXPECT_TRUE(HasLineStarting(game.ReadLines("thrown.txt"), "  flashbang:"));
    EXPECT_TRUE(HasLineStarting(game.ReadLines("last.txt"), "  TRV: 'Petrov'")) << "the game ran on";

    // Cuffed, the complying hostage kneels: her figure changes within a figure-sized box.
    const Picture complying = ReadPicture(game.Path("complying.bmp"));
    const Picture cuffed = ReadPicture(game.Path("cuffed.bmp"));
    ASSERT_GT(complying.width, 0) << "no screenshot";
    ASSERT_EQ(complying.width, cuffed.width);
    EXPECT_GT(PixelsApart(complying, cuffed), complying.width * complying.height / 200)
        << "the hostage did not go down once cuffed";
    const PictureChange kneel = ComparePictures(complying, cuffed);
    EXPECT_LT(kneel.x1 - kneel.x0, complying.width / 2) << "only her part of the picture";

    // The door stays shut while the lock is picked and stands open once the work has ended
    // (4.5 and 7 seconds after the use began; the work lasts its 5.6 s animation).
    const Picture shut = ReadPicture(game.Path("shut.bmp"));
    const Picture still = ReadPicture(game.Path("still.bmp"));
    const Picture open = ReadPicture(game.Path("open.bmp"));
    ASSERT_EQ(shut.width, open.width);
    const int area = shut.width * shut.height;
    EXPECT_LT(PixelsApart(shut, still), area / 50) << "the door moved before the lock was picked";
    EXPECT_GT(PixelsApart(still, open), area / 10) << "the door did not open";

    const std::vector<int16_t> heard = SoundCapture::Read(game.Path("heard.raw")).left;
    ASSERT_FALSE(heard.empty());
    const int pick = FirstToneTenth(heard, kLockPickPitch);
    ASSERT_GT(pick, 0) << "no lock picking heard in " << heard.size() << " samples";
    EXPECT_GE(ToneTenths(heard, kLockPickPitch), 5);
    // The flash-bang's bang before it, far sharper than anything else the office makes.
    EXPECT_GT(SharpestBefore(heard, pick), 3000.0);
}

}  // namespace
