// The scene compiler's stairs and the surface code of a block: the steps are solid world at
// their heights, and a trace into a coded block reports the code.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tools/lib/SceneCompiler.h"
#include "world/Scene.h"
#include "world/WorldFixture.h"
#include "world/WorldSolid.h"

namespace {

// The flight covers x 20 to 60 and z 20 to 140 and rises 48 in 4 steps, so each step is 30 deep
// and 12 high. The deck starts at z 140 with its top at 48, level with the last step.
constexpr const char* kMap = R"(
cell a   0 0 0  240 120 240  floor=f wall=w ceiling=c
cell b 248 0 0  488 120 240  floor=f wall=w ceiling=c
doorway ab a b 120 64 96
stairs up a  20 20  60 140  +z 48 4
block deck a 20 0 140 100 48 220
block cover a 160 0 100 176 60 140 code=128
block flagged b 300 0 20 340 12 60 code=0x480
entity worldspawn
end
)";

class SceneStairs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here ends SetUp, and the test body is then skipped, so the tests can use
        // solid without checking it.
        std::string error;
        ASSERT_TRUE(CompileScene(kMap, data, error)) << error;
        world.WriteScene("stairs", WriteScene(data));
        Scene* scene = world.Load("stairs");
        ASSERT_NE(scene, nullptr);
        solid = scene->GetWorldSolid();
        ASSERT_NE(solid, nullptr);
    }
    // The floor height under (x, z) traced from 100 down.
    float FloorAt(float x, float z)
    {
        SolidHit hit;
        // The line ends at -10 so that it passes through a floor at height 0 instead of stopping
        // on it.
        solid->TraceLine(hit, {x, 100, z}, {x, -10, z}, kAbsentValue, 0xFF);
        // The hit holds a squared distance. A step at height 12 is 88 below the start, so 7744
        // gives 100 - 88 = 12. If nothing is hit, sqDist keeps kAbsentValue and the result is -1,
        // which no case expects.
        return hit.sqDist == kAbsentValue ? -1.0f : 100.0f - std::sqrt(hit.sqDist);
    }

    SceneData data;
    WorldFixture world;
    WorldSolid* solid = nullptr;
};

TEST_F(SceneStairs, StepsRiseInEqualStepsTowardTheirDirectionOntoTheDeck)
{
    // The depths z 25, 55, 85 and 115 each lie 5 units into a step. The others are the floor
    // before the flight, the deck, and the floor beyond the deck's end at 220.
    const struct {
        float z;
        float floor;
    } cases[] = {{10, 0}, {25, 12}, {55, 24}, {85, 36}, {115, 48}, {180, 48}, {230, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(FloorAt(40, c.z), c.floor, 0.01f) << "z " << c.z;
    EXPECT_NEAR(FloorAt(10, 60), 0.0f, 0.01f) << "beside the flight";
}

TEST_F(SceneStairs, ATraceIntoACodedBlockReportsItsCodeAndOtherWallsTheWorlds)
{
    // The expected word is the block's code added to 0x1000: code=128 is 0x80 and gives 0x1080,
    // and 0x480 gives 0x1480. Codes can thus be written in decimal or hexadecimal.
    const struct {
        Vector3 from, to;
        uint32_t contents;
    } cases[] = {
        {{120, 30, 120}, {200, 30, 120}, 0x1080},  // into the cover block's side
        {{320, 50, 40}, {320, -5, 40}, 0x1480},    // onto the flagged block's top
        {{120, 30, 120}, {120, 30, -20}, kCompiledSolidContents},
        {{60, 110, 180}, {60, 30, 180}, kCompiledSolidContents},  // the deck has no code
    };
    for (const auto& c : cases) {
        SolidHit hit;
        solid->TraceLine(hit, c.from, c.to, kAbsentValue, 0xFF);
        // A miss would leave no contents worth comparing, so the test stops here.
        ASSERT_NE(hit.sqDist, kAbsentValue) << c.from.x << " " << c.from.z;
        EXPECT_EQ(hit.contents, c.contents) << c.from.x << " " << c.from.z;
    }
}

TEST(SceneStairsErrors, FlightsOutsideTheirRoomOrBadlyWrittenAreRefused)
{
    // The room is 120 high and 240 deep, so a footprint reaching z 260 and a rise of 148 both
    // leave it. The direction +y and a count of 0 fail earlier, with the message about the form of
    // the line.
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"stairs s a 20 20 60 140 +y 48 4",
         "line 3: stairs need a name, a known room, a footprint, a rising direction (-x, +x, -z, +z), a height and a step count"},
        {"stairs s a 20 20 60 140 +z 48 0",
         "line 3: stairs need a name, a known room, a footprint, a rising direction (-x, +x, -z, +z), a height and a step count"},
        {"stairs s a 20 20 60 260 -z 48 4", "line 3: stairs 's' are not inside room 'a'"},
        {"stairs s a 20 20 60 140 +z 148 4", "line 3: stairs 's' are not inside room 'a'"},
        {"stairs s a 20 20 60 140 +z 48 4 code=4096", "line 3: unknown stairs setting 'code=4096'"},
        {"block k a 20 0 20 60 10 60 code=x", "line 3: unknown block setting 'code=x'"},
    };
    for (const auto& c : cases) {
        const std::string map = std::string("\ncell a 0 0 0 240 120 240 floor=f wall=w ceiling=c\n") + c.line + "\n";
        SceneData data;
        std::string error;
        EXPECT_FALSE(CompileScene(map, data, error)) << c.line;
        EXPECT_EQ(error, c.error) << c.line;
    }
}

} // namespace
