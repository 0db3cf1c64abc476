// The running game's world: the scene the launch loads, the cell and world queries of the game's
// services, and the solid member moving a door leaf of the demo map.

#include <gtest/gtest.h>

#include "engine/DirFileManager.h"
#include "engine/FileManager.h"
#include "engine/Stream.h"
#include "game/GameAppFixture.h"
#include "game/EntityServices.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "game/tables/ParamList.h"
#include "objects/EntityRecord.h"
#include "objects/Server.h"
#include "objects/SkinProperty.h"
#include "objects/ServerTestEntities.h"
#include "objects/SolidProperty.h"
#include "world/DynamicSolid.h"
#include "world/Scene.h"
#include "world/WorldSolid.h"

namespace {

// The front door's leaf is the scene's second solid: solid number 2.
constexpr uint32_t kFrontDoorSolid = 2;

// Starts the game on the demo's office map for each test. The test classes and the demo sources
// are set up before the launch, which needs them to load the map.
class GameWorld : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        RegisterServerTestClasses();
        UseDemoSources();
        LaunchMap("office");
        ASSERT_NE(app->mServer, nullptr);
        ASSERT_NE(app->mScene, 0u);
        // mScene is a handle, with 0 for no scene; the world's cells, portals and solids are
        // reached through the pointer looked up here.
        world = app->GetSceneWorld(app->mScene);
        ASSERT_NE(world, nullptr);
    }

    WorldSolid* world = nullptr;
};

TEST_F(GameWorld, TheLaunchLoadsTheMapsSceneAndTheStopReleasesIt)
{
    // Taken before the stop, because mScene is 0 afterwards and could no longer lead to the scene.
    // The object itself survives the release and can still say that it is unloaded.
    Scene* scene = app->GetScene(app->mScene);
    EXPECT_EQ(app->mWorld, scene);
    EXPECT_EQ(scene->GetLockCount(), 1);
    EXPECT_TRUE(scene->IsLoaded());
    EXPECT_EQ(world->GetCellCount(), 13);
    app->StopGame();
    EXPECT_EQ(app->mScene, 0u);
    EXPECT_FALSE(scene->IsLoaded());
}

TEST_F(GameWorld, CellLookupsFindTheCellEntityOfTheRoom)
{
    // The map has a cell entity for each of its rooms; the hall is the world's second cell.
    GameEntity* hall = FindEntity("cell", "hall");
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(PointInCell({776, 64, 160}), hall);
    EXPECT_EQ(PointInCell({192, 64, 160}), FindEntity("cell", "lobby"));
    // This point lies in no room: x 388 is short of the hall, whose bounds start at x 392.
    EXPECT_EQ(PointInCell({388, 64, 40}), nullptr);
    EXPECT_EQ(app->mServer->FindCellByScene(world->GetCell(2)), hall);

    Vector3 min, max;
    ASSERT_TRUE(GetSceneNodeBounds(2, &min, &max));
    EXPECT_FLOAT_EQ(min.x, 392.0f);
    EXPECT_FLOAT_EQ(max.z, 232.0f) << "with the doorways the hall owns";
    // Cells are numbered from 1, so with 13 cells the number 14 is the first that does not exist.
    EXPECT_FALSE(GetSceneNodeBounds(14, &min, &max));
}

TEST_F(GameWorld, ASkinFindsTheCellEntityOfTheRoomItStandsIn)
{
    ParamList params;
    params.Add("classname", "testcell");
    params.Add("handle", "2");
    ASSERT_NE(app->mServer->SpawnEntity(0, 0, params), nullptr);
    SkinProperty figure;
    EXPECT_EQ(figure.GetCellEntity(), nullptr) << "no skin";
    figure.SetSkin("trv_elem", 21);
    const struct {
        Vector3 at;
        int cell;
    } cases[] = {{{776, 16, 160}, 2}, {{192, 16, 160}, 1}, {{388, 16, -4000}, 0}};
    // Each round moves the figure, lets a frame pass and asks for its render object before asking
    // for the cell. The last position is far outside the building and must give null.
    for (const auto& c : cases) {
        figure.PlaceRotated(c.at, {}, {0, 1, 0}, 0.0f);
        ++EngineGlobals::mFrameCounter; // a pose reaches the skin in the next frame
        RenderObject* out[1];
        ASSERT_EQ(figure.GetRenderObject(out, 1), 1);
        GameEntity* expected = c.cell ? app->mServer->FindCellByScene(world->GetCell(c.cell)) : nullptr;
        EXPECT_EQ(figure.GetCellEntity(), expected) << c.cell;
        if (c.cell == 2) {
            // Two nulls would compare equal above, so the hall's entity is also required to exist.
            EXPECT_NE(expected, nullptr);
        }
    }
}

