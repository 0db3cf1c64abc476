// The command targeting on the demo office's client world, the player's look set by hand: what
// the view meets (a person before a closed door, a room through a doorway, a nearer room before a
// door, nothing, the sky), and which of the menu's orders that makes available, with what they
// address.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ai/AIParameters.h"
#include "ai/AISender.h"
#include "ai/AI_Entity.h"
#include "ai/CommandRecord.h"
#include "ai/CommandTargeting.h"
#include "ai/navigation/AIWorldFixture.h"
#include "characters/Char.h"
#include "entities/CellEntity.h"
#include "entities/Door.h"
#include "entities/Trigger.h"
#include "game/EntityServices.h"
#include "game/GameAppFixture.h"
#include "objects/Client.h"
#include "objects/EntityRecord.h"

namespace {

// Every wait in these tests is counted in frames of this length, so 250 frames are 5 seconds of
// game time.
constexpr uint32_t kFrameMs = 20;
// Pi / 2: the heading that looks along +x.
constexpr float kEast = 1.5707963f;
constexpr float kEyeHeight = 57.0f;

EntityHandle HandleOf(const GameEntity* e)
{
    EntityHandle h;
    h.SetFromRecord(e);
    return h;
}
// The index and the magic must both agree, so a handle to something else that once had the same
// index does not count. A null entity matches nothing, which makes a failed lookup fail the check.
bool Is(const EntityHandle& h, const GameEntity* e)
{
    const EntityHandle other = HandleOf(e);
    return e && h.mIndex == other.mIndex && h.mMagic == other.mMagic;
}
// Only the magic is looked at; a handle with magic 0 refers to nothing, whatever its index.
bool Empty(const EntityHandle& h) { return h.mMagic == 0; }
float Distance(const Vector3& a, const Vector3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

class CommandTargetingOnDemo : public GameAppFixture {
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
        // A stopped director moves nothing but its clock, so the characters get no new orders from
        // it while a test sets up its view.
        ai->mRunning = 0;
        // The hall's trigger boxes would stand between the view and the doors.
        for (const char* box : {"hall_door1", "hall_alarm"})
            if (GameEntity* e = FindEntity("trigger", box))
                e->Remove();
        door1 = AsDoor(FindEntity("door", "door1"));
        frontDoor = AsDoor(FindEntity("door", "front_door"));
        ASSERT_TRUE(door1 && frontDoor);
        // Each record sits at the index of its own order code, which is what lets Item find an
        // order by its code. The pointer array is the form in which Update takes the menu's items.
        for (int code = 0; code < kOrderCount; ++code) {
            mRecords[code].mCode = code;
            mItems[code] = &mRecords[code];
        }
        // The targeting works on the client's world, while the tests change the server's. These
        // frames carry the removals over, and the tests tick again after each change for the same
        // reason.
        Ticks(3);
    }
    void TearDown() override
    {
        app->StopGame();
        GameAppFixture::TearDown();
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            TickAfter(kFrameMs);
    }
    // The server's character placed (the client's copy follows in the next frames).
    Char* Place(const char* name, const Vector3& at)
    {
        Char* c = AsChar(FindEntity("Char", name));
        if (c)
            c->SetPosition(at);
        return c;
    }
    // The door is unlocked before it is told to open, and then given up to 250 frames, or 5
    // seconds, to swing. The result is false if it is not fully open by then, so callers assert on
    // it.
    bool OpenFrontDoor()
    {
        frontDoor->ExecuteCommandString("Unlock", nullptr);
        frontDoor->ExecuteCommandString("open", nullptr);
        for (int i = 0; i < 250 && frontDoor->mState.Get() != door::kDoorState_Open; ++i)
            TickAfter(kFrameMs);
        return frontDoor->mState.Get() == door::kDoorState_Open;
    }
    // This is the client's own copy of the player, passed to the trace as the one who is looking.
    GameEntity* LocalPlayer() const { return app->mClient->GetLocalObject(); }
    // The look record of the view, as the menu's update builds it.
    CommandTargetRecord Trace(const Vector3& eye, float heading, float pitch)
    {
        CommandTargetRecord record;
        // The record is returned, but the compliance, the armed and unarmed counts and the
        // exterior flag go into the shared look. Checks on those fields have to come before the
        // next Update, which resets them.
        CommandTargeting::LookTrace(record, eye, LocalPlayer(), heading, pitch, &look.mCompliance, &look.mArmed,
                                    &look.mUnarmed, &look.mExterior);
        return record;
    }
    // Every order of the menu resolved for the view.
    void Update(const Vector3& eye, float heading, float pitch, int red = 1, int blue = 1)
    {
        // The look starts afresh each time, so nothing from an earlier view carries over. The
        // records are not reset, and keep whatever the targeting does not write. Red and blue both
        // at 1 address the whole element.
        look = CommandLook{};
        look.mEye = eye;
        look.mHeading = heading;
        look.mPitch = pitch;
        look.mRed = red;
        look.mBlue = blue;
        CommandTargeting::Update(mItems, kOrderCount, look);
    }
    const CommandRecord& Item(int code) const { return mRecords[code]; }
    static GameEntity* Room(const char* name) { return FindEntity("cell", name); }

    AI_Entity* ai = nullptr;
    door* door1 = nullptr;
    door* frontDoor = nullptr;
    CommandLook look;
    CommandRecord mRecords[kOrderCount];
    CommandRecord* mItems[kOrderCount];
};

TEST_F(CommandTargetingOnDemo, ASuspectBeforeAClosedDoorIsTheTargetAndTheDoorIsInTheDoorSlot)
{
    // guard0 stands in the hall at (700, 160); the view goes on to the double door to the dock.
    Char* guard0 = AsChar(FindEntity("Char", "guard0"));
    door* dockDoor = AsDoor(FindEntity("door", "dock_double_left"));
    ASSERT_TRUE(guard0 && dockDoor);
    // The test needs the door shut, since an open one would not be put in the door slot.
    ASSERT_EQ(dockDoor->mState.Get(), door::kDoorState_Closed);
    const Vector3 eye{558, kEyeHeight, 126};
    // Headings run from +z towards +x, so x comes first in atan2. Here 432 along x and 100 along z
    // give about 1.34 radians. At x=700 that line has reached z=159, within about one unit of the
    // guard.
    const float heading = std::atan2(990.0f - eye.x, 226.0f - eye.z);
    const CommandTargetRecord r = Trace(eye, heading, 0.0f);
    EXPECT_TRUE(Is(r.mSuspect, guard0));
    EXPECT_TRUE(Empty(r.mOfficer) && Empty(r.mHostage) && Empty(r.mCivilian));
    EXPECT_TRUE(Is(r.mDoor, dockDoor)) << "the closed door behind him";
    EXPECT_TRUE(Is(r.mOwnRoom, Room("hall")));
    // One person is looked at, so exactly one of the two counts is 1. Which one depends on whether
    // he has an item selected.
    EXPECT_EQ(look.mArmed + look.mUnarmed, 1);
    EXPECT_EQ(look.mArmed, guard0->GetSelectedItemIndex() != 0 ? 1 : 0);
    EXPECT_EQ(look.mCompliance, guard0->mComplianceLevel.Get());
    // The hit point lies on the surface of his body, so it must be nearer to the eye than the
    // point at his middle.
    EXPECT_LT(Distance(r.mHitPoint, eye), Distance(Vector3{700, kEyeHeight, 160}, eye)) << "his body's near side";

    // The same view is now resolved into orders: those for a person take the guard as their
    // target, while the charge takes the door behind him from the same look.
    Update(eye, heading, 0.0f);
    for (int code : {kOrder_Compliance, kOrder_Restrain, kOrder_StealthRestrain}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Item(code).mAvailable, 1u);
        EXPECT_TRUE(Is(Item(code).mTarget.Get(), guard0));
        EXPECT_EQ(Item(code).mTargetKind, kTargetKind_Suspect);
    }
    EXPECT_EQ(Item(kOrder_DeployC2).mAvailable, 1u) << "the door is closed";
    EXPECT_TRUE(Is(Item(kOrder_DeployC2).mDoor.Get(), dockDoor));
    EXPECT_EQ(Item(kOrder_SearchLeft).mAvailable, 0u) << "a door is in the way";

