// The officer records on a compiled map with the real director: construction and binding, the
// command states with their names, setters and handlers, the think with its autonomous modes and
// closing upkeep, the answer to being shot, and the officer's lines.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai/AIOfficer.h"
#include "ai/AIParameters.h"
#include "ai/AIPeopleFixture.h"
#include "ai/AI_Entity.h"
#include "ai/TeamElement.h"
#include "ai/navigation/AIDirection.h"
#include "characters/Char.h"
#include "game/GameServices.h"

namespace {

// A lit room a, a dark room b (light level 1) joined by a doorway, and room c apart whose lights
// go out with the alarm ("useflashlight").
constexpr const char* kMap = R"(
cell a    0 0 0   240 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell b  248 0 0   488 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell c  600 0 0   840 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
doorway ab a b 120 64 96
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
  lightlevel 1
end
entity cell
  TargetName c
  @cell c
  lightlevel 80
  useflashlight 1
end
entity waypointnode
  TargetName wa
  Origin 60 30 60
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
  Origin 400 30 180
end
entity waypointnode
  TargetName wc
  Origin 720 30 120
end
)";

// What the dialog player was asked to play, as "noun verb case".
std::vector<std::string> gLines;

// A null case is written as an empty word, since a null pointer must not reach std::string.
void RecordLine(const char* noun, const char* verb, const char* dialogCase, GameEntity*, GameEntity*)
{
    gLines.push_back(std::string(noun) + " " + verb + " " + (dialogCase ? dialogCase : ""));
}

// The player (officer 0) in a's west, the team officers 8 to 11 across a, a suspect and a
// hostage in a's east.
class AIOfficerTest : public AIPeopleFixture {
protected:
    // The people get the slots their tests rely on: officer 0 for the player, 8 to 11 for the
    // team, and one suspect and one hostage that become the first records of their lists.
    void SetUp() override
    {
        AIPeopleFixture::SetUp();
        StartWithPeople(kMap, {AIOfficerAt(0, 30, 120), AIOfficerAt(8, 60, 60), AIOfficerAt(9, 60, 180),
                               AIOfficerAt(10, 100, 60), AIOfficerAt(11, 100, 180), AISuspectAt(200, 100),
                               AIHostageAt(200, 160)});
        // The tests make an officer think by calling Think() or a handler themselves, at clock
        // values of their own choosing.
        ai->mRunning = 0;
        gLines.clear();
        // The observer that was in place is kept for TearDown, so recording ends with the test.
        mObserverBefore = SetDialogObserver(RecordLine);
    }
    void TearDown() override
    {
        SetDialogObserver(mObserverBefore);
        AIPeopleFixture::TearDown();
    }
    AIOfficer& Officer(int slot) { return ai->mOfficers[slot]; }
    AISuspect& Suspect() { return ai->mSuspects[0]; }
    AIHostage& Hostage() { return ai->mHostages[0]; }
    // The posture is read from the Char's state, so setting that is enough to make an officer
    // downed or hiding at its next think.
    static void Pose(AICharacter& c, uint8_t posture) { c.mChar->mState = posture; }
    // The record and its Char stand at the world point.
    void Place(AICharacter& c, float x, float z)
    {
        // The height stays as it was. The navigator is not touched either, so a test that needs
        // the officer to have no walk clears it separately.
        const float y = c.mChar->mPos.Get().y;
        c.mChar->SetPosition(Vector3{x, y, z});
        c.mPosition = At(x, y, z);
        c.mCell = ai->mMap.CellOfPoint(c.mPosition);
    }
    // One think at the clock, which moves on first.
    void ThinkAt(AIOfficer& o, float now)
    {
        // The director's clock and the time handed to the think are kept equal, as code reached
        // from the think may read either one.
        ai->mClock = now;
        o.Think(now);
    }
    bool Said(const std::string& line) const
    {
        for (const std::string& l : gLines)
            if (l == line)
                return true;
        return false;
    }

    DialogObserver mObserverBefore = nullptr;
};

