// The eight behaviours of a hostage or civilian.

#include "ai/AIHostage.h"

#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AINodeSearch.h"
#include "ai/navigation/AIPositionList.h"
#include "ai/navigation/CubeCell.h"
#include "characters/Char.h"
#include "engine/MathUtils.h"

namespace {

// The candidate lists of the position searches.
constexpr int kListCapacity = 20;

// Widens before multiplying, so the square of a large 32-bit distance cannot overflow.
int64_t Squared(int32_t d) { return int64_t(d) * d; }

// A null character gives an empty point, which callers recognise with IsValid() instead of
// checking the pointer.
AIPoint PositionOf(const AICharacter* c) { return c ? c->mPosition : AIPoint{}; }

}  // namespace

bool AIHostage::MoveTo(const AIPoint& target, float now, const AIPoint& look, const AIPoint& threat, int crouch,
                       int run, const AIPositionList* candidates)
{
    // An invalid look point becomes a null facing, so the order carries no facing at all.
    const AIPoint* facing = look.IsValid() ? &look : nullptr;
    return SetMoveOrder(target, now, facing, threat, AIPoint{}, crouch, run, candidates);
}

// Takes the first entry the cover search returns. On failure neither the destination nor the
// running order is touched. The result of MoveTo is not looked at, so true means that a place was
// found, not that a route to it exists.
bool AIHostage::MoveToCover(const AIPoint& threat, int32_t range, float now)
{
    AIPositionList goals(kListCapacity);
    gAIEntity->CollectCharacterGoals(goals, this);
    AIPositionList found(kListCapacity);
    AIPoint from = mPosition;
    AIPoint against = threat;
    gAIEntity->mMap.FindCoverPosition(from, against, range, range, 0, 1, found, &goals, IsPoliceSide() ? 1 : 0, 0);
    if (found.mCount <= 0)
        return false;
    const AIPositionCandidate& best = found.mEntries[0];
    mDestination.AssignClear(best.mPoint);
    MoveTo(mDestination, now, threat, threat, best.mRating < gAIParams.mThreat ? 1 : 0, 1, nullptr);
    return true;
}

// Has two halves: a character that does not give in yet stands its ground or runs, and one that
// gives in takes the posture and then gets a status by who holds it. Both halves may hand over to
// Flee.
void AIHostage::Comply(float now, bool isNew)
{
    mMovement.mOrderCrouch = 0;
    const bool complying = Posture() == kPosture_Complying;
    // A warned character gives in once stress plus ten per warning level exceeds boldness. With
    // stress 30 and boldness 55, level 2 gives 50 and it holds out, while level 3 gives 60 and it
    // complies.
    const bool givesIn = isNew || complying ||
                         (mWarned && mStress.Get() + 10 * mWarningLevel > mBoldness.Get());
    const bool seen = SeenRecently(now);
    if (!givesIn) {
        // Surrendering: it stays and turns to the police, or runs while nobody watches.
        AICharacter* officer = NearestKnown(kClass_Officer);
        const AIPoint face = officer            ? officer->mPosition
                             : mSoundPoint.IsValid() ? mSoundPoint
                                                     : gAIEntity->OfficerPosition(0);
        if (!seen || !mWarned || (Known(kClass_Suspect) > 0 && Known(kClass_Officer) > 0 && GunshotHeard(now))) {
            // Flee may itself pass on to another behaviour, so mBehaviour is set before the call
            // and left alone after it.
            mBehaviour = kBehaviour_Flee;
            Flee(now, true);
            return;
        }
        // The target is its own position, so the order only serves to turn it toward the face
        // point.
        MoveTo(mPosition, now, face, AIPoint{}, 0, 0, nullptr);
        if (mSpeech.MaySpeak(now, AISpeechTimer::kFrequency_VeryOften)) {
            // Stress counts double here: 30 against a boldness of 50 gives 60 and it says it
            // surrenders. That also takes from boldness, which brings the warning test above
            // closer to giving in.
            if (2 * mStress.Get() > mBoldness.Get()) {
                Say(now, "SURRENDER", 0);
                mBoldness.AddScaled(-40);
            } else {
                Say(now, "NO_COMPLY", 0);
            }
        }
        SetStatus("Surrendering");
        mBehaviour = kBehaviour_Comply;
        return;
    }
    // Runs on each call that gives in while the posture is not yet complying, so the restraint
    // deadline is renewed until the posture is reached.
    if (!complying) {
        mDeadline = now + gAIParams.mRestraintWait;
        StopMoving(now, 0);
        mChar->PostComply(nullptr);
        // The line follows the warning level: up to 1, then 2 to 4, then 5 and above. Without a
        // known warner it stays silent.
        if (mWarnedBy != kNoOfficer)
            Say(now, mWarningLevel <= 1 ? "COMPLY_1" : mWarningLevel <= 4 ? "COMPLY_2" : "COMPLY_3", 0);
        mEncounterSaid = 0;
    } else if (mSpeech.MaySpeak(now, AISpeechTimer::kFrequency_Often) || (!mEncounterSaid && mSpeech.IsRunning(now))) {
        // Until the first encounter line is said, a running speech timer is enough to get here;
        // afterwards MaySpeak has to allow it. The flag is set only when an officer is really in
        // view.
        if (VisibleWithin(kClass_Officer, gAIParams.mClearingDistance)) {
            Say(now, "ENCOUNTER", 0);
            mEncounterSaid = 1;
        }
    }
    // A known officer outranks a known suspect. With neither an officer nor a captor off the
    // police side, the character stays down only while it was seen recently; unwatched, it gets up
    // and flees.
    if (Known(kClass_Officer) > 0) {
        SetStatus("Complying");
    } else if (AICharacter* captor = Known(kClass_Suspect) > 0 ? NearestKnown(kClass_Suspect) : nullptr;
               captor && !captor->IsPoliceSide()) {
        SetStatus("Held Hostage");
        mLookPoint.AssignClear(captor->mPosition);
    } else if (!seen) {
        mBehaviour = kBehaviour_Flee;
        Flee(now, true);
        return;
    } else {
        SetStatus("Waiting to Escape");
    }
    mBehaviour = kBehaviour_Comply;
}

