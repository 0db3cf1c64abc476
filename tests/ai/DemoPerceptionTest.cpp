// The demo office with its director running: Petrov at the lobby's doorway sees guard0 down the
// hall through the open front door, and forgets him SeenDelay after the door shuts between them.

#include <gtest/gtest.h>

#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AIDirection.h"
#include "characters/Char.h"
#include "entities/Door.h"
#include "game/EntityServices.h"
#include "game/GameAppFixture.h"

namespace {

// At 20 ms a frame, the 250 frames allowed for a door are five seconds and the 50 given to Petrov
// to notice the guard are one.
constexpr uint32_t kFrameMs = 20;

// Runs the demo frame by frame with Petrov held at one spot, so that the front door is what
// changes between him and guard0. Frame is the step the waits are built from: it places him, then
// ticks.
class DemoPerception : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        UseDemoSources();
        LaunchMap("office");
        ASSERT_NE(app->mServer, nullptr);
        TickAfter(kFrameMs);
        ai = gAIEntity;
        ASSERT_NE(ai, nullptr);
        petrov = ai->FindCharacter(FindEntity("Char", "Petrov"));
        guard = ai->FindCharacter(FindEntity("Char", "guard0"));
        frontDoor = static_cast<door*>(FindEntity("door", "front_door"));
        ASSERT_TRUE(petrov && guard && frontDoor);
        ASSERT_EQ(petrov, &ai->mOfficers[0]);
    }
    void TearDown() override
    {
        app->StopGame();
        GameAppFixture::TearDown();
    }
    // Petrov stands in the lobby's doorway looking down the hall; his record follows him there.
    void PlacePetrov()
    {
        const Vector3 at{360.0f, 36.0f, 160.0f};
        petrov->mChar->SetPosition(at);
        // Direction 2 is east, towards growing x, which is down the hall from here.
        petrov->mChar->mAimHeading = AIDirection(2).ToAngle();
        petrov->mPosition.FromWorld(at.x, at.y, at.z);
        // The cell is worked out from the position set just before, so the two must stay in this
        // order.
        petrov->mCell = ai->mMap.CellOfPoint(petrov->mPosition);
    }
    // Frames until the door's state is reached; false after five seconds.
    bool TickUntilDoor(uint8_t state)
    {
        for (int i = 0; i < 250 && frontDoor->mState.Get() != state; ++i)
            Frame();
        // The state is read once more after the loop, so a door that gets there on the last frame
        // still counts.
        return frontDoor->mState.Get() == state;
    }
    void Frame()
    {
        // Petrov is put back before the tick, so anything that moved him in the last frame is
        // undone before the director looks again.
        PlacePetrov();
        TickAfter(kFrameMs);
    }
    const AIPerceptionEntry& GuardEntry() const { return petrov->mPerception.mSuspects[guard->mIndex]; }

    AI_Entity* ai = nullptr;
    AICharacter* petrov = nullptr;
    AICharacter* guard = nullptr;
    door* frontDoor = nullptr;
};

TEST_F(DemoPerception, PetrovKnowsGuard0InViewAndForgetsHimSeenDelayAfterTheFrontDoorShuts)
{
    PlacePetrov();
    frontDoor->ExecuteCommandString("Unlock", nullptr);
    frontDoor->ExecuteCommandString("open", nullptr);
    ASSERT_TRUE(TickUntilDoor(door::kDoorState_Open));
    for (int i = 0; i < 50; ++i)
        Frame();
    ASSERT_TRUE(petrov->mPerception.Knows(guard, true)) << "guard0 down the hall, in view";
    EXPECT_GT(petrov->mPerception.CountOfClass(AICharacter::kClass_Suspect, true), 0);
    EXPECT_EQ(guard->mAlerted, 1) << "an officer counted him";

    frontDoor->ExecuteCommandString("close", nullptr);
    ASSERT_TRUE(TickUntilDoor(door::kDoorState_Closed));
    Frame();
    // Read one frame after the door has shut, so that it holds the last sighting; both waits below
    // are measured from it.
    const float lastSeen = GuardEntry().mTime;
    ASSERT_TRUE(petrov->mPerception.Knows(guard, false));
    // With true, Knows asks for someone in view now; with false, a remembered sighting is enough.
    // Between the door shutting and the delay running out the two answers differ.
    EXPECT_FALSE(petrov->mPerception.Knows(guard, true)) << "the door is in the way";
    const float delay = gAIParams.mSeenDelay;
    // Stops at the first frame no more than 0.2 before the deadline. The margin is ten frames
    // wide, so the overshoot of one frame does not reach the moment of forgetting.
    while (ai->mClock < lastSeen + delay - 0.2f)
        Frame();
    EXPECT_TRUE(petrov->mPerception.Knows(guard, false)) << "still remembered at " << ai->mClock;
    // An unchanged time shows that no new sighting restarted the delay, which would make the last
    // check meaningless.
    EXPECT_FLOAT_EQ(GuardEntry().mTime, lastSeen) << "not seen again";
    while (ai->mClock < lastSeen + delay + 0.5f)
        Frame();
    EXPECT_FALSE(petrov->mPerception.Knows(guard, false)) << "forgotten at " << ai->mClock;
}

}  // namespace
