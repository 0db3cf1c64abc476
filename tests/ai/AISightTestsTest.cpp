// The sight and shot tests of the AI characters on a compiled map with real records: eye points,
// the traces' masks through doors and past characters, leaning round a pillar, the body's
// chest, head and sides, and the perception's sight test with its range, cone, dark room and
// the officer who already sees the viewer.

#include <gtest/gtest.h>

#include "ai/AIParameters.h"
#include "ai/AISightTests.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AIDirection.h"
#include "entities/Door.h"
#include "game/EntityServices.h"
#include "ai/AIPeopleFixture.h"

namespace {

// Room a holds a thin pillar, room b a low wall along its south end, and the dark store3 lies
// east of b behind an open doorway. A hinged door shuts the doorway from a to b.
constexpr const char* kMap = R"(
cell a        0 0 0   240 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell b      248 0 0   488 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell store3 496 0 0   736 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
doorway ab a b 120 64 96
doorway bs b store3 120 64 96
block pillar a   100 0 114   120 120 126   texture=door_wood
block low    b   420 0   0   424  54  80   texture=door_wood
solid leaf_ab 242 0 88 246 96 152 texture=door_wood
entity worldspawn
end
entity cell
  TargetName a
  @cell a
  lightlevel 80
end
entity cell
  TargetName b
  @cell b
  lightlevel 80
end
entity cell
  TargetName store3
  @cell store3
  lightlevel 1
end
entity door
  TargetName hinged
  @solid leaf_ab
  Origin 244 0 88
  Origin2 244 0 152
  Origin3 244 96 88
  Thickness 4
  MaxAngle 90
  CloseSpeed 90
end
entity waypointnode
  TargetName wa
  Origin 60 30 60
end
entity waypointnode
  TargetName wb
  Origin 360 30 180
end
entity waypointnode
  TargetName ws
  Origin 600 30 180
end
)";

// Officer 8 at the pillar's west side and suspect 0 east of it; hostage 0 behind the door;
// officer 9 and suspect 1 on either side of the low wall; suspect 2 in store3; officer 0 in b.
class AISightTestsTest : public AIPeopleFixture {
protected:
    void SetUp() override
    {
        AIPeopleFixture::SetUp();
        // Suspects are numbered in the order of this list, while an officer names its own slot.
        // Moving a suspect's entry changes which one Suspect(i) returns.
        StartWithPeople(kMap, {AIOfficerAt(8, 60, 120), AISuspectAt(200, 120), AIHostageAt(300, 120),
                               AIOfficerAt(9, 270, 40), AISuspectAt(440, 40), AISuspectAt(600, 120),
                               AIOfficerAt(0, 380, 160)});
    }
    AICharacter& Officer(int slot) { return ai->mOfficers[slot]; }
    AICharacter& Suspect(int i) { return ai->mSuspects[i]; }
    AICharacter& Hostage(int i) { return ai->mHostages[i]; }
};

TEST_F(AISightTestsTest, EyePointsStandOnTheCubeFloorAtHeadOrChestHeight)
{
    const AIPoint p = Officer(8).mPosition;
    AIPoint floor;
    // With the crouched flag the built point stands at chest height, so taking that height off
    // again gives the floor. The expected heights are built up from it, and the last check of the
    // test ties it to the room's floor at 0.
    AI_Entity::BuildTargetPoint(p, -1, 1, &floor);
    floor.y -= gAIParams.mFloorToChest;
    // A cell of -1 makes the function find the cell itself, with the same height as for the known
    // one. The last row's z of 400 lies past room a's end at 240, so there is no floor to measure
    // from and the height stays.
    const struct {
        const char* what;
        AIPoint point;
        int16_t cell;
        int crouched;
        int32_t y;
    } cases[] = {
        {"standing, the cell found", p, -1, 0, floor.y + gAIParams.mFloorToHead},
        {"standing, the cell given", p, Officer(8).mCell, 0, floor.y + gAIParams.mFloorToHead},
        {"crouched", p, Officer(8).mCell, 1, floor.y + gAIParams.mFloorToChest},
        {"outside every cell: the point itself", At(60, 0, 400), -1, 0, At(60, 0, 400).y},
    };
    for (const auto& c : cases) {
        AIPoint eye;
        AI_Entity::BuildTargetPoint(c.point, c.cell, c.crouched, &eye);
        EXPECT_EQ(eye.y, c.y) << c.what;
        EXPECT_EQ(eye.x, c.point.x) << c.what;
        EXPECT_EQ(eye.z, c.point.z) << c.what;
    }
    EXPECT_EQ(floor.y, 0) << "the room's floor, not the height of the figure's centre";
}

