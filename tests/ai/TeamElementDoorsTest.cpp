// The element's door actions on a compiled three-room map with the real director: choosing the
// door between the lead and a room, the stack beside it, the next room position a clearing
// officer gets with its partner, the dead end's one chemlight, the stack's line, the flash-bang
// wait and the clear into a room someone already stands in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AIOfficer.h"
#include "ai/AIParameters.h"
#include "ai/AIPeopleFixture.h"
#include "ai/AI_Entity.h"
#include "ai/TeamElement.h"
#include "ai/navigation/CubeCell.h"
#include "characters/Char.h"
#include "characters/CharItem.h"
#include "entities/CellEntity.h"
#include "entities/Door.h"
#include "game/GameServices.h"

namespace {

// Rooms a, b and c in a row: a door between a and b, an open doorway between b and c; c leads
// nowhere else.
constexpr const char* kMap = R"(
cell a    0 0 0   240 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell b  248 0 0   488 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell c  496 0 0   736 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
doorway ab a b 120 64 96
doorway bc b c 120 64 96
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
entity cell
  TargetName c
  @cell c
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
entity waypointnode
  TargetName wb_door2
  Origin 470 30 120
end
entity waypointnode
  TargetName wc_door
  Origin 514 30 120
end
entity waypointnode
  TargetName wc
  Origin 600 30 120
end
)";

// Kept at file level because RecordLine is a free function with no way to reach the fixture. It
// outlives a single test, so SetUp empties it, and tests that count lines per case empty it again.
std::vector<std::string> gLines;

// Joins the three parts with single spaces, as in "ELEMENT CLEARED STEALTH". A null case leaves a
// trailing space, which matters because Count compares whole strings. The two entities are
// ignored.
void RecordLine(const char* noun, const char* verb, const char* dialogCase, GameEntity*, GameEntity*)
{
    gLines.push_back(std::string(noun) + " " + verb + " " + (dialogCase ? dialogCase : ""));
}

// Starts the three-room map with the player in slot 0 and the team in slots 8 to 11, all in room
// a. The tests then set the element's and officers' fields by hand and call one element method
// directly, without ticking the game, so what they check comes from that call.
class ElementDoors : public AIPeopleFixture {
protected:
    void SetUp() override
    {
        AIPeopleFixture::SetUp();
        StartWithPeople(kMap, {AIOfficerAt(0, 30, 30), AIOfficerAt(8, 120, 60), AIOfficerAt(9, 120, 180),
                               AIOfficerAt(10, 60, 60), AIOfficerAt(11, 60, 180)});
        // The clock is set by hand, past the two seconds the stack line waits for. A test that
        // depends on time writes its own value over it.
        ai->mRunning = 0;
        ai->mClock = 5.0f;
        // A leftover action, bang or positioned mark would change what the element methods answer,
        // so the elements start blank.
        for (TeamElement& e : ai->mElements) {
            e.mAction = TeamElement::kAction_None;
            e.mBang = 0;
            e.mPositioned = 0;
        }
        // Team 2 matches the index of the element that Whole() returns.
        for (int slot = 8; slot <= 11; ++slot) {
            ai->mOfficers[slot].mTeam = 2;
            ai->mOfficers[slot].mSpeech.Reset();
        }
        gLines.clear();
        // Installed after the map has started, so lines spoken during the start are not recorded.
        // The former observer is kept for TearDown.
        mObserverBefore = SetDialogObserver(RecordLine);
    }
    void TearDown() override
    {
        // Put back before the base class takes the game down, so RecordLine gets no lines from the
        // shutdown or from later tests.
        SetDialogObserver(mObserverBefore);
        AIPeopleFixture::TearDown();
    }
    TeamElement& Whole() { return ai->mElements[2]; }
    // Goes from the room's name to its cell entity and on to the map's cell index. The index is
    // unsigned here while the tests compare CellOfPoint's answers as int16_t, hence the casts at
    // the comparisons.
    uint16_t CellOf(const char* room) const
    {
        return uint16_t(ai->mMap.FindCellOfRoom(FindEntity("cell", room)));
    }
    CubeCell* Cell(const char* room) const { return ai->mMap.GetCell(CellOf(room)); }
    // Moves the game character and the AI record together, since the two hold separate positions
    // and no tick runs here to bring them in line. The height is kept, the cell is looked up again
    // from the new point, and the old route and movement state are dropped because they belong to
    // the former place.
    void Place(AICharacter& c, float x, float z)
    {
        const float y = c.mChar->mPos.Get().y;
        c.mChar->SetPosition(Vector3{x, y, z});
        c.mPosition = At(x, y, z);
        c.mCell = ai->mMap.CellOfPoint(c.mPosition);
        c.mMovement.mNavigator.Clear();
        c.mMovement.mState.Reset();
    }
    // The cell's own candidate list holds exactly these points and ratings, unused.
    static void Candidates(CubeCell& cell, const std::vector<std::pair<AIPoint, double>>& points)
    {
        // Setting the count to zero empties the list, so positions the map itself produced cannot
        // win over the test's own.
        cell.mPositions.mCount = 0;
        for (const auto& [p, rating] : points) {
            AIPositionCandidate c;
            c.Set(p, p, rating, 0, 0);
            cell.mPositions.Insert(c);
        }
    }
    // Counts exact matches of the whole line, so a line spoken with another dialog case is not
    // counted.
    int Count(const std::string& line) const
    {
        int n = 0;
        for (const std::string& l : gLines)
            n += l == line ? 1 : 0;
        return n;
    }
    // Changes the count of an item the character already has; if the inventory answers no item,
    // nothing happens and none is added.
    static void SetCount(AICharacter& c, const char* item, int count)
    {
        CharInv& inv = c.mChar->mInventory;
        if (CharItem* i = inv.GetItem(inv.FindItemIndex(item)))
            i->SetCount(count);
    }

