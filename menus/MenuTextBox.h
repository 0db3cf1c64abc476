#pragma once

#include <cstdint>

#include "engine/String.h"
#include "ui/UIWindow.h"

class Font;

// A fixed text of a menu screen: the menu string of its key, looked up once when the screen is
// built, drawn with its own font (made at the first drawing) inside its rectangle. It takes no
// input and ignores Hide. The base of the boxes whose text a menu variable gives.
class MenuTextBox : public UIWindow {
public:
    // The alignment code of a record's alignment character: "C" centred, "R" right, "B" 3 (drawn
    // left), anything else 0; capitals only.
    static int AlignmentOf(char alignment);

    // rect: left, top, right, bottom in screen pixels.
    MenuTextBox(const char* fontName, WindowPoint position, const WindowRect& rect, char alignment, const char* textKey);
    ~MenuTextBox() override;

    int HandleMessage(int, void*, int) override { return 0; }
    void Show() override { mVisible = 1; }
    void Hide() override {}
    // The text with the box's position as the offset point, no lines skipped.
    void Draw() override;

    const char* GetText() const { return mText.Text(); }
    int GetAlignment() const { return mAlignment; }
    const WindowRect& GetRect() const { return mRect; }

protected:
    // A box showing the text as it is.
    MenuTextBox(const String& text, const char* fontName, WindowPoint position, const WindowRect& rect,
                char alignment);
    void SetText(const String& text) { mText = text; }
    // The box's font, made at the first call; null without a display (its glyphs are a sprite).
    Font* GetFont();
    // The text into the back buffer from the offset point inside the rectangle, skip lines passed over.
    void DrawTextIn(WindowPoint offset, const WindowRect& rect, int skip);

private:
    String mFontName;
    Font* mFont = nullptr;
    WindowRect mRect;
    int32_t mAlignment = 0;
    String mText;
};
