/*
 * Compiles the demo map, writes it out, loads it through the scene reader and checks the result
 * against known places in the map. The compiled data stays in mData, so that entities, textures
 * and counts can be compared with what was written, while mScene and mSolid give the loaded side.
 * The tests go from cells, sky boxes and portals to textures, collision, the moving door leaf,
 * spawning and lights. Each test loads its own scene, so it may unload it or move parts without
 * disturbing the others.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Texture.h"
#include "tools/lib/SceneCompiler.h"
#include "world/DynamicSolid.h"
#include "world/Scene.h"
#include "world/SceneLight.h"
#include "world/Skybox.h"
#include "world/WorldSolid.h"
#include "world/WorldFixture.h"

namespace {

Vector3 V(float x, float y, float z) { return {x, y, z}; }

// The demo map "office" compiled by the scene compiler and read by the game's own reader.
class DemoMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mData = CompileDemoMap();
        ASSERT_FALSE(mData.solids.empty());
        mWorld.WriteScene("office", WriteScene(mData));
        mScene = mWorld.Load("office");
        mSolid = mScene->GetWorldSolid();
        ASSERT_NE(mSolid, nullptr);
    }

    // A point in no cell gives "", which lets the tables below list walls and the outside next to
    // real rooms.
    const char* CellNameAt(const Vector3& p) const
    {
        WorldCell* cell = mSolid->FindCellAt(p);
        return cell ? cell->mName : "";
    }

    WorldFixture mWorld;
    SceneData mData;
    Scene* mScene = nullptr;
    WorldSolid* mSolid = nullptr;
};

TEST_F(DemoMapTest, EveryRoomIsACellAndWallsAreInNone)
{
    // A doorway has no cell of its own: (388, 48, 160) lies in the opening between lobby and hall
    // and counts as lobby. Cells are numbered from 1, so the last of the 13 is GetCell(13).
    const struct {
        Vector3 point;
        const char* cell;
    } cases[] = {
        {V(192, 64, 160), "lobby"},       {V(776, 64, 160), "hall"},  {V(584, 64, 392), "backoffice"},
        {V(972, 80, 392), "dock"},        {V(1360, 64, 276), "yard"}, {V(388, 48, 160), "lobby"},
        {V(388, 64, 40), ""},             {V(600, 110, 228), ""},      {V(192, 140, 160), ""},
        {V(440, 48, 600), "closet"},      {V(440, 48, 556), "backoffice"}, {V(980, 8, 480), ""},
        {V(-20, 64, 160), ""},            {V(192, -5, 160), ""},      {V(1360, 300, 276), ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(CellNameAt(c.point), c.cell) << c.point.x << " " << c.point.y << " " << c.point.z;
    EXPECT_EQ(mSolid->GetCellCount(), 13);
    ASSERT_NE(mSolid->GetCell(5)->mSkybox, nullptr);
    EXPECT_STREQ(mSolid->GetCell(5)->mSkybox->GetName(), "sky_dusk");
    EXPECT_EQ(mSolid->GetCell(1)->mSkybox, nullptr);
    // The last cell is the back office's closet, open to it through one doorway.
    EXPECT_STREQ(mSolid->GetCell(13)->mName, "closet");
    ASSERT_EQ(mSolid->GetCell(13)->GetPortalCount(), 1);
    EXPECT_STREQ(mSolid->GetCell(13)->GetPortal(0)->mTarget->mName, "backoffice");
}

TEST_F(DemoMapTest, SkyBoxesAreFoundByNameWithoutRegardToCase)
{
    Skybox* dusk = mSolid->GetCell(5)->mSkybox;
    ASSERT_NE(dusk, nullptr);
    EXPECT_EQ(mScene->GetSkybox("SKY_Dusk"), dusk);
    ASSERT_EQ(mScene->GetSkyboxCount(), 1);
    // Names on both sides of the first, and below and above those: each made once, then found.
    const char* names[] = {"sky_b", "sky_z", "sky_a", "sky_m", "sky_y", "sky_c"};
    std::vector<Skybox*> made;
    for (const char* name : names)
        made.push_back(mScene->GetSkybox(name));
    EXPECT_EQ(mScene->GetSkyboxCount(), 7);
    for (size_t i = 0; i < made.size(); ++i) {
        std::string upper = names[i];
        for (char& c : upper)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(mScene->GetSkybox(upper.c_str()), made[i]) << names[i];
        EXPECT_STREQ(made[i]->GetName(), names[i]);
    }
    EXPECT_EQ(mScene->GetSkybox("sky_dusk"), dusk);
    EXPECT_EQ(mScene->GetSkyboxCount(), 7);
}

TEST_F(DemoMapTest, EachDoorwayHasAPortalPairWoundForItsViewer)
{
    const struct {
        Vector3 doorway;
        const char* from;
        const char* to;
    } cases[] = {
        {V(388, 48, 160), "lobby", "hall"},        {V(584, 48, 228), "hall", "backoffice"},
        {V(780, 48, 392), "backoffice", "dock"},   {V(1000, 48, 228), "hall", "dock"},
        {V(1164, 48, 440), "dock", "yard"},
    };
    for (const auto& c : cases) {
        uint32_t a = 0, b = 0;
        // Yields one handle for each side of the opening, with the owning cell's number in the
        // high 16 bits. The first belongs to the cell named in "from"; 0 means no portal.
        mSolid->FindPortalAt(c.doorway, &a, &b);
        ASSERT_NE(a, 0u) << c.from;
        Portal* pa = mSolid->GetPortal(a);
        Portal* pb = mSolid->GetPortal(b);
        ASSERT_NE(pa, nullptr);
        ASSERT_NE(pb, nullptr);
        EXPECT_STREQ(mSolid->GetCell(int(a >> 16))->mName, c.from);
        EXPECT_STREQ(pa->mTarget->mName, c.to);
        EXPECT_STREQ(pb->mTarget->mName, c.from);
        // Seen from inside its own cell, each side's outline winds so that the edge planes
        // through the eye hold the opening's centre.
        for (const auto& [portal, cellName] : {std::pair{pa, c.from}, std::pair{pb, c.to}}) {
            // A portal knows its target but not its owner. The owner of pa comes from its handle,
            // and the owner of pb is the cell pa leads to.
            WorldCell* owner = portal->mTarget == pa->mTarget ? mSolid->GetCell(int(a >> 16)) : pa->mTarget;
            ASSERT_STREQ(owner->mName, cellName);
            Vector3 centre;
            for (const Vector3& p : portal->mPoints)
                centre.AddTo(p);
            centre.Scale(centre, 1.0f / float(portal->mPoints.size()));
            Vector3 eye;
            // The portal's normal points into its own cell, so 40 units along it is a viewer
            // inside that cell.
            centre.Add(eye, Vector3{portal->mPlane.normal.x * 40, portal->mPlane.normal.y * 40,
                                    portal->mPlane.normal.z * 40});
            EXPECT_STREQ(mSolid->FindCellAt(eye)->mName, cellName);
            for (size_t i = 0; i < portal->mPoints.size(); ++i) {
                Vector3 e0, e1, toCentre;
                portal->mPoints[i].Sub(e0, eye);
                portal->mPoints[(i + 1) % portal->mPoints.size()].Sub(e1, eye);
                centre.Sub(toCentre, eye);
                // With the eye at the origin, the centre at (0, 0, 40) and an edge from (-8, -8,
                // 40) to (8, -8, 40), the cross product is (0, 640, 128) and the result 5120. The
                // opposite winding gives -5120, and a clip against these planes would then discard
                // the opening.
                EXPECT_GT(Cross(e0, e1).Dot(toCentre), 0.0f) << cellName;
            }
        }
    }
    // Both start at 1 to show that a miss writes zeros and does not leave the old values.
    uint32_t a = 1, b = 1;
    mSolid->FindPortalAt(V(192, 64, 160), &a, &b);
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 0u);
}

TEST_F(DemoMapTest, EveryTextureTheMapNamesIsAmongTheDemoTextures)
{
    for (const SceneSolidData& solid : mData.solids) {
        for (const ScenePolygonData& polygon : solid.polygons) {
            const std::string base = std::string(TROV_DEMO_DIR) + "/data/" + polygon.texture;
            EXPECT_TRUE(std::filesystem::exists(base + ".bmp") || std::filesystem::exists(base + ".tga"))
                << polygon.texture;
        }
    }
}

TEST_F(DemoMapTest, SolidsHoldALockOnTheirTexturesWhileLoaded)
{
    int uses = 0;
    // One lock is expected for each polygon that uses the texture, over all solids and not one per
    // solid. The LoadTexture call below adds none, or the counts would differ.
    for (const SceneSolidData& solid : mData.solids)
        for (const ScenePolygonData& polygon : solid.polygons)
            uses += polygon.texture == "lobby_wall";
    ASSERT_GT(uses, 0);
    SceneEngine& engine = mWorld.Engine();
    Texture* texture = engine.GetTexture(engine.LoadTexture("lobby_wall", 0));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetLockCount(), uses);
    mScene->Unlock();
    mScene->Unload();
    EXPECT_EQ(texture->GetLockCount(), 0);
}

TEST_F(DemoMapTest, TheLobbyMirrorIsAPortalWithoutTarget)
{
    WorldCell* lobby = mSolid->GetCell(1);
    int mirrors = 0;
    // A mirror is stored among the ordinary portals with a null mTarget, so code that follows
    // portals has to check the target first.
    for (int i = 0; i < lobby->GetPortalCount(); ++i)
        mirrors += lobby->GetPortal(i)->mTarget == nullptr;
    EXPECT_EQ(mirrors, 1);
    int mirrorPolygons = 0;
    for (uint16_t p : lobby->mPolygons)
        mirrorPolygons += (mSolid->GetPolygon(p).flags & kPolygon_Mirror) != 0;
    EXPECT_GE(mirrorPolygons, 1);
}

TEST_F(DemoMapTest, LineTracesStopAtWallsFacingTheStart)
{
    const struct {
        Vector3 start, end;
        Vector3 point, normal;
    } cases[] = {
        {V(192, 64, 160), V(192, 64, 400), V(192, 64, 320), V(0, 0, -1)},
        {V(192, 64, 160), V(192, -60, 160), V(192, 0, 160), V(0, 1, 0)},
        {V(776, 64, 160), V(776, 64, 0), V(776, 64, 96), V(0, 0, 1)},
        {V(584, 64, 392), V(300, 64, 392), V(392, 64, 392), V(1, 0, 0)},
    };
    for (const auto& c : cases) {
        SolidHit hit;
        // sqDist stays at kAbsentValue when nothing is hit, so the other fields are read only
        // after this check. The surface kind is the contents shifted right by 12 bits.
        mSolid->TraceLine(hit, c.start, c.end, kAbsentValue, 0xFF);
        ASSERT_LT(hit.sqDist, kAbsentValue);
        EXPECT_NEAR(hit.point.x, c.point.x, 0.01);
        EXPECT_NEAR(hit.point.y, c.point.y, 0.01);
        EXPECT_NEAR(hit.point.z, c.point.z, 0.01);
        EXPECT_FLOAT_EQ(hit.normal.x, c.normal.x);
        EXPECT_FLOAT_EQ(hit.normal.y, c.normal.y);
        EXPECT_FLOAT_EQ(hit.normal.z, c.normal.z);
        EXPECT_EQ(hit.startInside, 0u);
        EXPECT_EQ(hit.contents, kCompiledSolidContents);
        EXPECT_EQ(hit.surfaceKind, uint32_t(kCompiledSolidContents >> 12));
    }
    // Through the open doorway into the hall nothing is in the way.
    SolidHit through;
    // The closed door leaf stands on this very line, at x 386, but it is a solid of its own and a
    // trace against the world solid does not see it.
    mSolid->TraceLine(through, V(192, 48, 160), V(776, 48, 160), kAbsentValue, 0xFF);
    EXPECT_EQ(through.sqDist, kAbsentValue);
    // The mask selects what a trace hits.
    SolidHit none;
    mSolid->TraceLine(none, V(192, 64, 160), V(192, 64, 400), kAbsentValue, 0);
    EXPECT_EQ(none.sqDist, kAbsentValue);
}

TEST_F(DemoMapTest, SphereAndCylinderTestsPushOffWalls)
{
    float d = 0;
    Vector3 p;
    // The distance comes back squared: from z 315 to the wall at 320 is 5, giving 25. A miss
    // returns false and sets it to kAbsentValue.
    ASSERT_TRUE(mSolid->SphereTest(V(192, 64, 315), 10, &d, &p));
    EXPECT_NEAR(d, 25.0f, 0.01);
    EXPECT_NEAR(p.z, 320.0f, 0.01);
    ASSERT_TRUE(mSolid->SphereTest(V(192, 4, 160), 10, &d, &p));
    EXPECT_NEAR(d, 16.0f, 0.01);
    EXPECT_NEAR(p.y, 0.0f, 0.01);
    EXPECT_FALSE(mSolid->SphereTest(V(192, 64, 160), 10, &d, &p));
    EXPECT_EQ(d, kAbsentValue);

    // The cylinder reaches walls only: standing on the floor touches nothing.
    EXPECT_FALSE(mSolid->CylinderTest(V(192, 10, 160), 10, 50, 20, &d, &p));
    ASSERT_TRUE(mSolid->CylinderTest(V(192, 40, 314), 10, 30, 30, &d, &p));
    EXPECT_NEAR(d, 36.0f, 0.01);
    EXPECT_NEAR(p.z, 320.0f, 0.01);
    // Inside the solid beyond the walls, touching no polygon: the centre itself at distance 0.
    ASSERT_TRUE(mSolid->SphereTest(V(192, 64, 1000), 5, &d, &p));
    EXPECT_EQ(d, 0.0f);
    EXPECT_FLOAT_EQ(p.z, 1000.0f);
}

TEST_F(DemoMapTest, TheDoorLeafAnswersWhereItsTransformPutsIt)
{
    ASSERT_GE(mScene->GetSolidCount(), 2);
    // The cast is unchecked and relies on solid 1 of this map being the door leaf.
    auto* leaf = static_cast<DynamicSolid*>(mScene->GetSolid(1));
    SolidHit hit;
    leaf->TraceLine(hit, V(192, 48, 160), V(776, 48, 160), kAbsentValue, 0xFF);
    ASSERT_LT(hit.sqDist, kAbsentValue);
    EXPECT_NEAR(hit.point.x, 386.0f, 0.01);
    EXPECT_FLOAT_EQ(hit.normal.x, -1.0f);
    ASSERT_EQ(leaf->GetCellCount(), 1);
    EXPECT_STREQ(leaf->GetCellAt(0)->mName, "lobby");

    Transform open;
    // Slides the leaf 48 units towards lower z. The trace at z 160 now passes, and the one at z
    // 110 meets what stood at z 158 before.
    open.Translate(0, 0, -48);
    leaf->SetTransform(open);
    leaf->TraceLine(hit, V(192, 48, 160), V(776, 48, 160), kAbsentValue, 0xFF);
    EXPECT_EQ(hit.sqDist, kAbsentValue);
    leaf->TraceLine(hit, V(192, 48, 110), V(776, 48, 110), kAbsentValue, 0xFF);
    ASSERT_LT(hit.sqDist, kAbsentValue);
    EXPECT_NEAR(hit.point.x, 386.0f, 0.01);
    float d = 0;
    Vector3 p;
    EXPECT_TRUE(leaf->SphereTest(V(380, 48, 110), 8, &d, &p));
    EXPECT_NEAR(p.x, 386.0f, 0.01);
    EXPECT_FALSE(leaf->SphereTest(V(380, 48, 160), 4, &d, &p));

    // Copied by value, because a reference could follow the change. The move of 0.0005 that comes
    // next is too small to be taken up, so transform and bounds must stay exactly equal.
    const BBox before = leaf->GetBounds();
    Transform nudged = open;
    nudged.Translate(0.0005f, 0, 0);
    leaf->SetTransform(nudged);
    EXPECT_EQ(leaf->GetTransform().m[9], open.m[9]);
    EXPECT_EQ(leaf->GetBounds().min.x, before.min.x);
}

TEST_F(DemoMapTest, TheLoadSpawnsEveryEntityInFileOrderWithItsNumbers)
{
    const auto& spawned = mWorld.Engine().spawned;
    ASSERT_EQ(spawned.size(), mData.entities.size());
    int lights = 0;
    for (size_t i = 0; i < spawned.size(); ++i) {
        const SceneEntityData& written = mData.entities[i];
        EXPECT_EQ(spawned[i].pairs, written.pairs) << i;
        EXPECT_EQ(spawned[i].entityNumber, int(written.number + 1)) << i;
        const bool light = spawned[i].Get("classname").rfind("light", 0) == 0;
        // Lights are numbered from 1 in file order and other entities get 0. The increment inside
        // the macro is sound because gtest evaluates each argument once.
        EXPECT_EQ(spawned[i].lightNumber, light ? ++lights : 0) << i;
    }
    EXPECT_EQ(mScene->GetLightCount(), lights);
    EXPECT_EQ(spawned.front().Get("classname"), "worldspawn");
    int doors = 0, starts = 0;
    for (const auto& s : spawned) {
        if (s.Get("classname") == "door") {
            ++doors;
            EXPECT_GE(s.entityNumber, 2);
        }
        starts += s.Get("classname") == "trv_start" && s.Get("EntryPort") == "0";
    }
    EXPECT_GE(doors, 3);
    EXPECT_EQ(starts, 5);

    // Progress is reported once at 0 and once after each entity or solid. With 3 entities and 2
    // solids that would be six calls, (0, 5) to (5, 5).
    const int total = int(mData.entities.size() + mData.solids.size());
    const auto& progress = mWorld.Engine().progress;
    ASSERT_EQ(progress.size(), size_t(total + 1));
    for (int i = 0; i <= total; ++i)
        EXPECT_EQ(progress[size_t(i)], std::make_pair(i, total));
}

TEST_F(DemoMapTest, LightsReachTheirRooms)
{
    SceneLight* lamp = nullptr;
    // The lamp is recognised by its exact x of 192, so moving it in the demo map means changing
    // this value too.
    for (int i = 0; i < mScene->GetLightCount(); ++i)
        if (mScene->GetLight(i)->GetParams().origin.x == 192.0f)
            lamp = mScene->GetLight(i);
    ASSERT_NE(lamp, nullptr);
    EXPECT_TRUE(lamp->IsOn());
    EXPECT_TRUE(lamp->GetParams().flags & kLightFlag_Switchable);
    bool inLobby = false;
    for (int i = 0; i < lamp->GetCellCount(); ++i)
        inLobby = inLobby || std::string(lamp->GetCell(i)->mName) == "lobby";
    EXPECT_TRUE(inLobby);
    float intensity = 0;
    EXPECT_TRUE(lamp->GetIntensity(V(192, 100, 160), &intensity));
    EXPECT_FLOAT_EQ(intensity, 1.0f);
    // Switching the lamp off makes GetIntensity return false at the very point that had full
    // intensity, so callers have to test the result before using the number.
    lamp->SetEnabled(0);
    EXPECT_FALSE(lamp->GetIntensity(V(192, 100, 160), &intensity));
}

} // namespace
