// The routines of the suspect's behaviours: surrender, flee, hide, idle, roam, attack, hunt and
// taking a hostage; each hands over to another when its plan fails.

#include <cmath>
#include <cstdlib>

#include "ai/AIHostage.h"
#include "ai/AIParameters.h"
#include "ai/AISuspect.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AINodeSearch.h"
#include "ai/navigation/AIPositionList.h"
#include "ai/navigation/CubeCell.h"
#include "characters/Char.h"
#include "engine/MathUtils.h"

namespace {

// Passed to each AIPositionList built here, whether it gathers points to avoid, doorways or places
// to stand.
constexpr int kCandidates = 20;
// Two points this close in height stand on the same floor.
constexpr int32_t kSameHeight = 18;
// A quiet idler plans anew after standing this long.
constexpr float kIdleReplan = 3.0f;
// A warning is answered for this long.
constexpr float kWarningAnswerTime = 5.0f;

// Takes and returns 64 bits because squared map distances outgrow 32: 50000 squared is
// 2,500,000,000, past the int32_t limit of 2,147,483,647.
int64_t Sq(int64_t v) { return v * v; }

// x or z differ, or the heights lie a floor apart.
bool Differ(const AIPoint& a, const AIPoint& b, bool atHeight)
{
    const int32_t dy = std::abs(a.y - b.y);
    // The flag only settles the boundary case: heights exactly 18 apart differ with atHeight set
    // and count as the same floor without it.
    return a.x != b.x || a.z != b.z || (atHeight ? dy >= kSameHeight : dy > kSameHeight);
}

// Gives null without an AI entity or for a negative index, so callers must test the result before
// using it.
CubeCell* CellOf(int16_t index) { return gAIEntity && index >= 0 ? gAIEntity->mMap.GetCell(index) : nullptr; }

// A random waypoint of the cell; false (out untouched) for a cell without waypoints.
bool RandomWaypoint(int16_t cellIndex, AIPoint* out)
{
    const CubeCell* cell = CellOf(cellIndex);
    // The zero test also protects the modulo below, which would otherwise divide by zero.
    if (!cell || cell->mWaypointCount == 0)
        return false;
    *out = cell->mWaypoints[NextRandom() % cell->mWaypointCount]->mPoint;
    return true;
}

}  // namespace

// Builds the avoid list for this one order: the officers' surroundings when nearOfficers is set,
// their own positions otherwise. The list stays empty without an AI entity. The result is that of
// SetMoveOrder, and Flee relies on it to tell whether the plan failed.
bool AISuspect::MoveAvoiding(const AIPoint& target, float now, const AIPoint& look, int crouch, int run, bool nearOfficers)
{
    AIPositionList avoid(kCandidates);
    if (gAIEntity) {
        if (nearOfficers)
            gAIEntity->CollectPositionsNearOfficers(avoid, nullptr);
        else
            gAIEntity->CollectOfficerPositions(avoid);
    }
    // An invalid look point becomes a null pointer in the first look argument, while the second
    // receives it unchanged.
    return SetMoveOrder(target, now, look.IsValid() ? &look : nullptr, look, AIPoint{}, crouch, run, &avoid);
}

