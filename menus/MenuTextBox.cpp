#include "menus/MenuTextBox.h"

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "menus/MenuButton.h"
#include "menus/MenuVariables.h"
#include "ui/Font.h"

int MenuTextBox::AlignmentOf(char alignment)
{
    switch (alignment) {
    case 'C': return Font::kAlign_Centre;
    case 'R': return Font::kAlign_Right;
    case 'B': return 3;
    default: return Font::kAlign_Left;
    }
}

MenuTextBox::MenuTextBox(const char* fontName, WindowPoint position, const WindowRect& rect, char alignment,
                         const char* textKey)
    : UIWindow(position), mFontName(fontName), mRect(rect), mAlignment(AlignmentOf(alignment)),
      mText(gMenuVariables.GetMenuString(textKey))
{
}

MenuTextBox::~MenuTextBox() { delete mFont; }

void MenuTextBox::Draw()
{
    GEngine* engine = GetMenuDisplay();
    if (!mVisible || !engine || !engine->mScreenSprite)
        return;
    // Made at the first drawing: a font's glyphs are a sprite, which needs the display.
    if (!mFont)
        mFont = new Font(mFontName.Text());
    mFont->DrawText(mText.Text(), engine->mScreenSprite, WindowPoint{mX, mY}, mRect, mAlignment, 0);
}
