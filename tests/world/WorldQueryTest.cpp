// The queries of solids, cells, portals, render objects and scene lights on a small compiled
// scene: two rooms joined by a doorway, with a door leaf and a hidden box.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/tables/ParamList.h"
#include "tools/lib/SceneCompiler.h"
#include "world/DynamicSolid.h"
#include "world/RenderObject.h"
#include "world/Scene.h"
#include "world/SceneLight.h"
#include "world/WorldFixture.h"
#include "world/WorldSolid.h"

namespace {

// Room a ends at x 100 and room b starts at 108, so the wall between them is 8 thick. The doorway
// through it is centred on z 50, 20 wide and 60 high, which puts its middle at (104, 30, 50). The
// leaf becomes solid 1 and the ghost solid 2, after the world at 0.
constexpr const char* kMap = R"(
cell a   0 0 0  100 100 100  floor=f wall=w ceiling=c
cell b 108 0 0  200 100 100  floor=f wall=w ceiling=c
doorway ab a b 50 20 60
mirror glass a -z 40 60 20 60
solid leaf   101 0 40 107 60 60 texture=door
solid ghost  150 0 40 170 20 60 texture=door hidden
entity worldspawn
end
)";

// A render object whose bounds are whatever the test sets.
class Probe : public RenderObject {
public:
    Probe() : RenderObject("probe") {}
    const char* TypeName() const override { return "probe"; }
    void Render(Frustum*, RenderObject**, int) override {}
    // Setting box alone changes nothing until this runs. PlaceInCells brings the bounds up to date
    // itself; before TraceBounds the test has to call this.
    void UpdateBounds() override { mBounds = box; }
    BBox box;
};

// Compiles the small map, writes it to a file and loads it through the engine, so the queries run
// on data that has been through the whole path. A failed assertion in SetUp keeps the test body
// from running.
class WorldQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SceneData data;
        std::string error;
        ASSERT_TRUE(CompileScene(kMap, data, error)) << error;
        mWorld.WriteScene("small", WriteScene(data));
        mScene = mWorld.Load("small");
        mSolid = mScene->GetWorldSolid();
        ASSERT_NE(mSolid, nullptr);
    }

    // Makes a light from the keys a map entity would have and adds it to the scene. Keys left out
    // take their defaults.
    SceneLight* Light(std::initializer_list<std::pair<const char*, const char*>> keys)
    {
        ParamList params;
        for (const auto& [k, v] : keys)
            params.Add(k, v);
        SceneLight* light = SceneLight::CreateFromEntity(mScene, params);
        mScene->AddLight(light);
        return light;
    }

    // The scene and solid pointers below come from this world and are valid only as long as it is.
    WorldFixture mWorld;
    Scene* mScene = nullptr;
    WorldSolid* mSolid = nullptr;
};

TEST_F(WorldQueryTest, TracesAndLeavesAtTheirEdges)
{
    SolidHit hit;
    // The start is under the floor, in solid matter. The hit is at distance 0, and as no face was
    // crossed the normal stays zero. Passing kAbsentValue sets no limit on the distance, and it is
    // also what sqDist holds after a miss.
    mSolid->TraceLine(hit, {50, 50, -20}, {50, 50, 50}, kAbsentValue, 0xFF);
    EXPECT_EQ(hit.sqDist, 0.0f);
    EXPECT_EQ(hit.startInside, 1u);
    EXPECT_EQ(hit.normal.x, 0.0f);
    EXPECT_EQ(hit.normal.y, 0.0f);
    EXPECT_EQ(hit.normal.z, 0.0f);

    // Within 0.01 behind a plane counts as in front of it.
    EXPECT_STREQ(mSolid->FindCellAt({50, -0.005f, 50})->mName, "a");
    EXPECT_EQ(mSolid->FindCellAt({50, -0.02f, 50}), nullptr);
    int index = -1;
    EXPECT_NE(mSolid->FindCellAt({150, 50, 50}, &index), nullptr);
    // This index counts from 0, so room b is 1 here, while GetCell knows it as 2.
    EXPECT_EQ(index, 1);

    // A segment within 0.01 of a splitting plane is traced through both sides: along the floor
    // it reaches the solid below at once; 0.02 above it stays in the room.
    mSolid->TraceLine(hit, {10, 0.005f, 50}, {90, 0.005f, 50}, kAbsentValue, 0xFF);
    EXPECT_EQ(hit.sqDist, 0.0f);
    mSolid->TraceLine(hit, {10, 0.02f, 50}, {90, 0.02f, 50}, kAbsentValue, 0xFF);
    EXPECT_EQ(hit.sqDist, kAbsentValue);
}

