#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "characters/BulletRay.h"

#include "engine/DirFileManager.h"
#include "engine/FileManager.h"
#include "engine/ObjectRegistry.h"
#include "engine/SoundManager.h"
#include "entities/Door.h"
#include "entities/SlidingDoor.h"
#include "entities/SwingDoor.h"
#include "entities/Physics.h"
#include "game/EntityServices.h"
#include "game/OfficeGameFixture.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "game/tables/SoundDataTables.h"
#include "objects/Client.h"
#include "objects/EntityRecord.h"
#include "objects/Server.h"
#include "platform/AudioDevice.h"
#include "characters/Char.h"

namespace {

class DoorScenario : public OfficeGameFixture {
protected:
    // A sound manager on a mixer without output: the sound table takes its data from it.
    void BeforeStart() override
    {
        app->mSoundManager = new SoundManager;
        app->mSoundManager->SetDevice(&mMixer);
        app->mSoundManager->SetEnabled(1);
    }
    // An entity command travels from the client to the server, which runs it in its next tick.
    void Command(const char* line)
    {
        Run(line);
        TickAfter(100);
    }
    door* Server(const char* name) const { return AsDoor(FindEntity("door", name)); }
    door* ClientCopy(const door* d) const
    {
        GameEntity* copy = ClientCopyOf(d);
        return copy ? AsDoor(copy) : nullptr;
    }
    // The open count of the client copy's first portal, -1 without one.
    int ClientCount(const door* d) const
    {
        const door* copy = ClientCopy(d);
        return copy ? GetPortalOpenCount(static_cast<uint32_t>(copy->mPortalHandleA.Get())) : -1;
    }
    std::string SoundName(const door* d) const
    {
        SoundEntry* entry = d->mSound.GetSoundIndex() ? GetSoundEntry(d->mSound.GetSoundIndex()) : nullptr;
        return entry ? entry->name.Text() : "";
    }
    AudioDevice mMixer;

    // A character of the number standing at the point.
    Char* MakeChar(const char* name, int id, const Vector3& at)
    {
        const std::string keys[] = {std::string("TargetName=") + name, "Position=" + std::to_string(id),
                                    "CollideWorld=0", "CollideActors=0", "MoveAxes=0 0 0",
                                    "Origin=" + std::to_string(at.x) + " " + std::to_string(at.y) + " " +
                                        std::to_string(at.z)};
        const char* texts[] = {keys[0].c_str(), keys[1].c_str(), keys[2].c_str(),
                               keys[3].c_str(), keys[4].c_str(), keys[5].c_str()};
        return static_cast<Char*>(CreateEntity("BG1", texts, 6));
    }
    // One pellet as a gun fires it: its shot record, the world trace of its first flight
    // (the bullet's mask and purpose, the shooter ignored), and the entity hit gets the record
    // through its OnShot. Answers the entity hit, null for none.
    GameEntity* Fire(Char* shooter, const Vector3& from, const Vector3& direction, int ammo)
    {
        BulletRay ray(from, direction, 100.0f, ammo, nullptr, 0, shooter, 1);
        const Vector3 end{from.x + direction.x * BulletRay::kRange, from.y + direction.y * BulletRay::kRange,
                          from.z + direction.z * BulletRay::kRange};
        TraceResult hit = WorldTrace(from, end, shooter, BulletRay::kTraceMask, BulletRay::kTracePurpose);
        if (hit.mDistance >= kTraceNoHit || !hit.mHitEntity)
            return nullptr;
        if (actor* a = AsActor(hit.mHitEntity))
            a->OnShot(&hit, &ray);
        return hit.mHitEntity;
    }

