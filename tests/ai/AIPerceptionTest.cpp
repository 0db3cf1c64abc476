// Each AI character's perception record on a compiled map with real records: who is seen and
// kept for SeenDelay, what is counted by whom, the most relevant target, the officer's point of
// interest, the alerted rule, and the director's perception pass with the player's sighting.

#include <gtest/gtest.h>

#include "ai/AIParameters.h"
#include "ai/AISender.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AIDirection.h"
#include "ai/AIPeopleFixture.h"

namespace {

// Two lit rooms joined by an open doorway; a pillar in a; two flagged triggers in a (one behind
// the pillar from the officers) and one unflagged.
constexpr const char* kMap = R"(
cell a    0 0 0   240 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell b  248 0 0   488 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
doorway ab a b 120 64 96
block pillar a   100 0 145   120 120 175   texture=door_wood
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
entity trigger
  TargetName far_seen
  Origin 220 40 60
  spawnflags 64
end
entity trigger
  TargetName near_hidden
  Origin 180 40 200
  spawnflags 64
end
entity trigger
  TargetName near_plain
  Origin 110 40 60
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
  TargetName wa_door
  Origin 220 30 120
end
entity waypointnode
  TargetName wb_door
  Origin 272 30 120
end
)";

// Officer 8 in a looking east, officer 0 (the player) in b; suspects 0 and 1 at the same
// distance east of officer 8; hostage 0 (a hostage) and civilian 1 (a civilian) in a.
class AIPerceptionTest : public AIPeopleFixture {
protected:
    // The map and its people must exist before any record is reached, because the accessors below
    // go through the director that StartWithPeople creates. Direction 2 looks east and 6 looks
    // west, so officer 8 and the suspects face each other. Both suspects stand 120 units east of
    // officer 8 and 20 to either side of its line, which makes their distances equal.
    void SetUp() override
    {
        AIPeopleFixture::SetUp();
        StartWithPeople(kMap, {AIOfficerAt(8, 40, 120), AISuspectAt(160, 100), AISuspectAt(160, 140),
                               AIHostageAt(200, 120), {"FH1", Char::kCharType_Civilian, 20, 120, 60},
                               AIOfficerAt(0, 400, 120)});
        for (AICharacter* c : {&Officer(8), &Officer(0)})
            Face(*c, AIDirection(2));
        Face(Suspect(0), AIDirection(6));
        Face(Suspect(1), AIDirection(6));
    }
    // Officers are indexed by their slot, while suspects and hostages are numbered in their own
    // arrays. Civilians share the hostage array, so Hostage(1) is the civilian.
    AICharacter& Officer(int slot) { return ai->mOfficers[slot]; }
    AICharacter& Suspect(int i) { return ai->mSuspects[i]; }
    AICharacter& Hostage(int i) { return ai->mHostages[i]; }
    // Moves only the record into room b and leaves the Char where it stands. Position and cell are
    // changed together so that they keep describing the same place.
    static void Hide(AICharacter& c) { c.mPosition = At(300, 0, 20); c.mCell = 1; }
    // Posture is written to the Char, not to the record.
    static void Pose(AICharacter& c, uint8_t posture) { c.mChar->mState = posture; }
};

// The entry arrays are numbered from 0 and the classes from 1: suspects are class 2 but sit at
// index 1 of mEntryCount and mNewlyKnown. Officer entries follow the slot number, so a highest
// slot of 8 needs nine entries even though only two officers are placed.
TEST_F(AIPerceptionTest, ArraysHoldOneEmptyEntryPerRecordOfEachClass)
{
    const AIPerception& p = Officer(8).mPerception;
    EXPECT_EQ(p.mEntryCount[0], 2);
    EXPECT_EQ(p.mEntryCount[1], 2);
    EXPECT_EQ(p.mEntryCount[2], 9) << "officer slots 0 to 8";
    for (const AIPerceptionEntry* entries : {p.mHostages, p.mSuspects, p.mOfficers}) {
        ASSERT_NE(entries, nullptr);
        EXPECT_EQ(entries[1].mTarget, nullptr);
        // The empty time lies far before any time the tests use.
        EXPECT_FLOAT_EQ(entries[1].mTime, -9999.9f);
    }
    EXPECT_EQ(Officer(3).mPerception.mOfficers, nullptr) << "unbound records get none";
    EXPECT_FALSE(p.Knows(nullptr, false));
    // Classes 0 and 4 lie outside the valid range and count as nobody.
    EXPECT_EQ(p.CountOfClass(0, false), 0);
    EXPECT_EQ(p.CountOfClass(4, true), 0);
}

