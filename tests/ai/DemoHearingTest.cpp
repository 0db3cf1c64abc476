// Who hears a shot on the demo map, with the director the shipped navigation map makes: a round
// fired at the hall's east end reaches guard0 down the hall halved once (he does not know the
// shooter), and a listener in the storeroom store3, which no navigation cell holds, only halved
// twice.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "ai/AI_Entity.h"
#include "characters/Char.h"
#include "game/GameServices.h"
#include "game/OfficeGameFixture.h"

namespace {

class DemoHearing : public OfficeGameFixture {};

TEST_F(DemoHearing, AShotAtTheHallsEastEndIsHeardLoudByGuard0AndFaintlyInTheStorerooms)
{
    ASSERT_NE(gAIEntity, nullptr) << "the demo's director";
    AI_Entity& ai = *gAIEntity;
    Char* petrov = AsChar(FindEntity("Char", "Petrov"));
    Char* guard0 = AsChar(FindEntity("Char", "guard0"));
    Char* host0 = AsChar(FindEntity("Char", "host0"));
    ASSERT_TRUE(petrov && guard0 && host0);
    AICharacter* shooter = ai.FindCharacter(petrov);
    AICharacter* guard = ai.FindCharacter(guard0);
    AICharacter* listener = ai.FindCharacter(host0);
    ASSERT_TRUE(shooter && guard && listener);

    // Petrov at the hall's east end, host0 in store3.
    shooter->mPosition.FromWorld(1120, 36, 160);
    shooter->mCell = ai.mMap.CellOfPoint(shooter->mPosition);
    listener->mPosition.FromWorld(1816, 36, 264);
    listener->mCell = ai.mMap.CellOfPoint(listener->mPosition);
    ASSERT_GE(shooter->mCell, 0);
    ASSERT_EQ(listener->mCell, -1) << "store3 cannot be occupied";
    ASSERT_EQ(guard->mCell, shooter->mCell);
    guard->mHasSound = 0;
    listener->mHasSound = 0;

    // The round's 101, halved when neither knows the other (and again across unlinked cells),
    // less one per 50 AI units.
    auto expected = [&](AICharacter& listener, int linkedFactor) {
        const bool known = shooter->mPerception.Knows(&listener, true) || listener.mPerception.Knows(shooter, true);
        const int32_t d = int32_t(std::sqrt(double(AIDistanceSq(shooter->mPosition, listener.mPosition))));
        return (known ? 101 : 50) / linkedFactor - d / 50;
    };
    const int toGuard = expected(*guard, 1);
    const int toListener = expected(*listener, 2);
    NotifyAINoise(petrov, Vector3{1150, 50, 160}, 0);
    EXPECT_EQ(guard->mHasSound, 1);
    EXPECT_EQ(guard->mSoundStrength, toGuard) << "guard0 stands 280 AI units off";
    EXPECT_EQ(guard->mSoundKind, 101) << "the demo's ShootRegularAmmo";
    EXPECT_EQ(listener->mSoundStrength, toListener) << "store3 is linked to no cell";
    EXPECT_LT(listener->mSoundStrength, guard->mSoundStrength);
    EXPECT_EQ(ai.mAlarm, 1) << "the player's regular round";
}

}  // namespace
