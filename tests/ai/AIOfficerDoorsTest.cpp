// The officer's door and room actions on a compiled two-room map with the real director: opening a
// door near and far, a door opened meanwhile or locked with its timed line, picking, C2 and
// breaching through a handle that no longer resolves, the bang's clear time, and the clear's
// open-door announcement, door probe, the order to a hider by a door it opens, look points
// and pie stage.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AIOfficer.h"
#include "ai/AIParameters.h"
#include "ai/AIPeopleFixture.h"
#include "ai/AI_Entity.h"
#include "ai/TeamElement.h"
#include "ai/navigation/AIDirection.h"
#include "characters/Char.h"
#include "characters/CharItem.h"
#include "entities/CellEntity.h"
#include "entities/Door.h"
#include "game/GameServices.h"
#include "objects/NotifyProperty.h"
#include "objects/Server.h"

namespace {

// Rooms a and b side by side, a door between them; b holds a closet c behind an open doorway.
constexpr const char* kMap = R"(
cell a    0 0 0   240 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell b  248 0 0   488 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
doorway ab a b 120 64 96
solid leaf 242 0 88 246 96 152 texture=door_wood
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
entity door
  TargetName ab_door
  @solid leaf
  Origin 244 0 88
  Origin2 244 0 152
  Origin3 244 96 88
  Thickness 4
  MaxAngle 90
end
entity waypointnode
  TargetName wa
  Origin 120 30 120
end
entity waypointnode
  TargetName wa_door
  Origin 220 30 120
end
entity waypointnode
  TargetName wb_door
  Origin 272 30 120
end
entity waypointnode
  TargetName wb
  Origin 360 30 120
end
)";

// File scope lets the list outlive a fixture, so SetUp empties it, and a test that looks for a
// line in each of several cases empties it again before each one.
std::vector<std::string> gLines;

// Takes the place of the dialog observer and joins what it is given with single blanks, which
// makes an entry such as "RED_TEAM STK_INT_DOROPEN STEALTH". A null case adds nothing after the
// last blank, and the two entities are not recorded.
void RecordLine(const char* noun, const char* verb, const char* dialogCase, GameEntity*, GameEntity*)
{
    gLines.push_back(std::string(noun) + " " + verb + " " + (dialogCase ? dialogCase : ""));
}