// With a delay of 2 and a last sighting at 10, the suspect is still known at 12, where the age
// equals the delay, and gone at 12.5. The other suspect stays in view throughout, so the total
// drops from 2 to 1 and not to 0.
TEST_F(AIPerceptionTest, ASuspectOutOfSightIsKeptForSeenDelayThenForgotten)
{
    gAIParams.mSeenDelay = 2.0f;
    AICharacter& officer = Officer(8);
    AIPerception& p = officer.mPerception;
    AICharacter& suspect = Suspect(0);
    p.Update(officer, AICharacter::kClass_Suspect, 10.0f);
    ASSERT_TRUE(p.Knows(&suspect, true));
    EXPECT_EQ(p.CountOfClass(2, true), 2);
    // This reads 1 although two suspects were met in the same update, and it returns to 0 in later
    // updates that meet nobody new.
    EXPECT_EQ(p.mNewlyKnown[1], 1);
    EXPECT_EQ(officer.mReactNow, 1) << "it knew no suspect before";
    EXPECT_EQ(suspect.mAlerted, 1) << "counted by an officer";
    EXPECT_FLOAT_EQ(suspect.mPerception.mLastSeenTime, 10.0f);
    Hide(suspect);
    const struct {
        float now;
        bool known;
    } steps[] = {{11.0f, true}, {12.0f, true}, {12.5f, false}};
    for (const auto& s : steps) {
        p.Update(officer, AICharacter::kClass_Suspect, s.now);
        EXPECT_EQ(p.Knows(&suspect, false), s.known) << s.now;
        EXPECT_FALSE(p.Knows(&suspect, true)) << s.now << ": not seen now";
        EXPECT_EQ(p.CountOfClass(2, false), s.known ? 2 : 1) << s.now;
        EXPECT_EQ(p.CountOfClass(2, true), 1) << s.now;
        EXPECT_EQ(p.mNewlyKnown[1], 0) << s.now;
    }
}

// The cases share one civilian and, except for the suspect's, one observer, so their order
// matters. The third case starts with the civilian already known from the first two, and its
// expected 0 shows that being reported removes an existing entry.
TEST_F(AIPerceptionTest, WhoCountsDownedSecuredAndHidingPeople)
{
    AICharacter& officer = Officer(8);
    AICharacter& victim = Hostage(1);
    const struct {
        const char* what;
        AICharacter* observer;
        uint8_t posture;
        uint8_t reported;
        int counted;
    } cases[] = {
        {"an officer counts a standing civilian", &officer, AICharacter::kPosture_Standing, 0, 1},
        {"an officer counts a downed one", &officer, AICharacter::kPosture_Downed, 0, 1},
        {"not once it is reported", &officer, AICharacter::kPosture_Downed, 1, 0},
        {"a suspect never counts a downed one", &Suspect(0), AICharacter::kPosture_Downed, 0, 0},
        {"hiding in plain view: forgotten", &officer, AICharacter::kPosture_Hiding, 0, 0},
    };
    for (const auto& c : cases) {
        Pose(victim, c.posture);
        victim.mReported = c.reported;
        AIPerception& p = c.observer->mPerception;
        // Two updates half a second apart make the checked answer the one that holds after a
        // repeated look.
        p.Update(*c.observer, AICharacter::kClass_Hostage, 1.0f);
        p.Update(*c.observer, AICharacter::kClass_Hostage, 1.5f);
        EXPECT_EQ(p.Knows(&victim, false) ? 1 : 0, c.counted) << c.what;
    }
}

