// The officer's cover and following.

#include <cmath>
#include <cstdio>

#include "ai/AIOfficer.h"
#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/TeamElement.h"
#include "ai/navigation/CubeCell.h"
#include "characters/Char.h"
#include "characters/CharItem.h"
#include "entities/CellEntity.h"
#include "entities/Door.h"
#include "objects/EntityHandle.h"

namespace {

// Puts an officer into cover against a point of threat, finds him a better firing position when
// his view is blocked, and checks on him while he follows his team. WaitAndCover asks the team for
// a spot to watch and hands it to MoveCover, which orders the walk and sets the covering or
// move-to-cover state. Cover starts a new search only while he is not walking. The searches write
// into shared static lists, so a result must be read before the next search reuses its list.
constexpr int kCoverListCapacity = 20;
constexpr float kCoverFlashlightHold = 5.0f;

// The lists of the cover steps: one each, reused, so that a think allocates nothing.
AIPositionList& CoverList()
{
    static AIPositionList list(kCoverListCapacity);
    return list;
}

AIPositionList& AvoidList()
{
    static AIPositionList list(kCoverListCapacity);
    return list;
}

AIPositionList& EvaluatedList()
{
    static AIPositionList list(kCoverListCapacity);
    return list;
}

// The positions next to the other live officers, as points to keep off.
AIPositionList& OtherOfficers(const AIOfficer& officer)
{
    AIPositionList& avoid = AvoidList();
    // The list is static and still holds the entries of the previous search, so it is emptied
    // before collecting.
    avoid.mCount = 0;
    gAIEntity->CollectPositionsNearOfficers(avoid, &officer);
    return avoid;
}

// Gives the first room of the cube cell around the point, or null when there is no cell or the
// cell belongs to no room.
const cell* RoomAt(const AIPoint& p)
{
    const CubeCell* c = gAIEntity->mMap.GetCell(gAIEntity->mMap.CellOfPoint(p));
    return c && c->mRoomCount > 0 ? c->mRooms[0] : nullptr;
}

bool OnFeet(const AICharacter& c)
{
    return c.mActive && (c.Posture() == AICharacter::kPosture_Standing || c.Posture() == AICharacter::kPosture_Complying);
}

}  // namespace

void AIOfficer::MoveCover(const AIPoint& point, int distance, float now)
{
    if (!point.IsValid() || !gAIEntity)
        return;
    mClearCandidate.Set(point, point, 0.0, 0, 0);
    mOfficerActionPoint.AssignClear(point);
    mMovement.SetLeanSide(0);

    AIPositionList& avoid = OtherOfficers(*this);
    AIPositionList& list = CoverList();
    AIPoint from = mPosition;
    AIPoint threat = point;
    const int range = int(gAIParams.mCoverDistance);
    gAIEntity->mMap.FindCoverPosition(from, threat, distance, range, 0, 0, list, &avoid, 1, 0);
    AIPoint player = gAIEntity->GetPlayerPosition();
    if (player.IsValid())
        if (const CubeCell* c = gAIEntity->mMap.GetCell(gAIEntity->mMap.CellOfPoint(player)))
            c->FindCoverPosition(from, player, threat, distance, range, 0, 0, list, &avoid);

    // Both searches above wrote to the same list, so this picks from their joint result. A
    // negative index means no spot was found, and he then covers from where he stands, with mHome
    // left as it was.
    const int8_t best = list.FirstUnused();
    if (best < 0) {
        SetMoveOrder(mPosition, now, &point, AIPoint(), AIPoint(), 0, 0, nullptr);
        SetCommandState(kOfficerCmd_Covering, kKeepTeam);
    } else {
        const AIPositionCandidate& c = list.mEntries[best];
        mHome.AssignClear(c.mPoint);
        // A spot rated below the threat parameter is walked to as exposed: with mThreat at 10, a
        // rating of 9 gives 1 and a rating of 10 gives 0.
        const int exposed = c.mRating < gAIParams.mThreat ? 1 : 0;
        SetMoveOrder(c.mPoint, now, &point, AIPoint(), AIPoint(), exposed, 0, nullptr);
        SetCommandState(kOfficerCmd_MoveToCover, kKeepTeam);
    }
    if (mChar)
        mChar->SetAimState(1, 1.0f);
}

