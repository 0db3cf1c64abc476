// The officer's room clearing: the clear with its door checks, its next points and the pie stages.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ai/AIOfficer.h"
#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/TeamElement.h"
#include "ai/navigation/CubeCell.h"
#include "characters/Char.h"
#include "entities/CellEntity.h"
#include "entities/Door.h"
#include "objects/EntityHandle.h"

namespace {

// Takes an officer through a room clear and through the stages of a pie. StartClear enters the
// state, and each Clear then works on mClearCandidate, whose mUsed flag marks a spot as done. An
// open candidate is walked to by ClearNextPoint, unless HandleDoorOnTheWay takes the think for a
// door first; a used one makes ClearNextPoint ask the element for another, and when none is left
// the officer goes over to WaitAndCover. PieRoom keeps its progress in the command state, so
// successive calls move it from stage to stage.
constexpr int kClearListCapacity = 20;
// A candidate this near home (12 units) counts as reached.
constexpr int64_t kReachedRange = 12;
constexpr int kLookDistance = 2000;
constexpr int kPieSlideSteps = 10;
constexpr int kPieSlideStep = 3;
constexpr int kPieRaise = 6;
// The square of 24 units: the stop-check point follows once the officer is farther than that from
// it.
constexpr int64_t kStopCheckRange2 = 576;
constexpr float kDarkHold = 3.0f;
constexpr float kDarkAlarmHold = 5.0f;
// A hider by a door the clear opens is ordered with a time this far ahead, so it answers only
// once the leaf has swung.
constexpr float kFarHiderDelay = 0.5f;
constexpr float kNearHiderDelay = 1.5f;

int64_t Sq(int64_t v) { return v * v; }
// Zero and negative input give 0, and the fraction is cut off: 50 gives 7.
int64_t IntRoot(int64_t v) { return v > 0 ? int64_t(std::sqrt(double(v))) : 0; }

// An empty handle gives null without being resolved, so callers must test the result.
door* DoorAt(const EntityHandle& handle) { return handle.mMagic ? AsDoor(handle.ResolveServer()) : nullptr; }

// The exact comparison is intended for a rating assigned as a marker; any change to the value,
// such as the 1.0 HandleDoorOnTheWay takes off, ends the match.
bool IsStopRating(double rating) { return rating == AIParameters::FixedThreatWeight; }

// Busy: held for a notice, or speaking until a time not yet come.
bool SpeechBusy(const AISpeechTimer& t, float now)
{
    return t.mState == AIWaitState::kState_WaitingForNotice ||
           (t.mState == AIWaitState::kState_WaitingUntil && now <= t.mUntil);
}

}  // namespace

void AIOfficer::StartClear(const AIPoint& point, float now, int team, int side)
{
    // A repeated order during a clear keeps the candidate and facing and only moves the target
    // points. The test has to come before SetCommandState, which overwrites the state it reads.
    if (mCommandState != kOfficerCmd_Clear) {
        mClearCandidate = AIPositionCandidate{};
        // The value is read later through the masks 3 and 12: 2 falls in the first, 4 in the
        // second, and 0 in neither, which leaves the side open.
        mClearFacing = uint8_t(side < 0 ? 4 : side == 0 ? 0 : 2);
        const TeamElement* element = TeamElement::At(team);
        const bool inTarget = element && mCell >= 0 && uint16_t(mCell) == element->mTargetCell;
        if (gAIEntity && gAIEntity->mAlarm && mSpeech.MaySpeak(now, AISpeechTimer::kFrequency_VeryOften) &&
            !inTarget) {
            char mode[16];
            std::snprintf(mode, sizeof mode, "RANDOM_%d", std::rand() % 3 + 1);
            Say(now, "DYNAMIC_ENTRY", 0, mode, nullptr);
        }
    }
    SetCommandState(kOfficerCmd_Clear, team);
    mOfficerActionPoint.AssignClear(point);
    mSecondPoint.AssignClear(point);
}

