/*
 * Turns a move order into a walk along a route. Plan stores the order's styles and starts the
 * navigator's search, NextWaypoint decides when the next point is due, and IssueGoal passes a
 * target to the Char's move goal. The three share mState: Plan makes it ready, IssueGoal sets it
 * walking or idle, and NextWaypoint reads it. A true result from NextWaypoint should be followed
 * by IssueGoal, because a state left ready makes the next call step past another waypoint.
 */
#include "ai/AIMovement.h"

#include "ai/AICharacter.h"
#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "characters/Char.h"
#include "objects/NotifyProperty.h"

namespace {

int64_t Square(int64_t v) { return v * v; }

// The speed code with the hurry rule: characters far from the player's officer speed up, an
// officer only when its goal brings it back toward the player.
int HurriedSpeed(AICharacter& c, const AIPoint& position, const AIPoint& goal, int speed)
{
    if (!gAIEntity)
        return speed;
    const AIPoint leader = gAIEntity->OfficerPosition(0);
    if (!leader.IsValid() || !goal.IsValid())
        return speed;
    const int64_t range = gAIParams.mMaxFollowRange;
    const int64_t half = range / 2;
    bool hurry = false;
    // With a follow range of 1000, a fleeing character 600 from the leader hurries if its goal is
    // 700 from him, but not if it is 400. An officer must be over 1000 away, with a goal more than
    // 500 from itself and within 1000 of the leader.
    if (!c.IsOfficer()) {
        hurry = (c.IsFleeing() || c.IsMovingToCover() || c.mEngaged) &&
                AIDistanceSq(position, leader) > Square(half) && AIDistanceSq(goal, leader) > Square(half);
    } else {
        hurry = AIDistanceSq(position, leader) > Square(range) && AIDistanceSq(goal, position) > Square(half) &&
                AIDistanceSq(goal, leader) <= Square(range);
    }
    if (!hurry)
        return speed;
    // One step up: walking (0) becomes 1 and running (1) becomes 2.
    return speed == 1 ? 2 : 1;
}

}  // namespace

bool AIMovement::IsWithinMinMove(const AIPoint& a, const AIPoint& b)
{
    // At the distance itself too: the tuning distance is truncated to whole AI units.
    return AILevelWeightedDistanceSq(a, b) <= Square(gAIParams.mMinMoveDistance);
}

bool AIMovement::Plan(const AIPoint& start, const AIPoint& goal, float now, const AIPoint& threat1,
                      const AIPoint& threat2, uint8_t crouch, uint8_t run, const AIPositionList* candidates,
                      uint8_t nodeFlag)
{
    // Stored before the check for the same request, so a repeated order can change crouch or run
    // without a new route.
    mOrderCrouch = crouch;
    mOrderRun = run;
    if (mNavigator.mMode != AINavigator::kMode_Idle &&
        mNavigator.IsSameRequest(start, goal, threat1, threat2, candidates))
        return true;
    AIPoint routeStart = start;
    if (mNavigator.mMode == AINavigator::kMode_WalkNodes) {
        AIPoint current;
        const int64_t near = 2 * int64_t(gAIParams.mCharacterProximity);
        // The current waypoint must be read before Clear() below drops the old route.
        if (mNavigator.GetCurrentPoint(&current) && current.IsValid() &&
            AILevelWeightedDistanceSq(start, current) <= Square(near))
            routeStart = current;
    }
    mNavigator.Clear();
    if (!goal.IsValid())
        return false;
    // Started even for a goal too near to need a route; NextWaypoint then finds no current point
    // and sets the state to idle.
    mState.Start(now);
    if (IsWithinMinMove(start, goal))
        return true;
    // True means the search was started; the route itself may still be pending, which IsSearching
    // tells.
    return mNavigator.FindPath(routeStart, goal, threat1, threat2, candidates, nodeFlag);
}

bool AIMovement::NextWaypoint(float now, const AIPoint& position, AIPoint* current, AIPoint* next)
{
    current->Clear();
    if (!mNavigator.GetCurrentPoint(current) || !current->IsValid()) {
        mState.mState = kMove_Idle;
        return false;
    }
    const int64_t minMove = Square(gAIParams.mMinMoveDistance);
    switch (mState.mState) {
    // A ready route goes straight to the loop, which steps past its first point before it measures
    // anything.
    case kMove_Ready: break;
    case kMove_Walking:
        if (AILevelWeightedDistanceSq(position, *current) < minMove)
            break;
        return false;
    case kMove_Waiting:
        if (now <= mState.mUntil)
            return false;
        // After a wait the same waypoint is handed out again without advancing, since it may not
        // have been reached.
        mState.Start(now);
        mNavigator.GetCurrentPoint(current);
        next->Clear();
        mNavigator.NextPoint(next);
        return true;
    default: return false;
    }
    // Skips waypoints already within reach: with a minimum move of 30, points at 10 and 25 are
    // passed and one at 40 is taken. Running out of points ends the walk.
    do {
        mNavigator.Advance();
        current->Clear();
        if (!mNavigator.GetCurrentPoint(current) || !current->IsValid()) {
            mState.mState = kMove_Idle;
            return false;
        }
    } while (AILevelWeightedDistanceSq(position, *current) < minMove);
    next->Clear();
    mNavigator.NextPoint(next);
    return true;
}

