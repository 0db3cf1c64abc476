#include "ai/AIHostage.h"

#include <algorithm>

#include "characters/Char.h"
#include "engine/MathUtils.h"

AIHostage::AIHostage() = default;

bool AIHostage::IsPoliceSide() { return mFriendly != 0; }
bool AIHostage::HasCaptor() { return mCaptor != nullptr; }
AICharacter* AIHostage::GetCaptor() { return mCaptor; }

void AIHostage::SetCaptor(AICharacter* captor)
{
    mBehaviour = kBehaviour_MoveToCaptor;
    mCaptor = captor;
}

AIPoint* AIHostage::GetLookPoint() { return &mLookPoint; }
void AIHostage::SetLookPoint(const AIPoint& point) { mLookPoint = point; }
bool AIHostage::IsFleeing() { return mBehaviour == kBehaviour_Flee; }

bool AIHostage::IsMovingToCover()
{
    return mBehaviour == kBehaviour_TakeCover && mMovement.IsWalkingPath();
}

bool AIHostage::IsWaiting() { return mBehaviour == kBehaviour_SeekHidingPlace || mBehaviour == kBehaviour_Wait; }
bool AIHostage::IsHunting() { return mBehaviour == kBehaviour_Hunt; }

namespace {

// The first behaviour of a start mode.
uint8_t BehaviourOfStartMode(int startMode)
{
    switch (startMode) {
    case 1:
    case 5: return AIHostage::kBehaviour_Wait;
    case 2: return AIHostage::kBehaviour_Hunt;
    case 3: return AIHostage::kBehaviour_TakeCover;
    case 4: return AIHostage::kBehaviour_Flee;
    default: return AIHostage::kBehaviour_Wander;
    }
}

}  // namespace

void AIHostage::InitFromCharacter(int index, Char* character, int mobile)
{
    const int r = NextRandom() % 21;
    mBoldness.Set(int16_t(r + character->mAIAggression.Get() * 10 - 10));
    mBoldness.mValue = std::min(mBoldness.mValue, kMaxBoldness);
    const int r2 = NextRandom() % 21;
    mSteadiness.Set(int16_t(r2 + (character->mAIExperience.Get() - 2) * 5));
    const bool hostage = character->mCharType.Get() == Char::kCharType_Hostage;
    mFriendly = character->mAIFriendly.Get() || hostage ? 1 : 0;
    mBehaviour = BehaviourOfStartMode(character->mStartMode.Get());
    if (hostage) {
        character->mStartMode = 5;
        character->PostComply(nullptr);
        mBehaviour = kBehaviour_Comply;
    }
    AICharacter::InitFromCharacter(character, mobile, kClass_Hostage, index);
}

void AIHostage::Think(float) {}

void AIHostage::OnDown(AICharacter*, float) {}
