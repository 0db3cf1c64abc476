#pragma once

#include <cstdint>

#include "engine/Vector3.h"
#include "ui/hud/HudElement.h"

class Char;

// The officer command menu in panel 1. Least form: it keeps its player and the look it was last
// given, takes no button and draws nothing.
class CommandMenu : public HudElement {
public:
    CommandMenu(int first, int second);

    virtual void SetPlayer(Char* player);
    // The player view's eye point, heading and pitch; given every frame before drawing.
    virtual void SetLook(const Vector3& position, float heading, float pitch);

    Char* GetPlayer() const { return mPlayer; }
    const Vector3& GetLookPosition() const { return mLookPosition; }
    float GetLookHeading() const { return mLookHeading; }
    float GetLookPitch() const { return mLookPitch; }

private:
    Char* mPlayer = nullptr;
    Vector3 mLookPosition;
    float mLookHeading = 0.0f;
    float mLookPitch = 0.0f;
};
