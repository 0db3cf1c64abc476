#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/MathUtils.h"
#include "engine/TextUtils.h"
#include "entities/Light.h"
#include "game/EntityServices.h"
#include "game/GameServices.h"
#include "game/OfficeGameFixture.h"
#include "game/tables/ParamList.h"
#include "game/tables/PresentationDataTables.h"
#include "objects/EntityRecord.h"
#include "world/Scene.h"
#include "world/SceneLight.h"
#include "world/Sprite3D.h"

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

// Lights, disco balls and cameras look their coronas up by name and tint them: each name is one
// entry of the corona kind and mode, with a texture, larger from small to large.
TEST_F(LightEntityTest, TheDemoCoronasAreOneTintableEntryEach)
{
    float lastWidth = 0.0f;
    for (const char* name : {"corona_small", "corona_med", "corona_large"}) {
        int entries = 0;
        for (int i = 0; SpriteEntry* entry = GetSpriteEntry(i); ++i)
            entries += StrEqualNoCase(entry->name.Text(), name) ? 1 : 0;
        EXPECT_EQ(entries, 1) << name;
        SpriteEntry* entry = GetSpriteData(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->type, kSpriteType_Corona) << name;
        EXPECT_EQ(entry->blendMode, kSpriteBlend_Corona) << name;
        ASSERT_EQ(entry->frames.size(), 1u) << name;
        EXPECT_NE(entry->frames[0], 0u) << name;
        EXPECT_GT(entry->firstExtent, lastWidth) << name;
        lastWidth = entry->firstExtent;
    }
}

// What the server sets reaches the client's copy; what is local stays behind.
TEST_F(LightEntityTest, TheReplicatedMembersReachTheClient)
{
    light* spot = SpawnOn(LightAt(1100, 120, 160), {{"Style", "2"}, {"Target", "0 -64 0"}, {"Enabled", "0"},
                                                    {"sprite", "3"}, {"SpriteFalloff", "40"}, {"SpriteBank", "-30"}});
    ASSERT_NE(spot, nullptr);
    Seconds(0.3f);
    light* copy = Copy(spot);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mHandle.Get(), spot->mHandle.Get());
    EXPECT_EQ(copy->mEnabled.Get(), 0);
    EXPECT_EQ(copy->mStyle.Get(), 2);
    EXPECT_NEAR(copy->mSpotDir.Get().y, -1.0f, 1e-4f);
    EXPECT_EQ(copy->mSpriteIndex.Get(), spot->mSpriteIndex.Get());
    EXPECT_NEAR(copy->mSpriteFalloff.Get(), 40.0f * 3.14159265f / 180.0f, 1e-5f);
    EXPECT_NEAR(copy->mSpriteBank.Get(), -30.0f * 3.14159265f / 180.0f, 1e-5f);
    // The target and the flicker times are the server's and the client's own.
    EXPECT_STREQ(spot->mSpotTarget.Get(), "0 -64 0");
    const char* target = copy->mSpotTarget.Get();
    EXPECT_TRUE(!target || !*target) << target;
    EXPECT_FLOAT_EQ(spot->mValue2.Get(), 0.0f);
    EXPECT_FLOAT_EQ(copy->mValue2.Get(), 8.0f);
}

