// The armed character's movement actions: engaging from a firing position, advancing, taking
// cover and watching a point.

#include <cmath>
#include <cstdlib>

#include "ai/AIArmedCharacter.h"
#include "ai/AIParameters.h"
#include "ai/AISightTests.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AINodeSearch.h"
#include "ai/navigation/AIPositionList.h"
#include "ai/navigation/Cube.h"
#include "ai/navigation/CubeCell.h"
#include "characters/Char.h"

namespace {

// The candidates the position searches of one plan keep.
constexpr int kCandidates = 20;
// The goal distance from which a timid advancing character holds fire.
constexpr int64_t kHoldFireRange = kAIDist18;

bool IsLiveTarget(const AICharacter* c)
{
    if (!c || !c->mActive)
        return false;
    const int posture = c->Posture();
    return posture == AICharacter::kPosture_Standing || posture == AICharacter::kPosture_Complying;
}

// Taking and returning 64-bit values lets these squares be compared with AIDistanceSq without
// overflow and without a square root.
int64_t Squared(int64_t n) { return n * n; }

}  // namespace

bool AIArmedCharacter::IsWalkingPath() const { return mMovement.IsWalkingPath(); }

// The look point goes to SetMoveOrder twice, by pointer and by value, and the returned bool is
// that call's own answer.
bool AIArmedCharacter::OrderMove(const AIPoint& point, float now, const AIPoint& look, int crouch, int run)
{
    return SetMoveOrder(point, now, &look, look, AIPoint{}, crouch, run, nullptr);
}

// Points mActionPoint at the first point of a node path toward the goal, so that a character who
// cannot see the goal faces the way it leads. On false mActionPoint is untouched, so callers set
// it to their own point beforehand and may ignore the result.
bool AIArmedCharacter::RouteToward(const AIPoint& goal, bool inView)
{
    if (!gAIEntity || inView || !goal.IsValid())
        return false;
    const int16_t goalCell = gAIEntity->mMap.FindCellIndex(goal.ToWorldPoint());
    // Within one cell there is no path between cells to follow, so the caller's point stays.
    if (goalCell < 0 || goalCell == mCell)
        return false;
    AINodeSearch search;
    if (search.FindNodePath(mCell, goalCell, mPosition, goal, IsPoliceSide() ? 0 : 1) != 1)
        return false;
    AIPoint first;
    search.mPath.GetCurrent(&first);
    if (!first.IsValid())
        return false;
    mActionPoint = first;
    return true;
}

// Tries the cheapest remedy first: a weapon ChooseWeapon can supply, then a fetch already being
// walked, and only then a search around the position. Without the walking test each call would
// restart the fetch.
void AIArmedCharacter::ReadyWithoutWeapon()
{
    if (ChooseWeapon(0) || (mAction == kAction_FetchWeapon && IsWalkingPath()))
        return;
    AIPoint point;
    EntityHandle weapon;
    if (FindWeaponNear(mPosition, &point, &weapon, 0))
        FetchWeapon(point, weapon);
}

// Settles what to face, fires or just looks, and plans a move only when the current one no longer
// serves. It can run repeatedly: the test before PlanEngage stops it from ordering a fresh move
// each time.
void AIArmedCharacter::Engage(AICharacter* target, const AIPoint& point, float now, int fire, int ready)
{
    mEngageFlag = 1;
    // This compares the order of the action values: a fetch, or an action numbered above it, is
    // not interrupted. New actions must be placed in the enumeration with this in mind.
    if (mAction >= kAction_FetchWeapon || !mChar)
        return;
    if (!HasWeapon()) {
        ReadyWithoutWeapon();
        return;
    }
    mOrdered = 1;
    // A target that is inactive or in another posture is dropped, and the order continues against
    // the bare point.
    if (IsLiveTarget(target)) {
        mTarget = target;
        mActionPoint = target->mPosition;
    } else {
        mTarget = nullptr;
        mActionPoint = point;
    }
    if (ready && !fire)
        mChar->SetAimState(1, 1.0f);
    AIPoint seen;
    const bool inView = mTarget ? CanSeeCharacter(*mTarget, &seen, 0, 0)
                                : TestLineOfFire(mActionPoint, 0, 0, 0, 0);
    // A character target must be in view to be shot at, while a bare point is fired on even when
    // the line of fire test fails.
    if (fire && (inView || !mTarget)) {
        if (mTarget)
            Attack(mTarget, mActionPoint, now);
        else
            AttackPoint(mActionPoint, now);
    } else {
        SetLookPoint(mActionPoint);
        // Holding fire on a visible target still puts stress on it, by squared distance.
        if (mTarget && inView)
            mTarget->AddStressFromShot(AIDistanceSq(mPosition, mTarget->mPosition), now);
    }
    WeaponUpkeep(0);
    const int64_t near = 4 * int64_t(gAIParams.mCharacterProximity);
    // The plan is kept only for the same ready setting and while firing or walking. Unready, that
    // is enough. Ready, the character must also be walking or within four proximities of the
    // point: with a proximity of 50, standing 200 away keeps the plan and 201 makes a new one.
    if (mAction == kAction_Engage && mEngageReady == (ready ? 1 : 0) && (fire || IsWalkingPath()) &&
        mOrderedPoint.IsValid()) {
        if (!ready || IsWalkingPath() || AIDistanceSq(mPosition, point) <= Squared(near))
            return;
    }
    PlanEngage(point, now, ready);
}

