#include "characters/Char.h"

#include "characters/CharHandlerTable.h"
#include "engine/TextUtils.h"

// The handlers of the state machine. Those that drive the body, the inventory or the move goal do
// nothing yet: the row still counts as handled and may change the state.

void Char::HandleDoNothing(const char*) {}

void Char::HandlePlay(const char*) {}

void Char::HandlePlayRandom(const char*) {}

void Char::HandleLowerDone(const char*) {}

void Char::HandleUpperDone(const char*) {}

void Char::HandleDebug(const char* param)
{
    if (mStateMachine)
        mStateMachine->SetDebug(StrEqualNoCase(param, "on"));
}

void Char::HandleItemTrans(const char*) {}

void Char::HandleItemUse(const char*) {}

void Char::HandleItemOnTime(const char*) {}

void Char::HandleItemDone(const char*) {}

void Char::HandleItemCanceled(const char*) {}

void Char::HandleItemTrigger(const char*) {}

void Char::HandleItemTakeOutDone(const char*) {}

void Char::HandleItemTakeOutCanceled(const char*) {}

void Char::HandleItemPutAwayDone(const char*) {}

void Char::HandleItemPutAwayCanceled(const char*) {}

void Char::HandleItemLink(const char*) {}

void Char::HandleItemUnlink(const char*) {}

void Char::HandleItemReload(const char*) {}

void Char::HandleItemReloadDone(const char*) {}

void Char::HandleItemReloadCanceled(const char*) {}

void Char::HandleItemReloadLink(const char*) {}

void Char::HandleItemReloadUnlink(const char*) {}

void Char::HandleItemDrop(const char*) {}

void Char::HandleSpawnInventoryEvidence(const char*) {}

void Char::HandleItemDropMag(const char*) {}

void Char::HandleGenericUse(const char*) {}

void Char::HandleGenericOnTime(const char*) {}

void Char::HandleGenericDone(const char*) {}

void Char::HandleGenericCanceled(const char*) {}

void Char::HandleGenericTrigger(const char*) {}

void Char::HandleStandToCrouch(const char*) {}

void Char::HandleCrouchToStand(const char*) {}

void Char::HandleExplicitCrouch(const char*) {}

void Char::HandleTurn(const char*) {}

void Char::HandleDowned(const char*) {}

void Char::HandleKilled(const char*) {}

void Char::HandleFlashlight(const char*) {}

void Char::HandleAim(const char*) {}

void Char::HandleLLean(const char*) {}

void Char::HandleRLean(const char*) {}

void Char::HandleNoLean(const char*) {}

void Char::HandlePlayMove(const char*) {}

void Char::HandlePlayBase(const char*) {}

void Char::HandlePlayDialog(const char*) {}

void Char::HandlePlayHide(const char*)
{
    PlayHideAnim("%s_hide_%s");
    mCollideActors = 0;
}

void Char::HandlePlayUnhide(const char*) { PlayHideAnim("%s_unhide_%s"); }

void Char::HandlePlayHideDie(const char*)
{
    mInventory.DropItem();
    PlayHideAnim("%s_hide_%s_die");
    mHideLocation.Set("");
}

void Char::HandleUnhideDone(const char*)
{
    mCollideActors = 1;
    SetStateNamed("standing");
    mHideLocation.Set("");
}
