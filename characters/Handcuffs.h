#pragma once

#include "characters/CharItem.h"

// The restraints: used on a complying person, who is secured; the count is never used up. The
// model shows in the hand while linked.
class handcuffs : public CharItem {
public:
    CHAR_ITEM_CLASS(handcuffs)

    // Only a character whose mState is 1 (complying): not a standing one, not a secured one.
    int CanUseOn(GameEntity* entity) override;
    // With a target CanUseOn accepts and a count, the cuffing animation (row field 6); when it
    // started, the target is told to "secure" and the AI that it is restrained. 1 when it started.
    int Use(int strength, const EntityHandleProperty* target) override;
    void UseDone() override;
    void Link() override;
    void Unlink() override;
    void ReloadLink() override;
    // The restraint variant (the targeted one with the trace mask 0x100000).
    int FindUseTarget(float heading, float pitch, int* genericAnswer, int* flags) override;
};