// Ends in one of three ways: complying, standing disarmed and facing the threat, or handing over
// to Flee when contact is lost. Flee passes forced when its route fails under an officer's eyes,
// which skips the stress test.
void AISuspect::Surrender(float now, int forced)
{
    const int32_t a = Aggression();
    const int32_t s = mStress.Get();
    // Each warning level counts as 20 stress. With aggression 60 and stress 30, level 2 gives 70
    // and the suspect complies; level 1 gives 50 and it takes the standing branch below.
    if (s + 20 * mWarningLevel > a || IsComplying() || forced) {
        // Surrender can run again while the suspect already complies; this test keeps the weapon
        // drop, the deadline and the spoken line to the first time.
        if (!IsComplying()) {
            if (HasWeapon()) {
                mChar->PostItemDrop(nullptr);
                mHasWeapon = 0;
            }
            mDeadline = now + gAIParams.mRestraintWait;
            StopMoving(now, 0);
            mChar->PostComply(nullptr);
            // Levels 0 and 1 give COMPLY_1, 2 and 3 give COMPLY_2, and 4 or more give COMPLY_3.
            // The line is picked before Reset runs.
            const char* line = mWarningLevel >= 4 ? "COMPLY_3" : mWarningLevel >= 2 ? "COMPLY_2" : "COMPLY_1";
            Reset();
            Say(now, line, 0);
        }
        if (mPerception.CountOfClass(kClass_Officer, false) > 0) {
            SetStatus("Complying");
            if (AICharacter* officer = MostRelevant(kClass_Officer))
                mThreatPoint = officer->mPosition;
        } else if (!InContact(now)) {
            // No officer known and no contact: the suspect gets up again, since Flee starts with
            // Uncomply. The return matters, because Flee or its successor has recorded its own
            // behaviour and the last line here would overwrite it.
            Flee(now, 1);
            return;
        } else {
            SetStatus("Waiting to Escape");
        }
    } else {
        Reset();
        mMovement.mOrderCrouch = 0;
        if (!InContact(now)) {
            Flee(now, 1);
            return;
        }
        if (HasWeapon()) {
            mChar->PostItemDrop(nullptr);
            mHasWeapon = 0;
            Say(now, "SURRENDER", 0);
            mBoldness.AddScaled(-10);
        }
        // The point to face is chosen by priority: an officer in view, then the remembered sound,
        // then the player's position.
        AIPoint target = gAIEntity ? gAIEntity->GetPlayerPosition() : AIPoint{};
        AICharacter* officer = mPerception.CountOfClass(kClass_Officer, true) > 0 ? MostRelevant(kClass_Officer) : nullptr;
        if (officer)
            target = officer->mPosition;
        else if (mHasSound)
            target = mSoundPoint;
        // The goal is the suspect's own position, so the order serves to turn it toward the target
        // rather than to send it anywhere.
        SetMoveOrder(mPosition, now, &target, AIPoint{}, AIPoint{}, 0, 0, nullptr);
        SetStatus("Surrendering");
    }
    mBehaviour = kBehaviour_Surrender;
}

// Plans a destination when there is none or replan is set, and otherwise carries on with the old
// one. Each failure goes to Hide, or to a forced Surrender, and returns at once so that the
// successor's mBehaviour stands. Hide can in turn pass on to Attack.
void AISuspect::Flee(float now, int replan)
{
    Uncomply();
    if (!mDestination.IsValid() || replan) {
        AIPoint threat;
        AICharacter* officer = nullptr;
        // The threat to run from is the nearest known enemy, else a loud remembered sound, else
        // the most relevant known officer. If none applies the point stays invalid and the test
        // below sends the suspect into hiding.
        if (GetEnemyCount(false) > 0 && FindNearestEnemy())
            threat = FindNearestEnemy()->mPosition;
        else if (IsLoud())
            threat = mSoundPoint;
        else if (mPerception.CountOfClass(kClass_Officer, false) > 0 && (officer = MostRelevant(kClass_Officer)))
            threat = officer->mPosition;
        mThreatPoint = threat;
        if (!threat.IsValid() || !HasExit() || !gAIEntity) {
            // Clearing the destination forces the next Flee to plan again even when it is called
            // without replan.
            mDestination.Clear();
            Hide(1, now);
            return;
        }
        AIPoint destination;
        gAIEntity->mMap.FindFleePosition(mPosition, threat, &destination, mFriendly);
        if (!MoveAvoiding(destination, now, AIPoint{}, 1, 1, false)) {
            // With no way out, a suspect that is both watched and warned gives up; otherwise it
            // tries to hide where it is.
            if (IsWatched() && mWarned) {
                Surrender(now, 1);
            } else {
                mDestination.Clear();
                Hide(1, now);
            }
            return;
        }
        mDestination = destination;
    }
    // The margin between aggression and stress sets the manner of flight. Aggression 70 with
    // stress 40 leaves 30, so it shoots at a visible enemy or tends its weapon on the way.
    // Aggression 40 with stress 75 is 35 over, so it throws the weapon away. Anything between, or
    // an unarmed suspect in panic, just runs.
    if (Aggression() - mStress.Get() > 20) {
        AICharacter* enemy = GetEnemyCount(true) > 0 ? FindNearestEnemy() : nullptr;
        if (enemy && HasWeapon()) {
            AttackPoint(enemy->mPosition, now);
        } else {
            WeaponUpkeep(0);
            mDestination = mMovement.mNavigator.mGoal;
        }
    } else if (mStress.Get() > Aggression() + 30 && HasWeapon()) {
        mChar->PostItemDrop(nullptr);
        mHasWeapon = 0;
        Say(now, "FLEE", 0);
    } else {
        Reset();
        if (replan)
            Say(now, "FLEE", 0);
    }
    // Leaving the level needs all three: an escape node close by, no officer watching, and the
    // time mCanEscapeNow already passed.
    if (gAIEntity && gAIEntity->IsNearEscapeNode(mPosition) && !IsWatched() && now > gAIParams.mCanEscapeNow)
        mChar->Escape(nullptr);
    // Standing still here means the run has ended or never began, so the suspect hides instead of
    // staying in flight.
    if (!IsMoving()) {
        mDestination.Clear();
        Hide(1, now);
        return;
    }
    SetStatus("Fleeing");
    mBehaviour = kBehaviour_Flee;
}