    // The posture is set on the server's character, and the view sees it only after the frames
    // below.
    guard0->mState = AICharacter::kPosture_Secured;
    Ticks(3);
    Update(eye, heading, 0.0f);
    EXPECT_EQ(Item(kOrder_Restrain).mAvailable, 0u) << "he is cuffed";
}

TEST_F(CommandTargetingOnDemo, TheHallThroughTheOpenDoorwayIsTheNextRoom)
{
    ASSERT_TRUE(OpenFrontDoor());
    Ticks(3);
    // From the middle of the lobby through the doorway, beside guard0's line.
    const Vector3 eye{180, kEyeHeight, 144};
    // The front door must be open for this view, because a closed one would stop it before it
    // reached the hall.
    const CommandTargetRecord r = Trace(eye, kEast, 0.0f);
    EXPECT_TRUE(Is(r.mOwnRoom, Room("lobby")));
    ASSERT_TRUE(Is(r.mNextRoom, Room("hall")));
    EXPECT_TRUE(Empty(r.mDoor));
    // The view is sampled in steps of kRoomStep, so the first sample inside the hall lies
    // somewhere from its edge at 392 up to one step beyond. An exact value would depend on where
    // the eye stands.
    EXPECT_GE(r.mNextRoomPoint.x, 392.0f) << "the first sample inside the hall";
    EXPECT_LT(r.mNextRoomPoint.x, 392.0f + CommandTargeting::kRoomStep);
    EXPECT_FLOAT_EQ(r.mHitPoint.x, r.mNextRoomPoint.x) << "nothing was hit";

    Update(eye, kEast, 0.0f);
    for (int code : {kOrder_BangClear, kOrder_Clear, kOrder_Stack, kOrder_SearchLeft, kOrder_StealthSearchRight,
                     kOrder_SearchContinue, kOrder_StackClear}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Item(code).mAvailable, 1u);
        EXPECT_TRUE(Is(Item(code).mTarget.Get(), Room("hall")));
        // Orders for a room carry the point where the view entered it, not just the room itself.
        EXPECT_FLOAT_EQ(Item(code).mPoint.x, r.mNextRoomPoint.x);
    }
    EXPECT_EQ(Item(kOrder_DeployC2).mAvailable, 0u) << "no door";
    EXPECT_EQ(Item(kOrder_Deploy1oz).mAvailable, 0u);
    EXPECT_EQ(Item(kOrder_Cleared).mAvailable, 1u);
    // "Cleared" reports on the room the player stands in, so it takes the lobby, although the same
    // view gives the hall to the orders above.
    EXPECT_TRUE(Is(Item(kOrder_Cleared).mTarget.Get(), Room("lobby")));
    EXPECT_EQ(look.mExterior, 0) << "the lobby is inside";
}

