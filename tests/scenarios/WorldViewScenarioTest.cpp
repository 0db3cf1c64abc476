// The client's world view of the running demo map: the camera stands at the map's first officer
// start in the lobby facing the hall; "screenshot" and "pan" draw it, through the software
// rasteriser and through the OpenGL device of the running game's 3D mode, filled or as a
// wireframe; both rasterisers draw the flat, unfiltered view alike; only OpenGL shows lightmaps.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/BlindAI.h"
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

// The share of pixels whose channels differ by at most 16 between two pictures of one size.
double NearShare(const Picture& a, const Picture& b)
{
    if (a.pixels.empty() || a.width != b.width || a.height != b.height)
        return 0.0;
    size_t close = 0;
    for (size_t k = 0; k < a.pixels.size(); ++k) {
        bool near = true;
        for (int shift : {0, 8, 16})
            near = near && std::abs(int(a.pixels[k] >> shift & 255) - int(b.pixels[k] >> shift & 255)) <= 16;
        close += near;
    }
    return double(close) / double(a.pixels.size());
}

TEST(WorldViewScenario, ScreenshotAndPanoramaDrawTheViewFromTheOfficerStart)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    // The lobby's door to the hall is locked: the toolkit opens it. The map's officer goes, so the
    // view stands at the officer start.
    KeyRun run = game.RunScriptWithKeys("mapkey +F5 \"ent Petrov delete; ent front_door UseToolkit\"\n"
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

bool Background(uint32_t c) { return c == 0; }

TEST(WorldViewScenario, TheWireframeShowsMostlyBackground)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    for (const char* arguments : {"-software -map office", "-map office"}) {
        ScenarioHarness game;
        // The element's other officers stand just ahead of the start and fill a fifth of the
        // picture with their unlit sides, which OpenGL draws black: they go first.
        KeyRun run = game.RunScriptWithKeys("mapkey +F4 \"ent Sato delete; ent Grimaldi delete; ent Voss delete; "
                                            "ent Mbeki delete\"\n"
                                            "mapkey +F5 wire\n"
                                            "mapkey +F6 \"screenshot solid.bmp\"\n"
                                            "mapkey +F7 \"screenshot wire.bmp\"\n",
                                            {{3000, "F4"}, {4000, "F6"}, {4300, "F5"}, {4800, "F7"}},
                                            ScenarioHarness::kKeySettleMs, arguments);
        ASSERT_TRUE(run.windowAppeared) << arguments << ": " << game.LastErrors();

        Picture solid = ReadPicture(game.Path("solid.bmp"));
        Picture wire = ReadPicture(game.Path("wire.bmp"));
        ASSERT_GT(wire.width, 0) << arguments << ": no screenshot";
        EXPECT_LT(Share(solid, Background), 0.05) << arguments << ": filled before";
        EXPECT_GT(Share(wire, Background), 0.8) << arguments;
        // The edges are there: the lobby's red lines, not a black picture.
        EXPECT_GT(Share(wire, LobbyHue), 0.005) << arguments;
    }
}

TEST(WorldViewScenario, SoftwareAndOpenGLDrawTheFlatViewAlike)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    Picture views[2];
    const char* arguments[2] = {"-software -map office", "-map office"};
    for (int i = 0; i < 2; ++i) {
        ScenarioHarness game;
        // Everyone who could walk or turn in the view goes first: the two runs must see one room.
        // The team is blind till then, or its orders and walks would differ between the runs.
        ASSERT_TRUE(UseBlindAI(game));
        KeyRun run = game.RunScriptWithKeys("mapkey +F5 \"ent AI stop; ent Sato delete; ent Grimaldi delete; "
                                            "ent Voss delete; ent Mbeki delete; ent host0 delete; ent civilian delete; "
                                            "ent guard0 delete; ent clerk delete; ent front_door UseToolkit\"\n"
                                            "mapkey +F6 flat\n"
                                            "mapkey +F7 \"dflag nofilter\"\n"
                                            "mapkey +F8 \"screenshot view.bmp\"\n",
                                            {{3000, "F5"}, {3300, "F6"}, {3600, "F7"}, {4500, "F8"}},
                                            ScenarioHarness::kKeySettleMs, arguments[i]);
        ASSERT_TRUE(run.windowAppeared) << arguments[i] << ": " << game.LastErrors();
        views[i] = ReadPicture(game.Path("view.bmp"));
        ASSERT_GT(views[i].width, 0) << arguments[i] << ": no screenshot";
    }
    ASSERT_EQ(views[0].width, views[1].width);
    ASSERT_EQ(views[0].height, views[1].height);
    EXPECT_GE(NearShare(views[0], views[1]), 0.95);
    EXPECT_GT(Share(views[0], LobbyHue), 0.3) << "the view itself, not two black pictures";
}

int Level(const Picture& p)
{
    long sum = 0;
    for (uint32_t c : p.pixels)
        sum += int(c >> 16 & 255) + int(c >> 8 & 255) + int(c & 255);
    return p.pixels.empty() ? 0 : int(sum / long(3 * p.pixels.size()));
}

// "lmaps" brings the lit view back after the wireframe. The software rasteriser draws the textures
// without lightmaps, so its "flat" view is its lit view; through OpenGL "flat" is brighter.
TEST(WorldViewScenario, LmapsReturnsFromTheWireframeAndSoftwareDrawsNoLightmaps)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    for (const char* arguments : {"-software -map office", "-map office"}) {
        ScenarioHarness game;
        // The hall's camera is switched off, so its light spot holds still; the team, blind, is
        // taken away before it walks through the view.
        ASSERT_TRUE(UseBlindAI(game));
        KeyRun run = game.RunScriptWithKeys("mapkey +F12 \"ent cam1 Off; ent AI stop; ent Sato delete; "
                                            "ent Grimaldi delete; ent Voss delete; ent Mbeki delete\"\n"
                                            "mapkey +F6 \"screenshot lit.bmp\"\n"
                                            "mapkey +F5 wire\n"
                                            "mapkey +F8 lmaps\n"
                                            "mapkey +F7 \"screenshot back.bmp\"\n"
                                            "mapkey +F9 flat\n"
                                            "mapkey +F10 \"screenshot flat.bmp\"\n",
                                            {{2800, "F12"}, {3300, "F6"}, {3600, "F5"}, {3900, "F8"},
                                             {4400, "F7"}, {4700, "F9"}, {5200, "F10"}},
                                            ScenarioHarness::kKeySettleMs, arguments);
        ASSERT_TRUE(run.windowAppeared) << arguments << ": " << game.LastErrors();
        Picture lit = ReadPicture(game.Path("lit.bmp"));
        Picture back = ReadPicture(game.Path("back.bmp"));
        Picture flat = ReadPicture(game.Path("flat.bmp"));
        ASSERT_GT(lit.width, 0) << arguments << ": no screenshot";
        ASSERT_GT(Share(lit, LobbyHue), 0.3) << arguments << ": the view itself";
        EXPECT_GE(NearShare(lit, back), 0.98) << arguments;
        if (std::string(arguments).find("-software") != std::string::npos) {
            EXPECT_GE(NearShare(lit, flat), 0.98);
        } else {
            EXPECT_GT(Level(flat), Level(lit) + 20);
        }
    }
}

} // namespace