// Tests call the handlers of officer record 8 directly and read back its command state, its speech
// wait and its navigator goal, ticking only where time has to pass. The cases of a loop share one
// door and one officer, so whatever the case before may have changed is set again first.
class AIOfficerDoors : public AIPeopleFixture {
protected:
    void SetUp() override
    {
        AIPeopleFixture::SetUp();
        // The lines below work on the director's records, so the map and its people have to stand
        // first. People() is virtual, so a derived fixture's longer list is the one used here.
        StartWithPeople(kMap, People());
        ai->mRunning = 0;
        // Times count from here unless a test ticks: the order to the hider, for one, is expected
        // to hold from 5 + 1.5 = 6.5.
        ai->mClock = 5.0f;
        gLines.clear();
        // The call hands back the observer that was in place, and TearDown installs it again;
        // otherwise this recorder would go on collecting lines after the fixture is gone.
        mObserverBefore = SetDialogObserver(RecordLine);
        // No element brings an order or a bang into a test, so what the officer does comes from
        // the handler the test calls.
        for (TeamElement& e : ai->mElements) {
            e.mAction = TeamElement::kAction_None;
            e.mBang = 0;
        }
        // Being in element 0 gives the officer's lines their "RED_TEAM" noun, and it is why the
        // tests set the stand point on mElements[0].
        Red1().mTeam = 0;
        Red1().mSpeech.Reset();
    }
    void TearDown() override
    {
        SetDialogObserver(mObserverBefore);
        AIPeopleFixture::TearDown();
    }
    virtual std::vector<AIPerson> People() const
    {
        return {AIOfficerAt(0, 30, 30), AIOfficerAt(8, 120, 60), AIOfficerAt(9, 120, 180), AIOfficerAt(10, 60, 60),
                AIOfficerAt(11, 60, 180)};
    }
    // The index is the slot given to AIOfficerAt(8, ...) in People(), not a place in that list.
    AIOfficer& Red1() { return ai->mOfficers[8]; }
    static door* Door() { return AsDoor(FindEntity("door", "ab_door")); }
    // Made from the door's record at each call, so it resolves; Stale() turns such a handle into
    // one that does not.
    static EntityHandle DoorHandle()
    {
        EntityHandle h;
        h.SetFromRecord(Door());
        return h;
    }
    // The door's origin is its hinge edge, 244 0 88 in the map, not the middle of the leaf, so a
    // distance to this point is a distance to the hinge.
    static AIPoint DoorPoint()
    {
        const Vector3 o = Door()->mOrigin.Get();
        return At(o.x, o.y, o.z);
    }
    // The record and its Char stand at the world point, idle.
    void Place(AICharacter& c, float x, float z)
    {
        // Callers give only x and z, so the height is taken over from where the Char already
        // stands.
        const float y = c.mChar->mPos.Get().y;
        c.mChar->SetPosition(Vector3{x, y, z});
        // The record keeps a position and a cell of its own beside the Char's. All are moved
        // together, because a handler called right afterwards, with no tick between, would
        // otherwise start from the old place.
        c.mPosition = At(x, y, z);
        c.mCell = ai->mMap.CellOfPoint(c.mPosition);
        // The old walk is ended as well. Tests read the navigator's goal straight after an order,
        // and one left from an earlier case could pass for the new one.
        c.StopMoving(ai->mClock, 1);
        c.mMovement.mNavigator.Clear();
        c.mMovement.mState.Reset();
    }
    // Units west of the door's hinge, in room a, given in AI units.
    void PlaceWestOfDoor(AICharacter& c, int aiUnits) { Place(c, 244.0f - 1.5f * float(aiUnits), 88.0f); }
    void Seconds(float seconds)
    {
        for (int i = 0; i < int(seconds * 10.0f + 0.5f); ++i)
            TickAfter(100);
    }
    // Looks for an exact match anywhere since the list was last emptied; neither the order of the
    // lines nor how often one was said matters.
    bool Said(const std::string& line) const
    {
        for (const std::string& l : gLines)
            if (l == line)
                return true;
        return false;
    }
    // The handle comes in by value and only its magic is raised by one, so it still names the same
    // place but no longer matches the door's record. The caller's handle is untouched.
    static EntityHandle Stale(EntityHandle h)
    {
        h.mMagic += 1;
        return h;
    }

    DialogObserver mObserverBefore = nullptr;
};

