#pragma once

#include <cstdint>

#include "engine/String.h"
#include "menus/MenuTextBox.h"
#include "ui/WindowList.h"

class MenuButton;

// A text in a rectangle that scrolls by lines with an up and a down arrow when it needs more
// lines than the rectangle holds. The arrows stand right of the narrowed rectangle, at its
// bottom; each posts to the box a selection (type 3, code 0 up, 1 down), which the box answers by
// activating that arrow, and then a step (type 1). Holding an arrow repeats every 151 ms. The
// scroll position is 0 after every showing.
class MenuScrollTextBox : public MenuTextBox {
public:
    static constexpr const char* kUpArrow = "Scroll_arrow_up";
    static constexpr const char* kDownArrow = "Scroll_arrow_down";
    static constexpr int kArrowFrames = 3;
    static constexpr int kArrowGap = 5;

    // The menu string of the key; the arrows only when it does not fit (and a display exists to
    // measure it).
    MenuScrollTextBox(const char* fontName, WindowPoint position, const WindowRect& rect, char alignment,
                      const char* textKey);

    // Type 1 steps (code 0 up, 1 down) within 0 to the maximum; type 3 activates arrow `code`
    // and sets the other to normal.
    int HandleMessage(int code, void* data, int size) override;
    int OnLButtonDown(WindowPoint point) override { return mVisible ? mArrows.DispatchLButtonDown(point) : 0; }
    int OnLButtonUp(WindowPoint point) override { return mVisible ? mArrows.DispatchLButtonUp(point) : 0; }
    int OnMouseMove(WindowPoint point) override { return mVisible ? mArrows.DispatchMouseMove(point) : 0; }
    void Update() override;
    void Hide() override;
    void Show() override;
    // Scrolled, the text is drawn from (0, 0) with the skipped lines; else from the position.
    void Draw() override;

    int GetScroll() const { return mScroll; }
    int GetMaxScroll() const { return mMaxScroll; }
    int GetArrowCount() const { return mArrows.GetCount(); }
    MenuButton* GetArrow(int k) const;
    const WindowRect& GetWorkRect() const { return mWorkRect; }

protected:
    // A box of the given text with no arrows yet.
    MenuScrollTextBox(const String& text, const char* fontName, WindowPoint position, const WindowRect& rect,
                      char alignment);
    // Makes the two arrows, narrows the working rectangle for them and places them at its bottom.
    void MakeArrows();
    int LinesNeeded(const WindowRect& rect);
    int LinesHeld(const WindowRect& rect);
    void DrawScrolled(const WindowRect& rect);

    WindowRect mWorkRect;
    WindowList mArrows;
    int32_t mScroll = 0;
    int32_t mMaxScroll = 0;
};

// A scroll text box whose text a menu variable gives: both arrows exist from the start and show
// only while the text does not fit the full rectangle. Every refresh sets the text again and so
// goes back to its first line; a text equal to "None" in any case is not drawn.
class MenuVariableScrollTextBox : public MenuScrollTextBox {
public:
    MenuVariableScrollTextBox(const char* fontName, WindowPoint position, const WindowRect& rect, char alignment,
                              const char* group, const char* variable);

    int HandleMessage(int code, void* data, int size) override;
    void Show() override;
    void Draw() override;

    void SetText(const String& text);
    bool ArrowsShown() const { return mArrowsShown != 0; }

private:
    String mGroup;
    String mVariable;
    uint8_t mArrowsShown = 0;
};
