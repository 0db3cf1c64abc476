// The death camera in the real program on the demo's office: once Petrov is killed (his health
// at 0, as a fatal hit leaves it, and his fall) the camera leaves his eyes and, the office being a
// map without the fixed view, flies around his body, still turning in the orbit when a fixed view
// would have faded to black; about thirty seconds later the mission ends on the debriefing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/MenuArtPixels.h"
#include "support/Picture.h"
#include "support/ScenarioHarness.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

// Everyone who could walk into the view or shoot goes, and the AI stops.
constexpr const char* kQuiet =
    "ent office_clock_timer delete; ent lobby_vent delete; ent civilian delete; ent host0 delete; "
    "ent guard0 delete; ent clerk delete; ent AI stop";

bool IsDebriefing(const Picture& picture)
{
    static const uint32_t background = MenuArtPixel(DemoMenuArt().at("menu_debrief_bg"), 780, 300);
    return picture.width == kWidth && picture.height == kHeight &&
           (picture.At(780, 300) & kMenuPixelMask) == background;
}

// Pixels that are not black: a faded picture has next to none.
int Lit(const Picture& picture)
{
    int n = 0;
    for (uint32_t c : picture.pixels)
        n += (c & 0xE0E0E0) != 0;
    return n;
}

TEST(DeathCameraScenario, AKilledPlayerIsFlownAroundThenTheMissionEndsOnTheDebriefing)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    game.LimitKeyRunsTo(120);
    // The flight takes 10 + 15 + 5 s of game time; its orbit is looked at 13 and 14 s in, the
    // debriefing from 45 s on, as a slow machine's game time may fall behind.
    constexpr int kKill = 3000;
    KeyRun run = game.RunScriptWithKeys(std::string("mapkey +F1 \"") + kQuiet + "\"\n" +
                                            "mapkey +F2 \"ent Petrov set Health 0; ent Petrov killed\"\n",
                                        {{1500, "F1"},
                                         {kKill - 500, "eyes.bmp", KeyAction::Capture},
                                         {kKill, "F2"},
                                         {kKill + 13000, "orbit1.bmp", KeyAction::Capture},
                                         {kKill + 14000, "orbit2.bmp", KeyAction::Capture},
                                         {kKill + 45000, "end1.bmp", KeyAction::Capture},
                                         {kKill + 60000, "end2.bmp", KeyAction::Capture},
                                         {kKill + 75000, "end3.bmp", KeyAction::Capture}},
                                        ScenarioHarness::kKeySettleMs, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const Picture eyes = ReadPicture(game.Path("eyes.bmp"));
    const Picture orbit1 = ReadPicture(game.Path("orbit1.bmp"));
    const Picture orbit2 = ReadPicture(game.Path("orbit2.bmp"));
    ASSERT_EQ(eyes.width, kWidth) << "no picture";
    ASSERT_EQ(orbit1.width, kWidth);
    ASSERT_EQ(orbit2.width, kWidth);
    EXPECT_GT(ComparePictures(eyes, orbit1).count, kWidth * kHeight / 4) << "the view did not leave his eyes";
    EXPECT_GT(Lit(orbit1), kWidth * kHeight / 4) << "faded as a fixed view would be";
    EXPECT_GT(ComparePictures(orbit1, orbit2).count, kWidth * kHeight / 10) << "the camera does not orbit";
    EXPECT_FALSE(IsDebriefing(orbit2)) << "the mission ended during the flight";

    bool debriefing = false;
    for (const char* file : {"end1.bmp", "end2.bmp", "end3.bmp"})
        debriefing = debriefing || IsDebriefing(ReadPicture(game.Path(file)));
    EXPECT_TRUE(debriefing) << "no debriefing after the death camera";
}

} // namespace
