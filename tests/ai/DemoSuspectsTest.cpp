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
