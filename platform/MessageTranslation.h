#pragma once

#include <cstdint>
#include <vector>

#include "platform/KeyTranslation.h"
#include "platform/WindowMessages.h"

// Turns the system's input events into window messages as a window procedure expects them:
// Alt combinations and F10 as system keys, the key data with its repeat and release bits, the
// characters typed (text input, and the control characters of Backspace, Tab, Enter and Escape).

struct KeyEvent {
    KeyCodes codes;
    bool down = true;
    bool repeat = false;       // an automatic repeat of a key already down
    bool altHeld = false;
    bool controlHeld = false;
};

// Mouse buttons of MouseButtonMessage.
enum : int {
    kMouseButton_Left = 1,
    kMouseButton_Middle = 2,
    kMouseButton_Right = 3,
};

class MessageTranslator {
public:
    // Appends the messages of a key event: key down or up, or system key down or up; after a key
    // down of Backspace, Tab, Enter or Escape also its character. Keys without a virtual-key code
    // give nothing.
    void TranslateKey(WindowHandle window, const KeyEvent& event, std::vector<WindowMessage>& out);

    // Appends a character message for each character of the UTF-8 text that has a single-byte
    // Windows-1252 code; other characters and malformed bytes are skipped. The key data is that of the latest key
    // down; while Alt (without control) is held the characters are system characters.
    void TranslateText(WindowHandle window, const char* utf8, std::vector<WindowMessage>& out);

    // The button message (down or up) at a client point; heldFlags are the kMouseKey_* flags after
    // the change. Unknown buttons give nothing.
    static bool MouseButtonMessage(WindowHandle window, int button, bool down, int x, int y,
                                   uint32_t heldFlags, WindowMessage& out);

    // The key data of a key event.
    static uint32_t KeyData(const KeyEvent& event);

    // Whether the key event arrives as a system key.
    static bool IsSystemKey(const KeyEvent& event);

private:
    uint32_t mLastKeyData = 1;
    bool mSystemCharacters = false;
};
