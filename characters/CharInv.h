#pragma once

#include <cstdint>
#include <vector>

#include "engine/String.h"
#include "engine/Vector3.h"
#include "objects/LightProperty.h"
#include "objects/ScalarProperty.h"
#include "objects/SpriteProperty.h"

class Char;
class CharItem;
class EntityHandleProperty;
class GameEntity;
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

// The trace name of an item state, "INVALID" for any other value.
const char* ItemStateName(int state);

// A character's items (read from its kind's "InventoryItems" at construction), the item in hand,
// the item to take out next, the flashlight and the item state machine that sequences putting an
// item away, taking the next one out, using, reloading and cancelling. Owned by the character.
// The character's animations end each phase: their done and cancel events come back through the
// state table's handlers to the operations below. A kind without its data file or item rows holds
// no items; every operation then does nothing and answers "none".
class CharInv {
public:
    static constexpr uint8_t kNoItem = 255;
    // The flashlight: off with its lights cleared, on, off with its lights still to clear, on but
    // held off while the item in hand changes.
    enum : uint8_t {
        kFlashlight_Off = 0,
        kFlashlight_On = 1,
        kFlashlight_Clearing = 2,
        kFlashlight_Held = 3,
    };
    // The beam's reach and the masks of its two rays; a light's radius grows from 20 to 40 units
    // between 15 and 360 units away, and it sits this far in front of the hit.
    static constexpr float kBeamLength = 1400.0f;
    static constexpr uint32_t kBeamMask[2] = {0x210080u, 0x131009cu};
    static constexpr float kBeamLightBack = 6.0f;
    // The guard against an element officer (ids 8 to 11) shooting a complying or secured person.
    static constexpr int kFirstElementId = 8;
    static constexpr int kLastElementId = 11;

    // The kind name names the item list's file ("<kind>_data.dat"); empty for the bare class.
    CharInv(Char* owner, const char* kindName);
    // Creates the items of the kind's "InventoryItems" rows, once, as the kind's character is
    // made. Fatal: a first row other than "None" ("'None' inventory item must be first"), a class
    // no plugin provides ("Character item class '%s' not found").
    void ReadItems();
    // Deletes every item.
    ~CharInv();
    CharInv(const CharInv&) = delete;
    CharInv& operator=(const CharInv&) = delete;

    // Client, once: hides the skin's "handgun" part, the items' scene objects, the corona.
    void CreateSceneObjects();
    // Client, every frame: the held item's, then the beam for a character not steered here (or
    // below 16 health); the aim command moves the player's own beam.
    void RenderUpdate(float dt);
    // The corona while the light is on (1 entry), then the held item's; answers the count written.
    int CollectRenderObjects(RenderObject** out, int capacity);
    // Client; radians. Traces the beam's two rays and places its lights and the corona, or clears
    // them and ends in state 0. Nothing on the software rasteriser or in state 0.
    void UpdateFlashlight(float heading, float pitch);

    // For the HUD: the held item's use test and progress (0 to 100), the next item (255 none),
    // item i's count; the held item's note (always "").
    int FindUseTarget(float heading, float pitch, int* inReach, int* exit);
    uint8_t GetNextItem() const;
    int GetItemCount(int index) const;
    int GetUseProgress() const;
    void GetStatusNote(char* text, int size) const;

    // Every item's Init, then SetCount(100); at spawn.
    void ResetItems();
    // Server, every frame of the owner. Fatal "%s is holding %s, but not linked" for an unlinked
    // gun in hand while READY.
    void Update(float dt);
    // Current item := index; nothing else changes.
    void SetCurrentItem(int index);
    // The held item's Unlink, current item := index, that item's Link: what "setitem" does, as a
    // pick-up changes hands. An index outside the list changes nothing.
    void SwitchToItem(int index);
    // The item in hand; a replicated value past the list counts as 0 (None). The next item, past
    // the list 255.
    int GetCurrentItem() const;
    int GetState() const { return mState.Get(); }
    int GetFlashlightState() const { return mFlashlight.Get(); }
    int GetItemListCount() const { return static_cast<int>(mItems.size()); }
    // Item i, null for none.
    CharItem* GetItem(int index) const;
    CharItem* GetCurrentItemPointer() const { return GetItem(GetCurrentItem()); }
    // Item i (the held item) when it is a gun, else null.
    CharItem* GetGunAt(int index) const;
    CharItem* GetCurrentGun() const;
    // 1 while the item in hand is a gun linked to the hand (raised to fire).
    int IsGunLinked() const;
    // The index of the first item of that class name without regard to case ("" searches for
    // "none"): FindItem is the owner's fatal "Item '%s' not found" for a name it lacks,
    // FindItemIndex answers -1, FindItemByName answers the item (fatal likewise).
    int FindItem(const char* name);
    int FindItemIndex(const char* name) const;
    CharItem* FindItemByName(const char* name);
    // Only while the held item has a flashlight: 0 and 2 become 1, 1 and 3 become 2.
    void ToggleFlashlight();
    // 1 when item i is a gun, which is then set to reload the kind of ammunition it does not have
    // in use (the primary for a gun without a secondary); else 0.
    int ChooseReloadAmmo(int index);
    // For the AI: of item i, the ammunition types of kinds 0 and 1 (the gun's row of the gun
    // table), the rounds in the gun (to the kind in use, 0 to the other), and per kind the rounds
    // carried, per load and the best reload. A non-gun answers types -1 and zeros.
    struct GunInfo {
        int type[2];
        int inGun[2];
        int carried[2];
        int perLoad[2];
        int bestReload[2];
    };
    void GetGunInfo(int index, GunInfo* info) const;
    // The last gun that linked; the guns set it.
    uint8_t GetLastWeapon() const { return mLastWeapon; }
    void SetLastWeapon(uint8_t index) { mLastWeapon = index; }
    LightProperty& GetMuzzleLight() { return mMuzzleLight; }

    // The state machine's item and generic operations, one per handler of the same name.
    void SelectItem(int index);
    void UseItem(int strength, EntityHandleProperty& target);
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
    void GenericUse(int strength, EntityHandleProperty& target);
    void OnGenericOnTime();
    void OnGenericDone();
    void OnGenericCanceled();
    void OnGenericTrigger();
    // In TAKING OUT or PUTTING AWAY: CANCELLING, and the channel playing the held item's take-out
    // record's region cancels its animation at once (its cancel event comes back to READY).
    void CancelTransition();
    // The empty hands take up a world item: the primary (else the secondary) slot when free, the
    // held item unlinked, item i in hand, linked and given the world item, which is triggered.
    void PickUp(int index, const EntityHandleProperty* worldItem);

    Char* GetOwner() const { return mOwner; }
    const char* GetKindName() const { return mKindName.Text(); }

private:
    void SetState(int state);
    // The held item, null for none.
    CharItem* Held() const { return GetCurrentItemPointer(); }
    // Whether the use would be an element officer's shot at a complying or secured character.
    bool IsGuardedTarget(const EntityHandleProperty& target) const;
    // The light of a beam ray: placed at the hit, or switched off.
    void PlaceBeamLight(int ray, const Vector3& start, const Vector3& direction, float distance, bool place);
    void ClearBeam();

    Char* mOwner;
    String mKindName;
    std::vector<CharItem*> mItems;
    ByteProperty mCurrentItem;
    ByteProperty mNextItem;
    uint8_t mLastWeapon = 0;
    ByteProperty mFlashlight;
    SpriteProperty mCorona;
    LightProperty mBeamLights[2];
    LightProperty mMuzzleLight;
    ByteProperty mState;
};
