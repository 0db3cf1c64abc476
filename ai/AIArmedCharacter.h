#pragma once

#include <cstdint>

#include "ai/AICharacter.h"
#include "ai/AIPercent.h"
#include "ai/navigation/AIPoint.h"
#include "engine/Vector3.h"
#include "objects/EntityHandleProperty.h"

class GameEntity;
class GunItem;

// The item use an armed AI character drives through its Char's inventory.
struct AIItemAction {
    enum : uint32_t {
        kKind_None = 0,
        kKind_Chemlite = 1,
        kKind_Flashbang = 2,
        kKind_Semtex = 3,
        kKind_NoItem = 4,
        kKind_CSGas = 5,
        kKind_Handcuffs = 6,
        kKind_Toolkit = 7,
        kKind_Optiwand = 8,
        kKind_ShootEntity = 9,
        kKind_Reload = 10,
        kKind_AimAtLookPoint = 11,
        kKind_FireBurst = 12,
        kKind_FetchWeapon = 13,
    };

    // Kind, notice id and shots left 0, the target cleared (marked changed).
    void Clear();

    uint32_t mKind = kKind_None;
    uint32_t mNoticeId = 0;
    int16_t mStrength = 0;
    // The use's target point, also the character's look point.
    AIPoint mPoint;
    EntityHandleProperty mTarget;
    int16_t mShotsLeft = 0;
    uint8_t mPosted = 0;
};

// The base of the suspects and officers: one action with its item use, the engaged target and
// the weapon state.
class AIArmedCharacter : public AICharacter {
public:
    enum : uint32_t {
        kAction_None = 0,
        kAction_Engage = 1,
        kAction_Advance = 2,
        kAction_TakeCover = 3,
        kAction_Watch = 4,
        kAction_FetchWeapon = 6,
        kAction_Semtex = 7,
        kAction_Chemlite = 8,
        kAction_Flashbang = 9,
        kAction_CSGas = 10,
        kAction_ShootLock = 11,
        kAction_Optiwand = 12,
        kAction_Toolkit = 13,
        kAction_Handcuffs = 14,
    };

    // Most entries of the trace list of a burst, and of a gun used on an entity.
    static constexpr int kMaxBurstTraceEntities = 40;
    static constexpr int kMaxEntityShotTraceEntities = 13;
    // The ammunition type a lock is shot with.
    static constexpr int kAmmo_Breaching = 6;
    // The strength of a use on an entity and of a shot.
    static constexpr int16_t kStrength_OnEntity = 5;
    static constexpr int16_t kStrength_Shot = 100;
    // A world trace's mask for the door ahead.
    static constexpr uint32_t kDoorAheadMask = 0x210080;
    // The cell atmosphere in which an unsteady character will not fight.
    static constexpr int kAtmosphere_Tense = 1;

    AIArmedCharacter() = default;

    bool HasWeapon() override;
    int16_t GetBaseSkill() override;
    AICharacter* GetTarget() override;
    // The Char's aim lowered, the item use and the action ended, no look point.
    void Reset() override;
    void ClearAction() override;
    bool IsBusy() override;
    AIPoint* GetLookPoint() override;
    void SetLookPoint(const AIPoint& point) override;
    bool IsReadyingWeapon() override;
    bool IsLineOfFireBlocked() override;
    bool CanFire() override;
    void GetShotLine(Vector3* from, Vector3* to) override;
    void CountShot() override;
    bool Aim(int allowBlind) override;
    bool HasSkillPenalty() override;
    bool IsMovingToCover() override;
    void ShowShots(int n) override;

    // The marksmanship from the Char's mAIMarksmanship, the binding, then the weapon flags: the
    // attack counts as refused and blocked until the first aim; a weapon when the Char has a
    // primary or a secondary item.
    void InitWeaponState(Char* character, int mobile, int aiClass, int index);

    // --- The item use and the equipment actions (AIArmedCharacter.cpp).
    // One step of the item use by its kind.
    void RunItemAction(Char* character, int useNow);
    // Uses the inventory item `name` at the point or on the target (null handle: none): takes it
    // out, posts the use once when it is ready (only with useNow set; else it is held), and
    // ends the item use once the use is over or the item changed.
    void UseItem(Char* character, const AIPoint& point, const EntityHandleProperty* target, const char* name,
                 int useNow, uint32_t kind, int strong);
    // The throw strength from the world position toward the item use's point.
    int16_t ComputeThrowStrength(const Vector3& from, int strong);
    // The end of the owner's think: the item use's step, then the action's.
    void UpdateItemAction(float now);
    // A completion notice of the Char: true when it is the one the item use awaits; a burst's
    // next shot follows at once unless the character is stunned.
    bool OnNotice(NotifyProperty* notice, float now);
    // The equipment actions: false when refused.
    bool DeployChemlite(const AIPoint& point, int useNow);
    bool ThrowFlashbang(const AIPoint& point, int useNow, int strong);
    bool ThrowCSGas(const AIPoint& point, int useNow);
    bool PlaceSemtex(GameEntity* door, int useNow);
    bool BlowSemtex();
    bool UseOptiwand(const AIPoint& point, int useNow);
    bool UseToolkit(const AIPoint& point, int useNow);
    bool UseHandcuffs(AICharacter* character, int useNow);
    // False in a tense cell (atmosphere 1) for a character that is not steady enough.
    bool MayUseItemsAt(const Vector3& worldPoint);
    // A closed or closing door on the straight line from the Char to the point.
    bool FindDoorAhead(EntityHandle* door, const AIPoint& point);
    using AICharacter::FindDoorAhead;

