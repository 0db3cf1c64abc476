/*
 * Runs actors in the office map and checks where they come to rest or get carried. Each test looks
 * up a server actor by name, drives it with console lines, lets game time pass and then reads its
 * fields. Two of the tests also compare the position with the client's copy, so a move that stays
 * on the server fails them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/DirFileManager.h"
#include "engine/FileManager.h"
#include "engine/ObjectRegistry.h"
#include "entities/Actor.h"
#include "entities/Mover.h"
#include "entities/Physics.h"
#include "game/EntityServices.h"
#include "game/OfficeGameFixture.h"
#include "objects/Client.h"
#include "objects/EntityRecord.h"
#include "objects/Server.h"

namespace {

class ActorScenario : public OfficeGameFixture {
protected:
    actor* Server(const char* name) const { return AsActor(FindEntity("actor", name)); }
    actor* ClientCopy(const actor* a) const
    {
        // An actor without a client copy gives null here, which the tests assert on before reading
        // a position.
        GameEntity* copy = ClientCopyOf(a);
        return copy ? AsActor(copy) : nullptr;
    }
    // Matches a whole console line, so the two leading spaces of a listing entry must be in the
    // text passed.
    bool ConsoleHas(const std::string& line) const
    {
        for (int i = 0; i < app->mConsole->GetLineCount(); ++i)
            if (line == app->mConsole->GetLine(i))
                return true;
        return false;
    }
};

TEST_F(ActorScenario, ACrateDrivenIntoAWallRestsAgainstItInBothWorlds)
{
    Run("spawn actor targetname=crate2 Mass=10 BoundRadius=16 BoundHeight=24");
    actor* crate = Server("crate2");
    ASSERT_NE(crate, nullptr);
    Run("ent crate2 set Pos 192 40 160");  // the middle of the lobby
    Run("ent crate2 set FricMult 0");
    Run("ent crate2 set PosVel 0 0 -200");  // toward the lobby's wall at z 0
    Seconds(2.0f);
    // At 200 units a second the crate would cover 400 in two seconds, yet the wall is only 160
    // away. It stops with its centre one BoundRadius, 16, from z 0.
    EXPECT_NEAR(crate->mPos.Get().z, 16.0f, 0.01f);
    EXPECT_NEAR(crate->mPos.Get().x, 192.0f, 0.01f);
    actor* copy = ClientCopy(crate);
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(copy->mPos.Get().z, crate->mPos.Get().z, 0.01f);

    Run("listents");
    EXPECT_TRUE(ConsoleHas("  actor: 'crate2'"));
    EXPECT_TRUE(ConsoleHas("  Mover: 'conveyor'"));
}

TEST_F(ActorScenario, AReleasedActorFallsAndRestsAtItsRestHeight)
{
    Run("spawn actor targetname=drop BoundRadius=16 BoundHeight=24 HeightOffGround=40");
    actor* drop = Server("drop");
    ASSERT_NE(drop, nullptr);
    Run("ent drop set Pos 192 90 160");  // 50 above its rest height in the lobby
    Run("ent drop set PosVel 0 -1 0");
    // A single tick, so that the falling flag is read while the actor is still in the air.
    TickAfter(100);
    EXPECT_EQ(drop->mFalling.Get(), 1);
    Seconds(2.0f);
    EXPECT_EQ(drop->mFalling.Get(), 0);
    // The floor's height 0 plus HeightOffGround 40.
    EXPECT_FLOAT_EQ(drop->mPos.Get().y, 40.0f);
    EXPECT_FLOAT_EQ(drop->mPosVel.Get().y, 0.0f);
    EXPECT_FLOAT_EQ(drop->GroundHeight(drop->mPos.Get(), actor::kGroundReach), 0.0f);
    EXPECT_FLOAT_EQ(drop->CeilingHeight(drop->mPos.Get(), actor::kGroundReach), 127.0f);  // 128 - 1
}

TEST_F(ActorScenario, TheConveyorCarriesTheCrateByItsState)
{
    actor* crate = Server("crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->mRender.Get(), actor::kRender_Solid);
    // dx is the signed x travel expected in one 100 ms tick: 6.4 means 64 units a second.
    struct Step {
        const char* command;
        float dx;
    };
    // Once stopped the crate rests: a pass tests only what moved, so nothing records it again.
    const Step steps[] = {{nullptr, 6.4f}, {"ent conveyor rev", -6.4f}, {"ent conveyor stop", 0.0f},
                          {"ent conveyor fwd", 0.0f}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command ? s.command : "running from the start");
        if (s.command)
            Run(s.command);
        TickAfter(100);  // the new state's first frame carries what the last pass recorded
        const float before = crate->mPos.Get().x;
        TickAfter(100);
        EXPECT_NEAR(crate->mPos.Get().x - before, s.dx, 0.01f);
        actor* copy = ClientCopy(crate);
        ASSERT_NE(copy, nullptr);
        EXPECT_NEAR(copy->mPos.Get().x, crate->mPos.Get().x, 0.01f);
    }
}

}  // namespace
