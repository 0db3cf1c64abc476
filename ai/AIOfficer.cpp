#include "ai/AIOfficer.h"

#include <cstdio>

namespace {

constexpr const char* kRadioNames[] = {"RED_1", "RED_2", "BLUE_1", "BLUE_2"};

}  // namespace

void AIOfficer::InitFromCharacter(int slot, Char* character, int aiDriven)
{
    InitWeaponState(character, 1, kClass_Officer, slot);
    mStartPoint = mPosition;
    mAIDriven = uint8_t(aiDriven ? 1 : 0);
    if (slot >= kFirstTeamSlot && slot <= kLastTeamSlot)
        std::snprintf(mRadioName, sizeof mRadioName, "%s", kRadioNames[slot - kFirstTeamSlot]);
}

void AIOfficer::Think(float) {}
