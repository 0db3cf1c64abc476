/*
 * Drives actors through the running application: console commands spawn and change them, frames
 * move them on, and the checks read the server's actor and, where it matters, the client's copy.
 * Setup launches the map and runs three frames, so a test begins in a game already under way;
 * teardown stops that game before the base fixture goes. Server actors are looked up by class and
 * target name, and ClientCopy leads from one of them to the matching client entity.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/DirFileManager.h"
#include "engine/FileManager.h"
#include "engine/ObjectRegistry.h"
#include "entities/Actor.h"
#include "entities/Physics.h"
#include "game/EntityServices.h"
#include "game/GameAppFixture.h"
#include "objects/Client.h"
#include "objects/EntityRecord.h"
#include "objects/Server.h"
#include "support/DemoMapPeople.h"

namespace {

// The application running the demo's "office" with its console, as a player drives it.
class ActorGame : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        UseDemoSources();
        Physics::ResetSettings();
        app->mConsole->Execute("single office");
        EngineGlobals::mObjectRegistry->DispatchMessages();  // the posted start
        ASSERT_TRUE(HurryLaunch(app, [this] { platform.clock.Advance(20); }));
        // The console spawns at the local player's character; these tests have none.
        RemoveDemoMapOfficer();
        for (int i = 0; i < 3; ++i)
            TickAfter(20);
    }
    void TearDown() override
    {
        // Stopping and dispatching come before the base teardown, while the console is still there
        // to act on them.
        app->mConsole->Execute("stop");
        EngineGlobals::mObjectRegistry->DispatchMessages();
        GameAppFixture::TearDown();
        Physics::ResetSettings();
    }

    std::vector<std::string> ConsoleLines() const
    {
        std::vector<std::string> lines;
        for (int i = 0; i < app->mConsole->GetLineCount(); ++i)
            lines.push_back(app->mConsole->GetLine(i));
        return lines;
    }

    actor* ClientCopy(const actor* a) const
    {
        // The handle is made from the server's record but resolved among the client's entities, so
        // the result is the client's own object. It is null when the client holds no such entity,
        // which the tests assert on.
        EntityHandle h;
        h.SetFromRecord(a);
        EntityRecord* r = h.ResolveIn(app->mClient->mAllEntities);
        return r ? AsActor(r->mEntity) : nullptr;
    }
};

TEST_F(ActorGame, ConsoleSpawnsListsAndDrivesAnActor)
{
    ASSERT_NE(app->mServer, nullptr);
    // BoundRadius matters for the movement below: a step is cut to half the radius, so an actor of
    // radius 0 would stay put whatever its velocity.
    app->mConsole->Execute("spawn actor targetname=crate2 Mass=10 BoundRadius=16 BoundHeight=24");
    actor* crate = AsActor(FindEntity("actor", "crate2"));
    ASSERT_NE(crate, nullptr);
    EXPECT_FLOAT_EQ(crate->mMass.Get(), 10.0f);
    EXPECT_FLOAT_EQ(crate->mBoundHeightB.Get(), 24.0f);

    app->mConsole->Execute("listents");
    const std::vector<std::string> lines = ConsoleLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  actor: 'crate2'"), lines.end());

    // In the middle of the demo map's lobby, clear of its walls.
    crate->mPos.Set(192, 40, 160);
    app->mConsole->Execute("ent crate2 set PosVel 40 0 0");
    const float x0 = crate->mPos.Get().x;
    for (int i = 0; i < 10; ++i)
        TickAfter(100);
    EXPECT_GT(crate->mPos.Get().x, x0 + 1.0f);
    actor* copy = ClientCopy(crate);
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(copy->mPos.Get().x, crate->mPos.Get().x, 0.01f);
}

TEST_F(ActorGame, SpawnPutsTheNewEntityAtTheLocalPlayersCharacter)
{
    app->mConsole->Execute("spawn actor targetname=player Mass=10 BoundRadius=16");
    actor* player = AsActor(FindEntity("actor", "player"));
    ASSERT_NE(player, nullptr);
    player->mPos.Set(192.25f, 40, 160);
    TickAfter(100);
    actor* copy = ClientCopy(player);
    ASSERT_NE(copy, nullptr);
    // The local character is a client entity, so the copy goes in here and not the server's actor.
    // The frame above is what brings the new position over to it.
    app->mClient->mLocalCharacter = copy;
    app->mConsole->Execute("spawn actor targetname=beside BoundRadius=8");
    app->mClient->mLocalCharacter = nullptr;
    actor* beside = AsActor(FindEntity("actor", "beside"));
    ASSERT_NE(beside, nullptr);
    EXPECT_NEAR(beside->mPos.Get().x, 192.25f, 0.01f);
    EXPECT_NEAR(beside->mPos.Get().z, 160.0f, 0.01f);
}

TEST_F(ActorGame, GravityIsReadBeforeEveryServerFrame)
{
    app->mConsole->Execute("spawn actor targetname=faller BoundRadius=16");
    actor* a = AsActor(FindEntity("actor", "faller"));
    ASSERT_NE(a, nullptr);
    a->mPos.Set(192, 64, 160);
    a->mFalling = 1;
    a->mPosVel.Set(0, -10, 0);
    TickAfter(100);
    const float afterOne = a->mPosVel.Get().y;
    EXPECT_LT(afterOne, -10.0f);  // gravity 384 pulled

    app->mConsole->Execute("set Gravity 0");
    TickAfter(100);
    // Read after the first frame without gravity. A falling actor gets no friction either, so its
    // velocity must then hold through three more frames.
    const float kept = a->mPosVel.Get().y;
    for (int i = 0; i < 3; ++i) {
        TickAfter(100);
        EXPECT_FLOAT_EQ(a->mPosVel.Get().y, kept);
    }
    EXPECT_FLOAT_EQ(Physics::GetGravity(), 0.0f);
}

}  // namespace
