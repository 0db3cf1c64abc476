#pragma once

#include <cstdint>

#include "engine/String.h"
#include "ui/UIWindow.h"

class Font;

// A short line of letters, digits and blanks typed into a box (the career name of the save
// prompt), drawn with its own font, an outline and a blinking caret. Its owner feeds and draws it.
class TextEntryBox : public UIWindow {
public:
    static constexpr uint32_t kCaretOnMs = 650;
    static constexpr uint32_t kCaretOffMs = 350;
    // The longest text drawn with its caret; longer texts draw cut.
    static constexpr int kMaxDrawn = 255;

    // The box and the hit tests are in screen pixels as given; the text is drawn shifted by the
    // position. Active from the start, with the caret on.
    TextEntryBox(const char* fontName, WindowPoint position, const WindowRect& box, uint32_t activeColour,
                 uint32_t hoverColour, int maxLength);
    ~TextEntryBox() override;

    // A click strictly inside the box makes it active; answers 0.
    int OnLButtonDown(WindowPoint point) override;
    // Hovered while strictly inside the box; answers 0.
    int OnMouseMove(WindowPoint point) override;
    // While active: Backspace removes the last character, Enter does nothing, a letter or digit of
    // Windows-1252 or the blank is appended below the maximum length; answers 1. Inactive: 0.
    int OnChar(int code, int keyData) override;
    // Blinks the caret: on for kCaretOnMs, off for kCaretOffMs.
    void Update() override;
    void Draw() override;

    void SetText(const char* text) { mText = text ? text : ""; }
    const char* GetText() const { return mText.Text(); }
    bool IsActive() const { return mActive != 0; }
    bool IsHovered() const { return mHover != 0; }
    bool IsCaretOn() const { return mCaretOn != 0; }

private:
    bool Inside(WindowPoint point) const;

    Font* mFont = nullptr;
    WindowRect mBox;
    String mText;
    uint8_t mActive = 1;
    uint8_t mHover = 0;
    uint32_t mActiveColour = 0;
    uint32_t mHoverColour = 0;
    int32_t mMaxLength = 0;
    int32_t mCaretOn = 1;
    uint32_t mCaretTime = 0;
};