// Keeps the present hiding place while the threat stays roughly where it was, and otherwise takes
// cover against the point where the threat would come in. Without cover it attacks.
void AISuspect::Hide(int replan, float now)
{
    Uncomply();
    mChar->SetAimState(0, 1.0f);
    // The player's position is the fallback; a known officer replaces it, and close gunfire does
    // so only when no officer is known.
    AIPoint threat = gAIEntity ? gAIEntity->GetPlayerPosition() : AIPoint{};
    AICharacter* officer = mPerception.CountOfClass(kClass_Officer, false) > 0 ? MostRelevant(kClass_Officer) : nullptr;
    if (officer)
        threat = officer->mPosition;
    else if (HearsCloseGunfire(now))
        threat = mSoundPoint;
    const int64_t proximity = gAIParams.mCharacterProximity;
    // Compares squares to avoid a root. With a proximity of 100, a weighted squared shift of 6400
    // is within 10000 and the place is kept; 12100 makes the suspect look for a new one.
    const bool keep = !replan && mDestination.IsValid() && mRememberedThreatPoint.IsValid() &&
                      AILevelWeightedDistanceSq(threat, mRememberedThreatPoint) <= Sq(proximity);
    if (!keep) {
        // The raw threat is remembered for the comparison above, while mThreatPoint may be moved
        // to an entry point below. Comparing against the moved point would trigger needless
        // replanning.
        mRememberedThreatPoint = threat;
        mThreatPoint = threat;
        if (gAIEntity) {
            const int16_t threatCell = threat.IsValid() ? gAIEntity->mMap.FindCellIndex(threat.ToWorldPoint()) : int16_t(-1);
            AINodeSearch search;
            // The route runs from the threat's cell to the suspect's own, so its last waypoint is
            // where the threat would arrive. Cover is sought against that point; if no route is
            // found, the threat's own position serves.
            if (search.FindNodePath(threatCell, mCell, threat, mPosition, 1) == 1)
                if (const AIWaypoint* entry = search.mBestRoute.Last())
                    mThreatPoint = entry->mPoint;
        }
        if (!TakeCover(mThreatPoint, now, 0)) {
            Attack(1, now);
            return;
        }
        // TakeCover picks the spot itself, so the destination is read back from the navigator's
        // goal.
        mDestination = mMovement.mNavigator.mGoal;
    }
    SetStatus("Seeking Hiding Place");
    mBehaviour = kBehaviour_Hide;
    if (!IsMoving()) {
        if (IsWatched()) {
            // A spot in an officer's view does not count as hidden, so the behaviour is recorded
            // as flight instead.
            mBehaviour = kBehaviour_Flee;
        } else {
            SetLookPoint(mThreatPoint);
            SetStatus("In Hiding Place");
        }
    }
}

