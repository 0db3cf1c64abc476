// The demo's shipped navigation map: the server's start reads it and makes the director, whose
// records come from the map's waypoint and threat nodes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "ai/AI_Entity.h"
#include "ai/navigation/AINode.h"
#include "ai/navigation/CubeCell.h"
#include "entities/CellEntity.h"
#include "game/EntityServices.h"
#include "game/GameAppFixture.h"

namespace {

// Starts the demo's office map once for each test and leaves the director in ai; the small lookups
// below turn world positions and cell indices into its records, so the tests can be written in map
// coordinates.
class DemoNavigation : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        UseDemoSources();
        LaunchMap("office");
        ASSERT_NE(app->mServer, nullptr);
        // gAIEntity is read only after the server has had one tick of 20 ms.
        TickAfter(20);
        ai = gAIEntity;
        ASSERT_NE(ai, nullptr) << "the server makes the director when office.ccm is there";
    }
    void TearDown() override
    {
        // The running game is stopped before the base fixture takes down what it runs on.
        app->StopGame();
        GameAppFixture::TearDown();
    }
    // The record of the waypoint placed at world (x, z).
    const AIWaypoint* At(float x, float z) const
    {
        // The position takes the same conversion to AI units as a placed node, so x and z can be
        // compared exactly. Height is left out of the match, because the nodes are settled on the
        // floor.
        AIPoint p;
        p.FromWorld(x, 0, z);
        for (int i = 0; i < ai->mWaypointCount; ++i)
            if (ai->mWaypoints[i].mPoint.x == p.x && ai->mWaypoints[i].mPoint.z == p.z)
                return &ai->mWaypoints[i];
        // A miss is recorded as a failure but does not end the test, and the caller gets null; the
        // doorway test asserts both ends of a pair before using them.
        ADD_FAILURE() << x << " " << z;
        return nullptr;
    }
    static bool LinksTo(const AIWaypoint* from, const AIWaypoint* to)
    {
        // Searches every direction slot, so it tells that a link exists but not which way it
        // leads.
        return std::find(std::begin(from->mLinks), std::end(from->mLinks), to) != std::end(from->mLinks);
    }
    const char* CellName(int16_t index) const
    {
        const CubeCell* c = ai->mMap.GetCell(index);
        // An index without a cell reads as an empty name, so a wrong one fails the string
        // comparison instead of dereferencing null.
        return c ? c->RoomName() : "";
    }

    AI_Entity* ai = nullptr;
};

TEST_F(DemoNavigation, TheFiveBuildingRoomsAreTheMapAndEveryNodeIsFiledInOne)
{
    EXPECT_EQ(ai->mMap.mBuilt, 0) << "read, not built";
    ASSERT_EQ(ai->mMap.mCellCount, 5) << "the storerooms are out, the closet is part of the back office";
    const char* rooms[] = {"lobby", "hall", "backoffice", "dock", "yard"};
    // The order of the cells is checked too, since the back office is fetched by its index 2
    // below.
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(CellName(int16_t(i)), rooms[i]);
        EXPECT_GE(ai->mMap.GetCell(i)->mWaypointCount, 3) << rooms[i];
    }
    const CubeCell& office = *ai->mMap.GetCell(2);
    // One cell can cover several rooms: the closet is the second room of the back office's cell
    // and has no index of its own.
    ASSERT_EQ(office.mRoomCount, 2);
    EXPECT_STREQ(office.mRooms[1]->GetName(), "closet");

    ASSERT_EQ(ai->mWaypointCount, 30);
    int stops = 0, escapes = 0, covers = 0;
    for (int i = 0; i < ai->mWaypointCount; ++i) {
        const AIWaypoint& w = ai->mWaypoints[i];
        EXPECT_GE(w.mCell, 0) << i;
        EXPECT_EQ(w.mPoint.y, 11) << i << ": settled on the floor";
        // The flags are added up as numbers, so each total is the count of nodes only while a flag
        // is 0 or 1.
        stops += w.mStop;
        escapes += w.mEscape;
        covers += w.mCover;
    }
    EXPECT_EQ(stops, 6);
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(covers, 2);
    EXPECT_STREQ(CellName(At(440, 582)->mCell), "backoffice") << "the closet's waypoint";
    EXPECT_STREQ(CellName(At(1500, 60)->mCell), "yard");
    EXPECT_EQ(At(1500, 60)->mEscape, 1);
    EXPECT_STREQ(CellName(At(900, 526)->mCell), "dock");
    EXPECT_EQ(At(900, 526)->mCover, 1);

    ASSERT_EQ(ai->mThreatCount, 2);
    EXPECT_STREQ(CellName(ai->mThreats[0].mCell), "backoffice");
    EXPECT_STREQ(CellName(ai->mThreats[1].mCell), "dock");

    // No entity of either node class is found any more, which leaves the director's records to be
    // asked for these places. The iterator is reset so that the second search starts from the
    // beginning.
    EntityIterator nodes;
    EXPECT_EQ(nodes.NextOfClass("waypointnode"), nullptr);
    nodes.Reset();
    EXPECT_EQ(nodes.NextOfClass("threatnode"), nullptr);
}

