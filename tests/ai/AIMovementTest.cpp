// AI character movement on compiled two-room maps with the real director, navigator, move goal
// and doors, the clock stepped by the test: move orders and their statuses, the walk through
// the doorway with each goal's notice answered once, a character that may not move, making way
// in a corridor and the way back, doors opened on the way, the stuck rule, and malformed
// records and routes.

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "ai/AIParameters.h"
#include "ai/AIPeopleFixture.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AIPath.h"
#include "characters/Char.h"
#include "entities/Door.h"
#include "game/EntityServices.h"
#include "objects/Server.h"

namespace {

constexpr const char* kLeaf = "solid leaf 242 0 88 246 96 152 texture=door_wood\n";
constexpr const char* kShutDoor = R"(
entity door
  TargetName shut
  @solid leaf
  Origin 244 0 88
  Origin2 244 0 152
  Origin3 244 96 88
  Thickness 4
  MaxAngle 90
end
)";

// Two rooms joined by a doorway in their shared wall (with a shut door when asked), a waypoint
// far in each room and one at each side of the doorway.
std::string Rooms(bool door)
{
    return std::string(R"(
cell a    0 0 0   240 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
cell b  248 0 0   488 120 240  floor=hall_floor wall=hall_wall ceiling=ceiling_panel
doorway ab a b 120 64 96
)") + (door ? kLeaf : "") +
           R"(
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
entity waypointnode
  TargetName a_far
  Origin 60 30 120
end
entity waypointnode
  TargetName a_door
  Origin 220 30 120
end
entity waypointnode
  TargetName b_door
  Origin 268 30 120
end
entity waypointnode
  TargetName b_far
  Origin 420 30 120
end
)" + (door ? kShutDoor : "");
}

AIPerson CivilianAt(float x, float z) { return {"FH1", Char::kCharType_Civilian, 20, x, z}; }

class AIMovementTest : public AIPeopleFixture {
protected:
    void Start(bool door, const std::vector<AIPerson>& people)
    {
        StartWithPeople(Rooms(door), people);
        ASSERT_NE(ai, nullptr);
        gAIParams.mMinMoveDistance = 5;
        // The test thinks for the characters.
        ai->mRunning = 0;
    }
    AICharacter& Civilian(int i) { return ai->mHostages[i]; }
    float Now() const { return ai->mClock; }
    bool Order(AICharacter& c, const AIPoint& target, int run = 0)
    {
        return c.SetMoveOrder(target, Now(), nullptr, AIPoint(), AIPoint(), 0, run, nullptr);
    }
    static void SearchToEnd(AICharacter& c)
    {
        for (int i = 0; i < 50 && c.mMovement.IsSearching(); ++i)
            c.mMovement.mNavigator.Step();
    }
    // One frame of 50 ms: the searches step, the server runs (delivering the notices), then
    // the movement updates.
    void Frame(std::initializer_list<AICharacter*> walkers)
    {
        for (AICharacter* c : walkers)
            if (c->mMovement.IsSearching())
                c->mMovement.mNavigator.Step();
        CountNotices();
        TickAfter(50);
        for (AICharacter* c : walkers)
            c->UpdateMovement(Now(), 0);
    }
    // Each notice to the director is counted the first frame it waits in the server's queue.
    void CountNotices()
    {
        const NotifyQueue& q = app->mServer->mNotifyQueue;
        std::map<uint32_t, int> waiting;
        for (int i = 0; i < q.GetEntryCount(); ++i) {
            const NotifyProperty* n = q.GetEntry(i);
            if (n && n->mDueTime != NotifyProperty::kFreeEntry && n->mTarget.ResolveServer() == ai)
                waiting[n->mSerial] = 1;
        }
        for (const auto& entry : waiting)
            if (!mWaiting.count(entry.first))
                ++mAnswers[entry.first];
        mWaiting = waiting;
    }
    // A walk to `target` made of one straight step: the route's only points are the start and
    // the target, and the goal to the target is issued.
    void WalkStraight(AICharacter& c, const AIPoint& target)
    {
        AINavigator& nav = c.mMovement.mNavigator;
        nav.Clear();
        nav.GoalPath().Append(c.mPosition, 0, 0);
        nav.GoalPath().Append(target, 0, 0);
        nav.mGoal = target;
        nav.mMode = AINavigator::kMode_WalkGoal;
        c.mMovement.mState.Start(Now());
        c.UpdateMovement(Now(), 0);
    }
    static std::string Status(const AICharacter& c) { return c.mMoveStatus; }

