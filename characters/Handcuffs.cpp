/*
 * Secures a complying character at the moment the cuffing animation starts; the end of the
 * animation merely brings the last weapon back. Showing the model is left to the shared hand
 * helpers.
 */
#include "characters/Handcuffs.h"

#include "characters/Char.h"
#include "characters/HandItems.h"
#include "game/GameServices.h"

CHAR_ITEM_RECORD(handcuffs, "handcuffs", 4000);

namespace {
constexpr uint8_t kCharState_Complying = 1;
}

int handcuffs::CanUseOn(GameEntity* entity)
{
    const Char* person = AsChar(entity);
    return person && person->mState.Get() == kCharState_Complying ? 1 : 0;
}

int handcuffs::Use(int, const EntityHandleProperty* target)
{
    if (!target || target->Get().mMagic == 0 || GetCount() == 0 || !mOwner)
        return 0;
    Char* person = AsChar(target->ResolveServer());
    // PlayAnim is tested last, so a refused target plays nothing, and an animation that does not
    // start leaves the person unsecured.
    if (!CanUseOn(person) || !mOwner->PlayAnim(GetUseAnim(kUseHeight_Below)))
        return 0;
    person->PostSecure(nullptr);
    NotifyAIRestrain(person);
    return 1;
}

void handcuffs::UseDone() { SelectLastWeapon(mOwner); }

void handcuffs::Link() { LinkInHand(*this); }

void handcuffs::Unlink() { UnlinkFromHand(*this); }

void handcuffs::ReloadLink() { ShowInHand(*this); }

int handcuffs::FindUseTarget(float heading, float pitch, int* genericAnswer, int* flags)
{
    return FindTargetedUseTarget(heading, pitch, genericAnswer, flags, kRestraintTraceMask);
}
