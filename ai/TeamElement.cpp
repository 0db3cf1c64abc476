#include "ai/TeamElement.h"

#include "ai/AI_Entity.h"

void TeamElement::AssignOfficer(int slot, int memberIndex, int element)
{
    if (memberIndex < 0 || memberIndex >= kMaxMembers)
        return;
    mMembers[memberIndex] = int8_t(slot);
    ++mMemberCount;
    if (!mLeadPoint.IsValid() && gAIEntity)
        mLeadPoint.AssignClear(gAIEntity->OfficerPosition(slot));
    if (mIndex == -1)
        mIndex = int8_t(element);
}

int TeamElement::StartPosition(uint16_t cell, const AIPoint& point, float now)
{
    mTargetCell = cell;
    mTargetPoint.AssignClear(point);
    SetAction(mSearchPosition ? kAction_MoveToPosition : kAction_InPosition, now);
    return mAction == kAction_MoveToPosition ? 1 : 0;
}

int TeamElement::SetAction(uint8_t action, float now)
{
    mActionTime = now;
    if (action != kAction_None && gAIEntity) {
        TeamElement* elements = gAIEntity->mElements;
        if (this == &elements[AI_Entity::kWholeElement]) {
            elements[0].mAction = kAction_None;
            elements[1].mAction = kAction_None;
        } else if (this == &elements[0] || this == &elements[1]) {
            elements[AI_Entity::kWholeElement].mAction = kAction_None;
        }
    }
    if (action != mAction)
        mAction = action;
    return 1;
}

void TeamElement::StartOpenToClear(uint16_t cell, const AIPoint& point, float now, int bang)
{
    mTargetCell = cell;
    mTargetPoint.AssignClear(point);
    mBang = uint8_t(bang ? 1 : 0);
    SetAction(kAction_MoveToClear, now);
}

void TeamElement::Think(float) {}

void TeamElement::Report(int, AICharacter*) {}
