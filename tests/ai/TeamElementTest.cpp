// The team elements: membership with a slot bound twice, the action names, the role sort's four
// modes, and on a compiled map with the real director the lead point, the ranking and the room's
// role assignment, also with officers missing from the team's slots.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ai/AIOfficer.h"
#include "ai/AIPeopleFixture.h"
#include "ai/AI_Entity.h"
#include "ai/TeamElement.h"
#include "ai/TwoRoomMap.h"
#include "ai/navigation/CubeCell.h"
#include "characters/Char.h"
#include "characters/CharItem.h"

namespace {

struct AssignCase {
    // Printed through SCOPED_TRACE, so a failure names its row.
    const char* name;
    std::vector<std::pair<int, int>> calls;  // officer, slot
    int count;
    int8_t members[4];
};

TEST(TeamElementRecord, AnOfficerAlreadyInTheElementOrASlotOffTheTableChangesNothing)
{
    // The last row binds slots 0 and 2. The count is then 2 although slot 2 is in use, so the
    // count is the number of officers bound and not the last slot plus one. The third row shows
    // that an officer keeps its first slot when it is bound to another.
    const AssignCase cases[] = {
        {"the team in order", {{8, 0}, {9, 1}, {10, 2}, {11, 3}}, 4, {8, 9, 10, 11}},
        {"a slot bound twice", {{8, 0}, {9, 1}, {10, 2}, {11, 3}, {8, 0}}, 4, {8, 9, 10, 11}},
        {"the same officer in another slot", {{8, 0}, {8, 1}}, 1, {8, -1, -1, -1}},
        {"slots off the table", {{8, 4}, {9, -1}, {10, 127}}, 0, {-1, -1, -1, -1}},
        {"missing officers leave holes", {{8, 0}, {10, 2}}, 2, {8, -1, 10, -1}},
    };
    for (const AssignCase& c : cases) {
        SCOPED_TRACE(c.name);
        TeamElement e;
        for (const auto& [officer, slot] : c.calls)
            e.AssignOfficer(officer, slot, 2);
        // A refused call must leave the count alone; the row with five calls still ends at 4.
        EXPECT_EQ(e.mMemberCount, c.count);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(e.mMembers[i], c.members[i]) << i;
        // The index arrives with an accepted binding. In the row where the three slots are off the
        // table it stays at -1.
        EXPECT_EQ(e.mIndex, c.count ? 2 : -1);
    }
}

TEST(TeamElementRecord, ActionsAreNamedUpToMovingToPieAndUnknownPastThem)
{
    // 18 is the last code with a name and 19 the first without; 255 is the largest value the byte
    // can hold.
    const std::pair<uint8_t, const char*> names[] = {
        {0, "None"},          {1, "Move To Clear"},     {4, "Follow"},  {7, "Move To Cover"},
        {11, "Opening To Clear"}, {12, "Cover Exits"},  {16, "Move to Position"},
        {18, "Moving to Pie"}, {19, "Unknown 19"},       {30, "Unknown 30"}, {255, "Unknown 255"},
    };
    for (const auto& [action, name] : names) {
        TeamElement e;
        e.mAction = action;
        // Compared as std::string so that the text counts and not the address. The action is cast
        // to int because a uint8_t would be printed as a character.
        EXPECT_EQ(std::string(e.GetActionName()), name) << int(action);
    }
}

TEST(TeamElementRecord, StartsWithNoPointsNoSlotsAndTheReminderArmed)
{
    const TeamElement e;
    EXPECT_EQ(e.mIndex, -1);
    EXPECT_FALSE(e.mLeadPoint.IsValid());
    EXPECT_FALSE(e.mStandPoint.IsValid());
    EXPECT_FALSE(e.mFollowAnchor.IsValid());
    EXPECT_EQ(e.mActorSlot, -1);
    EXPECT_EQ(e.mBangSlot, -1);
    // The cell has its own marker for none, while the slots use -1 and the role entries 0xFF.
    EXPECT_EQ(e.mTargetCell, TeamElement::kNoCell);
    EXPECT_EQ(e.mRemindArmed, 1);
    for (const TeamRoleEntry& r : e.mRoles) {
        EXPECT_EQ(r.mSlot, 0xFF);
        // The large distance puts an unmeasured entry behind real members when sorting by
        // nearness. RankMembers leaves the same number for a downed member.
        EXPECT_EQ(r.mDistance, 9999999);
    }
    for (const TeamMemberSpot& s : e.mSpots)
        EXPECT_FALSE(s.mPosition.IsValid());
}

struct SortCase {
    int mode, sub;
    // Goes into mMemberCount; order lists the four slots expected afterwards, including entries
    // the sort must not touch.
    int count;
    uint8_t order[4];
};

// Slot 0 nearest, slots 1 and 2 tied behind, 1 with the longer walk and 2 clearing, slot 3
// clearing between them.
TEST(TeamElementRecord, TheRoleSortsRankByDistanceOrClearingFirst)
{
    // The numbers are slot, distance, walk and clearing. Slots 1 and 2 share distance 30 so that
    // the tie rules decide between them.
    const TeamRoleEntry entries[4] = {{0, 10, 5, 0}, {1, 30, 40, 0}, {2, 30, 10, 1}, {3, 20, 20, 1}};
    // Mode 0 puts distances 10 and 20 first, then breaks the tie at 30: by walk, 40 beats 10 and
    // slot 1 leads; by clearing, slot 2 leads. Mode 2 puts slots 3 and 2 first: by distance 20
    // before 30, or by walk 20 before 10. In the last row slot 3 is clearing but lies past the
    // count of 3, so it is not moved up.
    const SortCase cases[] = {
        {0, 1, 4, {0, 3, 1, 2}},  // nearest; a tie to the longer walk
        {0, 2, 4, {0, 3, 2, 1}},  // nearest; a tie to the clearing member
        {2, 0, 4, {3, 2, 0, 1}},  // clearing first, each group nearest first
        {2, 1, 4, {3, 2, 1, 0}},  // clearing first, each group longest walk first
        {2, 0, 3, {2, 0, 1, 3}},  // the entry past the members stays
    };
    for (const SortCase& c : cases) {
        TeamElement e;
        // The count alone sets how many entries are sorted, so no officers have to be bound.
        e.mMemberCount = int8_t(c.count);
        // The sort works in place, so each case needs a fresh copy.
        std::copy(std::begin(entries), std::end(entries), e.mRoles);
        e.SortRoles(c.mode, c.sub);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(e.mRoles[i].mSlot, c.order[i]) << c.mode << "," << c.sub << " count " << c.count << " at " << i;
    }
}

class TeamElements : public AIPeopleFixture {
protected:
    void Start(const std::vector<AIPerson>& people)
    {
        StartWithPeople(kTwoRoomMap, people);
        // Tests the pointer before it is used below. ASSERT_NE leaves by a plain return, so a
        // helper that uses it has to return void.
        ASSERT_NE(ai, nullptr);
        ai->mRunning = 0;
        ai->mClock = 5.0f;
    }
    // Officers 8 to 11 stand in a row at z 120, 40 units apart from x 60 to 180. Slots 0 to 3 of
    // the whole team are those officers in order; red has 8 and 9, blue 10 and 11. The expected
    // distances in the tests below rest on these places.
    void StartTeam()
    {
        Start({AIOfficerAt(0, 30, 30), AIOfficerAt(8, 60, 120), AIOfficerAt(9, 100, 120),
               AIOfficerAt(10, 140, 120), AIOfficerAt(11, 180, 120)});
    }
    void Down(int officer) { ai->mOfficers[officer].mChar->mState = AICharacter::kPosture_Downed; }
    // Looks the item up by name at each call and returns null when the officer has none, so both
    // callers check it.
    CharItem* FlashbangItem(int officer)
    {
        CharInv& inventory = ai->mOfficers[officer].mChar->mInventory;
        const int index = inventory.FindItemIndex("Flashbang");
        return index >= 0 ? inventory.GetItem(index) : nullptr;
    }
    // Setting 0 empties the item but leaves it in the inventory, which lets a later case fill it
    // again.
    void SetFlashbangs(int officer, int count)
    {
        CharItem* item = FlashbangItem(officer);
        ASSERT_NE(item, nullptr) << officer;
        item->SetCount(count);
    }
    int Flashbangs(int officer)
    {
        CharItem* item = FlashbangItem(officer);
        // -1 tells an officer without the item from one whose item is empty.
        return item ? int(item->GetCount()) : -1;
    }
    static bool SamePoint(const AIPoint& a, const AIPoint& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

TEST_F(TeamElements, TheLeadPointPassesToTheNextStandingMemberAndStaysWithNone)
{
    StartTeam();
    TeamElement& red = ai->mElements[0];
    TeamElement& whole = ai->mElements[AI_Entity::kWholeElement];
    // The lead must start at officer 8, or the move to officer 9 below would prove nothing.
    ASSERT_TRUE(SamePoint(red.mLeadPoint, ai->mOfficers[8].mPosition));
    Down(8);
    // The lead point is refreshed by Think, so downing an officer shows after the next call. Red
    // and the whole team each keep their own.
    red.Think(ai->mClock);
    whole.Think(ai->mClock);
    EXPECT_TRUE(SamePoint(red.mLeadPoint, ai->mOfficers[9].mPosition));
    EXPECT_TRUE(SamePoint(whole.mLeadPoint, ai->mOfficers[9].mPosition));
    EXPECT_FALSE(red.IsAvailable(0));
    EXPECT_TRUE(red.IsAvailable(1));

    // Red now has nobody standing and keeps its last point, while the whole team still finds
    // officer 10 in slot 2.
    Down(9);
    red.Think(ai->mClock);
    EXPECT_TRUE(SamePoint(red.mLeadPoint, ai->mOfficers[9].mPosition)) << "no standing member: kept";
    whole.Think(ai->mClock);
    EXPECT_TRUE(SamePoint(whole.mLeadPoint, ai->mOfficers[10].mPosition));
}

TEST_F(TeamElements, RankingMeasuresTheStandingMembersAndLeavesTheDownedLast)
{
    StartTeam();
    TeamElement& whole = ai->mElements[AI_Entity::kWholeElement];
    AIPoint room = At(120, 30, 120);
    Down(9);
    // Measures without sorting: the entries remain in slot order, and ordering them is left to
    // SortRoles.
    whole.RankMembers(room, room);
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(whole.mRoles[slot].mSlot, slot);
        if (slot == 1) {
            EXPECT_EQ(whole.mRoles[slot].mDistance, 9999999) << "downed";
            continue;
        }
        AIPoint at = ai->mOfficers[8 + slot].mPosition;
        const int64_t d2 = AILevelWeightedDistanceSq(at, room);
        // The entry holds the plain distance, not its square; the tolerance of 1 allows for
        // rounding.
        EXPECT_NEAR(whole.mRoles[slot].mDistance, std::sqrt(double(d2)), 1.0) << slot;
    }
}

TEST_F(TeamElements, TheRoomsSizeChoosesTheSortAndTheMembersTakeTheirRolesAsStackOrder)
{
    StartTeam();
    TeamElement& whole = ai->mElements[AI_Entity::kWholeElement];
    // The point by officer 11, so the nearest member is the last slot; officer 8 walks farthest.
    const AIPoint point = At(200, 30, 120);
    // The test changes this cell's usable count directly, so one map serves as rooms of three
    // sizes.
    CubeCell* cell = ai->mMap.GetCell(ai->mMap.CellOfPoint(point));
    ASSERT_NE(cell, nullptr);
    for (int i = 0; i < 4; ++i) {
        AIOfficer& o = ai->mOfficers[8 + i];
        // The goals lie at x 400, so in a straight line the walk falls from about 344 units for
        // officer 8 to about 234 for officer 11, the reverse of the order by nearness to the
        // point.
        o.mMovement.mNavigator.mGoal = At(400, 30, float(40 + 10 * (3 - i)));
        // 9 is no valid rank among four members, so an order that was not written would show.
        o.mStackOrder = 9;
    }
    struct RoomCase {
        int32_t usable;
        int8_t roles[4];
    };
    // 30 and 29 stand on either side of the limit. A role is the slot's rank: officer 11 is 20
    // units from the point, so slot 3 gets 0 in the larger rooms and slot 0, at 140, gets 3; below
    // the limit the long walk of slot 0 puts it first.
    const RoomCase rooms[] = {
        {75, {3, 2, 1, 0}},   // nearest first
        {30, {3, 2, 1, 0}},   // nobody clearing: nearest first
        {29, {0, 1, 2, 3}},   // the longest walk first
    };
    for (const RoomCase& r : rooms) {
        cell->mUsableCount = r.usable;
        whole.AssignRoles(point, ai->mClock);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(whole.mSpots[i].mRole, r.roles[i]) << r.usable << " slot " << i;
            EXPECT_EQ(ai->mOfficers[8 + i].mStackOrder, r.roles[i]) << r.usable << " slot " << i;
            EXPECT_EQ(ai->mOfficers[8 + i].mSidePreference, 0);
        }
    }
}

TEST_F(TeamElements, APointInNoCellLeavesTheStackOrdersAlone)
{
    StartTeam();
    TeamElement& whole = ai->mElements[AI_Entity::kWholeElement];
    // Both values are set so that a change can be told from no change: the spot's role is cleared
    // even when the point has no cell, but the officer's stack order is not.
    whole.mSpots[2].mRole = 3;
    ai->mOfficers[10].mStackOrder = 7;
    whole.AssignRoles(At(5000, 30, 5000), ai->mClock);
    EXPECT_EQ(whole.mSpots[2].mRole, 0);
    EXPECT_EQ(ai->mOfficers[10].mStackOrder, 7);
}

// Officers only at 8 and 10, then a slot of the whole team bound a second time: every step stays
// within the element's tables (the sanitizer build watches).
TEST_F(TeamElements, MissingOfficersAndASlotBoundTwiceKeepEveryStepInsideTheTables)
{
    Start({AIOfficerAt(0, 30, 30), AIOfficerAt(8, 60, 120), AIOfficerAt(10, 140, 120)});
    TeamElement& whole = ai->mElements[AI_Entity::kWholeElement];
    EXPECT_EQ(whole.mMemberCount, 2);
    // A slot below the count can still be empty, so the count alone does not prove that an officer
    // is there.
    EXPECT_FALSE(whole.IsAvailable(1)) << "an empty slot inside the count";
    EXPECT_EQ(whole.Member(2), nullptr) << "past the count";
    EXPECT_EQ(ai->mElements[1].mMembers[0], 10);
    // Binding officer 8 to its own slot again must not raise the count; a higher count would send
    // loops over the members past their entries.
    whole.AssignOfficer(8, 0, AI_Entity::kWholeElement);
    EXPECT_EQ(whole.mMemberCount, 2);

    const AIPoint point = At(120, 30, 120);
    for (TeamElement& e : ai->mElements) {
        // Think can change the action itself, so the code is set before every call.
        for (uint8_t action = 0; action <= TeamElement::kAction_OptiwandPositioning; ++action) {
            e.mAction = action;
            e.Think(ai->mClock);
        }
        e.RankMembers(point, e.mLeadPoint);
        e.AssignRoles(point, ai->mClock);
        e.AllInPosition();
        e.ChooseMembers(point, e.mLeadPoint, 1, 0);
        // A stand point in no cell leaves no path to it, so the door choice runs with neither an
        // opener nor a way to the stand point.
        e.mStandPoint = At(5000, 0, 5000);
        e.ChooseDoorMembers(nullptr, 6);
        e.FallIn(ai->mClock, 0, 1);
        e.FollowThink(ai->mClock + 20.0f);
        e.StartMove(point, ai->mClock);
        e.StartMoveToCover(point, nullptr, ai->mClock);
        e.StartCoverExits(ai->mClock);
        e.EngageThreat(&ai->mOfficers[0], 1, 1);
        e.ReportOfficerDown(nullptr, &ai->mOfficers[8]);
        // The two officers belong to different halves, so for red and for blue one of them is an
        // outsider; the whole team has both.
        e.SwapMemberSpots(&ai->mOfficers[8], &ai->mOfficers[10], ai->mClock);
        e.HaltMembers(ai->mClock);
    }
    // The empty slot is measured like a downed member and keeps the far distance.
    EXPECT_EQ(whole.mRoles[1].mDistance, 9999999);
    EXPECT_TRUE(SamePoint(whole.mLeadPoint, ai->mOfficers[8].mPosition));
}

struct CrossCase {
    const char* name;
    int ordered;
    uint8_t code;
    // Both arrays are in the order red, blue, whole team.
    uint8_t before[3];
    uint8_t after[3];
};

TEST_F(TeamElements, AHalfAndTheWholeTeamNeverBothCarryALiveOrder)
{
    StartTeam();
    // An order to the whole team ends both halves, an order to one half ends the whole team's but
    // not the other half's, and code 0 clears just the element it is given to.
    const CrossCase cases[] = {
        {"the whole team while red clears", 2, 5, {3, 0, 0}, {0, 0, 5}},
        {"the whole team ends both halves", 2, 4, {3, 7, 0}, {0, 0, 4}},
        {"red while the whole team moves", 0, 1, {0, 0, 5}, {1, 0, 0}},
        {"blue leaves red alone", 1, 4, {3, 0, 0}, {3, 4, 0}},
        {"a stop touches nobody", 0, 0, {3, 4, 5}, {0, 4, 5}},
        {"a stop of the whole team touches nobody", 2, 0, {3, 4, 5}, {3, 4, 0}},
    };
    for (const CrossCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 3; ++i) {
            // Written to the field directly, because SetAction would end the other orders and
            // states such as 3, 4, 5 could not be set up.
            ai->mElements[i].mAction = c.before[i];
            ai->mElements[i].mPositioned = 1;
            ai->mElements[i].mActionTime = 1.0f;
        }
        ai->mElements[c.ordered].SetAction(c.code, 7.0f);
        for (int i = 0; i < 3; ++i) {
            const TeamElement& e = ai->mElements[i];
            EXPECT_EQ(e.mAction, c.after[i]) << i;
            // Ended means it had an order and lost it to another element's. Such an element gets
            // mPositioned 0 and the new time. One that was idle keeps both markers: in the first
            // row blue stays at 1 and 1.0 while red goes to 0 and 7.0.
            const bool ended = c.before[i] != 0 && c.after[i] == 0 && i != c.ordered;
            EXPECT_EQ(e.mPositioned, ended ? 0 : 1) << i;
            EXPECT_FLOAT_EQ(e.mActionTime, ended || i == c.ordered ? 7.0f : 1.0f) << i;
        }
    }
    TeamElement& red = ai->mElements[0];
    // The last case leaves red on action 3, so this is a repeat. A new last row would have to
    // leave it there too.
    red.SetAction(3, 9.0f);
    EXPECT_EQ(red.mAction, 3);
    EXPECT_FLOAT_EQ(red.mActionTime, 9.0f) << "a repeat only moves the time";
}