    DialogObserver mObserverBefore = nullptr;
};

TEST_F(ElementDoors, TheDoorBetweenTheLeadAndTheRoomGivesAStandPointOnTheNearSideAndATargetBeyond)
{
    TeamElement& e = Whole();
    // A lead already in the room stacks from the player's side when the player is elsewhere.
    const struct {
        const char* room;
        float leadX;
        float playerX;
        const char* standRoom;
        const char* targetRoom;
    } cases[] = {{"b", 120, 30, "a", "b"},
                 {"c", 360, 30, "b", "c"},
                 {"b", 360, 30, "a", "b"},
                 {"b", 360, 400, "b", "b"}};
    // The third and fourth cases differ just in the player. With the lead at x 360 in b and the
    // player at x 30 in a, the stack forms in a and faces b. With the player at x 400, also in b,
    // there is no door to cross and both points lie in b.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.room) + std::to_string(int(c.leadX)) + " " + std::to_string(int(c.playerX)));
        Place(ai->mOfficers[0], c.playerX, 30);
        // Cleared so that a valid stand point afterwards must come from this SelectDoor call and
        // not from the case before.
        e.mStandPoint.Clear();
        e.mLeadPoint = At(c.leadX, 30, 120);
        const AIPoint target = At(c.room[0] == 'b' ? 360 : 600, 30, 120);
        e.SelectDoor(CellOf(c.room), target);
        EXPECT_EQ(e.mTargetCell, CellOf(c.room));
        ASSERT_TRUE(e.mStandPoint.IsValid());
        EXPECT_EQ(ai->mMap.CellOfPoint(e.mStandPoint), int16_t(CellOf(c.standRoom)));
        EXPECT_EQ(ai->mMap.CellOfPoint(e.mTargetPoint), int16_t(CellOf(c.targetRoom)));
        // One side is made a std::string so that the texts are compared and not the two pointers.
        if (std::string(c.standRoom) != c.targetRoom) {
            // The route's last two nodes stand 44 and 48 apart; halfway moves and the two pushes of
            // 6 leave them farther apart than the doorway's waypoints are.
            const int64_t d2 = AILevelWeightedDistanceSq(e.mStandPoint, e.mTargetPoint);
            // The distance is squared, so the limit is too: the points must be more than 30 units
            // apart.
            EXPECT_GT(d2, 30 * 30);
            EXPECT_EQ(e.mOriginCell, int16_t(CellOf(c.standRoom)));
            EXPECT_EQ(AsCell(FindEntity("cell", c.standRoom))->mCleared.Get(), 1) << "the near room counts as cleared";
        } else {
            EXPECT_TRUE(e.mStandPoint.IsSame(e.mLeadPoint)) << "already in the room: the lead's point";
        }
    }
}

TEST_F(ElementDoors, EveryMemberGetsItsOwnStackSpotOnTheNearSide)
{
    TeamElement& e = Whole();
    e.mLeadPoint = At(120, 30, 120);
    // Has to come before PlaceStack, which is given the stand and target points chosen here.
    e.SelectDoor(CellOf("b"), At(360, 30, 120));
    e.PlaceStack(e.mStandPoint, e.mTargetPoint);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(e.mSpots[i].mPosition.IsValid());
        EXPECT_EQ(ai->mMap.CellOfPoint(e.mSpots[i].mPosition), int16_t(CellOf("a")));
        // Comparing with the earlier spots alone covers each pair once. The spots may be up to 4
        // units closer than the character clearance, and both sides of the comparison are squared.
        for (int j = 0; j < i; ++j)
            EXPECT_GE(AILevelWeightedDistanceSq(e.mSpots[i].mPosition, e.mSpots[j].mPosition),
                      int64_t(gAIParams.mCharacterClearance - 4) * (gAIParams.mCharacterClearance - 4))
                << j;
    }
}

