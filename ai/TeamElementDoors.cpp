// The element's door actions: stacking, opening, banging and clearing the room beyond.

#include "ai/TeamElement.h"

#include "ai/AIOfficer.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/CubeCell.h"

int TeamElement::StartPosition(uint16_t cell, const AIPoint& point, float now)
{
    mTargetCell = cell;
    mTargetPoint.AssignClear(point);
    SetAction(mSearchPosition ? kAction_MoveToPosition : kAction_InPosition, now);
    return mAction == kAction_MoveToPosition ? 1 : 0;
}

void TeamElement::StartOpenToClear(uint16_t cell, const AIPoint& point, float now, int bang)
{
    mTargetCell = cell;
    mTargetPoint.AssignClear(point);
    mBang = uint8_t(bang ? 1 : 0);
    SetAction(kAction_MoveToClear, now);
}

void TeamElement::StartClear(uint16_t cell, const AIPoint& point, float now, int bang, int side)
{
    mSide = int8_t(side);
    mBang = uint8_t(bang ? 1 : 0);
    mTargetCell = cell;
    mTargetPoint.AssignClear(point);
    SetAction(kAction_MoveToClear, now);
}

void TeamElement::StartOpen(uint16_t cell, const AIPoint& point, float now)
{
    mSide = 0;
    mBang = 0;
    mTargetCell = cell;
    mTargetPoint.AssignClear(point);
    SetAction(kAction_MoveToOpen, now);
}

void TeamElement::StartOptiwand(uint16_t cell, const AIPoint& point, float now)
{
    mTargetCell = cell;
    mTargetPoint.AssignClear(point);
    SetAction(kAction_OptiwandPositioning, now);
}

void TeamElement::OnMemberInPosition(int) {}

void TeamElement::ContinueOpening(int) {}

void TeamElement::SetClearTime(int index, float time)
{
    if (TeamElement* e = At(index))
        e->mClearTime = time;
}

bool TeamElement::IsBangReady(int) { return true; }

bool TeamElement::IsStandPointOutside() const { return false; }
