#pragma once

#include <cstdint>

// Translation of SDL's keys into virtual-key codes and set-1 scan codes, the codes of the key
// messages. Keys are translated by position on a United States keyboard, letters by the letter
// the layout puts on them. SDL's numbers are passed as plain integers so callers need no SDL.

struct KeyCodes {
    int virtualKey = 0;    // 0: no virtual key for this key
    int scanCode = 0;
    bool extended = false;
};

// The codes of an SDL key (SDL_Keycode, SDL_Scancode). With numLock off the keypad's digits and
// point report the navigation keys printed on them.
KeyCodes TranslateSdlKey(int32_t sdlKeycode, int sdlScancode, bool numLock);

// The codes of a key named as SDL names it ("F10", "Return", "A", "Keypad 5", "Left Shift").
// virtualKey is 0 for an unknown name.
KeyCodes KeyCodesForKeyName(const char* name, bool numLock);

// The SDL scancodes of the keys that report the virtual key, written to scancodes (up to capacity);
// returns how many were written. The generic shift, control and Alt codes name both keys.
int SdlScancodesForVirtualKey(int virtualKey, int* scancodes, int capacity);
