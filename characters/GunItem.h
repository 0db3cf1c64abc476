#pragma once

#include <cstdint>
#include <vector>

#include "characters/CharItem.h"
#include "objects/ScalarProperty.h"
#include "objects/SoundProperty.h"
#include "objects/SpriteProperty.h"

class Gun;
class SkinProperty;
class LinkedGun;
struct GunAmmo;
struct GunEntry;

// The item that shoots: its row of "guns.dat", the trigger with its fire delay, the shot (spread,
// pellets, one bullet ray each), the model in the hand, the muzzle flash, sounds, smoke and shells
// on the client, and the world copies a dropped or left-behind gun becomes. How rounds are kept is
// the loading classes' (MagazineGun, ShellGun); the base reaches it through the loading operations.
// Ammunition kind 0 is the primary, 1 the secondary; the selectors hold 1 for the primary.
class GunItem : public CharItem {
public:
    // Initial ray power of an ammunition type outside the table.
    static constexpr float kOtherAmmoPower = 1000.0f;
    static constexpr int kAmmo_Buckshot = 5;
    static constexpr int kAmmo_LessThanLethal = 7;
    static constexpr int kPellets = 9;
    static constexpr float kPelletOffset = 0.25f;
    // Tenths of a degree.
    static constexpr float kPelletJitter = 12.7298f;
    static constexpr float kLessThanLethalDelay = 0.75f;
    static constexpr float kEffectInterval = 0.2f;
    // Squared speed above which the shooter counts as moving.
    static constexpr float kMovingSpeedSq = 5.0f;
    static constexpr float kBaseSpread = 2.5f;
    static constexpr float kSpreadPerSkill = 0.025f;
    static constexpr int kSpreadFreeSkill = 10;
    // Lowering the gun in front of an obstacle.
    static constexpr float kLowerCheckAfterShot = 2.0f;
    static constexpr float kLoweredHold = 0.5f;
    static constexpr float kLowerReach = 240.0f;
    static constexpr uint32_t kLowerMask = 0x210080;
    static constexpr uint32_t kOfficerLowerMask = 0x1310080;
    static constexpr int32_t kLowerSurfaceFlags = 0x88;
    static constexpr float kLowerWallDistSq = 576.0f;
    // The client's flash, light and shell.
    static constexpr float kFlashSeconds = 0.1f;
    static constexpr float kFlashSpriteAngle = 1.047198f;
    static constexpr float kFlashLightRadius = 48.0f;
    static constexpr int kSkinSlot_Hand = 1;
    static constexpr int kSkinSlot_Carry = 3;
    static constexpr int kHighestDetail = 2;
    static constexpr const char* kTemplateFile = "EntTemplates.dat";
    // The gun model of a character whose hand model shows it; its swapped magazine.
    static constexpr const char* kMagazinePart = "MAG";

    // How the class is carried when not in hand.
    enum { kCarry_None = 0, kCarry_Back = 1, kCarry_Holster = 2 };

    GunItem();
    ~GunItem() override;

    // --- CharItem's operations.
    // The row by class name (entry 0 when missing), the muzzle and flashlight points of a
    // temporary skin named like the class (-1 without one), the suspects' fire-delay multiplier.
    void Init() override;
    // Applies a pending ammo request: reload ammo := primary for 1 (or a gun without secondary
    // ammunition), else secondary; the request goes back to 0.
    void Update(float dt) override;
    // Aim type 1 turns into the aim type 0 animation in front of an obstacle (the gun lowered).
    const char* GetAnimName(int aimType) override;
    int HasFlashlight() override;
    int IsGun() override;
    // The trigger; always 0, so the inventory stays READY and a held trigger pulls again.
    int Use(int strength, const EntityHandleProperty* target) override;
    // The skin named like the class in the owner's hand slot, hung at its grip; the inventory's
    // last weapon := this gun. A back-carried class first takes its model off the back.
    void Link() override;
    // A back-carried class then puts its model on the back, unless dropped.
    void Unlink() override;
    void ReloadDone() override;
    // Show and hide the hand model's "MAG" part.
    void ReloadLink() override;
    void ReloadUnlink() override;
    // CreateWorldGun with all the rounds carried.
    void Drop() override;
    // Leaves a "LinkedGun_" world copy with the rounds; the item keeps none and is dropped.
    void SpawnWorldCopy() override;
    // Client.
    void CreateSceneObjects() override;
    void RenderUpdate(float dt) override;
    // While the flash lasts, the three flash sprites (as many as fit); else none.
    int GetRenderObjects(RenderObject** out, int capacity) override;
    int FindUseTarget(float heading, float pitch, int* genericAnswer, int* flags) override;
    // While linked, the hand model's flashlight point; else (0, 0, 0) along (0, 0, 1).
    void GetFlashlightPoint(Vector3* position, Vector3* direction) override;

