// World traces, rooms, loud acts, sight and push-outs in the demo map "office" of a running game,
// with the test actors standing in it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "characters/Char.h"
#include "engine/DirFileManager.h"
#include "engine/FileManager.h"
#include "entities/TestActorClasses.h"
#include "game/EntityServices.h"
#include "game/GameAppFixture.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "game/tables/ParamList.h"
#include "objects/CollisionPass.h"
#include "objects/EntityRecord.h"
#include "objects/Server.h"
#include "objects/ServerTestEntities.h"
#include "world/WorldSolid.h"

namespace {

// The centre serves as a point surely inside the room, for traces and for finding the room's cell.
struct Room {
    const char* name;
    Vector3 centre;
};
const Room kLobby{"lobby", {192, 64, 160}};
const Room kHall{"hall", {776, 64, 160}};
const Room kOffice{"backoffice", {584, 64, 392}};
const Room kDock{"dock", {972, 80, 392}};
const Room kYard{"yard", {1360, 64, 276}};

// Traces with this mask stop at walls but pass through actors and door leaves, which need bits of
// their own.
constexpr uint32_t kWorldMask = 0x10000 | 0xFF;
constexpr uint32_t kActorMask = 0x100000;

class DemoMapTraces : public GameAppFixture {
protected:
    // The demo sources must be in place before the map is launched from them. A fatal failure here
    // keeps the test body from running, so the tests can rely on a server and a scene.
    void SetUp() override
    {
        GameAppFixture::SetUp();
        RegisterServerTestClasses();
        RegisterTestActors();
        UseDemoSources();
        LaunchMap("office");
        ASSERT_NE(app->mServer, nullptr);
        ASSERT_NE(app->mScene, 0u);
    }

    int CellAt(const Vector3& p) { return app->FindSceneCell(app->mScene, p); }

    // Entities are created from "key=value" strings, so the position and radius are passed as
    // text. The null ends the argument list.
    TestActor* Actor(const char* name, const Vector3& at, float radius = 10.0f)
    {
        char origin[96], r[32];
        std::snprintf(origin, sizeof origin, "Origin=%g %g %g", at.x, at.y, at.z);
        std::snprintf(r, sizeof r, "BoundRadius=%g", radius);
        const std::string target = std::string("TargetName=") + name;
        return static_cast<TestActor*>(CreateEntityArgs("testactor", target.c_str(), origin, r, nullptr));
    }

