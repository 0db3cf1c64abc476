#pragma once

#include <map>
#include <vector>

#include "platform/Input.h"

// Polled input for tests: the test sets the cursor, the held keys and the layout, and reads back
// the cursor moves and the display counter.
class FakeInput final : public InputSystem {
public:
    WindowPoint cursor;
    uint16_t language = 0x0409;
    int cursorCount = 0;
    std::vector<WindowPoint> cursorMoves;   // every SetCursorPos, in order
    bool relativeMouse = false;

    // Holds or releases a key or mouse button (virtual-key code).
    void SetKeyHeld(int virtualKey, bool held) { mHeld[virtualKey] = held; }

    WindowPoint GetCursorPos() override { return cursor; }
    void SetCursorPos(int x, int y) override
    {
        cursor = {x, y};
        cursorMoves.push_back(cursor);
    }
    int ShowCursor(bool show) override { return cursorCount += show ? 1 : -1; }
    int16_t GetAsyncKeyState(int virtualKey) override
    {
        auto it = mHeld.find(virtualKey);
        return it != mHeld.end() && it->second ? static_cast<int16_t>(0x8000) : 0;
    }
    uint16_t GetKeyboardLanguage() override { return language; }
    void SetRelativeMouseMode(bool on) override { relativeMouse = on; }

private:
    std::map<int, bool> mHeld;
};