    // --- What guns add. The loading operations are the loading classes'.
    virtual void ConsumeRound() = 0;
    // One shot's rays from the aim line or the eye; server.
    virtual void Fire();
    // Muzzle-flash scale of the class.
    virtual float GetEffectScale();
    virtual int GetRoundsPerLoad(int kind) = 0;
    virtual void SetAmmoPercent(int percent) = 0;
    virtual void ReloadPrimaryNow() = 0;
    virtual int GetRoundsInGun() = 0;
    // GetPrimaryRounds for kind 0, GetSecondaryRounds otherwise.
    virtual int GetRoundsCarried(int kind);
    // Row field 13.
    virtual int GetShotCount();
    // Row field 4; 0.75 for the less-than-lethal type; a suspect's times the shared multiplier.
    virtual float GetFireDelay();
    virtual int GetBestReloadRounds(int kind) = 0;
    virtual void DoReload() = 0;
    virtual int GetPrimaryRounds() = 0;
    virtual int GetSecondaryRounds() = 0;
    virtual int IsConcealed();
    // The starting ammunition of an officer's loadout.
    virtual void SetLoadout(int primary, int secondary) = 0;
    // The class's carry (kCarry_*) and its gun model id ("weapon=%d" of the world copies).
    virtual int GetCarry();
    virtual int GetModelId();

    // Reload ammo := primary for kind 1 or a gun without secondary ammunition, else secondary.
    void SetReloadAmmo(int kind);
    // The trace-entity list := a copy of the count pointers (negative counts none).
    void SetTraceEntities(GameEntity* const* entities, int count);
    // A magazine or shell gun's drop: a "Gun_" world entity with the two round counts launched
    // from the hand, the item emptied, unlinked and dropped, "DroppedWeapon". Nothing (and not
    // dropped) without a model in the owner's hand slot. Answers the world gun, or null.
    Gun* CreateWorldGun(int primaryRounds, int secondaryRounds);
    // The "LinkedGun_" world copy for the owner with the two round counts; null when none made.
    LinkedGun* CreateLinkedGun(int primaryRounds, int secondaryRounds);

    // The row found at Init or CreateSceneObjects (null before); the ammunition record of a kind
    // (0 primary, else secondary) and of the ammunition in use; null without a row.
    const GunEntry* GetGunRow() const { return mGunRow; }
    const GunAmmo* GetAmmo(int kind) const;
    const GunAmmo* GetAmmoInUse() const;
    // The ammunition in use as a kind (0 primary, 1 secondary), whatever the replicated byte holds.
    int GetKindInUse() const { return mAmmoInUse.Get() == 1 ? 0 : 1; }
    int HasSecondaryAmmo() const;
    // Initial ray power of an ammunition type.
    static float GetAmmoPower(int ammoType);
    // The spread in degrees for a skill, standing or moving.
    static float GetSpread(int skill, bool moving);
    // Advances the shot flag as a byte that never lands on 0.
    void AdvanceShotFlag();
    // The shared multiplier of the suspects' fire delay; 1.0 until the first Init reads it.
    static float GetFireDelayMult() { return sFireDelayMult; }
    static void SetFireDelayMult(float value) { sFireDelayMult = value; }

    // Members in order after CharItem's.
    ByteProperty mAmmoInUse;
    ByteProperty mReloadAmmo;
    ByteProperty mAmmoRequest;
    float mLastShotTime = 0.0f;
    float mLoweredTime = 0.0f;
    ByteProperty mShotFlag;
    ByteProperty mDryFireLatch;
    int mFireSound[2] = {0, 0};
    int mDryFireSound = 0;
    int mMuzzlePoint = -1;
    int mFlashlightPoint = -1;
    const GunEntry* mGunRow = nullptr;
    SpriteProperty mFlash[3];
    float mFlashStart = 0.0f;
    float mFlashEnd = 0.0f;
    SoundProperty mSound;
    std::vector<GameEntity*> mTraceEntities;
    float mLastEffectTime = 0.0f;
    // The skin-table index of the skin named like the class, -1 without one.
    int mHandSkin = -1;

protected:
    // The world copy's template ("Gun_" or "LinkedGun_" + class), "weapon=%d", the extra text
    // (may be null) and "TargetName=gun", with the two round counts stored.
    Gun* CreateCopy(const char* prefix, const char* extra, int primaryRounds, int secondaryRounds);
    // Builds and traces one ray.
    void TraceRay(const Vector3& origin, const Vector3& direction, float power, int ammoType, int effects);
    // Client: the flash, light, sounds, smoke, shell and kick of a shot.
    void ShowShot(int ammoType, bool newShot);
    void PlaceFlash(const Vector3& muzzle, const Vector3& along);
    void EjectShell(const Vector3& muzzle);
    // Finds the row by the class name, and the muzzle and flashlight points of a temporary skin
    // named like the class.
    void FindRowAndPoints();
    // The owner's hand model when it is this gun's, loaded and linked; else null.
    SkinProperty* HandModel();

private:
    static float sFireDelayMult;
};
