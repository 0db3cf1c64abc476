#include <gtest/gtest.h>

#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AIPoint.h"
#include "ai/navigation/AIWorldFixture.h"

namespace {

// One long room with blocks of several heights, each 10 deep along x; a point 20 before a
// block, 30 above the floor, looks at it along +x.
const char* const kBlocks = R"(
cell r 0 0 0 600 120 240 floor=hall_floor wall=hall_wall ceiling=ceiling_panel
block low r 100 0 10 110 25 70 texture=hall_wall
block mid r 250 0 10 260 36 70 texture=hall_wall
block high r 400 0 10 410 50 70 texture=hall_wall
block thin r 100 0 157 110 50 163 texture=hall_wall
block face r 299 0 150 330 60 200 texture=hall_wall
entity worldspawn
end
)";

constexpr uint16_t kCover = 0x1080;           // surface code 128
constexpr uint16_t kCoverFlagged = 0x1480;    // code 128 with the surface bit 0x400
constexpr uint16_t kLowCodeFlagged = 0x1404;  // code 4: only the wider mask meets it

AIPoint At(float x, float y, float z)
{
    AIPoint p;
    p.FromWorld(x, y, z);
    return p;
}

struct Traced {
    int kind;
    int32_t distance;
    int32_t surfaceFlag;
};

Traced Trace(const AIPoint& from, const AIPoint& to, int traceFlag)
{
    Traced t{-1, -1, -1};
    t.kind = AI_Entity::TraceSegment(from, to, traceFlag, &t.distance, &t.surfaceFlag);
    return t;
}

class AICoverTest : public AIWorldFixture {};

TEST_F(AICoverTest, CoverRatingCountsTheFourTracesStoppedByCoverSurfaces)
{
    StartMap(kBlocks, kCover);
    ASSERT_EQ(gAIParams.mPositionRatingCheckDistance, 36);
    const struct {
        const char* what;
        AIPoint p;
        int heightClass;
        int rating;
    } cases[] = {
        {"nothing within reach", At(500, 30, 40), 0, 0},
        {"a low block stops the lowest trace", At(80, 30, 40), 0, 2},
        {"a thin post stops both centre traces", At(80, 30, 160), 0, 4},
        {"a chest-high block stops three", At(230, 30, 40), 0, 5},
        {"a high block stops all four", At(380, 30, 40), 0, 7},
        {"the same block for a taller body", At(230, 30, 40), 1, 2},
        {"a face within a unit counts for nothing", At(99, 30, 40), 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AIPoint::CoverRating(c.p, AIHeading(2, 1), uint8_t(c.heightClass)), c.rating) << c.what;
}

TEST_F(AICoverTest, SegmentTracesReportCoverSurfacesAndTheirFlag)
{
    StartMap(kBlocks, kCoverFlagged);
    // 270.2 to 298.7 falls short of the face at 299: the end pushed one unit on reaches it.
    Traced t = Trace(At(270, 30, 175), At(298.7f, 30, 175), 1);
    EXPECT_EQ(t.kind, AI_Entity::kHit_Cover);
    EXPECT_EQ(t.distance, 19);  // 28.8 world units
    EXPECT_EQ(t.surfaceFlag, 0x400);
    // 0.3 from the face: the distance counts 1, not 0.
    t = Trace(At(298.7f, 30, 175), At(320, 30, 175), 1);
    EXPECT_EQ(t.distance, 1);
    EXPECT_EQ(t.kind, AI_Entity::kHit_Cover);
    // Nothing hit within the room.
    t = Trace(At(400, 30, 175), At(450, 40, 200), 1);
    EXPECT_EQ(t.kind, AI_Entity::kHit_None);
    EXPECT_EQ(t.distance, AI_Entity::kNoHitDistance);
    EXPECT_EQ(t.surfaceFlag, 0);
    // One point inside a block: traced all the same, hit where it starts.
    t = Trace(At(310, 30, 175), At(310, 30, 175), 1);
    EXPECT_EQ(t.kind, AI_Entity::kHit_Cover);
    EXPECT_EQ(t.distance, 0);
}

TEST_F(AICoverTest, TheTraceFlagChoosesTheSurfacesMet)
{
    StartMap(kBlocks, kLowCodeFlagged);
    // Code 4 is outside the narrow mask: the trace passes every wall.
    Traced t = Trace(At(270, 30, 175), At(320, 30, 175), 1);
    EXPECT_EQ(t.distance, AI_Entity::kNoHitDistance);
    // The wide mask meets it: no cover, the flag reported.
    t = Trace(At(270, 30, 175), At(320, 30, 175), 0);
    EXPECT_EQ(t.kind, AI_Entity::kHit_None);
    EXPECT_EQ(t.distance, 19);
    EXPECT_EQ(t.surfaceFlag, 0x400);
}

TEST_F(AICoverTest, OtherSurfaceCodesLeaveTheFlagAlone)
{
    StartMap(kBlocks);  // the compiler's walls: code 0xFF
    const Traced t = Trace(At(270, 30, 175), At(320, 30, 175), 1);
    EXPECT_EQ(t.kind, AI_Entity::kHit_None);
    EXPECT_EQ(t.distance, 19);
    EXPECT_EQ(t.surfaceFlag, -1);
}

}  // namespace
