// The level entity's keys on the real server and its client copy: the texture flow rate reaches
// the game application from both.

#include <gtest/gtest.h>

#include <string>

#include "entities/WorldSpawn.h"
#include "tests/entities/MapLogicFixture.h"

namespace {

class WorldSpawnTest : public MapLogicTest {
protected:
    // The rate lives in app, not in the level entity, so it is set back before the base class
    // tears down.
    void TearDown() override
    {
        app->SetTimeRate(1.0f);
        MapLogicTest::TearDown();
    }
};

TEST_F(WorldSpawnTest, TheFlowRateAndTheMusicComeFromTheKeys)
{
    // Keys match without regard to case. An empty value and a missing key both give a rate of 1,
    // whereas an explicit 0 is kept.
    const struct {
        const char* key;
        float rate;
    } cases[] = {{"flowrate=2.5", 2.5f}, {"FLOWRATE=0.25", 0.25f}, {"flowrate=0", 0.0f},
                 {"flowrate=", 1.0f},    {"Mass=1", 1.0f}};
    for (const auto& c : cases) {
        // 7 is none of the expected rates, so a match must come from the new level.
        app->SetTimeRate(7.0f);
        worldspawn* level = Make<worldspawn>("worldspawn", {c.key, "music=amb_office_quiet", "dynamicmusic=x"});
        ASSERT_NE(level, nullptr) << c.key;
        EXPECT_FLOAT_EQ(level->mTextureFlowRate.Get(), c.rate) << c.key;
        EXPECT_FLOAT_EQ(app->mCycleRate, c.rate) << c.key;
        EXPECT_STREQ(level->mMusic.Get(), "amb_office_quiet");
        EXPECT_STREQ(level->mDynamicMusic.Get(), "x");
        level->Remove();
    }
}

TEST_F(WorldSpawnTest, TheClientCopySetsTheFlowRateItReceives)
{
    worldspawn* level = Make<worldspawn>("worldspawn", {"flowrate=0.5"});
    ASSERT_NE(level, nullptr);
    // Overwrites the 0.5 that the server's level has set, so that finding 0.5 again below shows
    // the copy's work.
    app->SetTimeRate(3.0f);
    TickAfter(20);
    TickAfter(20);
    auto* copy = AsWorldSpawn(ClientCopyOf(level));
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->mTextureFlowRate.Get(), 0.5f);
    EXPECT_FLOAT_EQ(app->mCycleRate, 0.5f);
}

} // namespace