// Picks a point of interest and walks to a place suited to watching it. On false, Attack or Roam
// has already set the behaviour and Idle must return without touching it.
bool AISuspect::PlanQuietIdle(int isNew, float now)
{
    (void)isNew;
    // The boldness roll comes last, so it is drawn only for a new, loud sound.
    if (mNewSound && mHasSound && IsLoud() && mBoldness.Roll(1)) {
        Attack(1, now);
        return false;
    }
    const CubeCell* cell = CellOf(mCell);
    if (mChar->mStartMode.Get() != 1) {
        // A cell with three waypoints or fewer offers too little to walk about in, so the suspect
        // roams elsewhere. The random pick below therefore has at least four to choose from.
        if (!cell || cell->mWaypointCount <= 3) {
            Roam(1, now);
            return false;
        }
        RandomWaypoint(mCell, &mThreatPoint);
        SetStatus("Walking");
    } else {
        AIPositionList doorways(kCandidates);
        AIPoint nearest;
        AIPoint q;
        if (gAIEntity)
            gAIEntity->mMap.ScanDoorways(1, doorways, mPosition, &nearest, 0);
        if (doorways.mCount > 0)
            q = doorways.mEntries[NextRandom() % doorways.mCount].mPoint;
        // Guarding needs an earlier point and a doorway that differs from it. On the first plan,
        // without doorways, or when the same doorway is drawn again, a random waypoint of the cell
        // is used instead.
        if (mThreatPoint.IsValid() && q.IsValid() && Differ(mThreatPoint, q, true)) {
            mThreatPoint = q;
            SetStatus("Guarding");
        } else {
            RandomWaypoint(mCell, &mThreatPoint);
            SetStatus("Patrolling");
        }
    }
    if (gAIEntity && mThreatPoint.IsValid()) {
        AIPositionList avoid(kCandidates);
        gAIEntity->CollectPositionsNearOfficers(avoid, nullptr);
        AIPositionList places(kCandidates);
        AIPoint from = mPosition;
        AIPoint toward = mThreatPoint;
        // The count is checked before the first entry is read; when no place is found the suspect
        // stays without a new order and Idle has it watch the point.
        if (gAIEntity->mMap.FindPosition(from, toward, places, 0, 0, &avoid, int(3 * gAIParams.mCharacterProximity)) &&
            places.mCount > 0)
            SetMoveOrder(places.mEntries[0].mPoint, now, &mThreatPoint, AIPoint{}, AIPoint{}, 0, 0, nullptr);
    }
    return true;
}

// Chooses between a quiet plan, watching a known officer and minding a hostage, then shares the
// closing steps. The quiet plan needs no known enemy, a start mode other than 5, and either a new
// idle or more than three seconds of standing.
void AISuspect::Idle(int isNew, float now)
{
    const int startMode = mChar->mStartMode.Get();
    const bool settled = !IsMoving() && now > mMovement.mState.mSince + kIdleReplan;
    if (GetEnemyCount(false) == 0 && startMode != 5 && (isNew || settled)) {
        if (!PlanQuietIdle(isNew, now))
            return;
    } else if (mPerception.CountOfClass(kClass_Officer, false) > 0) {
        if (AICharacter* officer = MostRelevant(kClass_Officer))
            mThreatPoint = officer->mPosition;
        if (mSpeech.MaySpeak(now, AISpeechTimer::kFrequency_VeryOften) && mWarningLevel >= 1)
            Say(now, "NO_COMPLY", 0);
        SetStatus("Looking");
    } else {
        AICharacter* h = MostRelevant(kClass_Hostage);
        // Skips a hostage that is already complying or is not on the police side; h may also be
        // null here.
        if (h && !(h->mActive && h->Posture() == kPosture_Complying) && h->IsPoliceSide()) {
            const int64_t d2 = AIDistanceSq(mPosition, h->mPosition);
            // Within twice the character proximity the suspect stops and faces the hostage;
            // farther off it walks up to it.
            if (d2 < Sq(2 * int64_t(gAIParams.mCharacterProximity))) {
                StopMoving(now, 0);
                mThreatPoint = h->mPosition;
            } else {
                SetMoveOrder(h->mPosition, now, &h->mPosition, AIPoint{}, AIPoint{}, 0, 0, nullptr);
            }
            if (mSpeech.MaySpeak(now, AISpeechTimer::kFrequency_Average))
                Say(now, "HOSTAGE", 0);
            const bool seenByPlayer = gAIEntity && gAIEntity->mOfficers[0].mPerception.Knows(this, true);
            // Warned and seen by the first officer entry, the suspect may turn on the hostage; the
            // return leaves the behaviour to ShootHostage.
            if (mWarned && seenByPlayer && mBoldness.Roll(1)) {
                ShootHostage(now);
                return;
            }
            if (!mWarned)
                h->RaiseWarning(now, kNoOfficer);
            SetStatus("Handling Hostage");
            h->OnYelledAt(d2, now);
            h->AddStressFromShot(d2, now);
        }
    }
    if (isNew && mSpeech.MaySpeak(now, AISpeechTimer::kFrequency_Average))
        Say(now, "DO_NOTHING", 0);
    if (!IsMoving()) {
        WatchPoint(mThreatPoint, now, 0);
        SetStatus("Waiting");
    }
    mChar->SetAimState(IsLoud() && Aggression() > 60 ? 1 : 0, 1.0f);
    mBehaviour = kBehaviour_Idle;
}

