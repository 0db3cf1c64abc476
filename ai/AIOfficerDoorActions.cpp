// The officer's door and item actions: opening, throwing, C2, breaching, picking and the optiwand.

#include <cmath>
#include <cstdio>

#include "ai/AIOfficer.h"
#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/TeamElement.h"
#include "characters/Char.h"
#include "characters/CharItem.h"
#include "entities/Door.h"
#include "objects/EntityHandle.h"

void AIOfficer::StartOpenDoor(const EntityHandle& door, float, int team)
{
    mDoor = door;
    SetCommandState(kOfficerCmd_MovingToOpen, team);
}

void AIOfficer::MoveToOpen(float) {}

void AIOfficer::UseFlashbang(const AIPoint& point, float, int team)
{
    mOfficerActionPoint.AssignClear(point);
    SetCommandState(kOfficerCmd_UseFlashbang, team);
}

void AIOfficer::BangRoom(const AIPoint& point, float, int team)
{
    if (mCommandState != kOfficerCmd_BangRoom)
        mInPosition = 0;
    mOfficerActionPoint.AssignClear(point);
    SetCommandState(kOfficerCmd_BangRoom, team);
}

void AIOfficer::UseGas(const AIPoint& point, float, int team)
{
    mOfficerActionPoint.AssignClear(point);
    SetCommandState(kOfficerCmd_Gas, team);
}

void AIOfficer::Chemlite(const AIPoint& point, float, int team)
{
    mOfficerActionPoint.AssignClear(point);
    SetCommandState(kOfficerCmd_Chemlite, team);
}

void AIOfficer::PlaceC2(const EntityHandle& door, float, int team)
{
    mActionDevice = door;
    if (mCommandState != kOfficerCmd_ReadyToBlow)
        SetCommandState(kOfficerCmd_C2, team);
}

void AIOfficer::Breach(const EntityHandle& door, float, int team)
{
    mActionDevice = door;
    SetCommandState(kOfficerCmd_Breach, team);
}

void AIOfficer::PickLock(const EntityHandle& door, float, int team)
{
    if (!door.ResolveServer()) {
        SetCommandState(kOfficerCmd_Wait, team);
        return;
    }
    mActionDevice = door;
    SetCommandState(kOfficerCmd_Picking, team);
}

void AIOfficer::UseOptiwand(const AIPoint& lookPoint, const AIPoint& roomPoint, float, int team)
{
    mOfficerActionPoint.AssignClear(lookPoint);
    mSecondPoint.AssignClear(roomPoint);
    SetCommandState(kOfficerCmd_Optiwand, team);
}
