#pragma once

#include "characters/CharItem.h"

// The fibre-optic camera: its use only plays the use animation (the HUD has its own view through
// it). The model shows in the hand while linked; the count is never used up.
class OptiWand : public CharItem {
public:
    CHAR_ITEM_CLASS(OptiWand)

    // With a count, the level use animation (row field 7); 1 when it started.
    int Use(int strength, const EntityHandleProperty* target) override;
    // The player keeps the wand in hand; anybody else takes the last gun out again.
    void UseDone() override;
    void Link() override;
    void Unlink() override;
    void ReloadLink() override;
    // The aimed variant.
    int FindUseTarget(float heading, float pitch, int* genericAnswer, int* flags) override;
};