TEST_F(TeamElements, TheThinkMovesOnOnceEveryStandingMemberIsInPosition)
{
    StartTeam();
    TeamElement& whole = ai->mElements[AI_Entity::kWholeElement];
    // Pairs of the action and the one that follows it once the members are in place; 5 has no
    // successor and ends in 0.
    const std::pair<uint8_t, uint8_t> steps[] = {{1, 10}, {5, 0}, {6, 8}, {16, 15}};
    auto setStates = [&](uint8_t state) {
        for (int i = 8; i <= 11; ++i)
            ai->mOfficers[i].mCommandState = state;
    };
    for (const auto& [action, next] : steps) {
        setStates(kOfficerCmd_InPosition);
        // A single standing member still walking is enough to hold the whole element at its step.
        ai->mOfficers[9].mCommandState = kOfficerCmd_MoveTo;
        whole.mAction = action;
        whole.Think(ai->mClock);
        EXPECT_EQ(whole.mAction, action) << "officer 9 still walks";
        // These two states count as being in position as well, so the members need not share one
        // state.
        ai->mOfficers[9].mCommandState = kOfficerCmd_BangRoom;
        ai->mOfficers[10].mCommandState = kOfficerCmd_PieRoom3;
        whole.Think(ai->mClock);
        EXPECT_EQ(whole.mAction, next) << int(action);
    }
    setStates(kOfficerCmd_MoveTo);
    whole.mAction = 5;
    EXPECT_FALSE(whole.AllInPosition());
    Down(8);
    Down(9);
    Down(10);
    // Opening a door counts too. Officers 8 to 10 are still on MoveTo, so the true result shows
    // that the downed are passed over.
    ai->mOfficers[11].mCommandState = kOfficerCmd_OpeningDoor;
    EXPECT_TRUE(whole.AllInPosition()) << "the downed drop out";
    Down(11);
    // With nobody standing there is nobody to wait for, so even a walking state no longer holds
    // the element back.
    ai->mOfficers[11].mCommandState = kOfficerCmd_MoveTo;
    EXPECT_TRUE(whole.AllInPosition()) << "all down";
}

