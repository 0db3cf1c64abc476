#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effects/DecalEffect.h"
#include "effects/LightEffects.h"
#include "effects/MeshExplosion.h"
#include "effects/ParticleEffects.h"
#include "effects/RainEffect.h"
#include "effects/ThrownSkin.h"
#include "engine/GEngine.h"
#include "engine/Sound.h"
#include "engine/SoundManager.h"
#include "game/EntityServices.h"
#include "game/OfficeGameFixture.h"
#include "game/tables/ParamList.h"
#include "platform/AudioDevice.h"
#include "support/DemoMapPeople.h"
#include "world/Scene.h"
#include "world/SkinRes.h"
#include "world/Solid.h"

// The effects in the real game on the demo's "office": its rain, decals laid on its rooms, and
// particles and models meeting its floors and walls.

namespace {

class EffectsInGame : public OfficeGameFixture {
protected:
    // The effects that need a local player get one of the tests' own.
    void AfterStart() override { RemoveDemoMapOfficer(); }
    Client& TheClient() { return *app->mClient; }

    // Spawns the demo entry (with the extra text) and answers the effect the client made.
    template <class T>
    T* Spawn(const char* name, const Vector3& at, const Vector3& direction, const char* extra = nullptr)
    {
        const int before = TheClient().mJobs.GetCount();
        SpawnEffect(name, &at, &direction, extra);
        return TheClient().mJobs.GetCount() == before + 1 ? static_cast<T*>(TheClient().mJobs.Get(before)) : nullptr;
    }
    bool IsRunning(const Effect* effect)
    {
        for (int i = 0; i < TheClient().mJobs.GetCount(); ++i)
            if (TheClient().mJobs.Get(i) == effect)
                return true;
        return false;
    }
    Scene* TheScene() { return app->GetScene(app->mScene); }
};

TEST_F(EffectsInGame, TheMapsRainEntitySendsRainOnceWithTheBlockerOverTheBuilding)
{
    ASSERT_GE(TheClient().mJobs.GetCount(), 1);
    RainEffect* rain = static_cast<RainEffect*>(TheClient().mJobs.Get(0));
    RainDrops& drops = rain->GetDrops();
    EXPECT_EQ(drops.mDropCount, 300);  // the highest detail's entry
    EXPECT_EQ(drops.mSplashCount, 150);
    Solid* blocker = app->GetSceneEntity(app->mScene, drops.mBlocker);
    ASSERT_NE(blocker, nullptr);
    blocker->UpdateBounds();
    EXPECT_NEAR(blocker->GetBounds().min.y, 170.0f, 2.0f);
    EXPECT_GT(blocker->GetBounds().max.x, 1160.0f);
    EntityIterator it;
    EXPECT_EQ(it.NextOfClass("Rain"), nullptr);
    Seconds(1.0f);
    EXPECT_EQ(TheClient().mJobs.Get(0), rain);
}

TEST_F(EffectsInGame, RainIsKeptOffTheRoomsAndFallsToTheYardsGround)
{
    RainDrops& drops = static_cast<RainEffect*>(TheClient().mJobs.Get(0))->GetDrops();
    const float now = GameApp::mGameTime;
    RainDrop indoors;
    for (int i = 0; i < 50; ++i)
        drops.Respawn(indoors, {584.0f, 40.0f, 300.0f}, now);  // the back office: every top is under the blocker
    EXPECT_EQ(indoors.endTime, 0.0f);
    int falling = 0;
    for (int i = 0; i < 50; ++i) {
        RainDrop outdoors;
        drops.Respawn(outdoors, {1360.0f, 40.0f, 276.0f}, now);  // the middle of the yard
        if (outdoors.endTime == 0.0f || outdoors.top.x < 1170.0f || outdoors.top.x > 1545.0f)
            continue;  // the ring reaches over the roof and beyond the yard's walls
        EXPECT_GE(outdoors.startTime, now);
        EXPECT_GT(outdoors.endTime, outdoors.startTime);
        EXPECT_EQ(outdoors.splashes, 1);
        EXPECT_NEAR(outdoors.ground.y, 0.0f, 0.01f);
        EXPECT_GE(outdoors.length, 1.0f);
        EXPECT_LE(outdoors.length, 6.0f);
        EXPECT_EQ(outdoors.colour >> 24, RainDrops::kStreakAlpha);
        ++falling;
    }
    EXPECT_GT(falling, 20);
    // No ground within 100 units below: the streak falls to there and makes no splash.
    // The drop's place is random: take one that starts over the yard itself.
    RainDrop high;
    for (int i = 0; i < 100; ++i) {
        drops.Respawn(high, {1360.0f, 150.0f, 276.0f}, now);
        if (high.top.x > 1176.0f && high.top.x < 1544.0f && high.top.z > 8.0f && high.top.z < 544.0f)
            break;
    }
    EXPECT_EQ(high.splashes, 0);
    EXPECT_NEAR(high.ground.y, 50.0f, 0.01f);
}

TEST_F(EffectsInGame, AOneFrameDecalStaysAndAnAutoDeletedOneGoesAtTheEndOfItsLife)
{
    const Vector3 floor{200.0f, 0.0f, 160.0f};
    // Projected down onto the floor.
    const Vector3 down{0.0f, -1.0f, 0.0f};
    DecalEffect* kept = Spawn<DecalEffect>("decal", floor, down, "sprite=semtex");
    ASSERT_NE(kept, nullptr);
    const uint32_t keptDecal = kept->GetDecal().GetDecal();
    ASSERT_NE(keptDecal, 0u);
    TickAfter(20);
    EXPECT_FALSE(IsRunning(kept));
    EXPECT_NE(TheScene()->GetDecal(keptDecal), nullptr);

    DecalEffect* timed = Spawn<DecalEffect>("decal", {240.0f, 0.0f, 160.0f}, down, "sprite=blood_drop,auto_delete=1,life=3");
    ASSERT_NE(timed, nullptr);
    const uint32_t timedDecal = timed->GetDecal().GetDecal();
    ASSERT_NE(timedDecal, 0u);
    Seconds(2.8f);
    EXPECT_TRUE(IsRunning(timed));
    EXPECT_NE(TheScene()->GetDecal(timedDecal), nullptr);
    Seconds(0.4f);
    EXPECT_FALSE(IsRunning(timed));
    EXPECT_EQ(TheScene()->GetDecal(timedDecal), nullptr);
    EXPECT_NE(TheScene()->GetDecal(keptDecal), nullptr);
}

TEST_F(EffectsInGame, ASmallSparkDroppedOnTheFloorBouncesWithAQuarterOfItsSpeed)
{
    // Sparks live only while their animation lasts: of many dropped low, some reach the floor.
    Sparks* sparks = Spawn<Sparks>("sparks_small", {200.0f, 3.0f, 160.0f}, {0.0f, 1.0f, 0.0f}, "count=100");
    ASSERT_NE(sparks, nullptr);
    ASSERT_EQ(sparks->GetCount(), 100);
    std::vector<Vector3> before(100);
    std::vector<int> state(100, 0);  // 0 falling first, 1 bounced, 2 fell again
    for (int i = 0; i < 100; ++i)
        before[i] = sparks->GetParticle(i).velocity;
    int bounced = 0;
    int fellAgain = 0;
    for (int frame = 0; frame < 100; ++frame) {
        TickAfter(20);
        if (!IsRunning(sparks))
            break;  // the last spark died and the client deleted the effect
        for (int i = 0; i < 100; ++i) {
            const SparkParticle& p = sparks->GetParticle(i);
            if (p.spriteIndex < 0)
                continue;
            const Vector3 v = p.velocity;
            if (state[i] == 0 && before[i].y < 0.0f && v.y > 0.0f) {
                state[i] = 1;
                ++bounced;
                // A quarter of the speed, then one step of drag (12 / s) and gravity (96 / s).
                EXPECT_NEAR(v.Length(), 0.25f * before[i].Length(), 0.02f * (12.0f + 96.0f) + 0.01f) << i;
                EXPECT_GE(p.position.y, 0.0f) << i;
            } else if (state[i] == 1 && v.y < 0.0f) {
                state[i] = 2;
                ++fellAgain;
            }
            before[i] = v;
        }
    }
    EXPECT_GT(bounced, 0);
    EXPECT_GT(fellAgain, 0);
}

TEST_F(EffectsInGame, ASpriteExpWhoseEveryTryHitsAWallUsesTheLastClippedTarget)
{
    // Ten units from the lobby's west wall, aiming at it, every target at 128.
    SpriteExp* exp = Spawn<SpriteExp>("dust_grey", {10.0f, 40.0f, 60.0f}, {-1.0f, 0.0f, 0.0f},
                                      "spread=0,trace=3,minrange=128,maxrange=128,count=5");
    ASSERT_NE(exp, nullptr);
    for (int i = 0; i < exp->GetCount(); ++i)
        EXPECT_NEAR(exp->GetParticle(i).target.x, 0.0f, 0.5f) << i;
    // Without a trace the targets go through the wall.
    SpriteExp* free = Spawn<SpriteExp>("dust_grey", {10.0f, 40.0f, 60.0f}, {-1.0f, 0.0f, 0.0f},
                                       "spread=0,minrange=128,maxrange=128,count=5");
    ASSERT_NE(free, nullptr);
    EXPECT_NEAR(free->GetParticle(0).target.x, -118.0f, 0.01f);
}

TEST_F(EffectsInGame, AShellThrownOntoTheFloorLandsAndLies)
{
    ShellCasing* shell = Spawn<ShellCasing>("shell_9mmFMJ", {200.0f, 20.0f, 160.0f}, {20.0f, 0.0f, 0.0f});
    ASSERT_NE(shell, nullptr);
    for (int i = 0; i < 300 && !shell->IsLanded(); ++i)
        TickAfter(20);
    ASSERT_TRUE(shell->IsLanded());
    EXPECT_GE(shell->GetPosition().y, 0.0f);
    EXPECT_LT(shell->GetPosition().y, 2.0f);
    const Vector3 rest = shell->GetPosition();
    Seconds(1.0f);
    EXPECT_FLOAT_EQ(shell->GetPosition().x, rest.x);
    RenderObject* model = nullptr;
    EXPECT_EQ(shell->GetRenderObjects(&model, 1), 1);  // the demo's shell model
}

TEST_F(EffectsInGame, AMeshExplosionReachesItsLastFrameWithoutLoopingAndHoldsItsDefinitionWhileItLives)
{
    const ResourceHandle definition = app->LoadSkinRes("explosion", 0);
    SkinRes* mesh = app->GetSkinRes(definition);
    ASSERT_NE(mesh, nullptr);
    const int locksBefore = mesh->GetLockCount();
    auto blast = std::make_unique<MeshExplosion>();
    ParamList params;
    params.ParseText("mesh=explosion, sprite=explosion, duration=3");
    const Vector3 at{200.0f, 40.0f, 160.0f};
    const Vector3 up{0.0f, 1.0f, 0.0f};
    const float start = 64.0f;
    GameApp::mGameTime = start;
    blast->Parse(&at, &up, params);
    EXPECT_EQ(mesh->GetLockCount(), locksBefore + 1);
    // The demo's explosion has 8 frames of 0.125 s; an update exactly one frame time after the
    // last change does not advance, a later one jumps by the frames passed.
    struct Moment {
        float at;
        int frame;
    };
    for (const Moment& m : {Moment{0.0625f, 0}, Moment{0.125f, 0}, Moment{0.375f, 3}, Moment{1.0f, 7}, Moment{2.5f, 7}}) {
        GameApp::mGameTime = start + m.at;
        ASSERT_EQ(blast->Update(0.0f), 1) << m.at;
        EXPECT_EQ(blast->GetFrame(), m.frame) << m.at;
    }
    // The vertices fly outward while the mesh fades.
    const expmesh& object = blast->GetMesh();
    ASSERT_GT(object.GetVertexCount(), 0);
    Vector3 out;
    object.GetVertex(0).Sub(out, at);
    EXPECT_GT(out.Length(), 2.5f / 3.0f * 96.0f * 0.9f);
    EXPECT_LT(object.mColour >> 24, 255u);
    GameApp::mGameTime = start + 3.0f;
    EXPECT_EQ(blast->Update(0.0f), 0);
    blast.reset();
    EXPECT_EQ(mesh->GetLockCount(), locksBefore);
}

// With a sound manager on a mixer without output, so that sounds play.
class EffectSoundsInGame : public EffectsInGame {
protected:
    void BeforeStart() override
    {
        app->mSoundManager = new SoundManager;
        app->mSoundManager->SetDevice(&mMixer);
        app->mSoundManager->SetEnabled(1);
    }
    AudioDevice mMixer;
};

TEST_F(EffectSoundsInGame, BounceSoundsPlayOnlyForFastBouncesApartFromTheLastOne)
{
    // High in the lobby, bounced by hand off a tilted surface (steeper than a floor, so it never
    // lands); between bounces it falls for the given time. The demo's shell is 0.4 in radius.
    ShellCasing* shell = Spawn<ShellCasing>("shell_9mmfmj", {200.0f, 60.0f, 160.0f}, {});
    ASSERT_NE(shell, nullptr);
    ASSERT_EQ(shell->GetBounceSoundCount(), 3);
    SoundManager* sounds = app->mSoundManager;
    ASSERT_NE(sounds, nullptr);
    auto bounceSounding = [&] {
        for (int slot = 0; slot < sounds->GetPlayingSlots(); ++slot)
            if (Sound* s = sounds->GetPlayingAt(slot);
                s && !s->IsDone() && std::string(s->GetName()).rfind("shell_bounce", 0) == 0)
                return true;
        return false;
    };
    struct Step {
        float fall;   // seconds of flight before the bounce
        float speed;  // of the bounce
        bool heard;
    };
    const Step steps[] = {
        {0.0f, 50.0f, false},   // where it was thrown from
        {0.1f, 50.0f, true},    // almost 4 units further
        {0.0f, 50.0f, false},   // in the same place
        {0.01f, 50.0f, false},  // a quarter of a unit: within twice the radius
        {0.1f, 50.0f, true},
        {0.1f, 10.0f, false},   // slower than 12
        {0.1f, 12.0f, false},
        {0.1f, 13.0f, true},
    };
    const Vector3 tilted{0.6f, 0.8f, 0.0f};
    for (size_t i = 0; i < std::size(steps); ++i) {
        if (steps[i].fall > 0.0f)
            shell->Update(steps[i].fall);
        app->StopAllSounds();
        shell->OnBounce(&tilted, steps[i].speed);
        EXPECT_EQ(bounceSounding(), steps[i].heard) << i;
        ASSERT_FALSE(shell->IsLanded()) << i;
    }
}

TEST_F(EffectsInGame, AHittingMissileBlowsUpSixteenHundredFromTheStandInLocalPlayerAndNotWithoutOne)
{
    const Vector3 start{1360.0f, 60.0f, 100.0f};
    const Vector3 forward{0.0f, 0.0f, 1.0f};
    auto hitFlash = [&]() -> LightFlash* {
        for (int i = 0; i < TheClient().mJobs.GetCount(); ++i)
            if (auto* flash = dynamic_cast<LightFlash*>(TheClient().mJobs.Get(i)))
                return flash;
        return nullptr;
    };
    const char* quick = "hit_target=1,travel_time=0.5,sound_delay=0.5";
    SpawnEffect("missile", &start, &forward, quick);
    Seconds(0.8f);
    EXPECT_EQ(hitFlash(), nullptr) << "no local player yet";

    const Vector3 standing{1360.0f, 0.0f, 276.0f};
    actor* player = MakeLocalPlayer(standing);
    ASSERT_NE(player, nullptr);
    EXPECT_NE(TheClient().GetHud(), nullptr);
    SpawnEffect("missile", &start, &forward, quick);
    Seconds(0.6f);
    LightFlash* flash = hitFlash();
    ASSERT_NE(flash, nullptr);
    Vector3 offset;
    flash->GetLight().GetPosition().Sub(offset, player->mPos.Get());
    EXPECT_NEAR(offset.Length(), 1600.0f, 0.5f);
}

}  // namespace