TEST_F(CommandTargetingOnDemo, FromTheYardThroughTheOpenGateTheDockIsLookedIntoFromOutside)
{
    door* gate = AsDoor(FindEntity("door", "yard_gate"));
    trigger* breach = AsTrigger(FindEntity("trigger", "breach1_start"));
    ASSERT_TRUE(gate && breach);
    gate->ExecuteCommandString("open", nullptr);
    // The gate gets up to 400 frames, or 8 seconds, to open. The assertion after the loop tells a
    // gate that opened from a wait that ran out.
    for (int i = 0; i < 400 && gate->mState.Get() != door::kDoorState_Open; ++i)
        TickAfter(kFrameMs);
    ASSERT_EQ(gate->mState.Get(), door::kDoorState_Open);
    // The breach trigger's box stands in the dock before the gate; a toolkit works it only with
    // its flag.
    const Vector3 eye{1300, kEyeHeight, 440};
    // Both flag values are worked out before the loop changes the trigger, so the second is the
    // map's own value with the toolkit flag added. The casts are needed because the combined value
    // is an int, which braces will not narrow.
    const struct {
        int16_t flags;
        uint32_t disable;
    } cases[] = {{int16_t(breach->mFlags.Get()), 0}, {int16_t(breach->mFlags.Get() | trigger::kFlag_ToolkitUse), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        breach->mFlags = c.flags;
        Ticks(2);
        const CommandTargetRecord r = Trace(eye, -kEast, 0.0f);
        EXPECT_TRUE(Is(r.mOwnRoom, Room("yard")));
        EXPECT_TRUE(Is(r.mNextRoom, Room("dock")));
        // Both sides are truth values, so one line covers both cases: the trigger must be met with
        // the flag and must be missed without it.
        EXPECT_EQ(Is(r.mTrigger, breach), c.disable == 1) << "the view meets only a device a toolkit works";
        EXPECT_EQ(look.mExterior, 1) << "outside, looking in";
        // Update clears the look and traces again, so the exterior flag checked next is the one
        // that the menu's own path found.
        Update(eye, -kEast, 0.0f);
        EXPECT_EQ(look.mExterior, 1);
        EXPECT_EQ(Item(kOrder_Disable).mAvailable, c.disable);
        EXPECT_EQ(Item(kOrder_StealthDisable).mAvailable, c.disable);
        if (c.disable) {
            EXPECT_TRUE(Is(Item(kOrder_Disable).mTarget.Get(), breach));
            // The device order takes the view point for its place, unlike the room orders, which
            // take the entry point of the next room.
            EXPECT_FLOAT_EQ(Item(kOrder_Disable).mPoint.x, r.mViewPoint.x);
        }
    }
}

TEST_F(CommandTargetingOnDemo, AnUnclearedRoomBeforeAClosedDoorTakesThePlaceOfTheDoor)
{
    ASSERT_TRUE(OpenFrontDoor());
    Ticks(3);
    // From the lobby through its doorway onto door1, across the hall.
    const Vector3 eye{300, kEyeHeight, 150};
    const Vector3 doorMiddle{584, kEyeHeight, 228};
    // The door is 284 away along x and 78 along z, a heading of about 1.30 radians. The hall
    // begins at x=392, so the view has 192 units of it along x to cross before the door at 584.
    const float heading = std::atan2(doorMiddle.x - eye.x, doorMiddle.z - eye.z);
    // The mark is set to 0 outright, so the first half does not depend on how the map or the
    // server left the room.
    AsCell(Room("hall"))->mCleared = 0;
    Ticks(2);
    CommandTargetRecord r = Trace(eye, heading, 0.0f);
    EXPECT_TRUE(Is(r.mNextRoom, Room("hall")));
    EXPECT_TRUE(Empty(r.mDoor)) << "the hall begins well before the door";

    AsCell(Room("hall"))->mCleared = 1;
    Ticks(2);
    r = Trace(eye, heading, 0.0f);
    EXPECT_TRUE(Is(r.mDoor, door1)) << "past the cleared hall the door is what is looked at";
    // Either room is accepted, because the case is about the door slot: once the hall is cleared,
    // it no longer keeps the door out.
    EXPECT_TRUE(Is(r.mNextRoom, Room("backoffice")) || Is(r.mNextRoom, Room("hall")));
}

TEST_F(CommandTargetingOnDemo, AnEyeOutsideEveryCellFillsOnlyTheEye)
{
    const Vector3 eye{-500, kEyeHeight, -500};
    const CommandTargetRecord r = Trace(eye, kEast, 0.0f);
    EXPECT_TRUE(Empty(r.mOwnRoom) && Empty(r.mNextRoom) && Empty(r.mDoor) && Empty(r.mSuspect));
    EXPECT_FLOAT_EQ(r.mEyePoint.x, eye.x);
    // Without an own room the trace ends early, so the view point keeps the zero that the record
    // started with, even though the eye point is filled in.
    EXPECT_FLOAT_EQ(r.mViewPoint.x, 0.0f);
    // With nobody in view the compliance is 1, not 0.
    EXPECT_EQ(look.mCompliance, 1);

    Update(eye, kEast, 0.0f);
    for (int code : {kOrder_BangClear, kOrder_Clear, kOrder_Stack, kOrder_DeployC2, kOrder_Deploy1oz, kOrder_Disable,
                     kOrder_Restrain, kOrder_Cleared, kOrder_Down, kOrder_Evacuate, kOrder_Neutralized, kOrder_Contact}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Item(code).mAvailable, 0u);
    }
    // These three need no room, door or person in view, so they stay available even from outside
    // the map.
    for (int code : {kOrder_Compromised, kOrder_Compliance, kOrder_Complete}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Item(code).mAvailable, 1u);
    }
}

