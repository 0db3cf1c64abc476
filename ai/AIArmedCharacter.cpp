#include "ai/AIArmedCharacter.h"

#include "characters/Char.h"

void AIItemAction::Clear()
{
    mKind = kKind_None;
    mNoticeId = 0;
    mShotsLeft = 0;
    mTarget.SetFromRecord(nullptr);
}

bool AIArmedCharacter::HasWeapon() { return mHasWeapon != 0; }
int16_t AIArmedCharacter::GetBaseSkill() { return mMarksmanship.Get(); }
AICharacter* AIArmedCharacter::GetTarget() { return mTarget; }

void AIArmedCharacter::Reset()
{
    if (mChar)
        mChar->SetAimState(0, 1.0f);
    mItemAction.Clear();
    mAction = kAction_None;
    SetLookPoint(AIPoint{});
}

void AIArmedCharacter::ClearAction()
{
    mItemAction.Clear();
    mAction = kAction_None;
}

bool AIArmedCharacter::IsBusy() { return mItemAction.mKind == AIItemAction::kKind_FireBurst; }
AIPoint* AIArmedCharacter::GetLookPoint() { return &mItemAction.mPoint; }
void AIArmedCharacter::SetLookPoint(const AIPoint& point) { mItemAction.mPoint = point; }
bool AIArmedCharacter::IsReadyingWeapon() { return mAttackRefused != 0; }
bool AIArmedCharacter::IsLineOfFireBlocked() { return mBlocked != 0; }
void AIArmedCharacter::CountShot() { ++mShotCount; }
bool AIArmedCharacter::HasSkillPenalty() { return mAimPenalty != 0; }

bool AIArmedCharacter::IsMovingToCover()
{
    return mAction == kAction_TakeCover && mMovement.IsWalkingPath();
}

void AIArmedCharacter::InitWeaponState(Char* character, int mobile, int aiClass, int index)
{
    mMarksmanship.Set(int16_t(character->mAIMarksmanship.Get() * 10));
    InitFromCharacter(character, mobile, aiClass, index);
    mAttackRefused = 1;
    mBlocked = 1;
    mHasWeapon = character->mPrimaryItem.Get() || character->mSecondaryItem.Get() ? 1 : 0;
}