    std::map<uint32_t, int> mAnswers;
    std::map<uint32_t, int> mWaiting;
};

TEST_F(AIMovementTest, MoveOrdersAnswerWithTheirStatusAndRoute)
{
    Start(false, {CivilianAt(60, 60)});
    AICharacter& c = Civilian(0);
    AIPoint start = c.mPosition;
    ASSERT_TRUE(ai->mMap.FindCube(c.mPosition, start));
    const struct {
        const char* name;
        AIPoint target;
        bool accepted;
        const char* status;
        bool route;
    } cases[] = {
        {"four units away", AIPoint(start.x + 4, start.y, start.z), true, "No Move", false},
        {"five units away", AIPoint(start.x + 3, start.y, start.z + 4), true, "No Move", false},
        {"six units away", AIPoint(start.x + 6, start.y, start.z), true, "New Move Order", true},
        {"in the other room", At(420, 20, 180), true, "New Move Order", true},
        {"outside the map", At(-300, 20, 100), false, "No Path", false},
        {"no point", AIPoint(), false, "No Path", false},
    };
    for (const auto& k : cases) {
        c.mMovement.mNavigator.Clear();
        EXPECT_EQ(Order(c, k.target), k.accepted) << k.name;
        EXPECT_EQ(Status(c), k.status) << k.name;
        EXPECT_EQ(c.mMovement.mNavigator.mMode != AINavigator::kMode_Idle, k.route) << k.name;
    }
}

TEST_F(AIMovementTest, TheSameRequestKeepsTheRouteItWalks)
{
    Start(false, {CivilianAt(60, 60)});
    AICharacter& c = Civilian(0);
    // A standable point, as the navigator keeps it.
    AIPoint goal = At(420, 20, 180);
    ASSERT_TRUE(ai->mMap.FindCube(At(420, 20, 180), goal));
    ASSERT_TRUE(Order(c, goal));
    SearchToEnd(c);
    AINavigator& nav = c.mMovement.mNavigator;
    ASSERT_EQ(nav.mMode, AINavigator::kMode_WalkStart);
    const AIPathNode* first = nav.GoalPath().mFirst;
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(Order(c, goal));
    EXPECT_EQ(nav.mMode, AINavigator::kMode_WalkStart) << "no new search";
    EXPECT_EQ(nav.GoalPath().mFirst, first);
    ASSERT_TRUE(Order(c, At(420, 20, 60)));
    SearchToEnd(c);
    EXPECT_FALSE(nav.mGoal.IsSameLoose(goal)) << "another goal has a route of its own";
}

TEST_F(AIMovementTest, ACivilianWalksThroughTheDoorwayAndEachNoticeIsAnsweredOnce)
{
    Start(false, {CivilianAt(60, 60)});
    AICharacter& c = Civilian(0);
    ASSERT_TRUE(Order(c, At(420, 20, 180)));
    EXPECT_EQ(c.mCell, 0);
    std::vector<std::string> statuses{Status(c)};
    for (int i = 0; i < 400 && (c.mMovement.mNavigator.mMode != AINavigator::kMode_Idle || i < 10); ++i) {
        Frame({&c});
        if (statuses.empty() || statuses.back() != Status(c))
            statuses.push_back(Status(c));
    }
    for (int i = 0; i < 5; ++i)
        Frame({&c});
    EXPECT_EQ(c.mMovement.mNavigator.mMode, AINavigator::kMode_Idle);
    EXPECT_EQ(c.mCell, 1) << "it came into the other room";
    EXPECT_EQ(statuses, (std::vector<std::string>{"New Move Order", "Moving"}));
    ASSERT_FALSE(mAnswers.empty()) << "some goal was reached";
    for (const auto& [serial, count] : mAnswers)
        EXPECT_EQ(count, 1) << "notice " << serial;
}