TEST_F(AIPerceptionTest, ForgettingReleasesTheOfficersWarningAndSuspectsSkipTheirOwnSide)
{
    AICharacter& officer = Officer(8);
    AICharacter& suspect = Suspect(0);
    // The value is the slot of the warning officer. Officer 8 clears it only where it matches its
    // own slot, so the 3 on the other suspect survives the same update.
    suspect.mWarnedBy = 8;
    Suspect(1).mWarnedBy = 3;
    Hide(suspect);
    Hide(Suspect(1));
    officer.mPerception.Update(officer, AICharacter::kClass_Suspect, 1.0f);
    EXPECT_EQ(suspect.mWarnedBy, AICharacter::kNoOfficer);
    EXPECT_EQ(Suspect(1).mWarnedBy, 3) << "another officer's warning stays";

    Face(Suspect(1), AIDirection(6));
    // Both suspects return to room a, with the first one in front of the second, which faces west.
    // The count of 0 below therefore comes from their shared side and not from a blocked view.
    Suspect(1).mPosition = At(160, 0, 140);
    Suspect(1).mCell = 0;
    suspect.mPosition = At(100, 0, 100);
    suspect.mCell = 0;
    // Its think at once waits out a stun, so the flags the update set stay to be read.
    Suspect(1).mStunnedUntil = 100.0f;
    Suspect(1).mPerception.Update(Suspect(1), AICharacter::kClass_Suspect, 1.0f);
    EXPECT_EQ(Suspect(1).mPerception.CountOfClass(2, false), 0) << "suspects do not track suspects";
    Suspect(1).mPerception.Update(Suspect(1), AICharacter::kClass_Officer, 1.0f);
    EXPECT_TRUE(Suspect(1).mPerception.Knows(&officer, true));
    EXPECT_EQ(Suspect(1).mAlerted, 1) << "it saw an officer";
    EXPECT_EQ(Suspect(1).mReactNow, 1);
    EXPECT_FALSE(Suspect(1).mPerception.Knows(&Officer(0), false)) << "the player stands in b, out of view";

    // The flag belongs to the officer subclass, hence the cast. The officer has not moved since it
    // was seen at 1.0, so its loss at 2.0 comes from the flag alone.
    static_cast<AIOfficer&>(officer).mReportedDown = 1;
    Suspect(1).mPerception.Update(Suspect(1), AICharacter::kClass_Officer, 2.0f);
    EXPECT_FALSE(Suspect(1).mPerception.Knows(&officer, false)) << "reported down: no longer perceived";
}

// Since both suspects are equally far from the officer, posture alone decides: standing goes
// before complying, and complying before downed. When both comply, the one met later in the array
// wins.
TEST_F(AIPerceptionTest, TheMostRelevantTargetStandsBeforeOneThatComplies)
{
    AICharacter& officer = Officer(8);
    AIPerception& p = officer.mPerception;
    const struct {
        const char* what;
        uint8_t first, second;
        AICharacter* expected;
    } cases[] = {
        {"standing and complying", AICharacter::kPosture_Complying, AICharacter::kPosture_Standing, &Suspect(1)},
        {"the other way round", AICharacter::kPosture_Standing, AICharacter::kPosture_Complying, &Suspect(0)},
        {"only complying: the last met", AICharacter::kPosture_Complying, AICharacter::kPosture_Complying, &Suspect(1)},
        {"downed behind complying", AICharacter::kPosture_Complying, AICharacter::kPosture_Downed, &Suspect(0)},
    };
    for (const auto& c : cases) {
        Pose(Suspect(0), c.first);
        Pose(Suspect(1), c.second);
        // Entries are planted directly, so both suspects are known in every case without an update
        // having to see them first.
        p.SetEntry(&Suspect(0), 1.0f);
        p.SetEntry(&Suspect(1), 1.0f);
        // The search writes the squared distance into the point it is given, so a copy is passed
        // and the officer's own position stays untouched.
        AIPoint from = officer.mPosition;
        EXPECT_EQ(p.FindVisible(officer, from, AICharacter::kClass_Suspect), c.expected) << c.what;
        EXPECT_GT(from.mDistSq, 0) << c.what << ": the squared distance is left in the point";
    }
    EXPECT_EQ(p.FindVisible(officer, officer.mPosition, 0), nullptr);
    Pose(Suspect(0), AICharacter::kPosture_Standing);
    Pose(Suspect(1), AICharacter::kPosture_Standing);
    EXPECT_NE(officer.FindNearestEnemy(), nullptr);
    EXPECT_EQ(Suspect(0).FindNearestEnemy(), nullptr) << "it knows no officer";
    // One planted entry is enough to turn the answer from nobody into the officer, so the search
    // for an enemy relies on what the record knows.
    Suspect(0).mPerception.SetEntry(&officer, 0.0f);
    EXPECT_EQ(Suspect(0).FindNearestEnemy(), &officer);

    // Only the records of the given class are marked, which is why the hostage stays at 0.
    p.MarkAllReported(AICharacter::kClass_Suspect);
    EXPECT_EQ(Suspect(0).mReported, 1);
    EXPECT_EQ(Hostage(0).mReported, 0);
}

