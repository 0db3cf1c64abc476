// The officer's door and item actions: opening, throwing, C2, breaching, picking and the optiwand.

#include <cmath>
#include <cstdio>

#include "ai/AIOfficer.h"
#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/TeamElement.h"
#include "ai/navigation/CubeCell.h"
#include "characters/Char.h"
#include "characters/CharBody.h"
#include "characters/CharItem.h"
#include "characters/SpineAim.h"
#include "entities/Door.h"
#include "game/GameServices.h"
#include "objects/EntityHandle.h"
#include "objects/NotifyProperty.h"

namespace {

// Carries out the door and item orders as step-by-step actions that are called again on later
// thinks. The usual path is to walk to a stand or firing point, use the item, wait for the use to
// finish, then go home or report the position reached. mInPosition records that the walk has been
// ordered, not that it has ended, so the walking state is tested separately. mUseNow tells the
// steps that the use has begun and must not be requested again. The throws and the breach share
// one search for a firing position and differ in their flags.
constexpr uint32_t kNotice_OpenedOutside = 1000;
constexpr uint32_t kNotice_OpenedInside = 1001;
constexpr uint32_t kNotice_LockedOutside = 1002;
constexpr uint32_t kNotice_LockedInside = 1003;
constexpr float kNoticeDelay = 1.0f;
constexpr float kThrowAimTolerance = 0.1f;
// The breaching shot is held to a tenth of the throw tolerance, so the spine must line up more
// closely with the latch than with a throw target.
constexpr float kBreachAimTolerance = 0.01f;
constexpr float kBangClearDelay = 1.0f;
constexpr int kThrowListCapacity = 20;

// The five values are copied by position into mMode, mS3, mS4, mS5 and mS6 of the shot, so their
// order here must match MoveToThrowPosition.
constexpr int kThrowFlags[5] = {0, 0, 1, 1, 0};
constexpr int kBangFlags[5] = {1, 0, 1, 1, 0};
constexpr int kBreachFlags[5] = {1, 1, 0, 0, 0};

// Distances are compared as squares to avoid a root. The 64-bit parameter widens the value before
// multiplying, since a 32-bit product would overflow from 46341 upwards.
int64_t Sq(int64_t v) { return v * v; }

// Gives null for a handle with a zero mMagic without trying to resolve it. Callers test the result
// on every pass, because a door can stop resolving while an action is under way.
door* DoorAt(const EntityHandle& handle) { return handle.mMagic ? AsDoor(handle.ResolveServer()) : nullptr; }

AIPoint AIPointOfWorld(const Vector3& w)
{
    AIPoint p;
    p.FromWorld(w.x, w.y, w.z);
    return p;
}

// This is the door's origin. Breach and PickLock work from mLatchPos instead.
AIPoint DoorPoint(const door& d) { return AIPointOfWorld(d.mOrigin.Get()); }

bool IsOpenOrOpening(int state)
{
    return state == door::kDoorState_Open || state == door::kDoorState_Opening ||
           state == door::kDoorState_OpeningFast;
}

int AlarmFlag() { return gAIEntity && gAIEntity->mAlarm ? 1 : 0; }

// Without a team element the answer is false, so the inside variants of the notices and lines are
// used.
bool StandPointOutside(int team)
{
    const TeamElement* e = TeamElement::At(team);
    return e && e->IsStandPointOutside();
}

}  // namespace

void AIOfficer::StartOpenDoor(const EntityHandle& handle, float now, int team)
{
    const door* d = DoorAt(handle);
    const int64_t reach = gAIParams.mMaxReachDistance;
    if (d && gAIEntity) {
        const AIPoint at = DoorPoint(*d);
        // Only an officer beyond reach is sent walking first. One within reach, or one whose door
        // does not resolve, falls through to MoveToOpen in the same call, and MoveToOpen ends the
        // order if there is no door.
        if (AILevelWeightedDistanceSq(mPosition, at) > Sq(reach)) {
            AIPoint stand = mPosition;
            gAIEntity->mMap.FindStandPoint(mPosition, at, &stand, int(reach), 0, 1);
            SetMoveOrder(stand, now, &at, AIPoint(), AIPoint(), 0, AlarmFlag(), nullptr);
            SetCommandState(kOfficerCmd_MovingToOpen, team);
            mDoor = handle;
            return;
        }
    }
    SetCommandState(kOfficerCmd_MovingToOpen, team);
    // MoveToOpen reads the door from mDoor, not from the parameter, so it must be stored before
    // the call.
    mDoor = handle;
    MoveToOpen(now);
}