// One order is given from two distances. From 10 units (world x 244 - 15 = 229) the door is opened
// at once and the officer is held for its line; from 20 units (x 214) it walks first and is not
// held. The limit of its reach lies between the two.
TEST_F(AIOfficerDoors, AnOfficerWithinReachOpensAtOnceAndFromFartherWalksToAStandPointFirst)
{
    const struct {
        int distance;
        uint8_t state;
        bool walks;
    } cases[] = {{10, kOfficerCmd_OpeningDoor, false}, {20, kOfficerCmd_MovingToOpen, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        // Closed again for each case, since a door that is open or opening ends the approach
        // instead, as the next test shows.
        Door()->mState = door::kDoorState_Closed;
        AIOfficer& o = Red1();
        o.mCommandState = kOfficerCmd_Wait;
        o.mSpeech.Reset();
        PlaceWestOfDoor(o, c.distance);
        o.StartOpenDoor(DoorHandle(), ai->mClock, 0);
        EXPECT_EQ(o.mCommandState, c.state);
        EXPECT_EQ(o.mSpeech.mState == AIWaitState::kState_WaitingForNotice, !c.walks) << "held for its line";
        if (c.walks) {
            // The distance is squared: 15 units make 225, which lies between 121 and 256. The band
            // leaves room for a goal that stands a little off the computed point.
            const int64_t d2 = AILevelWeightedDistanceSq(o.mMovement.mNavigator.mGoal, DoorPoint());
            EXPECT_GE(d2, 11 * 11);
            EXPECT_LE(d2, 16 * 16) << "the stand point lies 15 units from the door";
        }
    }
}

// The approach is started properly from 30 units, and then MoveToOpen is called once for each door
// state that counts as opened. The officer takes its position without being held for a line, as it
// opened nothing itself.
TEST_F(AIOfficerDoors, ADoorOpenedMeanwhileEndsTheApproachInPositionWithoutANotice)
{
    AIOfficer& o = Red1();
    PlaceWestOfDoor(o, 30);
    o.StartOpenDoor(DoorHandle(), ai->mClock, 0);
    ASSERT_EQ(o.mCommandState, kOfficerCmd_MovingToOpen);
    for (int state : {door::kDoorState_Open, door::kDoorState_Opening, door::kDoorState_OpeningFast}) {
        SCOPED_TRACE(state);
        // The pass before ended "in position", so the approach has to be put back before the
        // handler is called again.
        o.mCommandState = kOfficerCmd_MovingToOpen;
        Door()->mState = uint8_t(state);
        o.MoveToOpen(ai->mClock);
        EXPECT_EQ(o.mCommandState, kOfficerCmd_InPosition);
        EXPECT_NE(o.mSpeech.mState, AIWaitState::kState_WaitingForNotice);
    }
}

// Trying a locked door marks it as known to be locked, leaves the officer in position and puts a
// timed notice in the server's queue, for which its speech waits. Cell a's outside flag chooses
// between the two codes, because the element's stand point lies in that cell.
TEST_F(AIOfficerDoors, ALockedDoorIsMarkedAndItsLineComesASecondLaterByWhereTheStackStands)
{
    // The codes whose lines are "STK_INT_DOR_LCK" and "STK_EXT_DOR_LCK".
    const struct {
        bool outside;
        uint32_t code;
    } cases[] = {{false, 1003}, {true, 1002}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        AIOfficer& o = Red1();
        o.mSpeech.Reset();
        o.mCommandState = kOfficerCmd_Wait;
        Door()->mState = door::kDoorState_Closed;
        Door()->mLocked = 1;
        // The first case sets this mark, so it is cleared for the second case to prove it is set
        // again.
        Door()->mKnownLocked = 0;
        AsCell(FindEntity("cell", "a"))->mIsOutside = c.outside ? 1 : 0;
        PlaceWestOfDoor(o, 10);
        // The element's stand point decides between the inside and the outside line. It is put on
        // the officer, in cell a, whose flag was set just above.
        ai->mElements[0].mStandPoint = o.mPosition;
        o.StartOpenDoor(DoorHandle(), ai->mClock, 0);
        EXPECT_EQ(o.mCommandState, kOfficerCmd_InPosition);
        EXPECT_EQ(Door()->mKnownLocked.Get(), 1);
        EXPECT_EQ(o.mSpeech.mState, AIWaitState::kState_WaitingForNotice);
        // The queue may hold other notices, so the officer's own is found by the serial its speech
        // remembers. The assertion below stops the test before a null notice could be read.
        const NotifyProperty* notice = nullptr;
        const NotifyQueue& queue = app->mServer->mNotifyQueue;
        for (int i = 0; i < queue.GetEntryCount(); ++i)
            if (queue.GetEntry(i)->mSerial == o.mSpeech.mNoticeId)
                notice = queue.GetEntry(i);
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->mCode, c.code);
        const float due = notice->mDueTime;
        // Minus one means "not released yet". The loop gives up after 20 ticks of 100 ms, two
        // seconds, and a line that is never released then fails the lower bound below.
        float released = -1.0f;
        const float start = ai->mClock;
        for (int tick = 0; tick < 20 && released < 0.0f; ++tick) {
            TickAfter(100);
            if (o.mSpeech.mState != AIWaitState::kState_WaitingForNotice)
                released = ai->mClock - start;
        }
        // The release is only seen at the end of a tick, so the time comes in steps of about 0.1
        // s; the bounds allow for that and for rounding around the one second.
        EXPECT_GE(released, 0.95f) << "the line waits a second after the try (due " << due << ")";
        EXPECT_LE(released, 1.35f);
    }
}

