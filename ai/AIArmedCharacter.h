#pragma once

#include <cstdint>

#include "ai/AICharacter.h"
#include "ai/AIPercent.h"
#include "ai/navigation/AIPoint.h"
#include "objects/EntityHandleProperty.h"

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
    void CountShot() override;
    bool HasSkillPenalty() override;
    bool IsMovingToCover() override;

    // The marksmanship from the Char's mAIMarksmanship, the binding, then the weapon flags: the
    // attack counts as refused and blocked until the first aim; a weapon when the Char has a
    // primary or a secondary item.
    void InitWeaponState(Char* character, int mobile, int aiClass, int index);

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