    // A further cell entity of the room (the map's own come first).
    GameEntity* Cell(const Room& room, int atmosphere)
    {
        // Scene cells are numbered one higher than cell_index, so scene cell 1 becomes cell_index
        // 0.
        const std::string index = "cell_index=" + std::to_string(CellAt(room.centre) - 1);
        const std::string air = "Atmosphere=" + std::to_string(atmosphere);
        return CreateEntityArgs("cell", index.c_str(), air.c_str(), nullptr);
    }
};

TEST_F(DemoMapTraces, TracesStopAtWallsAndPassDoorways)
{
    // The traces that hit run straight along x, so one coordinate is enough to check them; hitX is
    // ignored where hits is false.
    struct {
        const char* what;
        Vector3 start, end;
        bool hits;
        float hitX;
    } cases[] = {
        {"lobby into its east wall beside the doorway", {192, 48, 60}, {600, 48, 60}, true, 384.0f},
        {"lobby through the doorway into the hall", {192, 48, 160}, {776, 48, 160}, false, 0.0f},
        {"hall through the doorway into the back office", {584, 48, 160}, {584, 48, 392}, false, 0.0f},
        {"back office into the dock wall", {584, 48, 300}, {972, 48, 300}, true, 776.0f},
        {"dock through its doorway into the yard", {972, 48, 440}, {1360, 48, 440}, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TraceResult r = WorldTrace(c.start, c.end, nullptr, kWorldMask, 0);
        EXPECT_EQ(r.mDistance < kTraceNoHit, c.hits) << r.mDistance;
        // Walls belong to no entity, so a hit with a null entity is still a hit; the distance
        // tells the two apart.
        EXPECT_EQ(r.mHitEntity, nullptr);
        if (c.hits) {
            EXPECT_NEAR(r.mPoint.x, c.hitX, 0.01);
            // mDistance is the square of the length: from x 192 to the wall at 384 it is 192 * 192
            // = 36864.
            EXPECT_NEAR(r.mDistance, (c.hitX - c.start.x) * (c.hitX - c.start.x), 1.0);
            // The normal points back towards the start of the trace.
            EXPECT_FLOAT_EQ(r.mNormal.x, -1.0f);
            EXPECT_EQ(r.mInside, 0);
        }
    }
}

TEST_F(DemoMapTraces, TheMaskChoosesWallsActorsOrBoth)
{
    // An actor in the hall behind the lobby's east wall.
    TestActor* behind = Actor("behind", {600, 48, 60});
    ASSERT_NE(behind, nullptr);
    const Vector3 start{192, 48, 60}, end{800, 48, 60};
    struct {
        uint32_t mask;
        bool wall;
        // With both masks the wall at x 384 comes before the actor in the hall, so the nearest hit
        // decides and not the order of the bits.
        bool actor;
    } cases[] = {{kWorldMask, true, false}, {kActorMask, false, true}, {kWorldMask | kActorMask, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        const TraceResult r = WorldTrace(start, end, nullptr, c.mask, 0);
        EXPECT_EQ(r.mHitEntity, c.actor ? behind : nullptr);
        if (c.wall) {
            EXPECT_NEAR(r.mPoint.x, 384.0f, 0.01);
        }
        if (c.actor) {
            // The trace meets the actor's bounding sphere and not its centre: 600 less the radius
            // of 10.
            EXPECT_NEAR(r.mPoint.x, 590.0f, 0.01);
        }
    }
    // In front of the wall the actor is the nearer hit; ignored, the wall is.
    TestActor* front = Actor("front", {300, 48, 60});
    EXPECT_EQ(WorldTrace(start, end, nullptr, kWorldMask | kActorMask, 0).mHitEntity, front);
    const TraceResult past = WorldTrace(start, end, front, kWorldMask | kActorMask, 0);
    EXPECT_EQ(past.mHitEntity, nullptr);
    EXPECT_NEAR(past.mPoint.x, 384.0f, 0.01);
}

TEST_F(DemoMapTraces, ADoorLeafBlocksItsDoorwayWhileShutOnly)
{
    // The front door's leaf is the scene's second solid; the map's locked front door carries it.
    auto* door = AsActor(FindEntity(nullptr, "front_door"));
    ASSERT_NE(door, nullptr);
    // The leaf can only block a trace as a solid, so this is checked before the traces that depend
    // on it.
    ASSERT_EQ(door->mRender.Get(), actor::kRender_Solid);
    const Vector3 start{192, 48, 160}, end{776, 48, 160};
    // The extra bit makes door leaves count; without it, the shut door does not stop the trace.
    constexpr uint32_t kMask = kWorldMask | 0x200000;

    const TraceResult shut = WorldTrace(start, end, nullptr, kMask, 0);
    EXPECT_EQ(shut.mHitEntity, door);
    // The leaf's face is 2 units in front of its position at x 388.
    EXPECT_NEAR(shut.mPoint.x, 386.0f, 0.01);
    EXPECT_EQ(WorldTrace(start, end, nullptr, kWorldMask, 0).mDistance, kTraceNoHit) << "walls only";
    EXPECT_EQ(WorldTrace(start, end, door, kMask, 0).mDistance, kTraceNoHit) << "the door ignored";

    // Slid up out of the doorway it lets the trace through; back down it blocks again.
    door->SetPosition({388, 248, 160});
    EXPECT_EQ(WorldTrace(start, end, nullptr, kMask, 0).mDistance, kTraceNoHit);
    door->SetPosition({388, 48, 160});
    EXPECT_EQ(WorldTrace(start, end, nullptr, kMask, 0).mHitEntity, door);
}

TEST_F(DemoMapTraces, AStartInsideAWallReportsInside)
{
    // x 388 lies within the wall whose lobby face is at 384, and the trace runs lengthwise inside
    // it. The result is then the start point with a zero normal, so mInside must be checked before
    // the normal is used.
    const Vector3 start{388, 48, 60};
    const TraceResult r = WorldTrace(start, {388, 48, 300}, nullptr, kWorldMask, 0);
    EXPECT_EQ(r.mInside, 1);
    EXPECT_EQ(r.mPoint.x, start.x);
    EXPECT_EQ(r.mPoint.z, start.z);
    EXPECT_EQ(r.mNormal.x, 0.0f);
    EXPECT_EQ(r.mNormal.y, 0.0f);
    EXPECT_EQ(r.mNormal.z, 0.0f);
}

TEST_F(DemoMapTraces, EachSideOfEveryDoorwayIsItsOwnRoom)
{
    // Each pair of side points lies a short way to either side of one doorway, for example x 370
    // and 405 around the wall at 384.
    struct {
        const char* doorway;
        const Room& a;
        Vector3 sideA;
        const Room& b;
        Vector3 sideB;
    } doorways[] = {
        {"lobby_hall", kLobby, {370, 48, 160}, kHall, {405, 48, 160}},
        {"hall_office", kHall, {584, 48, 215}, kOffice, {584, 48, 240}},
        {"office_dock", kOffice, {765, 48, 392}, kDock, {795, 48, 392}},
        {"hall_dock", kHall, {1000, 48, 215}, kDock, {1000, 48, 240}},
        {"dock_yard", kDock, {1150, 48, 440}, kYard, {1180, 48, 440}},
    };
    const Room* rooms[] = {&kLobby, &kHall, &kOffice, &kDock, &kYard};
    // PointInCell returns an entity and not a cell number, so each room is given a cell entity
    // before the lookups.
    for (const Room* room : rooms)
        ASSERT_NE(Cell(*room, 0), nullptr) << room->name;
    for (const auto& d : doorways) {
        SCOPED_TRACE(d.doorway);
        // The expected entity is looked up from the room's centre, so it does not matter which of
        // a room's cell entities answers.
        GameEntity* a = PointInCell(d.a.centre);
        GameEntity* b = PointInCell(d.b.centre);
        ASSERT_TRUE(a && b);
        EXPECT_NE(a, b);
        EXPECT_EQ(PointInCell(d.sideA), a);
        EXPECT_EQ(PointInCell(d.sideB), b);
    }
    EXPECT_EQ(PointInCell({-100, 48, 160}), nullptr);
}

TEST_F(DemoMapTraces, ALoudActSetsOffEveryoneOnlyInAnExplosiveRoom)
{
    // Atmosphere 0 leaves the lobby calm and 1 makes the dock explosive.
    Cell(kLobby, 0);
    Cell(kDock, 1);
    std::vector<Char*> officers, suspects;
    for (int id : {8, 9})
        officers.push_back(AsChar(
            CreateEntityArgs(Char::kOfficerClassName, ("Position=" + std::to_string(id)).c_str(), "Type=1", nullptr)));
    for (int id : {20, 21, 22})
        suspects.push_back(AsChar(CreateEntityArgs("BG1", ("Position=" + std::to_string(id)).c_str(), "Type=3", nullptr)));

    // The check takes a point and goes by the room around it: in the calm lobby nobody is hurt.
    ExplosiveAtmosphereCheck(kLobby.centre);
    for (Char* c : officers)
        EXPECT_EQ(c->mHealth.Get(), 100);

    // Debug flag bit 0 keeps every atmosphere calm.
    SetDebugFlagWord(1);
    ExplosiveAtmosphereCheck(kDock.centre);
    EXPECT_EQ(officers[0]->mHealth.Get(), 100);
    // The flag word is global state and must be cleared, or the next check would stay calm too.
    SetDebugFlagWord(0);

    ExplosiveAtmosphereCheck(kDock.centre);
    // The blast leaves officers alive at 15 but takes suspects to 0.
    for (Char* c : officers)
        EXPECT_EQ(c->mHealth.Get(), 15);
    for (Char* c : suspects)
        EXPECT_EQ(c->mHealth.Get(), 0);
}

TEST_F(DemoMapTraces, SightIsBlockedByWallsButNotByDoorways)
{
    TestActor* viewer = Actor("viewer", kLobby.centre);
    // In the hall, on the straight line at z 160 that runs through the doorway.
    TestActor* throughDoor = Actor("door", {700, 64, 160});
    TestActor* behindWall = Actor("wall", kOffice.centre);
    ASSERT_TRUE(viewer && throughDoor && behindWall);
    std::vector<actor*> seen;
    // The mask lacks the door bit, so the shut front door in that doorway does not block the view;
    // the walls before the back office do.
    SightIterator it(kLobby.centre, viewer, kWorldMask | kActorMask);
    while (actor* a = it.NextActorInSight())
        if (a->IsKindOf("testactor"))  // not the map's own doors and triggers
            seen.push_back(a);
    EXPECT_EQ(seen, (std::vector<actor*>{throughDoor}));
}

TEST_F(DemoMapTraces, PushOutsMoveShapesClearOfTheWalls)
{
    Vector3 result;
    // 4 units from the lobby's south wall at z 0.
    EXPECT_EQ(PushCylinderOutOfWorld({192, 48, 4}, 10, 20, 20, &result), 1);
    EXPECT_NEAR(result.z, 10.001f, 0.01);
    // The opposite wall is at z 320, so the sphere's centre moves back from 316 to just under 310.
    EXPECT_EQ(PushSphereOutOfWorld({192, 64, 316}, 10, &result), 1);
    EXPECT_NEAR(result.z, 310.0f - 0.001f, 0.01);
    EXPECT_EQ(PushCylinderOutOfWorld(kLobby.centre, 10, 20, 20, &result), 0);
}

TEST_F(DemoMapTraces, AFallAgainstAWallTurnsIntoTheRoom)
{
    // Facing the lobby's south wall 12 units away: the body needs 17.5.
    auto* c = static_cast<TestFallingChar*>(
        CreateEntityArgs("testfallingchar", "Origin=192 48 12", "BoundRadius=5", nullptr));
    ASSERT_NE(c, nullptr);
    // A heading of pi looks towards negative z, straight at the wall; 0 looks into the room.
    c->mCharHeading = 3.1415927f;
    const Vector3 start{192, 48, 12};
    // Starts at a value other than the expected 0, so the check below shows that the function
    // wrote it.
    float pitch = 1.0f;
    const float heading = FindFallDirection(c, start, 5.0f, 20.0f, 20.0f, &pitch);
    // The first heading round from the wall along which the body slides clear by less than 2.
    EXPECT_GT(std::fabs(std::remainder(heading - 3.1415927f, 6.2831855f)), 1.0f) << heading;
    // remainder folds the difference into the range from -pi to pi, so a turn to either side
    // passes, as long as it is between 1 and 1.6 radians, about 57 to 92 degrees.
    EXPECT_LT(std::fabs(std::remainder(heading - 3.1415927f, 6.2831855f)), 1.6f) << heading;
    EXPECT_FLOAT_EQ(pitch, 0.0f);

    // Facing into the room the own heading is free.
    c->mCharHeading = 0.0f;
    EXPECT_NEAR(FindFallDirection(c, start, 5.0f, 20.0f, 20.0f, &pitch), 0.0f, 1e-4);
}

}  // namespace
