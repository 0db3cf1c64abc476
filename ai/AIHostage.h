#pragma once

#include <cstdint>

#include "ai/AICharacter.h"
#include "ai/navigation/AIPoint.h"

// A hostage or civilian: a behaviour chosen by a weighted draw each think, with the points it
// goes to and looks at.
class AIHostage : public AICharacter {
public:
    enum : uint8_t {
        kBehaviour_Comply = 0,
        kBehaviour_Flee = 1,
        kBehaviour_SeekHidingPlace = 2,
        kBehaviour_Wait = 3,
        kBehaviour_Wander = 4,
        kBehaviour_TakeCover = 5,
        kBehaviour_Hunt = 6,
        kBehaviour_MoveToCaptor = 7,
    };
    // Boldness drawn from the Char never goes above this.
    static constexpr int16_t kMaxBoldness = 80;
    static constexpr int8_t kPersistence = 4;

    // Waiting, persistence 4, no points, no captor.
    AIHostage();

    bool IsPoliceSide() override;
    bool HasCaptor() override;
    AICharacter* GetCaptor() override;
    // Taken by the captor: goes to it.
    void SetCaptor(AICharacter* captor) override;
    AIPoint* GetLookPoint() override;
    void SetLookPoint(const AIPoint& point) override;
    bool IsFleeing() override;
    bool IsMovingToCover() override;
    bool IsWaiting() override;
    bool IsHunting() override;

    // Boldness and steadiness drawn from the Char, the friendly flag, the first behaviour from
    // its start mode (a hostage complies at once), then the binding as class 1.
    void InitFromCharacter(int index, Char* character, int mobile);
    // One think of the director's civilian pass; the behaviours come with the hostage's own work.
    void Think(float now) override;
    // A shot of the attacker brought this character down; the answer comes with the hostage's
    // own work.
    void OnDown(AICharacter* attacker, float now);

    // Fields in order, behind the base's.
    uint8_t mBehaviour = kBehaviour_Wait;
    AIPoint mDestination;
    AIPoint mLookPoint;
    float mBehaviourTime = 0.0f;
    int8_t mPersistence = kPersistence;
    float mDrawTime = 0.0f;
    uint8_t mFriendly = 0;
    uint8_t mEncounterSaid = 0;
    AICharacter* mCaptor = nullptr;
};
