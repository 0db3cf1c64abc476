#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>

#include "ai/AIOfficer.h"
#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/TeamElement.h"
#include "ai/navigation/CubeCell.h"

namespace {

int32_t IntRoot(int64_t squared) { return squared > 0 ? int32_t(std::sqrt(double(squared))) : 0; }

}  // namespace

const char* TeamElement::ActionName(uint8_t action, char (&buffer)[16])
{
    static const char* const kNames[] = {
        "None",         "Move To Clear",    "Clear",       "Clearing", "Follow",   "Move",
        "Move To Open", "Move To Cover",    "Open",        "Opening",  "Open To Clear",
        "Opening To Clear", "Cover Exits",  "Looking",     "Banging",  "In Position",
        "Move to Position", "Pieing",       "Moving to Pie",
    };
    if (action < std::size(kNames))
        return kNames[action];
    std::snprintf(buffer, sizeof buffer, "Unknown %d", int(action));
    return buffer;
}

const char* TeamElement::GetActionName() const
{
    static char buffer[16];
    return ActionName(mAction, buffer);
}

AIOfficer* TeamElement::Member(int slot) const
{
    if (!gAIEntity || slot < 0 || slot >= mMemberCount || slot >= kMaxMembers)
        return nullptr;
    const int record = mMembers[slot];
    return record >= 0 && record < AI_Entity::kMaxOfficers ? &gAIEntity->mOfficers[record] : nullptr;
}

bool TeamElement::IsAvailable(int slot) const
{
    const AIOfficer* officer = Member(slot);
    return officer && AI_Entity::IsLive(*officer);
}

void TeamElement::RankMembers(const AIPoint& reference, const AIPoint& heading)
{
    for (int k = 0; k < kMaxMembers; ++k) {
        TeamRoleEntry& entry = mRoles[k];
        entry.mSlot = uint8_t(k);
        entry.mClearing = 0;
        AIOfficer* officer = IsAvailable(k) ? Member(k) : nullptr;
        if (!officer) {
            entry.mDistance = 9999999;
            entry.mGoalDistance = 0;
            continue;
        }
        int32_t distance = IntRoot(AILevelWeightedDistanceSq(officer->mPosition, reference));
        if (officer->mPosition.SideOf(heading, reference) < 0)
            distance -= int32_t(gAIParams.mCharacterProximity);
        entry.mDistance = distance;
        const AIPoint& goal = officer->mMovement.mNavigator.mGoal;
        if (goal.IsValid())
            entry.mGoalDistance = IntRoot(AILevelWeightedDistanceSq(officer->mPosition, goal));
        entry.mClearing = officer->GetGoalFlag() ? 1 : 0;
    }
}

void TeamElement::SortRoles(int mode, int sub)
{
    auto swapWanted = [mode, sub](const TeamRoleEntry& a, const TeamRoleEntry& b) {
        if (mode == 0) {
            if (a.mDistance != b.mDistance)
                return a.mDistance > b.mDistance;
            return sub == 1 ? a.mGoalDistance < b.mGoalDistance : (!a.mClearing && b.mClearing);
        }
        if (a.mClearing != b.mClearing)
            return !a.mClearing && b.mClearing;
        return sub == 0 ? a.mDistance > b.mDistance : a.mGoalDistance < b.mGoalDistance;
    };
    const int count = mMemberCount < kMaxMembers ? mMemberCount : kMaxMembers;
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (swapWanted(mRoles[i], mRoles[j]))
                std::swap(mRoles[i], mRoles[j]);
}

void TeamElement::AssignRoles(const AIPoint& point, float)
{
    for (TeamMemberSpot& spot : mSpots) {
        spot.mRole = 0;
        spot.mSide = 0;
    }
    if (!gAIEntity)
        return;
    const CubeCell* cell = gAIEntity->mMap.GetCell(gAIEntity->mMap.CellOfPoint(point));
    if (!cell)
        return;
    RankMembers(point, point);
    if (cell->mUsableCount >= 75)
        SortRoles(0, 2);
    else if (cell->mUsableCount >= 30)
        SortRoles(2, 0);
    else
        SortRoles(2, 1);
    const int count = mMemberCount < kMaxMembers ? mMemberCount : kMaxMembers;
    for (int i = 0; i < count; ++i) {
        int role = 0;
        while (role < kMaxMembers && mRoles[role].mSlot != i)
            ++role;
        if (role == kMaxMembers)
            break;
        mSpots[i].mRole = int8_t(role);
    }
    for (int i = 0; i < count; ++i) {
        if (!IsAvailable(i))
            continue;
        AIOfficer* officer = Member(i);
        officer->mStackOrder = uint8_t(mSpots[i].mRole);
        officer->SetSidePreference(mSpots[i].mSide);
    }
}
