// The suspects of the demo office in the running game: started with the seed 42, guard0 idles
// in the hall until Petrov's M4 rounds hit the hall's south wall, then leaves idling for the
// attack, hiding, flight or (knowing no one, only the noise) the hunt, and his record tells
// which in its status.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ai/AISuspect.h"
#include "ai/AI_Entity.h"
#include "characters/Char.h"
#include "entities/Door.h"
#include "entities/Trigger.h"
#include "game/GameApp.h"
#include "game/OfficeGameFixture.h"

namespace {

class DemoSuspects : public OfficeGameFixture {
protected:
    void BeforeStart() override { app->mSeed = 42; }
};

TEST_F(DemoSuspects, AfterPetrovsRoundsGuard0LeavesIdlingAndSaysSoInHisStatus)
{
    ASSERT_NE(gAIEntity, nullptr);
    Char* petrov = AsChar(FindEntity("Char", "Petrov"));
    ASSERT_NE(petrov, nullptr);
    auto* guard = static_cast<AISuspect*>(gAIEntity->FindCharacter(FindEntity("Char", "guard0")));
    ASSERT_NE(guard, nullptr);
    ASSERT_EQ(guard->mClass, AICharacter::kClass_Suspect);
    Seconds(1.0f);
    EXPECT_TRUE(guard->mBehaviour == AISuspect::kBehaviour_Idle || guard->mBehaviour == AISuspect::kBehaviour_Roam)
        << "quiet before the rounds: " << int(guard->mBehaviour);

    petrov->ExecuteCommandString("transitem M4", nullptr);
    Seconds(2.0f);
    petrov->ExecuteCommandString("aimat 500 50 223", nullptr);
    Seconds(0.5f);
    for (int i = 0; i < 3; ++i) {
        petrov->ExecuteCommandString("useitem 0", nullptr);
        Seconds(0.5f);
    }
    Seconds(8.0f);

    const std::set<std::string> texts[] = {
        {"Fleeing"},
        {"Seeking Hiding Place", "In Hiding Place"},
        {"Attacking", "Hiding to Reload", "Hiding to Recover", "Shooting", "Taking Cover - Readying",
         "Taking Cover - Can't See", "Taking Cover", "Readying To Attack", "Can't See to Attack", "Trying To Attack",
         "Reloading", "Firing Blind", "Taking Cover from Noise", "Cover Entrance"},
        {"Hunting"},
    };
    const int8_t b = guard->mBehaviour;
    ASSERT_TRUE(b == AISuspect::kBehaviour_Flee || b == AISuspect::kBehaviour_Hide || b == AISuspect::kBehaviour_Attack ||
                b == AISuspect::kBehaviour_Hunt)
        << "behaviour " << int(b) << ", status " << guard->mStatus;
    const std::set<std::string>& allowed = texts[b == AISuspect::kBehaviour_Flee   ? 0
                                                 : b == AISuspect::kBehaviour_Hide ? 1
                                                 : b == AISuspect::kBehaviour_Hunt ? 3
                                                                                   : 2];
    EXPECT_EQ(allowed.count(guard->mStatus), 1u) << guard->mStatus;
}

}  // namespace

namespace {

// The director's "bombtime" with the back office's bomb sends guard0 from the hall; he opens the
// shut door on his way (a wide one, met away from its hinge), says his line and sets the bomb off.
TEST_F(DemoSuspects, BombtimeSendsGuard0ThroughTheShutDoorToSetOffTheBackOfficesBomb)
{
    Char* g = AsChar(FindEntity("Char", "guard0"));
    ASSERT_NE(g, nullptr);
    auto* guard = static_cast<AISuspect*>(gAIEntity->FindCharacter(g));
    auto* bomb = AsTrigger(FindEntity("Trigger", "bomb1"));
    door* shut = AsDoor(FindEntity("door", "door1"));
    ASSERT_NE(bomb, nullptr);
    ASSERT_NE(shut, nullptr);
    ASSERT_EQ(shut->mState.Get(), door::kDoorState_Closed);
    Seconds(2.0f);

    Run("ent AI bombtime bomb1");
    TickAfter(100);
    EXPECT_EQ(guard->mBehaviour, AISuspect::kBehaviour_Bomb);
    EXPECT_STREQ(guard->mStatus, "Blowing a Bomb");
    bool opened = false;
    for (int i = 0; i < 300 && bomb->mState.Get() == trigger::kTriggerState_Ready; ++i) {
        TickAfter(100);
        opened = opened || shut->mState.Get() != door::kDoorState_Closed;
    }
    EXPECT_TRUE(opened) << "he opened the door";
    ASSERT_NE(bomb->mState.Get(), trigger::kTriggerState_Ready)
        << "the bomb never went off: " << guard->mStatus << " at " << guard->mPosition.x << " " << guard->mPosition.z;
    Seconds(1.0f);
    EXPECT_NE(guard->mBehaviour, AISuspect::kBehaviour_Bomb) << "a spent bomb is left";
    EXPECT_EQ(guard->mBombTrigger.mMagic, 0u);
}

}  // namespace