TEST_F(AISightTestsTest, TracesThroughTheShutDoorOnlyInDoorModeAndStopAtCharactersWithTheIgnorePair)
{
    GameEntity* viewer = Officer(8).mChar;
    GameEntity* hostage = Hostage(0).mChar;
    door* hinged = static_cast<door*>(FindEntity("door", "hinged"));
    ASSERT_NE(hinged, nullptr);
    // The eye and the point beyond lie on either side of the leaf, which fills the doorway at x
    // 242 to 246. The third point has z 260, behind room a's wall at 240.
    const AIPoint eye = At(200, 57, 120);
    const AIPoint beyond = At(330, 50, 120);
    const AIPoint outside = At(200, 50, 260);
    // Door mode alone gets past the leaf, with or without the viewer to ignore, and only while the
    // door does not count as open. In the target row the line ends where hostage 0 stands, so it
    // is clear only because the hostage is passed in and noIgnore is 0. A line of no length is
    // clear.
    const struct {
        const char* what;
        AIPoint from;
        AIPoint to;
        GameEntity* viewer;
        GameEntity* target;
        int door, entity, noIgnore;
        uint8_t doorState;
        bool clear;
        uint8_t hit;
    } cases[] = {
        {"door mode retries through the shut leaf", eye, beyond, viewer, nullptr, 1, 0, 0, door::kDoorState_Closed, true, 0},
        {"door mode without the pair", eye, beyond, nullptr, nullptr, 1, 0, 1, door::kDoorState_Closed, true, 0},
        {"a leaf that counts as open stops door mode", eye, beyond, viewer, nullptr, 1, 0, 0, door::kDoorState_Open, false, 0},
        {"entity mode stops at the leaf", eye, beyond, viewer, nullptr, 0, 1, 0, door::kDoorState_Closed, false, 0},
        {"neither mode stops at the leaf", eye, beyond, viewer, nullptr, 0, 0, 1, door::kDoorState_Closed, false, 0},
        {"the target entity is ignored with the pair", At(330, 50, 200), At(300, 40, 120), viewer, hostage, 0, 0, 0,
         door::kDoorState_Closed, true, 0},
        {"a point on the eye", eye, eye, viewer, nullptr, 0, 0, 0, door::kDoorState_Closed, true, 0},
        {"a wall", eye, outside, nullptr, nullptr, 0, 0, 1, door::kDoorState_Closed, false, 0},
    };
    for (const auto& c : cases) {
        // Only the state is written; the leaf itself stays in the doorway. That is how a door that
        // counts as open can still block the line.
        hinged->mState = c.doorState;
        uint8_t hit = 0;
        EXPECT_EQ(AI_Entity::TraceThroughDoors(c.from, c.viewer, c.to, c.target, c.door, c.entity, 0, c.noIgnore, &hit),
                  c.clear)
            << c.what;
        EXPECT_EQ(hit, c.hit) << c.what;
    }
}