void AIOfficer::MoveToOpen(float now)
{
    door* d = DoorAt(mDoor);
    if (!d) {
        SetCommandState(kOfficerCmd_InPosition, kKeepTeam);
        OrderHome(now);
        return;
    }
    const int state = d->mState.Get();
    const int64_t near = 2 * int64_t(gAIParams.mCharacterClearance);
    // He keeps walking only while he is busy, still far away and the door is not opening; losing
    // any one of these ends the walk. With a clearance of 40 the limit is 80, compared as 6400.
    if (!IsIdle() && AIDistanceSq(mPosition, DoorPoint(*d)) >= Sq(near) && !IsOpenOrOpening(state))
        return;
    StopMoving(now, 0);
    if (IsOpenOrOpening(state)) {
        SetCommandState(kOfficerCmd_InPosition, kKeepTeam);
        OrderHome(now);
        return;
    }
    TeamElement* element = TeamElement::At(mTeam);
    // Returning without a state change keeps him in the opening order, so the next pass asks again
    // whether the bang is ready.
    if (element && element->mBang && !element->IsBangReady(1))
        return;
    const bool outside = StandPointOutside(mTeam);
    NotifyProperty notice(gAIEntity, mChar);
    if (OpenDoor(mDoor, now)) {
        SetCommandState(kOfficerCmd_OpeningDoor, kKeepTeam);
        if (mSpeech.HoldIfFree(now, notice.mSerial))
            AddTimedEntityPair(&notice, int(outside ? kNotice_OpenedOutside : kNotice_OpenedInside), kNoticeDelay);
        return;
    }
    // A failed OpenDoor is taken to mean a locked door. The door is marked as known locked, and
    // the locked notice replaces the opened one.
    d->mKnownLocked = 1;
    SetCommandState(kOfficerCmd_InPosition, kKeepTeam);
    OrderHome(now);
    if (mSpeech.HoldIfFree(now, notice.mSerial))
        AddTimedEntityPair(&notice, int(outside ? kNotice_LockedOutside : kNotice_LockedInside), kNoticeDelay);
}

// Orders a walk to a spot from which the target can be hit. If the search finds none, or no route
// leads to it, he gets a stand point near the target, and failing that his own position.
void AIOfficer::MoveToThrowPosition(const AIPoint& target, float now, const int (&flags)[5])
{
    if (!gAIEntity)
        return;
    AIPositionList avoid(kThrowListCapacity);
    gAIEntity->CollectPositionsNearOfficers(avoid, this);
    AIShotArguments shot;
    shot.mShooter = mChar;
    shot.mMode = flags[0];
    shot.mS3 = flags[1];
    shot.mS4 = flags[2];
    shot.mS5 = flags[3];
    shot.mS6 = flags[4];
    AIPoint from = mPosition;
    AIPoint toward = target;
    AIPoint goal = mPosition;
    uint8_t nearFlag = 0;
    uint8_t lean = 0;
    bool found = gAIEntity->mMap.FindFiringPosition(
        from, toward, shot, &avoid, gAIParams.mThrowDistance, 2 * gAIParams.mCharacterClearance, 0, &goal,
        &nearFlag, &lean, 0, 0);
    // A spot that gives no throw and no progress would be chosen again every think. Behind his
    // team's shut door no route is expected: he keeps his stack spot until it opens.
    const bool doorShut = WaitsOnTeamDoor();
    if (found && !doorShut && !CanThrowFromHere(target) && ThrowSpotLeadsNowhere(goal)) {
        found = false;
        // The stand point search starts from goal, so goal returns to his own position instead of
        // the rejected spot.
        goal = mPosition;
    }
    // The stand point near the target, searched from the given point; where he stands without one.
    auto standPoint = [&](AIPoint point) {
        gAIEntity->mMap.FindStandPoint(mPosition, target, &point, gAIParams.mCharacterProximity, 0, 1);
        return point.IsValid() ? point : mPosition;
    };
    if (!found)
        goal = standPoint(goal);
    else if (!goal.IsValid())
        goal = mPosition;
    // The search reports the side in an unsigned byte that holds a signed value: 255 read as
    // int8_t is -1. Without a firing spot there is no side to prefer.
    SetSidePreference(found ? int(int8_t(lean)) : 0);
    // A second order is given only when a firing spot was found and the route to it failed.
    // Without a found spot the stand point has just been tried, and behind a shut door a missing
    // route is expected.
    if (SetMoveOrder(goal, now, &target, AIPoint(), AIPoint(), 0, AlarmFlag(), nullptr) || !found || doorShut)
        return;
    // No route reaches the spot found: the stand point near the target instead.
    SetSidePreference(0);
    SetMoveOrder(standPoint(mPosition), now, &target, AIPoint(), AIPoint(), 0, AlarmFlag(), nullptr);
}

