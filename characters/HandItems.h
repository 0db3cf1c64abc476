#pragma once

class Char;
class CharItem;

// What the tools and throwables share in a character's hands.

// The hand's skin slot of the owner.
constexpr int kHandSkinSlot = 1;
// The item's model, the skin named like its class, in the owner's hand slot and hung at the grip
// (a name the skin table lacks leaves the slot as it was); linked is not touched.
void ShowInHand(CharItem& item);
// linked := 1 and the model shown; linked := 0 and the hand slot's model off the grip.
void LinkInHand(CharItem& item);
void UnlinkFromHand(CharItem& item);
// A finished tool goes away and the gun that was in hand last comes out again.
void SelectLastWeapon(Char* owner);
