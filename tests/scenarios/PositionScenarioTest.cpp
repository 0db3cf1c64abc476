// Where characters stand on the demo's shipped navigation map: the real game in process on
// "office", the director made by the server's start, the sight tests answered by the line of
// sight between eye points.

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/ScriptedSight.h"
#include "ai/navigation/AINode.h"
#include "ai/navigation/CubeCell.h"
#include "engine/MathUtils.h"
#include "game/GameAppFixture.h"

namespace {

// Asks the running game's navigation map for cover, door, flee, stand and firing positions and
// checks each answer against the map's own cells, cubes and waypoints. The fixture launches
// "office", takes the AI entity that the launch created and puts a scripted sight in place, whose
// answers the tests can replace. Tests name their points by the world coordinates of waypoints,
// which are looked up in the loaded map, so they depend on the shipped layout. Where an answer is
// drawn at random the generator is seeded first, to make the run repeatable.
constexpr int16_t kLobby = 0;
constexpr int16_t kHall = 1;
constexpr int16_t kBackOffice = 2;
constexpr int16_t kDock = 3;
constexpr int16_t kYard = 4;
// Eye height over a stand point, in AI units.
constexpr int kEye = 40;

AIPoint World(float x, float y, float z)
{
    AIPoint p;
    p.FromWorld(x, y, z);
    return p;
}

// Changes its own copy, so the caller's stand point stays on the floor.
AIPoint Raised(AIPoint p, int dy)
{
    p.y += dy;
    return p;
}

class PositionScenario : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        UseDemoSources();
        LaunchMap("office");
        ASSERT_NE(app->mServer, nullptr);
        TickAfter(20);
        ai = gAIEntity;
        ASSERT_NE(ai, nullptr);
        // The cell numbers above are indices into this map. With any other count the fatal
        // assertion keeps the test body from running on wrong rooms.
        ASSERT_EQ(ai->mMap.mCellCount, 5);
        // The searches pass stand points, so both ends are raised by kEye before the line is
        // tested; a line along the floor would be blocked by things a standing character sees
        // over.
        sight.see = [](const AIPoint& from, const AIPoint& to) {
            return AI_Entity::LineOfSight(Raised(from, kEye), Raised(to, kEye), 1);
        };
    }
    void TearDown() override
    {
        app->StopGame();
        GameAppFixture::TearDown();
    }
    const CubeCellMap& Map() const { return ai->mMap; }
    // A stand point of a kept cell: in a cube of one, standable there.
    ::testing::AssertionResult Standable(const AIPoint& p) const
    {
        int16_t cell = -1;
        int32_t cube = -1;
        // Both results start at -1, and the cube is tested before GetCube so that a point in no
        // cube is reported as a failure instead of being used as an index.
        Map().GetCellAndCube(p, &cell, &cube);
        const CubeCell* c = Map().GetCell(cell);
        if (!c || cube < 0 || !c->GetCube(cube)->IsStandable(Cube::kAnySubSquare))
            return ::testing::AssertionFailure() << p.x << "," << p.y << "," << p.z << " cell " << cell;
        return ::testing::AssertionSuccess();
    }
    // Finds a waypoint by exact x and z, which works because the coordinates go through the same
    // conversion as World's; the height is ignored. A miss records a failure and returns the first
    // waypoint, so the reference stays valid and the test runs on but cannot pass.
    const AIWaypoint& Waypoint(float x, float z) const
    {
        const AIPoint p = World(x, 0, z);
        for (int i = 0; i < ai->mWaypointCount; ++i)
            if (ai->mWaypoints[i].mPoint.x == p.x && ai->mWaypoints[i].mPoint.z == p.z)
                return ai->mWaypoints[i];
        ADD_FAILURE() << x << " " << z;
        return ai->mWaypoints[0];
    }

    AI_Entity* ai = nullptr;
    ScriptedSight sight;
};

TEST_F(PositionScenario, TheBestCoverInTheHallFromTheLobbyDoorwayIsOutOfItsSight)
{
    AIPoint p = Waypoint(450, 140).mPoint;
    AIPoint threat = Waypoint(370, 160).mPoint;
    ASSERT_EQ(Map().CellOfPoint(p), kHall);
    ASSERT_EQ(Map().CellOfPoint(threat), kLobby);
    AIPositionList list(20);
    AIPositionList avoid(20);
    Map().FindCoverPosition(p, threat, 400, 400, 0, 1, list, &avoid, 0, 0);
    ASSERT_GT(list.mCount, 0);
    const AIPoint& best = list.mEntries[0].mPoint;
    // Out of sight is not enough: the best entry also has to keep a weighted level distance of at
    // least 48 from the threat, compared as squares (2304).
    EXPECT_GE(AILevelWeightedDistanceSq(best, threat), 48 * 48);
    EXPECT_FALSE(sight.see(best, threat)) << best.x << "," << best.z;
    for (int i = 0; i < list.mCount; ++i)
        EXPECT_TRUE(Standable(list.mEntries[i].mPoint));
}