TEST_F(CommandTargetingOnDemo, TheDoorStackOrdersReadTheElementsLastOrderAndTheDoorsLocks)
{
    AISender& sender = *ai->mSender;
    const Vector3 lastPoint{584, 36, 260};
    // The last argument says whose order is recorded: 2 is the whole element and 0 is red. The two
    // entries differ in room, door and point, so the checks can tell which one was read.
    sender.SetElementLast(HandleOf(Room("backoffice")), HandleOf(door1), lastPoint, 2);
    sender.SetElementLast(HandleOf(Room("dock")), {}, Vector3{972, 36, 392}, 0);
    Ticks(2);
    // A wall of the lobby, close: no next room.
    const Vector3 eye{100, kEyeHeight, 160};
    const float west = -kEast;
    const struct {
        uint8_t known, locked;
        uint32_t tryDoor, pickLock;
    } cases[] = {{0, 0, 1, 0}, {1, 1, 0, 1}, {1, 0, 1, 0}, {0, 1, 1, 0}};
    // Picking the lock is offered only when the door is both locked and known to be. A locked door
    // that nobody has tried, the case 0 and 1, still offers the try, and the two orders are never
    // available together.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.known) + std::to_string(c.locked));
        door1->mKnownLocked = c.known;
        door1->mLocked = c.locked;
        Ticks(2);
        Update(eye, west, 0.0f);
        EXPECT_EQ(Item(kOrder_TryDoor).mAvailable, c.tryDoor);
        EXPECT_EQ(Item(kOrder_PickLock).mAvailable, c.pickLock);
        EXPECT_TRUE(Is(Item(kOrder_TryDoor).mTarget.Get(), Room("backoffice"))) << "both halves: the whole element's";
        EXPECT_TRUE(Is(Item(kOrder_TryDoor).mDoor.Get(), door1));
        // The z of 260 comes from the recorded order. The view itself looks west along z=160, so
        // the point cannot have come from the trace.
        EXPECT_FLOAT_EQ(Item(kOrder_TryDoor).mPoint.z, lastPoint.z);
    }
    EXPECT_EQ(Item(kOrder_Mirror).mAvailable, 0u) << "no look under a closed door";
    // With blue left out, the lookup moves from the whole element's order to red's. That one names
    // the dock and no door, so the mirror becomes available and trying a door does not.
    Update(eye, west, 0.0f, 1, 0);
    EXPECT_TRUE(Is(Item(kOrder_Mirror).mTarget.Get(), Room("dock"))) << "red alone: red's last order";
    EXPECT_EQ(Item(kOrder_Mirror).mAvailable, 1u) << "red's order has no door";
    EXPECT_EQ(Item(kOrder_TryDoor).mAvailable, 0u);
}

