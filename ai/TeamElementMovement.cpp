// The element's movement: falling in, following, moving and covering.

#include "ai/TeamElement.h"

#include "ai/AIOfficer.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/CubeCell.h"

void TeamElement::FallIn(float now, int, int) { SetAction(kAction_Follow, now); }

void TeamElement::StartMove(const AIPoint& point, float now)
{
    mTargetPoint.AssignClear(point);
    SetAction(kAction_Move, now);
}

void TeamElement::StartMoveToCover(const AIPoint& point, AICharacter* threat, float now)
{
    mCoverPoint.AssignClear(point);
    mCoverThreat = threat;
    SetAction(kAction_MoveToCover, now);
}

void TeamElement::StartCoverExits(float now)
{
    mRemindArmed = 1;
    mBang = 0;
    SetAction(kAction_CoverExits, now);
}
