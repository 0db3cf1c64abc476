// Throwables and evidence on the demo map: the flight step, bounces, landing, bounce sounds and
// the evidence's traces.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "entities/ThrowableFixture.h"
#include "game/WorldTrace.h"

namespace {

// A point inside the lobby, 60 above its floor. Flights have to start inside a cell, since one
// outside every cell lands at once.
const Vector3 kLobbyAir{192, 60, 160};
const Vector3 kUp{0, 1, 0};

TEST_F(ThrowableTest, ADropFallsUnderFixedGravityAndComesToRestOnTheFloor)
{
    auto* t = MakeAt<throwable>("throwable", kLobbyAir);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->mFalling.Get(), 1);
    EXPECT_FLOAT_EQ(t->mBoundRadius.Get(), 1.0f);
    EXPECT_FLOAT_EQ(t->mMass.Get(), 0.0f);
    ExpectNear(t->mRenderOffset.Get(), 0, -0.9f, 0);

    // A step is 0.1 s. Gravity of 384 first brings the velocity to -38.4, and the move then uses
    // that new velocity: -38.4 * 0.1 = -3.84. The second step moves twice as far, 7.68.
    Step(t);
    ExpectNear(t->mPos.Get(), 192, 60 - 384 * 0.01f, 160);
    ExpectNear(t->mPosVel.Get(), 0, -38.4f, 0);
    const float first = t->mPos.Get().y;
    Step(t);
    EXPECT_NEAR(first - t->mPos.Get().y, 2 * 3.84f, 1e-3f) << "it keeps accelerating";

    // At most 30 seconds of game time, so an object that never lands fails the test instead of
    // hanging it.
    for (int i = 0; i < 300 && t->mFalling.Get(); ++i)
        Step(t);
    EXPECT_EQ(t->mFalling.Get(), 0);
    EXPECT_GE(t->mPos.Get().y, 0.0f);
    EXPECT_LT(t->mPos.Get().y, 10.0f);
    ExpectNear(t->mPosVel.Get(), 0, 0, 0);
    EXPECT_GE(t->mNumBounces.Get(), 1);
    const Vector3 rest = t->mPos.Get();
    Step(t);
    ExpectNear(t->mPos.Get(), rest.x, rest.y, rest.z);
}

