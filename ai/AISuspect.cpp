// The suspect's record: its think, its answer to a hit, the bomb trigger and the weighted choice
// of its behaviour.

#include "ai/AISuspect.h"

#include <cstdlib>
#include <initializer_list>

#include "ai/AIHostage.h"
#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/CubeCell.h"
#include "characters/Char.h"
#include "engine/MathUtils.h"
#include "entities/Actor.h"
#include "entities/Trigger.h"
#include "game/GameServices.h"

// mFriendly comes from the character at binding and falls to 0 when an officer hits the suspect,
// so the side can change during play.
bool AISuspect::IsPoliceSide() { return mFriendly != 0; }
bool AISuspect::IsHoldingHostage() { return mHeldHostage != nullptr; }
AICharacter* AISuspect::GetHostage() { return mHeldHostage; }
bool AISuspect::IsFleeing() { return mBehaviour == kBehaviour_Flee; }
bool AISuspect::IsWaiting() { return mBehaviour == kBehaviour_Hide || mBehaviour == kBehaviour_Idle; }
bool AISuspect::IsHunting() { return mBehaviour == kBehaviour_Hunt; }

namespace {

// The trigger's use by a character's generic use.
constexpr int kBombUseStrength = 5;
// The officers of the AI team have record indices above the players'.
constexpr int kLastPlayerOfficer = 7;
// Two points this close in height stand on the same floor.
constexpr int32_t kSameHeight = 18;

int8_t BehaviourOfStartMode(int startMode)
{
    switch (startMode) {
    case 1:
    case 5: return AISuspect::kBehaviour_Idle;
    case 2: return AISuspect::kBehaviour_Hunt;
    case 3: return AISuspect::kBehaviour_Attack;
    case 4: return AISuspect::kBehaviour_Flee;
    default: return AISuspect::kBehaviour_Roam;
    }
}

bool PostureIn(const AICharacter& c, std::initializer_list<int> postures)
{
    const int p = c.Posture();
    for (int q : postures)
        if (p == q)
            return true;
    return false;
}

int64_t Sq(int64_t v) { return v * v; }

}  // namespace

// --- The shared terms.

int AISuspect::Health() const { return mChar ? int(mChar->mHealth.Get()) : 0; }

// mLastSeenTime is written by other characters' updates, so this tells whether someone has seen
// the suspect lately, not whether the suspect sees anyone.
bool AISuspect::InContact(float now) const { return mPerception.mLastSeenTime + gAIParams.mNotSeenDelay >= now; }

bool AISuspect::IsWatched() const
{
    return gAIEntity && gAIEntity->AnyOfficerKnows(const_cast<AISuspect*>(this), true);
}

bool AISuspect::IsLoud() const { return mSoundKind >= gAIParams.mShootSuppressedAmmo; }

bool AISuspect::HearsCloseGunfire(float now) const
{
    // One parameter serves both as the kind to match and, less 50, as the strength to reach: at
    // 200, a strength of 150 passes and 149 does not.
    return mSoundKind == gAIParams.mShootRegularAmmo && now < mSoundTime + gAIParams.mStressDelay &&
           mSoundStrength >= gAIParams.mShootRegularAmmo - 50;
}

bool AISuspect::IsComplying() const { return mActive && Posture() == kPosture_Complying; }

void AISuspect::Uncomply()
{
    if (IsComplying())
        mChar->PostUncomply(nullptr);
}

bool AISuspect::HasExit() const
{
    const CubeCell* cell = gAIEntity && mCell >= 0 ? gAIEntity->mMap.GetCell(mCell) : nullptr;
    return cell && cell->HasExits(mCell);
}

AICharacter* AISuspect::MostRelevant(int aiClass)
{
    // FindVisible writes the distances it measures into the point it is given, so it gets a copy
    // and mPosition stays as it is.
    AIPoint from = mPosition;
    AICharacter* c = mPerception.FindVisible(*this, from, aiClass);
    // A record whose Char is gone is known no more.
    return c && c->mChar ? c : nullptr;
}

int32_t AISuspect::Bonus(int behaviour, int32_t w) const
{
    // A weight below 1 gets no bonus, so a behaviour ruled out by its own weight is not kept alive
    // by habit. Otherwise a weight of 20 with 3 holds left and an influence of 10 becomes 50.
    if (mBehaviour != behaviour || w < 1)
        return w;
    return w + mHoldCount * gAIParams.mPreviousActionInfluence;
}

// --- Binding and thinking.

