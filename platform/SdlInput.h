#pragma once

#include "platform/Input.h"

// Polled input on SDL: the cursor of the whole screen, the keyboard state SDL has seen (the
// window must have the keyboard focus) and the mouse buttons.
class SdlInput final : public InputSystem {
public:
    static SdlInput& Instance();

    WindowPoint GetCursorPos() override;
    void SetCursorPos(int x, int y) override;
    int ShowCursor(bool show) override;
    int16_t GetAsyncKeyState(int virtualKey) override;
    uint16_t GetKeyboardLanguage() override;
    void SetRelativeMouseMode(bool on) override;

private:
    SdlInput() = default;

    int mCursorCount = 0;
    // A cursor point set where no pointer could be moved, and the pointer's point it stands for.
    bool mPlaced = false;
    WindowPoint mPlacedAt{};
    WindowPoint mPlacedOver{};
};
