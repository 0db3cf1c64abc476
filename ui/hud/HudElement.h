#pragma once

#include <cstdint>

#include "engine/Resource.h"
#include "engine/String.h"

class Font;
class RenderObject;

// A HUD sprite of the name, loaded at once with its colour key on; 0 without an engine or
// without a display (in-process runs), where no picture can be made: the HUD then draws nothing.
ResourceHandle LoadHudSprite(const char* name);

// A piece of the in-game HUD: a screen anchor and an offset from it, laid out again whenever the
// display size changes, then drawn, updated and offered the game buttons and the mouse step by
// the HUD. The base draws nothing and takes nothing.
class HudElement {
public:
    // Where on the display the offset counts from.
    enum Anchor : int32_t {
        kAnchor_Centre = 0,
        kAnchor_TopCentre = 1,
        kAnchor_TopRight = 2,
        kAnchor_RightCentre = 3,
        kAnchor_BottomRight = 4,
        kAnchor_BottomCentre = 5,
        kAnchor_BottomLeft = 6,
        kAnchor_LeftCentre = 7,
        kAnchor_TopLeft = 8, // also any value outside 0 to 8
    };

    HudElement() = default;
    virtual ~HudElement() = default;
    HudElement(const HudElement&) = delete;
    HudElement& operator=(const HudElement&) = delete;

    // Places the element by its anchor on the client area (EngineGlobals' client size).
    virtual void OnWindowResize();
    virtual void Draw() {}
    // Once per frame.
    virtual void Update() {}
    // One game-button change (the button name table's code, 1 pressed, 0 released); non-zero
    // when the element took it.
    virtual int HandleCommand(int button, int pressed);
    // The mouse step of the frame; non-zero when the element took it.
    virtual int MouseStep() { return 0; }
    virtual void SetDimmed(int dimmed);
    // Writes at most `capacity` render objects to `out`; answers how many.
    virtual int CollectDrawables(RenderObject** out, int capacity);
    virtual void SetOffset(int x, int y);
    virtual void SetAnchor(int anchor);
    // The top-left corner where the element draws.
    virtual void SetPosition(int x, int y);

    int GetOffsetX() const { return mOffsetX; }
    int GetOffsetY() const { return mOffsetY; }
    int GetAnchor() const { return mAnchor; }
    int GetX() const { return mX; }
    int GetY() const { return mY; }

protected:
    int32_t mOffsetX = 0;
    int32_t mOffsetY = 0;
    int32_t mAnchor = kAnchor_TopLeft;
    int32_t mX = 0;
    int32_t mY = 0;
};

// A sprite of frames side by side, drawn one frame at a time and stepped to the next frame once
// the game time passes the frame's end; an optional text is drawn centred into the frame first.
// Every HUD sprite is loaded with its colour key on.
class HudSpriteStrip : public HudElement {
public:
    // Loads the sprite and cuts it into frameCount frames of equal width (a count below 1 is
    // taken as 1). The frame shown first is 0 and it steps on the first draw.
    HudSpriteStrip(const char* sprite, int offsetX, int offsetY, int anchor, int frameCount, float frameTime);
    ~HudSpriteStrip() override = default;

    // While visible: the text into the frame when a font is set, the frame onto the back buffer
    // at the screen position, then the frame step by the game time.
    void Draw() override;

    virtual void SetFrame(int frame);
    virtual void SetFrameTime(float seconds);
    // Keeps the low 8 bits.
    virtual void SetVisible(int visible);
    virtual void SetText(const char* text);
    // Not owned; it must outlive the strip or be replaced. Null draws no text.
    virtual void SetFont(Font* font);

    ResourceHandle GetSprite() const { return mSprite; }
    int GetFrame() const { return mFrame; }
    int GetFrameCount() const { return mFrameCount; }
    int GetFrameWidth() const { return mFrameWidth; }
    int GetFrameHeight() const { return mFrameHeight; }
    float GetFrameTime() const { return mFrameTime; }
    int IsVisible() const { return mVisible; }
    const char* GetText() const { return mText.Text(); }

protected:
    // The strip's frames come from the sprite of the name from now on (colour key on).
    void SetSprite(const char* name);

    ResourceHandle mSprite = 0;
    int32_t mFrameWidth = 0;
    int32_t mFrameHeight = 0;
    int32_t mFrameCount = 1;
    int32_t mFrame = 0;
    float mFrameTime = 0.0f;
    int32_t mVisible = 1;
    float mNextFrameTime = 0.0f;
    String mText;
    Font* mFont = nullptr;
};

// The strip that stands for "use the exit": drawn only while enabled, and then the generic use
// button opens the mission's quit prompt.
class HudExitButton : public HudSpriteStrip {
public:
    static constexpr int kUseButton = 12; // "usegeneric"

    HudExitButton(const char* sprite, int offsetX, int offsetY, int anchor, int frameCount, float frameTime);

    void Draw() override;
    // Enabled and "usegeneric" pressed: opens the quit prompt as a screen of the application
    // and answers 1. Anything else answers 0.
    int HandleCommand(int button, int pressed) override;
    // The current item's gauge enables it in every frame in which the player's use target is an
    // exit; it stays as set until set again.
    virtual void SetEnabled(int enabled);

    int IsEnabled() const { return mEnabled; }

private:
    int32_t mEnabled = 0;
};
