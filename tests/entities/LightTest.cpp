#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/MathUtils.h"
#include "entities/Light.h"
#include "game/EntityServices.h"
#include "game/GameServices.h"
#include "game/OfficeGameFixture.h"
#include "game/tables/ParamList.h"
#include "game/tables/PresentationDataTables.h"
#include "objects/EntityRecord.h"
#include "world/Scene.h"
#include "world/SceneLight.h"

namespace {

// The demo's lights: "lobby_lamp" style 1 with a medium corona, "dock_worklight" style 1 starting
// off, "dock_flicker" style 2, "office_spot" aimed 64 units down, the steady ones without corona.
class LightEntityTest : public OfficeGameFixture {
protected:
    light* Server(const char* name) const { return static_cast<light*>(FindEntityOfClassId(light::kClassId, name)); }
    light* Copy(const light* l) const { return static_cast<light*>(ClientCopyOf(l)); }
    Scene* TheScene() const { return app->GetScene(app->mScene); }
    // The 1-based number of the scene light at the origin.
    int LightAt(float x, float y, float z) const
    {
        for (int i = 0; i < TheScene()->GetLightCount(); ++i) {
            const Vector3& o = TheScene()->GetLight(i)->GetParams().origin;
            if (o.x == x && o.y == y && o.z == z)
                return i + 1;
        }
        ADD_FAILURE() << "no light at " << x << " " << y << " " << z;
        return 0;
    }
    SceneLight* SceneLightOf(const light* l) const { return TheScene()->GetLight(l->mHandle.Get() - 1); }
    // A further entity on the scene light of that number, spawned as the map's lights are.
    light* SpawnOn(int number, const std::vector<std::pair<const char*, const char*>>& keys)
    {
        ParamList params;
        params.Add("classname", "light_test");
        for (const auto& [k, v] : keys)
            params.Add(k, v);
        EntityRecord* record = app->mServer->SpawnEntity(0, number, params);
        if (!record)
            return nullptr;
        record->mEntity->PostSpawn();
        return static_cast<light*>(record->mEntity);
    }
    bool Removed(const light* l) const { return l->mRecord->mRemoved != 0; }
};

TEST_F(LightEntityTest, TheDemoLightsSpawnWithTheirStylesCoronasAndAims)
{
    // Steady lights without a corona are gone; their scene lights stay as the scene made them.
    EXPECT_EQ(Server("hall_light"), nullptr);
    EXPECT_TRUE(TheScene()->GetLight(LightAt(776, 110, 160) - 1)->IsOn());

    light* lamp = Server("lobby_lamp");
    ASSERT_NE(lamp, nullptr);
    int corona = -1;
    ASSERT_NE(GetSpriteData("corona_med", &corona), nullptr);
    EXPECT_EQ(lamp->mSpriteIndex.Get(), corona + 1);
    EXPECT_EQ(lamp->mStyle.Get(), 1);
    EXPECT_EQ(lamp->mHandle.Get(), LightAt(192, 110, 160));

    light* spot = Server("office_spot");
    ASSERT_NE(spot, nullptr);
    const Vector3 dir = spot->mSpotDir.Get();
    EXPECT_NEAR(dir.x, 0.0f, 1e-4f);
    EXPECT_NEAR(dir.y, -1.0f, 1e-4f);
    EXPECT_NEAR(dir.z, 0.0f, 1e-4f);
    EXPECT_NEAR(SceneLightOf(spot)->GetParams().direction.y, -1.0f, 1e-4f);

    // On the client the lamp is on with its corona in the light's colour.
    Seconds(0.3f);
    light* lampCopy = Copy(lamp);
    ASSERT_NE(lampCopy, nullptr);
    RenderObject* objects[4] = {};
    EXPECT_EQ(lampCopy->GetRenderObjects(objects, 4), 1);
    EXPECT_EQ(lampCopy->mEnabled.Get(), light::kApplied);
}

TEST_F(LightEntityTest, OnAndOffSwitchTheSceneLightOnEveryClient)
{
    light* lamp = Server("lobby_lamp");
    ASSERT_NE(lamp, nullptr);
    SceneLight* scene = SceneLightOf(lamp);
    Seconds(0.3f);
    ASSERT_TRUE(scene->IsOn());
    Run("ent lobby_lamp off");
    Seconds(0.3f);
    EXPECT_EQ(lamp->mEnabled.Get(), 0);
    EXPECT_FALSE(scene->IsOn());
    RenderObject* objects[4] = {};
    EXPECT_EQ(Copy(lamp)->GetRenderObjects(objects, 4), 0) << "no corona while disabled";
    // Off again changes nothing; On twice is On once.
    Run("ent lobby_lamp Off");
    Seconds(0.2f);
    EXPECT_EQ(lamp->mEnabled.Get(), 0);
    Run("ent lobby_lamp on");
    Run("ent lobby_lamp ON");
    Seconds(0.3f);
    EXPECT_EQ(lamp->mEnabled.Get(), 1);
    EXPECT_TRUE(scene->IsOn());
    EXPECT_EQ(Copy(lamp)->GetRenderObjects(objects, 4), 1);
    // Trigger flips.
    lamp->Trigger();
    EXPECT_EQ(lamp->mEnabled.Get(), 0);

    // A switchable light spawned disabled is off on the client until "on".
    light* work = Server("dock_worklight");
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->mEnabled.Get(), 0);
    EXPECT_FALSE(SceneLightOf(work)->IsOn());
    Run("ent dock_worklight on");
    Seconds(0.3f);
    EXPECT_TRUE(SceneLightOf(work)->IsOn());
}

