/*
 * Plays an animation when used and shows or hides its model through the shared hand helpers,
 * leaving its count untouched.
 */
#include "characters/OptiWand.h"

#include "characters/Char.h"
#include "characters/HandItems.h"

CHAR_ITEM_RECORD(OptiWand, "OptiWand", 3000);

int OptiWand::Use(int, const EntityHandleProperty*)
{
    if (GetCount() == 0 || !mOwner)
        return 0;
    return mOwner->PlayAnim(GetUseAnim(kUseHeight_Level)) ? 1 : 0;
}

void OptiWand::UseDone()
{
    // Only an owner without client control changes weapon here; a null owner is passed over.
    if (mOwner && !mOwner->mIsClientControlled.Get())
        SelectLastWeapon(mOwner);
}

void OptiWand::Link() { LinkInHand(*this); }

void OptiWand::Unlink() { UnlinkFromHand(*this); }

void OptiWand::ReloadLink() { ShowInHand(*this); }

int OptiWand::FindUseTarget(float heading, float pitch, int* genericAnswer, int* flags)
{
    return FindAimedUseTarget(heading, pitch, genericAnswer, flags);
}
