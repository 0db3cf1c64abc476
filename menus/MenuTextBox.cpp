/*
 * Draws one text with a font of its own, aligned by a code worked out once from a character.
 * DrawTextIn is the shared way to the back buffer, both for this box and for derived boxes that
 * pass another rectangle or a number of lines to skip.
 */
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
    : MenuTextBox(gMenuVariables.GetMenuString(textKey), fontName, position, rect, alignment)
{
}

MenuTextBox::MenuTextBox(const String& text, const char* fontName, WindowPoint position, const WindowRect& rect,
                         char alignment)
    : UIWindow(position), mFontName(fontName), mRect(rect), mAlignment(AlignmentOf(alignment)), mText(text)
{
}

MenuTextBox::~MenuTextBox() { delete mFont; }

Font* MenuTextBox::GetFont()
{
    GEngine* engine = GetMenuDisplay();
    // While there is no display a later call tries again, so a box can be built before the display
    // exists.
    if (!mFont && engine)
        mFont = new Font(mFontName.Text());
    return mFont;
}

void MenuTextBox::DrawTextIn(WindowPoint offset, const WindowRect& rect, int skip)
{
    GEngine* engine = GetMenuDisplay();
    // GetFont belongs in this test because it also makes mFont, which the drawing below uses
    // directly.
    if (!engine || !engine->mScreenSprite || !GetFont())
        return;
    mFont->DrawText(mText.Text(), engine->mScreenSprite, offset, rect, mAlignment, skip);
}

void MenuTextBox::Draw()
{
    if (mVisible)
        DrawTextIn(WindowPoint{mX, mY}, mRect, 0);
}
