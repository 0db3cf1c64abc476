#include "menus/MenuTextBox.h"

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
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
    : UIWindow(position), mRect(rect), mAlignment(AlignmentOf(alignment)), mText(gMenuVariables.GetMenuString(textKey))
{
    if (EngineGlobals::mApplication)
        mFont = new Font(fontName);
}

MenuTextBox::~MenuTextBox() { delete mFont; }

void MenuTextBox::Draw()
{
    GEngine* engine = EngineGlobals::mApplication;
    if (!mVisible || !mFont || !engine || !engine->mScreenSprite)
        return;
    mFont->DrawText(mText.Text(), engine->mScreenSprite, WindowPoint{mX, mY}, mRect, mAlignment, 0);
}