// Checks a record that is not yet bound to a Char. Team -1 means no element, and the points must
// be invalid rather than zero, since a zero point would be a real place on the map.
TEST_F(AIOfficerTest, ConstructionLeavesEveryPointUnsetTheTeamNoneAndTheClearFacing31)
{
    auto o = std::make_unique<AIOfficer>();
    EXPECT_EQ(o->mTeam, -1);
    EXPECT_EQ(o->GetElement(), -1);
    EXPECT_EQ(o->mCommandState, kOfficerCmd_None);
    EXPECT_EQ(o->mClearFacing, 31);
    for (const AIPoint* p : {&o->mStopCheckPoint, &o->mHome, &o->mClearOrigin, &o->mOfficerActionPoint,
                             &o->mSecondPoint, &o->mClearCandidate.mPoint})
        EXPECT_FALSE(p->IsValid());
    EXPECT_EQ(o->mActionCharacter, nullptr);
    // The five flags are added up so that one check covers them; a failure tells that one is set,
    // not which.
    EXPECT_EQ(o->mFlashlightWanted + o->mInPosition + o->mStopPointMade + o->mHuntPending + o->mReportedDown, 0);
    EXPECT_STREQ(o->mRadioName, "");
    EXPECT_EQ(o->mItemAction.mKind, AIItemAction::kKind_None);
}

// Steadiness is 60 plus twice the experience, held at 100: 0 gives 60, 5 gives 70, 10 gives 80,
// and 30 would give 120 but ends at 100. The radio name follows the slot, and the slots outside
// the team, 0 and 3, have an empty one.
TEST_F(AIOfficerTest, BindingGivesHomeExperienceFriendshipAndTheDriver)
{
    const struct {
        int index;
        int experience;
        int aiControlled;
        int16_t expectedExperience;
        const char* slotWord;
    } cases[] = {
        {8, 0, 1, 60, "RED_1"}, {11, 10, 1, 80, "BLUE_2"}, {9, 30, 1, 100, "RED_2"}, {3, 5, 1, 70, ""},
        {0, 5, 0, 70, ""},
    };
    for (const auto& c : cases) {
        // All cases borrow officer 8's Char and bind a new record to it, so the slot word can only
        // come from the index passed in.
        Char* character = Officer(8).mChar;
        character->mAIExperience = c.experience;
        // Cleared first, so the 1 expected below must have been set by the binding.
        character->mAIFriendly = 0;
        auto o = std::make_unique<AIOfficer>();
        o->InitFromCharacter(c.index, character, c.aiControlled);
        EXPECT_EQ(o->mSteadiness.Get(), c.expectedExperience) << c.index;
        EXPECT_STREQ(o->mRadioName, c.slotWord) << c.index;
        EXPECT_EQ(character->mAIFriendly.Get(), 1) << c.index;
        EXPECT_TRUE(o->mHome.IsSame(o->mPosition)) << c.index;
        EXPECT_TRUE(o->mStopCheckPoint.IsSame(o->mPosition)) << c.index;
        // The record is mobile only when the AI drives it; for the player's it stays 0, which the
        // test of the player's record relies on.
        EXPECT_EQ(o->mMobile, c.aiControlled) << c.index;
        EXPECT_EQ(o->mClass, AICharacter::kClass_Officer);
    }
}

// The table is indexed by the state's number, so its order and length must match the states up to
// kStateCount. Number 26 has no name and prints as unknown, while 27 has one again.
TEST_F(AIOfficerTest, EveryStateHasItsNameAndThePointStatesShowTheActionTargetPoint)
{
    const char* const names[] = {
        "None", "Wait", "Move To", "Covering 4,-5,6", "Clear", "In Position", "Move/Cover 4,-5,6",
        "Opening Door", "Moving To Open", "Moving To Position", "Moving To Cover", "Use Flashbang at 4,-5,6",
        "Pie Room Stage 1", "Move To Cover", "Following", "Pie Room Stage 2", "Pie Room Stage 3",
        "Bang Room at 4,-5,6", "Gas at 4,-5,6", "C2 at 4,-5,6", "Chemlite at 4,-5,6", "Ready To Blow",
        "Handcuffing at 4,-5,6", "Picking at 4,-5,6", "Breach at 4,-5,6", "Optiwand at 4,-5,6", "Unknown 26",
        "Wait and Cover"};
    AIOfficer& o = Officer(8);
    // Three different numbers, one of them negative, show up swapped coordinates or a lost sign.
    o.mItemAction.mPoint = AIPoint(4, -5, 6);
    char buffer[AIOfficer::kStateNameSize];
    for (int s = 0; s < AIOfficer::kStateCount; ++s) {
        o.mCommandState = uint8_t(s);
        o.GetCommandStateName(buffer, sizeof buffer);
        EXPECT_STREQ(buffer, names[s]) << s;
    }
    // 28 is the first number past the last state and 255 the largest the byte can hold; both must
    // print as numbers and not read past a table of names.
    for (int s : {28, 200, 255}) {
        o.mCommandState = uint8_t(s);
        o.GetCommandStateName(buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer), "Unknown " + std::to_string(s));
    }
    // A far point in a small buffer is cut, never written past.
    o.mCommandState = kOfficerCmd_UseFlashbang;
    o.mItemAction.mPoint = AIPoint(-1999999, -1999999, -1999999);
    char small[12];
    std::memset(small, 'x', sizeof small);
    // The array has 12 bytes but only 8 are offered, so the text is cut to seven characters and
    // its end mark. Byte 8, the first one beyond the offer, must still hold its 'x'.
    o.GetCommandStateName(small, 8);
    EXPECT_STREQ(small, "Use Fla");
    EXPECT_EQ(small[8], 'x');
}