TEST_F(GameWorld, WorldQueriesAnswerFromTheLoadedScene)
{
    float d = 0;
    Vector3 p;
    EXPECT_TRUE(WorldCollide({192, 64, 315}, 10, &d, &p));
    // The distance comes back squared: the wall stands at z 320, 5 away from the point at z 315,
    // and 5 * 5 = 25.
    EXPECT_NEAR(d, 25.0f, 0.01);
    EXPECT_FALSE(WorldCollideSweep({192, 10, 160}, 10, 50, 20, &d, &p));

    TraceResult result;
    result.Clear();
    ASSERT_TRUE(TraceWorldGeometry({192, 64, 160}, {192, 64, 400}, 0xFF, result));
    EXPECT_NEAR(result.mPoint.z, 320.0f, 0.01);
    // The normal points back along the trace, towards the room it started in.
    EXPECT_FLOAT_EQ(result.mNormal.z, -1.0f);
    EXPECT_EQ(result.mHitEntity, nullptr);
    // The result still holds the hit at z 320. A trace reports success only when it finds
    // something nearer, so repeating it without Clear gives false.
    EXPECT_FALSE(TraceWorldGeometry({192, 64, 160}, {192, 64, 400}, 0xFF, result)) << "not nearer";

    uint32_t a = 0, b = 0;
    FindPortalsAt({388, 48, 160}, &a, &b);
    ASSERT_NE(a, 0u);
    ChangePortalOpenCount(a, -1);
    ChangePortalOpenCount(a, -1);
    // The count stops at 0 however often the portal is closed. If it could go negative, the single
    // opening below might not bring it to 1.
    EXPECT_EQ(world->GetPortal(a)->mOpenCount, 0);
    ChangePortalOpenCount(a, 1);
    EXPECT_EQ(world->GetPortal(a)->mOpenCount, 1);
}