    // --- Aiming, firing and weapon upkeep (AIArmedFiring.cpp).
    bool Attack(AICharacter* target, const AIPoint& point, float now);
    bool AttackPoint(const AIPoint& point, float now);
    void FireBurst();
    bool ShootLock(GameEntity* door, int useNow);
    void UseGunOnEntity(const AIPoint& point, const EntityHandleProperty& target, int useNow);
    bool ChooseWeapon(int keep);
    void GetAmmoState(int itemIndex, int* hasLoaded, int* hasSpare);
    void Reload();
    bool NeedsReload();
    // The ammunition type in use in the gun at the index; -1 for an item that is not a gun.
    int32_t LoadedAmmoType(int itemIndex);
    void WeaponUpkeep(int force);
    bool FindWeaponNear(const AIPoint& position, AIPoint* point, EntityHandle* weapon, int noSidearms);
    bool FindWeaponWithin(int32_t range, AIPoint* point, EntityHandle* weapon, const AIPoint& position);
    void FetchWeapon(const AIPoint& point, const EntityHandle& weapon);
    // The gun in hand (the next item while putting away), null for none.
    GunItem* GunInHand() const;
    // The item in hand (the next item while putting away).
    int ItemInHand() const;

    // --- The movement actions (AIArmedMoves.cpp).
    void Engage(AICharacter* target, const AIPoint& point, float now, int fire, int ready);
    bool Advance(const AIPoint& point, float now, AICharacter* target, int hold, int fire);
    bool TakeCover(const AIPoint& threat, float now, int force);
    bool WatchPoint(const AIPoint& point, float now, int ready);
    bool MoveToFirePosition(const AIPoint& point, float now);
    bool HasCoverToward(const AIPoint& point);
    bool IsWalkingPath() const;

private:
    // An equipment action's start: the item use cleared when asked, the action, no target, the
    // point and the use-now flag.
    void StartEquipment(uint32_t action, const AIPoint& point, int useNow, bool clear);
    // The inventory holds at least one of the class (fatal for a class it does not list).
    bool CarriesItem(const char* className);
    // The fetch's arrival: the weapon is picked up, or the fetch ends.
    void UpdateFetch(float now);
    // Aiming at the look point; none ends the item use.
    void AimAtLookPoint();
    // An officer holds fire without a target (unless the players' friendly fire angered it) and
    // at a complying or restrained one.
    bool HoldsFire();
    // The next shot's timed notice to the director, due after the gun's fire delay.
    void AwaitShot(GunItem& gun);
    // One shot along the shot line; one shot fewer left.
    void PostShot();
    // The item use cleared, then the weapon at the index taken out; true.
    bool TakeOut(int index);
    GunItem* GunAt(int index) const;
    // A running move order to the point, facing `look`.
    bool OrderMove(const AIPoint& point, float now, const AIPoint& look, int crouch, int run);
    // A goal in another cell out of view: the action point becomes the first point of a node
    // route toward it (a search of its own, released at once). True when one was found.
    bool RouteToward(const AIPoint& goal, bool inView);
    // Without a usable weapon: another weapon in hand, or a fetch of the nearest lying in the world.
    void ReadyWithoutWeapon();
    void PlanEngage(const AIPoint& point, float now, int ready);
    void PlanAdvance(const AIPoint& point, float now, int hold);
    // A step to either side from which the action point is shot by leaning out.
    void SideStep(float now);
    bool FireWhileAdvancing(float now, int fire);
    int64_t TruncatedDistanceTo(const AIPoint& point) const;

public:
    // Fields in order, behind the base's.
    AIItemAction mItemAction;
    uint32_t mAction = kAction_None;
    AICharacter* mTarget = nullptr;
    AIPoint mActionPoint;
    AIPoint mOrderedPoint;
    AIPercent mMarksmanship;
    uint8_t mHasWeapon = 0;
    int16_t mShotCount = 0;
    uint8_t mUseNow = 0;
    uint8_t mEngageReady = 0;
    uint8_t mAimPenalty = 0;
    uint8_t mOrdered = 0;
    uint8_t mAttackRefused = 0;
    uint8_t mBlocked = 0;
};