// Home moves to the officer's position when it enters a rest state, or when it keeps one but
// changes team. Setting the same state and team again leaves home alone, and so does entering a
// state that is not a rest, such as Clear, even with a new team.
TEST_F(AIOfficerTest, TheSameStateAndTeamKeepHomeAndEveryRestStateTakesThePosition)
{
    AIOfficer& o = Officer(8);
    const AIPoint elsewhere = At(150, 0, 150);
    const struct {
        uint8_t from;
        int8_t fromTeam;
        uint8_t to;
        int team;
        bool homeMoves;
        int8_t expectedTeam;
    } cases[] = {
        {kOfficerCmd_Wait, 0, kOfficerCmd_Wait, 0, false, 0},
        {kOfficerCmd_Wait, 0, kOfficerCmd_Wait, 1, true, 1},
        {kOfficerCmd_MoveTo, 0, kOfficerCmd_InPosition, AIOfficer::kKeepTeam, true, 0},
        {kOfficerCmd_Clear, 2, kOfficerCmd_WaitAndCover, 2, true, 2},
        {kOfficerCmd_None, 2, kOfficerCmd_Clear, 0, false, 0},
        {kOfficerCmd_Wait, -1, kOfficerCmd_None, -1, true, -1},
    };
    for (const auto& c : cases) {
        o.mCommandState = c.from;
        o.mTeam = c.fromTeam;
        // Home is put away from the officer before each case, otherwise a home that moved and one
        // that did not would look the same.
        o.mHome = elsewhere;
        o.SetCommandState(c.to, c.team);
        EXPECT_EQ(o.mCommandState, c.to);
        EXPECT_EQ(o.mTeam, c.expectedTeam);
        EXPECT_EQ(o.mHome.IsSame(o.mPosition), c.homeMoves) << int(c.from) << " to " << int(c.to);
        EXPECT_EQ(o.IsAtRest(), AIOfficer::IsRestState(c.to));
    }
    // Walks through every state, so a new one added to the rest states has to be entered here too:
    // 0 none, 1 wait, 5 in position, 27 wait and cover.
    for (int s = 0; s < AIOfficer::kStateCount; ++s)
        EXPECT_EQ(AIOfficer::IsRestState(uint8_t(s)), s == 0 || s == 1 || s == 5 || s == 27) << s;
}

// A successful order sets home to the target at once, not on arrival. When no path is found the
// call returns false, and the officer waits with home reset, so that it is not drawn back to the
// earlier target.
TEST_F(AIOfficerTest, MoveToGoesHomeToThePointAndWaitsWhereItStandsWithoutAPath)
{
    AIOfficer& o = Officer(8);
    const AIPoint target = At(200, 0, 200);
    EXPECT_TRUE(o.SetMoveTo(target, 1.0f, 0, nullptr, AIPoint(), AIPoint(), 0, 0, nullptr));
    EXPECT_EQ(o.mCommandState, kOfficerCmd_MoveTo);
    EXPECT_TRUE(o.mHome.IsSame(target));
    EXPECT_EQ(o.mTeam, 0);

    // An unset point stands for a target without a path, given while the first move is still under
    // way.
    EXPECT_FALSE(o.SetMoveTo(AIPoint(), 2.0f, 1, nullptr, AIPoint(), AIPoint(), 0, 0, nullptr));
    EXPECT_EQ(o.mCommandState, kOfficerCmd_Wait);
    EXPECT_TRUE(o.mHome.IsSame(o.mPosition)) << "home moves to where it stands";
}

