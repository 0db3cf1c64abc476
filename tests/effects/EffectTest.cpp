/*
 * Spawns effects by name and by table index, then steps the client and checks the records that the
 * test effects leave in TestEffect::sSeen. Those records show the variant taken, whether a
 * position arrived, how often each effect was updated and whether it was deleted. The last test
 * runs without the fixture, so no client exists there.
 */
#include <gtest/gtest.h>

#include "effects/Effect.h"
#include "objects/Client.h"
#include "support/Carriers.h"

namespace {

using EffectFramework = CarrierTest;

TEST_F(EffectFramework, SpawningByNameTakesTheVariantAndHandsOnThePositionAsGiven)
{
    const Vector3 at{7.0f, 8.0f, 9.0f};
    struct Case {
        const char* name;
        const Vector3* position;
        int detail;
        const char* tag;  // null: nothing spawned
    };
    // Lookup ignores case, and an unknown name falls to the default entry. Detail 0 picks the low
    // variant of fx_b, while fx_none is known but makes nothing.
    const Case cases[] = {
        {"fx_a", &at, 2, "a"},
        {"FX_A", nullptr, 2, "a"},
        {"no_such_effect", &at, 2, "default"},
        {"fx_b", &at, 0, "b_low"},
        {"fx_b", &at, 1, "b"},
        {"fx_none", &at, 2, nullptr},
    };
    for (const Case& c : cases) {
        // Records pile up across spawns, so without this the size check below would count earlier
        // cases too.
        TestEffect::Reset();
        mResources.detail = c.detail;
        SpawnEffect(c.name, c.position, nullptr, nullptr);
        if (!c.tag) {
            EXPECT_TRUE(TestEffect::sSeen.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(TestEffect::sSeen.size(), 1u) << c.name;
        EXPECT_EQ(TestEffect::sSeen[0].tag, c.tag) << c.name;
        EXPECT_EQ(TestEffect::sSeen[0].hadPosition, c.position != nullptr) << c.name;
    }
}

TEST_F(EffectFramework, AnIndexOutsideTheTableSpawnsNothing)
{
    // Count() is the first index past the table; 40000 would turn negative if squeezed into a
    // signed 16-bit number.
    for (int index : {-1, -32768, mEffects.Count(), 40000}) {
        SpawnEffectByIndex(index, nullptr, nullptr, "tag=x");
        EXPECT_TRUE(TestEffect::sSeen.empty()) << index;
    }
    EXPECT_EQ(worlds->mClient.mJobs.GetCount(), 0);
}

TEST_F(EffectFramework, TheListUpdatesEachEffectOnceAFrameAndDropsEndedOnesInThatFrame)
{
    Client& client = worlds->mClient;
    SpawnEffect("fx_a", nullptr, nullptr, nullptr);        // ends at its first update
    SpawnEffect("fx_a", nullptr, nullptr, nullptr);        // next to it, ends too
    SpawnEffect("fx_c", nullptr, nullptr, nullptr);        // three updates
    SpawnEffect("fx_spawner", nullptr, nullptr, nullptr);  // spawns an fx_a at its first update
    ASSERT_EQ(client.mJobs.GetCount(), 4);
    worlds->ClientUpdate();
    // Four spawned here plus the fx_a that fx_spawner adds during the pass.
    ASSERT_EQ(TestEffect::sSeen.size(), 5u);
    for (int i : {0, 1, 2, 3, 4})
        EXPECT_EQ(TestEffect::sSeen[i].updates, 1) << i;
    EXPECT_TRUE(TestEffect::sSeen[0].deleted && TestEffect::sSeen[1].deleted);
    EXPECT_TRUE(TestEffect::sSeen[4].deleted);  // the spawned one had its update in the same pass
    // The three fx_a are gone; fx_c and fx_spawner remain.
    EXPECT_EQ(client.mJobs.GetCount(), 2);
    worlds->ClientUpdate();
    worlds->ClientUpdate();
    EXPECT_EQ(TestEffect::sSeen[2].updates, 3);
    EXPECT_EQ(TestEffect::sSeen[3].updates, 2);
    EXPECT_EQ(client.mJobs.GetCount(), 0);
}

TEST(EffectWithoutClient, SpawningDoesNothing)
{
    ASSERT_EQ(GetClient(), nullptr);
    TestEffect::Reset();
    const Vector3 at{1.0f, 2.0f, 3.0f};
    SpawnEffect("fx_a", &at, &at, "a=1");
    SpawnEffectByIndex(1, &at, &at, nullptr);
    EXPECT_TRUE(TestEffect::sSeen.empty());
}

}  // namespace