    // The console's "sound" lists a playing instance of the sound data.
    bool SoundListed(const std::string& data)
    {
        const int before = app->mConsole->GetLineCount();
        Run("sound");
        for (int i = before; i < app->mConsole->GetLineCount(); ++i)
            if (std::string(app->mConsole->GetLine(i)).find("resource=" + data) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(DoorScenario, Door1OpensAndShutsItsPortalOnTheClient)
{
    door* d = Server("door1");
    ASSERT_NE(d, nullptr);
    ASSERT_NE(ClientCopy(d), nullptr);
    ASSERT_NE(ClientCopy(d)->mPortalHandleA.Get(), 0);
    EXPECT_EQ(ClientCount(d), 0) << "a shut door closes its doorway";

    Command("ent door1 open");
    EXPECT_EQ(d->mState.Get(), door::kDoorState_Opening);
    EXPECT_EQ(SoundName(d), "door_wood_Opening");
    TickAfter(100);
    EXPECT_TRUE(SoundListed("snd_door_creak")) << "the client plays the opening loop";
    Seconds(1.0f);
    EXPECT_EQ(d->mState.Get(), door::kDoorState_Open);
    EXPECT_FLOAT_EQ(d->mAngle.Get(), d->mMaxAngle.Get());
    EXPECT_EQ(SoundName(d), "door_wood_StopOpening");
    EXPECT_EQ(ClientCount(d), 1);
    EXPECT_TRUE(SoundListed("snd_door_stop"));
    EXPECT_FALSE(SoundListed("snd_door_creak")) << "the stop sound replaced the loop";
    Run("savecon doors.txt");
    std::ifstream saved("doors.txt");
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("resource=snd_door_stop"), std::string::npos) << "savecon keeps the listing";

    Command("ent door1 close");
    Seconds(1.0f);
    EXPECT_EQ(d->mState.Get(), door::kDoorState_Closed);
    EXPECT_EQ(ClientCount(d), 0);
    Command("ent door1 open");
    Seconds(1.0f);
    EXPECT_EQ(ClientCount(d), 1) << "a second cycle counts the same";

    Command("ent door1 close_dynamic");
    Seconds(1.0f);
    EXPECT_EQ(d->mState.Get(), door::kDoorState_Closed);
    EXPECT_EQ(SoundName(d), "door_wood_SlamClosed") << "a fast close ends with a slam";
    EXPECT_TRUE(SoundListed("snd_door_slam"));
}

TEST_F(DoorScenario, TheLockedDoorNeedsTheToolkit)
{
    door* d = Server("front_door");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mLocked.Get(), 1);
    EXPECT_STREQ(d->mCantOpenSound.Get(), "door_wood_CantOpen");
    Command("ent front_door open");
    TickAfter(100);
    EXPECT_TRUE(SoundListed("snd_door_rattle")) << "its CantOpen sound is heard";
    Seconds(0.5f);
    EXPECT_EQ(d->mState.Get(), door::kDoorState_Closed);
    EXPECT_EQ(ClientCount(d), 0);
    Command("ent front_door UseToolkit");
    Seconds(1.0f);
    EXPECT_EQ(d->mLocked.Get(), 0);
    EXPECT_EQ(d->mState.Get(), door::kDoorState_Open);
    EXPECT_EQ(ClientCount(d), 1);
}

TEST_F(DoorScenario, OpenDoubleAndQuietDoorsCount)
{
    door* startsOpen = Server("dock_door");
    ASSERT_NE(startsOpen, nullptr);
    EXPECT_EQ(startsOpen->mState.Get(), door::kDoorState_Open);
    EXPECT_EQ(ClientCount(startsOpen), 1);
    Command("ent dock_door close");
    Seconds(1.0f);
    EXPECT_EQ(ClientCount(startsOpen), 0) << "a door that starts open shuts its doorway";

    door* left = Server("dock_double_left");
    door* right = Server("dock_double_right");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(ClientCount(left), 0);
    Command("ent dock_double_right open");  // one leaf opens both
    Seconds(1.0f);
    EXPECT_EQ(left->mState.Get(), door::kDoorState_Open);
    EXPECT_EQ(right->mState.Get(), door::kDoorState_Open);
    EXPECT_EQ(ClientCount(left), 2);
    // One leaf alone: set its pair aside for a moment.
    Command("ent dock_double_left set PairedDoor none");
    Command("ent dock_double_left close");
    Seconds(1.0f);
    EXPECT_EQ(ClientCount(left), 1);
    Command("ent dock_double_left set PairedDoor dock_double_right");
    Command("ent dock_double_right close");  // passed on to a leaf already shut
    Seconds(1.0f);
    EXPECT_EQ(right->mState.Get(), door::kDoorState_Closed);
    EXPECT_EQ(ClientCount(left), 0);

    Command("ent door1 set Flags 16");
    Command("ent door1 open");
    Seconds(1.0f);
    EXPECT_EQ(ClientCount(Server("door1")), 0) << "flag 16 never changes the portal";
}

// The yard gate takes a charge: the client marks the leaf where it sits and the blast removes
// the mark as the gate bursts open.
TEST_F(DoorScenario, TheChargeIsMarkedOnTheLeafUntilItIsBlown)
{
    door* gate = Server("yard_gate");
    ASSERT_NE(gate, nullptr);
    Command("ent yard_gate PlaceSemtex 1100 40 440");
    TickAfter(100);
    EXPECT_EQ(gate->mSemtexPlaced.Get(), 1);
    const door* copy = ClientCopy(gate);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->mSemtexDecal.GetDecal(), 0u);
    ASSERT_EQ(copy->mSemtexDecal.GetTargetCount(), 1);
    EXPECT_NE(copy->mSemtexDecal.GetTarget(0).solid, nullptr) << "on the gate's own leaf";
    Command("ent yard_gate PlaceSemtex 1100 40 440");
    TickAfter(100);
    EXPECT_NE(copy->mSemtexDecal.GetDecal(), 0u) << "placed again: drawn again";
    EXPECT_EQ(gate->mSemtexPlaced.Get(), 1);