// Both handlers are given a handle that matches no door. Whether the order is new or already
// running, the officer must end in position with its home where it stands, rather than stay in a
// state that waits for a door.
TEST_F(AIOfficerDoors, C2AndBreachingThroughAHandleThatNoLongerResolvesEndInPosition)
{
    AIOfficer& o = Red1();
    PlaceWestOfDoor(o, 30);
    for (uint8_t from : {kOfficerCmd_C2, kOfficerCmd_ReadyToBlow, kOfficerCmd_Breach, kOfficerCmd_Wait}) {
        SCOPED_TRACE(int(from));
        o.mCommandState = from;
        // Breach is entered from its own state and from Wait, PlaceC2 from its own state and from
        // "ready to blow", so a running order and another starting state are covered for each.
        if (from == kOfficerCmd_Breach || from == kOfficerCmd_Wait)
            o.Breach(Stale(DoorHandle()), ai->mClock, 0);
        else
            o.PlaceC2(Stale(DoorHandle()), ai->mClock, 0);
        EXPECT_EQ(o.mCommandState, kOfficerCmd_InPosition);
        EXPECT_TRUE(o.mHome.IsSame(o.mPosition)) << "at rest where it stands";
    }
    o.mCommandState = kOfficerCmd_Wait;
    o.PickLock(Stale(DoorHandle()), ai->mClock, 0);
    EXPECT_EQ(o.mCommandState, kOfficerCmd_Wait) << "a pick without a door waits";
}

// PickLock is called twice. The first call, from 40 units, starts the walk in the picking state;
// the second, at the stand point, finds the door unlocked, ends in position and says the door is
// open, with the inside or outside wording.
TEST_F(AIOfficerDoors, PickingADoorThatIsNotLockedEndsAtTheLatchWithTheOpenLine)
{
    const struct {
        bool outside;
        const char* line;
    } cases[] = {{false, "RED_TEAM STK_INT_DOROPEN STEALTH"}, {true, "RED_TEAM STK_EXT_DOROPEN STEALTH"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        gLines.clear();
        AIOfficer& o = Red1();
        o.mSpeech.Reset();
        o.mInPosition = 0;
        o.mCommandState = kOfficerCmd_Wait;
        Door()->mState = door::kDoorState_Closed;
        Door()->mLocked = 0;
        AsCell(FindEntity("cell", "a"))->mIsOutside = c.outside ? 1 : 0;
        PlaceWestOfDoor(o, 40);
        ai->mElements[0].mStandPoint = o.mPosition;
        o.PickLock(DoorHandle(), ai->mClock, 0);
        EXPECT_EQ(o.mCommandState, kOfficerCmd_Picking);
        EXPECT_EQ(o.mInPosition, 1);
        // Copied before Place() is called, because Place() clears the navigator that holds the
        // goal.
        const AIPoint stand = o.mMovement.mNavigator.mGoal;
        ASSERT_TRUE(stand.IsValid());
        float wx, wy, wz;
        stand.ToWorld(&wx, &wy, &wz);
        // The officer is set down on its goal instead of being walked there by ticks. Place()
        // keeps the Char's own height, so wy is not needed.
        Place(o, wx, wz);
        o.PickLock(DoorHandle(), ai->mClock, 0);
        EXPECT_EQ(o.mCommandState, kOfficerCmd_InPosition);
        // The flag was 1 while the order was under way and drops to 0 as it ends, although the
        // command state is then the one named "in position".
        EXPECT_EQ(o.mInPosition, 0);
        EXPECT_TRUE(Said(c.line));
    }
}

// The side is judged looking north from the second point (120, 20) to a door at z 160: x 120 is
// straight ahead, x 220 lies 100 to the right and x 20 lies 100 to the left.
TEST_F(AIOfficerDoors, AnOpenDoorCandidateIsAnnouncedBySideAndCoveredWhileAnotherMemberClears)
{
    // Looked at from the second point south of the officer, toward it (north).
    const struct {
        float x;
        const char* line;
    } cases[] = {{120, "RED_TEAM OPEN_DOOR_CENTE STEALTH"},
                 {220, "RED_TEAM OPEN_DOOR_RIGHT STEALTH"},
                 {20, "RED_TEAM OPEN_DOOR_LEFT STEALTH"}};
    AIOfficer& o = Red1();
    AIOfficer& other = ai->mOfficers[9];
    Place(o, 120, 120);
    // Both rounds announce the door. The officer goes on to cover it only if officer 9, in the
    // same element, is clearing too; otherwise it keeps clearing and the candidate stays in use.
    for (bool otherClears : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.line);
            gLines.clear();
            o.mSpeech.Reset();
            o.mCommandState = kOfficerCmd_Clear;
            other.mCommandState = otherClears ? kOfficerCmd_Clear : kOfficerCmd_InPosition;
            other.mTeam = 0;
            // A reference into the officer, so the checks after Clear() see what the handler left
            // in the candidate.
            AIPositionCandidate& cand = o.mClearCandidate;
            cand = AIPositionCandidate{};
            cand.Set(At(c.x, 0, 160), At(120, 0, 20), gAIParams.mThreatOpenDoor, 0, 0);
            o.Clear(ai->mClock);
            EXPECT_TRUE(Said(c.line));
            // Covering takes the door as a fresh candidate of its own.
            EXPECT_EQ(cand.mUsed, otherClears ? 0 : 1);
            // Either state counts, as the officer may cover from where it stands or walk to a
            // covering place first.
            const bool covers = o.mCommandState == kOfficerCmd_Covering || o.mCommandState == kOfficerCmd_MoveToCover;
            EXPECT_EQ(covers, otherClears);
        }
    }
}

