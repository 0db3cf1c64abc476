// Waypoint and threat node entities on a compiled map, and the records the director builds and
// links from them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/AI_Entity.h"
#include "ai/navigation/AINode.h"
#include "ai/navigation/NodeEntities.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "AIWorldFixture.h"

namespace {

// Rooms a and b (240 x 120 x 240) joined by a doorway 64 wide at z 88..152; t, a shaft 1700
// high, is left out of the map. Coordinates chosen in whole AI units (x 1.5).
constexpr const char* kRooms = R"(
cell a    0 0 0   240  120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell b  248 0 0   488  120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell t  600 0 0   700 1700 100  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
doorway ab a b 120 64 96
entity worldspawn
end
entity cell
  TargetName a
  @cell a
end
entity cell
  TargetName b
  @cell b
end
entity cell
  TargetName t
  @cell t
  MultiLevels 2
end
)";

std::string Node(const char* name, float x, float y, float z, const std::string& keys = "")
{
    return "entity waypointnode\n  TargetName " + std::string(name) + "\n  Origin " + std::to_string(x) + " " +
           std::to_string(y) + " " + std::to_string(z) + "\n" + keys + "end\n";
}

std::vector<std::string> gTraces;
void KeepTrace(const char* text) { gTraces.emplace_back(text); }

class NodeWorld : public AIWorldFixture {
protected:
    void SetUp() override
    {
        AIWorldFixture::SetUp();
        gTraces.clear();
        mPreviousHook = SetDebugTraceHook(&KeepTrace);
    }
    void TearDown() override
    {
        SetDebugTraceHook(mPreviousHook);
        AIWorldFixture::TearDown();
    }
    // Starts the rooms with the nodes and creates the director, which builds the map.
    AI_Entity* StartWithDirector(const std::string& nodes)
    {
        StartMap(std::string(kRooms) + nodes);
        auto* director = static_cast<AI_Entity*>(CreateEntityArgs("AI_Entity", "targetname=AI", nullptr));
        EXPECT_NE(director, nullptr);
        EXPECT_EQ(gAIEntity, director);
        return director;
    }
    static AIWaypoint& Record(AI_Entity* director, const char* name)
    {
        for (int i = 0; i < director->mWaypointCount; ++i)
            if (sNames[i] == name)
                return director->mWaypoints[i];
        ADD_FAILURE() << name;
        return director->mWaypoints[0];
    }
    // The nodes' names in entity order, taken before the director deletes them.
    void KeepNames()
    {
        sNames.clear();
        EntityIterator nodes;
        while (GameEntity* e = nodes.NextOfClass("waypointnode"))
            sNames.emplace_back(e->GetName());
    }
    static inline std::vector<std::string> sNames;
    DebugTraceHook mPreviousHook = nullptr;
};

TEST_F(NodeWorld, AWaypointSettlesElevenAboveTheFloorBelowItAndStaysWithoutOneWithinReach)
{
    StartMap(std::string(kRooms) + Node("low", 60, 49.5f, 60) + Node("high", 651, 1590, 51) +
             "entity threatnode\n  TargetName danger\n  Origin 90 45 90\nend\n");
    struct Case {
        const char* name;
        AIPoint point;
    } cases[] = {
        {"low", AIPoint(40, 11, 40)},      // 33 above the floor
        {"high", AIPoint(434, 1060, 34)},  // the floor lies 1060 below
    };
    for (const Case& c : cases) {
        auto* node = AsWaypointNode(FindEntity("waypointnode", c.name));
        ASSERT_NE(node, nullptr) << c.name;
        EXPECT_EQ(node->mPoint.x, c.point.x) << c.name;
        EXPECT_EQ(node->mPoint.y, c.point.y) << c.name;
        EXPECT_EQ(node->mPoint.z, c.point.z) << c.name;
        const Vector3 world = c.point.ToWorldPoint();
        EXPECT_FLOAT_EQ(node->mPos.Get().y, world.y) << c.name << ": mPos follows the point";
    }
    auto* threat = AsThreatNode(FindEntity("threatnode", "danger"));
    ASSERT_NE(threat, nullptr);
    EXPECT_EQ(threat->mPoint.y, 30) << "threat nodes are not settled";
}