// From the officer at (40, 120) the squared distances in x and z are 8500 to near_plain, 26000 to
// near_hidden and 36000 to far_seen. The first has no flag. The line to the second crosses x 100
// to 120 at z 154 to 166, inside the pillar's 145 to 175. The farthest trigger is the one left.
TEST_F(AIPerceptionTest, AnOfficerWhoKnowsNobodyLooksAtTheNearestFlaggedTriggerItSees)
{
    AICharacter& officer = Officer(8);
    AIPerception& p = officer.mPerception;
    p.FindTriggerPoint(officer);
    EXPECT_EQ(p.mPointOfInterest.x, At(220, 40, 60).x) << "the nearer flagged one is behind the pillar";
    EXPECT_EQ(p.mPointOfInterest.z, At(220, 40, 60).z);
    p.Update(officer, AICharacter::kClass_Hostage, 1.0f);
    ASSERT_GT(p.CountOfClass(AICharacter::kClass_Hostage, false), 0);
    // Knowing somebody does more than skip the search: the point found by the first call is made
    // invalid.
    p.FindTriggerPoint(officer);
    EXPECT_FALSE(p.mPointOfInterest.IsValid()) << "it knows a hostage";
}

TEST_F(AIPerceptionTest, AlertedInItsOrderAndWithoutAPlayerOfficerNothingLinksToIt)
{
    // Sets the lowest sound kind that counts as a shot, so 20 alerts and 19 does not.
    gAIParams.mShootSuppressedAmmo = 20;
    AICharacter& suspect = Suspect(0);
    const struct {
        const char* what;
        uint8_t engaged;
        int16_t soundKind;
        uint8_t startMode;
        bool playerBound;
        bool alerted;
    } cases[] = {
        {"nothing, the player in the next room beyond half the range", 0, 0, 0, true, false},
        {"engaged", 1, 0, 0, true, true},
        {"a shot heard", 0, 20, 0, true, true},
        {"a shot heard while starting hidden", 0, 20, 1, true, false},
        {"a quieter sound", 0, 19, 0, true, false},
        {"no player officer", 0, 0, 0, false, false},
    };
    gAIParams.mMaxViewRange = 200;  // half of it: 100, less than the player's distance
    Officer(8).mActive = 0;         // no team officer in the suspect's room
    for (const auto& c : cases) {
        // IsAlerted stores its answer in mAlerted, so the flag is cleared first to keep one case
        // from carrying over into the next.
        suspect.mAlerted = 0;
        suspect.mEngaged = c.engaged;
        suspect.mSoundKind = c.soundKind;
        suspect.mChar->mStartMode = c.startMode;
        Officer(0).mActive = c.playerBound ? 1 : 0;
        EXPECT_EQ(suspect.IsAlerted(), c.alerted) << c.what;
        EXPECT_EQ(suspect.mAlerted, c.alerted ? 1 : 0) << c.what;
    }
    Officer(0).mActive = 1;
    suspect.mEngaged = 0;
    suspect.mSoundKind = 0;
    suspect.mAlerted = 0;
    // Half of 666 is 333, which covers the distance to the player in the joined room. Half of 200
    // is 100, which does not, so the later check at 200 has to succeed through officer 8.
    gAIParams.mMaxViewRange = 666;
    EXPECT_TRUE(suspect.IsAlerted()) << "the linked room, within half the range";
    suspect.mAlerted = 0;
    gAIParams.mMaxViewRange = 200;
    Officer(8).mActive = 1;
    EXPECT_TRUE(suspect.IsAlerted()) << "a team officer in its room";
    // Only the cell number changes and the position stays in room a. With half the range down to
    // 1, sharing the cell is what raises the alert.
    Hostage(0).mCell = Officer(0).mCell;
    gAIParams.mMaxViewRange = 2;
    EXPECT_TRUE(Hostage(0).IsAlerted()) << "the player's own cell, at any distance";
}