    Command("ent yard_gate BlowSemtex");
    Seconds(0.5f);
    EXPECT_EQ(copy->mSemtexDecal.GetDecal(), 0u);
    EXPECT_NE(gate->mState.Get(), door::kDoorState_Closed) << "breached";
}

// The yard's swinging door, hinged at x 1300 with its leaf along +z, and an actor walking at it
// from +x. Ticks of 25 ms, as a running game's frames.
TEST_F(DoorScenario, AWalkingActorPushesTheSwingingDoorOpenAndHoldsItWhileStanding)
{
    auto* d = static_cast<swingdoor*>(FindEntity("swingdoor", "yard_swing"));
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(std::fabs(d->mRotationAxis.Get().y), 1.0f, 1e-6f) << "the hinge stands upright";
    auto frames = [&](float seconds) {
        for (int i = 0; i < int(seconds * 40.0f + 0.5f); ++i)
            TickAfter(25);
    };
    Run("spawn actor targetname=walker Mass=80 BoundRadius=16 BoundHeight=24");
    actor* walker = AsActor(FindEntity("actor", "walker"));
    ASSERT_NE(walker, nullptr);
    Run("ent walker set Pos 1340 40 236");
    Run("ent walker set FricMult 0");
    Run("ent walker set PosVel -60 0 0");
    frames(0.75f);
    EXPECT_LT(walker->mPos.Get().x, 1300.0f) << "through the doorway";
    const float pushed = d->mAngle.Get();
    EXPECT_LT(pushed, -0.3f) << "the leaf turned away from the walker";

    Run("ent walker set PosVel 0 0 0");
    frames(0.1f);
    const float held = d->mAngle.Get();
    frames(2.0f);
    EXPECT_NEAR(d->mAngle.Get(), held, 1e-4f) << "the swing back stops at the standing walker";
    EXPECT_LT(d->mAngle.Get(), -0.3f);
    float sqDist = 0.0f;
    Vector3 contact;
    EXPECT_EQ(d->TestCollision(walker, &sqDist, &contact), 0) << "the leaf is not inside the walker";

    Run("ent walker set Pos 1450 40 450");
    frames(10.0f);
    EXPECT_FLOAT_EQ(d->mAngle.Get(), 0.0f) << "it swings back and latches";
    EXPECT_FLOAT_EQ(d->mAngleVel.Get(), 0.0f);
}

// A speed too large for the turn-by-turn wrap of an angle (2 pi no longer changes it) once
// froze the server: it turns the door and the swinging door through the bounded wrap, and the
// game goes on ticking. An alarm ends a frozen run instead of the test's time limit.
TEST_F(DoorScenario, HugeSpeedsLeaveTheServerTicking)
{
    alarm(60);
    door* d = Server("door1");
    auto* swing = static_cast<swingdoor*>(FindEntity("swingdoor", "yard_swing"));
    ASSERT_NE(d, nullptr);
    ASSERT_NE(swing, nullptr);
    Command("ent door1 set CloseSpeed 1e37");
    EXPECT_FLOAT_EQ(d->mCloseSpeed.Get(), 1e37f);
    Command("ent door1 open");
    const float before = GameApp::mGameTime;
    Seconds(1.0f);
    EXPECT_GT(GameApp::mGameTime, before + 0.5f) << "the server ticks on";
    EXPECT_EQ(d->mState.Get(), door::kDoorState_Open);
    EXPECT_FLOAT_EQ(d->mAngle.Get(), d->mMaxAngle.Get());
    Command("ent door1 close");
    Seconds(0.5f);
    EXPECT_EQ(d->mState.Get(), door::kDoorState_Closed);
    EXPECT_FLOAT_EQ(d->mAngle.Get(), 0.0f);

    Command("ent yard_swing set AngleVel 1e37");
    const float swung = GameApp::mGameTime;
    Seconds(1.0f);
    EXPECT_GT(GameApp::mGameTime, swung + 0.5f) << "the server ticks on";
    EXPECT_TRUE(std::isfinite(swing->mAngle.Get()));
    EXPECT_GE(swing->mAngle.Get(), swing->mMinAngle.Get());
    EXPECT_LE(swing->mAngle.Get(), swing->mMaxAngle.Get());

    std::filesystem::remove("huge.txt");
    Run("listents");
    Run("savecon huge.txt");
    std::ifstream saved("huge.txt");
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("'yard_swing'"), std::string::npos) << text;
    alarm(0);
}