// A beam across room a, 40 above its floor: part of the world, drawn with its own texture.
constexpr const char* kBeamMap = R"(
cell a   0 0 0  100 100 100  floor=f wall=w ceiling=none
cell b 108 0 0  200 100 100  floor=f wall=w ceiling=c
doorway ab a b 50 20 60
block beam a  40 40 0  60 50 100  texture=beam_wood
entity worldspawn
end
)";

// The beam is compiled into the world solid rather than becoming a solid of its own, so its faces
// are looked for in solid 0.
TEST(WorldBlocks, AStaticBlockIsSolidWorldWithItsOwnFaces)
{
    SceneData data;
    std::string error;
    ASSERT_TRUE(CompileScene(kBeamMap, data, error)) << error;
    int beamFaces = 0;
    for (const ScenePolygonData& polygon : data.solids[0].polygons)
        beamFaces += polygon.texture == "beam_wood";
    // Its two sides, its top and its underside (in pieces where the tree cuts them); its ends lie
    // on the room's walls.
    EXPECT_GE(beamFaces, 4);
    WorldFixture world;
    world.WriteScene("beam", WriteScene(data));
    Scene* scene = world.Load("beam");
    WorldSolid* solid = scene->GetWorldSolid();
    ASSERT_NE(solid, nullptr);

    // Both sides are met after 30 units: from x 10 to 40 and from 90 back to 60. The hit holds the
    // squared distance, hence the root below.
    const struct {
        Vector3 from, to;
        float hitX;  // where the segment stops, 0 when it passes
    } traces[] = {
        {{10, 45, 50}, {90, 45, 50}, 40.0f},  // into its side
        {{90, 45, 50}, {10, 45, 50}, 60.0f},  // from the other side
        {{10, 20, 50}, {90, 20, 50}, 0.0f},   // under it
        {{10, 70, 50}, {90, 70, 50}, 0.0f},   // over it
    };
    for (const auto& t : traces) {
        SolidHit hit;
        solid->TraceLine(hit, t.from, t.to, kAbsentValue, 0xFF);
        if (t.hitX == 0.0f) {
            EXPECT_EQ(hit.sqDist, kAbsentValue) << t.from.y;
        } else {
            EXPECT_NEAR(std::sqrt(hit.sqDist), std::fabs(t.hitX - t.from.x), 0.01f) << t.from.x;
        }
    }
    // A beam over a room without a ceiling still has an underside.
    SolidHit up;
    // Going up from y 20, the underside at 40 is 20 away.
    solid->TraceLine(up, {50, 20, 50}, {50, 90, 50}, kAbsentValue, 0xFF);
    EXPECT_NEAR(std::sqrt(up.sqDist), 20.0f, 0.01f);
    // A point inside the beam is in no cell, while points below, above and beside it all still
    // belong to room a.
    EXPECT_EQ(solid->FindCellAt({50, 45, 50}), nullptr);
    for (const Vector3& beside : {Vector3{50, 20, 50}, Vector3{50, 70, 50}, Vector3{20, 45, 50}})
        EXPECT_STREQ(solid->FindCellAt(beside)->mName, "a") << beside.x << " " << beside.y;
}

TEST(WorldBlocks, BlocksOutsideTheirRoomOrInADoorwayAreRefused)
{
    // In order: the box reaches z 120 in a room that ends at 100, the room is unknown, the box has
    // no width in x, and the setting does not exist for blocks.
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"block beam a 40 40 0 60 50 120", "line 5: block 'beam' is not inside room 'a'"},
        {"block beam c 40 40 0 60 50 100", "line 5: a block needs a name, a known room and a box with positive sizes"},
        {"block beam a 40 40 0 40 50 100", "line 5: a block needs a name, a known room and a box with positive sizes"},
        {"block beam a 40 40 0 60 50 100 hidden", "line 5: unknown block setting 'hidden'"},
    };
    for (const auto& c : cases) {
        const std::string map = std::string("\ncell a 0 0 0 100 100 100 floor=f wall=w ceiling=c\n"
                                            "cell b 108 0 0 200 100 100 floor=f wall=w ceiling=c\n"
                                            "doorway ab a b 50 20 60\n") +
                                c.line + "\n";
        SceneData data;
        std::string error;
        EXPECT_FALSE(CompileScene(map, data, error)) << c.line;
        EXPECT_EQ(error, c.error) << c.line;
    }
}