void AISuspect::InitFromCharacter(int index, Char* character, int aiControlled)
{
    // Set clamps to 0..100. An aggression of 5 gives 50 - 10 plus 0 to 20, so 40 to 60; at 0 the
    // range is -10 to 10 and its negative part becomes 0.
    mBoldness.Set(int16_t(character->mAIAggression.Get() * 10 - 10 + NextRandom() % 21));
    mSteadiness.Set(int16_t((character->mAIExperience.Get() - 2) * 5 + NextRandom() % 21));
    mBehaviour = BehaviourOfStartMode(character->mStartMode.Get());
    mFriendly = character->mAIFriendly.Get() ? 1 : 0;
    InitWeaponState(character, aiControlled, kClass_Suspect, index);
}

// Three ways out of hiding, tried in order: a warned bed hider comes out at once; one warned by a
// recorded officer waits for that officer's speech; otherwise, while mHasSound is 0, a bed hider
// in a cleared room has a chance of 1 in 1000 at each call.
bool AISuspect::ShouldUnhide(float now)
{
    if (mWarned && mBedHider)
        return true;
    const bool officerRecorded = mWarnedBy < AI_Entity::kMaxOfficers && gAIEntity;
    if (officerRecorded && mWarningTime < now) {
        AISpeechTimer& speech = gAIEntity->mOfficers[mWarnedBy].mSpeech;
        const uint8_t state = speech.mState;
        if (state == AIWaitState::kState_WaitingUntil)
            return speech.ResumeIfDue(now);
        return state != AIWaitState::kState_WaitingForNotice;
    }
    return !mHasSound && NextRandom() % 1000 == 0 && mCell >= 0 && gAIEntity &&
           gAIEntity->mMap.IsRoomCleared(mCell) && mActive && Posture() == kPosture_Hiding && mBedHider;
}

// A chain of gates, each ending the think: a running path search gets one step, an unplaced or
// fallen suspect goes to evacuation and movement, a hiding one may come out, a stunned one does
// nothing. Behaviours run only past these. The hiding gate runs the sound and warning decays
// itself; the other gates return without them.
void AISuspect::Think(float now)
{
    mOrdered = 0;
    const bool placedAndBound = mPosition.IsValid() && mActive &&
                                PostureIn(*this, {kPosture_Standing, kPosture_Complying, kPosture_Hiding});
    if (mMovement.IsSearching() && placedAndBound) {
        mMovement.mNavigator.Step();
        return;
    }
    if (!placedAndBound) {
        if (mActive && Posture() == kPosture_Downed && mSpeech.MaySpeak(now, AISpeechTimer::kFrequency_Often))
            Say(now, "DOWN", 0);
        UpdateEvacuation(now);
        UpdateMovement(now, 0);
        return;
    }
    if (Posture() == kPosture_Hiding) {
        if (ShouldUnhide(now))
            mChar->PostUnhide(nullptr);
        DecayWarnings(now);
        DecaySoundMemory(now);
        return;
    }
    if (mStunnedUntil > now)
        return;
    if (IsAlerted() || mBehaviour == kBehaviour_Bomb) {
        RunBehaviour(now);
        UpdateItemAction(now);
        UpdateMovement(now, GetLookPoint()->IsValid() ? 1 : 0);
    }
    AICharacter* attacker = mEngagedWith;
    // Clearing mEngaged makes the next hit count as the first of a new engagement, which OnHit
    // answers with an immediate think. The null test must stand before the attacker's members are
    // read.
    if (now > mEngagedTime + gAIParams.mStressDelay || !attacker || !attacker->mActive ||
        !PostureIn(*attacker, {kPosture_Standing, kPosture_Complying})) {
        mEngaged = 0;
        mEngagedWith = nullptr;
    }
    DecaySoundMemory(now);
    DecayWarnings(now);
}

void AISuspect::OnHit(AICharacter* attacker, float now)
{
    if (!attacker)
        return;
    // Read before mEngaged is raised: only the first hit of an engagement makes the suspect think
    // at once, later ones wait for the ordinary think.
    const bool wasUnderFire = mEngaged != 0;
    mEngaged = 1;
    mEngagedWith = attacker;
    mEngagedTime = now;
    AIPoint from = attacker->mPosition;
    from.SetDistanceSq(mPosition);
    OnShotNearby(from.mDistSq, now);
    attacker->CountShot();
    const int posture = Posture();
    // Only an AI officer, index 8 and up, announces its own target here. mReported then makes
    // perception drop the body when it is next seen.
    if (attacker->IsOfficer() && attacker->mIndex > kLastPlayerOfficer && attacker->GetTarget() == this && mActive) {
        const char* line = posture == kPosture_Downed ? "SUSPECT_DOWN" : posture == kPosture_Dead ? "SUSPECT_NEUT" : nullptr;
        if (line) {
            attacker->Say(now, line, 0, "DYNAMIC", nullptr);
            mReported = 1;
        }
    }
    if (mActive && (posture == kPosture_Downed || posture == kPosture_Dead)) {
        mChar->PostItemDrop(nullptr);
        mHasWeapon = 0;
    } else if (!wasUnderFire) {
        Think(now);
    }
    // The side changes last, so the think above still runs with the former side.
    if (attacker->IsOfficer())
        mFriendly = 0;
}