TEST_F(PositionScenario, TheBackOfficesDoorListHoldsItsThreatNodeAt69)
{
    AIPoint door = Waypoint(578, 246).mPoint;
    AIPoint q = door;
    CubeCell& office = *Map().GetCell(kBackOffice);
    ASSERT_GE(office.mThreatCount, 1);
    office.FindDoorPosition(door, q);
    const int8_t at = office.mPositions.FindPoint(office.mThreats[0]->mPoint);
    ASSERT_GE(at, 0);
    EXPECT_DOUBLE_EQ(office.mPositions.mEntries[at].mRating, 6.9);
    // Asked again about the same door the list and its used marks stay.
    ASSERT_TRUE(office.TakePosition(office.mThreats[0]->mPoint));
    const int8_t count = office.mPositions.mCount;
    office.FindDoorPosition(door, q);
    EXPECT_EQ(office.mPositions.mCount, count);
    EXPECT_TRUE(office.IsPositionTaken(office.mThreats[0]->mPoint));
}

TEST_F(PositionScenario, FleesFromTheBackOfficePickTheYardsEscapeWaypointInItsShare)
{
    const AIPoint p = Waypoint(620, 360).mPoint;
    const AIPoint escape = Waypoint(1500, 60).mPoint;
    // The lobby, hall and dock have no escape waypoint and 75 usable cubes or more: they weigh
    // nothing, and the yard's 15 is the whole sum.
    for (int16_t c : {kLobby, kHall, kDock})
        ASSERT_GE(Map().GetCell(c)->mUsableCount, 75) << c;
    SeedRandom(46);
    int yard = 0;
    for (int i = 0; i < 1000; ++i) {
        AIPoint out;
        ASSERT_TRUE(Map().FindFleePosition(p, AIPoint(), &out, 0));
        const int16_t cell = Map().CellOfPoint(out);
        // The searcher stands in the back office, so that cell must not be offered as its own
        // refuge.
        EXPECT_NE(cell, kBackOffice);
        yard += out.IsSame(escape);
        EXPECT_TRUE(Standable(out)) << i;
    }
    // With the yard as the only cell of any weight, the draw has no other outcome, so the count is
    // exact and not a share with a tolerance.
    EXPECT_EQ(yard, 1000);
}

TEST_F(PositionScenario, TheFirstOfficersCellIsNotFledToOnlyWhileItsRecordIsBound)
{
    const AIPoint p = Waypoint(620, 360).mPoint;
    const AIPoint escape = Waypoint(1500, 60).mPoint;
    // The officer stands in the yard, the cell that holds the escape waypoint. Bound, he must keep
    // the yard from being picked; unbound, the same position must have no effect.
    AISightTests::Officer first;
    first.mAlive = 1;
    first.mPosition = Waypoint(1360, 276).mPoint;  // in the yard
    const struct {
        uint8_t bound;
        bool yardPicked;
    } cases[] = {{1, false}, {0, true}};
    for (const auto& c : cases) {
        first.mBound = c.bound;
        sight.officers = {first};
        // Seeding again for each case gives both the same random sequence, so only the bound flag
        // differs between them.
        SeedRandom(7);
        int yard = 0;
        for (int i = 0; i < 200; ++i) {
            // Declared inside the loop, so a point found in an earlier round cannot be counted
            // again when a search finds nothing.
            AIPoint out;
            Map().FindFleePosition(p, AIPoint(), &out, 0);
            yard += out.IsSame(escape);
        }
        EXPECT_EQ(yard > 0, c.yardPicked) << int(c.bound);
    }
}

TEST_F(PositionScenario, PositionsNearAPointAreNeverFartherFromItThanTheSearcher)
{
    AIPoint p = Waypoint(450, 140).mPoint;
    AIPoint q = Waypoint(776, 160).mPoint;
    AIPositionList list(20);
    AIPositionList avoid(20);
    ASSERT_TRUE(Map().FindPosition(p, q, list, 0, 0, &avoid, 400));
    // The searcher's own distance to q is the limit: a position farther from q than p already is
    // would be a step backwards.
    const int64_t pq = AIDistanceSq(p, q);
    for (int i = 0; i < list.mCount; ++i) {
        const AIPoint& s = list.mEntries[i].mPoint;
        EXPECT_LE(AIDistanceSq(s, q), pq);
        EXPECT_TRUE(Standable(s));
    }
}

TEST_F(PositionScenario, TheStandPointNearestTheReferenceWinsWhateverItsDirection)
{
    const AIPoint pos = Waypoint(1360, 276).mPoint;
    for (int d = 0; d < 8; ++d) {
        AIPoint ref = pos;
        // The reference is moved 300 away from pos in direction d, so the nearest stand point
        // should lie on that side. Stand points are not found at exact angles, hence a
        // neighbouring direction is accepted too.
        ref.MoveLevel(AIDirection(d), 300);
        AIPoint out;
        ASSERT_TRUE(Map().FindStandPoint(ref, pos, &out, 36, 0, 1)) << d;
        AIDirection toward;
        toward.FromPoints(pos, out, nullptr, nullptr);
        EXPECT_TRUE(toward.IsSameOrAdjacent(AIDirection(d))) << d << " gave " << int(toward);
        EXPECT_TRUE(Standable(out));
    }
}