TEST_F(WorldQueryTest, SpheresJustBehindAWallTouchItAndHiddenPolygonsAreNotThere)
{
    float d = -1;
    Vector3 p;
    // The centre is 0.005 behind the wall, within the tolerance of 0.01. The distance comes out as
    // 0 and the point lies on the wall itself.
    ASSERT_TRUE(mSolid->SphereTest({70, 50, -0.005f}, 5, &d, &p));
    EXPECT_EQ(d, 0.0f);
    EXPECT_FLOAT_EQ(p.z, 0.0f);

    auto* ghost = static_cast<DynamicSolid*>(mScene->GetSolid(2));
    EXPECT_TRUE(ghost->GetPolygon(0).flags & kPolygon_NoCollision);
    // The centre is 2 from the face at z 40 and the radius is 4, so a polygon that collides would
    // be touched.
    EXPECT_FALSE(ghost->SphereTest({160, 10, 38}, 4, &d, &p)) << "no polygon answers, the centre is outside";
    EXPECT_TRUE(ghost->SphereTest({160, 10, 50}, 4, &d, &p)) << "inside the closed volume";
    EXPECT_EQ(d, 0.0f);
    // A trace whose box hit lies beyond the best distance so far is not traced.
    SolidHit hit;
    // The limit is a squared distance: the box is met at x 150, 30 units on, and 900 is more than
    // 100. Without a limit the same line does hit, so hiding a solid does not take it out of line
    // traces.
    ghost->TraceLine(hit, {120, 10, 50}, {190, 10, 50}, 100.0f, 0xFF);
    EXPECT_EQ(hit.sqDist, kAbsentValue);
    ghost->TraceLine(hit, {120, 10, 50}, {190, 10, 50}, kAbsentValue, 0xFF);
    EXPECT_NEAR(hit.point.x, 150.0f, 0.01);
}

TEST_F(WorldQueryTest, PortalsOpenAndCloseByCountAndMirrorsPairWithNothing)
{
    uint32_t a = 0, b = 0;
    // Gives the ids of both directions of the doorway, or 0 where there is none.
    mSolid->FindPortalAt({104, 30, 50}, &a, &b);
    ASSERT_NE(a, 0u);
    Portal* portal = mSolid->GetPortal(a);
    // Closing more often than opening does not take the count below 0, so the single opening
    // afterwards is enough to bring it to 1.
    portal->AddOpenCount(0);
    portal->AddOpenCount(0);
    EXPECT_EQ(portal->mOpenCount, 0);
    portal->AddOpenCount(1);
    EXPECT_EQ(portal->mOpenCount, 1);
    // The same change made through the engine, by scene handle and portal id. Only the direction b
    // is closed by it.
    mWorld.Engine().AddPortalOpenCount(mWorld.Engine().LoadScene("small", 0), b, 0);
    EXPECT_EQ(mSolid->GetPortal(b)->mOpenCount, 0);
    // An unknown id and the id 0 both give null, so 0 can stand for no portal.
    EXPECT_EQ(mSolid->GetPortal(0x00010009), nullptr);
    EXPECT_EQ(mSolid->GetPortal(0), nullptr);

    // The middle of the mirror, which spans x 40 to 60 and y 20 to 60 on the wall at z 0.
    mSolid->FindPortalAt({50, 40, 0}, &a, &b);
    EXPECT_EQ(a, 0u) << "the mirror has no other side";
    WorldCell other(0, nullptr);
    // Cells count from 1, which leaves 0 to say that a cell is not part of this solid. Numbers
    // outside the range give null.
    EXPECT_EQ(mSolid->GetCellIndex(&other), 0);
    EXPECT_EQ(mSolid->GetCellIndex(mSolid->GetCell(2)), 2);
    EXPECT_EQ(mSolid->GetCell(0), nullptr);
    EXPECT_EQ(mSolid->GetCell(14), nullptr);
}

