// Route searches in cells measured from a running game's server world: a compiled room with a
// block too high to step onto in its middle.

#include <gtest/gtest.h>

#include <string>

#include "ai/navigation/AINode.h"
#include "ai/navigation/CubeCell.h"
#include "ai/navigation/CubeCellMap.h"
#include "ai/navigation/CubePathFinder.h"
#include "ai/navigation/AIWorldFixture.h"

namespace {

// A room of 10 x 10 cubes with a block 30 high across its middle, open at both ends.
constexpr const char* kBlockedRoom = R"(
cell a 0 0 0 360 120 360 floor=hall_floor wall=hall_wall ceiling=ceiling_panel
block wall a 60 0 150 300 30 210 texture=hall_wall
entity worldspawn
end
entity cell
  TargetName a
  @cell a
end
)";

class CubePathFinderWorldTest : public AIWorldFixture {
protected:
    void SetUp() override
    {
        AIWorldFixture::SetUp();
        StartMap(kBlockedRoom);
        mWaypoint.mPoint.FromWorld(30.0f, 0.0f, 30.0f);
        mWaypoint.mIndex = 0;
        mMap.SetNodes(&mWaypoint, 1, nullptr, 0);
        ASSERT_TRUE(mMap.Init("aiworld"));
        ASSERT_EQ(mMap.mCellCount, 1);
    }
    static AIPoint At(float x, float z)
    {
        AIPoint p;
        p.FromWorld(x, 0.0f, z);
        return p;
    }
    // The point on the floor of the cube under the world position.
    AIPoint Floor(float x, float z)
    {
        AIPoint p = At(x, z);
        EXPECT_TRUE(mMap.GetCell(0)->SnapToStandable(p)) << x << " " << z;
        return p;
    }

    AIWaypoint mWaypoint;
    CubeCellMap mMap;
};

TEST_F(CubePathFinderWorldTest, RoutesGoRoundTheBlockInStraightWalks)
{
    CubeCell& cell = *mMap.GetCell(0);
    const AIPoint from = Floor(180.0f, 60.0f);
    const AIPoint to = Floor(180.0f, 300.0f);
    for (const bool runToEnd : {false, true}) {
        CubePathFinder finder(&cell);
        int8_t r = finder.Find(&cell, from, to, AIPoint(), AIPoint(), nullptr, 0, 0, runToEnd);
        for (int calls = 0; r == CubePathFinder::kNotFinished && calls < 10; ++calls)
            r = finder.Search(&cell, from, to, AIPoint(), AIPoint(), nullptr, 0, 0, runToEnd);
        ASSERT_EQ(r, CubePathFinder::kFound) << runToEnd;
        bool aroundAnEnd = false;
        for (const AIPathNode* n = finder.mPath.mFirst; n != nullptr; n = n->mNext) {
            float x, y, z;
            n->mPoint.ToWorld(&x, &y, &z);
            EXPECT_FALSE(x > 60.0f && x < 300.0f && z > 150.0f && z < 210.0f) << "on the block at " << x << " " << z;
            aroundAnEnd = aroundAnEnd || x < 60.0f || x > 300.0f;
            if (n->mNext != nullptr) {
                EXPECT_TRUE(cell.CanWalkStraight(n->mPoint, n->mNext->mPoint)) << x << " " << z;
            }
        }
        EXPECT_TRUE(aroundAnEnd) << runToEnd;
        EXPECT_TRUE(finder.mPath.mLast->mPoint.IsSameLoose(to)) << runToEnd;
    }
    // Across the block there is no straight walk.
    EXPECT_FALSE(cell.CanWalkStraight(from, to));
}

}  // namespace