// Both candidates start at the fixed weight. Measured from the hinge at (244, 88), the point (260,
// 100) is 20 world units away, about 13 AI units, and keeps it; (400, 200) is about 192 world
// units away, 128 AI units, and loses exactly one.
TEST_F(AIOfficerDoors, AStopCandidateWithoutADoorNearDropsToAnOrdinaryOneAndOneByTheDoorStays)
{
    const struct {
        float x;
        float z;
        double rating;
    } cases[] = {{400, 200, AIParameters::FixedThreatWeight - 1.0}, {260, 100, AIParameters::FixedThreatWeight}};
    AIOfficer& o = Red1();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        Place(o, 440, 60);
        o.mSpeech.Reset();
        o.mCommandState = kOfficerCmd_Clear;
        AIPositionCandidate& cand = o.mClearCandidate;
        cand = AIPositionCandidate{};
        const AIPoint p = At(c.x, 0, c.z);
        cand.Set(p, p, AIParameters::FixedThreatWeight, 0, 0);
        o.Clear(ai->mClock);
        EXPECT_DOUBLE_EQ(cand.mRating, c.rating);
    }
}

// The officer stands 20 units west of the hinge and its candidate lies at x 360 in room b, so the
// closed leaf is in the way. The door must be used even though the director finds no pair of cells
// that it joins.
TEST_F(AIOfficerDoors, AClosedDoorOnTheWayThatJoinsNoTwoCellsIsOpened)
{
    AIOfficer& o = Red1();
    // Guards the premise: if the map changed so that the door did join two cells, the rest would
    // pass without testing this case.
    ASSERT_FALSE(ai->DoorJoinsCells(Door())) << "its hinge side and the point beyond lie in one cell";
    Door()->mState = door::kDoorState_Closed;
    PlaceWestOfDoor(o, 20);
    o.mCommandState = kOfficerCmd_Clear;
    o.mClearCandidate = AIPositionCandidate{};
    const AIPoint p = At(360, 0, 100);
    o.mClearCandidate.Set(p, p, gAIParams.mThreat, 0, 0);
    o.Clear(ai->mClock);
    EXPECT_EQ(o.mDoorWait.mState, AIWaitState::kState_WaitingForNotice) << "the door is used";
}