TEST_F(ElementDoors, TheNextRoomPositionWeighsTheSideTheStopPointsAndOtherClearingMembers)
{
    TeamElement& e = Whole();
    CubeCell& b = *Cell("b");
    e.mTargetCell = CellOf("b");
    e.mStandPoint = At(200, 30, 120);
    e.mTargetPoint = At(300, 30, 120);
    AIOfficer& o = ai->mOfficers[8];
    AIOfficer& other = ai->mOfficers[10];
    // From here the straight distances are about 28 to stop, 58 to nearLeft and 144 to farRight,
    // so without penalties stop wins, then nearLeft, then farRight.
    Place(o, 300, 120);
    // From the stand point east: z above 120 lies left (negative), below right.
    const AIPoint nearLeft = At(330, 30, 170);
    const AIPoint farRight = At(420, 30, 40);
    const AIPoint stop = At(320, 30, 100);
    const double threat = gAIParams.mThreat;
    const double fixed = AIParameters::FixedThreatWeight;
    const struct {
        const char* name;
        int side;
        double stopRating;
        bool otherTakesNear;
        AIPoint expect;
    } cases[] = {
        {"nearest wins", 0, threat, false, stop},
        {"a stop point costs 1000", 0, fixed, false, nearLeft},
        {"the wrong side costs 5000", 1, threat, false, stop},
        {"the wrong side costs 5000", -1, fixed, false, nearLeft},
        {"a nearer clearing member takes it", -1, fixed, true, farRight},
    };
    // In the last case nearLeft is taken, and both others lie on the wrong side. The stop point
    // pays 1000 on top of the 5000, about 6028 against 5144 for farRight, so the farthest point
    // wins.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled anew for each case, so a position used up by one pick is there again for the
        // next.
        Candidates(b, {{nearLeft, threat}, {farRight, threat}, {stop, c.stopRating}});
        e.mSide = int8_t(c.side);
        // The other officer counts as a rival when he is clearing and holds a candidate. In the
        // remaining cases he is merely in position with an empty candidate, so nearLeft stays
        // open.
        other.mCommandState = c.otherTakesNear ? kOfficerCmd_Clear : kOfficerCmd_InPosition;
        other.mClearCandidate = AIPositionCandidate{};
        if (c.otherTakesNear) {
            // About 7 units from nearLeft, against 58 for the officer who asks, which makes him
            // the nearer one.
            Place(other, 335, 165);
            other.mClearCandidate.Set(nearLeft, nearLeft, threat, 0, 0);
        }
        AIPoint look;
        AIPositionCandidate spot;
        ASSERT_TRUE(e.NextClearSpot(o.mPosition, &look, &o, &spot));
        EXPECT_TRUE(spot.mPoint.IsSame(c.expect)) << spot.mPoint.x << "," << spot.mPoint.z;
        EXPECT_TRUE(look.IsSame(e.mTargetPoint));
    }
    Candidates(b, {});
    AIPoint look;
    AIPositionCandidate spot;
    EXPECT_FALSE(e.NextClearSpot(o.mPosition, &look, &o, &spot)) << "no free position left";
    e.mTargetCell = TeamElement::kNoCell;
    EXPECT_FALSE(e.NextClearSpot(o.mPosition, &look, &o, &spot));
}