// Records the order first, then searches for a place to shoot from. Each failed search falls
// through to the next choice, ending with the character's own position.
void AIArmedCharacter::PlanEngage(const AIPoint& point, float now, int ready)
{
    const int range = ready ? int(4 * gAIParams.mCharacterProximity) : int(gAIParams.mCoverDistance);
    mEngageReady = uint8_t(ready ? 1 : 0);
    mAction = kAction_Engage;
    // This replaces the target position Engage stored, so the search and the look point of the
    // move both use the ordered point.
    mActionPoint = point;
    mOrderedPoint = point;
    AIPoint goal = mPosition;
    if (gAIEntity) {
        AIPositionList goals(kCandidates);
        gAIEntity->CollectCharacterGoals(goals, this);
        AIShotArguments shot;
        shot.mShooter = mChar;
        shot.mTarget = mTarget ? mTarget->mChar : nullptr;
        shot.mMode = mTarget ? mTarget->Crouched() : 0;
        AIPoint from = mPosition;
        AIPoint toward = mActionPoint;
        uint8_t nearFlag = 0;
        uint8_t flag = 0;
        const bool found = gAIEntity->mMap.FindFiringPosition(
            from, toward, shot, &goals, range, int(2 * gAIParams.mCharacterProximity), 0, &goal, &nearFlag, &flag,
            IsPoliceSide() ? 1 : 0, ready ? 0 : 1);
        // Only a ready character gets this second, simpler search. An unready one without a firing
        // position is ordered to where it stands.
        if (!found && ready)
            gAIEntity->mMap.FindStandPoint(mPosition, mActionPoint, &goal, int(4 * gAIParams.mCharacterProximity), 0,
                                           0);
    }
    if (!goal.IsValid())
        goal = mPosition;
    OrderMove(goal, now, mActionPoint, Crouched(), 1);
}

// Returns what the shot attempt reports, not whether a move was ordered, so false is also the
// normal result of an advance without fire.
bool AIArmedCharacter::Advance(const AIPoint& point, float now, AICharacter* target, int hold, int fire)
{
    if (mAction >= kAction_FetchWeapon || !mChar)
        return false;
    if (!CanFire()) {
        ReadyWithoutWeapon();
        return false;
    }
    mOrdered = 1;
    if (!point.IsValid()) {
        mAction = kAction_None;
        return false;
    }
    mActionPoint = point;
    mTarget = target;
    AIPoint seen;
    const bool inView = target ? CanSeeCharacter(*target, &seen, 0, 0) : TestLineOfFire(point, 0, 0, 0, 0);
    // Out of view and not firing, the character faces along the route. The target is then dropped
    // so that PlanAdvance and the sight tests work from that route point instead of the target's
    // position.
    if (!fire && !inView && RouteToward(target ? target->mPosition : point, false))
        mTarget = nullptr;
    const int64_t clearance = gAIParams.mCharacterClearance;
    // A plan survives small shifts of the point, up to one clearance, as long as the character is
    // walking or already has a view. A hold order always plans again.
    const bool keep = !hold && mAction == kAction_Advance && mOrderedPoint.IsValid() &&
                      AIDistanceSq(point, mOrderedPoint) <= Squared(clearance) && (IsWalkingPath() || inView);
    if (keep) {
        // A lean or an ordered crouch means a position is already in use, and a side step would
        // give it up.
        if (mMovement.mLeanSide == AIMovement::kLean_None && mMovement.mOrderCrouch == 0)
            SideStep(now);
    } else {
        PlanAdvance(point, now, hold);
    }
    // Set only now because the test for keeping the plan reads the previous action.
    mAction = kAction_Advance;
    return FireWhileAdvancing(now, fire);
}

// Tries a spot on either side of the line to the action point and takes the first that
// MoveToFirePosition accepts. If both are refused, no order is given and the character stays.
void AIArmedCharacter::SideStep(float now)
{
    AIDirection toward;
    toward.FromPoints(mPosition, mActionPoint, nullptr, nullptr);
    for (int turn : {-2, 2}) {
        AIDirection side = toward;
        side.Add(turn);
        AIPoint q = mPosition;
        q.MoveLevel(side, int(gAIParams.mMinMoveDistance) + 2);
        if (MoveToFirePosition(q, now))
            return;
    }
}