TEST_F(CommandTargetingOnDemo, TheReportsFollowTheMarksOfThePersonLookedAt)
{
    // The courier, of the map's two civilians the one in the lobby, at (300, 260); host0 at
    // (120, 250).
    Char* civilian = AsChar(FindEntity("Char", "civilian"));
    Char* hostage = AsChar(FindEntity("Char", "host0"));
    ASSERT_TRUE(civilian && hostage);
    // Two civilians are on the map, so the type is checked to be sure that the name found the
    // person this view is aimed at.
    ASSERT_EQ(civilian->mCharType.Get(), Char::kCharType_Civilian);
    // The eyes are placed level in z with the person looked at: the civilian at x=300 is met
    // looking east from 180, the hostage at x=120 looking west from 200.
    const Vector3 atCivilian{180, kEyeHeight, 260};
    const Vector3 atHostage{200, kEyeHeight, 250};
    // The neutralized report is offered only while none of the three marks is set. An evacuation
    // mark still leaves "down" open, and a down mark still leaves evacuation open. Contact depends
    // on the person, being there for the hostage and not for the civilian, whatever the marks.
    const struct {
        Char* person;
        uint8_t evac, neutralized, down;
        uint32_t downAvailable, evacAvailable, neutAvailable, contactAvailable;
    } cases[] = {
        {civilian, 0, 0, 0, 1, 1, 1, 0}, {civilian, 1, 0, 0, 1, 0, 0, 0}, {civilian, 0, 0, 1, 0, 1, 0, 0},
        {hostage, 0, 0, 0, 1, 1, 1, 1},  {hostage, 0, 1, 0, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.person == hostage ? "hostage " : "civilian ") + std::to_string(c.evac) +
                     std::to_string(c.neutralized) + std::to_string(c.down));
        c.person->mMarkedToEvac = c.evac;
        c.person->mMarkedNeutralized = c.neutralized;
        c.person->mMarkedDown = c.down;
        Ticks(3);
        if (c.person == hostage)
            Update(atHostage, -kEast, 0.0f);
        else
            Update(atCivilian, kEast, 0.0f);
        const uint32_t kind = c.person == hostage ? kTargetKind_Hostage : kTargetKind_Civilian;
        EXPECT_EQ(Item(kOrder_Down).mAvailable, c.downAvailable);
        EXPECT_EQ(Item(kOrder_Evacuate).mAvailable, c.evacAvailable);
        EXPECT_EQ(Item(kOrder_Neutralized).mAvailable, c.neutAvailable);
        EXPECT_EQ(Item(kOrder_Contact).mAvailable, c.contactAvailable);
        // The target and its kind are filled in even in the cases where the order is not
        // available, so availability has to be read separately.
        EXPECT_TRUE(Is(Item(kOrder_Down).mTarget.Get(), c.person));
        EXPECT_EQ(Item(kOrder_Down).mTargetKind, kind);
        // The marks are taken off again so that the first person carries none into the cases of
        // the second.
        c.person->mMarkedToEvac = 0;
        c.person->mMarkedNeutralized = 0;
        c.person->mMarkedDown = 0;
    }
}