void AISuspect::Bomb(GameEntity* triggerEntity, float now)
{
    mAlerted = 1;
    Uncomply();
    const actor* body = AsActor(triggerEntity);
    if (!body) {
        mBombTrigger = EntityHandle{};
        Attack(1, now);
        return;
    }
    // RunBehaviour calls Bomb again on each run while this behaviour lasts; taking the goal,
    // speaking the line and clearing the action happen just on entry.
    if (mBehaviour != kBehaviour_Bomb) {
        mBehaviour = kBehaviour_Bomb;
        mBombTrigger.SetFromRecord(triggerEntity);
        const Vector3 origin = body->mPos.Get();
        AIPoint at;
        at.FromWorld(origin.x, origin.y, origin.z);
        mThreatPoint = at;
        if (gAIEntity)
            gAIEntity->mMap.FindCube(at, mThreatPoint);
        Say(now, "BOMB", 0);
        ClearAction();
    }
    WorkBomb(triggerEntity, now);
}

void AISuspect::WorkBomb(GameEntity* triggerEntity, float now)
{
    const int64_t reach = gAIParams.mMaxReachDistance;
    if (AILevelWeightedDistanceSq(mPosition, mThreatPoint) < Sq(reach)) {
        if (IsMoving())
            StopMoving(now, 0);
        // At the trigger, a line being spoken finishes first. Then a ready trigger is used, and
        // once it is no longer ready the job counts as done and the handle is dropped.
        const uint8_t speech = mSpeech.mState;
        const bool speaking = speech == AIWaitState::kState_WaitingForNotice || speech == AIWaitState::kState_WaitingUntil;
        const trigger* t = AsTrigger(triggerEntity);
        if (speaking && !mSpeech.ResumeIfDue(now)) {
            SetStatus("Heroicly Speaking");
        } else if (t && t->mState.Get() == trigger::kTriggerState_Ready) {
            EntityHandleProperty target;
            target.SetFromRecord(triggerEntity);
            mChar->PostGenericUse(kBombUseStrength, &target, nullptr);
            SetStatus("Blowing a Bomb");
        } else {
            SetStatus("Blown Up");
            mBombTrigger = EntityHandle{};
            Idle(1, now);
        }
        return;
    }
    const AIPoint& goal = mMovement.mNavigator.mGoal;
    // An order already under way to this goal is kept, so the move is not ordered anew on each
    // think. x and z must match exactly, height within 18: 100 against 118 keeps the order, 119
    // does not.
    if (IsMoving() && goal.x == mThreatPoint.x && goal.z == mThreatPoint.z &&
        std::abs(goal.y - mThreatPoint.y) <= kSameHeight)
        return;
    if (!SetMoveOrder(mThreatPoint, now, &mThreatPoint, AIPoint{}, AIPoint{}, 0, 1, nullptr)) {
        mBombTrigger = EntityHandle{};
        Attack(1, now);
        return;
    }
    SetStatus("Blowing a Bomb");
}

void AISuspect::ShootHostage(float now)
{
    Uncomply();
    AICharacter* h = MostRelevant(kClass_Hostage);
    // Just the most relevant hostage is considered; when it is not on the police side, no other is
    // looked for and the suspect attacks.
    if (h && h->IsPoliceSide()) {
        Engage(h, h->mPosition, now, 1, 1);
        SetStatus("Shooting a Hostage");
        mBehaviour = kBehaviour_ShootHostage;
        return;
    }
    Attack(1, now);
}

// --- The choice.

void AISuspect::Weigh(float now, bool hasExit, int32_t (&w)[kBehaviourCount])
{
    w[kBehaviour_Surrender] = WeighSurrender(now, hasExit);
    w[kBehaviour_Flee] = WeighFlee(now, hasExit);
    w[kBehaviour_Hide] = WeighHide(now, hasExit);
    w[kBehaviour_Idle] = WeighIdle(now);
    w[kBehaviour_Roam] = WeighRoam(now);
    w[kBehaviour_Attack] = WeighAttack(now);
    w[kBehaviour_Hunt] = WeighHunt(now);
    w[kBehaviour_TakeHostage] = WeighTakeHostage(now);
    w[kBehaviour_ShootHostage] = WeighShootHostage(now);
    // Zero keeps the weighted draw from starting a bomb run; Bomb sets that behaviour itself.
    w[kBehaviour_Bomb] = 0;
}

