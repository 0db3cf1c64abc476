/*
 * Hangs an item's model on its owner's hand grip or takes it off, and brings the last weapon back
 * out.
 */
#include "characters/HandItems.h"

#include "characters/Char.h"
#include "characters/CharItem.h"

void ShowInHand(CharItem& item)
{
    if (!item.mOwner)
        return;
    item.mOwner->SetSkin(kHandSkinSlot, item.GetName());
    item.mOwner->LinkSkin(kHandSkinSlot, 1);
}

void LinkInHand(CharItem& item)
{
    // Set even for an item without an owner, which then has no model to show.
    item.mLinked = 1;
    ShowInHand(item);
}

void UnlinkFromHand(CharItem& item)
{
    item.mLinked = 0;
    if (item.mOwner)
        item.mOwner->LinkSkin(kHandSkinSlot, 0);
}

void SelectLastWeapon(Char* owner)
{
    if (owner)
        owner->mInventory.SelectItem(owner->mInventory.GetLastWeapon());
}