// After "off" and "on": steady lights (and unknown styles) stay off on the clients, a switchable
// one comes back, the flicker styles come back flickering with their own times.
TEST_F(LightEntityTest, EachStyleOnTheClientAfterOffAndOn)
{
    struct Case {
        const char* style;
        const char* name;
        float x, y, z;            // its scene light, one no other entity drives
        bool backOn;
        float shortest, longest;  // the flicker's on times, 0 for none
    };
    const Case cases[] = {
        {"0", "steady", 776, 110, 160, false, 0.0f, 0.0f},
        {"1", "switched", 320, 100, 280, true, 0.0f, 0.0f},
        {"2", "slow", 584, 110, 392, true, 2.0f, 8.0f},
        {"3", "fast", 900, 140, 300, true, 0.2f, 2.0f},
        {"4", "unknown", 1100, 120, 160, false, 0.0f, 0.0f},
    };
    light* lights[5] = {};
    for (int i = 0; i < 5; ++i) {
        const Case& c = cases[i];
        // Switchable, as the scene makes a light with a style; the corona keeps style 0 from
        // removing itself.
        const int number = LightAt(c.x, c.y, c.z);
        TheScene()->GetLight(number - 1)->AddFlags(kLightFlag_Switchable);
        lights[i] = SpawnOn(number, {{"Style", c.style}, {"TargetName", c.name}, {"sprite", "1"}});
        ASSERT_NE(lights[i], nullptr) << c.name;
        ASSERT_FALSE(Removed(lights[i])) << c.name;
    }
    Seconds(0.3f);
    for (const Case& c : cases) {
        Run(("ent " + std::string(c.name) + " off").c_str());
    }
    Seconds(0.3f);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(SceneLightOf(lights[i])->IsOn()) << cases[i].name;
        RenderObject* objects[2] = {};
        EXPECT_EQ(Copy(lights[i])->GetRenderObjects(objects, 2), 0) << cases[i].name << ": no corona while off";
    }
    for (const Case& c : cases)
        Run(("ent " + std::string(c.name) + " on").c_str());
    // The flicker styles may be in an off phase of 0.1 s at any one tick.
    bool seenOn[5] = {};
    for (int tick = 0; tick < 10; ++tick) {
        Seconds(0.1f);
        for (int i = 0; i < 5; ++i)
            seenOn[i] = seenOn[i] || SceneLightOf(lights[i])->IsOn();
    }
    for (int i = 0; i < 5; ++i) {
        const Case& c = cases[i];
        light* copy = Copy(lights[i]);
        EXPECT_EQ(seenOn[i], c.backOn) << c.name;
        EXPECT_FLOAT_EQ(copy->mValue1.Get(), c.shortest) << c.name;
        EXPECT_FLOAT_EQ(copy->mValue2.Get(), c.longest) << c.name;
        RenderObject* objects[2] = {};
        EXPECT_EQ(copy->GetRenderObjects(objects, 2), 1) << c.name << ": the corona shows while enabled";
    }
}

// The corona of a spot glows inside the spot's beam and fades out towards the edge of the
// falloff's cone; the bank turns it as it fades. A point light's corona glows all round.
TEST_F(LightEntityTest, TheCoronaTakesItsConeFromTheFalloffAndItsRollFromTheBank)
{
    const int spotNumber = LightAt(1100, 120, 160);
    const float spotFalloff = TheScene()->GetLight(spotNumber - 1)->GetParams().falloff;
    const Vector3 spotDirection = TheScene()->GetLight(spotNumber - 1)->GetParams().direction;
    constexpr float kDegrees = 3.14159265f / 180.0f;
    struct Case {
        const char* what;
        int number;
        const char* falloff;
        const char* bank;
        float threshold, roll;
    };
    const Case cases[] = {
        {"spot, its own cone", spotNumber, "0", "0", std::cos(spotFalloff * 0.5f), 0.0f},
        {"spot, 40 degrees", spotNumber, "40", "30", std::cos(20.0f * kDegrees), 30.0f * kDegrees},
        {"spot, -40 degrees", spotNumber, "-40", "0", std::cos(20.0f * kDegrees), 0.0f},
        {"point light", LightAt(776, 110, 160), "40", "15", 1.0f, 15.0f * kDegrees},
    };
    light* lights[4] = {};
    for (int i = 0; i < 4; ++i)
        lights[i] = SpawnOn(cases[i].number, {{"sprite", "2"}, {"SpriteFalloff", cases[i].falloff},
                                              {"SpriteBank", cases[i].bank}});
    Seconds(0.3f);
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        light* copy = Copy(lights[i]);
        ASSERT_NE(copy, nullptr) << c.what;
        auto* corona = dynamic_cast<CoronaSprite*>(copy->mSprite.GetSprite());
        ASSERT_NE(corona, nullptr) << c.what;
        EXPECT_NEAR(corona->mConeThreshold, c.threshold, 1e-5f) << c.what;
        EXPECT_NEAR(corona->mRollFactor, c.roll, 1e-5f) << c.what;
        if (c.threshold < 1.0f) {
            EXPECT_NEAR(corona->mDirection.x, spotDirection.x, 1e-5f) << c.what;
            EXPECT_NEAR(corona->mDirection.y, spotDirection.y, 1e-5f) << c.what;
            EXPECT_NEAR(corona->mDirection.z, spotDirection.z, 1e-5f) << c.what;
        }
    }
}

} // namespace
