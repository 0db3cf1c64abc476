#pragma once

#include <cstdint>

#include "engine/Resource.h"
#include "engine/String.h"
#include "ui/UIWindow.h"

// A horizontal strip of frames of equal width as the menus' sprites show it: cut from a sprite,
// stepped one frame per at least kFrameStepMs, one frame blitted to the back buffer.
struct MenuSpriteStrip {
    static constexpr uint32_t kFrameStepMs = 201;

    // Takes the sprite and cuts it into frames (fewer than 1 counts as 1); a width that is not
    // frames times the frame width shows "MenuSprite sprite '%s' width is incorrect" and goes on
    // with the cut frame width, naming the sprite by name (null: the sprite's own name). The
    // current frame is kept.
    void Cut(ResourceHandle sprite, int frames, const char* name);
    // The next frame, back to 0 after the last, when kFrameStepMs have passed since the last step.
    void Step(uint32_t now);
    // The current frame at the point; nothing without a sprite, a display or for a frame below 0.
    void Draw(WindowPoint at) const;

    int32_t mFrameWidth = 0;
    int32_t mFrameHeight = 0;
    ResourceHandle mSprite = 0;
    int32_t mFrame = 0;
    int32_t mFrameCount = 1;
    uint32_t mLastStep = 0;
};

// A sprite strip of a menu screen stepping through its frames while its screen is updated,
// counted from its making. It takes no input and ignores Hide: it is drawn while its screen is.
class MenuSprite : public UIWindow {
public:
    static constexpr uint32_t kFrameStepMs = MenuSpriteStrip::kFrameStepMs;

    MenuSprite(const char* spriteName, WindowPoint position, int frames);

    int HandleMessage(int, void*, int) override { return 0; }
    void Update() override;
    void Show() override { mVisible = 1; }
    void Hide() override {}
    // Loads the sprite again by its name when it has none.
    void Draw() override;

    int GetFrame() const { return mStrip.mFrame; }
    int GetFrameWidth() const { return mStrip.mFrameWidth; }

private:
    MenuSpriteStrip mStrip;
    String mSpriteName;
};
