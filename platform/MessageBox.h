#pragma once

#include "platform/WindowMessages.h"

// Modal message boxes with one OK button, and questions with Yes and No. The current backend is reached through
// GetMessageBoxes(); tests install a FakeMessageBoxes to capture the texts.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    // Shows the text and caption (either may be empty) in a box owned by the window (null: no
    // owner) and returns when it is closed.
    virtual void Show(WindowHandle owner, const char* text, const char* caption) = 0;
    // A question with Yes and No buttons and the question icon; true for Yes. Without a display
    // nobody can answer, and the answer is No.
    virtual bool Ask(WindowHandle owner, const char* text, const char* caption) = 0;
};

// The current message boxes: the one installed last, else the real ones, which always write the
// text to standard error and show a box only where a display exists.
MessageBoxes& GetMessageBoxes();

// Installs message boxes (tests); null returns to the real ones. Returns the previous one.
MessageBoxes* SetMessageBoxes(MessageBoxes* boxes);
