// The demo office's hostage and civilians with the director running, for each seed of the
// generator: host0 keeps complying across the lobby from Petrov, the clerk keeps its place while
// nothing alerts it, and once Petrov's round has been heard it goes where its behaviour takes it
// without ever standing where no cube of the navigation map is standable.

#include <gtest/gtest.h>

#include "ai/AIHostage.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/Cube.h"
#include "ai/navigation/CubeCell.h"
#include "characters/Char.h"
#include "engine/MathUtils.h"
#include "game/EntityServices.h"
#include "game/GameAppFixture.h"

namespace {

constexpr uint32_t kFrameMs = 20;
// A rifle round: the regular ammunition class.
constexpr int kRegularAmmo = 0;

class DemoCivilians : public GameAppFixture, public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        UseDemoSources();
        SeedRandom(GetParam());
        LaunchMap("office");
        ASSERT_NE(app->mServer, nullptr);
        // The team would come to cuff host0 while she complies.
        for (const char* officer : {"Sato", "Grimaldi", "Voss", "Mbeki"})
            if (GameEntity* e = FindEntity("Char", officer))
                e->Remove();
        TickAfter(kFrameMs);
        ai = gAIEntity;
        ASSERT_NE(ai, nullptr);
        clerk = static_cast<AIHostage*>(ai->FindCharacter(FindEntity("Char", "clerk")));
        host = ai->FindCharacter(FindEntity("Char", "host0"));
        ASSERT_NE(host, nullptr);
        petrov = FindEntity("Char", "Petrov");
        ASSERT_NE(clerk, nullptr);
        ASSERT_EQ(clerk->mClass, AICharacter::kClass_Hostage);
        ASSERT_NE(petrov, nullptr);
    }
    void TearDown() override
    {
        app->StopGame();
        GameAppFixture::TearDown();
    }
    AIPoint ClerkAt() const
    {
        const Vector3 at = clerk->mChar->mPos.Get();
        AIPoint p;
        p.FromWorld(at.x, at.y, at.z);
        return p;
    }
    // The point lies in a standable cube of the navigation map.
    bool Standable(const AIPoint& p) const
    {
        int16_t cellIndex = -1;
        int32_t cubeIndex = -1;
        ai->mMap.GetCellAndCube(p, &cellIndex, &cubeIndex);
        const CubeCell* cell = ai->mMap.GetCell(cellIndex);
        const Cube* cube = cell ? cell->GetCube(cubeIndex) : nullptr;
        return cube && cube->IsStandable(Cube::kAnySubSquare);
    }

    AI_Entity* ai = nullptr;
    AIHostage* clerk = nullptr;
    AICharacter* host = nullptr;
    GameEntity* petrov = nullptr;
};

TEST_P(DemoCivilians, Host0KeepsComplyingAndTheClerkWaitsUnalertedThenNeverWalksThroughAWall)
{
    const AIPoint start = ClerkAt();
    ASSERT_TRUE(Standable(start)) << "where the map places it";
    for (int i = 0; i < 100; ++i)
        TickAfter(kFrameMs);
    EXPECT_TRUE(ClerkAt().IsSameLoose(start)) << "nothing alerted it";
    EXPECT_EQ(clerk->mAlerted, 0);
    EXPECT_EQ(host->Posture(), AICharacter::kPosture_Complying);
    EXPECT_STREQ(host->mStatus, "Complying") << "she knows Petrov";

    ai->OnNoise(petrov, Vector3{560.0f, 50.0f, 96.0f}, kRegularAmmo);
    int steps = 0;
    for (int i = 0; i < 500; ++i) {
        TickAfter(kFrameMs);
        const AIPoint at = ClerkAt();
        ASSERT_TRUE(Standable(at)) << "frame " << i << " at " << at.x << " " << at.y << " " << at.z << ", "
                                   << clerk->mStatus << ", " << clerk->mMoveStatus;
        steps += at.IsSameLoose(start) ? 0 : 1;
    }
    EXPECT_EQ(clerk->mAlerted, 1) << "it heard the round";
    EXPECT_EQ(host->Posture(), AICharacter::kPosture_Complying) << "the round did not make her run";
    RecordProperty("framesAway", steps);
}

INSTANTIATE_TEST_SUITE_P(Seeds, DemoCivilians, ::testing::Range(1u, 21u));

}  // namespace
