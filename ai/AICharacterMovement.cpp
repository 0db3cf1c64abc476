/*
 * Moves a character along its route and deals with what gets in the way: doors, other characters
 * and getting stuck. UpdateMovement refreshes position and cell, then hands a mobile record to
 * StepRoute, which sends the next waypoint, carries out a pending re-order, takes a timed walking
 * step, or stands and faces. New routes are planned through SetMoveOrder, while the waits live in
 * mMovement.mState and mDoorWait. A step aside spans several updates, so its way back is kept in
 * mReorderPending, mOrderTarget and mDelayBase. SetMoveOrder clears the re-order flags, so code
 * that wants one set must do so after that call.
 */
#include <cmath>

#include "ai/AICharacter.h"
#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AIPositionList.h"
#include "ai/navigation/CubeCell.h"
#include "characters/Char.h"
#include "engine/Geometry.h"
#include "engine/MathUtils.h"
#include "entities/Door.h"
#include "objects/EntityHandleProperty.h"
#include "objects/NotifyProperty.h"

namespace {

int64_t Square(int64_t v) { return v * v; }

// The square of the truncated distance whose square is d2.
int64_t TruncatedSquare(int64_t d2) { return Square(int64_t(std::sqrt(double(d2)))); }

// How often a step of the walk may look around, and how long a character waits for one that
// walks away from it.
constexpr float kStepInterval = 0.2f;
constexpr float kMakeWayWait = 0.2f;
// The pause before a walk, shorter while the alarm is up.
constexpr float kPauseBeforeWalk = 0.5f;
constexpr float kAlarmPauseBeforeWalk = 0.1f;
// The lead point lies this far ahead; a waypoint nearer than kLeadReach is the lead itself.
constexpr int kLeadDistance = 6;
constexpr int64_t kLeadReach = 8;
// The door probe's length, and how near a door must be for the walk to deal with it.
constexpr int kDoorProbe = 24;
// A squared distance: the nearest point of the leaf must be less than 16 units away horizontally.
constexpr int64_t kDoorNear2 = 256;
// Within this of the waypoint a stuck character counts it as reached.
constexpr int64_t kStuckReach2 = 169;
// The gap kept before a door that swings open.
constexpr int kDoorSwingGap = 12;
constexpr int kDoorUseStrength = 5;
constexpr float kCloseDoorWait = 1.0f;
// One draw in this many closes the door; a fleeing character closes it without a draw.
constexpr int kChancesToCloseDoor = 3;
// A gunshot is remembered as one this much below ShootRegularAmmo.
constexpr int kGunshotMargin = 50;

// A handle with zero magic counts as empty and gives null without being resolved, so callers test
// the result before they touch the door.
door* DoorOf(const EntityHandle& handle)
{
    return handle.mMagic ? AsDoor(handle.ResolveServer()) : nullptr;
}

AIPoint AIPointOf(const Vector3& w)
{
    AIPoint p;
    p.FromWorld(w.x, w.y, w.z);
    return p;
}

// The point of the shut leaf nearest to the point, in AI units: a walker that reaches any part
// of a wide door reaches the door, not only one that passes near its hinge.
AIPoint NearestLeafPoint(const door& d, const AIPoint& from)
{
    // The leaf is taken as the segment from the origin along mDir for mLength. The nearest point
    // is found in world space and converted to AI units only at the end.
    const Vector3 hinge = d.mOrigin.Get();
    Vector3 nearest;
    ClosestPointOnSegment(nearest, from.ToWorldPoint(), hinge, Plus(hinge, Scaled(d.mDir.Get(), d.mLength.Get())));
    return AIPointOf(nearest);
}

// Officer indices 0 to 7 are the players'; the lower bound keeps out an unbound record, whose
// index is -1.
bool IsPlayersOfficer(const AICharacter& c) { return c.IsOfficer() && c.mIndex >= 0 && c.mIndex < 8; }

// Compares the strength as it was stored, not as faded by now; age is judged apart, through
// mStressDelay. If mShootRegularAmmo were 200, a stored strength of 150 would still count and 149
// would not.
bool HeardGunshot(const AICharacter& c, float now)
{
    return c.mHasSound && c.mSoundKind == gAIParams.mShootRegularAmmo && c.mSoundTime + gAIParams.mStressDelay > now &&
           c.mSoundStrength >= gAIParams.mShootRegularAmmo - kGunshotMargin;
}

}  // namespace