void AIOfficer::Cover(float now)
{
    if (!gAIEntity)
        return;
    AICharacter* target = GetTarget();
    const bool liveTarget = target && OnFeet(*target);
    if (!IsWalkingPath()) {
        // Stays invalid when he already sees the live target or has a clear line to his look
        // point, and an invalid point skips the search below.
        AIPoint toward;
        if (liveTarget) {
            AIPoint seen;
            if (!CanSeeCharacter(*target, &seen, 0, 0))
                toward = target->mPosition;
        } else if (GetLookPoint()->IsValid() && !TestLineOfFire(*GetLookPoint(), 0, 0, 0, 0)) {
            toward = *GetLookPoint();
        }
        if (toward.IsValid()) {
            AIShotArguments shot;
            shot.mShooter = mChar;
            shot.mTarget = liveTarget ? target->mChar : nullptr;
            AIPoint from = mPosition;
            AIPoint goal;
            uint8_t nearFlag = 0;
            uint8_t flag = 0;
            const bool found = gAIEntity->mMap.FindFiringPosition(
                from, toward, shot, &OtherOfficers(*this), int(gAIParams.mCoverDistance),
                int(2 * gAIParams.mCharacterProximity), 0, &goal, &nearFlag, &flag, 1, 0);
            // Goals closer than one clearance are ignored, so he does not shuffle between nearly
            // equal spots. With a clearance of 40, a goal 39 away (1521) is dropped and one 40
            // away (1600) is taken.
            const int64_t clearance = gAIParams.mCharacterClearance;
            if (found && goal.IsValid() && AIDistanceSq(mPosition, goal) >= clearance * clearance) {
                SetMoveOrder(goal, now, &toward, AIPoint(), AIPoint(), 0, 0, nullptr);
                SetCommandState(kOfficerCmd_MoveToCover, kKeepTeam);
            }
        }
    }
    if (mOfficerActionPoint.IsValid() && gAIEntity->mAlarm) {
        const cell* room = RoomAt(mOfficerActionPoint);
        if (room && (room->mLightLevel.Get() == 1 || room->mUseFlashlight.Get())) {
            mFlashlightWanted = 1;
            // Each pass that finds the room dark or flagged pushes the end forward again: at time
            // 12 it becomes 17.
            mFlashlightUntil = now + kCoverFlashlightHold;
        }
    }
    if (mChar)
        mChar->SetAimState(1, 1.0f);
}

void AIOfficer::WaitAndCover(const AIPoint& point, float now, int team)
{
    if (!point.IsValid() || !gAIEntity)
        return;
    AIPositionList& evaluated = EvaluatedList();
    evaluated.mCount = 0;
    evaluated.mAnchor.AssignClear(point);
    AIPoint nearest;
    gAIEntity->mMap.ScanDoorways(1, evaluated, point, &nearest, 1);
    AIPoint threat;
    TeamElement::GetCoverSpot(team == kKeepTeam ? mTeam : team, this, evaluated, &threat);
    // The team must be stored before MoveCover runs, because MoveCover sets its states with
    // kKeepTeam and would otherwise leave him in the old team.
    if (team != kKeepTeam)
        mTeam = int8_t(team);
    if (threat.IsValid()) {
        MoveCover(threat, int(gAIParams.mCoverDistance), now);
        return;
    }
    SetLookPoint(AIPoint());
    SetCommandState(kOfficerCmd_Wait, team);
}

void AIOfficer::Follow(float now)
{
    if (!gAIEntity)
        return;
    TeamElement* element = TeamElement::At(mTeam);
    if (element) {
        const AIPoint& goal = mMovement.mNavigator.mGoal;
        AIPoint trail = element->mPlayerTrailPoint;
        AIPoint anchor = element->mFollowAnchor;
        if (!AIPoint::IsGoodFollowPoint(goal, trail, anchor, 1)) {
            // A poor goal is tolerated while he walks to a place no farther from the trail than he
            // is now. With the goal 50 from the trail and him 80 away, 2500 <= 6400 and no new
            // follow order is requested.
            const bool closingIn = IsWalkingPath() && AIDistanceSq(goal, trail) <= AIDistanceSq(mPosition, trail);
            if (!closingIn)
                TeamElement::RequestRefollow(mTeam);
        }
    }
    AIPoint at = mPosition;
    // Suspects come first: a hostage is looked for only when no suspect is counted.
    AICharacter* seen = mPerception.CountOfClass(kClass_Suspect, true) > 0
                            ? mPerception.FindVisible(*this, at, kClass_Suspect)
                            : mPerception.FindVisible(*this, at, kClass_Hostage);
    if (!seen || !OnFeet(*seen))
        return;
    if (seen->mClass == kClass_Suspect && seen->HasWeapon()) {
        AIArmedCharacter& armed = static_cast<AIArmedCharacter&>(*seen);
        AIDirection aim;
        aim.FromAngle(seen->mChar ? seen->mChar->mAimHeading.Get() : 0.0f);
        AIDirection towardMe;
        towardMe.FromPoints(seen->mPosition, mPosition, nullptr, nullptr);
        // The suspect aims away when his aim equals the opposite of the direction from him to the
        // officer. Someone firing a burst is engaged below even then.
        const bool aimingAway = aim == AIDirection::OppositeOf(towardMe);
        const bool threatening = seen->mChar && seen->mChar->mAimType.Get() == 1 && !aimingAway;
        if (armed.mItemAction.mKind == AIItemAction::kKind_FireBurst || threatening) {
            Engage(seen, seen->mPosition, now, 1, 0);
            return;
        }
    }
    SetLookPoint(seen->mPosition);
}
