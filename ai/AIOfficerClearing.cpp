// The officer's room clearing: the clear with its probe and pie stages.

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

void AIOfficer::StartClear(const AIPoint& point, float, int team, int side)
{
    mOfficerActionPoint.AssignClear(point);
    mPieSide = int8_t(side);
    SetCommandState(kOfficerCmd_Clear, team);
}

void AIOfficer::Clear(float) {}

void AIOfficer::PieRoom(const AIPoint& point, const AIPoint& second, int side, float)
{
    mOfficerActionPoint.AssignClear(point);
    mSecondPoint.AssignClear(second);
    mPieSide = int8_t(side);
    SetCommandState(kOfficerCmd_PieRoom1, kKeepTeam);
}
