#pragma once

#include <cstdint>

#include "ai/AIWaitState.h"
#include "ai/navigation/AINavigator.h"
#include "ai/navigation/AIPoint.h"

// How an AI character walks: the movement state, its route, the styles of the current order, the
// side it leans to and the point it last faced. The walk itself comes with the movement.
class AIMovement {
public:
    enum : int32_t { kLean_None = 0, kLean_Left = 1, kLean_Right = 2 };

    // -2..2: a negative side leans left, a positive one right, 0 none; other values change
    // nothing.
    void SetLeanSide(int side);
    // The navigator walks a path (modes 1 to 3).
    bool IsWalkingPath() const;
    // A path search runs (modes 4 to 6).
    bool IsSearching() const;

    AIWaitState mState;
    AINavigator mNavigator;
    uint8_t mOrderCrouch = 0;
    uint8_t mOrderRun = 0;
    int32_t mLeanSide = kLean_None;
    AIPoint mLastFacing;
    uint8_t mGoalIssued = 0;
};
