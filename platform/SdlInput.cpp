#include "platform/SdlInput.h"

#include <SDL.h>

#include "platform/KeyTranslation.h"
#include "platform/SdlVideo.h"
#include "platform/VirtualKeys.h"

namespace {

constexpr int16_t kKeyHeld = static_cast<int16_t>(0x8000);

bool MouseButtonHeld(int virtualKey)
{
    uint32_t buttons = SDL_GetGlobalMouseState(nullptr, nullptr);
    switch (virtualKey) {
    case kVirtualKey_LButton:
        return buttons & SDL_BUTTON_LMASK;
    case kVirtualKey_RButton:
        return buttons & SDL_BUTTON_RMASK;
    case kVirtualKey_MButton:
        return buttons & SDL_BUTTON_MMASK;
    default:
        return false;
    }
}

bool KeyHeld(int virtualKey)
{
    int scancodes[4];
    int count = SdlScancodesForVirtualKey(virtualKey, scancodes, 4);
    int size = 0;
    const Uint8* state = SDL_GetKeyboardState(&size);
    for (int i = 0; i < count; ++i)
        if (scancodes[i] < size && state[scancodes[i]])
            return true;
    return false;
}

} // namespace

SdlInput& SdlInput::Instance()
{
    static SdlInput* instance = new SdlInput;  // lives until the process ends
    return *instance;
}

WindowPoint SdlInput::GetCursorPos()
{
    if (!StartSdlVideo())
        return {};
    // SDL learns that the pointer moved only from the events it reads.
    SDL_PumpEvents();
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    if (mPlaced && x == mPlacedOver.x && y == mPlacedOver.y)
        return mPlacedAt;
    mPlaced = false;
    return {x, y};
}

void SdlInput::SetCursorPos(int x, int y)
{
    if (!StartSdlVideo())
        return;
    mPlaced = false;
    // A warp to where the pointer already stands would only undo a motion made since it was read.
    SDL_PumpEvents();
    int px = 0, py = 0;
    SDL_GetGlobalMouseState(&px, &py);
    if (px == x && py == y)
        return;
    if (SDL_WarpMouseGlobal(x, y) == 0)
        return;
    // Drivers without a global warp move the cursor inside the focused window.
    if (SDL_Window* window = SDL_GetMouseFocus()) {
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(window, &wx, &wy);
        SDL_WarpMouseInWindow(window, x - wx, y - wy);
        return;
    }
    // Without any pointer to move the point is held until a real pointer moves, so that a look
    // that puts the cursor back reads no motion.
    mPlaced = true;
    mPlacedAt = {x, y};
    mPlacedOver = {px, py};
}

void SdlInput::SetRelativeMouseMode(bool on)
{
    if (!StartSdlVideo())
        return;
    SDL_Window* window = SDL_GetKeyboardFocus();
    if (!window)
        window = SDL_GetMouseFocus();
    if (window)
        SDL_SetWindowGrab(window, on ? SDL_TRUE : SDL_FALSE);
}

int SdlInput::ShowCursor(bool show)
{
    mCursorCount += show ? 1 : -1;
    if (StartSdlVideo())
        SDL_ShowCursor(mCursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return mCursorCount;
}

int16_t SdlInput::GetAsyncKeyState(int virtualKey)
{
    if (!StartSdlVideo())
        return 0;
    // SDL learns of key changes only from the events it reads.
    SDL_PumpEvents();
    bool held = virtualKey == kVirtualKey_LButton || virtualKey == kVirtualKey_RButton ||
                        virtualKey == kVirtualKey_MButton
                    ? MouseButtonHeld(virtualKey)
                    : KeyHeld(virtualKey);
    return held ? kKeyHeld : 0;
}

uint16_t SdlInput::GetKeyboardLanguage() { return KeyboardLanguageFromEnvironment(); }
