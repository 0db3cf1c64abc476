/*
 * Converts SDL key numbers into virtual-key codes and scan codes, and finds the SDL keys behind a
 * virtual key, from one constant table. The forward path looks up the row of the scancode, then
 * lets the layout's letter and the num lock state override the virtual key; scan code and extended
 * bit stay those of the position. A key name is resolved through SDL to a keycode and a scancode
 * and then takes the same path. The reverse search walks the same table, so an edited row changes
 * both directions. Nothing is remembered between calls.
 */
#include "platform/KeyTranslation.h"

#include <SDL.h>

#include "platform/VirtualKeys.h"

namespace {

// One physical key. The scan code needs the extended bit beside it to identify the key: 0x1C is
// Return without it and the keypad's Enter with it.
struct KeyRow {
    SDL_Scancode scancode;
    // Letters and digits use their ASCII capitals and digits. Left and right shift, control and
    // Alt share one generic code here, so SdlScancodesForVirtualKey has to tell the sides apart by
    // scancode.
    int virtualKey;
    int scanCode;
    bool extended;
};

// Positions of a United States keyboard.
constexpr KeyRow kKeyTable[] = {
    {SDL_SCANCODE_A, 'A', 0x1E, false}, {SDL_SCANCODE_B, 'B', 0x30, false},
    {SDL_SCANCODE_C, 'C', 0x2E, false}, {SDL_SCANCODE_D, 'D', 0x20, false},
    {SDL_SCANCODE_E, 'E', 0x12, false}, {SDL_SCANCODE_F, 'F', 0x21, false},
    {SDL_SCANCODE_G, 'G', 0x22, false}, {SDL_SCANCODE_H, 'H', 0x23, false},
    {SDL_SCANCODE_I, 'I', 0x17, false}, {SDL_SCANCODE_J, 'J', 0x24, false},
    {SDL_SCANCODE_K, 'K', 0x25, false}, {SDL_SCANCODE_L, 'L', 0x26, false},
    {SDL_SCANCODE_M, 'M', 0x32, false}, {SDL_SCANCODE_N, 'N', 0x31, false},
    {SDL_SCANCODE_O, 'O', 0x18, false}, {SDL_SCANCODE_P, 'P', 0x19, false},
    {SDL_SCANCODE_Q, 'Q', 0x10, false}, {SDL_SCANCODE_R, 'R', 0x13, false},
    {SDL_SCANCODE_S, 'S', 0x1F, false}, {SDL_SCANCODE_T, 'T', 0x14, false},
    {SDL_SCANCODE_U, 'U', 0x16, false}, {SDL_SCANCODE_V, 'V', 0x2F, false},
    {SDL_SCANCODE_W, 'W', 0x11, false}, {SDL_SCANCODE_X, 'X', 0x2D, false},
    {SDL_SCANCODE_Y, 'Y', 0x15, false}, {SDL_SCANCODE_Z, 'Z', 0x2C, false},
    {SDL_SCANCODE_1, '1', 0x02, false}, {SDL_SCANCODE_2, '2', 0x03, false},
    {SDL_SCANCODE_3, '3', 0x04, false}, {SDL_SCANCODE_4, '4', 0x05, false},
    {SDL_SCANCODE_5, '5', 0x06, false}, {SDL_SCANCODE_6, '6', 0x07, false},
    {SDL_SCANCODE_7, '7', 0x08, false}, {SDL_SCANCODE_8, '8', 0x09, false},
    {SDL_SCANCODE_9, '9', 0x0A, false}, {SDL_SCANCODE_0, '0', 0x0B, false},
    {SDL_SCANCODE_RETURN, kVirtualKey_Return, 0x1C, false},
    {SDL_SCANCODE_ESCAPE, kVirtualKey_Escape, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, kVirtualKey_Back, 0x0E, false},
    {SDL_SCANCODE_TAB, kVirtualKey_Tab, 0x0F, false},
    {SDL_SCANCODE_SPACE, kVirtualKey_Space, 0x39, false},
    {SDL_SCANCODE_MINUS, kVirtualKey_OemMinus, 0x0C, false},
    {SDL_SCANCODE_EQUALS, kVirtualKey_OemPlus, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, kVirtualKey_Oem4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, kVirtualKey_Oem6, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, kVirtualKey_Oem5, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, kVirtualKey_Oem1, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, kVirtualKey_Oem7, 0x28, false},
    {SDL_SCANCODE_GRAVE, kVirtualKey_Oem3, 0x29, false},
    {SDL_SCANCODE_COMMA, kVirtualKey_OemComma, 0x33, false},
    {SDL_SCANCODE_PERIOD, kVirtualKey_OemPeriod, 0x34, false},
    {SDL_SCANCODE_SLASH, kVirtualKey_Oem2, 0x35, false},
    {SDL_SCANCODE_NONUSBACKSLASH, kVirtualKey_Oem102, 0x56, false},
    {SDL_SCANCODE_CAPSLOCK, kVirtualKey_Capital, 0x3A, false},
    {SDL_SCANCODE_F1, kVirtualKey_F1, 0x3B, false},
    {SDL_SCANCODE_F2, kVirtualKey_F1 + 1, 0x3C, false},
    {SDL_SCANCODE_F3, kVirtualKey_F1 + 2, 0x3D, false},
    {SDL_SCANCODE_F4, kVirtualKey_F1 + 3, 0x3E, false},
    {SDL_SCANCODE_F5, kVirtualKey_F1 + 4, 0x3F, false},
    {SDL_SCANCODE_F6, kVirtualKey_F1 + 5, 0x40, false},
    {SDL_SCANCODE_F7, kVirtualKey_F1 + 6, 0x41, false},
    {SDL_SCANCODE_F8, kVirtualKey_F1 + 7, 0x42, false},
    {SDL_SCANCODE_F9, kVirtualKey_F1 + 8, 0x43, false},
    {SDL_SCANCODE_F10, kVirtualKey_F1 + 9, 0x44, false},
    {SDL_SCANCODE_F11, kVirtualKey_F1 + 10, 0x57, false},
    {SDL_SCANCODE_F12, kVirtualKey_F1 + 11, 0x58, false},
    {SDL_SCANCODE_PRINTSCREEN, kVirtualKey_Snapshot, 0x37, true},
    {SDL_SCANCODE_SCROLLLOCK, kVirtualKey_Scroll, 0x46, false},
    {SDL_SCANCODE_PAUSE, kVirtualKey_Pause, 0x45, false},
    {SDL_SCANCODE_INSERT, kVirtualKey_Insert, 0x52, true},
    {SDL_SCANCODE_HOME, kVirtualKey_Home, 0x47, true},
    {SDL_SCANCODE_PAGEUP, kVirtualKey_Prior, 0x49, true},
    {SDL_SCANCODE_DELETE, kVirtualKey_Delete, 0x53, true},
    {SDL_SCANCODE_END, kVirtualKey_End, 0x4F, true},
    {SDL_SCANCODE_PAGEDOWN, kVirtualKey_Next, 0x51, true},
    {SDL_SCANCODE_RIGHT, kVirtualKey_Right, 0x4D, true},
    {SDL_SCANCODE_LEFT, kVirtualKey_Left, 0x4B, true},
    {SDL_SCANCODE_DOWN, kVirtualKey_Down, 0x50, true},
    {SDL_SCANCODE_UP, kVirtualKey_Up, 0x48, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, kVirtualKey_NumLock, 0x45, true},
    {SDL_SCANCODE_KP_DIVIDE, kVirtualKey_Divide, 0x35, true},
    {SDL_SCANCODE_KP_MULTIPLY, kVirtualKey_Multiply, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, kVirtualKey_Subtract, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, kVirtualKey_Add, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, kVirtualKey_Return, 0x1C, true},
    {SDL_SCANCODE_KP_1, kVirtualKey_Numpad0 + 1, 0x4F, false},
    {SDL_SCANCODE_KP_2, kVirtualKey_Numpad0 + 2, 0x50, false},
    {SDL_SCANCODE_KP_3, kVirtualKey_Numpad0 + 3, 0x51, false},
    {SDL_SCANCODE_KP_4, kVirtualKey_Numpad0 + 4, 0x4B, false},
    {SDL_SCANCODE_KP_5, kVirtualKey_Numpad0 + 5, 0x4C, false},
    {SDL_SCANCODE_KP_6, kVirtualKey_Numpad0 + 6, 0x4D, false},
    {SDL_SCANCODE_KP_7, kVirtualKey_Numpad0 + 7, 0x47, false},
    {SDL_SCANCODE_KP_8, kVirtualKey_Numpad0 + 8, 0x48, false},
    {SDL_SCANCODE_KP_9, kVirtualKey_Numpad0 + 9, 0x49, false},
    {SDL_SCANCODE_KP_0, kVirtualKey_Numpad0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, kVirtualKey_Decimal, 0x53, false},
    {SDL_SCANCODE_APPLICATION, kVirtualKey_Apps, 0x5D, true},
    {SDL_SCANCODE_LCTRL, kVirtualKey_Control, 0x1D, false},
    {SDL_SCANCODE_LSHIFT, kVirtualKey_Shift, 0x2A, false},
    {SDL_SCANCODE_LALT, kVirtualKey_Menu, 0x38, false},
    {SDL_SCANCODE_LGUI, kVirtualKey_LWin, 0x5B, true},
    {SDL_SCANCODE_RCTRL, kVirtualKey_Control, 0x1D, true},
    {SDL_SCANCODE_RSHIFT, kVirtualKey_Shift, 0x36, false},
    {SDL_SCANCODE_RALT, kVirtualKey_Menu, 0x38, true},
    {SDL_SCANCODE_RGUI, kVirtualKey_RWin, 0x5C, true},
};

// Replaces just the virtual key. Keypad 7 then reports Home but keeps 0x47 without the extended
// bit, while the separate Home key has 0x47 with it, so a receiver can still tell them apart.
struct NumLockOffRow {
    SDL_Scancode scancode;
    int virtualKey;
};

// The keypad without num lock: the keys printed below the digits.
constexpr NumLockOffRow kNumLockOffTable[] = {
    {SDL_SCANCODE_KP_1, kVirtualKey_End},    {SDL_SCANCODE_KP_2, kVirtualKey_Down},
    {SDL_SCANCODE_KP_3, kVirtualKey_Next},   {SDL_SCANCODE_KP_4, kVirtualKey_Left},
    {SDL_SCANCODE_KP_5, kVirtualKey_Clear},  {SDL_SCANCODE_KP_6, kVirtualKey_Right},
    {SDL_SCANCODE_KP_7, kVirtualKey_Home},   {SDL_SCANCODE_KP_8, kVirtualKey_Up},
    {SDL_SCANCODE_KP_9, kVirtualKey_Prior},  {SDL_SCANCODE_KP_0, kVirtualKey_Insert},
    {SDL_SCANCODE_KP_PERIOD, kVirtualKey_Delete},
};

// Linear search; a scancode has at most one row, so the first match is the answer. The pointer
// refers to the constant table and stays valid. Null means that the table does not cover the key.
const KeyRow* FindRow(int scancode)
{
    for (const KeyRow& row : kKeyTable)
        if (row.scancode == scancode)
            return &row;
    return nullptr;
}

} // namespace