bool AICharacter::SetMoveOrder(const AIPoint& target, float now, const AIPoint* look, const AIPoint& threat1,
                               const AIPoint& threat2, int crouch, int run, const AIPositionList* candidates)
{
    // The look point may be the record's own: copy it before the record changes.
    const AIPoint lookPoint = look ? *look : AIPoint();
    // Target and threats are copied as well, since a caller may pass points that belong to this
    // record and change while the order is set up.
    const AIPoint targetPoint = target;
    const AIPoint t1 = threat1;
    const AIPoint t2 = threat2;
    SetLookPoint(lookPoint);
    mReorderPending = 0;
    mReorderForced = 0;
    // An order to another place makes the next stand send a full standing goal again. An order to
    // the present spot keeps the flag, so StandAndFace does not repeat that goal.
    if (!mPosition.IsSameLoose(targetPoint))
        mFacingSent = 0;
    AIPoint start = mPosition;
    if (gAIEntity && mPosition.IsValid())
        gAIEntity->mMap.FindCube(mPosition, start);
    // On failure the look point has already been replaced and the re-order flags cleared; a caller
    // that wants the old route back must have kept a copy, as MoveAround does.
    if (!mMovement.Plan(start, targetPoint, now, t1, t2, uint8_t(crouch), uint8_t(run), candidates,
                        IsOfficer() ? 1 : 0)) {
        SetMoveStatus(AIMovement::kStatus_NoPath);
        return false;
    }
    SetMoveStatus(AIMovement::IsWithinMinMove(start, targetPoint) ? AIMovement::kStatus_NoMove
                                                                  : AIMovement::kStatus_NewOrder);
    return true;
}

void AICharacter::StopMoving(float now, int direct)
{
    const AIPoint here = mPosition;
    if (direct == 0) {
        const AIPoint t1 = mMovement.mNavigator.mThreat1;
        const AIPoint t2 = mMovement.mNavigator.mThreat2;
        SetMoveOrder(here, now, GetLookPoint(), t1, t2, mMovement.mOrderCrouch, mMovement.mOrderRun, nullptr);
        return;
    }
    // Makes no plan and leaves the re-order flags as they are, so HoldUntil can stop the character
    // here without giving up its order.
    mMovement.IssueGoal(*this, here, GetLookPoint(), now, 0, 1, 1, 0);
}

void AICharacter::DelayInPlace(float until, int force)
{
    if (!gAIEntity)
        return;
    // Callers pass the clock itself for a pause before a walk: that pause takes its usual length.
    const float clock = gAIEntity->mClock;
    // With the clock at 10.0, an `until` of 12.0 holds to 12.0, while an `until` of 10.0 or less
    // holds to 10.5, or to 10.1 during the alarm.
    const float t = until > clock ? until : clock + (gAIEntity->mAlarm ? kAlarmPauseBeforeWalk : kPauseBeforeWalk);
    if (!force && gAIEntity->mMap.IsNearDoorwayWaypoint(mPosition))
        return;
    HoldUntil(t);
}

void AICharacter::UpdateMovement(float now, int stop)
{
    if (mMovement.IsSearching() || !gAIEntity || !mChar)
        return;
    // Comes before the activity and posture test, so a character that is down or complying still
    // gets its condition upkeep. While a path search runs, the early return above skips this too.
    UpdateCondition(now);
    if (!mActive || Posture() != kPosture_Standing)
        return;
    AI_Entity& ai = *gAIEntity;

    mPosition = AIPointOf(mChar->mPos.Get());
    // mProgressPoint is the last spot that counted as progress. When the cell changes it is stored
    // as mCellChangePoint, a place from before the crossing, and StepRoute measures from there how
    // far the character has come since.
    if (!mPosition.IsSameLoose(mProgressPoint)) {
        const int16_t cell = ai.mMap.CellOfPoint(mPosition);
        if (cell != mCell) {
            mPreviousCell = mCell;
            mCell = cell;
            mCellChangePoint = mProgressPoint;
        }
        // Only a move of more than 2 units (4 squared) renews mSince and the progress point.
        // Smaller moves leave the point alone, so they add up until together they pass the limit,
        // and jostling on the spot does not count as progress.
        if (AIDistanceSq(mPosition, mProgressPoint) > 4) {
            mMovement.mState.mSince = now;
            mProgressPoint = mPosition;
        }
        // The loudness follows the alarm, not the run style of the order.
        ai.PostStimulus(mPosition, this, mClass, ai.mAlarm ? gAIParams.mRun : gAIParams.mWalk, IsOfficer() ? 1 : 0);
    }
    // The trail moves on once the character is 24 units (576 squared) from mRecentPoint. The new
    // entry is the progress point, which the block above has just kept close to the position.
    if (AIDistanceSq(mPosition, mRecentPoint) >= 576) {
        mPreviousRecentPoint = mRecentPoint;
        mRecentPoint = mProgressPoint;
    }

    // An immobile character has no route: its goal is pinned to where it stands, and its lean is
    // read back from the Char, with values other than 1 and 2 taken as no lean.
    if (!mMobile) {
        mMovement.mNavigator.mGoal.Assign(mPosition);
        const int lean = mChar->GetLeanSide();
        mMovement.mLeanSide = lean == 1 || lean == 2 ? lean : AIMovement::kLean_None;
    } else {
        StepRoute(now, stop);
    }

    // Must come after StepRoute, which turns a stopped door wait into a running one when the
    // character stands; that wait then ends in this same update, and a movement that was stopped
    // starts again.
    if (mDoorWait.mState == AIWaitState::kState_Running || mDoorWait.ResumeIfDue(now)) {
        mDoorWait.mState = AIWaitState::kState_Idle;
        mDoorWait.mSince = now;
        if (mMovement.mState.mState == AIMovement::kMove_Stopped)
            mMovement.mState.Start(now);
    }
}