TEST_F(ThrowableTest, BouncesReflectKeepTheElasticShareAndLandOnlyOnFloors)
{
    // Bounce is called without a step, so no gravity enters the numbers. It mirrors the velocity
    // and keeps the elastic share, 0.5 by default: 30 becomes 15 and flies on, while 18 becomes 9,
    // slow enough to land on a floor. On the 45 degree slope (0, 0, -4) turns into (0, 4, 0) and
    // is halved to 2; that is slower still, but a slope is no floor, so the object keeps falling.
    struct {
        const char* what;
        const char* elasticity;  // null: no key
        Vector3 normal;
        Vector3 velocity;
        bool lands;
        float speedAfter;
    } cases[] = {
        {"floor at 30 bounces with 15", nullptr, kUp, {0, -30, 0}, false, 15.0f},
        {"floor at 18 leaves with 9 and lands", nullptr, kUp, {0, -18, 0}, true, 0.0f},
        {"wall at 18 never lands by the floor test", nullptr, {1, 0, 0}, {-18, 0, 0}, false, 9.0f},
        {"wall at 2", nullptr, {1, 0, 0}, {-2, 0, 0}, false, 1.0f},
        {"slanted 45 degrees is no floor", nullptr, {0, 0.7071068f, 0.7071068f}, {0, 0, -4}, false, 2.0f},
        {"elasticity 0 on a floor lands at once", "0", kUp, {0, -200, 0}, true, 0.0f},
        {"elasticity 0 on a wall stops and keeps falling", "0", {1, 0, 0}, {-200, 0, 0}, false, 0.0f},
        {"elasticity that is no number is the default", "nan", kUp, {0, -30, 0}, false, 15.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* t = c.elasticity ? MakeAt<throwable>("throwable", kLobbyAir, {std::string("elasticity=") + c.elasticity})
                               : MakeAt<throwable>("throwable", kLobbyAir);
        ASSERT_NE(t, nullptr);
        t->mPosVel = c.velocity;
        t->Bounce(c.normal, c.velocity.Length());
        EXPECT_EQ(t->mFalling.Get() == 0, c.lands);
        EXPECT_NEAR(t->mPosVel.Get().Length(), c.speedAfter, 1e-3f);
        EXPECT_TRUE(std::isfinite(t->mElasticity.Get()));
        EXPECT_EQ(t->mNumBounces.Get(), 1);
    }
}

TEST_F(ThrowableTest, TheEleventhBounceLandsAndAFloorLandingThenLandsOnce)
{
    auto* wall = MakeAt<CountingThrowable>("testcountingthrowable", kLobbyAir);
    ASSERT_NE(wall, nullptr);
    // The speed is put back to 100 each time and the normal is a wall's, so neither slowness nor a
    // floor can end the flight; only the count does, at 11.
    for (int i = 1; i <= 11; ++i) {
        wall->mPosVel.Set(-100, 0, 0);
        wall->Bounce(Vector3{1, 0, 0}, 100.0f);
        EXPECT_EQ(wall->mFalling.Get() == 0, i == 11) << i;
    }
    EXPECT_EQ(wall->mLandings, 1);

    auto* floor = MakeAt<CountingThrowable>("testcountingthrowable", kLobbyAir);
    // The next bounce is the eleventh and also a slow one on a floor, so both reasons to land hold
    // at once; OnLanded must still run just once.
    floor->mNumBounces = 10;
    floor->mPosVel.Set(0, -18, 0);
    floor->Bounce(kUp, 18.0f);
    EXPECT_EQ(floor->mFalling.Get(), 0);
    EXPECT_EQ(floor->mNumBounces.Get(), 11);
    EXPECT_EQ(floor->mLandings, 1);
}

TEST_F(ThrowableTest, BouncesFasterThanTwelveAwayFromTheLastOneSound)
{
    auto* t = MakeAt<throwable>("throwable", kLobbyAir, {"bouncesound=door_open"});
    ASSERT_NE(t, nullptr);
    TakeSounds();
    // Far from the object, so distance is no reason for silence and only the speed is tested.
    t->mLastBouncePos.Set(0, 0, 0);
    t->mPosVel.Set(-12, 0, 0);
    t->Bounce(Vector3{1, 0, 0}, 12.0f);
    EXPECT_EQ(TakeSounds(), 0) << "12 exactly is silent";

    t->mLastBouncePos.Set(0, 0, 0);
    t->mPosVel.Set(-12.5f, 0, 0);
    t->Bounce(Vector3{1, 0, 0}, 12.5f);
    std::vector<int> played;
    EXPECT_EQ(TakeSounds(&played), 1);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], SoundIndex("door_open"));

    t->mPosVel.Set(-50, 0, 0);
    t->Bounce(Vector3{1, 0, 0}, 50.0f);
    EXPECT_EQ(TakeSounds(), 0) << "a second bounce in the same place";
    // With a radius of 1 the limit is 2 units, and 2.5 is beyond it.
    t->mPos.Set(t->mPos.Get().x + 2.5f, t->mPos.Get().y, t->mPos.Get().z);
    t->mPosVel.Set(-50, 0, 0);
    t->Bounce(Vector3{1, 0, 0}, 50.0f);
    EXPECT_EQ(TakeSounds(), 1) << "more than twice the radius away";
}