TEST_F(DemoNavigation, DoorwayPairsLieCloseLinkBothWaysAndTheGatePairNamesEachOther)
{
    // Each row is x, z on one side of a doorway, then x, z on the other.
    const float pairs[][4] = {
        {370, 160, 414, 186}, {578, 246, 612, 208}, {762, 392, 806, 418},
        {1000, 246, 1000, 196}, {1138, 440, 1190, 440}, {440, 530, 440, 582},
    };
    for (const auto& pair : pairs) {
        const AIWaypoint* a = At(pair[0], pair[1]);
        const AIWaypoint* b = At(pair[2], pair[3]);
        ASSERT_TRUE(a && b);
        // The first pair lies 44 and 26 apart, about 51.1 in world units, and the closet's pair
        // 52, both under the limit of 54. The next check measures the same gap in AI units.
        EXPECT_LT(std::hypot(pair[2] - pair[0], pair[3] - pair[1]), 54.0f);
        EXPECT_LT(std::sqrt(double(AILevelWeightedDistanceSq(a->mPoint, b->mPoint))), 36.0) << pair[0];
        // Linked both ways through the doorway, the 48-wide ones too: routes cross there.
        EXPECT_TRUE(LinksTo(a, b)) << pair[0] << " " << pair[1];
        EXPECT_TRUE(LinksTo(b, a)) << pair[2] << " " << pair[3];
    }
    const AIWaypoint* dockGate = At(1138, 440);
    const AIWaypoint* yardGate = At(1190, 440);
    EXPECT_EQ(dockGate->mFixedLinks, 1);
    // The two gate nodes differ only in x, 1138 against 1190, so the dock's link lies in the slot
    // for east, 2, and the yard's link back in the slot for west, 6.
    EXPECT_EQ(dockGate->mLinks[2], yardGate);
    EXPECT_EQ(yardGate->mLinks[6], dockGate);
    AIWaypoint* first = nullptr;
    // Null is passed for the second neighbour, as only the first is wanted here.
    EXPECT_TRUE(dockGate->TwoOtherCellNeighbours(&first, nullptr));
    EXPECT_EQ(first, yardGate);
    // Each gate node also names a waypoint of its own room, its only way on there.
    const AIWaypoint* dockEast = At(1090, 330);
    const AIWaypoint* yardMiddle = At(1360, 276);
    const auto leadsTo = [](const AIWaypoint* from, const AIWaypoint* to) {
        for (const AIWaypoint* link : from->mLinks)
            if (link == to)
                return true;
        return false;
    };
    EXPECT_TRUE(leadsTo(dockGate, dockEast) && leadsTo(dockEast, dockGate));
    EXPECT_TRUE(leadsTo(yardGate, yardMiddle) && leadsTo(yardMiddle, yardGate));
    // The hall's middle node leads east under the beam (walkers crouch there) and back.
    const AIWaypoint* hallMid = At(776, 160);
    EXPECT_EQ(hallMid->mBlockedDirections, 0);
    EXPECT_NE(hallMid->mLinks[2], nullptr);
    EXPECT_NE(At(1100, 160)->mLinks[6], nullptr) << "the east end leads west";
}

}  // namespace