// Picks a threat and a destination when the flight is new or has no destination; otherwise it only
// watches the walk. No threat, no exits, no route and a finished walk all end in SeekHidingPlace.
void AIHostage::Flee(float now, bool isNew)
{
    if (Posture() == kPosture_Complying)
        mChar->PostUncomply(nullptr);
    if (!mDestination.IsValid() || isNew) {
        AIPoint threat;
        // The first source that applies wins: a known enemy, then a sound of at least the
        // suppressed shot's kind, then a known officer.
        if (GetEnemyCount(false) > 0)
            threat = PositionOf(FindNearestEnemy());
        else if (mSoundKind >= gAIParams.mShootSuppressedAmmo && mSoundPoint.IsValid())
            threat = mSoundPoint;
        else if (Known(kClass_Officer) > 0)
            threat = PositionOf(NearestKnown(kClass_Officer));
        mLookPoint.AssignClear(threat);
        if (!threat.IsValid() || !RoomHasExits()) {
            mBehaviour = kBehaviour_SeekHidingPlace;
            SeekHidingPlace(true, now, true);
            return;
        }
        AIPoint destination;
        gAIEntity->mMap.FindFleePosition(mPosition, threat, &destination, IsPoliceSide() ? 1 : 0);
        mDestination.AssignClear(destination);
        AIPositionList officers(kListCapacity);
        gAIEntity->CollectOfficerPositions(officers);
        if (!MoveTo(mDestination, now, threat, threat, 1, 1, &officers)) {
            mBehaviour = kBehaviour_SeekHidingPlace;
            SeekHidingPlace(true, now, true);
            return;
        }
    }
    // A route still being searched counts as under way: the flight ends where the walk does.
    if (!IsOnTheWay()) {
        // SeekHidingPlace searches only when there is no destination, so the finished one must be
        // cleared first.
        mDestination.Clear();
        mBehaviour = kBehaviour_SeekHidingPlace;
        SeekHidingPlace(true, now, true);
        return;
    }
    // Said only here, after the route was accepted, so a flight that turned into hiding at once
    // stays silent.
    if (isNew)
        Say(now, "FLEE", 0);
    SetStatus("Fleeing");
    mBehaviour = kBehaviour_Flee;
}