TEST_F(ThrowableTest, NumberedBounceSoundsCountTheConsecutiveVariants)
{
    // Longer than the sound name field, so only the first kSoundNameSize - 1 characters are
    // stored, with or without the star.
    const std::string longName(200, 'x');
    // A star at the end asks for numbered sounds: paper_drop* stands for paper_drop1 and
    // paper_drop2 and is stored without its star. door_open* finds no numbered sound, so door_open
    // itself is played.
    struct {
        std::string value;
        int variants;
        const char* stored;
    } cases[] = {
        {"paper_drop*", 2, "paper_drop"},
        {"grenade_bounce*", 3, "grenade_bounce"},
        {"gun_drop*", 9, "gun_drop"},
        {"gun_drop", 0, "gun_drop"},
        {"gun_drop1", 0, "gun_drop1"},
        {"door_open*", 0, "door_open"},
        {"*", 0, ""},
        {"*gun_drop", 0, ""},
        {longName, 0, nullptr},
        {longName + "*", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.substr(0, 20));
        auto* t = MakeAt<throwable>("throwable", kLobbyAir, {"bouncesound=" + c.value});
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->mNumRandomBounces.Get(), c.variants);
        if (c.stored)
            EXPECT_STREQ(t->mBounceSound.Get(), c.stored);
        else
            EXPECT_EQ(std::string(t->mBounceSound.Get()), longName.substr(0, throwable::kSoundNameSize - 1));
        TakeSounds();
        std::vector<int> played;
        for (int i = 0; i < 40; ++i) {
            // Called directly, so neither speed nor place can silence it. Emptying the slots after
            // each call adds one index per bounce to the list.
            t->OnBounce();
            TakeSounds(&played);
        }
        ASSERT_EQ(played.size(), 40u);
        for (int index : played) {
            if (c.variants == 0) {
                EXPECT_EQ(index, SoundIndex(t->mBounceSound.Get()));
                continue;
            }
            bool isVariant = false;
            for (int n = 1; n <= c.variants; ++n)
                isVariant |= index == SoundIndex((std::string(c.stored) + std::to_string(n)).c_str());
            EXPECT_TRUE(isVariant) << index;
        }
        if (c.variants == 2) {
            // If both are equally likely, 40 plays miss one of them with a chance of 2 / 2^40, so
            // this does not fail by bad luck.
            std::set<int> distinct(played.begin(), played.end());
            EXPECT_EQ(distinct.size(), 2u) << "both variants are heard";
        }
    }
}

TEST_F(ThrowableTest, ElasticityDefaultsToHalf)
{
    EXPECT_FLOAT_EQ(MakeAt<throwable>("throwable", kLobbyAir)->mElasticity.Get(), 0.5f);
    // A given 0 is a valid value and must not be taken for a missing key, which means 0.5.
    EXPECT_FLOAT_EQ(MakeAt<throwable>("throwable", kLobbyAir, {"elasticity=0"})->mElasticity.Get(), 0.0f);
    EXPECT_FLOAT_EQ(MakeAt<throwable>("throwable", kLobbyAir, {"elasticity=0.8"})->mElasticity.Get(), 0.8f);
}

TEST_F(ThrowableTest, LaunchSetsTheFlightAndTheOwner)
{
    auto* owner = MakeChar("thrower", 3, 3);
    auto* t = MakeAt<throwable>("throwable", kLobbyAir);
    EntityHandleProperty handle;
    handle.SetFromRecord(owner);
    t->Launch(Vector3{100, 50, 0}, handle);
    ExpectNear(t->mPosVel.Get(), 100, 50, 0);
    ExpectNear(t->mPosTargetVel.Get(), 100, 50, 0);
    EXPECT_EQ(t->mOwner.ResolveServer(), owner);
    EXPECT_EQ(t->mIgnoreOwner.Get(), 1);
    // The step moves x by 100 * 0.1 = 10, while y gains 5 from the launch and loses 3.84 to
    // gravity.
    Step(t);
    ExpectNear(t->mPos.Get(), 192 + 10, 60 + 5 - 3.84f, 160, 1e-2f);

    t->mFalling = 0;
    t->Launch(Vector3{100, 50, 0}, handle);
    const Vector3 rest = t->mPos.Get();
    Step(t);
    // A resting object does not fly again.
    ExpectNear(t->mPos.Get(), rest.x, rest.y, rest.z);
}

TEST_F(ThrowableTest, AFlightOutOfEveryCellLandsWhereItIs)
{
    auto* t = MakeAt<throwable>("throwable", Vector3{192, 60, 160});
    t->mPos.Set(-50, 60, 160);  // outside the world
    t->mPosVel.Set(-10, 0, 0);
    Step(t);
    EXPECT_EQ(t->mFalling.Get(), 0);
    // A move at -10 would have reached x -51, so the unchanged position shows that it landed
    // without moving.
    ExpectNear(t->mPos.Get(), -50, 60, 160);
    EXPECT_TRUE(Traced("Throwable landed in an invalid region"));
}