// A suspect stands in room b just behind the door.
class AIOfficerDoorsHider : public AIOfficerDoors {
protected:
    std::vector<AIPerson> People() const override
    {
        // The suspect is added behind the officers, 26 world units east of the hinge and 4 north
        // of it. As the only suspect it is found in mSuspects[0].
        std::vector<AIPerson> people = AIOfficerDoors::People();
        people.push_back(AISuspectAt(270, 92));
        return people;
    }
};

// Three things have to meet for the order: the door is opened now, the suspect is near it, and the
// suspect is hiding. A standing suspect gets no order, nor does a hiding one while the officer
// still has 60 units, 90 in the world, to walk.
TEST_F(AIOfficerDoorsHider, ADoorOpenedOnTheWayOrdersWhoeverHidesByItToComplyOnceItSwings)
{
    const struct {
        int distance;
        int posture;
        bool ordered;
    } cases[] = {{20, AICharacter::kPosture_Hiding, true},
                 {20, AICharacter::kPosture_Standing, false},
                 // Walking to the door first, it orders nobody yet.
                 {60, AICharacter::kPosture_Hiding, false}};
    AIOfficer& o = Red1();
    AISuspect& s = ai->mSuspects[0];
    ASSERT_TRUE(s.mActive);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " units, posture " << c.posture);
        gLines.clear();
        Door()->mState = door::kDoorState_Closed;
        s.mChar->mState = uint8_t(c.posture);
        // The first case fills in all three warning fields, so they are emptied before each case;
        // otherwise the later cases would find its order still standing.
        s.mWarned = 0;
        s.mWarningTime = 0.0f;
        s.mWarnedBy = AICharacter::kNoOfficer;
        PlaceWestOfDoor(o, c.distance);
        o.mSpeech.Reset();
        o.mCommandState = kOfficerCmd_Clear;
        o.mClearCandidate = AIPositionCandidate{};
        const AIPoint p = At(360, 0, 100);
        o.mClearCandidate.Set(p, p, gAIParams.mThreat, 0, 0);
        o.Clear(ai->mClock);
        EXPECT_EQ(s.mWarned, c.ordered ? 1 : 0);
        EXPECT_EQ(Said("RED_TEAM SUS_COMPLY_1 UNARMED"), c.ordered);
        if (c.ordered) {
            EXPECT_EQ(s.mWarnedBy, o.mIndex);
            EXPECT_FLOAT_EQ(s.mWarningTime, ai->mClock + 1.5f) << "the order counts once the door has swung";
        }
    }
}

// Walking along +z, a candidate to the right at x 100 moves the look point 2000 to the left, to x
// -1900, and one to the left does the reverse. A candidate on the line leaves it to the clear
// facing: 2 adds 2000 to x, 4 takes 2000 off, 0 goes on ahead to z 2300. With no walk at all, the
// candidate itself is the look point.
TEST_F(AIOfficerDoors, TheLookPointTurnsAQuarterTowardTheCandidateOrByTheClearFacing)
{
    const AIPoint from(0, 0, 0);
    const AIPoint ahead(0, 0, 100);
    const struct {
        AIPoint approach;
        AIPoint candidate;
        uint8_t facing;
        AIPoint out;
    } cases[] = {
        {from, AIPoint(50, 0, 50), 0, AIPoint(50, 0, 50)},
        {ahead, AIPoint(100, 0, 50), 0, AIPoint(100 - 2000, 0, 50)},
        {ahead, AIPoint(-100, 0, 50), 0, AIPoint(-100 + 2000, 0, 50)},
        {ahead, AIPoint(0, 0, 300), 2, AIPoint(2000, 0, 300)},
        {ahead, AIPoint(0, 0, 300), 4, AIPoint(-2000, 0, 300)},
        {ahead, AIPoint(0, 0, 300), 0, AIPoint(0, 0, 2300)},
    };
    AIOfficer& o = Red1();
    for (const auto& c : cases) {
        // Makes a different number for each case (500, 1000, -1000, 2, 4, 0), so a failure names
        // its row even where three candidates share x 0.
        SCOPED_TRACE(c.candidate.x * 10 + c.facing);
        o.mClearFacing = c.facing;
        AIPoint out;
        o.ComputeLookPoint(from, c.approach, c.candidate, &out);
        EXPECT_EQ(out.x, c.out.x);
        EXPECT_EQ(out.y, c.out.y);
        EXPECT_EQ(out.z, c.out.z);
    }
}

