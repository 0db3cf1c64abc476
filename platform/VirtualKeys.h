#pragma once

// Virtual-key codes of the key messages and of the asynchronous key state. Letters and digits
// are their upper-case ASCII codes ('A' to 'Z', '0' to '9').
enum : int {
    kVirtualKey_LButton = 0x01,
    kVirtualKey_RButton = 0x02,
    kVirtualKey_MButton = 0x04,
    kVirtualKey_Back = 0x08,
    kVirtualKey_Tab = 0x09,
    kVirtualKey_Clear = 0x0C,
    kVirtualKey_Return = 0x0D,
    kVirtualKey_Shift = 0x10,
    kVirtualKey_Control = 0x11,
    kVirtualKey_Menu = 0x12,    // Alt
    kVirtualKey_Pause = 0x13,
    kVirtualKey_Capital = 0x14,
    kVirtualKey_Escape = 0x1B,
    kVirtualKey_Space = 0x20,
    kVirtualKey_Prior = 0x21,   // page up
    kVirtualKey_Next = 0x22,    // page down
    kVirtualKey_End = 0x23,
    kVirtualKey_Home = 0x24,
    kVirtualKey_Left = 0x25,
    kVirtualKey_Up = 0x26,
    kVirtualKey_Right = 0x27,
    kVirtualKey_Down = 0x28,
    kVirtualKey_Snapshot = 0x2C,
    kVirtualKey_Insert = 0x2D,
    kVirtualKey_Delete = 0x2E,
    kVirtualKey_LWin = 0x5B,
    kVirtualKey_RWin = 0x5C,
    kVirtualKey_Apps = 0x5D,
    kVirtualKey_Numpad0 = 0x60, // to kVirtualKey_Numpad0 + 9
    kVirtualKey_Multiply = 0x6A,
    kVirtualKey_Add = 0x6B,
    kVirtualKey_Subtract = 0x6D,
    kVirtualKey_Decimal = 0x6E,
    kVirtualKey_Divide = 0x6F,
    kVirtualKey_F1 = 0x70,      // to kVirtualKey_F1 + 11
    kVirtualKey_F4 = 0x73,
    kVirtualKey_F10 = 0x79,
    kVirtualKey_F12 = 0x7B,
    kVirtualKey_NumLock = 0x90,
    kVirtualKey_Scroll = 0x91,
    kVirtualKey_LShift = 0xA0,
    kVirtualKey_RShift = 0xA1,
    kVirtualKey_LControl = 0xA2,
    kVirtualKey_RControl = 0xA3,
    kVirtualKey_LMenu = 0xA4,
    kVirtualKey_RMenu = 0xA5,
    kVirtualKey_Oem1 = 0xBA,    // ;:
    kVirtualKey_OemPlus = 0xBB, // =+
    kVirtualKey_OemComma = 0xBC,
    kVirtualKey_OemMinus = 0xBD,
    kVirtualKey_OemPeriod = 0xBE,
    kVirtualKey_Oem2 = 0xBF,    // /?
    kVirtualKey_Oem3 = 0xC0,    // `~
    kVirtualKey_Oem4 = 0xDB,    // [{
    kVirtualKey_Oem5 = 0xDC,    // \|
    kVirtualKey_Oem6 = 0xDD,    // ]}
    kVirtualKey_Oem7 = 0xDE,    // '"
    kVirtualKey_Oem8 = 0xDF,
    kVirtualKey_Oem102 = 0xE2,  // the extra key beside left shift on ISO keyboards
};

// Keyboard-layout language words.
enum : unsigned {
    kKeyboardLanguage_German = 0x0407,
    kKeyboardLanguage_UnitedStates = 0x0409,
    kKeyboardLanguage_Spanish = 0x040A,
    kKeyboardLanguage_French = 0x040C,
    kKeyboardLanguage_Italian = 0x0410,
};