// At most one of the branches after the door check acts in a call: a new waypoint wins over a
// pending re-order, that over the walking step, and that over standing. The last two share
// mLastStepTime, so together they run no more often than kStepInterval allows.
void AICharacter::StepRoute(float now, int stop)
{
    AIMovement& m = mMovement;
    if (mCell != mPreviousCell && !IsOfficer() && !HeardGunshot(*this, now) && GetEnemyCount(false) == 0 &&
        !IsHunting()) {
        // The character must be clear of the doorway but not yet far from it: with a clearance of
        // 20, more than 20 and less than 40 units from the crossing. Setting mPreviousCell equal
        // to mCell afterwards ends the check until the next cell change, whether the door was
        // closed or not.
        const int64_t d2 = AIDistanceSq(mPosition, mCellChangePoint);
        const int64_t clearance = gAIParams.mCharacterClearance;
        if (d2 > Square(clearance) && d2 < Square(2 * clearance)) {
            // One draw per cell change.
            if (IsFleeing() || NextRandom() % kChancesToCloseDoor == 0)
                CloseDoorBehind(now);
            mPreviousCell = mCell;
        }
    }

    AIPoint current;
    AIPoint next;
    if (m.NextWaypoint(now, mPosition, &current, &next)) {
        // The caller's wish holds for waypoints in mid-route. A stop is forced where the walk ends
        // or changes: the path is no longer followed, a re-order is waiting, or the point is
        // itself the goal of a direct walk.
        int stopFlag = stop;
        if (!m.IsFollowingPath() || mReorderPending ||
            (m.mNavigator.mMode == AINavigator::kMode_WalkGoal && current.IsSame(m.mNavigator.mGoal)))
            stopFlag = 1;
        m.IssueGoal(*this, current, GetLookPoint(), now, 1, stopFlag, 0, mReorderPending || mReorderForced);
        mFacingSent = 0;
        SetMoveStatus(AIMovement::kStatus_Moving);
        return;
    }
    if (!m.IsFollowingPath() && mReorderPending) {
        Reorder(now);
        return;
    }
    if (m.mState.mState == AIMovement::kMove_Walking && now - mLastStepTime > kStepInterval) {
        mLastStepTime = now;
        KeepGoalStyle(now);
        StepMovement(now);
        return;
    }
    if (now - mLastStepTime > kStepInterval && !m.IsWalkingPath()) {
        mLastStepTime = now;
        mReorderPending = 0;
        mReorderForced = 0;
        StandAndFace(now);
        if (mDoorWait.mState == AIWaitState::kState_Stopped)
            mDoorWait.mState = AIWaitState::kState_Running;
    }
}

// Goes back to the goal or spot StepAside saved, with the styles and threats of the present order.
// It relies on UpdateMovement having tested gAIEntity. With no alarm and no search running, the
// character first stands for mDelayBase: at 20.0 with a base of 0.5 it holds until 20.5.
void AICharacter::Reorder(float now)
{
    AIMovement& m = mMovement;
    const AIPoint target = mOrderTarget;
    const AIPoint t1 = m.mNavigator.mThreat1;
    const AIPoint t2 = m.mNavigator.mThreat2;
    SetMoveOrder(target, now, GetLookPoint(), t1, t2, m.mOrderCrouch, m.mOrderRun, nullptr);
    mReorderPending = 0;
    if (gAIEntity->mAlarm || m.IsSearching())
        return;
    const float t = now + mDelayBase;
    if (t == gAIEntity->mClock)
        return;
    HoldUntil(t);
}

// With a route in progress, the present spot goes in as a detour, so the walk can resume from
// here. WaitUntil has to follow StopMoving, whose standing goal leaves the movement idle and would
// otherwise undo the wait.
void AICharacter::HoldUntil(float t)
{
    if (mMovement.mNavigator.mMode != AINavigator::kMode_Idle)
        mMovement.mNavigator.InsertDetour(mPosition);
    StopMoving(t, 1);
    mMovement.mState.WaitUntil(t);
    SetMoveStatus(AIMovement::kStatus_Delaying);
}