TEST_F(TeamElements, EntryPointsAnswerABadIndexAndCancelTheWholeTeamForIt)
{
    StartTeam();
    const AIPoint player = ai->GetPlayerPosition();
    // 3 is the first index past the three elements.
    for (int bad : {-1, 3, 100}) {
        SCOPED_TRACE(bad);
        ai->mElements[0].mAction = 3;
        ai->mElements[AI_Entity::kWholeElement].mAction = 5;
        EXPECT_EQ(TeamElement::GetAction(bad), 0);
        EXPECT_EQ(TeamElement::GetTargetCell(bad), -1);
        EXPECT_EQ(TeamElement::GetOriginCell(bad), -1);
        EXPECT_FALSE(TeamElement::IsOtherMemberClearing(bad, &ai->mOfficers[8]));
        // With no element to ask, the player's position is the answer, so the caller still gets a
        // usable point.
        EXPECT_TRUE(SamePoint(TeamElement::GetMemberSpot(&ai->mOfficers[8], bad), player));
        TeamElement::RequestRefollow(bad);
        // A bad index is taken as the whole team. Its action goes to 0, and red keeps 3 because a
        // stop does not spread to the halves.
        TeamElement::CancelAction(bad);
        EXPECT_EQ(ai->mElements[AI_Entity::kWholeElement].mAction, 0);
        EXPECT_EQ(ai->mElements[0].mAction, 3);
    }
    TeamElement& red = ai->mElements[0];
    // Slot 1 is officer 9. A member gets its own spot; officer 10, who is not in red, gets red's
    // lead point.
    red.mSpots[1].mPosition = At(20, 0, 20);
    EXPECT_TRUE(SamePoint(TeamElement::GetMemberSpot(&ai->mOfficers[9], 0), red.mSpots[1].mPosition));
    EXPECT_TRUE(SamePoint(TeamElement::GetMemberSpot(&ai->mOfficers[10], 0), red.mLeadPoint)) << "not a member";
    TeamElement::RequestRefollow(0);
    EXPECT_EQ(red.mRefollow, 1);

    // Officer 9 is the one member clearing: asked on behalf of 8 the answer is yes, on behalf of 9
    // no, as the asker is left out.
    ai->mOfficers[9].mCommandState = kOfficerCmd_Clear;
    EXPECT_TRUE(TeamElement::IsOtherMemberClearing(0, &ai->mOfficers[8]));
    EXPECT_FALSE(TeamElement::IsOtherMemberClearing(0, &ai->mOfficers[9])) << "only itself";
    Down(9);
    EXPECT_FALSE(TeamElement::IsOtherMemberClearing(0, &ai->mOfficers[8])) << "downed";
}