TEST_F(AISightTestsTest, ShotsAndBodiesLeanRoundThePillarAndTheLeanSideIsKeptOnFailure)
{
    AICharacter& officer = Officer(8);
    AICharacter& suspect = Suspect(0);
    // Straight, the pillar is in the way of the chest, the head and both sides of the body.
    AIPoint seen;
    uint8_t hit = 0;
    // The line from (60, 120) to (200, 120) runs through the middle of the pillar, which covers x
    // 100 to 120 and z 114 to 126 up to the ceiling.
    EXPECT_FALSE(AI_Entity::CanSeeCharacterFrom(officer.mPosition, officer.mCell, officer.mChar, 0, suspect.mPosition,
                                                suspect.mCell, suspect.mChar, 0, &seen, 0, 0, &hit));
    // 7 is none of the lean values -1, 0 and 1, so the value checked must have been written by the
    // call.
    int8_t lean = 7;
    ASSERT_TRUE(AICharacter::CanSeeBodyLeaning(officer.mPosition, officer.mCell, officer.mChar, 0, suspect.mPosition,
                                               suspect.mCell, suspect.mChar, 0, &lean, &seen, 0, 0, &hit));
    EXPECT_EQ(lean, -1) << "the left lean (toward +z) sees first";
    AIPoint chest;
    AI_Entity::BuildTargetPoint(suspect.mPosition, suspect.mCell, 1, &chest);
    EXPECT_EQ(seen.x, chest.x);
    EXPECT_EQ(seen.y, chest.y);
    EXPECT_EQ(seen.z, chest.z) << "the chest, from the leaned eye";

    // The two targets lie 8 to either side of the officer's own line at z 120. The left lean is
    // tried first and reaches z 128; for z 112 it is blocked and the right lean answers.
    int8_t shotLean = 7;
    EXPECT_TRUE(AI_Entity::TestShot(officer.mPosition, officer.mCell, officer.mChar, 0, At(200, 50, 128), &shotLean, 0,
                                    0, 0, 1, &hit));
    EXPECT_EQ(shotLean, -1);
    EXPECT_TRUE(AI_Entity::TestShot(officer.mPosition, officer.mCell, officer.mChar, 0, At(200, 50, 112), &shotLean, 0,
                                    0, 0, 1, &hit));
    EXPECT_EQ(shotLean, 1) << "the right lean, after the left one failed";

    // The character's own tests record the side; a failed one leaves it.
    officer.mMovement.mLeanSide = AIMovement::kLean_Right;
    // The recorded side was set to the right just before, so finding the left shows that this call
    // changed it.
    EXPECT_TRUE(officer.CanSeeCharacter(suspect, &seen, 0, 0));
    EXPECT_EQ(officer.mMovement.mLeanSide, AIMovement::kLean_Left);
    EXPECT_TRUE(officer.CanSeeCharacterLeaning(suspect, &seen, 0, 0)) << "from the recorded lean";
    // z 400 is outside the room, so neither standing straight nor leaning gets there, and the side
    // from the success before has to remain.
    EXPECT_FALSE(officer.TestLineOfFire(At(60, 50, 400), 0, 0, 0, 1));
    EXPECT_EQ(officer.mMovement.mLeanSide, AIMovement::kLean_Left) << "kept on failure";
    // A clear straight line to a point in the same room records no lean. The last check depends on
    // this, since it looks from the recorded lean.
    EXPECT_TRUE(officer.TestLineOfFire(At(60, 50, 20), 0, 0, 0, 1));
    EXPECT_EQ(officer.mMovement.mLeanSide, AIMovement::kLean_None) << "a straight line resets it";
    EXPECT_FALSE(officer.CanSeeTarget(At(200, 50, 120), 0, 0, 0, 1)) << "no lean now: the pillar";
}