void AICharacter::KeepGoalStyle(float now)
{
    AIMovement& m = mMovement;
    Char& c = *mChar;
    const AIPoint* look = GetLookPoint();
    if (look && look->IsValid() && !look->IsSame(m.mLastFacing))
        c.AimAtPoint(look->ToWorldPoint());
    const int charLean = c.GetLeanSide();
    // A lean that was not ordered is corrected at any distance. A missing lean or crouch matters
    // only within mLeanDistance of the goal, so on the long part of the walk the Char may move
    // upright. Crouching is judged by the view offset matching the Char's crouch offset.
    bool reissue = m.mLeanSide == AIMovement::kLean_None && charLean != 0;
    const AIPoint& goal = m.mNavigator.mGoal;
    if (!reissue && goal.IsValid() && AIDistanceSq(mPosition, goal) < Square(gAIParams.mLeanDistance)) {
        const bool crouchDiffers = m.mOrderCrouch && c.mViewOffset.Get().y != c.mCrouchOffset.Get();
        reissue = (m.mLeanSide != AIMovement::kLean_None && charLean == 0) || crouchDiffers;
    }
    if (!reissue)
        return;
    AIPoint current;
    if (m.GetCurrentPoint(&current) && current.IsValid())
        m.IssueGoal(*this, current, look, now, 1, 1, 0, mReorderPending || mReorderForced);
}

// The first call after a walk sends a complete standing goal and sets mFacingSent. Later calls
// touch the Char only when the look point differs from the last one sent, and then set its move
// goal directly, with no facing if the look point is invalid.
void AICharacter::StandAndFace(float now)
{
    AIMovement& m = mMovement;
    if (GetOutOfTheWay(now) || m.mState.mState == AIMovement::kMove_Stopped ||
        m.mState.mState == AIMovement::kMove_Waiting)
        return;
    const AIPoint* look = GetLookPoint();
    if (!mFacingSent) {
        m.IssueGoal(*this, mPosition, look, now, 0, 1, 1, 0);
        mFacingSent = 1;
        return;
    }
    if (!look || look->IsSame(m.mLastFacing))
        return;
    m.mLastFacing.Assign(*look);
    const Vector3 facing = look->ToWorldPoint();
    mChar->mMoveGoal.Set(mChar->mPos.Get(), 0, m.mOrderCrouch ? 1 : 0, look->IsValid() ? &facing : nullptr, 0,
                         nullptr, m.mLeanSide, 0);
}

// Handles a near door first, then a character in the way, then being stuck; a door or a blocker
// that ends the step leaves the stuck rule for a later one.
void AICharacter::StepMovement(float now)
{
    AI_Entity& ai = *gAIEntity;
    AIMovement& m = mMovement;
    AIPoint current;
    m.GetCurrentPoint(&current);

    EntityHandle doorHandle;
    if (FindDoorAhead(&doorHandle, 1)) {
        door* d = DoorOf(doorHandle);
        const AIPoint doorPoint = d ? NearestLeafPoint(*d, mPosition) : AIPoint();
        const int64_t d2 = AIHorizontalDistanceSq(mPosition, doorPoint);
        if (d && d2 < kDoorNear2) {
            // Distances are compared after dropping the fraction: a d2 of 200 is 14.14 units, cut
            // to 14, giving 196. The waypoint must be nearer than that and the last one; the route
            // then ends on this side of the door, so the character stops here and leaves it shut.
            const int64_t r2 = TruncatedSquare(d2);
            AIPoint next;
            m.mNavigator.NextPoint(&next);
            if (AIHorizontalDistanceSq(mPosition, current) < r2 && !next.IsValid()) {
                const AIPoint here = mPosition;
                const AIPoint t1 = m.mNavigator.mThreat1;
                const AIPoint t2 = m.mNavigator.mThreat2;
                SetMoveOrder(here, now, GetLookPoint(), t1, t2, m.mOrderCrouch, m.mOrderRun, nullptr);
                return;
            }
            // The probe may hit a door that is merely close to the route. It is opened only if the
            // same door, by index and magic, lies between the character and its waypoint.
            EntityHandle between;
            if (AIPoint::FindDoorBetween(mPosition, current, &between, 0) && between.mIndex == doorHandle.mIndex &&
                between.mMagic == doorHandle.mMagic) {
                // An officer at a locked door is refused by OpenDoor; the door is unlocked here
                // and the step ends, so a later step can open it.
                if (!OpenDoor(doorHandle, now))
                    d->Unlock();
                return;
            }
        }
    }

    // Walkers look for a blocker at the clearance less 4, idle characters in GetOutOfTheWay at the
    // clearance plus 4. With a clearance of 20 that is 16 against 24, so one that stands gives way
    // before the walker counts as blocked.
    if (AICharacter* other = FindBlocker(gAIParams.mCharacterClearance - 4)) {
        if (MakeWayFor(*other, now))
            return;
    }

    if (m.mState.IsOverdue(now)) {
        if (AILevelWeightedDistanceSq(mPosition, current) < kStuckReach2) {
            m.mState.Start(now);
            return;
        }
        // The goal is copied before Clear empties the navigator. The character's own position goes
        // on the avoid list, so that the new plan leads away from where it is stuck, and mSince is
        // reset to give the new route its full time.
        const AIPoint goal = m.mNavigator.mGoal;
        const AIPoint t1 = m.mNavigator.mThreat1;
        const AIPoint t2 = m.mNavigator.mThreat2;
        AIPositionList avoid(AINavigator::kCandidateCapacity);
        AIPoint here = mPosition;
        avoid.AddAround(here, 0.0, 1);
        m.mNavigator.Clear();
        AIPoint start = mPosition;
        ai.mMap.FindCube(mPosition, start);
        m.Plan(start, goal, now, t1, t2, m.mOrderCrouch, m.mOrderRun, &avoid, IsOfficer() ? 1 : 0);
        m.mState.mSince = now;
    }
}