void AISuspect::RunBehaviour(float now)
{
    const int8_t prev = mBehaviour;
    int isNew = 0;
    // Each elapsed delay uses up one hold, and with none left it forces a reaction. Unless a draw
    // renews it, a hold count of 2 lasts two delays and the third brings a fresh choice.
    if (now > mReevaluateTime + gAIParams.mStateChangeDelay) {
        mReevaluateTime = now;
        if (mHoldCount > 0)
            --mHoldCount;
        else
            mReactNow = 1;
    }
    if (AICharacter* officer = MostRelevant(kClass_Officer)) {
        const int64_t proximity = gAIParams.mCharacterProximity;
        if (officer->mIndex > kLastPlayerOfficer && AIDistanceSq(officer->mPosition, mPosition) < Sq(proximity)) {
            mBehaviour = kBehaviour_Surrender;
            mStress.Set(100);
            mReactNow = 0;
        }
    }
    // Without holds Bonus adds nothing, so in a forced reaction the current behaviour competes on
    // its bare weight.
    if (mReactNow) {
        mHoldCount = 0;
        mDestination.Clear();
    }
    const bool weighable = mBehaviour >= kBehaviour_Flee && mBehaviour <= kBehaviour_ShootHostage;
    if ((mReactNow || now - mWeighTime > kWeighInterval) && weighable) {
        mWeighTime = now;
        int32_t w[kBehaviourCount];
        Weigh(now, HasExit(), w);
        int64_t sum = 0;
        for (int32_t v : w)
            sum += v;
        if (sum > 0) {
            // Weights 10, 0 and 30 sum to 40, so r is 0 to 39: r = 9 picks the first, r = 10 the
            // third, and a zero weight is never picked. When the sum is 0 the old behaviour stays.
            const int64_t r = NextRandom() % sum;
            int64_t running = 0;
            for (int i = 0; i < kBehaviourCount; ++i) {
                running += w[i];
                if (running > r) {
                    mBehaviour = int8_t(i);
                    break;
                }
            }
            // The same behaviour drawn with no holds left also counts as new: its holds are
            // renewed and it starts over without a destination.
            if (mBehaviour != prev || mHoldCount == 0) {
                mHoldCount = kHoldCount;
                mReevaluateTime = now;
                isNew = 1;
                mDestination.Clear();
            }
        }
    }
    // Placed after the draw and before the switch, so that the debug flag overrides whatever was
    // chosen.
    if (IsDebugFlagSet(kDebug_AllAttack)) {
        mBoldness.Set(100);
        mStress.Set(0);
        mMarksmanship.Set(70);
        mBehaviour = GetEnemyCount(false) > 0 ? kBehaviour_Attack : kBehaviour_Hunt;
        if (gAIEntity)
            mThreatPoint = gAIEntity->GetPlayerPosition();
        mFriendly = 0;
    }
    switch (mBehaviour) {
    case kBehaviour_Surrender: Surrender(now, 0); break;
    case kBehaviour_Flee: Flee(now, isNew); break;
    case kBehaviour_Hide: Hide(isNew, now); break;
    case kBehaviour_Idle: Idle(isNew, now); break;
    case kBehaviour_Roam: Roam(isNew, now); break;
    case kBehaviour_Attack: Attack(isNew, now); break;
    case kBehaviour_Hunt: Hunt(now, isNew); break;
    case kBehaviour_ShootHostage: ShootHostage(now); break;
    case kBehaviour_Bomb: Bomb(mBombTrigger.ResolveServer(), now); break;
    case kBehaviour_TakeHostage: TakeHostage(now); break;
    default: break;
    }
    const bool quiet = mBehaviour == kBehaviour_Hide || mBehaviour == kBehaviour_Idle || mBehaviour == kBehaviour_Roam;
    if (quiet && mPerception.CountOfClass(kClass_Officer, true) > 0) {
        AICharacter* officer = MostRelevant(kClass_Officer);
        const int64_t clearing = gAIParams.mClearingDistance;
        if (officer && AIDistanceSq(officer->mPosition, mPosition) < Sq(clearing) &&
            mSpeech.MaySpeak(now, AISpeechTimer::kFrequency_Average))
            Say(now, "ENCOUNTER", 0);
    }
    if (mPerception.CountOfClass(kClass_Hostage, false) == 0)
        mContact = 0;
    // Cleared at the end, so a request raised by perception just before this think is used once
    // and not again at the next.
    mReactNow = 0;
}