TEST_F(CommandTargetingOnDemo, WithoutADirectorTheRecordsKeepTheirValues)
{
    // These values are ones the targeting would not produce for this view, so finding them
    // unchanged shows that the record was left alone.
    mRecords[kOrder_Clear].mAvailable = 1;
    mRecords[kOrder_Clear].mPoint = Vector3{1, 2, 3};
    AI_Entity* saved = gAIEntity;
    gAIEntity = nullptr;
    Update({180, kEyeHeight, 160}, kEast, 0.0f);
    // The pointer goes back before the checks and the teardown, since the director itself is still
    // alive and in the game.
    gAIEntity = saved;
    EXPECT_EQ(Item(kOrder_Clear).mAvailable, 1u);
    EXPECT_FLOAT_EQ(Item(kOrder_Clear).mPoint.y, 2.0f);
}

// Rooms whose solids the view's traces pass through, as they would the sky: nothing is met.
class CommandTargetingUnderTheSky : public AIWorldFixture {};

TEST_F(CommandTargetingUnderTheSky, NothingMetIsMetAtTheViewRange)
{
    StartMap(R"(
cell a    0 0 0   240 120 240  floor=hall_floor wall=hall_wall ceiling=none
cell b  248 0 0   488 120 240  floor=hall_floor wall=hall_wall ceiling=none
doorway ab a b 120 64 96
entity worldspawn
end
entity cell
  TargetName a
  @cell a
end
entity cell
  TargetName b
  @cell b
end
)",
             0x1001);
    const Vector3 eye{60, kEyeHeight, 120};
    CommandTargetRecord r;
    int32_t compliance = 0, armed = 0, unarmed = 0, exterior = 0;
    CommandTargeting::LookTrace(r, eye, app->mClient->GetLocalObject(), kEast, -1.2f, &compliance, &armed, &unarmed,
                                &exterior);
    // The own room must be found first. An eye outside every cell ends the trace early, and the
    // points below would then stay at zero.
    ASSERT_TRUE(Is(r.mOwnRoom, FindEntity("cell", "a")));
    const float range = float(gAIParams.mMaxViewRange);
    const Vector3 along = CommandTargeting::ViewDirection(kEast, -1.2f);
    // With nothing met, the view point and the hit point both fall at the eye plus the direction
    // times the full view range, instead of staying unset.
    for (const Vector3& p : {r.mViewPoint, r.mHitPoint}) {
        EXPECT_NEAR(p.x, eye.x + along.x * range, 0.01f);
        EXPECT_NEAR(p.y, eye.y + along.y * range, 0.01f);
    }
    // A negative pitch looks up: the sine of 1.2 is about 0.93, so the view rises steeply while
    // still moving east.
    EXPECT_GT(along.y, 0.9f) << "the view looks up";
    EXPECT_EQ(compliance, 1);
}

}  // namespace
