#pragma once

#include "ui/UIWindow.h"

// The window that holds the open screens (prompts, movies), the top one last. It owns them:
// popping a screen deletes it.
class ScreenStack : public UIWindow {
public:
    ScreenStack();
    ~ScreenStack() override;

    // Shows the screen and puts it on top; the stack owns it from here on.
    void Push(UIWindow* screen);
    // Removes the top screen and deletes it; an empty stack does nothing.
    void Pop();
    int GetCount() const { return mChildren.GetCount(); }
    // The top screen, or null when the stack is empty.
    UIWindow* GetTop() const;
};