TEST_F(TeamElements, AHaltSendsTheStandingMembersBackToTheirOwnPlaces)
{
    StartTeam();
    TeamElement& red = ai->mElements[0];
    // Both get the same state, so the downed officer 9 shows what officer 8 would look like had
    // the halt passed it by.
    for (int i : {8, 9}) {
        AIOfficer& o = ai->mOfficers[i];
        o.mCommandState = kOfficerCmd_InPosition;
        o.mInPosition = 1;
        // Far from where they stand, so that a home equal to the officer's own position must come
        // from the halt.
        o.mHome = At(400, 0, 200);
        o.mAction = AIArmedCharacter::kAction_Watch;
        o.SetLookPoint(At(300, 0, 100));
    }
    Down(9);
    red.HaltMembers(ai->mClock);
    const AIOfficer& standing = ai->mOfficers[8];
    EXPECT_TRUE(standing.mCommandState == kOfficerCmd_MoveTo || standing.mCommandState == kOfficerCmd_Wait);
    EXPECT_TRUE(SamePoint(standing.mHome, standing.mPosition));
    EXPECT_EQ(standing.mInPosition, 0);
    EXPECT_EQ(standing.mAction, 0u) << "its action stopped";
    // The halt skips the downed: neither the command state nor the in-position mark is touched.
    const AIOfficer& downed = ai->mOfficers[9];
    EXPECT_EQ(downed.mCommandState, kOfficerCmd_InPosition);
    EXPECT_EQ(downed.mInPosition, 1);
}

