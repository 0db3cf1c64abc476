#pragma once

#include <cstdint>

#include "platform/WindowMessages.h"

// Polled input: the cursor, the asynchronous state of keys and mouse buttons, the keyboard
// layout. The current backend is reached through GetInput(); tests install a FakeInput.
class InputSystem {
public:
    virtual ~InputSystem() = default;

    // The cursor position in screen coordinates.
    virtual WindowPoint GetCursorPos() = 0;
    // Moves the cursor to a point in screen coordinates.
    virtual void SetCursorPos(int x, int y) = 0;
    // Raises (show) or lowers the cursor's display counter and returns the new count; the cursor
    // is visible while the count is 0 or more. The count starts at 0.
    virtual int ShowCursor(bool show) = 0;
    // The state of a key or mouse button (virtual-key code) right now: the top bit (0x8000) is set
    // while it is held down. Unknown codes answer 0.
    virtual int16_t GetAsyncKeyState(int virtualKey) = 0;
    // The language word of the current keyboard layout (kKeyboardLanguage_*).
    virtual uint16_t GetKeyboardLanguage() = 0;
    // Mouse look: while on, the cursor is held inside the focused window. The cursor stays
    // absolute, so a look reads its way from a centre and puts it back there (a relative mode of
    // the system would report no motion of a pointer moved from outside, as a test tool moves it).
    virtual void SetRelativeMouseMode(bool) {}
};

// The language word the real backend reports: the hexadecimal value of the environment variable
// TROV_KEYBOARD_LAYOUT (for example "0407"), else 0x0409 (United States).
uint16_t KeyboardLanguageFromEnvironment();

// The language word of a hexadecimal text ("0407"); 0x0409 for null, empty, malformed, zero or
// out-of-range texts.
uint16_t ParseKeyboardLanguage(const char* text);

// The current input system: the one installed last, else the SDL backend.
InputSystem& GetInput();

// Installs an input system (tests); null returns to the SDL backend. Returns the previous one.
InputSystem* SetInput(InputSystem* input);