TEST_F(PositionScenario, MarkingSeenPositionsSkipsWhatItMustAndStopsAfterFourFailures)
{
    AIPoint from = World(450, 30, 160);
    const AIPoint near = World(520, 30, 160);
    const AIPoint far = World(1100, 30, 160);
    const AIPoint lobby = World(200, 30, 160);
    const double open = gAIParams.mThreatOpenDoor;
    struct Entry {
        AIPoint point;
        double rating;
        uint8_t used;
    };
    // The first case has three failures, so the near entry after them is still marked. In the
    // second the lobby point makes a fourth and the near entry stays 0. In the last two a single
    // further failure after the three far points would end the walk, so the last case's final 1
    // shows that entries already used, rated 6.8 or rated as an open door are passed over without
    // being counted. In the third, the excepted point leaves even the near entry rated 1 unmarked.
    const struct {
        std::vector<Entry> entries;
        AIPoint except;
        std::vector<uint8_t> used;
    } cases[] = {
        {{{far, 1, 0}, {far, 1, 0}, {far, 1, 0}, {near, 1, 0}}, AIPoint(), {0, 0, 0, 1}},
        {{{far, 1, 0}, {far, 1, 0}, {lobby, 1, 0}, {far, 1, 0}, {near, 1, 0}}, AIPoint(), {0, 0, 0, 0, 0}},
        {{{far, 1, 0}, {far, 1, 0}, {far, 1, 0}, {near, 1, 1}, {near, 6.8, 0}, {near, 2, 0}, {near, 1, 0}},
         near,
         {0, 0, 0, 1, 0, 0, 0}},
        {{{far, 1, 0}, {far, 1, 0}, {far, 1, 0}, {near, 1, 1}, {near, 6.8, 0}, {near, open, 0}, {near, 1, 0}},
         AIPoint(),
         {0, 0, 0, 1, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        AIPositionList list(20);
        list.mMode = AIPositionList::kMode_Rating;
        for (size_t i = 0; i < c.entries.size(); ++i) {
            AIPositionCandidate e;
            e.Set(c.entries[i].point, c.entries[i].point, c.entries[i].rating, 0, 0);
            e.mUsed = c.entries[i].used;
            // Entries are written straight into the array to keep the order of the case, which
            // decides where the walk stops; mCount therefore has to be set by hand before
            // MarkSeenFrom.
            list.mEntries[i] = e;
        }
        list.mCount = int8_t(c.entries.size());
        list.MarkSeenFrom(from, 1, c.except);
        std::vector<uint8_t> used;
        for (int i = 0; i < list.mCount; ++i)
            used.push_back(list.mEntries[i].mUsed);
        EXPECT_EQ(used, c.used);
    }
}

TEST_F(PositionScenario, AFiringPositionInTheTargetsCellIsFoundAlongTheNodeRoute)
{
    AIPoint p = Waypoint(450, 140).mPoint;
    AIPoint target = Waypoint(620, 360).mPoint;
    ASSERT_EQ(Map().CellOfPoint(target), kBackOffice);
    // Only positions inside the back office can shoot, leaning right.
    sight.shot = [this](const AIPoint& from, const AIPoint&) {
        return ScriptedSight::Answer{Map().CellOfPoint(from) == kBackOffice, 1, 0};
    };
    // Only both values together refuse the back office: either one alone still lets a position be
    // found there.
    const struct {
        int cleared, checkCleared;
        bool found;
    } cases[] = {{0, 0, true}, {1, 0, true}, {0, 1, true}, {1, 1, false}};
    for (const auto& c : cases) {
        AIPositionList avoid(20);
        AIPoint out;
        // Starting at 9, a value outside the expected 0 and 1, shows up a flag that the search did
        // not write.
        uint8_t nearFlag = 9, flag = 9;
        const bool found = Map().FindFiringPosition(p, target, AIShotArguments{}, &avoid, 400, 0, 0, &out, &nearFlag,
                                                    &flag, c.cleared, c.checkCleared);
        ASSERT_EQ(found, c.found) << c.cleared << " " << c.checkCleared;
        if (!found) {
            // A failed search has to leave the caller with usable results: its own point p and a
            // flag of 0.
            EXPECT_TRUE(out.IsSame(p));
            EXPECT_EQ(flag, 0);
            continue;
        }
        EXPECT_EQ(Map().CellOfPoint(out), kBackOffice);
        EXPECT_TRUE(Standable(out));
        // The 1 is the second value of the scripted answer, carried through from the shot test to
        // the caller.
        EXPECT_EQ(flag, 1);
        EXPECT_LE(nearFlag, 1);
    }
}

}  // namespace
