#pragma once

#include <cstdint>

#include "ai/AIArmedCharacter.h"
#include "ai/navigation/AIPoint.h"
#include "objects/EntityHandle.h"

class AIHostage;
class GameEntity;

// A suspect: an armed record that chooses one of ten behaviours by a weighted draw over its
// traits and what it perceives, keeps it for a while and carries it out.
class AISuspect : public AIArmedCharacter {
public:
    enum : int8_t {
        kBehaviour_None = -1,
        kBehaviour_Surrender = 0,
        kBehaviour_Flee = 1,
        kBehaviour_Hide = 2,
        kBehaviour_Idle = 3,
        kBehaviour_Roam = 4,
        kBehaviour_Attack = 5,
        kBehaviour_Hunt = 6,
        kBehaviour_ShootHostage = 7,
        kBehaviour_Bomb = 8,
        kBehaviour_TakeHostage = 9,
    };
    static constexpr int kBehaviourCount = 10;
    // The hold count a freshly chosen behaviour starts with.
    static constexpr int8_t kHoldCount = 4;
    // The debug flag that sends every suspect into the attack.
    static constexpr uint32_t kDebug_AllAttack = 0x100;
    // The weights are weighed again after this many seconds without a re-evaluation.
    static constexpr float kWeighInterval = 2.0f;

    // No behaviour yet, no hostage, no bomb trigger, no points, not on the police side.
    AISuspect() = default;

    bool IsPoliceSide() override;
    bool IsHoldingHostage() override;
    AICharacter* GetHostage() override;
    bool IsFleeing() override;
    bool IsWaiting() override;
    bool IsHunting() override;

    // Aggression and experience drawn from the Char, the first behaviour from its start mode,
    // the friendly flag, then the binding as class 2.
    void InitFromCharacter(int index, Char* character, int aiControlled);
    // One think of the director's suspect pass: a running search only steps; a downed suspect
    // speaks and settles; a hider may come out; a standing or complying one that is awake (or
    // sent to a bomb) chooses and runs its behaviour, then lets go of an old hit.
    void Think(float now) override;
    // A shot of the attacker (never null) hit this suspect (the damage is applied).
    void OnHit(AICharacter* attacker, float now);
    // Sent to the trigger (null: none) by the director, or the bomb behaviour's own step.
    void Bomb(GameEntity* trigger, float now);
    // Chooses the behaviour by the weighted draw when due, then runs it.
    void RunBehaviour(float now);

    // --- The weights, in the order of their draws (AISuspectWeights.cpp).
    int32_t WeighSurrender(float now, bool hasExit);
    int32_t WeighFlee(float now, bool hasExit);
    int32_t WeighHide(float now, bool hasExit);
    int32_t WeighIdle(float now);
    int32_t WeighRoam(float now);
    int32_t WeighAttack(float now);
    int32_t WeighHunt(float now);
    int32_t WeighTakeHostage(float now);
    int32_t WeighShootHostage(float now);
    // All ten weights into w (w[8] is always 0), their draws in the order above.
    void Weigh(float now, bool hasExit, int32_t (&w)[kBehaviourCount]);

    // --- The behaviours (AISuspectBehaviours.cpp).
    void Surrender(float now, int forced);
    void Flee(float now, int replan);
    void Hide(int replan, float now);
    void Idle(int isNew, float now);
    void Roam(int isNew, float now);
    void Attack(int isNew, float now);
    void Hunt(float now, int isNew);
    void TakeHostage(float now);
    void ShootHostage(float now);

    // --- The terms the weights and behaviours share.
    int16_t Aggression() const { return mBoldness.Get(); }
    int16_t Experience() const { return mSteadiness.Get(); }
    int Health() const;
    bool InContact(float now) const;
    // An officer sees this suspect now.
    bool IsWatched() const;
    // The remembered sound is a shot, suppressed or louder.
    bool IsLoud() const;
    // A regular shot heard nearby within StressDelay.
    bool HearsCloseGunfire(float now) const;
    bool IsComplying() const;
    bool IsMoving() const { return mMovement.IsWalkingPath(); }
    // A complying suspect stands up.
    void Uncomply();
    // Its cell has ways into other cells; a suspect without a cell has none.
    bool HasExit() const;
    // The most relevant known character of the class; null when none.
    AICharacter* MostRelevant(int aiClass);
    // The bonus of a weight of the current behaviour.
    int32_t Bonus(int behaviour, int32_t w) const;
    void SetStatus(const char* text) { SetText(mStatus, text); }

    // Fields in order, behind the armed base's.
    int8_t mBehaviour = kBehaviour_None;
    float mReevaluateTime = 0.0f;
    int8_t mHoldCount = 0;
    float mWeighTime = 0.0f;
    uint8_t mFriendly = 0;
    EntityHandle mBombTrigger;
    AIPoint mDestination;
    AIPoint mThreatPoint;
    AIPoint mRememberedThreatPoint;
    AIHostage* mHeldHostage = nullptr;

private:
    // The hiding suspect's reasons to come out.
    bool ShouldUnhide(float now);
    // The attack without an enemy in view.
    void AttackWithoutSight(float now);
    // The bomb behaviour's step toward or at its trigger.
    void WorkBomb(GameEntity* trigger, float now);
    // The idle plan of a quiet suspect: false when it handed over.
    bool PlanQuietIdle(int isNew, float now);
    // A move order with the officers' neighbourhoods avoided.
    bool MoveAvoiding(const AIPoint& target, float now, const AIPoint& look, int crouch, int run, bool nearOfficers);
};
