#pragma once

#include <cstdint>

#include "engine/Vector3.h"
#include "objects/EntityHandleProperty.h"
#include "objects/PluginRegistry.h"
#include "objects/ScalarProperty.h"

class Char;
class GameEntity;
class RenderObject;
struct ItemEntry;

// The enrolled plug-in record of one item class (kind kPluginType_CharItem). Each concrete item
// class declares one with CHAR_ITEM_CLASS and defines it with CHAR_ITEM_RECORD next to its
// bodies; RegisterCharItemClasses registers the enrolled records in the item table's fixed order.
class CharItemClass {
public:
    CharItemClass(const char* name, uint32_t id, PluginFactory factory);
    CharItemClass(const CharItemClass&) = delete;
    CharItemClass& operator=(const CharItemClass&) = delete;

    const char* GetName() const { return mRecord.mClassName; }
    uint32_t GetId() const { return mRecord.mClassId; }
    // The enrolled class of exactly that name, null when none.
    static CharItemClass* Find(const char* name);

    PluginRecord mRecord;

private:
    CharItemClass* mNext = nullptr;
};

// In the public part of a concrete item class: its record and the GetName that answers its name.
#define CHAR_ITEM_CLASS(Class)      \
    static CharItemClass kItemClass; \
    const char* GetName() override { return kItemClass.GetName(); }
// In the class's source file: the record with the class name and the type id.
#define CHAR_ITEM_RECORD(Class, name, id) \
    CharItemClass Class::kItemClass(name, id, &NewPlugin<CharItem, Class>)

// Everything a character can hold in its hands: the empty hands, the guns, the tools, the
// throwables. Owned by the character's inventory, which sets the owner and the data row right
// after creation and drives the operations below from its state machine. The replicated members
// register into the owning character's record while it is being built, so they travel with it.
class CharItem {
public:
    // The use trace's reach and the mask bits every use trace adds; the band around the eye
    // within which a target counts as level.
    static constexpr float kUseReach = 60.0f;
    static constexpr uint32_t kUseTraceMask = 0x210088;
    static constexpr uint32_t kTracePurpose_Use = 2;
    static constexpr float kUseHeightBand = 24.0f;
    // The restraint variant's trace mask.
    static constexpr uint32_t kRestraintTraceMask = 0x100000;
    // UseHeight's answers.
    enum { kUseHeight_Below = 0, kUseHeight_Level = 1, kUseHeight_Above = 2 };
    // The row's fields (1-based, as in the kind's file; field 1 is the class name).
    enum {
        kField_TakeOut = 2,
        kField_PutAway = 3,
        kField_Hold = 4,
        kField_Use = 6,
        kField_GenericUse = 9,
        kField_Reload = 12,
        kField_EmptyReload = 13,
    };
    // A door with this spawn flag takes no generic use; a trigger with this one tells the HUD.
    static constexpr int kDoorFlag_NoGenericUse = 64;
    static constexpr int kTriggerFlag_ItemUse = 2048;
    // The game event of an officer's generic use on a visible world gun.
    static constexpr const char* kSecuredEvidenceEvent = "SecuredEvidence";

    // Count 0, not linked, dropped, no use target, no owner and no data row.
    CharItem();