bool AIOfficer::CanThrowFromHere(const AIPoint& target)
{
    // A target exactly at throw distance counts as in range. The distance is tested first, so the
    // line of fire is checked only for targets near enough.
    return AIDistanceSq(mPosition, target) <= Sq(gAIParams.mThrowDistance) && TestLineOfFire(target, 0, 0, 0, 0);
}

bool AIOfficer::WaitsOnTeamDoor() const
{
    // Depends on the command state, so BangRoom must set its state before running the throw.
    if (mCommandState != kOfficerCmd_BangRoom)
        return false;
    const TeamElement* element = TeamElement::At(mTeam);
    const door* d = element ? DoorAt(element->mDoor) : nullptr;
    return d && !IsOpenOrOpening(d->mState.Get());
}

bool AIOfficer::ThrowSpotLeadsNowhere(const AIPoint& spot)
{
    if (AIMovement::IsWithinMinMove(mPosition, spot))
        return true;
    // The last order to the spot ended without a route.
    return !mMovement.IsSearching() && !mMovement.IsWalkingPath() && mMovement.mNavigator.mGoal.IsSame(spot);
}

namespace {

// BangRoom throws the same flashbang as Flashbang, but with a different last argument, its own
// search flags and a clear time set for the team.
enum class ThrowKind { Flashbang, BangRoom, Gas, Chemlite };

}  // namespace

// The shared pattern of the four throws.
static void RunThrow(AIOfficer& o, ThrowKind kind, const AIPoint& target, float now)
{
    // Called with 0 when he is being sent to a spot, and with 1 once he is in place and his aim
    // has settled.
    auto use = [&](int check) {
        switch (kind) {
        case ThrowKind::Flashbang: return o.ThrowFlashbang(target, check, 0);
        case ThrowKind::BangRoom: return o.ThrowFlashbang(target, check, 1);
        case ThrowKind::Gas: return o.ThrowCSGas(target, check);
        case ThrowKind::Chemlite: return o.DeployChemlite(target, check);
        }
        return false;
    };
    const int64_t range2 = Sq(gAIParams.mThrowDistance);
    if (o.mInPosition) {
        if (o.CanThrowFromHere(target)) {
            SpineAim* spine = o.mChar ? &o.mChar->mBody.GetSpine() : nullptr;
            // The look point must be set before the spine is asked, since it is what he has to
            // turn to. An officer without a character skips the wait.
            o.SetLookPoint(target);
            if (spine && !spine->CanTurnTo(kThrowAimTolerance))
                return;
            if (kind == ThrowKind::BangRoom && !o.mUseNow)
                o.StopMoving(now, 0);
            if (!o.mUseNow) {
                use(1);
                return;
            }
            // The use has begun but its action is still running, so the order is finished on a
            // later pass.
            if (o.mAction != AIArmedCharacter::kAction_None)
                return;
            if (kind == ThrowKind::BangRoom)
                TeamElement::SetClearTime(o.mTeam, now + kBangClearDelay);
            if (kind == ThrowKind::Gas || kind == ThrowKind::Chemlite)
                o.mMovement.SetLeanSide(0);
            // Cleared so that the next order starts with a walk of its own instead of counting
            // this one as already made.
            o.mInPosition = 0;
            o.ReachPosition(now);
            return;
        }
        // He has no throw yet but is walking to a place within range, so the walk is left alone.
        // BangRoom is excluded and searches again on each such pass.
        if (kind != ThrowKind::BangRoom && o.mMovement.IsWalkingPath() &&
            AIDistanceSq(o.mMovement.mNavigator.mGoal, target) <= range2)
            return;
    }
    use(0);
    o.MoveToThrowPosition(target, now, kind == ThrowKind::BangRoom ? kBangFlags : kThrowFlags);
    o.mInPosition = 1;
}

