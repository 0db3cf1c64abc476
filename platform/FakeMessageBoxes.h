#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/MessageBox.h"

// Message boxes for tests: every box is recorded instead of shown.
class FakeMessageBoxes final : public MessageBoxes {
public:
    struct Box {
        WindowHandle owner;
        std::string text;
        std::string caption;
    };

    std::vector<Box> boxes;
    // Called while a box is "open" (after it is recorded), e.g. to raise a second error.
    std::function<void(const Box&)> onShow;

    void Show(WindowHandle owner, const char* text, const char* caption) override
    {
        boxes.push_back({owner, text ? text : "", caption ? caption : ""});
        if (onShow)
            onShow(boxes.back());
    }
};