TEST_F(ThrowableTest, AWallThrowBouncesBackOffTheWall)
{
    // Thrown east at the lobby's east wall (x 384) beside the doorway.
    auto* t = MakeAt<throwable>("throwable", Vector3{370, 60, 60});
    // The wall is 14 units away and one step covers 30, so the first step already meets it.
    t->mPosVel.Set(300, 0, 0);
    for (int i = 0; i < 3; ++i)
        Step(t);
    EXPECT_LT(t->mPos.Get().x, 384.0f);
    EXPECT_LT(t->mPosVel.Get().x, 0.0f) << "it comes back";
    // Three steps of gravity take at most 3.84 + 7.68 + 11.52 = 23.04 off the height of 60, so it
    // is still in the air.
    EXPECT_EQ(t->mFalling.Get(), 1);
}

TEST_F(ThrowableTest, EvidenceGrowsItsHeightsAndAnswersUseTracesOnly)
{
    auto* e = MakeAt<Evidence>("Evidence", kLobbyAir,
                               {"BoundRadius=10", "BoundHeightA=2", "BoundHeightB=3", "itemname=ledger"});
    ASSERT_NE(e, nullptr);
    // By its entity class it is no throwable, yet AsThrowable accepts it, so IsKindOf cannot stand
    // in for that call.
    EXPECT_FALSE(e->IsKindOf("throwable"));
    EXPECT_TRUE(e->IsKindOf("actor"));
    EXPECT_EQ(AsThrowable(e), e);
    EXPECT_STREQ(e->mItemName.Get(), "ledger");
    EXPECT_EQ(e->mFalling.Get(), 1);
    EXPECT_EQ(e->mCollideActors.Get(), 0);
    EXPECT_EQ(e->mCollideWorld.Get(), 0);
    // The throwable's spawn set the radius to 1 after the keys; the heights follow the largest.
    const float m = e->mBoundHeightA.Get();
    EXPECT_FLOAT_EQ(m, 3.0f);
    EXPECT_FLOAT_EQ(e->mBoundHeightB.Get(), m);
    EXPECT_FLOAT_EQ(e->mBoundBoxHeight.Get(), m);

    const Vector3 p = e->mPos.Get();
    const Vector3 start{p.x - 50, p.y, p.z};
    const Vector3 end{p.x + 50, p.y, p.z};
    struct {
        const char* what;
        uint32_t purpose;
        bool hits;
    } cases[] = {{"use trace", 2, true}, {"shot", 1, false}, {"plain", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TraceResult r;
        e->TraceRay(start, end, 0xFFFFFFFF, r, c.purpose);
        EXPECT_EQ(r.mHitEntity == e, c.hits);
        if (c.hits) {
            // Trace distances are squared: the ray starts 50 away and enters the sphere of radius
            // 1 after 49, which gives 2401.
            EXPECT_NEAR(r.mDistance, (50 - 1.0f) * (50 - 1.0f), 1e-2f);
        } else {
            float entry = 0, exit = 0;
            EXPECT_EQ(e->TraceBoundingSphere(start, end, 0xFFFFFFFF, c.purpose, &entry, &exit), 0);
        }
    }
    TraceResult nearer;
    // Squared as well: an earlier hit 10 units away beats the evidence at 49.
    nearer.mDistance = 100.0f;
    e->TraceRay(start, end, 0, nearer, 2);
    EXPECT_EQ(nearer.mHitEntity, nullptr) << "a nearer hit stays";

    // The trigger hides the evidence, and then even the use trace, purpose 2, no longer finds it.
    e->Trigger();
    EXPECT_EQ(e->mVisible.Get(), 0);
    for (uint32_t purpose : {0u, 1u, 2u}) {
        TraceResult r;
        e->TraceRay(start, end, 0xFFFFFFFF, r, purpose);
        EXPECT_EQ(r.mHitEntity, nullptr);
        float entry = 0, exit = 0;
        EXPECT_EQ(e->TraceBoundingSphere(start, end, 0xFFFFFFFF, purpose, &entry, &exit), 0);
    }
}

}  // namespace