// Tries the mildest remedy first: wait for one that is leaving, route around it, step aside for a
// player's officer, and only then have one of the two move over. A false answer lets StepMovement
// go on to its stuck rule.
bool AICharacter::MakeWayFor(AICharacter& other, float now)
{
    AI_Entity& ai = *gAIEntity;
    if ((mClass == kClass_Suspect && other.IsOfficer()) || (mClass == kClass_Hostage && other.mClass != kClass_Hostage))
        mReactNow = 1;
    if (!IsOfficer() && other.mChar && mSpeech.MaySpeak(now, AISpeechTimer::kFrequency_Average)) {
        const int type = other.mChar->mCharType.Get();
        if (type == Char::kCharType_Suspect && !other.IsPoliceSide())
            Say(now, "SUSPECT", 0);
        else if (type == Char::kCharType_Hostage)
            Say(now, "HOSTAGE", 0);
    }
    // A character already on a forced detour walks on instead of waiting again. Near a doorway
    // waypoint the step ends without a hold, so nobody is parked in the passage.
    if (other.IsMovingAwayFrom(mPosition)) {
        if (mReorderForced)
            return false;
        const float t = now + kMakeWayWait;
        if (t != ai.mClock && !ai.mMap.IsNearDoorwayWaypoint(mPosition))
            HoldUntil(t);
        return true;
    }
    AIPoint otherLead;
    other.GetLeadPoint(&otherLead);
    if (MoveAround(otherLead, 8, now))
        return true;
    AIPoint otherTarget;
    other.GetBlockTarget(&otherTarget);
    const AIPoint otherPosition = other.mPosition;
    // A player's officer is not given orders here. This character steps aside only when the
    // officer's lead point is nearer to it than the officer is, which means the officer is coming
    // its way.
    if (IsPlayersOfficer(other)) {
        if (AIDistanceSq(mPosition, otherLead) < TruncatedSquare(AIDistanceSq(mPosition, otherPosition)))
            StepAside(otherPosition, otherTarget, now);
        return false;
    }
    // The other has already stepped aside and waits to go back, so it is this character's turn to
    // move.
    if (other.mReorderPending) {
        StepAside(otherPosition, otherTarget, now);
        return true;
    }
    AIPoint ownTarget;
    GetBlockTarget(&ownTarget);
    if (other.StepAside(mPosition, ownTarget, now))
        return true;
    // The other is idle and found no place to step to. It is sent to this character's spot while
    // this one moves out of the way, so the two can change places.
    if (!other.mMovement.IsWalkingPath() && !other.mMovement.IsSearching()) {
        AIMovement& om = other.mMovement;
        const AIPoint t1 = om.mNavigator.mThreat1;
        const AIPoint t2 = om.mNavigator.mThreat2;
        other.SetMoveOrder(mPosition, now, other.GetLookPoint(), t1, t2, om.mOrderCrouch, om.mOrderRun, nullptr);
        StepAside(otherPosition, otherTarget, now);
    }
    return false;
}