void AIOfficer::Clear(float now)
{
    if (!gAIEntity)
        return;
    AIDirection facing;
    facing.FromAngle(mChar ? mChar->mAimHeading : 0.0f);
    AIPositionCandidate& c = mClearCandidate;
    bool seen = false;
    if (c.mPoint.IsValid() && !c.mUsed) {
        seen = AIPoint::IsVisibleInSameCell(c.mPoint, mPosition, facing, 0);
        // An open-door candidate is settled at once, whether seen or not: reported, marked used
        // and called out by its side. If another member is clearing as well, this officer covers
        // the door instead and the think's clearing ends here.
        if (c.mRating == gAIParams.mThreatOpenDoor) {
            const int side = c.mPoint.SideOf(c.mSecondPoint, mPosition);
            TeamElement::OnSpotCleared(mTeam, c.mPoint);
            c.mUsed = 1;
            Say(now, side == 0 ? "OPEN_DOOR_CENTE" : side > 0 ? "OPEN_DOOR_RIGHT" : "OPEN_DOOR_LEFT", 0, nullptr,
                nullptr);
            if (TeamElement::IsOtherMemberClearing(mTeam, this)) {
                MoveCover(c.mPoint, gAIParams.mThrowDistance, now);
                return;
            }
        }
    }
    if (mMovement.mState.mState != AIMovement::kMove_Waiting) {
        const bool onTheWay = mMovement.mNavigator.mGoal.IsValid() &&
                              mMovement.mState.mState != AIMovement::kMove_Idle && !mReorderPending;
        const bool suspectSeen = mPerception.CountOfClass(kClass_Suspect, false) > 0;
        // The officer keeps its present course while a suspect is counted, while the speech timer
        // is not running, or while it walks toward a spot it cannot see yet. In those cases only a
        // missing candidate is replaced.
        if (suspectSeen || !c.mPoint.IsValid() || !mSpeech.IsRunning(now) || (onTheWay && !seen)) {
            if (!c.mPoint.IsValid())
                ClearNextPoint(now, mTeam);
        } else {
            gAIEntity->AddClearPositions(mPosition);
            // A used candidate skips the door check. For an open one, true means the door took the
            // think, so no new point may be ordered over it.
            if (c.mUsed || !HandleDoorOnTheWay(now)) {
                // Seeing the spot within the cell is enough, without standing on it. Marking it
                // used here lets the ClearNextPoint below fetch the following spot in the same
                // think.
                if (!c.mUsed && AIPoint::IsVisibleInSameCell(c.mPoint, mPosition, facing, 0)) {
                    const CubeCell* here = gAIEntity->mMap.GetCell(mCell >= 0 ? mCell : 0);
                    const cell* room = here && here->mRoomCount > 0 ? here->mRooms[0] : nullptr;
                    if (room && room->mUseFlashlight.Get()) {
                        mFlashlightWanted = 1;
                        // The light is held for 3 s, or 3 + 5 = 8 s with the alarm up;
                        // UpdateFlashlight does the switching.
                        mFlashlightUntil = now + kDarkHold + (gAIEntity->mAlarm ? kDarkAlarmHold : 0.0f);
                    }
                    // Perception is refreshed first, so the spot is reported cleared only after a
                    // current look.
                    mPerception.Update(*this, mClass, now);
                    TeamElement::OnSpotCleared(mTeam, c.mPoint);
                    c.mUsed = 1;
                }
                ClearNextPoint(now, mTeam);
            } else {
                return;
            }
        }
    }
    if (AIDistanceSq(mPosition, mStopCheckPoint) > kStopCheckRange2 || !mStopCheckPoint.IsValid())
        mStopCheckPoint.AssignClear(mPosition);
}

bool AIOfficer::HandleDoorOnTheWay(float now)
{
    AIPositionCandidate& c = mClearCandidate;
    EntityHandle handle;
    bool found = false;
    if (IsStopRating(c.mRating)) {
        found = gAIEntity->ProbeDirectionsB(c.mPoint, &handle);
        // Without a door at the spot the rating loses its stop mark. Later thinks then skip this
        // probe, and ClearNextPoint may count the spot as reached by distance.
        if (!found)
            c.mRating -= 1.0;
    }
    if (!found)
        found = FindDoorAhead(&handle, c.mPoint);
    door* d = found ? DoorAt(handle) : nullptr;
    // Returning false hands the think back to the clear when there is no door or the door already
    // joins its cells.
    if (!d || gAIEntity->DoorJoinsCells(d))
        return false;
    AIPoint at;
    at.FromWorld(d->mOrigin.Get().x, d->mOrigin.Get().y, d->mOrigin.Get().z);
    const int64_t reach = 2 * int64_t(gAIParams.mMaxReachDistance);
    // The limit is twice the reach, compared as squares: a reach of 50 gives 100 units, or 10000.
    if (AILevelWeightedDistanceSq(mPosition, at) > Sq(reach)) {
        AIPoint stand = at;
        // FindCube works on a copy, so the door's own origin stays available as the look point and
        // for finding a hider.
        gAIEntity->mMap.FindCube(mPosition, stand);
        if (mMovement.IsWalkingPath() && mMovement.mNavigator.mGoal.IsSame(stand))
            return true;
        const bool ordered = SetMoveOrder(stand, now, &at, AIPoint(), AIPoint(), 0, gAIEntity->mAlarm, nullptr);
        // With no route, or already about as close as a move could bring it, the officer opens the
        // door from where it stands instead of trying the same order again.
        if (!ordered || AIMovement::IsWithinMinMove(mPosition, stand))
            OpenDoorOnHider(handle, at, now, now + kFarHiderDelay);
        return true;
    }
    // Opening waits until the officer can speak, because the order to a hider goes out with it.
    // The think stays taken meanwhile.
    if (d->mState.Get() == door::kDoorState_Closed && !SpeechBusy(mSpeech, now))
        OpenDoorOnHider(handle, at, now, now + kNearHiderDelay);
    return true;
}