// Chooses what to hide from, sends the character to cover from it, and once the walk is over
// checks whether an officer knows of it. With forced set, being known leads to Comply instead of
// back to the flight that has just failed.
void AIHostage::SeekHidingPlace(bool isNew, float now, bool forced)
{
    CubeCellMap& map = gAIEntity->mMap;
    AIPoint threat;
    if (Known(kClass_Suspect) > 0) {
        threat = PositionOf(NearestKnown(kClass_Suspect));
    } else if (Known(kClass_Officer) > 0) {
        threat = PositionOf(NearestKnown(kClass_Officer));
    } else if (GunshotHeard(now)) {
        threat = mSoundPoint;
    } else {
        AIPositionList scratch(kListCapacity);
        map.ScanDoorways(1, scratch, mPosition, &threat, IsPoliceSide() ? 1 : 0);
    }
    // Also catches the case where a class is known but the nearest lookup gave null, which leaves
    // the threat empty.
    if (!threat.IsValid())
        threat = gAIEntity->OfficerPosition(0);
    // A new search also looks for a place from the threat the look point already names (a flight
    // that found no way out leaves it there).
    if (!mDestination.IsValid() && (isNew || !threat.IsSameLoose(mLookPoint)) && (!IsOnTheWay() || isNew)) {
        // It hides from where the threat would come in: the first point of the way between.
        AINodeSearch search;
        AIPoint lookFrom = threat;
        // The search runs from the threat to this character, so the first path point lies at the
        // threat's end. Without a path or a valid first point, the threat's own position is used.
        if (search.FindNodePath(map.CellOfPoint(threat), mCell, threat, mPosition, 0) == 1) {
            AIPoint first;
            search.mPath.GetCurrent(&first);
            if (first.IsValid())
                lookFrom = first;
        }
        mLookPoint.AssignClear(lookFrom);
        // If no cover is found no order goes out, and without a walk the character counts below as
        // hidden where it stands.
        MoveToCover(mLookPoint, gAIParams.mMaxViewRange, now);
    }
    SetStatus("Seeking Hiding Place");
    mBehaviour = kBehaviour_SeekHidingPlace;
    if (IsOnTheWay())
        return;
    if (gAIEntity->AnyOfficerKnows(this, true)) {
        if (forced || (IsPoliceSide() && mWarned)) {
            mBehaviour = kBehaviour_Comply;
            Comply(now, true);
        } else {
            // Flee is only set as the behaviour, not called, because it could lead straight back
            // into this method.
            mBehaviour = kBehaviour_Flee;
        }
        return;
    }
    SetStatus("In Hiding Place");
}

// A held character never picks a waypoint here. Others do so when they have no destination and the
// wait is new or has lasted too long: with a movement state since 10, a time of 13 still rests and
// 13.5 picks.
void AIHostage::Wait(bool isNew, float now)
{
    const uint8_t startMode = StartMode();
    if (startMode != kStartMode_Held && !mDestination.IsValid() &&
        (isNew || (!IsOnTheWay() && now - mMovement.mState.mSince > kWaitRestTime))) {
        int16_t cellIndex = -1;
        int32_t cube = -1;
        gAIEntity->mMap.GetCellAndCube(mPosition, &cellIndex, &cube);
        if (const CubeCell* cell = gAIEntity->mMap.GetCell(cellIndex)) {
            // A cell with three waypoints or fewer offers too little choice, so the character
            // wanders across the map instead; a hider must stay in its cell.
            if (cell->mWaypointCount <= 3 && startMode != kStartMode_Hiding) {
                mBehaviour = kBehaviour_Wander;
                Wander(true, now);
                return;
            }
            // A hider's cell may have no waypoint at all: it stays.
            const AIWaypoint* to =
                cell->mWaypointCount > 0 ? cell->mWaypoints[NextRandom() % cell->mWaypointCount] : nullptr;
            if (to) {
                MoveTo(to->mPoint, now, AIPoint{}, AIPoint{}, 0, 0, nullptr);
                // Read back from the navigator, so it has to follow the move order. While it is
                // valid, no further waypoint is picked.
                mDestination.AssignClear(mMovement.mNavigator.mGoal);
            }
        }
    }
    if (isNew)
        Say(now, "DO_NOTHING", 0);
    if (Known(kClass_Officer) > 0) {
        if (AICharacter* officer = NearestKnown(kClass_Officer))
            mLookPoint.AssignClear(officer->mPosition);
    } else if (mHasSound && mSoundPoint.IsValid()) {
        mLookPoint.AssignClear(mSoundPoint);
    }
    SetStatus("Waiting");
    mBehaviour = kBehaviour_Wait;
}

// Gives a single move order to a random waypoint, with the other characters' goals handed to the
// picker.
void AIHostage::Wander(bool, float now)
{
    AIPositionList goals(kListCapacity);
    gAIEntity->CollectCharacterGoals(goals, this);
    const AIPoint& to = gAIEntity->mMap.PickRandomWaypoint(goals);
    // Leaves mBehaviour as the caller set it, which is Wander when Wait called.
    if (!to.IsValid())
        return;
    MoveTo(to, now, AIPoint{}, AIPoint{}, 0, 0, nullptr);
    mDestination.AssignClear(to);
    // The walk goes on under Wait, and the valid destination keeps Wait from choosing another
    // waypoint over it.
    mBehaviour = kBehaviour_Wait;
}