bool AICharacter::GetOutOfTheWay(float now)
{
    if (IsPlayersOfficer(*this) || !mChar)
        return false;
    // The door last used is tried first, the probe only when that handle gives none. The probe's
    // answer is ignored on purpose of the state test below, which looks for a door that is
    // swinging open.
    EntityHandle handle = mDoor;
    door* d = DoorOf(handle);
    if (!d) {
        FindDoorAhead(&handle, 0);
        d = DoorOf(handle);
    }
    const Vector3 here = mChar->mPos.Get();
    Vector3 stand;
    const int doorState = d ? d->mState.Get() : 0;
    if (d && (doorState == door::kDoorState_Opening || doorState == door::kDoorState_OpeningFast) &&
        d->GetSide(here, &stand) != 0) {
        const AIPoint doorPoint = AIPointOf(d->mOrigin.Get());
        // For a length of 48 the reach is 32: the character moves if it is within 44 units of the
        // hinge, the reach plus the gap of 12. The door is then treated like a walker going from
        // 12 units ahead to half the reach, 16, sideways, on the side given by its opening
        // direction.
        const int32_t reach = int32_t(std::lround(d->mLength.Get() / 1.5f));
        if (AILevelWeightedDistanceSq(mPosition, doorPoint) < Square(reach + kDoorSwingGap)) {
            AIPoint p;
            AIPoint::PointToward(mPosition, doorPoint, kDoorSwingGap, &p);
            AIHeading heading = AIHeading::FromPoints(mPosition, doorPoint, nullptr);
            if (d->GetOpenDirection(here) == 1)
                heading.mDirection.Subtract(2);
            else
                heading.mDirection.Add(2);
            AIPoint aside = p;
            aside.Move(heading, reach / 2);
            StepAside(p, aside, now);
            return true;
        }
    }
    AICharacter* blocker = FindBlocker(gAIParams.mCharacterClearance + 4);
    if (!blocker || !IsPlayersOfficer(*blocker))
        return false;
    AIPoint target;
    blocker->GetBlockTarget(&target);
    const AIPoint blockerPosition = blocker->mPosition;
    return StepAside(blockerPosition, target, now);
}

bool AICharacter::StepAside(const AIPoint& blockerPosition, const AIPoint& blockerTarget, float now)
{
    if (!gAIEntity)
        return false;
    AI_Entity& ai = *gAIEntity;
    AIMovement& m = mMovement;
    // Saved now because SetMoveOrder replaces the navigator's goal with the place aside, and the
    // way back is built from this one.
    const AIPoint goal = m.mNavigator.mGoal;
    AIPositionList standing(AINavigator::kCandidateCapacity);
    ai.CollectStandingCharacters(standing, this);
    AIPoint here = mPosition;
    AIPoint from = blockerPosition;
    AIPoint to = blockerTarget;
    AIPoint aside;
    if (!ai.mMap.FindStepAsidePosition(here, from, to, &aside, IsOfficer() ? 1 : 0, &standing) || !aside.IsValid())
        return false;
    if (m.IsSearching())
        m.mNavigator.Clear();
    // SetMoveOrder clears the flag, so it is read first. A second step aside then keeps the
    // original mOrderTarget instead of taking the first place aside as the goal.
    const uint8_t pending = mReorderPending;
    const AIPoint t1 = m.mNavigator.mThreat1;
    const AIPoint t2 = m.mNavigator.mThreat2;
    if (!SetMoveOrder(aside, now, GetLookPoint(), t1, t2, m.mOrderCrouch, m.mOrderRun, nullptr))
        return false;
    SetMoveStatus(AIMovement::kStatus_MovingAway);
    if (pending) {
        // The re-order already waiting stays.
        mReorderPending = 1;
        return true;
    }
    // With a goal, the character returns to it after 0.5 s, or 0.1 s during the alarm. Without
    // one, it returns to its old spot only if it had to go farther than the clearance; after a
    // shorter shift it stays where it ends up.
    if (goal.IsValid()) {
        mOrderTarget = goal;
        mDelayBase = ai.mAlarm ? 0.1f : 0.5f;
        mReorderPending = 1;
    } else if (AIDistanceSq(aside, mPosition) > Square(gAIParams.mCharacterClearance)) {
        mOrderTarget = mPosition;
        mDelayBase = ai.mAlarm ? 0.2f : 1.0f;
        mReorderPending = 1;
    }
    return true;
}

bool AICharacter::MoveAround(const AIPoint& blockerTarget, int radius, float now)
{
    if (!gAIEntity)
        return false;
    AIMovement& m = mMovement;
    const AIPoint goal = m.mNavigator.mGoal;
    // Within 8 units of the goal (64 squared) a detour is pointless; the answer is true although
    // no new order was made.
    if (AILevelWeightedDistanceSq(mPosition, goal) <= 64)
        return true;
    AIPositionList avoid(AINavigator::kCandidateCapacity);
    AIPositionCandidate first;
    first.Set(blockerTarget, blockerTarget, 0.0, radius, 0);
    avoid.Insert(first);
    gAIEntity->CollectStandingCharacters(avoid, this);
    // SetMoveOrder may spoil the route even when it finds no path, so the navigator is kept whole
    // and put back on failure.
    AINavigator kept;
    kept.CopyFrom(m.mNavigator);
    if (m.IsSearching())
        m.mNavigator.Clear();
    const AIPoint t1 = m.mNavigator.mThreat1;
    const AIPoint t2 = m.mNavigator.mThreat2;
    if (!SetMoveOrder(goal, now, GetLookPoint(), t1, t2, m.mOrderCrouch, m.mOrderRun, &avoid)) {
        m.mNavigator.CopyFrom(kept);
        return false;
    }
    // Set after SetMoveOrder, which clears it. It keeps MakeWayFor from waiting again during the
    // detour and is passed on with the goals sent to the Char.
    mReorderForced = 1;
    SetMoveStatus(AIMovement::kStatus_MovingAround);
    return true;
}

