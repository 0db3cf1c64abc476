#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effects/Effect.h"
#include "entities/Actor.h"
#include "objects/Client.h"
#include "support/Carriers.h"
#include "support/FatalCapture.h"

// Effects that spawn effects, on the real client: MultiEffects' keys and hand-on text, the
// missile's hit effect, and the limits that end chains naming themselves.

namespace {

class EffectChains : public CarrierTest {
protected:
    void SetUp() override
    {
        CarrierTest::SetUp();
        UseTable("missile_smoke TestEffect (tag=smoke)\n");
    }

    // The entries below with the given "missile_smoke" line.
    void UseTable(const std::string& smoke)
    {
        Write("chains.dat",
              "Effects\n{\n"
              "default     TestEffect   (tag=default)\n"
              "fx_a        TestEffect   (tag=a)\n"
              "fx_b        TestEffect   (tag=b)\n"
              "two         MultiEffects (0=fx_a, 1=fx_b, colour=red)\n"
              "gap         MultiEffects (0=fx_a, 5=fx_b)\n"
              "self        MultiEffects (0=self)\n"
              "cycle_a     MultiEffects (0=cycle_b)\n"
              "cycle_b     MultiEffects (0=cycle_a)\n"
              "fan         MultiEffects (0=fan, 1=fan, 2=fan)\n"
              + smoke +
              "hit_missile MissileEffect (hit_target=1, hit_effect=fx_a, travel_time=0.5, sound_delay=0.5)\n"
              "}\n");
        auto table = std::make_unique<EffectDataTable>();
        ASSERT_EQ(CaptureFatal([&] { table->Load("chains.dat", 1); }), "");
        SetEffectTable(table.get());
        mChains = std::move(table);
        TestEffect::Reset();
    }

    int Jobs() const { return worlds->mClient.mJobs.GetCount(); }

    // A client-side actor standing in for the local player's character at the point (once the
    // HUD was made for the player's character, the client keeps whom it follows).
    void PlacePlayer(const Vector3& at)
    {
        Char* character = SpawnChar("player", 0, "Player", 1);
        worlds->SetPlayer(character->GetRecord());
        actor* server = worlds->SpawnAs<actor>();
        ASSERT_NE(server, nullptr);
        worlds->Round();
        ASSERT_NE(worlds->mClient.GetHud(), nullptr);
        actor* copy = worlds->ClientCopy<actor>(server);
        ASSERT_NE(copy, nullptr);
        copy->mPos = at;
        worlds->mClient.mLocalCharacter = copy;
    }