void AIMovement::IssueGoal(AICharacter& c, const AIPoint& target, const AIPoint* look, float now, int withNotice,
                           int stopAtTarget, int idle, int forced)
{
    if (!target.IsValid() || !c.mChar)
        return;
    Char& ch = *c.mChar;
    const Vector3 origin = ch.mPos.Get();
    AIPoint position;
    position.FromWorld(origin.x, origin.y, origin.z);
    const AIPoint& goal = mNavigator.mGoal;
    // Without a goal the distance counts as endless, so the character neither crouches nor leans.
    const int64_t g2 = goal.IsValid() ? AIDistanceSq(goal, position) : INT64_MAX;
    const int64_t lean2 = Square(gAIParams.mLeanDistance);

    const int speed = HurriedSpeed(c, position, goal, mOrderRun ? 1 : 0);
    const int crouchAtGoal = (mOrderCrouch == 1 && stopAtTarget == 1 && g2 < lean2) ? 1 : 0;

    AIPoint facing;
    if (forced) {
        // A forced goal keeps the last facing and ignores the look point.
        facing = mLastFacing;
    } else if (look && look->IsValid()) {
        facing = *look;
        // An officer who knows of no suspect looks ahead along the route while the look point is
        // out of sight. mLastFacing still stores the look point itself, so a later forced goal
        // turns to that.
        if (c.IsOfficer() && c.mPerception.CountOfClass(AICharacter::kClass_Suspect, false) == 0) {
            AIPoint ahead;
            mNavigator.PeekAhead(&ahead, gAIParams.mClearingDistance);
            if (ahead.IsValid() && !c.CanSeeTarget(*look, 1, 0, 0, 1))
                facing = ahead;
        }
        mLastFacing.Assign(*look);
    }
    const bool hasFacing = facing.IsValid();
    const Vector3 facingWorld = hasFacing ? facing.ToWorldPoint() : Vector3{};
    const int lean = g2 > lean2 ? 0 : mLeanSide;

    int alert = 0;
    // The 144 is a squared distance, so within 12 units of the goal the alert stays off. Farther
    // out under alarm, it is set near a doorway or without a clear line to the look point.
    if (gAIEntity && gAIEntity->mAlarm && g2 > 144) {
        const bool sight = hasFacing && look && look->IsValid() && AI_Entity::LineOfSight(position, *look, 1);
        if (gAIEntity->mMap.IsNearDoorwayWaypoint(position) || !hasFacing || !sight)
            alert = 1;
    }

    const Vector3 targetWorld = target.ToWorldPoint();
    if (withNotice) {
        NotifyProperty notice(gAIEntity, &ch);
        mState.WaitForNotice(now, notice.mSerial);
        mGoalIssued = 1;
        ch.mMoveGoal.Set(targetWorld, speed, crouchAtGoal, hasFacing ? &facingWorld : nullptr, c.GetGoalFlag() ? 1 : 0,
                         &notice, lean, alert);
        return;
    }
    if (idle) {
        mState.mState = kMove_Idle;
    } else {
        mState.mState = kMove_Walking;
        mState.mSince = now;
    }
    // Clears what an earlier notice or timed wait left in the state.
    mState.mNoticeId = 0;
    mState.mUntil = 0.0f;
    ch.mMoveGoal.Set(targetWorld, speed, crouchAtGoal, hasFacing ? &facingWorld : nullptr, 1, nullptr, lean, 0);
}

bool AIMovement::IsSettlingNear(const AIPoint& p, int flag) const
{
    // A character stopped for a door or waiting counts as settling, wherever p is.
    if (!IsWalkingPath() || mState.mState == kMove_Stopped || mState.mState == kMove_Waiting)
        return true;
    AIPoint current;
    mNavigator.GetCurrentPoint(&current);
    if (flag == 0 && AILevelWeightedDistanceSq(current, p) > 576)
        return false;
    if (mNavigator.mMode != AINavigator::kMode_WalkGoal)
        return false;
    if (!mNavigator.mGoal.IsValid())
        return true;
    return current.IsSame(mNavigator.mGoal);
}

void AIMovement::SetLeanSide(int side)
{
    if (side < -2 || side > 2)
        return;
    // Sides 1 and 2 give the same lean, as do -1 and -2.
    mLeanSide = side < 0 ? kLean_Left : side > 0 ? kLean_Right : kLean_None;
}

bool AIMovement::IsWalkingPath() const
{
    // Relies on the walking modes having consecutive values; a mode added between them would count
    // as walking too.
    return mNavigator.mMode >= AINavigator::kMode_WalkStart && mNavigator.mMode <= AINavigator::kMode_WalkGoal;
}

bool AIMovement::IsSearching() const
{
    return mNavigator.mMode >= AINavigator::kMode_SearchStart && mNavigator.mMode <= AINavigator::kMode_SearchGoal;
}

bool AIMovement::IsFollowingPath() const
{
    return IsWalkingPath() && mState.mState != kMove_Stopped && mState.mState != kMove_Waiting;
}

bool AIMovement::GetCurrentPoint(AIPoint* out) const
{
    if (IsSearching())
        return false;
    return mNavigator.GetCurrentPoint(out);
}
