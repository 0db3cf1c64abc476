// The AI director in the running demo: the shipped navigation map makes it at the start, its
// console words dump the map and draw the lobby's waypoint graph; without the file "ai build"
// builds it again; a damaged file leaves the mission without AI.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/Picture.h"
#include "support/ScenarioHarness.h"

namespace {

constexpr const char* kShippedMap = TROV_DEMO_DIR "/data/office.ccm";

// Pixels of the graph's link colour (cyan), which the lobby's red rooms do not show.
int LinkPixels(const Picture& p)
{
    int count = 0;
    for (uint32_t c : p.pixels)
        count += (c >> 16 & 255) < 80 && (c >> 8 & 255) > 180 && (c & 255) > 180;
    return count;
}

// Where front_door's leaf shows with Petrov aimed at its middle, and its dark wood.
struct Box {
    int x0, y0, x1, y1;
    int Area() const { return (x1 - x0) * (y1 - y0); }
};
constexpr Box kFrontDoorLeaf{370, 230, 430, 370};
int WoodPixels(const Picture& p, const Box& box)
{
    int count = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const uint32_t c = p.At(x, y);
            const int r = c >> 16 & 255, b = c & 255;
            count += b < 48 && r > b + 40;
        }
    return count;
}

class AIDirectorScenario : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
        if (!unavailable.empty())
            GTEST_SKIP() << unavailable;
        ASSERT_TRUE(std::filesystem::exists(kShippedMap));
    }
    KeyRun Run(ScenarioHarness& game, const std::string& script, const std::vector<KeyStep>& steps)
    {
        return game.RunScriptWithKeys(script, steps, ScenarioHarness::kKeySettleMs, "-map office");
    }
};

TEST_F(AIDirectorScenario, TheShippedMapMakesTheDirectorWhichDumpsTheMapAndDrawsTheLobbysGraph)
{
    ScenarioHarness game;
    KeyRun run = Run(game,
                     "mapkey +F5 \"listents; savecon ents.txt\"\n"
                     "mapkey +F6 \"ent AI printccm; screenshot plain.bmp\"\n"
                     "mapkey +F7 \"ent AI paths\"\n"
                     "mapkey +F8 \"screenshot paths.bmp\"\n",
                     {{3000, "F5"}, {3500, "F6"}, {4000, "F7"}, {4500, "F8"}});
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();
    const std::string ents = game.ReadFile("ents.txt");
    EXPECT_NE(ents.find("  AI_Entity: 'AI'"), std::string::npos) << ents;
    EXPECT_NE(ents.find("  AISender: 'AISender'"), std::string::npos) << ents;
    EXPECT_EQ(ents.find("waypointnode"), std::string::npos) << "the director deletes the nodes";
    EXPECT_EQ(ents.find("threatnode"), std::string::npos);
    EXPECT_EQ(game.ReadFile("AIDebug.txt").rfind("CELL 0 - ", 0), 0u) << game.ReadFile("AIDebug.txt").substr(0, 80);

    const Picture plain = ReadPicture(game.Path("plain.bmp"));
    const Picture paths = ReadPicture(game.Path("paths.bmp"));
    ASSERT_GT(plain.width, 0);
    ASSERT_EQ(paths.width, plain.width);
    EXPECT_EQ(LinkPixels(plain), 0);
    EXPECT_GT(LinkPixels(paths), 20) << "the links between the lobby's waypoints";
}

