#pragma once

#include <cstdint>

#include "ai/AIArmedCharacter.h"
#include "ai/navigation/AIPoint.h"
#include "objects/EntityHandle.h"

class AIHostage;

// A suspect: an armed record with a behaviour drawn each think.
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
    // One think of the director's suspect pass; the behaviours come with the suspect's own work.
    void Think(float now) override;
    // A shot of the attacker (never null) hit this suspect: the stress of a shot at that
    // distance, and a suspect shot by an officer is friendly no more. The rest of the answer
    // comes with the suspect's own work.
    void OnHit(AICharacter* attacker, float now);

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
};
