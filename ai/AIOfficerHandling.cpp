// The officer's handling of suspects, hostages and civilians, cuffing and disarming.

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

void AIOfficer::Disarm(const EntityHandle& device, const AIPoint& point, float, int team)
{
    if (!device.ResolveServer()) {
        SetCommandState(kOfficerCmd_Wait, team);
        return;
    }
    mActionDevice = device;
    mOfficerActionPoint.AssignClear(point);
    SetCommandState(kOfficerCmd_Disarm, team);
}

void AIOfficer::Handcuff(AICharacter* character, float, int team)
{
    if (character && character->mActive && character->Posture() == kPosture_Complying) {
        mActionCharacter = character;
        SetCommandState(kOfficerCmd_Handcuffing, team);
        return;
    }
    SetCommandState(kOfficerCmd_WaitAndCover, team);
}

bool AIOfficer::CanUseItemKind(int kind)
{
    if (!mPosition.IsValid() || !mActive || !mChar)
        return false;
    const int posture = Posture();
    if (posture != kPosture_Standing && posture != kPosture_Complying && posture != kPosture_Hiding)
        return false;
    CharInv& inventory = mChar->mInventory;
    auto count = [&inventory](const char* name) {
        const int index = inventory.FindItemIndex(name);
        CharItem* item = index >= 0 ? inventory.GetItem(index) : nullptr;
        return item ? int(item->GetCount()) : 0;
    };
    switch (kind) {
    case kItemKind_Semtex: return count("Semtex") > 0;
    case kItemKind_CSGas: return count("CSGas") > 0;
    case kItemKind_Flashbang: return count("Flashbang") > 0;
    case kItemKind_Breaching:
        for (int index : {int(mChar->mPrimaryItem.Get()), int(mChar->mSecondaryItem.Get())}) {
            CharInv::GunInfo info;
            inventory.GetGunInfo(index, &info);
            for (int k = 0; k < 2; ++k)
                if (info.type[k] == kAmmo_Breaching && info.inGun[k] + info.carried[k] > 0)
                    return true;
        }
        return false;
    case 0:
    case 1:
    case 2:
    case 3:
    case 8: return true;
    default: return false;
    }
}

int AIOfficer::ReportSuspect(float) { return 0; }

int AIOfficer::ReportCivilian(float) { return 0; }