TEST_F(WorldQueryTest, RenderObjectsArePlacedByTheirFlags)
{
    Probe probe;
    // Bounds never computed are inside out, with the minimum above the maximum, so they contain
    // nothing.
    EXPECT_EQ(probe.GetBounds().min.x, kAbsentValue);
    EXPECT_EQ(probe.GetBounds().max.x, -kAbsentValue);
    EXPECT_EQ(probe.GetCellCount(), 0);

    // The second box runs from x 95 to 112, through the doorway and past the wall on both sides,
    // so it lands in both rooms. The last one has its centre at x -50, outside the building.
    const struct {
        const char* name;
        uint32_t placement;
        BBox box;
        int cells;
    } cases[] = {
        {"centre in a", kRenderObject_PlaceAtCentre, {{40, 10, 40}, {60, 30, 60}}, 1},
        {"flood across the doorway", kRenderObject_PlaceByFlood, {{95, 10, 40}, {112, 30, 60}}, 2},
        {"flood inside one room", kRenderObject_PlaceByFlood, {{40, 10, 40}, {60, 30, 60}}, 1},
        {"centre outside every cell", kRenderObject_PlaceAtCentre, {{-60, 10, 40}, {-40, 30, 60}}, 0},
    };
    for (const auto& c : cases) {
        // Both placement flags are cleared before one is set, so each case tries a single way of
        // placing.
        probe.mFlags = (kRenderObject_DefaultFlags & ~(kRenderObject_PlaceAtCentre | kRenderObject_PlaceByFlood)) |
                       c.placement;
        probe.box = c.box;
        probe.PlaceInCells(mScene);
        EXPECT_EQ(probe.GetCellCount(), c.cells) << c.name;
        // Placing again must replace the old cells; if it only added to them, the count would
        // double.
        probe.PlaceInCells(mScene);
        EXPECT_EQ(probe.GetCellCount(), c.cells) << c.name << " placed twice";
    }
    // Flooding from outside every cell keeps where the object was last seen.
    probe.mFlags = kRenderObject_Drawable | kRenderObject_PlaceByFlood;
    probe.box = {{40, 10, 40}, {60, 30, 60}};
    probe.PlaceInCells(mScene);
    probe.box = {{-60, 10, 40}, {-40, 30, 60}};
    probe.PlaceInCells(mScene);
    ASSERT_EQ(probe.GetCellCount(), 1);
    EXPECT_STREQ(probe.GetCellAt(0)->mName, "a");

    // A segment starting inside the bounds hits at distance 0, replacing a farther best.
    float best = 50.0f;
    Vector3 hitPoint;
    probe.box = {{0, 0, 0}, {10, 10, 10}};
    probe.UpdateBounds();
    EXPECT_EQ(probe.TraceBounds({5, 5, 5}, {50, 5, 5}, &hitPoint, &best), 1);
    EXPECT_EQ(best, 0.0f);
    // This line meets the box 20 units on, which does not beat the best of 0, so it is no hit.
    EXPECT_EQ(probe.TraceBounds({-20, 5, 5}, {50, 5, 5}, &hitPoint, &best), 0);
}

TEST_F(WorldQueryTest, LightIntensityFollowsRangeAndCone)
{
    SceneLight* point = Light({{"classname", "light"}, {"origin", "50 50 50"}, {"startrange", "10"}, {"endrange", "20"}});
    // Between the two ranges the intensity is 1 - t * t, with t the share of the way from start to
    // end. At 15, t is 0.5 and the result 0.75; at 19.9, t is 0.99 and the result 0.0199. Past the
    // end the point is not reached.
    const struct {
        float distance;
        int reached;
        float intensity;
    } ranges[] = {{5, 1, 1.0f}, {10, 1, 1.0f}, {15, 1, 0.75f}, {19.9f, 1, 0.0199f}, {20.05f, 0, 0}};
    for (const auto& c : ranges) {
        float intensity = -1;
        EXPECT_EQ(point->GetIntensity({50 + c.distance, 50, 50}, &intensity), c.reached) << c.distance;
        if (c.reached) {
            EXPECT_NEAR(intensity, c.intensity, 0.001) << c.distance;
        }
    }

    // Ranges given the wrong way round are exchanged, and an end range below 1 is raised to 1.
    SceneLight* swapped = Light({{"classname", "light"}, {"startrange", "30"}, {"endrange", "10"}});
    EXPECT_FLOAT_EQ(swapped->GetParams().startRange, 10.0f);
    EXPECT_FLOAT_EQ(swapped->GetParams().endRange, 30.0f);
    EXPECT_FLOAT_EQ(Light({{"classname", "light"}, {"endrange", "0.5"}})->GetParams().endRange, 1.0f);

    // The default spot direction is +z; the cone is the full angle at the point.
    SceneLight* spot = Light({{"classname", "light_spot"}, {"origin", "50 50 10"}, {"startrange", "100"},
                              {"endrange", "200"}, {"hotspot", "40"}, {"falloff", "60"}});
    // The angles are full ones, so light is full up to 20 degrees off the axis and ends at 30. At
    // 25 degrees, halfway, the falloff is again 1 - 0.5 * 0.5 = 0.75.
    const struct {
        float degreesOffAxis;
        int reached;
        float intensity;
    } cone[] = {{0, 1, 1.0f}, {15, 1, 1.0f}, {25, 1, 0.75f}, {35, 0, 0}};
    for (const auto& c : cone) {
        const float a = c.degreesOffAxis * 0.017453292f;
        float intensity = -1;
        // The points lie 20 from the light, well inside its start range of 100, so only the cone
        // affects the result.
        EXPECT_EQ(spot->GetIntensity({50 + 20 * std::sin(a), 50, 10 + 20 * std::cos(a)}, &intensity), c.reached)
            << c.degreesOffAxis;
        if (c.reached) {
            EXPECT_NEAR(intensity, c.intensity, 0.001) << c.degreesOffAxis;
        }
    }

    // The class name is matched without regard to case. An ambient light has full intensity at any
    // distance tried here.
    SceneLight* ambient = Light({{"classname", "LIGHT_AMBIENT"}, {"origin", "0 0 0"}});
    float intensity = 0;
    EXPECT_TRUE(ambient->GetIntensity({5000, -300, 9000}, &intensity));
    EXPECT_EQ(intensity, 1.0f);
}