// Officers 8 to 11 stand at x = 60, 100, 140 and 180 along z = 120.
struct ChoiceCase {
    const char* name;
    float fromX, toZ;
    int side, kind;
    // Officer numbers, whereas the expected actor and bang are slots, which are officer number
    // minus 8.
    std::vector<int> withoutFlashbangs;
    int actor, bang;
};

TEST_F(TeamElements, TheChoiceTakesTheNearestAbleMemberAndGivesTheBangToAnother)
{
    StartTeam();
    TeamElement& whole = ai->mElements[AI_Entity::kWholeElement];
    whole.mStandPoint = AIPoint();  // no hand-over
    // From x 200 the officers are 140, 100, 60 and 20 away, so slot 3 acts and slot 2 bangs. From
    // x 110 they are 50, 10, 30 and 70 away; with side 1, officers 8 and 9 pay 100 and become 150
    // and 110, leaving slot 2 first and slot 3 second. Side -1 charges 10 and 11 instead, so slots
    // 1 and 0 win.
    const ChoiceCase cases[] = {
        {"nearest acts, the next nearest bangs", 200, 240, 0, 0, {}, 3, 2},
        {"the nearest has no flash-bang", 200, 240, 0, 6, {11}, 2, 1},
        {"only the actor has one", 200, 240, 0, 0, {8, 9, 10}, 3, 3},
        {"the side favoured: the far side pays 100", 110, 240, 1, 0, {}, 2, 3},
        {"the other side favoured", 110, 240, -1, 0, {}, 1, 0},
        {"nobody able", 200, 240, 0, 6, {8, 9, 10, 11}, -1, -1},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Refilled for each case, because the one before may have emptied some.
        for (int i = 8; i <= 11; ++i)
            SetFlashbangs(i, 2);
        for (int i : c.withoutFlashbangs)
            SetFlashbangs(i, 0);
        const bool found = whole.ChooseMembers(At(c.fromX, 0, 120), At(c.fromX, 0, c.toZ), c.side, c.kind);
        // The return value and the slots must agree: false goes with -1 in both.
        EXPECT_EQ(found, c.actor >= 0);
        EXPECT_EQ(whole.mActorSlot, c.actor);
        EXPECT_EQ(whole.mBangSlot, c.bang);
    }
}

