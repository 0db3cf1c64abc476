#include "characters/CharInv.h"

CharInv::CharInv(Char* owner, const char* kindName) : mOwner(owner), mKindName(kindName) {}

CharInv::~CharInv() = default;

void CharInv::CreateSceneObjects() {}
void CharInv::RenderUpdate(float) {}
int CharInv::CollectRenderObjects(RenderObject**, int) { return 0; }
void CharInv::UpdateFlashlight(float, float) {}

int CharInv::FindUseTarget(float, float, int* inReach, int*)
{
    if (inReach)
        *inReach = 0;
    return 0;
}
uint8_t CharInv::GetNextItem() const { return mNextItem; }
int CharInv::GetItemCount(int) const { return 0; }
int CharInv::GetUseProgress() const { return 0; }

void CharInv::ResetItems() {}
void CharInv::Update(float) {}
void CharInv::SetCurrentItem(int index) { mCurrentItem = index; }
CharItem* CharInv::GetItem(int) const { return nullptr; }
CharItem* CharInv::GetCurrentGun() const { return nullptr; }
int CharInv::IsGunLinked() const { return 0; }
int CharInv::FindItem(const char*) { return 0; }
int CharInv::FindItemIndex(const char*) const { return -1; }
void CharInv::ToggleFlashlight() {}
int CharInv::ChooseReloadAmmo(int) { return 0; }

void CharInv::SelectItem(int) {}
void CharInv::UseItem(int, const EntityHandleProperty&) {}
void CharInv::OnItemOnTime() {}
void CharInv::OnItemDone() {}
void CharInv::OnItemCanceled() {}
void CharInv::OnItemTrigger() {}
void CharInv::OnTakeOutDone() {}
void CharInv::OnTakeOutCanceled() {}
void CharInv::OnPutAwayDone() {}
void CharInv::OnPutAwayCanceled() {}
void CharInv::LinkItem() {}
void CharInv::UnlinkItem() {}
void CharInv::Reload() {}
void CharInv::OnReloadDone() {}
void CharInv::OnReloadCanceled() {}
void CharInv::ReloadLink() {}
void CharInv::ReloadUnlink() {}
void CharInv::DropItem() {}
void CharInv::SpawnEvidence() {}
void CharInv::DropMag() {}
void CharInv::GenericUse(int, const EntityHandleProperty&) {}
void CharInv::OnGenericOnTime() {}
void CharInv::OnGenericDone() {}
void CharInv::OnGenericCanceled() {}
void CharInv::OnGenericTrigger() {}