TEST_F(AIPerceptionTest, ThePerceptionPassPublishesWhatThePlayerSees)
{
    // The player steps into a facing west: the suspects and the civilian are in view.
    AICharacter& player = Officer(0);
    player.mPosition = At(230, 0, 120);
    player.mCell = 0;
    // The player's own think reads its position back from the Char.
    player.mChar->SetPosition(player.mPosition.ToWorldPoint());
    Face(player, AIDirection(6));
    // One suspect complies and the civilian hides, so the player has two suspects to choose from
    // and no civilian to publish.
    Pose(Suspect(1), AICharacter::kPosture_Complying);
    Pose(Hostage(1), AICharacter::kPosture_Hiding);
    // The player's record, which no person drives here, and the team hold still: their orders to
    // comply would move them and change whom the player sees.
    for (int slot : {0, 8, 9, 10, 11})
        Officer(slot).mMobile = 0;
    // The whole director runs for six seconds in steps of 0.1, so the result comes from its own
    // pass and not from a direct call on one record.
    for (int i = 0; i < 60; ++i)
        ai->Update(0.1f);
    ASSERT_NE(ai->mSender, nullptr);
    EXPECT_EQ(ai->mSender->mPlayerSuspect.ResolveServer(), Suspect(0).mChar) << "standing before complying";
    EXPECT_EQ(ai->mSender->mPlayerHostage.ResolveServer(), Hostage(0).mChar);
    EXPECT_EQ(ai->mSender->mPlayerCivilian.ResolveServer(), nullptr);
    EXPECT_TRUE(player.mPerception.Knows(&Suspect(1), true));
    EXPECT_TRUE(Suspect(0).mPerception.Knows(&player, true)) << "close by, it sees the player behind it";

    // Record, cell and Char move together again, and the player turns east, away from the doorway.
    // The published targets must then become empty, as they stand for what is seen now and not for
    // what is remembered.
    player.mPosition = At(400, 0, 120);
    player.mCell = 1;
    player.mChar->SetPosition(player.mPosition.ToWorldPoint());
    Face(player, AIDirection(2));
    for (int i = 0; i < 60; ++i)
        ai->Update(0.1f);
    EXPECT_EQ(ai->mSender->mPlayerSuspect.ResolveServer(), nullptr) << "none seen now";
    EXPECT_EQ(ai->mSender->mPlayerHostage.ResolveServer(), nullptr);
}

}  // namespace

namespace {

// Covers a person who disappears while another record still holds an entry for it. The director
// has to drop its hold on the Char, and the officer's next update has to drop the entry.
TEST_F(AIPerceptionTest, ARecordWhoseCharIsRemovedIsReleasedAndForgotten)
{
    AICharacter& officer = Officer(8);
    officer.mPerception.Update(officer, AICharacter::kClass_Suspect, 1.0f);
    ASSERT_TRUE(officer.mPerception.Knows(&Suspect(0), true));
    Suspect(0).mChar->Remove();
    // The release is looked for after a few game ticks, not straight after Remove.
    for (int i = 0; i < 3; ++i)
        TickAfter(20);
    EXPECT_EQ(Suspect(0).mActive, 0);
    EXPECT_EQ(Suspect(0).mChar, nullptr);
    EXPECT_EQ(Suspect(1).mActive, 1) << "the others stay bound";
    officer.mPerception.Update(officer, AICharacter::kClass_Suspect, 2.0f);
    EXPECT_FALSE(officer.mPerception.Knows(&Suspect(0), false));
    // The search runs with an unbound record in the suspect array and must still arrive at the
    // remaining suspect.
    AIPoint from = officer.mPosition;
    EXPECT_EQ(officer.mPerception.FindVisible(officer, from, AICharacter::kClass_Suspect), &Suspect(1));
}

}  // namespace