// The look point starts at the door point and slides sideways, 10 x 3 = 30 AI units along z,
// raised by 6. The wall at z 240 is 120 world units, or 80 AI units, from the door point, so the
// full slide fits in the room.
TEST_F(AIOfficerDoors, TheFirstPieStageSlidesItsLookPointAtMostTenStepsOfThree)
{
    AIOfficer& o = Red1();
    Place(o, 300, 60);
    o.mCommandState = kOfficerCmd_InPosition;
    const AIPoint doorPoint = At(300, 30, 120);
    const AIPoint roomPoint = At(440, 30, 120);
    o.PieRoom(doorPoint, roomPoint, 1, ai->mClock);
    EXPECT_EQ(o.mCommandState, kOfficerCmd_PieRoom1);
    EXPECT_TRUE(o.mClearOrigin.IsSame(doorPoint));
    EXPECT_TRUE(o.mSecondPoint.IsSame(roomPoint));
    // From the room toward the door is west (6); side 1 turns it to north (0).
    EXPECT_EQ(o.mOfficerActionPoint.x, doorPoint.x);
    EXPECT_EQ(o.mOfficerActionPoint.y, doorPoint.y + 6);
    EXPECT_EQ(o.mOfficerActionPoint.z, doorPoint.z + 30);
}

// The throw is followed in two halves: ticks carry the officer to its throwing position and into
// the throw, then the end of the throw is set by hand and BangRoom called once more. The element's
// clear time may change only in that last call.
TEST_F(AIOfficerDoors, ABangRoomThrowSetsTheClearTimeOneSecondAfterItIsDone)
{
    AIOfficer& o = Red1();
    o.mTeam = 2;
    Place(o, 300, 120);
    CharInv& inv = o.mChar->mInventory;
    CharItem* flashbang = inv.GetItem(inv.FindItemIndex("Flashbang"));
    ASSERT_NE(flashbang, nullptr);
    flashbang->SetCount(2);
    // Zeroed so that any other value seen later must come from this throw.
    ai->mElements[2].mClearTime = 0.0f;
    ai->mRunning = 1;
    o.mCommandState = kOfficerCmd_InPosition;
    o.BangRoom(At(420, 30, 120), ai->mClock, 2);
    ASSERT_EQ(o.mCommandState, kOfficerCmd_BangRoom);
    EXPECT_EQ(o.mInPosition, 1) << "it walks to a throwing position first";
    EXPECT_EQ(o.mUseNow, 0) << "only readied";
    // Allows up to 60 ticks of 100 ms, six seconds, for the walk, and stops at the first tick that
    // starts the throw so the checks below see it still under way.
    for (int tick = 0; tick < 60 && !o.mUseNow; ++tick)
        TickAfter(100);
    ASSERT_EQ(o.mUseNow, 1) << "the throw never started";
    EXPECT_EQ(o.mAction, AIArmedCharacter::kAction_Flashbang);
    EXPECT_EQ(ai->mElements[2].mClearTime, 0.0f) << "not while the throw is under way";
    // The item's use ends: the armed base's action is back to none.
    ai->mRunning = 0;
    o.mItemAction.Clear();
    o.mAction = AIArmedCharacter::kAction_None;
    ai->mClock += 0.1f;
    // The same handler with the stored target carries on the running order, and kKeepTeam leaves
    // the officer in element 2, whose clear time is checked next.
    o.BangRoom(o.mOfficerActionPoint, ai->mClock, AIOfficer::kKeepTeam);
    EXPECT_FLOAT_EQ(ai->mElements[2].mClearTime, ai->mClock + 1.0f);
    EXPECT_EQ(o.mCommandState, kOfficerCmd_InPosition);
    EXPECT_EQ(o.mInPosition, 0);
}

}  // namespace