void AIOfficer::OpenDoorOnHider(const EntityHandle& handle, const AIPoint& doorPoint, float now, float orderTime)
{
    OpenDoor(handle, now);
    AIPoint near = doorPoint;
    // The order carries a later time than the opening: at now 10, a door within reach passes 11.5
    // and one farther off 10.5.
    if (AICharacter* hider = gAIEntity->FindHiddenCharacterAt(near))
        OrderCompliance(hider, orderTime);
}

void AIOfficer::ClearNextPoint(float now, int team)
{
    if (!gAIEntity)
        return;
    AIPositionCandidate& c = mClearCandidate;
    if (c.mPoint.IsValid() && !c.mUsed) {
        const int side = ComputeApproachPoint(c, 1);
        SetSidePreference(side);
        const AIPoint home = mHome;
        const AIPoint look = c.mPoint;
        // A spot without a route is given up as cleared, or the clear would stay on it for good.
        if (!SetMoveOrder(home, now, &look, AIPoint(), AIPoint(), 0, gAIEntity->mAlarm, nullptr)) {
            TeamElement::OnSpotCleared(team, c.mPoint);
            // Within 12 units the spot counts as reached. A stop-rated spot is excepted and must
            // be settled by sight in Clear.
            c.mUsed = 1;
        } else if (AILevelWeightedDistanceSq(mPosition, mHome) < Sq(kReachedRange) && !IsStopRating(c.mRating)) {
            TeamElement::OnSpotCleared(team, c.mPoint);
            c.mUsed = 1;
        }
        return;
    }
    AIPoint look;
    AIPositionCandidate next;
    // Only reached with the old candidate missing or used, so an open one is never overwritten.
    if (!TeamElement::GetNextClearSpot(mPosition, &look, this, &next, team)) {
        if (mCommandState != kOfficerCmd_Clear)
            return;
        c = AIPositionCandidate{};
        const int16_t actionCell = gAIEntity->mMap.CellOfPoint(mOfficerActionPoint);
        const CubeCell* there = actionCell >= 0 && actionCell != mCell ? gAIEntity->mMap.GetCell(actionCell) : nullptr;
        // When the ordered point lies in another cell that has no exit besides the one toward this
        // cell, the officer covers from where it stands; otherwise it covers from the ordered
        // point.
        const AIPoint from = there && !there->HasOtherExit(mCell) ? mPosition : mOfficerActionPoint;
        WaitAndCover(from, now, team);
        mMovement.SetLeanSide(0);
        return;
    }
    c = next;
    c.mUsed = 0;
    // This call sets mHome, which the look point and the move order below both read, so it must
    // come first.
    const int side = ComputeApproachPoint(c, 0);
    AIPoint lookPoint;
    ComputeLookPoint(mPosition, mHome, c.mPoint, &lookPoint);
    SetSidePreference(side);
    const AIPoint home = mHome;
    SetMoveOrder(home, now, &lookPoint, AIPoint(), AIPoint(), 0, gAIEntity->mAlarm, nullptr);
    DelayInPlace(now, 1);
}

int AIOfficer::ComputeApproachPoint(const AIPositionCandidate& candidate, int useDistance)
{
    // Home starts as the officer's own position, so an invalid candidate or an empty search leaves
    // it in place with no stale destination.
    mHome.AssignClear(mPosition);
    if (!gAIEntity || !candidate.mPoint.IsValid())
        return 0;
    int radius = gAIParams.mCoverDistance;
    // The radius stops 12 units short of the candidate: at a distance of 100 it is 88. Without
    // useDistance the fixed cover distance applies.
    if (useDistance)
        radius = int(IntRoot(AIDistanceSq(mPosition, candidate.mPoint)) - kReachedRange);
    AIPositionList avoid(kClearListCapacity);
    // Places near the other officers are gathered first and passed as the avoid list, so two
    // officers are not sent to one spot.
    gAIEntity->CollectPositionsNearOfficers(avoid, this);
    AIPositionList places(kClearListCapacity);
    AIPoint from = mPosition;
    AIPoint toward = candidate.mPoint;
    gAIEntity->mMap.FindPosition(from, toward, places, mClearFacing & 3, mClearFacing & 12, &avoid, radius);
    const int8_t first = places.FirstUnused();
    if (first >= 0)
        mHome.AssignClear(places.mEntries[first].mPoint);
    return mHome.SideOf(mPosition, candidate.mPoint);
}

