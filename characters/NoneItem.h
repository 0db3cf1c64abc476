#pragma once

#include "characters/CharItem.h"

class Gun;

// The empty hands, item 0 of every inventory: always in hand, a use animation at a target, and the
// hands through which a gun lying on the floor is picked up.
class None : public CharItem {
public:
    CHAR_ITEM_CLASS(None)

    // Carried from the spawn on.
    void Init() override;
    int IsLinked() override;
    // The count goes to 0, the target (or none) becomes the use target, and the use animation by
    // the target's height plays; 1 when it started.
    int Use(int strength, const EntityHandleProperty* target) override;
    // Server, the release of a generic use: a visible world gun is picked up when the kind carries
    // its class (a hidden one is left, and stays the use target); anything else gets the base's
    // generic use.
    void GenericTrigger() override;
    // The empty-hands variant: only a generic use applies.
    int FindUseTarget(float heading, float pitch, int* genericAnswer, int* flags) override;

private:
    void PickUp(Gun& gun);
};