// Takes the threat from the first source that has one: the engagement, the nearest enemy, the last
// sound, then the threat of the current route. With none it hides instead.
void AIHostage::TakeCover(bool isNew, float now)
{
    AIPoint threat;
    if (mEngaged && mEngagedWith)
        threat = mEngagedWith->mPosition;
    else if (GetEnemyCount(false) > 0)
        threat = PositionOf(FindNearestEnemy());
    else if (mSoundPoint.IsValid())
        threat = mSoundPoint;
    else if (mMovement.mNavigator.mThreat1.IsValid())
        threat = mMovement.mNavigator.mThreat1;
    if (!threat.IsValid()) {
        mBehaviour = kBehaviour_SeekHidingPlace;
        SeekHidingPlace(isNew, now, false);
        return;
    }
    AIPoint look = mLookPoint;
    // The look point holds the threat the cover was taken against. With a clearance of 50, a
    // threat that moved 30 keeps the cover, and one that moved 60 starts a new search.
    if (mDestination.IsValid() && look.IsValid() &&
        AIDistanceSq(threat, look) <= Squared(gAIParams.mCharacterClearance)) {
        SetStatus("In Cover");
    } else {
        MoveToCover(threat, gAIParams.mCoverDistance, now);
        if (isNew)
            Say(now, "TAKE_COVER", 0);
        SetStatus("Taking Cover");
    }
    // Updated only once the walk is over, so during the run the comparison above still uses the
    // older threat.
    if (!IsOnTheWay())
        mLookPoint.AssignClear(threat);
    // A warning given at 20 can still be refused at 24.9, but not at 25.
    if (mSpeech.MaySpeak(now, AISpeechTimer::kFrequency_Often) && mWarningLevel >= 1 &&
        now < mWarningTime + kRefusalWindow)
        Say(now, "NO_COMPLY", 0);
    mBehaviour = kBehaviour_TakeCover;
}

void AIHostage::Hunt(float now, bool)
{
    const int run = GunshotHeard(now) ? 1 : 0;
    if (Known(kClass_Officer) > 0) {
        if (AICharacter* officer = NearestKnown(kClass_Officer)) {
            const AIPoint at = officer->mPosition;
            // Within twice the proximity distance it targets its own position, so it stops short
            // of the officer but keeps facing him.
            const bool far = AILevelWeightedDistanceSq(mPosition, at) > Squared(2 * gAIParams.mCharacterProximity);
            MoveTo(far ? at : mPosition, now, at, AIPoint{}, 0, run, nullptr);
        }
    } else if (mHasSound && mNewSound && mSoundPoint.IsValid() &&
               !mSoundPoint.IsSameLoose(mMovement.mNavigator.mGoal)) {
        // Only a new sound away from the present goal gets here, so the walk is not ordered again
        // for the same place.
        MoveTo(mSoundPoint, now, mSoundPoint, AIPoint{}, 0, run, nullptr);
    }
    SetStatus("Hunting");
    mBehaviour = kBehaviour_Hunt;
}

// While the captor lives, finds a place to stand by him with regard to the nearest officer.
// Without a living captor it complies or hides, depending on whether an officer is perceived.
void AIHostage::MoveToHostageTaker(float now)
{
    if (Posture() == kPosture_Complying)
        mChar->PostUncomply(nullptr);
    AICharacter* officer = NearestKnown(kClass_Officer);
    const AIPoint face = officer ? officer->mPosition : mPosition;
    if (mCaptor && mCaptor->IsAlive()) {
        SetStatus("a Hostage");
        const AIPoint captor = mCaptor->mPosition;
        const bool close = AIDistanceSq(mPosition, captor) < Squared(2 * gAIParams.mCharacterClearance);
        // A new place is sought only when it is too far from the captor or the officer has moved
        // from the stored look point, which is why that point is updated after this test.
        if (!close || !mLookPoint.IsSameLoose(face)) {
            AIPoint stand;
            if (gAIEntity->mMap.FindStandPoint(face, captor, &stand, gAIParams.mCharacterProximity, 0, 1) &&
                stand.IsValid() && !stand.IsSameLoose(mMovement.mNavigator.mGoal)) {
                MoveTo(stand, now, face, AIPoint{}, 0, 0, nullptr);
                SetStatus("Moving To Hostage Taker");
            }
        }
        mLookPoint.AssignClear(face);
        mBehaviour = kBehaviour_MoveToCaptor;
        return;
    }
    // A captor whose record no longer holds a character holds nobody.
    if (mCaptor && !mCaptor->mActive)
        mCaptor = nullptr;
    if (mPerception.CountOfClass(kClass_Officer, true) > 0) {
        mBehaviour = kBehaviour_Comply;
        Comply(now, true);
    } else {
        mBehaviour = kBehaviour_SeekHidingPlace;
        SeekHidingPlace(true, now, false);
    }
}
