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
    // Questions are recorded like boxes (after them in asked) and answered with `answer`.
    std::vector<Box> asked;
    bool answer = false;
    // Called while a box is "open" (after it is recorded), e.g. to raise a second error.
    std::function<void(const Box&)> onShow;

    void Show(WindowHandle owner, const char* text, const char* caption) override
    {
        boxes.push_back({owner, text ? text : "", caption ? caption : ""});
        if (onShow)
            onShow(boxes.back());
    }
    bool Ask(WindowHandle owner, const char* text, const char* caption) override
    {
        asked.push_back({owner, text ? text : "", caption ? caption : ""});
        return answer;
    }
};