TEST_F(AIMovementTest, ACharacterThatMayNotMoveGetsNoGoalAndItsGoalFollowsIt)
{
    Start(false, {CivilianAt(60, 60)});
    AICharacter& c = Civilian(0);
    c.mMobile = 0;
    ASSERT_TRUE(Order(c, At(420, 20, 180)));
    const AIPoint before = c.mPosition;
    for (int i = 0; i < 40; ++i) {
        Frame({&c});
        ASSERT_EQ(c.mChar->mMoveGoal.GetState(), CharMoveGoal::kState_Idle) << i;
    }
    EXPECT_TRUE(c.mPosition.IsSame(before));
    EXPECT_TRUE(c.mMovement.mNavigator.mGoal.IsSame(c.mPosition));
}

// Two civilians in a: the first walks east; the second just ahead walks east (away) or west
// (toward it).
struct MeetingCase {
    const char* name;
    float otherGoalX;
    const char* status;
    uint8_t forced;
};
class AIMovementMeetingTest : public AIMovementTest, public ::testing::WithParamInterface<MeetingCase> {};

TEST_P(AIMovementMeetingTest, AWalkerWaitsForOneWalkingAwayAndGoesAroundOneComingToward)
{
    const MeetingCase& k = GetParam();
    Start(false, {CivilianAt(60, 160), CivilianAt(85, 160)});
    AICharacter& a = Civilian(0);
    AICharacter& b = Civilian(1);
    WalkStraight(a, At(220, 36, 160));
    WalkStraight(b, At(k.otherGoalX, 36, 160));
    ASSERT_EQ(a.mMovement.mState.mState, AIMovement::kMove_Walking);
    ASSERT_EQ(a.FindBlocker(gAIParams.mCharacterClearance - 4), &b);
    const float now = Now() + 0.3f;
    a.StepMovement(now);
    EXPECT_EQ(Status(a), k.status);
    EXPECT_EQ(a.mReorderForced, k.forced);
    if (k.forced == 0) {
        EXPECT_EQ(a.mMovement.mState.mState, AIMovement::kMove_Waiting);
        EXPECT_FLOAT_EQ(a.mMovement.mState.mUntil, now + 0.2f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AIMovementMeetingTest,
                         ::testing::Values(MeetingCase{"walking away", 230, "Delaying", 0},
                                           MeetingCase{"coming toward", 10, "Moving Around", 1}));

// A step aside leaves the way back pending: to the old goal after 0.5 s (0.1 s with the alarm),
// to the old spot after 1.0 s (0.2 s); once the step-aside route ends the character is ordered
// back and waits, except while the alarm is up.
struct WayBackCase {
    const char* name;
    bool alarm;
    bool hadGoal;
    float delay;
};
class AIMovementWayBackTest : public AIMovementTest, public ::testing::WithParamInterface<WayBackCase> {};

TEST_P(AIMovementWayBackTest, AStepAsideIsFollowedByTheWayBackAfterItsDelay)
{
    const WayBackCase& k = GetParam();
    Start(false, {CivilianAt(100, 160), CivilianAt(130, 160)});
    AICharacter& a = Civilian(0);
    AICharacter& b = Civilian(1);
    const AIPoint spot = a.mPosition;
    AIPoint oldGoal = At(200, 36, 200);
    ASSERT_TRUE(ai->mMap.FindCube(At(200, 36, 200), oldGoal));
    a.mMovement.mNavigator.mGoal = k.hadGoal ? oldGoal : AIPoint();
    ai->mAlarm = k.alarm ? 1 : 0;
    WalkStraight(b, At(20, 36, 160));
    AIPoint bTarget;
    b.GetBlockTarget(&bTarget);
    ASSERT_TRUE(a.StepAside(b.mPosition, bTarget, Now()));
    EXPECT_EQ(Status(a), "Moving Away");
    EXPECT_EQ(a.mReorderPending, 1);
    const AIPoint back = k.hadGoal ? oldGoal : spot;
    EXPECT_TRUE(a.mOrderTarget.IsSame(back));
    EXPECT_FLOAT_EQ(a.mDelayBase, k.delay);
    // The step-aside route ends.
    SearchToEnd(a);
    a.mMovement.mNavigator.Clear();
    a.mMovement.mState.mState = AIMovement::kMove_Idle;
    a.UpdateMovement(Now(), 0);
    EXPECT_EQ(a.mReorderPending, 0);
    SearchToEnd(a);
    // Back at its old spot it needs no route.
    if (k.hadGoal) {
        EXPECT_TRUE(a.mMovement.mNavigator.mGoal.IsSameLoose(back)) << "ordered back";
    }
    if (k.alarm) {
        EXPECT_NE(Status(a), "Delaying");
        EXPECT_NE(a.mMovement.mState.mState, AIMovement::kMove_Waiting);
    } else {
        EXPECT_EQ(Status(a), "Delaying");
        EXPECT_EQ(a.mMovement.mState.mState, AIMovement::kMove_Waiting);
        EXPECT_FLOAT_EQ(a.mMovement.mState.mUntil, Now() + k.delay);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AIMovementWayBackTest,
                         ::testing::Values(WayBackCase{"old goal", false, true, 0.5f},
                                           WayBackCase{"old goal, alarm", true, true, 0.1f},
                                           WayBackCase{"old spot", false, false, 1.0f},
                                           WayBackCase{"old spot, alarm", true, false, 0.2f}));

// A pause before a walk: an officer ordered across room a holds where he stands ("Delaying") for
// the pause, 0.5 s or 0.1 s with the alarm up, or until the later time given, then walks on.
struct PauseCase {
    const char* name;
    bool alarm;
    float untilAfter;
    float pause;
};
class AIMovementPauseTest : public AIMovementTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(AIMovementPauseTest, AnOfficerHeldBeforeHisWalkStandsStillForThePauseThenWalksOn)
{
    const PauseCase& k = GetParam();
    Start(false, {AIOfficerAt(8, 60, 160)});
    AICharacter& o = ai->mOfficers[8];
    ai->mAlarm = k.alarm ? 1 : 0;
    ASSERT_TRUE(Order(o, At(200, 36, 160)));
    const float start = Now();
    const AIPoint here = o.mPosition;
    o.DelayInPlace(start + k.untilAfter, 1);
    EXPECT_EQ(Status(o), "Delaying");
    while (Now() < start + k.pause - 0.06f) {
        Frame({&o});
        ASSERT_EQ(Status(o), "Delaying") << Now() - start;
        ASSERT_LE(AIDistanceSq(o.mPosition, here), 4) << Now() - start;
    }
    for (int i = 0; i < 40; ++i)
        Frame({&o});
    EXPECT_EQ(Status(o), "Moving");
    EXPECT_GT(AIDistanceSq(o.mPosition, here), 24 * 24) << "walked on";
}

INSTANTIATE_TEST_SUITE_P(Cases, AIMovementPauseTest,
                         ::testing::Values(PauseCase{"the clock", false, 0.0f, 0.5f},
                                           PauseCase{"the clock, alarm", true, 0.0f, 0.1f},
                                           PauseCase{"a later time", false, 1.0f, 1.0f}));

// A civilian 10 units from the shut door walks toward the far side of the doorway: a generic
// use opens the door and it waits, longer when the door swings toward it and less when it runs.
// The door is reached anywhere along its leaf, not only beside its hinge (z 88).
struct DoorCase {
    const char* name;
    float fromX, toX, z;
    int run;
    const char* status;
    float wait;
};
class AIMovementDoorTest : public AIMovementTest, public ::testing::WithParamInterface<DoorCase> {};

TEST_P(AIMovementDoorTest, AShutDoorAheadIsOpenedAndWaitedFor)
{
    const DoorCase& k = GetParam();
    Start(true, {CivilianAt(k.fromX, k.z)});
    AICharacter& c = Civilian(0);
    auto* d = static_cast<door*>(FindEntity("door", "shut"));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->mState.Get(), door::kDoorState_Closed);
    c.mMovement.mOrderRun = uint8_t(k.run);
    WalkStraight(c, At(k.toX, 36, k.z + 10.0f));
    ASSERT_EQ(c.mMovement.mState.mState, AIMovement::kMove_Walking);
    const float now = Now();
    c.StepMovement(now);
    EXPECT_EQ(Status(c), k.status);
    EXPECT_EQ(c.mMovement.mState.mState, AIMovement::kMove_Waiting);
    EXPECT_FLOAT_EQ(c.mMovement.mState.mUntil, now + k.wait);
    EXPECT_EQ(c.mDoorWait.mState, AIWaitState::kState_WaitingForNotice);
    for (int i = 0; i < 60 && d->mState.Get() == door::kDoorState_Closed; ++i)
        Frame({&c});
    EXPECT_NE(d->mState.Get(), door::kDoorState_Closed) << "the use opened it";
    for (const auto& [serial, count] : mAnswers)
        EXPECT_EQ(count, 1) << "notice " << serial;
}

INSTANTIATE_TEST_SUITE_P(Cases, AIMovementDoorTest,
                         ::testing::Values(DoorCase{"away, walking", 232, 268, 100, 0, "Opening Away Door", 1.0f},
                                           DoorCase{"away, running", 232, 268, 100, 1, "Opening Away Door", 0.5f},
                                           DoorCase{"toward, walking", 256, 220, 100, 0, "Opening Towards Door", 2.0f},
                                           DoorCase{"toward, running", 256, 220, 100, 1, "Opening Towards Door", 1.0f},
                                           DoorCase{"away, mid-leaf", 232, 268, 120, 0, "Opening Away Door", 1.0f},
                                           DoorCase{"toward, by the free edge", 256, 220, 140, 0,
                                                    "Opening Towards Door", 2.0f}));

// A walker that makes no progress for longer than DelayedTime takes a waypoint 12 units away as
// reached and plans again around its own spot from 14 units.
class AIMovementStuckTest : public AIMovementTest, public ::testing::WithParamInterface<int> {};

TEST_P(AIMovementStuckTest, AStuckWalkerTakesANearWaypointAndPlansAgainFromAFarOne)
{
    const int offset = GetParam();
    const bool reached = offset < 13;
    Start(false, {CivilianAt(60, 160)});
    AICharacter& c = Civilian(0);
    const AIPoint waypoint = At(200, 36, 160);
    WalkStraight(c, waypoint);
    c.mPosition = AIPoint(waypoint.x - offset, waypoint.y, waypoint.z);
    const float now = Now() + gAIParams.mDelayedTime + 0.3f;
    c.StepMovement(now);
    const AINavigator& nav = c.mMovement.mNavigator;
    if (reached) {
        EXPECT_EQ(c.mMovement.mState.mState, AIMovement::kMove_Ready);
        EXPECT_EQ(nav.mMode, AINavigator::kMode_WalkGoal) << "the route stays";
        return;
    }
    EXPECT_NE(nav.mMode, AINavigator::kMode_WalkGoal) << "the old route is gone";
    ASSERT_EQ(nav.mCandidates.mCount, 1);
    EXPECT_TRUE(nav.mCandidates.mEntries[0].mPoint.IsSame(c.mPosition));
    EXPECT_FLOAT_EQ(c.mMovement.mState.mSince, now);
}

INSTANTIATE_TEST_SUITE_P(Cases, AIMovementStuckTest, ::testing::Values(12, 14));

// Malformed: a record without a cell, a map that kept no cell, and a route of one waypoint.
TEST_F(AIMovementTest, ARecordWithoutACellAsksCellZeroOnlyWhileTheMapHasOne)
{
    Start(false, {CivilianAt(60, 60)});
    AICharacter& c = Civilian(0);
    EXPECT_FALSE(c.RoomHasExits()) << "a's one way out is not two";
    c.mCell = -1;
    EXPECT_TRUE(c.RoomHasExits()) << "cell 0 with one way out";
    const int16_t cells = ai->mMap.mCellCount;
    ai->mMap.mCellCount = 0;
    EXPECT_FALSE(c.RoomHasExits());
    ai->mMap.mCellCount = cells;
}

TEST_F(AIMovementTest, ARouteOfOneWaypointEndsTheWalk)
{
    Start(false, {CivilianAt(60, 60)});
    AICharacter& c = Civilian(0);
    AINavigator& nav = c.mMovement.mNavigator;
    nav.Clear();
    nav.GoalPath().Append(At(100, 36, 60), 0, 0);
    nav.mMode = AINavigator::kMode_WalkGoal;
    c.mMovement.mState.Start(Now());
    AIPoint lead;
    c.GetLeadPoint(&lead);
    EXPECT_TRUE(lead.IsValid());
    EXPECT_FALSE(c.mMovement.IsSettlingNear(c.mPosition, 0));
    c.UpdateMovement(Now(), 0);
    EXPECT_EQ(nav.mMode, AINavigator::kMode_Idle);
    EXPECT_EQ(c.mMovement.mState.mState, AIMovement::kMove_Idle);
    EXPECT_FALSE(c.mMovement.IsFollowingPath());
    AIPoint current;
    EXPECT_FALSE(c.mMovement.GetCurrentPoint(&current));
}

}  // namespace
