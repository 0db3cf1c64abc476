// The player's orders typed at the console on the demo office, as the command menu writes them
// into Petrov: a shout for compliance without a target warns host0, who faces him across the
// lobby, and is heard from Petrov, and an order with a point no map holds leaves the game
// running.

#include <gtest/gtest.h>

#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "characters/Char.h"
#include "game/OfficeGameFixture.h"

namespace {

class DemoOrders : public OfficeGameFixture {};

TEST_F(DemoOrders, ComplianceWithoutATargetWarnsHost0AndIsHeardFromPetrov)
{
    ASSERT_NE(gAIEntity, nullptr);
    AI_Entity& ai = *gAIEntity;
    AICharacter* petrov = ai.FindCharacter(FindEntity("Char", "Petrov"));
    AICharacter* host0 = ai.FindCharacter(FindEntity("Char", "host0"));
    ASSERT_TRUE(petrov && host0);
    // host0 faces Petrov across the lobby and comes to know him; then the team holds still and
    // its own orders to her are set aside, so that only Petrov's shout follows.
    Seconds(2.0f);
    ai.mRunning = 0;
    host0->mWarned = 0;
    host0->mWarnedBy = AICharacter::kNoOfficer;
    host0->mWarningLevel = 0;
    host0->mHasSound = 0;

    Run("ent Petrov set AICmd 6");
    TickAfter(100);
    EXPECT_EQ(AsChar(FindEntity("Char", "Petrov"))->mAICmd.Get(), 0) << "taken";
    EXPECT_EQ(host0->mWarningLevel, 1);
    EXPECT_EQ(host0->mWarnedBy, 0) << "by the player";
    EXPECT_EQ(host0->mHasSound, 1);
    EXPECT_EQ(host0->mSoundKind, gAIParams.mYellAtSuspect);
    EXPECT_EQ(host0->mSoundByOfficer, 1);
    AIPoint yelledAt;
    AI_Entity::BuildTargetPoint(petrov->mPosition, petrov->mCell, 0, &yelledAt);
    EXPECT_TRUE(host0->mSoundPoint.IsSame(yelledAt)) << "from Petrov";
}

TEST_F(DemoOrders, AnOrderWithAPointNoMapHoldsLeavesTheGameRunning)
{
    ASSERT_NE(gAIEntity, nullptr);
    AI_Entity& ai = *gAIEntity;
    const uint8_t red = ai.mElements[0].mAction;
    const uint8_t blue = ai.mElements[1].mAction;
    Run("ent Petrov set AICmdPoint nan 0 0");
    Run("ent Petrov set AICmd 14");
    Seconds(0.5f);
    EXPECT_EQ(ai.mElements[0].mAction, red) << "the chemlight has no place to go";
    EXPECT_EQ(ai.mElements[1].mAction, blue);
    Run("ent Petrov set AICmd 13");
    Seconds(0.5f);
    EXPECT_EQ(ai.mElements[AI_Entity::kWholeElement].mAction, TeamElement::kAction_Follow)
        << "the fall-in needs no point";
    EXPECT_NE(app->mServer, nullptr);
    EXPECT_EQ(gAIEntity, &ai);
}

}  // namespace
