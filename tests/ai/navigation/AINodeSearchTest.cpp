// The node search over waypoint graphs laid by hand on cells of a director's map that has no
// world: routes between cells, the leg costs by cleared room and officer cell, the refinement
// across each cell, and the node lists' splice.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ai/AI_Entity.h"
#include "ai/navigation/AINodeSearch.h"
#include "ai/navigation/CubeCell.h"
#include "entities/CellEntity.h"

namespace {

// A director (outside any world) whose map holds `cells` cells, each with one room, and the
// waypoints added to them.
class NodeGraph : public ::testing::Test {
protected:
    // Add hands out waypoints from a fixed array of this size, so the pointers stored in cells and
    // links stay valid; a test may add no more than this.
    static constexpr int kMaxNodes = 32;

    // The lists and searches are handed no map, so the director must be in the global before a
    // test uses them; a derived SetUp therefore calls this one first.
    void SetUp() override { gAIEntity = &director; }
    void TearDown() override
    {
        // The director dies with the fixture, so its address must not stay in the global.
        if (gAIEntity == &director)
            gAIEntity = nullptr;
    }

    // Has to run before Add and Clear, which index what is made here. The rooms vector owns the
    // rooms; the cells only point at them.
    void MakeCells(int count)
    {
        director.mMap.mCells = new CubeCell[size_t(count)];
        director.mMap.mCellCount = int16_t(count);
        rooms.clear();
        for (int i = 0; i < count; ++i) {
            rooms.push_back(std::make_unique<cell>());
            CubeCell& c = director.mMap.mCells[i];
            c.mCellIndex = int16_t(i);
            c.mRooms[0] = rooms.back().get();
            c.mRoomCount = 1;
        }
    }
    // A waypoint at (x, 11, z) filed into the cell.
    AIWaypoint* Add(int cellIndex, int x, int z)
    {
        AIWaypoint& w = nodes[used];
        w.mPoint = AIPoint(x, 11, z);
        w.mIndex = uint16_t(used++);
        CubeCell& c = director.mMap.mCells[cellIndex];
        w.mCell = int16_t(cellIndex);
        w.mSlot = c.mWaypointCount;
        c.mWaypoints[c.mWaypointCount++] = &w;
        return &w;
    }
    // Links both ways, in direction d and its opposite.
    static void Link(AIWaypoint* a, AIWaypoint* b, int d)
    {
        // d is only a link slot and need not match the positions: in one graph below, slots 1 and
        // 2 both join waypoints lying along +z. Slot 0 pairs with slot 4.
        a->mLinks[d] = b;
        b->mLinks[AIDirection::OppositeOf(AIDirection(d))] = a;
    }
    void Clear(int cellIndex, bool cleared) { rooms[size_t(cellIndex)]->mCleared = cleared ? 1 : 0; }

    static std::vector<const AIWaypoint*> Nodes(const AINodeList& list)
    {
        std::vector<const AIWaypoint*> out;
        for (int i = 0; i < list.GetCount(); ++i)
            out.push_back(list.Get(i));
        return out;
    }
    static std::vector<AIPoint> Points(const AIPath& path)
    {
        std::vector<AIPoint> out;
        for (const AIPathNode* n = path.mFirst; n; n = n->mNext)
            out.push_back(n->mPoint);
        return out;
    }
    static void ExpectPoints(const AIPath& path, const std::vector<const AIWaypoint*>& route)
    {
        const std::vector<AIPoint> points = Points(path);
        // Stops before the loop, which would otherwise index past the shorter list.
        ASSERT_EQ(points.size(), route.size());
        for (size_t i = 0; i < route.size(); ++i) {
            EXPECT_EQ(points[i].x, route[i]->mPoint.x) << "point " << i;
            EXPECT_EQ(points[i].z, route[i]->mPoint.z) << "point " << i;
        }
        EXPECT_EQ(path.mCurrent, path.mFirst);
    }

    AI_Entity director;
    std::vector<std::unique_ptr<cell>> rooms;
    AIWaypoint nodes[kMaxNodes];
    int used = 0;
};

// Three rooms in a row: a's doorway waypoint faces b's, b is crossed through a waypoint in its
// middle, b's far doorway faces c's.
class ThreeRooms : public NodeGraph {
protected:
    void SetUp() override
    {
        NodeGraph::SetUp();
        MakeCells(3);
        a1 = Add(0, 20, 20);
        a2 = Add(0, 90, 20);
        b1 = Add(1, 110, 20);
        bMid = Add(1, 150, 60);
        b2 = Add(1, 190, 20);
        c1 = Add(2, 210, 20);
        Link(a1, a2, 0);
        Link(a2, b1, 0);
        Link(b1, bMid, 1);
        Link(bMid, b2, 3);
        Link(b2, c1, 0);
    }