// A successful pick is recorded as Idle, so later thinks continue the walk through Idle. Roam
// remains the behaviour only when no waypoint was found.
void AISuspect::Roam(int, float now)
{
    AIPoint waypoint;
    if (gAIEntity) {
        AIPositionList avoid(kCandidates);
        gAIEntity->CollectPositionsNearOfficers(avoid, nullptr);
        waypoint = gAIEntity->mMap.PickRandomWaypoint(avoid);
    }
    if (waypoint.IsValid()) {
        SetMoveOrder(waypoint, now, nullptr, AIPoint{}, AIPoint{}, 0, 0, nullptr);
        mDestination = waypoint;
        mBehaviour = kBehaviour_Idle;
    } else {
        mBehaviour = kBehaviour_Roam;
    }
    ClearAction();
}

// Works down from a running engagement to a visible enemy to no enemy in view. In the visible
// case, reloading and recovering behind cover are tried before any advance or open attack.
void AISuspect::Attack(int, float now)
{
    Uncomply();
    if (mEngaged) {
        AICharacter* attacker = mEngagedWith;
        // The attacker may be null, in which case the advance goes toward the threat point already
        // held.
        if (attacker)
            mThreatPoint = attacker->mPosition;
        Advance(mThreatPoint, now, attacker, mReactNow, 0);
        SetStatus("Attacking");
    } else if (AICharacter* e = GetEnemyCount(true) > 0 ? FindNearestEnemy() : nullptr) {
        mThreatPoint = e->mPosition;
        const bool reload = Experience() > gAIParams.mMinReloadExperience && NeedsReload();
        if (reload && TakeCover(e->mPosition, now, 1)) {
            SetStatus("Hiding to Reload");
            AIArmedCharacter::Attack(e, e->mPosition, now);
            return;
        }
        // Skipped when a reload was wanted, so a failed search for reloading cover is not repeated
        // for recovery; control falls through to the fight below.
        if (!reload && mStress.Get() > Aggression() && TakeCover(e->mPosition, now, 1)) {
            SetStatus("Hiding to Recover");
            AIArmedCharacter::Attack(e, e->mPosition, now);
            return;
        }
        // Half the aggression is the limit for fighting in the open. At aggression 60, stress 31
        // gives 62 and the suspect advances using cover, while stress 30 gives 60 and it attacks
        // directly.
        if (2 * mStress.Get() > Aggression()) {
            if (Advance(mThreatPoint, now, e, 0, 1)) {
                SetStatus("Shooting");
            } else {
                SetStatus(IsReadyingWeapon()       ? "Taking Cover - Readying"
                          : IsLineOfFireBlocked() ? "Taking Cover - Can't See"
                                                   : "Taking Cover");
                const int64_t clearing = gAIParams.mClearingDistance;
                if (mSpeech.MaySpeak(now, AISpeechTimer::kFrequency_Often) &&
                    AIDistanceSq(mPosition, e->mPosition) < Sq(clearing))
                    Say(now, "SEEK", 0);
            }
        } else {
            const bool engaged = AIArmedCharacter::Attack(e, e->mPosition, now);
            SetStatus(engaged                  ? "Attacking"
                      : IsReadyingWeapon()     ? "Readying To Attack"
                      : IsLineOfFireBlocked() ? "Can't See to Attack"
                                               : "Trying To Attack");
            if (mSpeech.MaySpeak(now, AISpeechTimer::kFrequency_Often))
                Say(now, "ATTACK", 0);
        }
    } else {
        AttackWithoutSight(now);
    }
    if (mSpeech.MaySpeak(now, AISpeechTimer::kFrequency_VeryOften) && mWarningLevel >= 1 &&
        now < mWarningTime + kWarningAnswerTime && InContact(now))
        Say(now, "NO_COMPLY", 0);
    mBehaviour = kBehaviour_Attack;
    mChar->SetAimState(1, 1.0f);
}