// The order of the steps matters, as later ones overwrite the virtual key of earlier ones:
// position, then letter, then keypad. On a German keyboard the key at the position of Y sends
// keycode 'z': its row gives 'Y' and 0x15, the letter step turns 'Y' into 'Z', and 0x15 stays.
KeyCodes TranslateSdlKey(int32_t sdlKeycode, int sdlScancode, bool numLock)
{
    KeyCodes codes;
    const KeyRow* row = FindRow(sdlScancode);
    // Without a row the codes keep their zero defaults. A layout letter can still supply a virtual
    // key below, and the scan code is then 0.
    if (row) {
        codes.virtualKey = row->virtualKey;
        codes.scanCode = row->scanCode;
        codes.extended = row->extended;
    }
    // Letters follow the layout (Z and Y trade places on a German keyboard).
    if (sdlKeycode >= 'a' && sdlKeycode <= 'z')
        codes.virtualKey = static_cast<int>(sdlKeycode - 'a' + 'A');
    // Must come after the table lookup, which has put the digit's code in place. Keypad operators
    // and Enter are not in this table and keep their codes in both states.
    if (!numLock) {
        for (const NumLockOffRow& off : kNumLockOffTable)
            if (off.scancode == sdlScancode)
                codes.virtualKey = off.virtualKey;
    }
    return codes;
}