TEST_F(NodeWorld, TheRecordsTakeTheKeysAndTheEntitiesAreDeleted)
{
    StartMap(std::string(kRooms) +
             Node("stop", 60, 30, 60, "  StopNode 1\n  StopNodeRadius 20\n  EscapeNode 1\n") +
             Node("cover", 180, 30, 180, "  CoverNode 1\n") + Node("east", 360, 30, 120) +
             "entity threatnode\n  TargetName danger\n  Origin 90 45 90\nend\n"
             "entity ThreatNode\n  TargetName danger2\n  Origin 400 45 90\nend\n");
    KeepNames();
    auto* director = static_cast<AI_Entity*>(CreateEntityArgs("AI_Entity", "targetname=AI", nullptr));
    ASSERT_NE(director, nullptr);
    ASSERT_EQ(director->mWaypointCount, 3);
    const AIWaypoint& stop = Record(director, "stop");
    EXPECT_EQ(stop.mStop, 1);
    EXPECT_EQ(stop.mStopRadius, 13);
    EXPECT_EQ(stop.mEscape, 1);
    EXPECT_EQ(stop.mCover, 0);
    EXPECT_EQ(Record(director, "cover").mCover, 1);
    EXPECT_EQ(Record(director, "cover").mStop, 0);
    for (int i = 0; i < director->mWaypointCount; ++i) {
        EXPECT_EQ(director->mWaypoints[i].mIndex, i);
        EXPECT_EQ(director->mWaypoints[i].mPoint.mDistSq >= 0, true);
    }
    EXPECT_EQ(Record(director, "stop").mCell, 0);
    EXPECT_EQ(Record(director, "east").mCell, 1);
    ASSERT_EQ(director->mThreatCount, 2);
    EXPECT_EQ(director->mThreats[0].mPoint.x, 60);
    EXPECT_EQ(director->mThreats[0].mCell, 0);
    EXPECT_EQ(director->mThreats[1].mCell, 1);

    TickAfter(20);
    EntityIterator left;
    EXPECT_EQ(left.NextOfClass("waypointnode"), nullptr);
    left.Reset();
    EXPECT_EQ(left.NextOfClass("threatnode"), nullptr);
    EXPECT_EQ(FindEntity("AI_Entity", "AI"), director);
}

// Waypoints in the two rooms either side of the doorway, in whole AI units: x 143 in a, x 178
// or 183 in b; a pair at z 66 and a pair at z 90.
TEST_F(NodeWorld, AnotherCellsWaypointIsLinkedOnlyNearerThanThirtySix)
{
    AI_Entity* director = nullptr;
    StartMap(std::string(kRooms) + Node("a66", 214.5f, 30, 99) + Node("b66", 274.5f, 30, 99) +
             Node("a90", 214.5f, 30, 135) + Node("b90", 267, 30, 135));
    KeepNames();
    director = static_cast<AI_Entity*>(CreateEntityArgs("AI_Entity", "targetname=AI", nullptr));
    ASSERT_NE(director, nullptr);
    const AIWaypoint& a66 = Record(director, "a66");
    const AIWaypoint& a90 = Record(director, "a90");
    const AIWaypoint& b90 = Record(director, "b90");
    const AIWaypoint& b66 = Record(director, "b66");
    ASSERT_EQ(a66.mCell, 0);
    ASSERT_EQ(b66.mCell, 1);
    EXPECT_EQ(a66.mLinks[2], nullptr) << "40 apart";
    EXPECT_EQ(a90.mLinks[2], &b90) << "35 apart";
    EXPECT_EQ(b90.mLinks[6], &a90);
    // In its own cell a waypoint is linked at any distance.
    EXPECT_EQ(a66.mLinks[0], &a90);
    EXPECT_EQ(b66.mLinks[0], &b90) << "b90 lies 24 up z and 5 west of b66";
    AIWaypoint* first = nullptr;
    AIWaypoint* second = nullptr;
    EXPECT_TRUE(a90.TwoOtherCellNeighbours(&first, &second));
    EXPECT_EQ(first, &b90);
    EXPECT_EQ(second, nullptr);
    EXPECT_FALSE(a66.TwoOtherCellNeighbours(&first, &second));
}