// Settles on one thing in order: reload, answer a remembered sound, or cover an entrance. Attack
// still sets the behaviour and aim afterwards, whichever is taken.
void AISuspect::AttackWithoutSight(float now)
{
    if (Experience() > gAIParams.mMinReloadExperience && NeedsReload()) {
        WeaponUpkeep(0);
        SetStatus("Reloading");
        return;
    }
    if (mHasSound) {
        mThreatPoint = mSoundPoint;
        // The strength fades linearly but not below mRememberSound. A strength of 80 losing 10 a
        // second is 50 after three seconds; with a floor of 20 it is held at 20 after seven, where
        // the plain sum would give 10.
        const int32_t faded = int32_t(float(mSoundStrength) - (now - mSoundTime) * float(gAIParams.mDecayPerSecond));
        const int32_t decayed = std::max<int32_t>(gAIParams.mRememberSound, faded);
        const int64_t blindRange = gAIParams.mFiringBlindRange;
        // Every condition must hold, including a blocked line of sight, a weapon, aggression above
        // 70 and a point within range. The last one grants three seconds' worth of decay: a faded
        // 50 plus 30 still passes for an mSoundKind of 80.
        const bool blind = IsLoud() && RemembersLouder(now, 20) && !mFriendly &&
                           !AI_Entity::LineOfSight(mPosition, mThreatPoint, 0) && HasWeapon() && Aggression() > 70 &&
                           AIDistanceSq(mPosition, mThreatPoint) < Sq(blindRange) &&
                           3 * gAIParams.mDecayPerSecond + decayed >= mSoundKind;
        if (blind) {
            // Scatters the aim by -10 to 10 in x and z and 0 to 7 upward; a draw of 45 gives 45 %
            // 21 - 10 = -7. The offsets do not pile up, because the threat point is copied afresh
            // from the sound point on each call.
            mThreatPoint.x += NextRandom() % 21 - 10;
            mThreatPoint.z += NextRandom() % 21 - 10;
            mThreatPoint.y += NextRandom() % 8;
            Engage(nullptr, mThreatPoint, now, 1, 1);
            SetStatus("Firing Blind");
        } else {
            Advance(mThreatPoint, now, nullptr, 0, 0);
            SetStatus("Taking Cover from Noise");
        }
        return;
    }
    if (!mThreatPoint.IsValid()) {
        // A cell without waypoints leaves the threat point as it was.
        if (const CubeCell* cell = CellOf(mCell); cell && cell->mWaypointCount > 0) {
            mThreatPoint = cell->mWaypoints[0]->mPoint;
            // The first waypoint is the default. The loop does not stop at a match, so the last
            // waypoint that passes the neighbour test wins.
            for (int i = 0; i < cell->mWaypointCount; ++i)
                if (cell->mWaypoints[i]->TwoOtherCellNeighbours(nullptr, nullptr))
                    mThreatPoint = cell->mWaypoints[i]->mPoint;
        }
        SetStatus("Cover Entrance");
    } else {
        SetStatus("Taking Cover");
    }
    Advance(mThreatPoint, now, nullptr, 0, 0);
}

