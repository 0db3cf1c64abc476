#pragma once

#include <cstdint>

#include "engine/Resource.h"
#include "engine/String.h"
#include "ui/UIWindow.h"

// A sprite strip of a menu screen stepping through its frames of equal width, one frame per at
// least kFrameStepMs while its screen is updated, counted from its making. It takes no input and ignores Hide: it is drawn
// while its screen is.
class MenuSprite : public UIWindow {
public:
    static constexpr uint32_t kFrameStepMs = 201;

    // A width that is not frames times the frame width shows a message and goes on with the cut
    // frame width; fewer than 1 frame counts as 1.
    MenuSprite(const char* spriteName, WindowPoint position, int frames);

    int HandleMessage(int, void*, int) override { return 0; }
    void Update() override;
    void Show() override { mVisible = 1; }
    void Hide() override {}
    void Draw() override;

    int GetFrame() const { return mFrame; }
    int GetFrameWidth() const { return mFrameWidth; }

private:
    int32_t mFrameWidth = 0;
    int32_t mFrameHeight = 0;
    ResourceHandle mSprite = 0;
    int32_t mFrame = 0;
    int32_t mFrameCount = 1;
    uint32_t mLastStep = 0;
    String mSpriteName;
};