    // The virtual operations in slot order. "Nothing" bodies are the base's; the owner's
    // handlers that an item calls directly are "ItemLink", "ItemUnlink", "ItemTakeOutDone",
    // "ItemTakeOutCanceled", "ItemPutAwayDone", "ItemPutAwayCanceled" and "ItemReloadDone".
    virtual ~CharItem();
    // Nothing; once at spawn (ResetItems), before SetCount(100).
    virtual void Init();
    // Nothing; server, every frame, for the held item only.
    virtual void Update(float dt);
    // The registered class name; every concrete class answers its own.
    virtual const char* GetName() = 0;
    // The hold animation of the aim type (row field 4 + aim type); "" when empty.
    virtual const char* GetAnimName(int aimType);
    // The text commands that a timed use and a generic use send to their target: "trigger".
    virtual const char* GetUseCommand();
    virtual const char* GetGenericCommand();
    virtual int GetCount();
    // count := n; a non-zero n also clears dropped (the item is carried).
    virtual void SetCount(int n);
    // 1: an item without a reload animation finishes a reload at once.
    virtual int CanReload();
    // 0: whether the timed use accepts the entity.
    virtual int CanUseOn(GameEntity* entity);
    virtual int HasFlashlight();
    virtual int IsLinked();
    virtual int HasRounds(int ammoKind);
    virtual int IsGun();
    virtual int IsDropped();
    // Server. `target` is the owner's mUseTarget (null or magic 0: none); `strength` its
    // mUseStrength. 1 when the use started (the inventory enters USING), anything else when not.
    virtual int Use(int strength, const EntityHandleProperty* target) = 0;
    // Nothing: the use animation's repeat event, its end, its cancel, its release moment.
    virtual void OnUseTime();
    virtual void UseDone();
    virtual void UseCanceled();
    virtual void Trigger();
    // Plays the take-out (field 2) or put-away (field 3) animation; without one (for the put-away
    // also when not linked) the link and done handlers run at once; an animation the owner cannot
    // start runs the canceled handler at once.
    virtual void StartTakeOut();
    virtual void StartPutAway();
    virtual void Link();
    virtual void Unlink();
    // The empty reload (field 13) below a count of 1, else field 12; without one "ItemReloadDone"
    // runs at once and the answer is 0; otherwise 1 when the owner started it.
    virtual int StartReload();
    virtual void ReloadDone();
    virtual void ReloadLink();
    virtual void ReloadUnlink();
    // dropped := 1.
    virtual void Drop();
    // Nothing (guns leave their world copy).
    virtual void SpawnWorldCopy();
    virtual void DropMag();
    // dropped := 0. `worldItem` is the record of the world entity picked up.
    virtual void OnPickUp(const EntityHandleProperty* worldItem);
    // Plays the generic-use animation (field 9 + UseHeight) at the target; 1 when it started,
    // and the target became the use target; 0 without a target or when it did not start.
    virtual int GenericUse(int strength, const EntityHandleProperty* target);
    virtual void GenericOnTime();
    virtual void GenericDone();
    virtual void GenericCanceled();
    // Server: the generic use's release. An officer toggles a door while the AI runs (else the
    // door's Trigger) and works a trigger_device with "UseToolkit"; anything else gets
    // GetGenericCommand (a visible world gun used by an officer also sends "SecuredEvidence" for
    // the player of client slot 0). The use target is cleared in every case.
    virtual void GenericTrigger();
    // Client: nothing; once, after the item exists on the client.
    virtual void CreateSceneObjects();
    // Client: nothing; every frame for the held item.
    virtual void RenderUpdate(float dt);
    // The item's render objects into out (at most capacity); the number written. Base: 0.
    virtual int GetRenderObjects(RenderObject** out, int capacity);
    // 0 to 100 for the HUD's bar. Base: 0.
    virtual int GetUseProgress();
    // "count=%d" into text (size bytes with the end).
    virtual void GetStatus(char* text, int size);
    // The empty text.
    virtual void GetStatusNote(char* text, int size);
    // Client, the HUD's test every frame: whether the item's own use applies toward the angles
    // (radians). `genericAnswer` (may be null) gets whether a generic use applies, `flags` (may be
    // null) is set to 1 for a trigger with spawn flag 2048; the owner's mUseTarget gets the target
    // the next use is sent with. Base: no generic use, the answer is count above 0.
    virtual int FindUseTarget(float heading, float pitch, int* genericAnswer, int* flags);
    // Client: the entity that a 60-unit use trace from the owner's aim position hits (purpose 2,
    // the owner ignored, mask | 0x210088); null when it hits nothing or only the world.
    virtual GameEntity* TraceUseTarget(float heading, float pitch, uint32_t mask);
    // 1 for a door without spawn flag 64, visible evidence (world guns too) and a trigger that
    // takes generic use now; then the entity is the owner's mUseTarget. `flags` (may be null)
    // gets 1 for any trigger with spawn flag 2048. 0 for anything else (mUseTarget untouched).
    virtual int CanGenericUseOn(GameEntity* entity, int* flags);
    // CanUseOn.
    virtual int AcceptsUseTarget(GameEntity* entity);
    // HasFlashlight.
    virtual int FlashlightAvailable();
    // Nothing (guns answer their flashlight point).
    virtual void GetFlashlightPoint(Vector3* position, Vector3* direction);
    // The count, for the HUD.
    virtual int GetDisplayCount();
    // The linked member.
    virtual int IsInHand();

    // Set by the inventory right after creation; neither is owned.
    void SetOwner(Char* owner) { mOwner = owner; }
    Char* GetOwner() const { return mOwner; }
    void SetDataRow(const ItemEntry* row) { mDataRow = row; }
    const ItemEntry* GetDataRow() const { return mDataRow; }
    // Row field 2 (the inventory cancels a transition by it); "" when empty or without a row.
    const char* GetTakeOutAnim() const;
    // Use animation k (0 below, 1 level, 2 above): row field 6 + k; "" when empty.
    const char* GetUseAnim(int k) const;
    // 0 when the target (an actor resolved on the server) lies more than 24 below the owner's
    // eye, 2 when more than 24 above, else 1; 1 without such a target.
    int UseHeight(const EntityHandleProperty* target) const;
    // An animation field (1-based, 2 to 13) of the row: "" when empty or without a row.
    const char* RowField(int field) const;

    // Members in order.
    ShortProperty mCount;
    ByteProperty mLinked;
    Char* mOwner = nullptr;
    EntityHandleProperty mUseTarget;
    ByteProperty mDropped;
    const ItemEntry* mDataRow = nullptr;

protected:
    // The five variants of FindUseTarget, for the classes that take them: aimed (guns, the
    // optiwand), targeted (the tools and throwables; the restraint variant is this one with
    // kRestraintTraceMask) and empty hands.
    int FindAimedUseTarget(float heading, float pitch, int* genericAnswer, int* flags);
    int FindTargetedUseTarget(float heading, float pitch, int* genericAnswer, int* flags, uint32_t mask);
    int FindEmptyHandsUseTarget(float heading, float pitch, int* genericAnswer, int* flags);
    // Empties mUseTarget.
    void ClearUseTarget();
    // Empties the owner's mUseTarget (the HUD's choice).
    void ClearOwnerUseTarget();
};

// The entity is a gun lying in the world (not a character's held companion).
bool IsWorldGun(GameEntity* entity);