TEST_F(NodeWorld, NamedNeighboursAreFixedAndIgnoredOnesBlockTheirDirection)
{
    // From "w" at AI (40, 11, 120): "fixed" lies +x (direction 2), "skip" +x -z (direction 3)
    // and "far" beyond skip; "lone" -z.
    StartMap(std::string(kRooms) + Node("w", 60, 30, 180, "  VisibleNodes nobody\n  IgnoredNodes skip ghost\n") +
             Node("fixed", 150, 30, 180) + Node("skip", 120, 30, 120) + Node("far", 180, 30, 60) +
             Node("lone", 60, 30, 60, "  VisibleNodes fixed\n") + Node("east", 360, 30, 120));
    KeepNames();
    auto* director = static_cast<AI_Entity*>(CreateEntityArgs("AI_Entity", "targetname=AI", nullptr));
    ASSERT_NE(director, nullptr);
    AIWaypoint& w = Record(director, "w");
    AIWaypoint& fixed = Record(director, "fixed");
    AIWaypoint& lone = Record(director, "lone");
    AIWaypoint& skip = Record(director, "skip");

    // "w" names only a node that does not exist: its links are fixed and stay empty.
    EXPECT_EQ(w.mFixedLinks, 1);
    for (AIWaypoint* link : w.mLinks)
        EXPECT_EQ(link, nullptr);
    EXPECT_EQ(w.mBlockedDirections, 1 << 3);
    // "lone" names "fixed": that one link and its reverse, and nobody else links "lone".
    int links = 0;
    for (AIWaypoint* link : lone.mLinks)
        links += link != nullptr;
    EXPECT_EQ(links, 1);
    AIDirection toward;
    toward.FromPoints(lone.mPoint, fixed.mPoint, nullptr, nullptr);
    EXPECT_EQ(lone.mLinks[toward], &fixed);
    EXPECT_EQ(fixed.mLinks[AIDirection::OppositeOf(toward)], &lone);
    for (int i = 0; i < director->mWaypointCount; ++i)
        for (AIWaypoint* link : director->mWaypoints[i].mLinks)
            if (&director->mWaypoints[i] != &fixed) {
                EXPECT_NE(link, &lone) << sNames[i];
                EXPECT_NE(link, &w) << sNames[i];
            }
    EXPECT_EQ(Record(director, "far").mLinks[7], &skip) << "the others are linked as usual";

    const std::vector<std::string> expected = {
        "Waypoint at 40, 11, 120 has viewed waypoint nobody which does not exist.",
        "Waypoint at 40, 11, 120 has ignored waypoint ghost which does not exist.",
    };
    for (const std::string& text : expected)
        EXPECT_NE(std::find(gTraces.begin(), gTraces.end(), text), gTraces.end()) << text;
}

TEST_F(NodeWorld, AnIgnoredNodeLeavesItsDirectionEmptyWhereAVisibleOneLies)
{
    // "w" at AI (40, 11, 120); "skip" and "far" both in direction 3 (+x -z), in sight.
    StartMap(std::string(kRooms) + Node("w", 60, 30, 180, "  IgnoredNodes skip\n") + Node("skip", 120, 30, 120) +
             Node("far", 180, 30, 60) + Node("east", 360, 30, 120));
    KeepNames();
    auto* director = static_cast<AI_Entity*>(CreateEntityArgs("AI_Entity", "targetname=AI", nullptr));
    ASSERT_NE(director, nullptr);
    AIWaypoint& w = Record(director, "w");
    AIDirection d;
    d.FromPoints(w.mPoint, Record(director, "far").mPoint, nullptr, nullptr);
    ASSERT_EQ(int(d), 3);
    EXPECT_EQ(w.mFixedLinks, 0);
    EXPECT_EQ(w.mLinks[3], nullptr);
    EXPECT_EQ(Record(director, "skip").mLinks[7], &w) << "links are one-way";
}

}  // namespace
