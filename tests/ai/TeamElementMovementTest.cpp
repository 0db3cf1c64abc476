// The elements' movement and threat answers on a compiled two-room map with the real director:
// falling in with its reply, the follow think's rebuild and reminder, the repeated cover order,
// the threat alerts by half and distance, the officer-down line, the spot swap and the cover
// spot match, and the officer's cover without a cover position.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AIOfficer.h"
#include "ai/AIParameters.h"
#include "ai/AIPeopleFixture.h"
#include "ai/AI_Entity.h"
#include "ai/TeamElement.h"
#include "ai/TwoRoomMap.h"
#include "ai/navigation/AIPositionList.h"
#include "characters/Char.h"
#include "game/GameServices.h"

namespace {

// Shared by the file because RecordLine is a free function with no object to write into. It
// outlives a single test, so SetUp empties it, and a test that counts twice empties it in between.
std::vector<std::string> gLines;

void RecordLine(const char* noun, const char* verb, const char* dialogCase, GameEntity*, GameEntity*)
{
    // A null part becomes an empty string, since building a std::string from null is undefined.
    // The two spaces are written even then, so the verb stands between spaces for CountVerb: a
    // null noun with FALL_IN_REPLY gives " FALL_IN_REPLY ".
    gLines.push_back(std::string(noun ? noun : "") + " " + (verb ? verb : "") + " " + (dialogCase ? dialogCase : ""));
}

int CountVerb(const std::string& verb)
{
    int n = 0;
    // The spaces on both sides make this a whole-word match, so a verb that merely begins with the
    // same letters is not counted. A line adds at most one.
    for (const std::string& line : gLines)
        n += line.find(" " + verb + " ") != std::string::npos ? 1 : 0;
    return n;
}

// The player in a's west; red (8, 9) and blue (10, 11) across a; a suspect in b.
class ElementMovement : public AIPeopleFixture {
protected:
    void SetUp() override
    {
        AIPeopleFixture::SetUp();
        StartWithPeople(kTwoRoomMap, {AIOfficerAt(0, 30, 120), AIOfficerAt(8, 60, 60), AIOfficerAt(9, 60, 180),
                               AIOfficerAt(10, 180, 60), AIOfficerAt(11, 180, 180), AISuspectAt(400, 120)});
        ai->mRunning = 0;
        ai->mClock = 5.0f;
        // Start-up may have left an order running; the tests begin with the three elements on
        // action 0, named "None".
        for (TeamElement& e : ai->mElements)
            e.mAction = 0;
        // Lines left by the previous test are dropped here. The observer goes in last, so what is
        // said while the people are created is not recorded.
        gLines.clear();
        mObserverBefore = SetDialogObserver(RecordLine);
    }
    void TearDown() override
    {
        // Put back before the base class tears the director down, so later tests do not keep
        // reporting into this file's list.
        SetDialogObserver(mObserverBefore);
        AIPeopleFixture::TearDown();
    }
    TeamElement& Element(int i) { return ai->mElements[i]; }
    AIOfficer& Officer(int i) { return ai->mOfficers[i]; }
    AISuspect& Suspect() { return ai->mSuspects[0]; }
    // Sets the posture alone, without any damage. The officer keeps its command state and its
    // slot, and the element has to notice the posture by itself.
    void Down(int officer) { Officer(officer).mChar->mState = AICharacter::kPosture_Downed; }
    // The cell is stored beside the position, so both change together; moving mPosition alone
    // would leave mCell naming the old place.
    void Place(AICharacter& c, float x, float z)
    {
        c.mPosition = At(x, 0, z);
        c.mCell = ai->mMap.CellOfPoint(c.mPosition);
    }
    // Resets the two fields that Hunters reads, so one case's alert cannot be counted in the next.
    void ClearHunts()
    {
        for (int i = 8; i <= 11; ++i) {
            Officer(i).mActionCharacter = nullptr;
            Officer(i).mHuntPending = 0;
        }
    }
    // An officer counts when a hunt is pending and its target is the suspect. The numbers come out
    // in rising order, so the result compares directly with a case's list.
    std::vector<int> Hunters()
    {
        std::vector<int> out;
        for (int i = 8; i <= 11; ++i)
            if (Officer(i).mHuntPending && Officer(i).mActionCharacter == &Suspect())
                out.push_back(i);
        return out;
    }
    // Exact comparison without tolerance: it suits points that are copied from one field to
    // another, not ones that are computed.
    static bool Same(const AIPoint& a, const AIPoint& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

    DialogObserver mObserverBefore = nullptr;
};

TEST_F(ElementMovement, FallingInPutsTheStandingMembersBehindThePlayerAndOneReplies)
{
    // Officer 9 is slot 1 of the whole team, which is why the loop below visits slots 0, 2 and 3.
    Down(9);
    TeamElement& whole = Element(AI_Entity::kWholeElement);
    // Raised beforehand, so the 0 checked afterwards must come from FallIn.
    whole.mRefollow = 1;
    whole.FallIn(ai->mClock, 0, 1);
    EXPECT_EQ(whole.mAction, TeamElement::kAction_Follow);
    EXPECT_EQ(CountVerb("FALL_IN_REPLY"), 1) << "one member replies";
    EXPECT_FLOAT_EQ(whole.mRemindTime, ai->mClock);
    EXPECT_EQ(whole.mRefollow, 0);
    EXPECT_TRUE(Same(whole.mFollowAnchor, ai->GetPlayerPosition()));
    for (int slot : {0, 2, 3}) {
        const AIOfficer& o = *whole.Member(slot);
        EXPECT_EQ(o.mCommandState, kOfficerCmd_Following) << slot;
        EXPECT_TRUE(whole.mSpots[slot].mPosition.IsValid()) << slot;
    }
    EXPECT_NE(Officer(9).mCommandState, kOfficerCmd_Following) << "downed";
    EXPECT_FALSE(Same(whole.mSpots[0].mPosition, whole.mSpots[2].mPosition)) << "spots kept apart";

    gLines.clear();
    // The two flags are the other way round from the first call, which asked for the reply; with 1
    // and 0 the members are placed again in silence.
    whole.FallIn(ai->mClock + 1.0f, 1, 0);
    EXPECT_EQ(CountVerb("FALL_IN_REPLY"), 0) << "a rebuild says nothing";
}

TEST_F(ElementMovement, TheReminderComesFifteenSecondsOnAndOnlyNearThePlayer)
{
    TeamElement& red = Element(0);
    red.FallIn(ai->mClock, 0, 1);
    const float replied = red.mRemindTime;
    struct Step {
        float after;
        float leadX;
        bool reminds;
    };
    // The steps share one element and run in order. At 15.1 the lead is at x 480 and the player at
    // x 30, 450 units apart; that silent step must not use up the reminder, or the one at 15.2
    // would fail. The step at 40 then shows it was used.
    const Step steps[] = {
        {14.9f, 60, false},   // too early
        {15.1f, 480, false},  // the lead beyond MaxFollowRange
        {15.2f, 60, true},
        {40.0f, 60, false},   // spoken once until the next rebuild
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.after);
        gLines.clear();
        const float now = replied + s.after;
        // A rebuild arms the reminder again, which would spoil the last step, so the action time
        // is kept level with the clock.
        red.mActionTime = now;  // no rebuild due
        red.mLeadPoint = At(s.leadX, 0, 120);
        red.FollowThink(now);
        EXPECT_EQ(CountVerb("FALL_IN_REMIND"), s.reminds ? 1 : 0);
    }
    // An action time of 0 lies far enough back to make the rebuild due.
    red.mActionTime = 0.0f;
    red.FollowThink(replied + 41.0f);
    EXPECT_EQ(red.mRemindArmed, 1) << "a rebuild arms it again";
}

TEST_F(ElementMovement, ThePlayersHitsOnHisOfficersStopTheRebuild)
{
    TeamElement& red = Element(0);
    red.FallIn(ai->mClock, 0, 0);
    const float later = ai->mClock + 10.0f;
    // With leadership at 50, three hits hold the rebuild back and two let it through.
    ai->mFriendlyFireCount = 3;
    ai->mLeadership = 50;
    // Cleared so that the 1 expected next can come from FollowThink alone: the held-back rebuild
    // is remembered in mRefollow and the action time moves to now.
    red.mRefollow = 0;
    red.FollowThink(later);
    EXPECT_EQ(red.mRefollow, 1) << "due";
    EXPECT_FLOAT_EQ(red.mActionTime, later);
    ai->mFriendlyFireCount = 2;
    // The held-back think moved mActionTime to later, so the next one is taken four seconds after
    // that.
    red.FollowThink(later + 4.0f);
    EXPECT_EQ(red.mRefollow, 0) << "rebuilt";
}

TEST_F(ElementMovement, ACoverOrderRepeatedWithinTwelveUnitsChangesNothing)
{
    TeamElement& blue = Element(1);
    const AIPoint first = At(120, 0, 200);
    blue.StartMoveToCover(first, nullptr, 6.0f);
    ASSERT_EQ(blue.mAction, TeamElement::kAction_MoveToCover);
    struct Repeat {
        float dx;
        bool moves;
    };
    // Both offsets count from x 120. The order 15 units away is ignored and leaves the cover point
    // there, so the second really is 30 units from it and replaces point and time.
    for (const Repeat& r : {Repeat{15, false}, Repeat{30, true}}) {
        const AIPoint before = blue.mCoverPoint;
        const float time = blue.mActionTime;
        // The order carries a time one second past the stored one, so an accepted order shows in
        // mActionTime as well as in the point.
        blue.StartMoveToCover(At(120 + r.dx, 0, 200), nullptr, time + 1.0f);
        EXPECT_EQ(!Same(blue.mCoverPoint, before), r.moves) << r.dx;
        EXPECT_EQ(blue.mActionTime != time, r.moves) << r.dx;
    }
}

struct AlertCase {
    const char* name;
    // The element that gets the report: 0 red, 1 blue, 2 the whole team.
    int element;
    uint8_t wholeAction;
    float threatX, threatZ;
    int engage, force;
    uint8_t blueAction;
    std::vector<int> hunters;
};

TEST_F(ElementMovement, AThreatAlertsTheReportingHalfTheOtherAndTheNearerHalfOfTheWholeTeam)
{
    // Set by hand because the distances are taken from the lead points. A threat at (300, 120) is
    // 240 across and 60 along from both, and the tie goes to blue; at (300, 80) red is 20 off
    // along z and blue 100. At (60, 1800) blue is 1620 away.
    Element(0).mLeadPoint = At(60, 0, 60);
    Element(1).mLeadPoint = At(60, 0, 180);
    const AlertCase cases[] = {
        {"whole idle, equally far: blue", 2, 0, 300, 120, 1, 0, 0, {10, 11}},
        {"whole idle, nearer red", 2, 0, 300, 80, 1, 0, 0, {8, 9}},
        {"whole busy: everyone", 2, 5, 300, 80, 1, 0, 0, {8, 9, 10, 11}},
        {"red engages, blue alerted", 0, 0, 300, 80, 1, 0, 0, {8, 9, 10, 11}},
        {"red does not engage: only blue", 0, 0, 300, 80, 0, 0, 0, {10, 11}},
        {"blue taking cover is left alone", 0, 0, 300, 80, 1, 0, 7, {8, 9}},
        {"unless forced", 0, 0, 300, 80, 1, 1, 7, {8, 9, 10, 11}},
        {"too far for blue", 0, 0, 60, 1800, 1, 0, 0, {8, 9}},
    };
    for (const AlertCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearHunts();
        // Lowered for each case, so each one shows that the report raises the alarm again, whoever
        // hunts.
        ai->mAlarm = 0;
        Element(2).mAction = c.wholeAction;
        Element(1).mAction = c.blueAction;
        Element(0).mAction = 0;
        Place(Suspect(), c.threatX, c.threatZ);
        Element(c.element).EngageThreat(&Suspect(), c.engage, c.force);
        EXPECT_EQ(Hunters(), c.hunters);
        EXPECT_EQ(ai->mAlarm, 1);
    }
    ClearHunts();
    // Engage and force are both set, yet the target being an officer is enough to stop the alert.
    Element(0).EngageThreat(&Officer(10), 1, 1);
    for (int i = 8; i <= 11; ++i)
        EXPECT_EQ(Officer(i).mHuntPending, 0) << "an officer is no threat";
}

TEST_F(ElementMovement, AnOfficerDownIsReportedOnceAndTheHalfTakesCoverByIt)
{
    TeamElement& red = Element(0);
    Down(9);
    for (int report = 0; report < 2; ++report) {
        // Five seconds pass between the two reports, so the single line is owed to mReportedDown
        // and not to both arriving at the same moment.
        ai->mClock += 5.0f;
        TeamElement::OnOfficerDown(0, &Suspect(), &Officer(9));
    }
    EXPECT_EQ(CountVerb("OFFICER_DOWN"), 1);
    EXPECT_EQ(Officer(9).mReportedDown, 1);
    EXPECT_EQ(red.mAction, TeamElement::kAction_MoveToCover);
    EXPECT_TRUE(Same(red.mCoverPoint, Officer(9).mPosition));
}

TEST_F(ElementMovement, SwappedMembersTradeSpotsAndOutsidersChangeNothing)
{
    TeamElement& red = Element(0);
    red.mSpots[0].mPosition = At(100, 0, 100);
    red.mSpots[1].mPosition = At(100, 0, 140);
    // Officer 8 is in red but 10 is not; one outsider is enough to leave both spots as they were.
    TeamElement::SwapSpots(0, &Officer(10), &Officer(8), ai->mClock);
    EXPECT_TRUE(Same(red.mSpots[0].mPosition, At(100, 0, 100))) << "10 is no red member";
    TeamElement::SwapSpots(0, &Officer(8), &Officer(9), ai->mClock);
    EXPECT_TRUE(Same(red.mSpots[0].mPosition, At(100, 0, 140)));
    EXPECT_TRUE(Same(red.mSpots[1].mPosition, At(100, 0, 100)));
    for (int i : {8, 9}) {
        EXPECT_TRUE(Officer(i).mCommandState == kOfficerCmd_MovingToPosition ||
                    Officer(i).mCommandState == kOfficerCmd_InPosition)
            << i;
        // Slot is officer number minus 8. The home must follow the traded spot, or the officer
        // would go on holding the old one.
        EXPECT_TRUE(Same(Officer(i).mHome, red.mSpots[i - 8].mPosition)) << i;
    }
}

// Red's two members stand across a and are sent each to a spot past the other: they meet, trade
// once and each walks to the nearer spot, where both stay at rest.
TEST_F(ElementMovement, MembersSentPastEachOtherTradeSpotsOnceAndSettle)
{
    TeamElement& red = Element(0);
    const AIPoint north = At(60, 0, 215);
    const AIPoint south = At(60, 0, 25);
    // Officer 8 stands at z 60 and is sent to 215, officer 9 stands at z 180 and is sent to 25, so
    // their ways cross.
    red.mSpots[0].mPosition = north;
    red.mSpots[1].mPosition = south;
    for (int i : {8, 9}) {
        Officer(i).mTeam = 0;
        Officer(i).mCommandState = kOfficerCmd_InPosition;
    }
    for (int i : {10, 11})
        Officer(i).mCommandState = kOfficerCmd_Wait;
    ai->mRunning = 1;
    int trades = 0;
    // Follows slot 0's spot. Every change seen between ticks counts as a trade, so swapping back
    // and forth would show as more than one.
    AIPoint last = north;
    // At rest means the command state, no path being walked, and a place within 24 units of the
    // slot's present spot, compared as squares (576).
    auto settled = [&](int i) {
        const AIOfficer& o = Officer(i);
        return o.mCommandState == kOfficerCmd_InPosition && !o.mMovement.IsWalkingPath() &&
               AIHorizontalDistanceSq(o.mPosition, red.mSpots[i - 8].mPosition) <= 24 * 24;
    };
    float restingSince = -1.0f;
    // Stops at clock 40, or earlier once both have rested for more than five seconds.
    while (ai->mClock < 40.0f && !(restingSince >= 0.0f && ai->mClock > restingSince + 5.0f)) {
        TickAfter(50);
        if (!Same(last, red.mSpots[0].mPosition)) {
            ++trades;
            last = red.mSpots[0].mPosition;
        }
        const bool both = settled(8) && settled(9);
        // Keeps the first moment of the present rest. As soon as either officer stirs it falls
        // back to -1 and the five seconds start again.
        restingSince = both ? (restingSince < 0.0f ? ai->mClock : restingSince) : -1.0f;
    }
    EXPECT_EQ(trades, 1);
    EXPECT_TRUE(Same(red.mSpots[0].mPosition, south)) << "8 took the spot on his side";
    EXPECT_GE(restingSince, 0.0f) << "both at rest at their spots for five seconds";
}

TEST_F(ElementMovement, CoverCandidatesGoToTheNearestMembersInTurn)
{
    TeamElement& whole = Element(AI_Entity::kWholeElement);
    AIPositionList list(20);
    const AIPoint byBlue2 = At(190, 0, 190), byRed1 = At(50, 0, 50), byRed2 = At(50, 0, 190);
    for (const AIPoint& p : {byBlue2, byRed1, byRed2}) {
        AIPositionCandidate c;
        c.Set(p, p, 0.0, list.mCount, 0);
        list.mEntries[list.mCount++] = c;
    }
    struct PickCase {
        int officer;
        AIPoint expected;
    };
    // Three candidates serve four members, so one is shared. Officer 10 at (180, 60) is equally
    // far from (190, 190) and (50, 50), 17000 squared, and gets the first in the list, which
    // officer 11 has too.
    const PickCase cases[] = {{11, byBlue2}, {8, byRed1}, {9, byRed2}, {10, byBlue2}};
    for (const PickCase& c : cases) {
        AIPoint out;
        whole.PickCoverSpot(&Officer(c.officer), list, &out);
        EXPECT_TRUE(Same(out, c.expected)) << c.officer;
    }
    AIPositionList none(20);
    // A recognisable value, to show that an empty list leaves the caller's point unwritten.
    AIPoint kept = At(1, 0, 1);
    whole.PickCoverSpot(&Officer(8), none, &kept);
    EXPECT_TRUE(Same(kept, At(1, 0, 1)));
}

TEST_F(ElementMovement, AnOfficerWithoutCoverHoldsItsPlaceCoveringWithItsWeaponUp)
{
    AIOfficer& o = Officer(8);
    // A known starting state: the two calls with an invalid point must leave it, and the third
    // must change it.
    o.mCommandState = kOfficerCmd_Wait;
    o.MoveCover(AIPoint(), int(gAIParams.mCoverDistance), ai->mClock);
    EXPECT_EQ(o.mCommandState, kOfficerCmd_Wait) << "no threat point";
    o.WaitAndCover(AIPoint(), ai->mClock, 0);
    EXPECT_EQ(o.mCommandState, kOfficerCmd_Wait) << "no point";

    // A threat in no cell: no cover position is found.
    o.MoveCover(At(5000, 0, 5000), int(gAIParams.mCoverDistance), ai->mClock);
    EXPECT_EQ(o.mCommandState, kOfficerCmd_Covering);
    EXPECT_EQ(o.mChar->mAimType.Get(), 1) << "weapon raised";
    EXPECT_TRUE(Same(o.mOfficerActionPoint, At(5000, 0, 5000)));
}

}  // namespace