KeyCodes KeyCodesForKeyName(const char* name, bool numLock)
{
    SDL_Keycode keycode = SDL_GetKeyFromName(name);
    // Returns before any translation, so the scan code and extended bit are zero too.
    if (keycode == SDLK_UNKNOWN)
        return {};
    // SDL's scancode names describe positions, so "Y" gives the position of Y on a United States
    // keyboard whatever the layout is. A name that SDL knows as a key but not as a position falls
    // back to the place where the current layout has that key.
    SDL_Scancode scancode = SDL_GetScancodeFromName(name);
    if (scancode == SDL_SCANCODE_UNKNOWN)
        scancode = SDL_GetScancodeFromKey(keycode);
    return TranslateSdlKey(keycode, scancode, numLock);
}

// Results come in table order: Return gives the main key before the keypad's Enter, and generic
// shift gives left before right. Num lock is not considered, so Home yields the Home key and not
// keypad 7.
int SdlScancodesForVirtualKey(int virtualKey, int* scancodes, int capacity)
{
    // The table holds generic codes, so a sided code is searched by its generic one and filtered
    // by side below. Right shift matches both shift rows, and the left one is then dropped.
    int generic = virtualKey;
    if (virtualKey == kVirtualKey_LShift || virtualKey == kVirtualKey_RShift)
        generic = kVirtualKey_Shift;
    else if (virtualKey == kVirtualKey_LControl || virtualKey == kVirtualKey_RControl)
        generic = kVirtualKey_Control;
    else if (virtualKey == kVirtualKey_LMenu || virtualKey == kVirtualKey_RMenu)
        generic = kVirtualKey_Menu;
    int count = 0;
    for (const KeyRow& row : kKeyTable) {
        // Tested before the write, so a capacity of 0 or less returns 0 and leaves the array
        // untouched.
        if (count >= capacity)
            break;
        if (row.virtualKey != generic)
            continue;
        bool right = row.scancode == SDL_SCANCODE_RSHIFT || row.scancode == SDL_SCANCODE_RCTRL ||
                     row.scancode == SDL_SCANCODE_RALT;
        bool wantLeft = virtualKey == kVirtualKey_LShift || virtualKey == kVirtualKey_LControl ||
                        virtualKey == kVirtualKey_LMenu;
        bool wantRight = virtualKey == kVirtualKey_RShift || virtualKey == kVirtualKey_RControl ||
                         virtualKey == kVirtualKey_RMenu;
        // For a generic code or an ordinary key both wishes are false and nothing is dropped. The
        // side counts just for the six sided codes, where the matching rows are one left and one
        // right key.
        if ((wantLeft && right) || (wantRight && !right))
            continue;
        scancodes[count++] = row.scancode;
    }
    return count;
}
