// The client's world view of the running demo map: the camera stands at the map's first officer
// start in the lobby facing the hall; "screenshot" and "pan" draw it, through the software
// rasteriser and through the OpenGL device of the running game's 3D mode.

#include <gtest/gtest.h>

#include <string>

#include "support/Picture.h"
#include "support/ScenarioHarness.h"

namespace {

// The rooms' hues: the lobby's textures are red, the hall's green.
bool LobbyHue(uint32_t c) { return int(c >> 16 & 255) > int(c >> 8 & 255) + 40; }
bool HallHue(uint32_t c) { return int(c >> 8 & 255) > int(c >> 16 & 255) + 40; }

double Share(const Picture& p, bool (*hue)(uint32_t), int x0 = 0, int x1 = -1)
{
    if (x1 < 0)
        x1 = p.width;
    int hits = 0, total = 0;
    for (int y = 0; y < p.height; y += 4)
        for (int x = x0; x < x1; x += 4, ++total)
            hits += hue(p.At(x, y)) ? 1 : 0;
    return total ? double(hits) / total : 0.0;
}

TEST(WorldViewScenario, ScreenshotAndPanoramaDrawTheViewFromTheOfficerStart)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    // The lobby's door to the hall is locked: the toolkit opens it.
    KeyRun run = game.RunScriptWithKeys("mapkey +F5 \"ent front_door UseToolkit\"\n"
                                        "mapkey +F6 \"screenshot view.bmp\"\n"
                                        "mapkey +F7 \"pan p 60 90\"\n"
                                        "mapkey +F8 \"pan q 20\"\n",
                                        {{3000, "F5"}, {4500, "F6"}, {5000, "F7"}, {5500, "F8"}},
                                        ScenarioHarness::kKeySettleMs, "-software -map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    Picture view = ReadPicture(game.Path("view.bmp"));
    ASSERT_GT(view.width, 0) << "no screenshot";
    EXPECT_GT(Share(view, LobbyHue), 0.3) << "the lobby's walls and floor";
    // The hall shows through the doorway ahead, in the middle of the picture only.
    const int third = view.width / 3;
    EXPECT_GT(Share(view, HallHue, third, 2 * third), 0.02);
    EXPECT_EQ(Share(view, HallHue, 0, third / 2), 0.0);

    Picture pictures[4];
    for (int i = 0; i < 4; ++i) {
        pictures[i] = ReadPicture(game.Path("p_" + std::to_string(i) + ".bmp"));
        ASSERT_EQ(pictures[i].width, view.width) << i;
        for (int k = 0; k < i; ++k)
            EXPECT_NE(pictures[i].pixels, pictures[k].pixels) << k << " and " << i;
    }
    EXPECT_FALSE(game.Exists("p_4.bmp"));
    EXPECT_FALSE(game.Exists("q_0.bmp")) << "a field of view of 20 takes no pictures";
}

TEST(WorldViewScenario, TheRunningGameDrawsTheLobbyThroughOpenGL)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    KeyRun run = game.RunScriptWithKeys("mapkey +F6 \"screenshot gl.bmp\"\n", {{3000, "F6"}},
                                        ScenarioHarness::kKeySettleMs, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    Picture view = ReadPicture(game.Path("gl.bmp"));
    ASSERT_GT(view.width, 0) << "no screenshot";
    EXPECT_GT(Share(view, LobbyHue), 0.3) << "the lobby's walls and floor, not a black screen";
}

} // namespace
