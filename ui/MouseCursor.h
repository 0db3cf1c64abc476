#pragma once

#include "engine/Resource.h"
#include "ui/UIWindow.h"

// The game's own mouse cursor: the sprite "cursor" (magenta transparent) drawn with its top-left
// at the mouse, on top of everything (the application puts it first into its window list). It
// follows the mouse but never takes an event, so they go on to the windows below. Shows and
// hides nest: it is visible while more shows than hides have come.
class MouseCursor : public UIWindow {
public:
    static constexpr int kTooltipWidth = 256;
    static constexpr int kTooltipHeight = 20;
    static constexpr int kMaxText = 31;

    // Creates and locks the tooltip sprite "(tcursor)", loads "cursor" and measures the empty
    // tooltip; hidden with a show count of 0.
    MouseCursor();
    // Unlocks the tooltip sprite.
    ~MouseCursor() override;

    // Follows the point while visible; answers 0.
    int OnMouseMove(WindowPoint point) override;
    // Moves the tooltip with the cursor.
    void SetPosition(WindowPoint point) override;
    void Show() override;
    void Hide() override;
    void Draw() override;

    // The tooltip text (at most kMaxText characters), measured in the display's text font; the
    // tooltip spans the cursor and the text below and right of it.
    void SetText(const char* text);
    int GetShowCount() const { return mShowCount; }
    const WindowRect& GetTooltipRect() const { return mTooltipRect; }
    ResourceHandle GetTooltipSprite() const { return mTooltipSprite; }

private:
    ResourceHandle mCursorSprite = 0;
    ResourceHandle mTooltipSprite = 0;
    WindowRect mTooltipRect;
    WindowPoint mTextSize;
    WindowPoint mCursorSize;
    char mText[kMaxText + 1] = {};
    int32_t mShowCount = 0;
};