TEST_F(ElementDoors, OfficerElevenFollowsSlotTwoInTheWholeTeamAndSlotZeroInBlue)
{
    const struct {
        int element;
        int partner;
    } cases[] = {{2, 10}, {1, 10}};
    // In blue, slot 0 is officer 10 as well; make slot 2 of the whole team officer 10 and see
    // the far candidate dropped in favour of the partner's destination.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        TeamElement& e = ai->mElements[c.element];
        CubeCell& b = *Cell("b");
        e.mTargetCell = CellOf("b");
        e.mStandPoint = At(200, 30, 120);
        e.mTargetPoint = At(300, 30, 120);
        AIOfficer& eleven = ai->mOfficers[11];
        AIOfficer& partner = ai->mOfficers[c.partner];
        Place(eleven, 300, 120);
        partner.mCommandState = kOfficerCmd_Clear;
        const AIPoint partnerSpot = At(300, 30, 60);
        partner.mClearCandidate = AIPositionCandidate{};
        partner.mClearCandidate.Set(partnerSpot, partnerSpot, gAIParams.mThreat, 0, 0);
        // A single candidate beyond twice MaxFollowRange of the partner's spot.
        const int far = 2 * gAIParams.mMaxFollowRange + 20;
        const AIPoint away(partnerSpot.x, partnerSpot.y, partnerSpot.z + far);
        Candidates(b, {{away, gAIParams.mThreat}});
        AIPoint look;
        AIPositionCandidate spot;
        // The partner's spot is not in the candidate list; it can come just from the partner's own
        // clearing candidate.
        ASSERT_TRUE(e.NextClearSpot(eleven.mPosition, &look, &eleven, &spot));
        EXPECT_TRUE(spot.mPoint.IsSame(partnerSpot)) << "too far from the partner: the partner's spot";
        // Ends the partner's clearing, so the next case starts from a state it sets itself.
        partner.mCommandState = kOfficerCmd_InPosition;
    }
    // Officer 8 has no partner: the far candidate is its.
    TeamElement& e = Whole();
    // The whole element still has room b and its two points from the loop's first case, and b
    // still lists the far candidate from the second. Officer 10 is set clearing again with his old
    // spot, so the check shows that officer 8 is not drawn to it.
    AIOfficer& eight = ai->mOfficers[8];
    AIPoint look;
    AIPositionCandidate spot;
    ai->mOfficers[10].mCommandState = kOfficerCmd_Clear;
    ASSERT_TRUE(e.NextClearSpot(eight.mPosition, &look, &eight, &spot));
    EXPECT_FALSE(spot.mPoint.IsSame(ai->mOfficers[10].mClearCandidate.mPoint));
}

TEST_F(ElementDoors, ADeadEndRoomGetsOneChemlightAtItsDoorAndTheRoomIsReportedCleared)
{
    TeamElement& e = Whole();
    CubeCell& c = *Cell("c");
    e.mTargetCell = CellOf("c");
    e.mStandPoint = At(470, 30, 120);
    e.mTargetPoint = At(520, 30, 120);
    const AIPoint p1 = At(600, 30, 60);
    const AIPoint p2 = At(600, 30, 180);
    c.mChemlightPlaced = 0;
    // The second round opens the same two positions again but leaves the cell's chemlight mark
    // set. The room is reported cleared again, yet officer 8 gets no second chemlight order.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        gLines.clear();
        // Speech is reset so the line from the first round cannot hold back the second, and the
        // state is reset so a chemlight order seen below was given in this round.
        for (int slot = 8; slot <= 11; ++slot) {
            ai->mOfficers[slot].mSpeech.Reset();
            ai->mOfficers[slot].mCommandState = kOfficerCmd_InPosition;
        }
        Candidates(c, {{p1, gAIParams.mThreat}, {p2, gAIParams.mThreat}});
        e.ReportCleared(p1);
        EXPECT_EQ(Count("ELEMENT CLEARED STEALTH"), 0) << "one position is still open";
        e.ReportCleared(p2);
        EXPECT_EQ(Count("ELEMENT CLEARED STEALTH"), 1);
        EXPECT_EQ(c.mChemlightPlaced, 1);
        const bool chemlight = ai->mOfficers[8].mCommandState == kOfficerCmd_Chemlite;
        EXPECT_EQ(chemlight, round == 0) << "one chemlight per cell";
        if (chemlight) {
            EXPECT_TRUE(ai->mOfficers[8].mOfficerActionPoint.IsSame(e.mStandPoint)) << "at the door";
        }
    }
    // b leads on to a: no chemlight there.
    CubeCell& b = *Cell("b");
    b.mChemlightPlaced = 0;
    e.mTargetCell = CellOf("b");
    e.mStandPoint = At(200, 30, 120);
    ai->mOfficers[8].mCommandState = kOfficerCmd_InPosition;
    ai->mOfficers[8].mSpeech.Reset();
    // With a single candidate, one report is enough to clear the whole room.
    Candidates(b, {{At(360, 30, 60), gAIParams.mThreat}});
    e.ReportCleared(At(360, 30, 60));
    EXPECT_EQ(b.mChemlightPlaced, 0);
    EXPECT_NE(ai->mOfficers[8].mCommandState, kOfficerCmd_Chemlite);
}