void AIOfficer::UseFlashbang(const AIPoint& point, float now, int team)
{
    SetCommandState(kOfficerCmd_UseFlashbang, team);
    mOfficerActionPoint.AssignClear(point);
    RunThrow(*this, ThrowKind::Flashbang, point, now);
}

void AIOfficer::BangRoom(const AIPoint& point, float now, int team)
{
    // Must come before SetCommandState, which would hide whether this is a new order. Repeated
    // calls keep mInPosition, so the walk and throw carry on.
    if (mCommandState != kOfficerCmd_BangRoom)
        mInPosition = 0;
    SetCommandState(kOfficerCmd_BangRoom, team);
    mOfficerActionPoint.AssignClear(point);
    RunThrow(*this, ThrowKind::BangRoom, point, now);
}

void AIOfficer::UseGas(const AIPoint& point, float now, int team)
{
    SetCommandState(kOfficerCmd_Gas, team);
    mOfficerActionPoint.AssignClear(point);
    RunThrow(*this, ThrowKind::Gas, point, now);
}

void AIOfficer::Chemlite(const AIPoint& point, float now, int team)
{
    SetCommandState(kOfficerCmd_Chemlite, team);
    mOfficerActionPoint.AssignClear(point);
    RunThrow(*this, ThrowKind::Chemlite, point, now);
}

void AIOfficer::PlaceC2(const EntityHandle& handle, float now, int team)
{
    door* d = DoorAt(handle);
    // A door that no longer resolves ends the action as an open one does.
    if (!d || d->mState.Get() == door::kDoorState_Open) {
        SetCommandState(kOfficerCmd_InPosition, kKeepTeam);
        OrderHome(now);
        return;
    }
    // Handled before the C2 state is set below, which would otherwise overwrite this one. The
    // first pass orders him home, later passes wait for the walk to end, and only then is the
    // charge blown.
    if (mCommandState == kOfficerCmd_ReadyToBlow) {
        if (!mInPosition) {
            OrderHome(now);
            mInPosition = 1;
            return;
        }
        if (mMovement.IsWalkingPath())
            return;
        BlowSemtex();
        SetCommandState(kOfficerCmd_InPosition, kKeepTeam);
        OrderHome(now);
        return;
    }
    SetCommandState(kOfficerCmd_C2, team);
    const AIPoint at = DoorPoint(*d);
    mOfficerActionPoint.AssignClear(at);
    const int64_t proximity = gAIParams.mCharacterProximity;
    // Also true when he was sent to the door but ended up beyond proximity of it; he is then
    // ordered there again once he has stopped walking.
    if (!mInPosition || AILevelWeightedDistanceSq(mPosition, at) > Sq(proximity)) {
        if (mInPosition && mMovement.IsWalkingPath())
            return;
        AIPoint stand = mPosition;
        if (gAIEntity)
            gAIEntity->mMap.FindStandPoint(mPosition, at, &stand, gAIParams.mCharacterClearance, 0, 1);
        mActionDevice = handle;
        SetMoveOrder(stand, now, &at, AIPoint(), AIPoint(), 0, AlarmFlag(), nullptr);
        mInPosition = 1;
        PlaceSemtex(d, 0);
        return;
    }
    if (mMovement.IsWalkingPath())
        return;
    if (!mUseNow) {
        PlaceSemtex(d, 1);
        return;
    }
    const CharItem* semtex =
        mChar ? mChar->mInventory.GetItem(mChar->mInventory.FindItemIndex("semtex")) : nullptr;
    if (semtex && const_cast<CharItem*>(semtex)->GetUseProgress() == 100) {
        PlaceSemtex(d, 0);
        SetCommandState(kOfficerCmd_ReadyToBlow, kKeepTeam);
        // The walk to the door is over; clearing this makes the ReadyToBlow branch order the walk
        // home on the next pass.
        mInPosition = 0;
    }
}

