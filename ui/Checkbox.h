#pragma once

#include <cstdint>

#include "engine/Resource.h"
#include "engine/String.h"
#include "ui/UIWindow.h"

class UIEvent;

// A three-frame picture with a label that toggles when clicked (the tutorial prompt's topics):
// frame `state` of the sprite's strip is drawn, the label beside it. A click plays "click" and
// posts a copy of the click message.
class Checkbox : public UIWindow {
public:
    enum { kState_Disabled = 0, kState_Off = 1, kState_On = 2 };
    static constexpr const char* kLabelFont = "Baz_15pt_Lt_BLUE_Prompt";

    // Loads the sprite (a width that is not a multiple of 3 shows a message and goes on with the
    // cut third) and the click sound; the message (owned, may be null) is posted on each click.
    Checkbox(const char* spriteName, WindowPoint position, const char* label, UIEvent* clickMessage);
    ~Checkbox() override;

    // A click on the picture or the label (from x + 26 - frame width, y + 7 to x + 500, y + 35)
    // of a visible, enabled box toggles it; answers 1 then, else 0.
    int OnLButtonDown(WindowPoint point) override;
    void Draw() override;

    int GetState() const { return mState; }
    void SetState(int state) { mState = state; }
    int GetFrameWidth() const { return mFrameWidth; }

private:
    int32_t mFrameWidth = 0;
    int32_t mFrameHeight = 0;
    int32_t mState = kState_Off;
    ResourceHandle mSprite = 0;
    ResourceHandle mClickSound = 0;
    UIEvent* mClickMessage = nullptr;
    String mLabel;
};
