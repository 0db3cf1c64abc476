/*
 * Checks a mover that carries whatever touches it, and the light values of a lit actor on the
 * client. The mover tests call its methods by hand: a touch puts an actor in the rider table, and
 * the next update shifts the listed actors by the move direction times the frame time and empties
 * the table. The state decides whether that shift runs forward, backward or not at all, and a
 * stopped mover records no touch. The light test instead runs server and client rounds and
 * compares the client's copies.
 */
#include "entities/ActorFixture.h"

#include "entities/LitActor.h"
#include "entities/Mover.h"
#include "game/WorldTrace.h"

namespace {

class MoverTest : public ActorWorlds {
protected:
    Mover* SpawnMover(const Keys& keys) { return Spawn<Mover>("Mover", keys); }
};

// The direction runs from Origin to Origin2, scaled to the speed; with spawnflags 1 the speed is
// that of the horizontal part alone. For 30 40 0 at 60 the unit direction is 0.6 0.8 0, so the
// scale is 60 / 0.6 = 100 and the result 60 80 0. A vertical direction has no horizontal part to
// divide by and takes the plain speed.
TEST_F(MoverTest, DirectionAndSpeedFromTheKeys)
{
    struct Case {
        const char* name;
        Keys keys;
        Vector3 moveDir;
    };
    const Case cases[] = {
        {"default speed 64", {{"Origin", "0 0 0"}, {"Origin2", "100 0 0"}}, {64, 0, 0}},
        {"given speed", {{"Origin2", "0 0 -3"}, {"Speed", "10"}}, {0, 0, -10}},
        {"horizontal speed", {{"Origin2", "30 40 0"}, {"spawnflags", "1"}, {"Speed", "60"}}, {60, 80, 0}},
        {"horizontal speed of a vertical direction keeps the speed",
         {{"Origin2", "0 50 0"}, {"spawnflags", "1"}, {"Speed", "60"}}, {0, 60, 0}},
        {"no Origin2 runs along +x", {{"Speed", "8"}}, {8, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mover* m = SpawnMover(c.keys);
        ASSERT_NE(m, nullptr);
        ExpectVec(m->mMoveDir.Get(), c.moveDir.x, c.moveDir.y, c.moveDir.z);
        EXPECT_EQ(m->mState.Get(), Mover::kState_Forward);
        EXPECT_FLOAT_EQ(m->mBoundRadius.Get(), 0.0f);
        EXPECT_EQ(m->mCollideWorld.Get(), 0);
        EXPECT_EQ(m->mCollideActors.Get(), 1);
        ExpectVec(m->mMoveAxes.Get(), 0, 0, 0);
    }
    EXPECT_EQ(SpawnMover({{"State", "0"}})->mState.Get(), Mover::kState_Stopped);
}

// The default speed of 64 over 0.1 s gives 6.4 units, with the sign taken from the state.
TEST_F(MoverTest, CarriesWhatTouchedItInTheNextFrameByState)
{
    struct Case {
        const char* name;
        uint8_t state;
        float dx;
    };
    const Case cases[] = {
        {"forward", Mover::kState_Forward, 6.4f},
        {"reverse", Mover::kState_Reverse, -6.4f},
        {"stopped", Mover::kState_Stopped, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mover* m = SpawnMover({{"Origin", "0 0 0"}, {"Origin2", "100 0 0"}});
        actor* crate = SpawnActor({{"BoundRadius", "16"}, {"Origin", "10 0 5"}});
        m->mState = c.state;
        m->OnTouch(crate);
        m->Update(0.1f);
        ExpectVec(crate->mPos.Get(), 10 + c.dx, 0, 5);
        EXPECT_EQ(m->mNumActors.Get(), 0);
        m->Update(0.1f);  // no touch in between: no ride
        ExpectVec(crate->mPos.Get(), 10 + c.dx, 0, 5);
    }
}

TEST_F(MoverTest, AtMostTwentyRidersAndRemovedOnesAreSkipped)
{
    Mover* m = SpawnMover({{"Origin2", "10 0 0"}, {"Speed", "10"}});
    std::vector<actor*> riders;
    for (int i = 0; i < Mover::kMaxRiders + 2; ++i)
        riders.push_back(SpawnActor({}));
    EntityHandle gone;
    gone.SetFromRecord(riders[3]);
    riders[3]->Remove();
    // The tick deletes the removed rider, so its handle no longer resolves when the mover updates.
    worlds.ServerTick();
    ASSERT_EQ(gone.ResolveServer(), nullptr);

    // A rider recorded before its removal, then the others in order until the table is full.
    m->mTouching[0].Set(gone);
    m->mNumActors = 1;
    // The removed rider holds one slot, so kMaxRiders - 1 live ones fit: indices 0 to kMaxRiders -
    // 1 without 3. The last two touches find the table full, and those actors stay at x 0 while
    // the others move 10 * 0.1 = 1.
    for (int i = 0; i < Mover::kMaxRiders + 2; ++i)
        if (i != 3)
            m->OnTouch(riders[i]);
    EXPECT_EQ(m->mNumActors.Get(), Mover::kMaxRiders);
    m->Update(0.1f);
    for (int i = 0; i < Mover::kMaxRiders + 2; ++i) {
        if (i == 3)
            continue;
        SCOPED_TRACE(i);
        EXPECT_NEAR(riders[i]->mPos.Get().x, i < Mover::kMaxRiders ? 1.0f : 0.0f, 1e-5);
    }
}

TEST_F(MoverTest, TriggerAndCommands)
{
    struct Case {
        const char* name;
        const char* flags;
        uint8_t from;
        uint8_t to;
    };
    const Case cases[] = {
        {"reversing: forward to reverse", "2", 1, 2},
        {"reversing: reverse to forward", "2", 2, 1},
        {"reversing: stopped starts forward", "2", 0, 1},
        {"on and off: reverse stops", "0", 2, 0},
        {"on and off: stopped starts", "0", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mover* m = SpawnMover({{"spawnflags", c.flags}});
        m->mState = c.from;
        m->Trigger();
        EXPECT_EQ(m->mState.Get(), c.to);
    }

    struct Command {
        const char* text;
        int known;
        uint8_t state;
    };
    const Command commands[] = {
        {"rev", 1, 2}, {"fwd", 1, 1}, {"OFF", 1, 0}, {"Forward now", 1, 1}, {"Reverse", 1, 2},
        {"stop", 1, 0}, {"On", 1, 1}, {"Go", 0, 1}, {"trigger", 1, 0},
    };
    // One mover runs the whole list, so each row starts from the state the row before left. "Go"
    // is unknown and leaves the state at 1, from which "trigger" then stops it.
    Mover* m = SpawnMover({});
    for (const Command& c : commands) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(m->ExecuteCommandString(c.text, nullptr), c.known);
        EXPECT_EQ(m->mState.Get(), c.state);
    }
    // Stopped: touches are not recorded.
    m->OnTouch(SpawnActor({}));
    EXPECT_EQ(m->mNumActors.Get(), 0);
}

TEST_F(MoverTest, NoRenderObjectsAndNoTraceHits)
{
    Mover* m = SpawnMover({{"Skin", "x"}, {"BoundBoxHeight", "5"}});
    // Set after spawning, since a mover spawns with radius 0. The ray runs through the mover's
    // origin, so the miss comes from the mover and not from the aim.
    m->mBoundRadius = 5.0f;
    TraceResult result;
    result.Clear();
    m->TraceRay(Vector3{-10, 0, 0}, Vector3{10, 0, 0}, 0x1100000, result, 0);
    EXPECT_EQ(result.mHitEntity, nullptr);
    RenderObject* out[4] = {};
    EXPECT_EQ(m->GetRenderObjects(out, 4), 0);
}

TEST_F(MoverTest, ALitActorsLightValuesReachTheClient)
{
    worlds.StartClient();
    LitActor* on = Spawn<LitActor>("LitActor", {{"Origin", "1 2 3"}, {"LightColor", "1 0.5 0"},
                                                {"LightRange", "200"}});
    LitActor* off = Spawn<LitActor>("LitActor", {{"LightEnabled", "0"}});
    EXPECT_EQ(on->mLightEnabled.Get(), 1);
    EXPECT_EQ(off->mLightEnabled.Get(), 0);
    worlds.Round();
    worlds.Round();
    LitActor* onCopy = worlds.ClientCopy<LitActor>(on);
    LitActor* offCopy = worlds.ClientCopy<LitActor>(off);
    ASSERT_NE(onCopy, nullptr);
    ASSERT_NE(offCopy, nullptr);
    EXPECT_EQ(onCopy->mLightEnabled.Get(), 1);
    ExpectVec(onCopy->mLightColor.Get(), 1, 0.5f, 0);
    EXPECT_FLOAT_EQ(onCopy->mLightRange.Get(), 200.0f);
    EXPECT_EQ(offCopy->mLightEnabled.Get(), 0);
    // Without a loaded scene there is nothing to light.
    EXPECT_EQ(onCopy->mLight.GetLight(), nullptr);
}

}  // namespace
