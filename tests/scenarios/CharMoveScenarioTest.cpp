// The demo's characters moving in the real program, driven by bound keys as a player's console
// sends them: Petrov's walk brings the lobby's far wall nearer, guard0's steps are heard while it
// walks and not once it has crouched, its crouch lowers its figure, and host0, killed, lies on the
// floor with the sound of her fall.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/Picture.h"
#include "support/BlindAI.h"
#include "support/ScenarioHarness.h"
#include "support/SoundCapture.h"

namespace {

// The ceiling's pale panels: the nearer the far wall, the less of the ceiling the view holds.
int CeilingPixels(const Picture& p)
{
    return int(std::count_if(p.pixels.begin(), p.pixels.end(),
                             [](uint32_t c) { return ((c >> 8) & 0xFF) > 150 && (c & 0xFF) > 120; }));
}

// The bursts louder than the threshold that begin between the two times (seconds) of the capture.
int BurstsBeginning(const std::vector<SampleSpan>& bursts, double from, double to)
{
    return int(std::count_if(bursts.begin(), bursts.end(), [&](const SampleSpan& s) {
        const double at = s.first / double(SoundCapture::kRate);
        return at >= from && at <= to;
    }));
}

TEST(CharMoveScenario, AWalkNearsTheWallStepsAreHeardWhileWalkingCrouchesLowerAndTheKilledLie)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    // The team would order the people it sees to comply, and the alarm would rise with it.
    ASSERT_TRUE(UseBlindAI(game));
    game.CaptureSound("heard.raw");
    // The lobby's clock, vent and hum are silenced first, so that nothing but the characters sounds,
    // the courier leaves the lobby to them and the AI is stopped, so that no one talks.
    // Petrov walks toward host0, then backs to the south wall, from where the view holds the lobby;
    // host0 steps aside into its right part. guard0 walks in front of Petrov from the right into the
    // left part: each "setactions" walks one cycle, so the keys are pressed once a second as a held
    // action word would be.
    KeyRun run = game.RunScriptWithKeys(
        "mapkey +F1 \"ent office_clock_timer delete; ent lobby_vent delete; ent office_hum delete; "
        "ent civilian delete; ent AI stop; screenshot walk0.bmp\"\n"
        "mapkey +F2 \"ent Petrov setactions 1\"\n"
        "mapkey +F3 \"screenshot walk1.bmp\"\n"
        "mapkey +F4 \"screenshot walk2.bmp; ent Petrov setactions 2; ent host0 set Pos 220 36 260\"\n"
        "mapkey +F5 \"ent guard0 set Pos 250 36 90\"\n"
        "mapkey +F6 \"ent guard0 setactions 1\"\n"
        "mapkey +F7 \"screenshot standing.bmp; ent guard0 setactions 262144\"\n"
        "mapkey +F8 \"ent guard0 crouch\"\n"
        "mapkey +F9 \"screenshot crouched.bmp; ent host0 killed\"\n"
        "mapkey +F10 \"screenshot fallen.bmp; ent guard0 delete; ent host0 delete\"\n"
        "mapkey +F11 \"screenshot empty.bmp\"\n"
        "mapkey +F12 \"ent Petrov setactions 2\"\n",
        {{3000, "F1"}, {3100, "F2"}, {3600, "F3"}, {4100, "F4"}, {5100, "F12"}, {6100, "F12"}, {7100, "F12"},
         {7600, "F5"}, {8000, "F6"}, {8100, "F12"}, {9000, "F6"},
         {10000, "F6"}, {11000, "F7"}, {11100, "F8"}, {12500, "F9"}, {14000, "F10"}, {14500, "F11"}},
        ScenarioHarness::kKeySettleMs, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    // Pictures half a second apart: the far wall fills more of the view at each.
    const Picture walk[3] = {ReadPicture(game.Path("walk0.bmp")), ReadPicture(game.Path("walk1.bmp")),
                             ReadPicture(game.Path("walk2.bmp"))};
    ASSERT_GT(walk[0].width, 0) << "no screenshot";
    for (int i = 1; i < 3; ++i) {
        ASSERT_EQ(walk[i].width, walk[0].width);
        EXPECT_LT(CeilingPixels(walk[i]), CeilingPixels(walk[i - 1]) * 4 / 5) << i;
        EXPECT_GE(ComparePictures(walk[i], walk[i - 1]).x1, 0) << i;
    }

    const Picture empty = ReadPicture(game.Path("empty.bmp"));
    const Picture standing = ReadPicture(game.Path("standing.bmp"));
    const Picture crouched = ReadPicture(game.Path("crouched.bmp"));
    const Picture fallen = ReadPicture(game.Path("fallen.bmp"));
    for (const Picture* p : {&standing, &crouched, &fallen})
        ASSERT_EQ(p->width, empty.width);
    const int half = empty.width * 3 / 5;

    // guard0 in the left part: crouched, its top lower, its feet where they were.
    const PictureChange guardUp = ChangeIn(standing, empty, 0, half);
    const PictureChange guardDown = ChangeIn(crouched, empty, 0, half);
    ASSERT_GE(guardUp.x1, 0) << "guard0 is not in the view";
    ASSERT_GE(guardDown.x1, 0);
    EXPECT_GT(guardDown.y0 - guardUp.y0, (guardUp.y1 - guardUp.y0) / 8);
    EXPECT_NEAR(guardDown.y1, guardUp.y1, 12);

    // host0 in the right part: standing, then lying on the floor, lower and flatter.
    const PictureChange hostUp = ChangeIn(crouched, empty, half, empty.width);
    const PictureChange hostDown = ChangeIn(fallen, empty, half, empty.width);
    ASSERT_GE(hostUp.x1, 0) << "host0 is not in the view";
    ASSERT_GE(hostDown.x1, 0) << "host0's body is gone";
    const int upright = hostUp.y1 - hostUp.y0;
    EXPECT_GT(hostUp.y1 - hostUp.y0, hostUp.x1 - hostUp.x0);
    EXPECT_LT(hostDown.y1 - hostDown.y0, upright / 2);
    EXPECT_GT(hostDown.y0, hostUp.y0 + upright / 2);
    EXPECT_NEAR(hostDown.y1, hostUp.y1, upright / 4);

    // The fall: a low thud, the first short burst with a strong 55 Hz part (the room's hum before
    // the silencing and the exit screen's music after the run last for seconds). The times before
    // it follow from the keys: the fall sounds 0.6 s into the killed record.
    const std::vector<int16_t> heard = SoundCapture::Read(game.Path("heard.raw")).left;
    ASSERT_FALSE(heard.empty());
    const std::vector<SampleSpan> loud = Bursts(heard, 100);
    double fall = -1.0;
    for (const SampleSpan& s : loud)
        if (s.Seconds() < 1.0 &&
            ComponentAt(Slice(heard, s.first, s.first + SoundCapture::kRate * 3 / 10), 55.0) > 150.0) {
            fall = s.first / double(SoundCapture::kRate);
            break;
        }
    ASSERT_GE(fall, 0.0) << "no fall heard in " << heard.size() << " samples";
    // guard0 walks from the first F6 to F7 (5.1 to 2.1 s before the fall), a step a cycle, and
    // crouches; then no step sounds until the fall.
    const std::vector<SampleSpan> sounds = Bursts(heard, 40);
    std::string times;
    for (const SampleSpan& s : sounds) {
        char at[32];
        std::snprintf(at, sizeof at, " %.2f", s.first / double(SoundCapture::kRate));
        times += at;
    }
    EXPECT_GE(BurstsBeginning(sounds, fall - 5.3, fall - 2.0), 2) << "guard0's steps while it walks; fall at "
                                                                    << fall << ", sounds at" << times;
    EXPECT_EQ(BurstsBeginning(sounds, fall - 1.6, fall - 0.05), 0) << "nothing once it has crouched";
}

}  // namespace