// Picks a cover position around the action point. The ordered point is stored before the search,
// so Advance can recognise the same order again even when nothing was found.
void AIArmedCharacter::PlanAdvance(const AIPoint& point, float now, int hold)
{
    mOrderedPoint = point;
    if (!gAIEntity)
        return;
    AIPositionList goals(kCandidates);
    gAIEntity->CollectCharacterGoals(goals, this);
    AIPositionList list(kCandidates);
    const int range = mTarget ? int(TruncatedDistanceTo(mTarget->mPosition)) : int(gAIParams.mCoverDistance);
    AIPoint around = mActionPoint;
    AIPoint threat = mTarget ? mTarget->mPosition : mActionPoint;
    gAIEntity->mMap.FindCoverPosition(around, threat, range, range, 0, 0, list, &goals, IsPoliceSide() ? 1 : 0, 0);
    const int64_t clearance = gAIParams.mCharacterClearance;
    int8_t chosen = list.FirstUnused();
    // On a hold order, candidates closer than one clearance are marked used, so the character
    // really changes place. The marking is also what lets the loop move on to the next candidate.
    while (hold && chosen >= 0 && AIDistanceSq(mPosition, list.mEntries[chosen].mPoint) < Squared(clearance)) {
        list.mEntries[chosen].mUsed = 1;
        chosen = list.FirstUnused();
    }
    if (chosen < 0)
        return;
    const AIPositionCandidate& c = list.mEntries[chosen];
    // A rating above zero but below mThreat is partial cover, and only such a spot can lead to a
    // crouched move.
    const bool exposed = c.mRating > 0.0 && c.mRating < gAIParams.mThreat;
    // The same parameter serves as sound kind and as loudness. The shot must be recent and at most
    // 50 weaker than it: with a value of 200, a strength of 150 counts and 149 does not.
    const bool heardShot = mHasSound && mSoundKind == gAIParams.mShootRegularAmmo &&
                           now < mSoundTime + gAIParams.mStressDelay &&
                           mSoundStrength >= gAIParams.mShootRegularAmmo - 50;
    OrderMove(c.mPoint, now, mActionPoint, exposed && (heardShot || IsBusy()) ? 1 : 0, 1);
}

bool AIArmedCharacter::FireWhileAdvancing(float now, int fire)
{
    if (!fire) {
        SetLookPoint(mActionPoint);
        return false;
    }
    if (!mTarget)
        return AttackPoint(mActionPoint, now);
    // The roll moves the boldness limit between 50 and 79, so 50 or less always passes this half
    // and 80 or more never does. At boldness 60 a roll of 10 or higher is needed. Steadiness above
    // 65 fires regardless.
    if (mBoldness.Get() <= 50 + std::rand() % 30 && mSteadiness.Get() <= 65) {
        // A goal that is no point counts as far away: the timid hold fire.
        const AIPoint& goal = mMovement.mNavigator.mGoal;
        if (!goal.IsValid() || AIDistanceSq(mPosition, goal) >= Squared(kHoldFireRange)) {
            SetLookPoint(mActionPoint);
            return false;
        }
    }
    return Attack(mTarget, mActionPoint, now);
}

// True means the character is covered, is following an earlier order or has been given a new one.
// False means the order was refused or no useful cover was found.
bool AIArmedCharacter::TakeCover(const AIPoint& threat, float now, int force)
{
    // The move goes at the director's clock.
    static_cast<void>(now);
    if (mAction >= kAction_FetchWeapon || !threat.IsValid())
        return false;
    mOrdered = 1;
    const int64_t clearance = gAIParams.mCharacterClearance;
    // A threat within one clearance of the last ordered point is the same order, so no search is
    // repeated unless forced.
    if (!force && mOrderedPoint.IsValid() && AIDistanceSq(threat, mOrderedPoint) <= Squared(clearance)) {
        if (!IsWalkingPath())
            SetLookPoint(mActionPoint);
        return true;
    }
    mAction = kAction_TakeCover;
    mActionPoint = threat;
    mOrderedPoint = threat;
    mTarget = nullptr;
    const bool inView = CanSeeTarget(threat, 0, 0, 0, 0);
    RouteToward(threat, inView);
    // Cover is judged against mActionPoint, which RouteToward may just have turned to the route.
    // If it suffices, the character stays without a move order.
    if (!force && !inView && HasCoverToward(mActionPoint))
        return true;
    if (!gAIEntity)
        return false;
    AIPositionList goals(kCandidates);
    gAIEntity->CollectCharacterGoals(goals, this);
    AIPositionList list(kCandidates);
    AIPoint from = mPosition;
    AIPoint against = mActionPoint;
    const int view = int(gAIParams.mMaxViewRange);
    gAIEntity->mMap.FindCoverPosition(from, against, view, view, 0, 0, list, &goals, IsPoliceSide() ? 1 : 0, 0);
    int8_t chosen = list.FirstUnused();
    // A forced order must lead somewhere else, so spots within one clearance of the present
    // position are passed over.
    while (force && chosen >= 0 && AIDistanceSq(mPosition, list.mEntries[chosen].mPoint) < Squared(clearance)) {
        list.mEntries[chosen].mUsed = 1;
        chosen = list.FirstUnused();
    }
    if (chosen < 0)
        return false;
    const AIPoint cover = list.mEntries[chosen].mPoint;
    // When the best spot is practically the present one, it must cover against the real threat,
    // not the route point, or the order fails.
    if (AIDistanceSq(mPosition, cover) <= Squared(clearance) && !HasCoverToward(threat))
        return false;
    OrderMove(cover, gAIEntity->mClock, mActionPoint, Crouched(), 1);
    if (!IsWalkingPath())
        SetLookPoint(mActionPoint);
    return true;
}