// The lead must be farther from the point than the character is, and farther than the lead is from
// the character. With the point at 0 and the character at 10, a lead at 16 passes (16 over 10 and
// 6), while a lead at 4 is an approach.
bool AICharacter::IsMovingAwayFrom(const AIPoint& point)
{
    AIPoint lead;
    GetLeadPoint(&lead);
    const int64_t a2 = AILevelWeightedDistanceSq(point, mPosition);
    const int64_t b2 = AILevelWeightedDistanceSq(point, lead);
    const int64_t c2 = AILevelWeightedDistanceSq(mPosition, lead);
    return b2 > TruncatedSquare(a2) && b2 > TruncatedSquare(c2) && !mMovement.IsSettlingNear(mPosition, 0);
}

// Starts from the own position, which remains the answer for a mobile character that is not
// walking or has no valid waypoint. A waypoint 20 units off gives a lead 6 ahead; one 7 off is the
// lead itself. IsBlockedBy relies on the lead staying less than 8 units away.
void AICharacter::GetLeadPoint(AIPoint* out)
{
    *out = mPosition;
    if (!mMobile) {
        AIDirection facing;
        if (mChar)
            facing.FromAngle(mChar->mCharHeading.Get());
        out->MoveLevel(facing, kLeadDistance);
        return;
    }
    if (!mMovement.IsWalkingPath())
        return;
    AIPoint current;
    mMovement.GetCurrentPoint(&current);
    if (!current.IsValid())
        return;
    if (AILevelWeightedDistanceSq(mPosition, current) >= Square(kLeadReach))
        AIPoint::PointToward(mPosition, current, kLeadDistance, out);
    else
        *out = current;
}

void AICharacter::GetBlockTarget(AIPoint* out)
{
    if (mMobile && !mMovement.IsWalkingPath())
        *out = mPosition;
    else
        GetLeadPoint(out);
}

AICharacter* AICharacter::FindBlocker(int32_t range)
{
    if (!gAIEntity)
        return nullptr;
    AIPoint lead;
    GetLeadPoint(&lead);
    const int64_t goal2 = AILevelWeightedDistanceSq(mPosition, mMovement.mNavigator.mGoal);
    AICharacter* found = nullptr;
    gAIEntity->ForEachRecord([&](AICharacter& other) {
        if (!found && IsBlockedBy(other, lead, goal2, range))
            found = &other;
    });
    return found;
}

bool AICharacter::IsBlockedBy(AICharacter& other, const AIPoint& lead, int64_t goalDistSq, int32_t range)
{
    if (&other == this || !other.mActive || !other.mPosition.IsValid() || range <= 0)
        return false;
    // A lead point lies less than kLeadReach from its character: one that far from our lead
    // cannot be within range of it.
    const int64_t reach = int64_t(range) + kLeadReach;
    if (AIHorizontalDistanceSq(lead, other.mPosition) >= reach * reach || !other.IsAlive())
        return false;
    AIPoint otherLead;
    other.GetLeadPoint(&otherLead);
    const int64_t s2 = AILevelWeightedDistanceSq(lead, otherLead);
    // Three things must hold: the goal is farther than the gap between the leads, that gap is
    // below range, and the other is nearer to its own lead than this character is. Head on at 0
    // and 16, the leads are 6 and 10: a gap of 4, and 10 units against 6, so with a range of 12
    // and a goal at 30 the way is blocked.
    return goalDistSq > TruncatedSquare(s2) && s2 < Square(range) &&
           AIDistanceSq(mPosition, otherLead) > TruncatedSquare(AIDistanceSq(other.mPosition, otherLead));
}

