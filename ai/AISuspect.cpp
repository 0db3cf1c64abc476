#include "ai/AISuspect.h"

#include "ai/AIHostage.h"
#include "characters/Char.h"
#include "engine/MathUtils.h"

bool AISuspect::IsPoliceSide() { return mFriendly != 0; }
bool AISuspect::IsHoldingHostage() { return mHeldHostage != nullptr; }
AICharacter* AISuspect::GetHostage() { return mHeldHostage; }
bool AISuspect::IsFleeing() { return mBehaviour == kBehaviour_Flee; }
bool AISuspect::IsWaiting() { return mBehaviour == kBehaviour_Hide || mBehaviour == kBehaviour_Idle; }
bool AISuspect::IsHunting() { return mBehaviour == kBehaviour_Hunt; }

namespace {

int8_t BehaviourOfStartMode(int startMode)
{
    switch (startMode) {
    case 1:
    case 5: return AISuspect::kBehaviour_Idle;
    case 2: return AISuspect::kBehaviour_Hunt;
    case 3: return AISuspect::kBehaviour_Attack;
    case 4: return AISuspect::kBehaviour_Flee;
    default: return AISuspect::kBehaviour_Roam;
    }
}

}  // namespace

void AISuspect::InitFromCharacter(int index, Char* character, int aiControlled)
{
    mBoldness.Set(int16_t(character->mAIAggression.Get() * 10 - 10 + NextRandom() % 21));
    mSteadiness.Set(int16_t((character->mAIExperience.Get() - 2) * 5 + NextRandom() % 21));
    mBehaviour = BehaviourOfStartMode(character->mStartMode.Get());
    mFriendly = character->mAIFriendly.Get() ? 1 : 0;
    InitWeaponState(character, aiControlled, kClass_Suspect, index);
}

void AISuspect::Think(float) {}

void AISuspect::OnHit(AICharacter* attacker, float now)
{
    AIPoint from = attacker->mPosition;
    from.SetDistanceSq(mPosition);
    OnShotNearby(from.mDistSq, now);
    if (attacker->IsOfficer())
        mFriendly = 0;
}
