#pragma once

#include <cstdint>

#include "ui/UIWindow.h"

// A rectangle of the back buffer filled with a colour blended over what lies below; nothing else.
class MenuTransparentBox : public UIWindow {
public:
    // colour: red | green << 8 | blue << 16; blend 1.0 covers, below it mixes.
    MenuTransparentBox(uint32_t colour, const WindowRect& rect, float blend);

    int HandleMessage(int, void*, int) override { return 0; }
    void Show() override { mVisible = 1; }
    void Hide() override {}
    void Draw() override;

private:
    uint32_t mColor = 0;
    WindowRect mRect;
    float mBlend = 0.0f;
};