TEST_F(AIOfficerTest, MovingToPositionStacksAtOnceWithinEightUnitsAndKeepsARunningOrder)
{
    AIOfficer& o = Officer(8);
    const AIPoint here = o.mPosition;
    // Seven units is just inside the limit of eight, so no walk is started and the officer is in
    // position from the call itself.
    const AIPoint near(here.x + 7, here.y, here.z);
    EXPECT_TRUE(o.SetMovingToPosition(near, 1.0f, 0, &here, AIPoint(), AIPoint(), 0, 0, nullptr));
    EXPECT_EQ(o.mCommandState, kOfficerCmd_InPosition);
    EXPECT_TRUE(o.mHome.IsSame(o.mPosition));

    const AIPoint far = At(200, 0, 200);
    EXPECT_TRUE(o.SetMovingToPosition(far, 2.0f, 0, &here, AIPoint(), AIPoint(), 0, 0, nullptr));
    EXPECT_EQ(o.mCommandState, kOfficerCmd_MovingToPosition);
    EXPECT_TRUE(o.mHome.IsSame(far));
    // The order's destination stands on the cube map, a little off the point asked for.
    const AIPoint goal = o.mMovement.mNavigator.mGoal;
    // Squared distance below 9 means the goal may lie less than 3 units from the point that was
    // asked for.
    EXPECT_TRUE(AIHorizontalDistanceSq(goal, far) < 9) << goal.x << "," << goal.z;
    EXPECT_TRUE(o.GetLookPoint()->IsSame(here)) << "the look point becomes the action target point";

    // A new move order would write this text over, so finding it unchanged proves that the running
    // walk was kept.
    std::strcpy(o.mMoveStatus, "kept");
    // The goal is the same in x and z and only 17 units higher, which still counts as the order
    // already under way.
    const AIPoint sameGoal(goal.x, goal.y + 17, goal.z);
    EXPECT_TRUE(o.SetMovingToPosition(sameGoal, 3.0f, 0, &here, AIPoint(), AIPoint(), 0, 0, nullptr));
    EXPECT_STREQ(o.mMoveStatus, "kept") << "no new move order";

    // No path leads to a point 2000 units up, so the call fails and replaces the walk that was
    // running.
    EXPECT_FALSE(o.SetMovingToPosition(AIPoint(far.x, far.y + 2000, far.z), 4.0f, 0, &here, AIPoint(), AIPoint(),
                                       0, 0, nullptr));
    EXPECT_EQ(o.mCommandState, kOfficerCmd_InPosition) << "a failed path stacks where it stands";
}

// Each state's handler is run once with no walk under way, so the moving states behave as if the
// officer had arrived and pass on to the state that follows. "None" and "moving to cover" stay as
// they are.
TEST_F(AIOfficerTest, IdleHandlersMoveOnAndPieStageThreeSaysPieClear)
{
    AIOfficer& o = Officer(8);
    const struct {
        uint8_t from;
        uint8_t to;
    } cases[] = {
        {kOfficerCmd_None, kOfficerCmd_None},
        {kOfficerCmd_MoveTo, kOfficerCmd_Wait},
        {kOfficerCmd_MoveToCover, kOfficerCmd_Covering},
        {kOfficerCmd_PieRoom3, kOfficerCmd_InPosition},
        {kOfficerCmd_MovingToPosition, kOfficerCmd_InPosition},
        {kOfficerCmd_OpeningDoor, kOfficerCmd_InPosition},
        {kOfficerCmd_MovingToCover, kOfficerCmd_MovingToCover},
        {kOfficerCmd_Disarm, kOfficerCmd_Wait},
    };
    for (const auto& c : cases) {
        gLines.clear();
        // A line still pending from the case before could keep the next one from being said.
        o.mSpeech.Reset();
        o.mCommandState = c.from;
        o.mTeam = 0;
        // An engagement is put in place to see which handlers end it: all of these do except
        // "moving to cover" and "disarm".
        o.mAction = AIArmedCharacter::kAction_Engage;
        EXPECT_TRUE(o.RunCommandState(1.0f));
        EXPECT_EQ(o.mCommandState, c.to) << int(c.from);
        const bool cancels = c.from != kOfficerCmd_MovingToCover && c.from != kOfficerCmd_Disarm;
        EXPECT_EQ(o.mAction == AIArmedCharacter::kAction_None, cancels) << int(c.from);
        EXPECT_EQ(Said("RED_TEAM PIE_CLEAR STEALTH"), c.from == kOfficerCmd_PieRoom3) << int(c.from);
    }
}

// In position with neither a lead point nor a spot, the think stops early and leaves the attacker
// memory standing; with both set it runs to its end and drops it. The memory serves as the mark
// that tells the two apart.
TEST_F(AIOfficerTest, InPositionWithoutASpotEndsTheThinkBeforeItsUpkeep)
{
    AIOfficer& o = Officer(8);
    for (bool spot : {false, true}) {
        o.mCommandState = kOfficerCmd_InPosition;
        o.mTeam = 0;
        // Both points are set or unset together, because the element's lead point and its first
        // spot may each give the officer a place to go.
        ai->mElements[0].mLeadPoint = spot ? o.mPosition : AIPoint();
        ai->mElements[0].mSpots[0].mPosition = spot ? o.mPosition : AIPoint();
        // An attacker memory with no attacker: only the closing upkeep drops it.
        o.mEngaged = 1;
        o.mEngagedWith = nullptr;
        ThinkAt(o, 10.0f);
        EXPECT_EQ(o.mEngaged, spot ? 0 : 1) << spot;
    }
    EXPECT_STREQ(o.mStatus, "In Position");
}

