#pragma once

#include <cstdint>

#include "ui/hud/HudElement.h"

class Char;

// The small view through the optiwand, shown in panel 2 while the optiwand is in hand. Least
// form: it keeps the wand's aim offsets and draws nothing.
class UIOptiwand : public HudElement {
public:
    explicit UIOptiwand(Char* player) : mPlayer(player) {}

    // Both wand offsets back to 0.
    virtual void ResetAim();

    float GetHeadingOffset() const { return mHeadingOffset; }
    float GetPitchOffset() const { return mPitchOffset; }

private:
    Char* mPlayer = nullptr;
    float mHeadingOffset = 0.0f;
    float mPitchOffset = 0.0f;
};
