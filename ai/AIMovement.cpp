#include "ai/AIMovement.h"

void AIMovement::SetLeanSide(int side)
{
    if (side < -2 || side > 2)
        return;
    mLeanSide = side < 0 ? kLean_Left : side > 0 ? kLean_Right : kLean_None;
}

bool AIMovement::IsWalkingPath() const
{
    return mNavigator.mMode >= AINavigator::kMode_WalkStart && mNavigator.mMode <= AINavigator::kMode_WalkGoal;
}

bool AIMovement::IsSearching() const
{
    return mNavigator.mMode >= AINavigator::kMode_SearchStart && mNavigator.mMode <= AINavigator::kMode_SearchGoal;
}