TEST_F(TeamElements, ABangMemberWithoutAPathHandsItsThrowAndOneFlashbangToTheActor)
{
    StartTeam();
    TeamElement& whole = ai->mElements[AI_Entity::kWholeElement];
    struct HandCase {
        const char* name;
        AIPoint stand;
        int actorHas, bangHas;
        int actorAfter, bangAfter, bangSlot;
    };
    // Officer 11 acts and officer 10 has the bang. Without a path the bang slot becomes 3 in both
    // cases, but a flash-bang changes hands only when the actor has none: 0 and 2 become 1 and 1,
    // while 1 and 2 stay.
    const HandCase cases[] = {
        {"a path: nothing changes", At(120, 0, 60), 0, 2, 0, 2, 2},
        {"no path, only the bang member carries one", At(5000, 0, 5000), 0, 2, 1, 1, 3},
        {"no path, both carry one", At(5000, 0, 5000), 1, 2, 1, 2, 3},
    };
    for (const HandCase& c : cases) {
        SCOPED_TRACE(c.name);
        whole.mStandPoint = c.stand;
        // Set again for each case, because the hand-over rewrites mBangSlot.
        whole.mActorSlot = 3;
        whole.mBangSlot = 2;
        SetFlashbangs(11, c.actorHas);
        SetFlashbangs(10, c.bangHas);
        whole.CheckBangHandOver();
        EXPECT_EQ(Flashbangs(11), c.actorAfter);
        EXPECT_EQ(Flashbangs(10), c.bangAfter);
        EXPECT_EQ(whole.mBangSlot, c.bangSlot);
    }
}

TEST_F(TeamElements, ADoorWithoutAnOpenerOrAnElementOfOneFallsBackOnTheStack)
{
    StartTeam();
    TeamElement& red = ai->mElements[0];
    // Officer 9 at x 100 is 20 units from this point and officer 8 at x 60 is 60 away, so slot 1
    // acts.
    red.mStandPoint = At(120, 0, 120);
    red.mTargetPoint = At(120, 0, 240);
    red.ChooseDoorMembers(nullptr, 0);
    EXPECT_EQ(red.mActorSlot, 1) << "officer 9 stands nearer the stand point";
    // Built by hand with officer 10 as its one member, who therefore has to take both parts.
    TeamElement one;
    one.AssignOfficer(10, 0, 1);
    one.ChooseDoorMembers(nullptr, 6);
    EXPECT_EQ(one.mActorSlot, 0);
    EXPECT_EQ(one.mBangSlot, 0);
}

}  // namespace
