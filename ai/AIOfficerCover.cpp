// The officer's cover and following.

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

void AIOfficer::Cover(float) {}

void AIOfficer::WaitAndCover(const AIPoint& point, float, int team)
{
    if (!point.IsValid())
        return;
    SetCommandState(kOfficerCmd_WaitAndCover, team);
}

void AIOfficer::MoveCover(const AIPoint& point, int, float)
{
    mClearCandidate.mPoint.AssignClear(point);
    SetCommandState(kOfficerCmd_Covering, kKeepTeam);
}

void AIOfficer::Follow(float) {}