TEST_F(WorldQueryTest, SwitchingAndCellsOfLights)
{
    SceneLight* fixed = Light({{"classname", "light"}, {"origin", "50 50 50"}, {"endrange", "30"}});
    fixed->SetEnabled(0);
    EXPECT_TRUE(fixed->IsOn()) << "a light without style is not switchable";
    // The style key is what makes a light switchable; the rest is the same as for the light above.
    SceneLight* lamp = Light({{"classname", "light"}, {"origin", "50 50 50"}, {"endrange", "30"}, {"style", "1"}});
    lamp->SetEnabled(0);
    EXPECT_FALSE(lamp->IsOn());
    lamp->SetEnabled(1);
    EXPECT_TRUE(lamp->IsOn());
    SceneLight* off = Light({{"classname", "light"}, {"enabled", "0"}, {"style", "1"}});
    EXPECT_FALSE(off->IsOn());

    // Named cells only; a name no cell has is skipped; a box reaching both rooms reaches both.
    SceneLight* named = Light({{"classname", "light"}, {"origin", "50 50 50"}, {"endrange", "400"}, {"cells", "B, nowhere"}});
    // The light stands in room a and its range covers both rooms, yet the list alone decides. "B"
    // finds cell b, as case is ignored here too.
    ASSERT_EQ(named->GetCellCount(), 1);
    EXPECT_STREQ(named->GetCell(0)->mName, "b");
    SceneLight* wide = Light({{"classname", "light"}, {"origin", "50 50 50"}, {"endrange", "400"}, {"cells", " ,"}});
    // The list holds only a blank and a comma, so no name is left, and the light is placed by its
    // range as if there were no list.
    EXPECT_GE(wide->GetCellCount(), 2);

    // A dynamic light behind a closed door still reaches the next room through the doorway's box.
    uint32_t a = 0, b = 0;
    mSolid->FindPortalAt({104, 30, 50}, &a, &b);
    mSolid->GetPortal(a)->AddOpenCount(0);
    mSolid->GetPortal(b)->AddOpenCount(0);
    const ResourceHandle handle = mWorld.Engine().LoadScene("small", 0);
    // At x 90 with a range of 20 the light reaches x 110, past the wall that ends at 108.
    SceneLight* torch = mWorld.Engine().CreateSceneLight(handle, {90, 30, 50}, {1, 1, 1}, 20, nullptr);
    EXPECT_TRUE(torch->IsDynamic());
    ASSERT_EQ(torch->GetCellCount(), 2);
    EXPECT_EQ(mSolid->GetCell(2)->GetDynamicLightCount(), 1);
    // Now it spans only x 20 to 60. The move also has to take the light out of the cell it no
    // longer reaches.
    torch->Move({40, 30, 50}, {1, 1, 1}, 20, nullptr);
    EXPECT_EQ(torch->GetCellCount(), 1);
    EXPECT_EQ(mSolid->GetCell(2)->GetDynamicLightCount(), 0);
    // Deleting a dynamic light removes it from the cells it was tied to, so none is left holding a
    // dangling pointer.
    delete torch;
    EXPECT_EQ(mSolid->GetCell(1)->GetDynamicLightCount(), 0);
}

} // namespace