TEST_F(AISightTestsTest, ACrouchingBodyIsNotTriedAtTheHead)
{
    // Officer 9 looks over the low wall at suspect 1: its head shows, its chest does not.
    AICharacter& officer = Officer(9);
    AICharacter& suspect = Suspect(1);
    // Both rows use the same two places and differ only in the flag. The wall is 54 high and
    // crosses the line at z 40, between the officer at x 270 and the suspect at x 440.
    const struct {
        const char* what;
        int crouched;
        bool seen;
    } cases[] = {{"standing: the head", 0, true}, {"crouched: chest and sides only", 1, false}};
    for (const auto& c : cases) {
        AIPoint seen;
        uint8_t hit = 0;
        EXPECT_EQ(AI_Entity::CanSeeCharacterFrom(officer.mPosition, officer.mCell, officer.mChar, 0, suspect.mPosition,
                                                 suspect.mCell, suspect.mChar, c.crouched, &seen, 0, 0, &hit),
                  c.seen)
            << c.what;
        AIPoint chest;
        AI_Entity::BuildTargetPoint(suspect.mPosition, suspect.mCell, 1, &chest);
        if (c.seen) {
            // The chest point raised by the distance from chest to head is the head's height,
            // which shows by which part the suspect was seen.
            EXPECT_EQ(seen.y, chest.y + gAIParams.mFloorToHead - gAIParams.mFloorToChest) << c.what;
        }
    }
}

TEST_F(AISightTestsTest, ALeanInNoDirectionLeavesThePointWhereItIs)
{
    // The target straight above the eye, through the ceiling: the direction between them is none.
    AICharacter& officer = Officer(8);
    // Same x and z as the officer, and y 300 is above the ceiling at 120. The line is blocked, and
    // its horizontal part has no length to lean across.
    const AIPoint above = At(60, 300, 120);
    int8_t lean = 7;
    uint8_t hit = 0;
    EXPECT_FALSE(AI_Entity::TestShot(officer.mPosition, officer.mCell, officer.mChar, 0, above, &lean, 0, 0, 0, 1, &hit));
    EXPECT_EQ(lean, 0);
    AIPoint seen;
    // There is no target character to ignore, so the last flag is 1. The side points are built
    // from the direction, and without one they fall on the body's own x and z.
    EXPECT_FALSE(AICharacter::CanSeeBodyLeaning(officer.mPosition, officer.mCell, officer.mChar, 0, above, -1, nullptr,
                                                0, &lean, &seen, 0, 1, &hit));
    EXPECT_EQ(seen.x, above.x);
    EXPECT_EQ(seen.z, above.z) << "the sides of a body in no direction are the body";
}

TEST_F(AISightTestsTest, CheckSightRangeConeDarkRoomAndTheOfficerWhoSeesTheViewer)
{
    AICharacter& player = Officer(0);   // in b, west of store3's doorway
    AICharacter& dark = Suspect(2);     // in store3
    AICharacter& walled = Suspect(1);   // in b, south of the low wall
    AICharacter& behindDoor = Suspect(0);  // in a, the shut door between it and the player
    // Eight steps make a full turn, so the opposite of south-east, 3, is 7. North, 0, is three
    // steps away from 3, and the rows show that three steps off is already outside the cone.
    const AIDirection east = 2, west = 6, north = 0, southEast = 3;
    // Compare the rows that differ in one value: the range drops from 666 to 40, the facing turns,
    // the dark suspect fires, the officer behind the door sees the suspect. In the last row that
    // knowledge does not help, as the cone still applies.
    const struct {
        const char* what;
        AICharacter* viewer;
        AICharacter* other;
        AIDirection facing;
        bool firing;
        bool knownByOther;
        int maxViewRange;
        bool seen;
    } cases[] = {
        {"lit, ahead", &player, &walled, southEast, false, false, 666, true},
        {"out of range", &player, &walled, southEast, false, false, 40, false},
        {"exactly behind", &player, &walled, 7, false, false, 666, false},
        {"one step off behind", &player, &walled, north, false, false, 666, false},
        {"in the dark room", &player, &dark, east, false, false, 666, false},
        {"in the dark room, firing", &player, &dark, east, true, false, 666, true},
        {"the shut door hides the officer", &behindDoor, &player, east, false, false, 666, false},
        {"an officer who sees the suspect is seen by it, door or not", &behindDoor, &player, east, false, true, 666, true},
        {"not when it stands behind the suspect", &behindDoor, &player, west, false, true, 666, false},
    };
    for (const auto& c : cases) {
        gAIParams.mMaxViewRange = c.maxViewRange;
        Face(*c.viewer, c.facing);
        // The item action belongs to the armed classes. The cast holds because the others in the
        // table are officers and suspects, no hostage.
        auto& armed = static_cast<AIArmedCharacter&>(*c.other);
        armed.mItemAction.mKind = c.firing ? AIItemAction::kKind_FireBurst : AIItemAction::kKind_None;
        c.other->mPerception.mLastUpdateTime = 5.0f;
        // An entry with the time of the last update, 5 here, counts as seen in that update. It is
        // not taken back, so the rows that use it come after the one in which the shut door hides
        // the officer.
        if (c.knownByOther)
            c.other->mPerception.SetEntry(c.viewer, 5.0f);
        EXPECT_EQ(c.viewer->CheckSight(*c.other), c.seen) << c.what;
    }
}

