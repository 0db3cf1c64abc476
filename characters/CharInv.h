#pragma once

#include <cstdint>

#include "engine/String.h"

class Char;
class CharItem;
class EntityHandleProperty;
class RenderObject;

// Item states of the inventory.
enum {
    kItemState_Ready = 0,
    kItemState_TakingOut = 1,
    kItemState_PuttingAway = 2,
    kItemState_Reloading = 3,
    kItemState_Using = 4,
    kItemState_Cancelling = 5,
};

// A character's items (read from its kind's "InventoryItems"), the item in hand, the item
// states and the flashlight. Owned by the character. The items come with the inventory's own
// work; until then it holds none, and every operation does nothing and answers "none".
class CharInv {
public:
    static constexpr uint8_t kNoItem = 255;

    // The kind name names the item list's file ("<kind>_data.dat"); empty for the bare class.
    CharInv(Char* owner, const char* kindName);
    ~CharInv();
    CharInv(const CharInv&) = delete;
    CharInv& operator=(const CharInv&) = delete;

    // Client.
    void CreateSceneObjects();
    void RenderUpdate(float dt);
    int CollectRenderObjects(RenderObject** out, int capacity);
    void UpdateFlashlight(float heading, float pitch);

    // For the HUD: the held item's use test and progress (0 to 100), the next item (255 none),
    // item i's count.
    int FindUseTarget(float heading, float pitch, int* inReach, int* exit);
    uint8_t GetNextItem() const;
    int GetItemCount(int index) const;
    int GetUseProgress() const;

    // Every item's Init, then SetCount(100); at spawn.
    void ResetItems();
    // Server, every frame of the owner.
    void Update(float dt);
    void SetCurrentItem(int index);
    int GetCurrentItem() const { return mCurrentItem; }
    int GetState() const { return mState; }
    // Item i, null for none.
    CharItem* GetItem(int index) const;
    CharItem* GetCurrentGun() const;
    // 1 while the item in hand is a gun linked to the hand (raised to fire).
    int IsGunLinked() const;
    // The index of the item of that class name; FindItem is fatal for a name it lacks,
    // FindItemIndex answers -1.
    int FindItem(const char* name);
    int FindItemIndex(const char* name) const;
    void ToggleFlashlight();
    // When item i is a gun: sets it to reload the kind of ammunition it does not have loaded
    // (the primary again when it has no second kind) and answers 1; 0 for any other item.
    int ChooseReloadAmmo(int index);

    // The state machine's item and generic operations, one per handler of the same name.
    void SelectItem(int index);
    void UseItem(int strength, const EntityHandleProperty& target);
    void OnItemOnTime();
    void OnItemDone();
    void OnItemCanceled();
    void OnItemTrigger();
    void OnTakeOutDone();
    void OnTakeOutCanceled();
    void OnPutAwayDone();
    void OnPutAwayCanceled();
    void LinkItem();
    void UnlinkItem();
    void Reload();
    void OnReloadDone();
    void OnReloadCanceled();
    void ReloadLink();
    void ReloadUnlink();
    void DropItem();
    void SpawnEvidence();
    void DropMag();
    void GenericUse(int strength, const EntityHandleProperty& target);
    void OnGenericOnTime();
    void OnGenericDone();
    void OnGenericCanceled();
    void OnGenericTrigger();

    Char* GetOwner() const { return mOwner; }
    const char* GetKindName() const { return mKindName.Text(); }

private:
    Char* mOwner;
    String mKindName;
    int32_t mCurrentItem = 0;
    uint8_t mNextItem = kNoItem;
    int32_t mState = kItemState_Ready;
};