TEST_F(ElementDoors, TheStackLineWaitsForTwoSecondsAndOnlyAStackOrderSpeaksIt)
{
    TeamElement& e = Whole();
    // This point lies in room a, so a's outside flag, set for each case below, decides between the
    // STK_INT_DONE and STK_EXT_DONE lines.
    e.mStandPoint = At(120, 30, 120);
    const struct {
        uint8_t action;
        float clock;
        bool outside;
        const char* line;
    } cases[] = {
        {TeamElement::kAction_MoveToPosition, 1.5f, false, nullptr},
        {TeamElement::kAction_MoveToPosition, 3.0f, false, "ELEMENT STK_INT_DONE STEALTH"},
        {TeamElement::kAction_MoveToPosition, 3.0f, true, "ELEMENT STK_EXT_DONE STEALTH"},
        {TeamElement::kAction_MoveToClear, 3.0f, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "none");
        gLines.clear();
        for (int slot = 8; slot <= 11; ++slot) {
            ai->mOfficers[slot].mSpeech.Reset();
            ai->mOfficers[slot].mCommandState = kOfficerCmd_InPosition;
        }
        AsCell(FindEntity("cell", "a"))->mIsOutside = c.outside ? 1 : 0;
        e.mAction = c.action;
        // The mark that the stack is reported must be taken back, or the next case would count as
        // already done and stay silent.
        e.mPositioned = 0;
        ai->mClock = c.clock;
        e.ReportStackDone();
        // Being positioned does not depend on the line: at 1.5 seconds, or when moving up to
        // clear, the mark is set though nothing is spoken.
        EXPECT_EQ(e.mPositioned, 1);
        EXPECT_EQ(gLines.size(), c.line ? 1u : 0u);
        if (c.line) {
            EXPECT_EQ(Count(c.line), 1);
        }
        e.ReportStackDone();
        EXPECT_EQ(gLines.size(), c.line ? 1u : 0u) << "once per stack";
    }
}

TEST_F(ElementDoors, TheBreachWaitsForTheBangMembersThrowOrGoesOnWithoutOne)
{
    TeamElement& e = Whole();
    e.mStandPoint = At(200, 30, 120);
    e.mTargetPoint = At(300, 30, 120);
    AIOfficer& bang = ai->mOfficers[9];
    // Slots count within the element, so bang slot 1 is officer 9, while slot 0 acts on the door.
    e.mActorSlot = 0;
    e.mBang = 0;
    e.mBangSlot = 1;
    EXPECT_TRUE(e.IsBangReady(1)) << "no bang in this entry";
    e.mBang = 1;
    e.mBangSlot = -1;
    EXPECT_TRUE(e.IsBangReady(1)) << "no bang member";
    e.mBangSlot = 1;
    SetCount(bang, "Flashbang", 2);
    bang.mAction = AIArmedCharacter::kAction_None;
    // An argument of 0 merely asks and leaves the officer's action alone; 1 also orders the throw.
    // The answer is still no on the call that gives the order, so the breach has to ask again
    // later.
    EXPECT_FALSE(e.IsBangReady(0)) << "asked only, the bang member is not throwing";
    EXPECT_NE(bang.mAction, AIArmedCharacter::kAction_Flashbang);
    EXPECT_FALSE(e.IsBangReady(1)) << "told to throw, it throws first";
    EXPECT_EQ(bang.mAction, AIArmedCharacter::kAction_Flashbang);
    // Undoes the throw ordered above, so the next call has to start one anew and finds no
    // flashbang left.
    bang.mAction = AIArmedCharacter::kAction_None;
    SetCount(bang, "Flashbang", 0);
    EXPECT_TRUE(e.IsBangReady(1)) << "one without a flash-bang refuses and the breach goes on";
}

TEST_F(ElementDoors, AClearIntoARoomSomeoneAlreadyStandsInStartsClearingAtOnce)
{
    TeamElement& e = Whole();
    // The player, in slot 0, is the one already in room b; the four members are still in a.
    Place(ai->mOfficers[0], 360, 200);
    e.mLeadPoint = At(120, 30, 120);
    e.mClearTime = 0.0f;
    // Goes straight to clearing, with no stack at the door first: the element is not marked
    // positioned, and all four members have their clear order when the call returns, without a
    // tick.
    e.StartClear(CellOf("b"), At(360, 30, 120), ai->mClock, 0, 0);
    EXPECT_EQ(e.mAction, TeamElement::kAction_Clearing);
    EXPECT_EQ(e.mPositioned, 0);
    for (int slot = 8; slot <= 11; ++slot)
        EXPECT_EQ(ai->mOfficers[slot].mCommandState, kOfficerCmd_Clear) << slot;
}

}  // namespace