TEST_F(LightEntityTest, FlickerPhasesFollowTheSeededGenerator)
{
    light* flicker = Server("dock_flicker");
    ASSERT_NE(flicker, nullptr);
    Seconds(0.2f);
    light* copy = Copy(flicker);
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->mValue1.Get(), 2.0f);
    EXPECT_FLOAT_EQ(copy->mValue2.Get(), 8.0f);
    EXPECT_FLOAT_EQ(copy->mValue3.Get(), 0.1f);
    SceneLight* scene = SceneLightOf(flicker);
    // From a phase ending now: 0.05 s into the off phase the light is off, at 0.1 s it is on again
    // for a time the generator draws in steps of 0.01 between 2 and 8 seconds.
    copy->mValue4 = 0.0f;
    copy->UpdateSceneObjects(0.05f);
    EXPECT_FALSE(scene->IsOn());
    SeedRandom(7);
    const float expected = RandomFloat(2.0f, 8.0f);
    SeedRandom(7);
    copy->UpdateSceneObjects(0.06f);
    EXPECT_TRUE(scene->IsOn());
    EXPECT_FLOAT_EQ(copy->mValue4.Get(), expected);
    EXPECT_GE(expected, 2.0f);
    EXPECT_LE(expected, 8.0f);
    // Within the on time the light stays on.
    copy->UpdateSceneObjects(expected - 0.01f);
    EXPECT_TRUE(scene->IsOn());
    copy->UpdateSceneObjects(0.05f);
    EXPECT_FALSE(scene->IsOn());
}

TEST_F(LightEntityTest, SpawnKeysEdgeCases)
{
    const int spotNumber = LightAt(1100, 120, 160);
    const int pointNumber = LightAt(776, 110, 160);
    const Vector3 spotDirection = TheScene()->GetLight(spotNumber - 1)->GetParams().direction;

    // Style 0 without a corona removes itself; so does a corona at detail 0.
    light* plain = SpawnOn(pointNumber, {});
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(Removed(plain));
    app->mPreferences.mDetail = 0;
    light* noDetail = SpawnOn(pointNumber, {{"sprite", "2"}, {"SpriteFalloff", "30"}});
    EXPECT_EQ(noDetail->mSpriteIndex.Get(), 0);
    EXPECT_FLOAT_EQ(noDetail->mSpriteFalloff.Get(), 0.0f);
    EXPECT_TRUE(Removed(noDetail));
    app->mPreferences.mDetail = 2;

    // A corona keeps a steady light; falloff 0 takes a spot's cone, stays 0 on a point light.
    light* spotCorona = SpawnOn(spotNumber, {{"sprite", "1"}, {"SpriteBank", "90"}});
    EXPECT_FALSE(Removed(spotCorona));
    EXPECT_FLOAT_EQ(spotCorona->mSpriteFalloff.Get(), TheScene()->GetLight(spotNumber - 1)->GetParams().falloff);
    EXPECT_NEAR(spotCorona->mSpriteBank.Get(), 1.5707963f, 1e-5f);
    light* pointCorona = SpawnOn(pointNumber, {{"sprite", "3"}, {"SpriteFalloff", "0"}});
    EXPECT_FLOAT_EQ(pointCorona->mSpriteFalloff.Get(), 0.0f);
    EXPECT_NE(pointCorona->mSpriteIndex.Get(), 0);
    light* unknownSprite = SpawnOn(pointNumber, {{"sprite", "4"}, {"Style", "1"}});
    EXPECT_EQ(unknownSprite->mSpriteIndex.Get(), 0);

    // A target that names nothing and is no offset leaves the spot as the scene made it.
    light* lost = SpawnOn(spotNumber, {{"Style", "1"}, {"Target", "nowhere"}});
    const Vector3 zero = lost->mSpotDir.Get();
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    const Vector3 kept = TheScene()->GetLight(spotNumber - 1)->GetParams().direction;
    EXPECT_EQ(kept.x, spotDirection.x);
    EXPECT_EQ(kept.y, spotDirection.y);
    EXPECT_EQ(kept.z, spotDirection.z);
    // A point light is never aimed.
    light* pointAimed = SpawnOn(pointNumber, {{"Style", "1"}, {"Target", "0 -64 0"}});
    EXPECT_EQ(pointAimed->mSpotDir.Get().y, 0.0f);
    // "Enabled" missing is on.
    EXPECT_EQ(pointAimed->mEnabled.Get(), 1);
}

} // namespace