TEST_F(AISightTestsTest, CharactersCloseByAreTracedOnlyAndOnesOffTheMapAreDropped)
{
    AICharacter& player = Officer(0);
    AICharacter& suspect = Suspect(1);
    // Within twice CharacterProximity: no cone, no dark room.
    suspect.mPosition = At(400, 0, 160);
    // Only the record is moved, to 20 east of the player's officer, and it takes over that
    // officer's cell. The officer faces west, so the suspect is exactly behind.
    suspect.mCell = player.mCell;
    Face(player, AIDirection(6));
    EXPECT_TRUE(player.CheckSight(suspect)) << "right behind, but close";

    struct Case {
        const char* what;
        AICharacter* other;
        uint8_t active;
    } cases[] = {{"a player's officer stays", &player, 1}, {"a suspect is deactivated", &suspect, 0}};
    for (const Case& c : cases) {
        // A cell of -1 means off the map. The sight test refuses both, but takes only the suspect
        // out of play.
        c.other->mCell = -1;
        EXPECT_FALSE(Officer(9).CheckSight(*c.other)) << c.what;
        EXPECT_EQ(c.other->mActive, c.active) << c.what;
    }
}

TEST_F(AISightTestsTest, TheNavigationsSeamAnswersWithTheseTestsAndTheDirectorsOfficers)
{
    AISightTests& tests = AISightTests::Current();
    AISightTests::Officer record;
    ASSERT_TRUE(tests.GetOfficer(8, &record));
    EXPECT_EQ(record.mBound, 1);
    EXPECT_EQ(record.mAlive, 1);
    EXPECT_EQ(record.mPosition.x, Officer(8).mPosition.x);
    // Slot 3 exists but holds nobody: the call succeeds and reports an unbound officer. Slot 12 is
    // past the slots and fails. The record is reused, so the 0 must overwrite the 1 from slot 8.
    ASSERT_TRUE(tests.GetOfficer(3, &record));
    EXPECT_EQ(record.mBound, 0) << "no officer in slot 3";
    EXPECT_FALSE(tests.GetOfficer(12, &record));
    uint8_t hit = 0;
    EXPECT_FALSE(AI_Entity::CanSeePoint(Officer(8).mPosition, Officer(8).mCell, nullptr, 0, At(200, 50, 120), 0, 0, 0, 1,
                                        &hit))
        << "the pillar";
    int8_t lean = 0;
    AICharacter& s = Suspect(0);
    EXPECT_TRUE(tests.CharacterCanSeePoint(Officer(8).mPosition, Officer(8).mCell, Officer(8).mChar, 0, s.mPosition,
                                           s.mCell, 1, s.mChar, 0, 0, &lean, &hit));
    EXPECT_EQ(lean, -1);
}

}  // namespace