// Pursues the latest sound, or the old threat point if there is no newer one. With neither, no
// order is given but the behaviour still becomes Hunt.
void AISuspect::Hunt(float now, int isNew)
{
    Uncomply();
    // A sound at the same x and z up to 18 in height from the current point counts as the same
    // place and does not move it.
    if (mHasSound && mSoundPoint.IsValid() && Differ(mSoundPoint, mThreatPoint, false))
        mThreatPoint = mSoundPoint;
    if (mThreatPoint.IsValid()) {
        Engage(nullptr, mThreatPoint, now, 0, 0);
        if (isNew || mSpeech.MaySpeak(now, AISpeechTimer::kFrequency_Rare))
            Say(now, HasWeapon() ? "HUNT" : "SEEK", 0);
    }
    SetStatus("Hunting");
    mBehaviour = kBehaviour_Hunt;
    mChar->SetAimState(1, 1.0f);
}

// Called repeatedly, it moves through stages: secure a hostage, go to it, retreat with it, then
// hold. mHeldHostage and mDestination carry the stage from one call to the next.
void AISuspect::TakeHostage(float now)
{
    Uncomply();
    const int32_t a = Aggression();
    if (mEngaged) {
        // Both limits must be passed: aggression 90 with stress 30 leaves 60 and shoots, while
        // aggression 80 never does, however calm the suspect is.
        if (a - mStress.Get() > 50 && a > 80)
            ShootHostage(now);
        else if (AICharacter* attacker = mEngagedWith)
            AIArmedCharacter::Attack(attacker, attacker->mPosition, now);
        return;
    }
    // Checked on each call, since the hostage may have died or gained another captor since the
    // last one.
    const bool keeps = mHeldHostage && mHeldHostage->GetCaptor() == this && mHeldHostage->IsAlive();
    if (!keeps) {
        AIHostage* h = static_cast<AIHostage*>(MostRelevant(kClass_Hostage));
        AICharacter* captor = h ? h->GetCaptor() : nullptr;
        // A hostage can be taken over from a dead captor, but not from a living one other than
        // this suspect.
        const bool free = !captor || captor == this || !captor->IsAlive();
        AIHostage* taken = h && h->IsPoliceSide() && free ? h : nullptr;
        if (taken && taken != mHeldHostage)
            Say(now, "HOSTAGE", 0);
        mHeldHostage = taken;
    }
    if (!mHeldHostage || !HasWeapon()) {
        Attack(1, now);
        return;
    }
    AIHostage& hostage = *mHeldHostage;
    AICharacter* o = MostRelevant(kClass_Officer);
    AIPoint reference = hostage.mPosition;
    if (o) {
        const int64_t near = 2 * int64_t(gAIParams.mCharacterProximity);
        // The roll is drawn only with an officer closer than twice the character proximity.
        if (AIDistanceSq(mPosition, o->mPosition) < Sq(near) && mBoldness.Roll(2)) {
            ShootHostage(now);
            return;
        }
        reference = o->mPosition;
    }
    // Captivity is claimed only after the checks above, so a path that went to Attack or
    // ShootHostage has not made this suspect the captor.
    hostage.SetCaptor(this);
    ClearAction();
    const int64_t holdRange = 3 * int64_t(gAIParams.mCharacterProximity);
    if (AIDistanceSq(mPosition, hostage.mPosition) > Sq(holdRange) && !hostage.mMovement.IsWalkingPath()) {
        SetMoveOrder(hostage.mPosition, now, &hostage.mPosition, AIPoint{}, AIPoint{}, 0, 1, nullptr);
        // Clearing the destination makes the retreat be planned anew once the hostage is within
        // reach.
        mDestination.Clear();
        SetStatus("Taking a Hostage");
    } else if (!mDestination.IsValid()) {
        if (gAIEntity)
            gAIEntity->mMap.FindFleePosition(mPosition, reference, &mDestination, mFriendly);
        MoveAvoiding(mDestination, now, reference, 0, 0, false);
        // While the suspect is still walking to this destination no branch applies on later calls,
        // so the order runs undisturbed.
        SetStatus("Fleeing with a Hostage");
    } else if (!IsMoving()) {
        // At the destination it holds against the officer, or against the hostage's position when
        // no officer is known; the roll decides the last argument of Advance.
        Advance(reference, now, o, 0, mBoldness.Roll(3) ? 1 : 0);
        SetStatus("Has a Hostage");
    }
    SetLookPoint(reference);
    mChar->SetAimState(1, 1.0f);
    mBehaviour = kBehaviour_TakeHostage;
}