    AIWaypoint *a1, *a2, *b1, *bMid, *b2, *c1;
    const AIPoint start{10, 11, 20};
    const AIPoint goal{230, 11, 20};
};

TEST_F(ThreeRooms, TheRouteLeadsThroughTheDoorwaysAndAcrossTheMiddleRoom)
{
    AINodeSearch search;
    ASSERT_EQ(search.FindNodePath(0, 2, start, goal, 0), 1);
    // a1 is missing although it lies nearest the start: the route begins at the doorway out of a.
    // The doorways alone would be a2, b1, b2, c1; bMid comes from refining the way across b.
    EXPECT_EQ(Nodes(search.mBestRoute), (std::vector<const AIWaypoint*>{a2, b1, bMid, b2, c1}));
    ExpectPoints(search.mPath, {a2, b1, bMid, b2, c1});
    EXPECT_EQ(search.mRoutes.GetCount(), 0);
    // From the start to a2 (80), the doorway (20), b's own leg (20) and the last leg (20).
    EXPECT_EQ(search.mBestCost, 80 + 20 + 80 + 20 + 20);
}

TEST_F(ThreeRooms, RefusalsAndFailuresLeaveTheLastResult)
{
    AINodeSearch search;
    ASSERT_EQ(search.FindNodePath(0, 2, start, goal, 0), 1);
    // Equal or missing cells give 0 and unusable points give -1; either way the path and best
    // route of the search above must survive.
    const struct {
        const char* name;
        int16_t from, to;
        AIPoint p, q;
        int8_t result;
    } cases[] = {
        {"one cell", 1, 1, start, goal, 0},
        {"no start cell", -1, 2, start, goal, 0},
        {"no goal cell", 0, -1, start, goal, 0},
        {"start not a point", 0, 2, AIPoint(), goal, -1},
        {"goal not valid", 0, 2, start, AIPoint(kAIInvalidCoord, 11, 20), -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(search.FindNodePath(c.from, c.to, c.p, c.q, 0), c.result) << c.name;
        ExpectPoints(search.mPath, {a2, b1, bMid, b2, c1});
        EXPECT_EQ(search.mBestRoute.GetCount(), 5) << c.name;
    }
}

TEST_F(ThreeRooms, AStartCellWithoutLinksOutOrACutDoorwayHasNoRoute)
{
    AINodeSearch search;
    EXPECT_EQ(search.FindNodePath(2, 0, goal, start, 0), 1) << "the links run both ways";
    // Link set both directions, so both are cut. A search that runs and fails gives -1 and, unlike
    // the refused calls in the test above, leaves the path empty.
    b2->mLinks[0] = nullptr;
    c1->mLinks[4] = nullptr;
    EXPECT_EQ(search.FindNodePath(0, 2, start, goal, 0), -1) << "the far doorway is cut";
    EXPECT_EQ(search.FindNodePath(2, 0, goal, start, 0), -1) << "c has no link out";
    EXPECT_TRUE(search.mPath.IsEmpty());
    EXPECT_EQ(search.mFound, 0);
}

TEST_F(ThreeRooms, AFailedCrossingPutsBackOnlyTheEntry)
{
    // b's middle waypoint is gone: its doorways see each other nowhere inside b.
    b1->mLinks[1] = nullptr;
    // bMid still links to both doorways, but neither leads to it, so b cannot be crossed from b1.
    b2->mLinks[AIDirection::OppositeOf(AIDirection(3))] = nullptr;
    AINodeSearch search;
    ASSERT_EQ(search.FindNodePath(0, 2, start, goal, 0), 1);
    // The search still succeeds: b1 stays as the entry, b2 is left out and the route goes on at
    // c1.
    EXPECT_EQ(Nodes(search.mBestRoute), (std::vector<const AIWaypoint*>{a2, b1, c1}));
}

// The leg is 10 long. Flag 1 triples it when the room being left is uncleared, flag 0 when that
// room is cleared; an active officer in the cell being left doubles it, but only under flag 0. So
// flag 0, cleared, officer in cell 0 gives 10 * 3 * 2 = 60.
TEST_F(NodeGraph, LegCostsFollowTheClearedRoomAndTheFirstOfficersCell)
{
    MakeCells(2);
    AIWaypoint* p = Add(0, 0, 0);
    AIWaypoint* n = Add(1, 10, 0);
    const struct {
        uint8_t flag;
        bool cleared;
        int16_t officerCell;
        int32_t cost;
    } cases[] = {
        {1, false, -1, 30}, {1, true, -1, 10}, {0, false, -1, 10}, {0, true, -1, 30},
        {0, true, 0, 60},   {0, false, 0, 20}, {1, true, 0, 10},   {1, false, 0, 30},
        {0, true, 1, 30},
    };
    for (const auto& c : cases) {
        Clear(0, c.cleared);
        // Cell 1 gets the opposite state, so a cost taken from the cell being entered would show
        // up as a wrong number.
        Clear(1, !c.cleared);
        director.mOfficers[0].mActive = c.officerCell >= 0;
        director.mOfficers[0].mCell = c.officerCell;
        AINodeList list;
        list.Append(p, c.flag);
        EXPECT_EQ(list.mCost, 0);
        list.Append(n, c.flag);
        EXPECT_EQ(list.mCost, c.cost) << "flag " << int(c.flag) << " cleared " << c.cleared << " officer cell "
                                      << c.officerCell;
        EXPECT_EQ(list.mLastIndex, 1);
    }
    p->mCell = -1;
    AINodeList outside;
    outside.Append(p, 0);
    outside.Append(n, 0);
    EXPECT_EQ(outside.mCost, 0) << "a leg out of no cell costs nothing";
}

// Four rooms: a leads into b and into c, both lead into d, the two ways equally long.
class FourRooms : public NodeGraph {
protected:
    void SetUp() override
    {
        NodeGraph::SetUp();
        MakeCells(4);
        // The two ways mirror each other, with legs of 30, about 42 and 30 by b as well as by c,
        // so distance alone cannot decide between them.
        a = Add(0, 100, 100);
        b1 = Add(1, 100, 130);
        b2 = Add(1, 130, 160);
        c1 = Add(2, 130, 100);
        c2 = Add(2, 160, 130);
        d1 = Add(3, 160, 160);
        Link(a, b1, 2);
        Link(a, c1, 0);
        Link(b1, b2, 1);
        Link(c1, c2, 1);
        Link(b2, d1, 0);
        Link(c2, d1, 2);
    }

    AIWaypoint *a, *b1, *b2, *c1, *c2, *d1;
    const AIPoint start{100, 11, 90};
    const AIPoint goal{170, 11, 170};
};

TEST_F(FourRooms, TheFlagPicksTheWayByTheRoomsClearedState)
{
    const struct {
        const char* name;
        bool bCleared, cCleared;
        uint8_t flag;
        const AIWaypoint* via;
    } cases[] = {
        {"cleared rooms preferred", false, true, 1, c1},
        {"cleared rooms preferred", true, false, 1, b1},
        {"uncleared rooms preferred", false, true, 0, b1},
        {"uncleared rooms preferred", true, false, 0, c1},
    };
    for (const auto& c : cases) {
        // A room's state weighs on the legs that leave its waypoints: with flag 1 and b uncleared,
        // b1 to b2 and b2 to d1 cost three times as much, and c wins.
        Clear(1, c.bCleared);
        Clear(2, c.cCleared);
        AINodeSearch search;
        ASSERT_EQ(search.FindNodePath(0, 3, start, goal, c.flag), 1) << c.name;
        ASSERT_EQ(search.mBestRoute.GetCount(), 4) << c.name;
        EXPECT_EQ(search.mBestRoute.Get(1), c.via) << c.name;
    }
}

TEST_F(FourRooms, ADeadEndIsDroppedAndTheOtherWayTaken)
{
    // b no longer reaches d, though b's way looks as near to the goal.
    b2->mLinks[0] = nullptr;
    d1->mLinks[4] = nullptr;
    AINodeSearch search;
    ASSERT_EQ(search.FindNodePath(0, 3, start, goal, 0), 1);
    EXPECT_EQ(Nodes(search.mBestRoute), (std::vector<const AIWaypoint*>{a, c1, c2, d1}));
    // Only the link towards d goes; the one from d1 back to c2 remains and does not help, since a
    // route follows links forward.
    c2->mLinks[2] = nullptr;
    EXPECT_EQ(search.FindNodePath(0, 3, start, goal, 0), -1) << "both ways end";
    EXPECT_EQ(search.mRoutes.GetCount(), 0);
}

// SearchAll starts from the list's last node and appends the nodes up to the target. A target in
// another cell fails and leaves the list as it was.
TEST_F(NodeGraph, SearchAllFindsTheWayInsideOneCellOnly)
{
    MakeCells(2);
    AIWaypoint* s = Add(0, 0, 0);
    AIWaypoint* m = Add(0, 40, 0);
    AIWaypoint* far = Add(0, 40, 40);
    AIWaypoint* g = Add(0, 0, 40);
    AIWaypoint* other = Add(1, 0, 80);
    Link(s, m, 0);
    Link(m, far, 1);
    Link(far, g, 4);
    Link(s, g, 2);
    // Gives a linked way out of cell 0, so the failure to reach it below comes from the cell limit
    // and not from a missing link.
    Link(g, other, 2);
    AINodeSearch search;

    AINodeList self;
    self.Append(s, 0);
    EXPECT_TRUE(search.SearchAll(self, s, 0));
    EXPECT_EQ(Nodes(self), (std::vector<const AIWaypoint*>{s}));

    AINodeList across;
    across.Append(s, 0);
    EXPECT_FALSE(search.SearchAll(across, other, 0));
    EXPECT_EQ(Nodes(across), (std::vector<const AIWaypoint*>{s}));

    AINodeList route;
    route.Append(other, 0);
    route.Append(s, 0);
    ASSERT_TRUE(search.SearchAll(route, far, 0));
    // far is 80 away by m and just as far by g, so this also fixes which of two equal ways is
    // taken. The node before s stays in place.
    EXPECT_EQ(Nodes(route), (std::vector<const AIWaypoint*>{other, s, m, far}));

    AINodeList direct;
    direct.Append(s, 0);
    ASSERT_TRUE(search.SearchAll(direct, g, 0));
    EXPECT_EQ(Nodes(direct), (std::vector<const AIWaypoint*>{s, g})) << "the short way, not round the far corner";

    s->mLinks[2] = nullptr;
    // From s only m can be reached now, and m leads only back to s.
    m->mLinks[1] = nullptr;
    AINodeList cut;
    cut.Append(s, 0);
    EXPECT_FALSE(search.SearchAll(cut, g, 0));
}

// For a position inside the list Splice returns the index just past the inserted nodes, 2 + 1 + 3
// = 6; otherwise it returns the number inserted, 3, and the nodes go to the end.
TEST_F(NodeGraph, SpliceInsertsAfterThePositionOrAppendsOutsideTheList)
{
    MakeCells(1);
    std::vector<AIWaypoint*> w;
    for (int i = 0; i < 8; ++i)
        w.push_back(Add(0, i * 10, 0));
    const struct {
        int32_t position;
        int32_t result;
        std::vector<int> order;
    } cases[] = {
        {2, 6, {0, 1, 2, 5, 6, 7, 3, 4}},
        {0, 4, {0, 5, 6, 7, 1, 2, 3, 4}},
        {4, 8, {0, 1, 2, 3, 4, 5, 6, 7}},
        {-1, 3, {0, 1, 2, 3, 4, 5, 6, 7}},
        {5, 3, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        AINodeList list;
        for (int i = 0; i < 5; ++i)
            list.Append(w[size_t(i)], 0);
        AINodeList inserted;
        for (int i = 5; i < 8; ++i)
            inserted.Append(w[size_t(i)], 0);
        EXPECT_EQ(list.Splice(inserted, c.position, 0), c.result) << "at " << c.position;
        std::vector<const AIWaypoint*> expected;
        for (int i : c.order)
            expected.push_back(w[size_t(i)]);
        EXPECT_EQ(Nodes(list), expected) << "at " << c.position;
        EXPECT_EQ(list.mLastIndex, 7);
        if (c.position == 4) {
            // 40 for the list, 20 for the inserted nodes and 10 for the new leg that joins them.
            EXPECT_EQ(list.mCost, 70) << "the costs are taken anew";
        }
    }
}

}  // namespace