    std::unique_ptr<EffectDataTable> mChains;
};

TEST_F(EffectChains, MultiEffectsSpawnsTheNumberedKeysUpToItsPairCountWithTheOtherPairs)
{
    const Vector3 at{1.0f, 2.0f, 3.0f};
    const Vector3 up{0.0f, 1.0f, 0.0f};
    SpawnEffect("two", &at, &up, "extra=7");
    ASSERT_EQ(TestEffect::sSeen.size(), 2u);
    EXPECT_EQ(TestEffect::sSeen[0].tag, "a");
    EXPECT_EQ(TestEffect::sSeen[1].tag, "b");
    for (const TestEffect::Seen& seen : TestEffect::sSeen) {
        EXPECT_EQ(seen.params.rfind("extra=7;colour=red;", 0), 0u) << seen.params;
        EXPECT_FLOAT_EQ(seen.position.z, 3.0f);
        EXPECT_FLOAT_EQ(seen.direction.y, 1.0f);
    }
    // Two pairs: only "0" and "1" are looked at, so "5" is never reached.
    TestEffect::Reset();
    SpawnEffect("gap", &at, &up, nullptr);
    ASSERT_EQ(TestEffect::sSeen.size(), 1u);
    EXPECT_EQ(TestEffect::sSeen[0].tag, "a");
    EXPECT_EQ(TestEffect::sSeen[0].params, "tag=a;");
    // Each MultiEffects ends at its first update, after its children were spawned.
    EXPECT_EQ(Jobs(), 5);
    worlds->ClientUpdate();
    EXPECT_EQ(Jobs(), 0);
}

TEST_F(EffectChains, ChainsThatNameThemselvesStopAtEightGenerationsAndFiveHundredTwelveAFrame)
{
    struct Case {
        const char* name;
        int made;  // the first effect and what it spawned
    };
    const Case cases[] = {
        {"self", 1 + 8},
        {"cycle_a", 1 + 8},
        {"fan", 1 + Client::kMaxEffectSpawnsPerFrame},
    };
    for (const Case& c : cases) {
        worlds->mClient.mJobs.DeleteAll(1);
        worlds->Round();  // a new client frame: the count starts again
        SpawnEffect(c.name, nullptr, nullptr, nullptr);
        EXPECT_EQ(Jobs(), c.made) << c.name;
    }
}

TEST_F(EffectChains, AMissileWhoseSmokeIsAMissileSpawnsAtMostEightDeepInOneUpdatePass)
{
    UseTable("missile_smoke MissileEffect (travel_time=100)\n");
    SpawnEffect("missile_smoke", nullptr, nullptr, nullptr);
    worlds->Round();
    EXPECT_EQ(Jobs(), 1 + 8);
    worlds->Round();
    EXPECT_LE(Jobs(), 9 + Client::kMaxEffectSpawnsPerFrame);
    EXPECT_GT(Jobs(), 9);
}

TEST_F(EffectChains, AHittingMissileSpawnsItsHitEffectSixteenHundredFromThePlayerFacingThePlayer)
{
    const Vector3 player{100.0f, 0.0f, 0.0f};
    PlacePlayer(player);
    const Vector3 start{100.0f, 50.0f, 400.0f};
    const Vector3 forward{0.0f, 0.0f, 1.0f};
    SpawnEffect("hit_missile", &start, &forward, nullptr);
    const TestEffect::Seen* hit = nullptr;
    int rounds = 0;
    while (!hit && rounds < 20) {
        worlds->Round();
        ++rounds;
        for (const TestEffect::Seen& seen : TestEffect::sSeen)
            if (seen.tag == "a")
                hit = &seen;
    }
    ASSERT_NE(hit, nullptr);
    EXPECT_GE(rounds, 5);  // the first update past 0.5 s
    EXPECT_LE(rounds, 6);
    Vector3 offset;
    hit->position.Sub(offset, player);
    EXPECT_NEAR(offset.Length(), 1600.0f, 0.05f);
    EXPECT_NEAR(offset.Dot(hit->direction), -1600.0f, 0.05f);
    EXPECT_GT(offset.z, 0.0f);  // on the line toward the missile
    // It lives the sound delay more, then ends; only one hit effect was spawned.
    for (int i = 0; i < 4; ++i) {
        worlds->Round();
        EXPECT_EQ(Jobs(), 1) << i;
    }
    worlds->Round();
    EXPECT_EQ(Jobs(), 0);
    int hits = 0;
    for (const TestEffect::Seen& seen : TestEffect::sSeen)
        hits += seen.tag == "a";
    EXPECT_EQ(hits, 1);
}

TEST_F(EffectChains, WithoutALocalPlayerAMissileSpawnsNoHitEffect)
{
    const Vector3 start{0.0f, 50.0f, 0.0f};
    const Vector3 forward{0.0f, 0.0f, 1.0f};
    SpawnEffect("hit_missile", &start, &forward, nullptr);
    for (int i = 0; i < 12; ++i)
        worlds->Round();
    for (const TestEffect::Seen& seen : TestEffect::sSeen)
        EXPECT_EQ(seen.tag, "smoke");
    EXPECT_FALSE(TestEffect::sSeen.empty());
    EXPECT_EQ(Jobs(), 0);
}

}  // namespace