// door1's latch is at (596, 48, 228), the leaf's hall face at z 226; MaxDoorBreachDist is 120.
// Shots fired across the hall along +z at the latch, locked again before each.
TEST_F(DoorScenario, ABreachingShotFromNearTheLatchOpensDoor1)
{
    door* d = Server("door1");
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->mLatchPos.Get().x, 596.0f, 1e-3f);
    EXPECT_NEAR(d->mLatchPos.Get().y, 48.0f, 1e-3f);
    EXPECT_NEAR(d->mLatchPos.Get().z, 228.0f, 1e-3f);
    struct Case {
        const char* name;
        float distance;
        int shooterId;
        int ammo;
        bool opens;
    };
    const Case cases[] = {
        {"a civilian's breaching round from 121", 121, 12, BulletRay::kAmmo_Breaching, false},
        {"another round from 100", 100, 12, 5, false},
        {"a civilian's breaching round from 119", 119, 12, BulletRay::kAmmo_Breaching, true},
        {"an officer's breaching round from 125", 125, 9, BulletRay::kAmmo_Breaching, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Command("ent door1 set Locked 1");
        ASSERT_EQ(d->mState.Get(), door::kDoorState_Closed);
        const Vector3 muzzle{596, 48, 228 - c.distance};
        const std::string name = "shooter" + std::to_string(++n);
        Char* shooter = MakeChar(name.c_str(), c.shooterId, muzzle);
        ASSERT_NE(shooter, nullptr);
        EXPECT_EQ(Fire(shooter, muzzle, Vector3{0, 0, 1}, c.ammo), d) << "the round strikes the leaf";
        Command(("ent " + name + " delete").c_str());  // out of the next shot's way
        EXPECT_EQ(d->mLocked.Get(), c.opens ? 0 : 1);
        EXPECT_EQ(d->mState.Get() != door::kDoorState_Closed, c.opens);
        if (c.opens) {
            Seconds(1.0f);
            EXPECT_EQ(d->mState.Get(), door::kDoorState_Open);
            Command("ent door1 close");
            Seconds(1.0f);
        }
    }
}

// The yard gate breached ("BlowSemtex2", what the charge's notice runs) while open, closing and
// opening: the leaf goes on from where it stands, at four times its speed, and ends open.
TEST_F(DoorScenario, TheBreachedYardGateKeepsItsLeafWhereItIs)
{
    auto* gate = static_cast<slidingdoor*>(FindEntity("slidingdoor", "yard_gate"));
    ASSERT_NE(gate, nullptr);
    const float closedZ = gate->mClosedPos.Get().z;
    const float openZ = gate->mOpenPos.Get().z;
    ASSERT_LT(openZ, closedZ - 50.0f) << "it slides back along -z";
    const float breachStep = 4.0f * gate->mCloseSpeed.Get() * 0.1f;
    auto breachFrom = [&](const char* name) {
        SCOPED_TRACE(name);
        const float before = gate->mPos.Get().z;
        Command("ent yard_gate BlowSemtex2");  // the breach runs in the server's next tick
        EXPECT_TRUE(gate->mState.Get() == door::kDoorState_OpeningFast || gate->mState.Get() == door::kDoorState_Open);
        const float after = gate->mPos.Get().z;
        EXPECT_LE(after, before + 1e-3f) << "not back toward closed";
        EXPECT_GE(after, before - breachStep - 1e-3f) << "no farther than one frame at breach speed";
        Seconds(1.0f);
        EXPECT_EQ(gate->mState.Get(), door::kDoorState_Open);
        EXPECT_NEAR(gate->mPos.Get().z, openZ, 1e-3f);
    };
    Command("ent yard_gate open");
    Seconds(2.0f);
    ASSERT_EQ(gate->mState.Get(), door::kDoorState_Open);
    breachFrom("open");

    Command("ent yard_gate close");
    Seconds(0.5f);
    ASSERT_EQ(gate->mState.Get(), door::kDoorState_Closing);
    breachFrom("closing");

    Command("ent yard_gate close");
    Seconds(2.0f);
    ASSERT_EQ(gate->mState.Get(), door::kDoorState_Closed);
    Command("ent yard_gate open");
    Seconds(0.3f);
    ASSERT_EQ(gate->mState.Get(), door::kDoorState_Opening);
    breachFrom("opening");
}

}  // namespace