TEST_F(AIDirectorScenario, WithoutTheFileAIBuildWritesItAgainAndTheNextStartLoadsIt)
{
    ScenarioHarness game;
    game.Remove("data/office.ccm");
    KeyRun run = Run(game,
                     // the view on front_door (Petrov turned by the mouse from his eye at 120 57
                     // 120 along +z to 388 48 160), without the people who stand and move in the lobby
                     "mapkey +F4 \"ent host0 delete; ent civilian delete\"\n"
                     "mapkey +F5 \"listents; ai; savecon before.txt; screenshot before.bmp\"\n"
                     "mapkey +F6 \"ai build\"\n"
                     "mapkey +F7 \"ai; listents; savecon after.txt; screenshot after.bmp\"\n",
                     {LookBy(2500, 1.4226, 0.0332), {2500, "F4"}, {3000, "F5"}, {3500, "F6"}, {6000, "F7"}});
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();
    const std::string before = game.ReadFile("before.txt");
    EXPECT_EQ(before.find("AI_Entity"), std::string::npos) << before;
    EXPECT_NE(before.find("office.ccm not found -- use 'ai build' to build."), std::string::npos) << before;
    const std::string after = game.ReadFile("after.txt");
    EXPECT_NE(after.find("AI Entity already created."), std::string::npos) << after;
    EXPECT_NE(after.find("  AI_Entity: 'AI'"), std::string::npos) << after;
    ASSERT_TRUE(game.Exists("data/office.ccm"));
    EXPECT_EQ(std::filesystem::file_size(game.Path("data/office.ccm")), std::filesystem::file_size(kShippedMap));
    // The build opens every door to measure the doorways; front_door (locked) is shut again in
    // the picture, its leaf where it was before the build.
    const Picture shotBefore = ReadPicture(game.Path("before.bmp"));
    const Picture shotAfter = ReadPicture(game.Path("after.bmp"));
    ASSERT_GT(shotBefore.width, 0);
    ASSERT_EQ(shotAfter.width, shotBefore.width);
    EXPECT_GT(WoodPixels(shotBefore, kFrontDoorLeaf), kFrontDoorLeaf.Area() * 9 / 10) << "the leaf faces the view";
    EXPECT_EQ(WoodPixels(shotAfter, kFrontDoorLeaf), WoodPixels(shotBefore, kFrontDoorLeaf));
    EXPECT_EQ(ComparePictures(shotBefore, shotAfter).count, 0);

    KeyRun next = Run(game, "mapkey +F5 \"listents; savecon next.txt\"\n", {{3000, "F5"}});
    ASSERT_TRUE(next.windowAppeared) << game.LastErrors();
    EXPECT_NE(game.ReadFile("next.txt").find("  AI_Entity: 'AI'"), std::string::npos);
}

TEST_F(AIDirectorScenario, AnOfficerPlacedAtPositionTwelveEndsTheProgramWhenTheDirectorBindsHim)
{
    ScenarioHarness game;
    KeyRun run = Run(game,
                     "mapkey +F5 \"spawn TRV targetname=twelfth Position=12 Type=1; ent AI delete\"\n"
                     "mapkey +F6 \"ai\"\n",
                     {{3000, "F5"}, {3500, "F6"}});
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();
    EXPECT_NE(game.LastErrors().find("Invalid officer # 12 defined in the map."), std::string::npos)
        << game.LastErrors();
}

TEST_F(AIDirectorScenario, AFileARecordShortLeavesTheMissionWithoutAI)
{
    ScenarioHarness game;
    const auto size = std::filesystem::file_size(kShippedMap);
    std::filesystem::resize_file(game.Path("data/office.ccm"), size - 72 - 4);
    {
        std::ofstream marker(game.Path("data/office.ccm"), std::ios::binary | std::ios::app);
        const char bytes[4] = {char(0x8F), char(0x34), char(0x25), char(0x39)};
        marker.write(bytes, 4);
    }
    KeyRun run = Run(game, "mapkey +F5 \"listents; savecon ents.txt\"\n", {{3000, "F5"}});
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();
    EXPECT_NE(game.LastErrors().find("Cube Cell Map office is out of sync with the .scn file.  AI Not Initialized."),
              std::string::npos)
        << game.LastErrors();
    EXPECT_EQ(game.ReadFile("ents.txt").find("AI_Entity"), std::string::npos);
}

}  // namespace