TEST_F(GameWorld, TheSolidMemberMovesItsLeafAndTiesItToTheDoorway)
{
    SolidProperty member;
    member.SetHandle(kFrontDoorSolid);
    DynamicSolid* leaf = member.GetSolid();
    ASSERT_NE(leaf, nullptr);
    Vector3 origin;
    member.GetPosition(&origin);
    EXPECT_FLOAT_EQ(origin.x, 388.0f);

    // Slid by 48 towards -z without turning (an angle below 0.0001 is no turn).
    const Vector3 moved{origin.x, origin.y, origin.z - 48};
    // Place takes the new position, a reference point, an axis and an angle. Without a turn the
    // leaf shifts by the difference of the two points, here -48 in z.
    member.Place(moved, origin, {0, 1, 0}, 0.00005f);
    Vector3 min, max;
    ASSERT_TRUE(member.GetBounds(&min, &max));
    EXPECT_NEAR((min.z + max.z) * 0.5f, origin.z - 48, 0.01);
    EXPECT_FLOAT_EQ(leaf->GetTransform().m[0], 1.0f);
    const Transform placed = leaf->GetTransform();
    member.Place(moved, origin, {0, 1, 0}, 0.00005f);
    // The transform is worked out afresh from the arguments instead of being added to the last
    // one; otherwise the second call would have moved the leaf to -96.
    EXPECT_EQ(leaf->GetTransform().m[11], placed.m[11]);

    // A quarter turn about the hinge.
    const Vector3 hinge{origin.x, origin.y, origin.z - 24};
    member.Place(origin, hinge, {0, 1, 0}, 1.5707964f);
    ASSERT_TRUE(member.GetBounds(&min, &max));
    // Closed, the leaf is thin along x; turned by 90 degrees its width lies along x, hence the
    // extent of more than 40.
    EXPECT_GT(max.x - min.x, 40.0f);

    TraceResult result;
    result.Clear();
    // Closes the leaf again, so that it stands across the doorway for the trace below.
    member.Place(origin, origin, {0, 1, 0}, 0);
    member.TraceSegment({192, 48, 160}, {776, 48, 160}, 0xFF, result);
    // The leaf is centred on x 388 and the trace comes from the lobby side, so it meets the near
    // face 2 units earlier.
    EXPECT_NEAR(result.mPoint.x, 386.0f, 0.01);

    RenderObject* objects[2] = {};
    EXPECT_EQ(member.GetSceneObject(objects, 2), 1);
    EXPECT_EQ(objects[0], leaf);
    // The second argument is the room in the array; with none, nothing is written and the count is
    // 0.
    EXPECT_EQ(member.GetSceneObject(objects, 0), 0);

    uint32_t a = 0, b = 0;
    FindPortalsAt({388, 48, 160}, &a, &b);
    // Tying the leaf to the cells on both sides of the doorway clears both flags for automatic
    // placement, so a later Place does not work out its cells anew.
    member.ConnectCells(a, b);
    ASSERT_EQ(leaf->GetCellCount(), 2);
    EXPECT_EQ(leaf->mFlags & (kRenderObject_PlaceAtCentre | kRenderObject_PlaceByFlood), 0u);
    member.Place(moved, origin, {0, 1, 0}, 0);
    EXPECT_EQ(leaf->GetCellCount(), 2) << "the doorway's cells are kept";
    member.SetCollisionMode(2);
    // Collision mode 2 turns automatic placement back on, by flood and not by centre.
    EXPECT_EQ(leaf->mFlags & (kRenderObject_PlaceAtCentre | kRenderObject_PlaceByFlood), kRenderObject_PlaceByFlood);
}

// A member with solid number 0 saves only its 4-byte number. Otherwise 48 bytes of transform
// follow, which makes 52.
TEST_F(GameWorld, TheSolidMemberSavesItsNumberAndTransform)
{
    const struct {
        uint32_t number;
        uint32_t bytes;
    } cases[] = {{0, 4}, {kFrontDoorSolid, 52}};
    for (const auto& c : cases) {
        SolidProperty member;
        member.SetHandle(c.number);
        if (c.number)
            member.Place({388, 48, 100}, {388, 48, 160}, {0, 1, 0}, 0);
        MemoryStream stream;
        stream.SetBuffer(nullptr, 64, true, kStreamMode_ReadWrite);
        ASSERT_EQ(member.Save(&stream), 1);
        EXPECT_EQ(stream.Tell(), c.bytes);
        char text[16];
        member.ToString(text, sizeof text);
        EXPECT_EQ(std::string(text), std::to_string(c.number));

        // The leaf is moved back after saving, so that the offset found after loading can only
        // come from the stream.
        if (c.number)
            member.Place({388, 48, 160}, {388, 48, 160}, {0, 1, 0}, 0);
        stream.Seek(0);
        SolidProperty loaded;
        ASSERT_EQ(loaded.Load(&stream), 1);
        EXPECT_EQ(loaded.GetHandle(), c.number);
        if (c.number) {
            // Both members refer to the same solid, so the first one sees what the second loaded:
            // 100 - 160 = -60 in z.
            EXPECT_NEAR(member.GetSolid()->GetTransform().m[11], -60.0f, 0.01);
        }
    }
    // A transform cut short is a failed load.
    MemoryStream shortStream;
    // Starts with solid number 2, low byte first, so that a transform is expected; only 6 of its
    // 48 bytes follow.
    uint8_t bytes[10] = {2, 0, 0, 0, 1, 2, 3, 4, 5, 6};
    shortStream.SetBuffer(bytes, sizeof bytes, false, kStreamMode_Read);
    SolidProperty broken;
    EXPECT_EQ(broken.Load(&shortStream), 0);
}

} // namespace