// The two stand 12 world units, 8 AI units, apart, and each has its home where the other stands.
// If officer 9 is in position, each takes its present place as home and neither has to pass the
// other; if it is still moving, nothing changes.
TEST_F(AIOfficerTest, TwoStackedOfficersOnEachOthersHomeSwapSpots)
{
    AIOfficer& a = Officer(8);
    AIOfficer& b = Officer(9);
    Place(a, 60, 100);
    Place(b, 60, 112);
    for (uint8_t bState : {kOfficerCmd_MoveTo, kOfficerCmd_InPosition}) {
        // Everything is set again in each round, since the swap changes the homes.
        a.mTeam = b.mTeam = 0;
        a.mCommandState = kOfficerCmd_MovingToPosition;
        b.mCommandState = bState;
        a.mHome = b.mPosition;
        b.mHome = a.mPosition;
        a.ResolveCrowding(1.0f);
        EXPECT_EQ(a.mHome.IsSame(a.mPosition), bState == kOfficerCmd_InPosition) << int(bState);
        EXPECT_EQ(b.mHome.IsSame(b.mPosition), bState == kOfficerCmd_InPosition) << int(bState);
    }
}

// Officer 8 walks home and meets officer 9 "In Position"; points are AI-unit offsets from 8. The
// spots are traded only when that shortens the pair's walk, and a traded pair does not trade back.
TEST_F(AIOfficerTest, CrowdedOfficersTradeSpotsOnlyWhenTheirWalkTogetherGetsShorter)
{
    AIOfficer& a = Officer(8);
    AIOfficer& b = Officer(9);
    TeamElement& red = ai->mElements[0];
    struct Offset {
        int x, z;
    };
    // Head-on, the homes as given cost 60 + 60 = 120 units of walking and traded ones 44 + 44 =
    // 88, so the spots are traded. In the second case they cost about 58 + 16 = 74 as given and
    // about 30 + 47 = 77 if traded, so they stay.
    const struct {
        const char* name;
        Offset other, myHome, otherHome;
        bool traded;
    } cases[] = {
        {"head-on, each bound past the other", {0, 16}, {0, 60}, {0, -44}, true},
        // Each nearer the other's home than 8 is to his own, yet 9 stands almost home: 76 against 74.
        {"past one almost home", {14, 0}, {50, 30}, {30, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place(a, 60, 60);
        // The offsets are AI units while Place() takes world units, and one AI unit is 1.5 of
        // those.
        Place(b, 60 + 1.5f * c.other.x, 60 + 1.5f * c.other.z);
        auto from = [&](Offset o) { return AIPoint(a.mPosition.x + o.x, a.mPosition.y, a.mPosition.z + o.z); };
        const AIPoint myHome = from(c.myHome);
        const AIPoint otherHome = from(c.otherHome);
        a.mTeam = b.mTeam = 0;
        // The element's spot and the officer's home have to agree at the start, as they would for
        // an officer sent to its spot; the trade is then read from the spots.
        red.mSpots[0].mPosition = a.mHome = myHome;
        red.mSpots[1].mPosition = b.mHome = otherHome;
        a.mCommandState = kOfficerCmd_MovingToPosition;
        b.mCommandState = kOfficerCmd_InPosition;
        a.ResolveCrowding(1.0f);
        EXPECT_TRUE(red.mSpots[0].mPosition.IsSame(c.traded ? otherHome : myHome));
        EXPECT_TRUE(red.mSpots[1].mPosition.IsSame(c.traded ? myHome : otherHome));
        // Where they stand, the next check of either one keeps the trade.
        for (AIOfficer* checker : {&a, &b}) {
            // Both are now in position and bound for whatever spots the first check left. Either
            // one may check next, and a pair that traded back would go on changing places without
            // end.
            a.mCommandState = b.mCommandState = kOfficerCmd_InPosition;
            a.mHome = red.mSpots[0].mPosition;
            b.mHome = red.mSpots[1].mPosition;
            // Without a goal left over, the second check goes by where the officers stand and not
            // by an earlier walk.
            checker->mMovement.mNavigator.Clear();
            checker->ResolveCrowding(1.5f);
            EXPECT_TRUE(red.mSpots[0].mPosition.IsSame(c.traded ? otherHome : myHome)) << checker->mIndex;
        }
    }
}

// The line is put together from the element's noun and the slot's radio name. The status is filled
// with a mark beforehand, and its survival shows that the think went no further than the yell.
TEST_F(AIOfficerTest, ADownedOfficerYellsDownWithItsSlotWordAndDoesNothingElse)
{
    AIOfficer& o = Officer(8);
    o.mTeam = 0;
    Pose(o, AICharacter::kPosture_Downed);
    std::strcpy(o.mStatus, "kept");
    ThinkAt(o, 200.0f);
    EXPECT_EQ(gLines, std::vector<std::string>{"RED_TEAM DOWN RED_1"});
    EXPECT_STREQ(o.mStatus, "kept");
    // The yell is also a sound in the world: the suspect in the same room has noted it by its
    // kind.
    EXPECT_EQ(Suspect().mSoundKind, gAIParams.mYellAtSuspect) << "the yell is heard";

    gLines.clear();
    // Half a second later the officer is still down, but a second yell must not be added to the
    // first.
    ThinkAt(o, 200.5f);
    EXPECT_TRUE(gLines.empty()) << "the line still plays";
}

// Only an officer that is on its feet with no search running gets a full think, seen by the status
// changing from the mark to "None", the name of its command state. A search takes the think for
// itself, whatever the posture.
TEST_F(AIOfficerTest, ASearchUnderWayIsOnlySteppedAndAHidingOfficerDoesNoMore)
{
    AIOfficer& o = Officer(9);
    const struct {
        bool search;
        uint8_t posture;
        bool thinks;
    } cases[] = {
        {true, AICharacter::kPosture_Standing, false},
        {true, AICharacter::kPosture_Hiding, false},
        {false, AICharacter::kPosture_Hiding, false},
        {false, AICharacter::kPosture_Standing, true},
    };
    for (const auto& c : cases) {
        Pose(o, c.posture);
        // Cleared in each case, as a search started by an earlier one would otherwise still be
        // running.
        o.mMovement.mNavigator.Clear();
        if (c.search)
            o.mMovement.mNavigator.mMode = AINavigator::kMode_SearchStart;
        std::strcpy(o.mStatus, "kept");
        ThinkAt(o, 5.0f);
        EXPECT_EQ(std::string(o.mStatus) == "None", c.thinks) << c.search << " " << int(c.posture);
    }
}

// Friendly fire 3 against an allowance of 59 (a twentieth is 2) turns the team on the player;
// against 60 (3) it does not.
TEST_F(AIOfficerTest, TooMuchFriendlyFireTurnsEveryTeamOfficerOnThePlayer)
{
    // The allowance is divided in whole numbers, and the count must exceed the result: 59 / 20 is
    // 2 and 3 is more, while 60 / 20 is 3 and 3 is not.
    for (int16_t allowance : {59, 60}) {
        ai->mFriendlyFireCount = 3;
        ai->mLeadership = allowance;
        ai->mAlarm = 0;
        const bool rogue = allowance == 59;
        for (int slot = 8; slot <= 11; ++slot) {
            AIOfficer& o = Officer(slot);
            o.mCommandState = kOfficerCmd_Wait;
            o.mTeam = slot < 10 ? 0 : 1;
            // Set before each officer thinks, because the think of a rogue officer clears the
            // order of its own element, which slots 8 and 9 share, as do 10 and 11.
            ai->mElements[o.mTeam].mAction = TeamElement::kAction_InPosition;
            ThinkAt(o, 400.0f + slot);
            EXPECT_EQ(std::string(o.mStatus), rogue ? "Hunting Player" : "Wait") << slot;
            EXPECT_EQ(o.mCommandState, rogue ? kOfficerCmd_None : kOfficerCmd_Wait) << slot;
            EXPECT_EQ(ai->mElements[o.mTeam].mAction, rogue ? TeamElement::kAction_None : TeamElement::kAction_InPosition);
            EXPECT_EQ(o.mEngageFlag, rogue ? 1 : 0) << "it engages the player " << slot;
        }
        // Checked after all four have thought; the alarm was lowered at the start of the round, so
        // the second round proves that no one raises it.
        EXPECT_EQ(ai->mAlarm, rogue ? 1 : 0);
    }
}

// The hit is at 20. At 23.5 the officer still covers the shooter, at 24.5 the four seconds are
// over and the attacker is forgotten, at 25 it hunts the one its element reported, and by 25.5 it
// is back to waiting. The thinks have to run in this order, as each builds on what the one before
// left.
TEST_F(AIOfficerTest, AnOfficerShotBySuspectCoversTheShooterUntilStressDelayHasPassed)
{
    AIOfficer& o = Officer(8);
    AISuspect& s = Suspect();
    o.mCommandState = kOfficerCmd_Wait;
    ai->mClock = 20.0f;
    // The report itself runs a think, so the status and the warning are checked with no think
    // called by the test.
    o.ReportAttack(&s, 20.0f);
    EXPECT_EQ(ai->mAlarm, 1);
    EXPECT_EQ(o.mEngaged, 1);
    EXPECT_EQ(o.mEngagedWith, &s);
    EXPECT_STREQ(o.mStatus, "Covering Shooter") << "the first hit makes it think at once";
    EXPECT_EQ(s.mWarningLevel, 1);
    EXPECT_TRUE(o.mPerception.Knows(&s, false)) << "the sighting is shared";
    // Compares two answers rather than asking for a fixed one: officer 9 must know the shooter
    // exactly when it knows officer 8, so it passes whether it knows both or neither.
    EXPECT_TRUE(Officer(9).mPerception.Knows(&s, false) == Officer(9).mPerception.Knows(&o, false));

    ThinkAt(o, 23.5f);
    EXPECT_STREQ(o.mStatus, "Covering Shooter");
    ThinkAt(o, 24.5f);
    EXPECT_EQ(o.mEngagedWith, nullptr) << "forgotten 4 s after the hit";
    ThinkAt(o, 25.0f);
    EXPECT_STREQ(o.mStatus, "Hunting") << "then it hunts the shooter its element reported";
    EXPECT_EQ(o.mActionCharacter, &s);
    ThinkAt(o, 25.5f);
    EXPECT_STREQ(o.mStatus, "Wait");
}

// A pending hunt is taken up from "wait" and "in position" but not while the officer throws,
// follows or handcuffs. In those states the request is neither carried out nor lost: the flag
// stays 1 for a later think.
TEST_F(AIOfficerTest, ThrowingAndFollowingStatesKeepTheirOrderAgainstTheModesBelow)
{
    AIOfficer& o = Officer(10);
    const struct {
        uint8_t state;
        bool hunts;
    } cases[] = {
        {kOfficerCmd_Wait, true},         {kOfficerCmd_UseFlashbang, false}, {kOfficerCmd_BangRoom, false},
        {kOfficerCmd_Gas, false},         {kOfficerCmd_Following, false},    {kOfficerCmd_Handcuffing, false},
        {kOfficerCmd_InPosition, true},
    };
    for (const auto& c : cases) {
        o.mCommandState = c.state;
        o.mTeam = 1;
        // A hunt that starts uses up the flag, so it is set again for each case.
        o.mHuntPending = 1;
        o.mActionCharacter = &Suspect();
        ThinkAt(o, 30.0f);
        EXPECT_EQ(std::string(o.mStatus) == "Hunting", c.hunts) << int(c.state) << " " << o.mStatus;
        EXPECT_EQ(o.mHuntPending, c.hunts ? 0 : 1) << int(c.state);
    }
}

// Four conditions must hold together: a rest state, the sound of regular ammunition, an age below
// the limit (1 s is recent, 4.5 s is not), and a strength at most 45 under that of the shot
// itself. 45 under is still hunted, 46 is not.
TEST_F(AIOfficerTest, RecentLoudGunfireIsHuntedOnlyFromRest)
{
    AIOfficer& o = Officer(11);
    const int16_t regular = gAIParams.mShootRegularAmmo;
    const struct {
        uint8_t state;
        int16_t kind;
        int16_t strength;
        float age;
        bool hunts;
    } cases[] = {
        {kOfficerCmd_Wait, regular, regular, 1.0f, true},
        {kOfficerCmd_WaitAndCover, regular, regular, 1.0f, true},
        {kOfficerCmd_MovingToPosition, regular, regular, 1.0f, false},
        {kOfficerCmd_Wait, gAIParams.mShootSuppressedAmmo, regular, 1.0f, false},
        {kOfficerCmd_Wait, regular, regular, 4.5f, false},
        {kOfficerCmd_Wait, regular, int16_t(regular - 45), 1.0f, true},
        {kOfficerCmd_Wait, regular, int16_t(regular - 46), 1.0f, false},
    };
    for (const auto& c : cases) {
        o.mCommandState = c.state;
        o.mTeam = 1;
        // The sound is dated back from the think at 50, so an age of 4.5 places it at 45.5.
        o.RememberSound(At(200, 0, 30), 50.0f - c.age, c.strength, c.kind, 0);
        ThinkAt(o, 50.0f);
        EXPECT_EQ(std::string(o.mStatus) == "Hunting Gunfire", c.hunts) << int(c.state) << " " << c.age;
    }
}

// A downed officer is moved from element 2 to element 1, and whoever it had warned is released,
// whoever fired. The shooter is remembered as an attacker only if it is a suspect, and the
// unchanged status shows that no think was run.
TEST_F(AIOfficerTest, AnOfficerDownLeavesTheElementAndThoseItWarnedWithoutAThink)
{
    for (bool byOfficer : {false, true}) {
        AIOfficer& o = Officer(10);
        o.mTeam = 2;
        o.mEngaged = 0;
        o.mEngagedWith = nullptr;
        Suspect().mWarnedBy = 10;
        Hostage().mWarnedBy = 10;
        Pose(o, AICharacter::kPosture_Downed);
        std::strcpy(o.mStatus, "kept");
        // Read just before the shot, so the rise is measured for this hit alone.
        const int16_t boldness = Suspect().mBoldness.Get();
        // The cast gives both branches a common type, since pointers to two different record
        // classes do not convert to each other.
        o.ReportAttack(byOfficer ? static_cast<AICharacter*>(&Officer(0)) : &Suspect(), 60.0f);
        EXPECT_EQ(o.mTeam, 1) << byOfficer;
        EXPECT_EQ(Suspect().mWarnedBy, AICharacter::kNoOfficer);
        EXPECT_EQ(Hostage().mWarnedBy, AICharacter::kNoOfficer);
        EXPECT_STREQ(o.mStatus, "kept");
        EXPECT_EQ(o.mEngagedWith, byOfficer ? nullptr : &Suspect()) << "friendly fire is not remembered";
        if (!byOfficer) {
            EXPECT_GT(Suspect().mBoldness.Get(), boldness) << "downing an officer emboldens";
        }
        // Stood up again so that the next round begins with an officer on its feet.
        Pose(o, AICharacter::kPosture_Standing);
    }
}

// The player's record only stresses the people it sees; a count with nobody found stresses no one.
TEST_F(AIOfficerTest, ThePlayersRecordOnlyAddsPresenceStress)
{
    AIOfficer& player = Officer(0);
    AISuspect& s = Suspect();
    // As bound for the person who plays it.
    player.mMobile = 0;
    // The counts are stored from the first class on, hence the minus one. The count claims one
    // suspect in sight while no entry backs it, and the think must cope with finding nobody.
    player.mPerception.mVisibleCount[AICharacter::kClass_Suspect - 1] = 1;
    s.mStressTime = 0.0f;
    s.mStress.Set(0);
    ThinkAt(player, 70.0f);
    EXPECT_EQ(s.mStress.Get(), 0) << "no record behind the count";

    // Now a real entry is added, dated the same as the last update, so count and entry agree and
    // the next think stresses the suspect.
    player.mPerception.mLastUpdateTime = 70.0f;
    player.mPerception.SetEntry(&s, 70.0f);
    std::strcpy(player.mStatus, "kept");
    ThinkAt(player, 71.0f);
    EXPECT_GT(s.mStress.Get(), 0);
    EXPECT_STREQ(player.mStatus, "kept") << "and does no more";
}

// The wish depends on the room and the alarm: x 60 is lit, x 400 has light level 1, and x 720 is
// lit but goes dark with the alarm, so it needs the light only in the last case.
TEST_F(AIOfficerTest, TheFlashlightIsWantedInTheDarkAndWithTheAlarmWhereTheLightsGoOut)
{
    AIOfficer& o = Officer(9);
    const struct {
        float x;
        uint8_t alarm;
        bool wanted;
    } cases[] = {{60, 0, false}, {400, 0, true}, {720, 0, false}, {720, 1, true}};
    for (const auto& c : cases) {
        // A wish lasts five seconds and every case thinks at 80, so without this reset the dark
        // room's wish would carry over into the lit one.
        o.mFlashlightWanted = 0;
        o.mFlashlightUntil = 0.0f;
        ai->mAlarm = c.alarm;
        Place(o, c.x, 120);
        ThinkAt(o, 80.0f);
        EXPECT_EQ(o.WantsFlashlight(), c.wanted) << c.x;
        EXPECT_EQ(o.HasLightOn(), c.wanted);
        if (c.wanted) {
            EXPECT_FLOAT_EQ(o.mFlashlightUntil, 85.0f);
        }
    }
    // Builds on the last case of the loop, which left the wish running until 80 + 5 = 85. Back in
    // the lit room it still holds at 84 and is gone at 85.5, so that case has to stay one that
    // wants the light.
    ai->mAlarm = 0;
    Place(o, 60, 120);
    ThinkAt(o, 84.0f);
    EXPECT_TRUE(o.WantsFlashlight()) << "for 5 s after the dark";
    ThinkAt(o, 85.5f);
    EXPECT_FALSE(o.WantsFlashlight());
}

}  // namespace
