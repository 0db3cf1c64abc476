// The demo's people under the director: the real game in process on "office", the director made
// by the server's start. Every person has a bound record of its class, and "ent AI STOP" stops
// the passes while the AI clock runs on.

#include <gtest/gtest.h>

#include <vector>

#include "ai/AI_Entity.h"
#include "characters/Char.h"
#include "game/Console.h"
#include "game/EntityServices.h"
#include "game/GameAppFixture.h"

namespace {

class AIRecordsScenario : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        UseDemoSources();
        LaunchMap("office");
        ASSERT_NE(app->mServer, nullptr);
        TickAfter(20);
        ASSERT_NE(gAIEntity, nullptr);
    }
    void TearDown() override
    {
        app->StopGame();
        GameAppFixture::TearDown();
    }
};

int ClassOfType(int type)
{
    switch (type) {
    case Char::kCharType_Officer: return AICharacter::kClass_Officer;
    case Char::kCharType_Suspect: return AICharacter::kClass_Suspect;
    default: return AICharacter::kClass_Hostage;
    }
}

std::vector<int> Cursors()
{
    return {gAIPassState.mCivilianIndex, gAIPassState.mPerceptionIndex, gAIPassState.mOfficerIndex};
}

TEST_F(AIRecordsScenario, EveryPersonHasARecordOfItsClassAndStopFreezesThePasses)
{
    AI_Entity* ai = gAIEntity;
    int people = 0;
    int ofClass[4] = {};
    EntityIterator chars;
    while (GameEntity* entity = chars.NextOfClass("Char")) {
        Char* c = AsChar(entity);
        ASSERT_NE(c, nullptr);
        ++people;
        AICharacter* record = ai->FindCharacter(c);
        ASSERT_NE(record, nullptr) << c->GetName();
        EXPECT_EQ(record->mClass, ClassOfType(c->mCharType.Get())) << c->GetName();
        EXPECT_EQ(record->mChar, c);
        ++ofClass[record->mClass];
    }
    EXPECT_GE(people, 3) << "an officer, a hostage and a suspect at least";
    EXPECT_EQ(ai->mSuspectCount, ofClass[AICharacter::kClass_Suspect]);
    EXPECT_EQ(ai->mHostageCount, ofClass[AICharacter::kClass_Hostage]);
    // The officers count up to the highest slot bound: the player's 0 and the team's 8 to 11.
    EXPECT_EQ(ai->mCharacterTotal, ai->mOfficerCount + ai->mSuspectCount + ai->mHostageCount);

    app->mConsole->Execute("ent AI STOP");
    TickAfter(20);
    ASSERT_EQ(ai->mRunning, 0);
    const std::vector<int> stopped = Cursors();
    const float clock = ai->mClock;
    for (int i = 0; i < 8; ++i)
        TickAfter(20);
    EXPECT_EQ(Cursors(), stopped) << "no pass runs";
    EXPECT_GT(ai->mClock, clock) << "the clock runs on";

    app->mConsole->Execute("ent AI start");
    for (int i = 0; i < 8; ++i)
        TickAfter(20);
    EXPECT_NE(Cursors(), stopped);
}

}  // namespace