// Probes the route's heading and then the aim, each with a step to the right and left, six at
// most. With pathOnly set, a character that is not walking finds nothing.
bool AICharacter::FindDoorAhead(EntityHandle* doorOut, int pathOnly)
{
    *doorOut = EntityHandle{};
    if (!mChar || !mPosition.IsValid())
        return false;
    AIHeading headings[6];
    int count = 0;
    AIPoint current;
    const bool walking = mMovement.IsWalkingPath() && mMovement.GetCurrentPoint(&current) && current.IsValid();
    const AIHeading aim = AIHeading::FromAngles(mChar->mAimHeading.Get(), mChar->mAimPitch.Get());
    auto addWithSides = [&](AIHeading h) {
        headings[count++] = h;
        AIHeading right = h;
        right.mDirection.Add(1);
        headings[count++] = right;
        AIHeading left = h;
        left.mDirection.Subtract(1);
        headings[count++] = left;
    };
    if (walking)
        addWithSides(AIHeading::FromPoints(mPosition, current, nullptr));
    else if (pathOnly)
        return false;
    if (!pathOnly)
        addWithSides(aim);
    for (int i = 0; i < count; ++i) {
        AIPoint probe = mPosition;
        probe.Move(headings[i], kDoorProbe);
        if (!AIPoint::FindDoorBetween(mPosition, probe, doorOut, 0))
            continue;
        // The first door met decides, even if it is open: later headings are not probed, and
        // doorOut keeps its handle although the answer is false.
        door* d = DoorOf(*doorOut);
        return d && d->mState.Get() != door::kDoorState_Open;
    }
    return false;
}

bool AICharacter::OpenDoor(const EntityHandle& handle, float now)
{
    door* d = DoorOf(handle);
    if (!d || !mChar || !gAIEntity)
        return false;
    const int state = d->mState.Get();
    if (state != door::kDoorState_Closed && state != door::kDoorState_Closing && state != door::kDoorState_ClosingFast)
        return false;
    // Only officers are stopped by the lock; for others the Unlock below clears the way.
    if (state == door::kDoorState_Closed && d->mLocked.Get() && IsOfficer())
        return false;
    d->Unlock();
    UseDoor(handle, now);
    AI_Entity& ai = *gAIEntity;
    if (IsOfficer())
        ai.PostStimulus(mPosition, this, AI_Entity::kAudience_Civilians,
                        ai.mAlarm ? gAIParams.mDynamicOpenDoor : gAIParams.mStealthOpenDoor, 1);
    else
        ai.PostStimulus(mPosition, this, mClass, gAIParams.mNormalOpenDoor, 0);
    AIMovement& m = mMovement;
    // A walker is first given a standing goal on the spot, so that it does not walk into the leaf.
    // The wait set at the end must come after this goal.
    if (m.IsWalkingPath())
        m.IssueGoal(*this, mPosition, GetLookPoint(), now, 0, 1, 1, 0);
    Vector3 stand;
    const bool towards = d->GetSide(mChar->mPos.Get(), &stand) == 1;
    SetMoveStatus(towards ? AIMovement::kStatus_OpeningTowards : AIMovement::kStatus_OpeningAway);
    // A door that opens towards the character takes longer: 2 s walking or 1 s running, against 1
    // s and 0.5 s when it swings away.
    const float wait = towards ? 2.0f - float(m.mOrderRun) : (m.mOrderRun ? 0.5f : 1.0f);
    m.mState.WaitUntil(now + wait);
    return true;
}

// Only a fully open door is used, since the generic use would act differently on one still moving.
// The character then stands, faces the hinge and waits for kCloseDoorWait.
void AICharacter::CloseDoorBehind(float now)
{
    door* d = DoorOf(mDoor);
    if (!d || d->mState.Get() != door::kDoorState_Open || !mChar)
        return;
    const AIPoint doorPoint = AIPointOf(d->mOrigin.Get());
    const int64_t reach = 3 * int64_t(gAIParams.mMaxReachDistance);
    if (AILevelWeightedDistanceSq(mPosition, doorPoint) > Square(reach))
        return;
    const EntityHandle handle = mDoor;
    UseDoor(handle, now);
    mMovement.IssueGoal(*this, mPosition, &doorPoint, now, 0, 1, 1, 0);
    mMovement.mState.WaitUntil(now + kCloseDoorWait);
    SetMoveStatus(AIMovement::kStatus_ClosingDoor);
}

void AICharacter::UseDoor(const EntityHandle& handle, float now)
{
    if (!handle.mMagic || !mChar)
        return;
    mDoor = handle;
    NotifyProperty notice(gAIEntity, mChar);
    EntityHandleProperty target;
    target.Set(handle);
    // The wait is set up before the use is posted, so that a notice answered at once already finds
    // its serial awaited. mDoor is kept for CloseDoorBehind and GetOutOfTheWay.
    mDoorWait.WaitForNotice(now, notice.mSerial);
    mChar->PostGenericUse(kDoorUseStrength, &target, &notice);
}

bool AICharacter::RoomHasExits() const
{
    if (!gAIEntity)
        return false;
    const CubeCellMap& map = gAIEntity->mMap;
    if (mCell >= 0) {
        const CubeCell* cell = map.GetCell(mCell);
        return cell && cell->HasExits(mCell);
    }
    // No cell of its own: cell 0 stands in, when the map kept one.
    const CubeCell* first = map.GetCell(0);
    return first && first->HasExits(-1);
}