// Turns the character to a point without ordering a move. The aim state is set before the point is
// checked, so it changes even when an invalid point makes the call return false.
bool AIArmedCharacter::WatchPoint(const AIPoint& point, float now, int ready)
{
    static_cast<void>(now);
    if (mAction >= kAction_FetchWeapon || !mChar)
        return false;
    mChar->SetAimState(ready ? 1 : 0, 1.0f);
    if (!point.IsValid())
        return false;
    mOrdered = 1;
    mTarget = nullptr;
    const int64_t keepRange = kAIDist18;
    // While the new point is within kAIDist18 of the ordered one, the earlier look point is kept,
    // including one RouteToward chose.
    if (mAction == kAction_Watch && mOrderedPoint.IsValid() && AIDistanceSq(point, mOrderedPoint) <= Squared(keepRange)) {
        if (!IsWalkingPath())
            SetLookPoint(mActionPoint);
        return true;
    }
    mAction = kAction_Watch;
    mActionPoint = point;
    mOrderedPoint = point;
    RouteToward(point, TestLineOfFire(point, 0, 0, 0, 0));
    if (!IsWalkingPath())
        SetLookPoint(mActionPoint);
    return true;
}

// Accepts a point only if FindCube succeeds for it and the shot from there is clear with a lean to
// one side. On any refusal neither the lean nor the move order changes.
bool AIArmedCharacter::MoveToFirePosition(const AIPoint& point, float now)
{
    if (!gAIEntity || !mChar)
        return false;
    AIPoint q = point;
    if (!gAIEntity->mMap.FindCube(mPosition, q))
        return false;
    int8_t lean = 0;
    uint8_t hit = 0;
    bool clear = false;
    if (mTarget)
        clear = AISightTests::Current().CharacterCanSeePoint(q, -1, mChar, Crouched(), mTarget->mPosition,
                                                             mTarget->mCell, mTarget->Crouched(), mTarget->mChar, 0, 0,
                                                             &lean, &hit);
    else
        clear = AI_Entity::TestShot(q, -1, mChar, Crouched(), mActionPoint, &lean, 0, 0, 0, 0, &hit);
    // A clear shot that needs no lean is refused too, since this move is meant for firing from
    // behind an edge.
    if (!clear || lean == 0)
        return false;
    mMovement.SetLeanSide(lean);
    return OrderMove(q, now, mActionPoint, Crouched(), 1);
}

// Rates the cube at the present position in the direction of the point. Success also sets
// mOrderCrouch, so this is not a pure query; on false the old crouch order stays.
bool AIArmedCharacter::HasCoverToward(const AIPoint& point)
{
    if (!gAIEntity)
        return false;
    int16_t cellIndex = -1;
    int32_t cubeIndex = -1;
    gAIEntity->mMap.GetCellAndCube(mPosition, &cellIndex, &cubeIndex);
    const CubeCell* c = gAIEntity->mMap.GetCell(cellIndex);
    const Cube* cube = c ? c->GetCube(cubeIndex) : nullptr;
    if (!cube)
        return false;
    AIHeading second;
    const AIHeading heading = AIHeading::FromPoints(mPosition, point, &second);
    int flag = 0;
    if (cube->RateDirection(heading, second, &flag) < gAIParams.mThreat)
        return false;
    mMovement.mOrderCrouch = uint8_t(flag ? 1 : 0);
    return true;
}

// The fraction is dropped: a squared distance of 50 gives 7.
int64_t AIArmedCharacter::TruncatedDistanceTo(const AIPoint& point) const
{
    return int64_t(std::sqrt(double(AIDistanceSq(mPosition, point))));
}
