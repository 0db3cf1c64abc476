// The element's deploys of its items, cuffing and disarming.

#include "ai/TeamElement.h"

#include "ai/AIOfficer.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/CubeCell.h"

void TeamElement::DeployFlashbang(const AIPoint& point, float now)
{
    mTargetPoint.AssignClear(point);
    SetAction(kAction_Flashbang, now);
}

void TeamElement::DeployGas(const AIPoint& point, float now)
{
    mTargetPoint.AssignClear(point);
    SetAction(kAction_Gas, now);
}

void TeamElement::DeployChemlite(const AIPoint& point, float now)
{
    mTargetPoint.AssignClear(point);
    SetAction(kAction_Chemlite, now);
}

void TeamElement::DeployC2(const EntityHandle& door, float now)
{
    mDoor = door;
    SetAction(kAction_C2, now);
}

void TeamElement::Deploy1oz(const EntityHandle& door, float now)
{
    mDoor = door;
    SetAction(kAction_1oz, now);
}

void TeamElement::StartHandcuff(AICharacter* character, float now)
{
    mCoverThreat = character;
    SetAction(kAction_Handcuff, now);
}

void TeamElement::StartDisarm(const EntityHandle& device, const AIPoint& point, float now)
{
    mDoor = device;
    mTargetPoint.AssignClear(point);
    SetAction(kAction_Disarm, now);
}
