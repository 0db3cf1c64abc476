#pragma once

#include <cstdint>

#include "engine/String.h"
#include "ui/UIWindow.h"

class Font;

// A fixed text of a menu screen: the menu string of its key, looked up once when the screen is
// built, drawn with its own font (made at the first drawing) inside its rectangle. It takes no input and ignores Hide.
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

private:
    String mFontName;
    Font* mFont = nullptr;
    WindowRect mRect;
    int32_t mAlignment = 0;
    String mText;
};