void AIOfficer::Breach(const EntityHandle& handle, float now, int team)
{
    door* d = DoorAt(handle);
    if (!d) {
        SetCommandState(kOfficerCmd_InPosition, kKeepTeam);
        OrderHome(now);
        return;
    }
    SetCommandState(kOfficerCmd_Breach, team);
    if (mChar)
        mChar->SetAimState(1, 1.0f);
    const AIPoint latch = AIPointOfWorld(d->mLatchPos.Get());
    mOfficerActionPoint.AssignClear(latch);
    mActionDevice = handle;
    const bool walking = mMovement.IsWalkingPath();
    if (mInPosition && TestLineOfFire(latch, 0, 0, 0, 0)) {
        SetLookPoint(latch);
        SpineAim* spine = mChar ? &mChar->mBody.GetSpine() : nullptr;
        // Both must be settled before the shot: the spine turned to the latch and the walk ended.
        if ((spine && !spine->CanTurnTo(kBreachAimTolerance)) || walking)
            return;
        TeamElement* element = TeamElement::At(mTeam);
        // The lock is shot only while the door is closed and the team's bang is ready; an officer
        // without a team element does not wait for one.
        if (d->mState.Get() == door::kDoorState_Closed && (!element || element->IsBangReady(0)) && !mUseNow) {
            ShootLock(d, 1);
            return;
        }
        if (mUseNow && mAction == kAction_None) {
            mInPosition = 0;
            ReachPosition(now);
        }
        return;
    }
    if (mInPosition && walking)
        return;
    ShootLock(d, 0);
    // Reuses the search of the throws, so the firing spot for the latch is also bound by the throw
    // distance.
    MoveToThrowPosition(latch, now, kBreachFlags);
    mInPosition = 1;
}

void AIOfficer::PickLock(const EntityHandle& handle, float now, int team)
{
    door* d = DoorAt(handle);
    if (!d) {
        SetCommandState(kOfficerCmd_Wait, team);
        return;
    }
    mActionDevice = handle;
    const AIPoint latch = AIPointOfWorld(d->mLatchPos.Get());
    mOfficerActionPoint.AssignClear(latch);
    SetCommandState(kOfficerCmd_Picking, team);
    if (!mInPosition) {
        AIPoint stand = mPosition;
        if (gAIEntity)
            gAIEntity->mMap.FindStandPoint(mPosition, latch, &stand, gAIParams.mCharacterClearance, 0, 1);
        SetMoveOrder(stand, now, &latch, AIPoint(), AIPoint(), 0, AlarmFlag(), nullptr);
        mInPosition = 1;
        UseToolkit(latch, 0);
        return;
    }
    if (mMovement.IsWalkingPath())
        return;
    // The lock itself decides when picking is done: the toolkit is requested until its use begins,
    // then he waits until the door is unlocked or no longer closed.
    if (d->mState.Get() == door::kDoorState_Closed && d->mLocked.Get()) {
        if (!mUseNow)
            UseToolkit(latch, 1);
        return;
    }
    SetCommandState(kOfficerCmd_InPosition, kKeepTeam);
    OrderHome(now);
    mInPosition = 0;
    Say(now, StandPointOutside(mTeam) ? "STK_EXT_DOROPEN" : "STK_INT_DOROPEN", 0, nullptr, nullptr);
}

void AIOfficer::UseOptiwand(const AIPoint& lookPoint, const AIPoint& roomPoint, float now, int team)
{
    mOfficerActionPoint.AssignClear(lookPoint);
    mSecondPoint.AssignClear(roomPoint);
    SetCommandState(kOfficerCmd_Optiwand, team);
    if (!mInPosition) {
        SetMoveOrder(lookPoint, now, &roomPoint, AIPoint(), AIPoint(), 0, AlarmFlag(), nullptr);
        mInPosition = 1;
        // The qualified name selects the two-argument method of AIArmedCharacter, not this one.
        // Here it gets 0 because he is only being sent to the spot; the call with 1 follows once
        // he has stopped there.
        AIArmedCharacter::UseOptiwand(roomPoint, 0);
        return;
    }
    const int64_t proximity = gAIParams.mCharacterProximity;
    if (AILevelWeightedDistanceSq(mPosition, lookPoint) > Sq(proximity))
        return;
    if (!IsIdle())
        StopMoving(now, 0);
    if (!mUseNow) {
        AIArmedCharacter::UseOptiwand(roomPoint, 1);
        return;
    }
    // The order ends only after the optiwand action is over and the speech timer passes its test,
    // because the report is made in the same step.
    if (mAction != kAction_None || !mSpeech.IsRunning(now))
        return;
    SetCommandState(kOfficerCmd_InPosition, kKeepTeam);
    OrderHome(now);
    mInPosition = 0;
    ReportOptiwand(now, mOfficerActionPoint);
}