void AIOfficer::ComputeLookPoint(const AIPoint& from, const AIPoint& approach, const AIPoint& candidate,
                                 AIPoint* out) const
{
    if (!out)
        return;
    AIDirection d;
    d.FromPoints(from, approach, nullptr, nullptr);
    out->AssignClear(candidate);
    // With no direction to the approach point, as when home is the present position, the look
    // point is the candidate itself.
    if (d == AIDirection::kNone)
        return;
    AIDirection toCandidate;
    toCandidate.FromPoints(from, candidate, nullptr, nullptr);
    // A candidate left of the approach adds two direction steps and one to the right takes two
    // off. Straight ahead, the facing from StartClear decides: 2 adds, 4 subtracts.
    if (toCandidate.IsLeftOf(d, 0)) {
        d.Add(2);
    } else if (toCandidate.IsRightOf(d, 0)) {
        d.Subtract(2);
    } else if (mClearFacing & 3) {
        d.Add(2);
    } else if (mClearFacing & 12) {
        d.Subtract(2);
    } else {
        // With no facing chosen either, the candidate is judged from the approach point, and here
        // the signs are reversed: left subtracts and right adds.
        AIDirection fromApproach;
        fromApproach.FromPoints(approach, candidate, nullptr, nullptr);
        if (fromApproach.IsLeftOf(d, 0))
            d.Subtract(2);
        else if (fromApproach.IsRightOf(d, 0))
            d.Add(2);
    }
    out->Move(AIHeading(d, AILevel()), kLookDistance);
}

void AIOfficer::PieRoom(const AIPoint& point, const AIPoint& second, int side, float now)
{
    if (!gAIEntity)
        return;
    AIPositionList avoid(kClearListCapacity);
    gAIEntity->CollectPositionsNearOfficers(avoid, this);
    AIPoint stage = mHome;
    // Any state but the first two stages starts afresh, the third stage included.
    if (mCommandState != kOfficerCmd_PieRoom1 && mCommandState != kOfficerCmd_PieRoom2) {
        SetCommandState(kOfficerCmd_PieRoom1, kKeepTeam);
        mOfficerActionPoint.AssignClear(point);
        mOfficerActionPoint.y += kPieRaise;
        // Kept as the unraised pivot, because the aim point slides away below and the second stage
        // still needs the original spot.
        mClearOrigin.AssignClear(point);
        mSecondPoint.AssignClear(second);
        mPieSide = int8_t(side);
        AIPoint found = mPosition;
        gAIEntity->mMap.FindPiePosition(point, second, mPosition, &found, &avoid);
        mHome.AssignClear(found);
        const int homeSide = mHome.SideOf(point, second);
        mMovement.mLeanSide = homeSide >= 1 ? AIMovement::kLean_Right : AIMovement::kLean_Left;
        AIDirection look;
        look.FromPoints(second, point, nullptr, nullptr);
        if (side >= 1 || (side == 0 && homeSide < 1))
            look.Add(2);
        else
            look.Subtract(2);
        // Slides the aim point sideways until home loses sight of it, at most 10 × 3 = 30 units,
        // so the officer looks at the edge of its view.
        for (int step = 0; step < kPieSlideSteps && AI_Entity::LineOfSight(mHome, mOfficerActionPoint, 0); ++step)
            mOfficerActionPoint.Move(AIHeading(look, AILevel()), kPieSlideStep);
        stage = mHome;
    } else if (mCommandState == kOfficerCmd_PieRoom1) {
        SetCommandState(kOfficerCmd_PieRoom2, kKeepTeam);
        // The second stage carries the distance between pivot and home over toward the second
        // point: a home 80 units from the pivot gives a stage 80 units along that line. mHome
        // itself is not changed.
        const int distance = int(IntRoot(AIDistanceSq(mClearOrigin, mHome)));
        AI_Entity::PointToward(mClearOrigin, mSecondPoint, distance, &stage);
        stage.y = mSecondPoint.y;
    } else {
        SetCommandState(kOfficerCmd_PieRoom3, kKeepTeam);
        // The corner starts as the second point, which therefore serves as the destination if the
        // search writes nothing.
        AIPoint corner = mSecondPoint;
        gAIEntity->mMap.FindPieCorner(mPosition, mSecondPoint, &corner, &avoid, 1);
        mHome.AssignClear(corner);
        stage = corner;
    }
    AIPoint placed = stage;
    const AIPoint look = mOfficerActionPoint;
    // FindCube tests a copy and the order still goes to the unchanged stage. If either fails the
    // officer settles for In Position, and the next PieRoom call begins again at the first stage.
    if (!gAIEntity->mMap.FindCube(mPosition, placed) ||
        !SetMoveOrder(stage, now, &look, AIPoint(), AIPoint(), 0, gAIEntity->mAlarm, nullptr))
        SetCommandState(kOfficerCmd_InPosition, kKeepTeam);
}
