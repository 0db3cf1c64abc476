#pragma once

#include "ui/UIWindow.h"

// The game's own mouse cursor, drawn on top of everything (the application puts it first into
// its window list). It is shown and hidden like any window and sees the mouse events the list
// offers; it never takes one, so they go on to the windows below it.
class MouseCursor : public UIWindow {
public:
    MouseCursor();
    ~MouseCursor() override;
};
