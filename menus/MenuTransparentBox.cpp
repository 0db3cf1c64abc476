/*
 * Blends one coloured rectangle into the back buffer at each drawing, and does nothing while
 * invisible or without a display.
 */
#include "menus/MenuTransparentBox.h"

#include "engine/GEngine.h"
#include "menus/MenuButton.h"

MenuTransparentBox::MenuTransparentBox(uint32_t colour, const WindowRect& rect, float blend)
    : mColor(colour), mRect(rect), mBlend(blend)
{
}

void MenuTransparentBox::Draw()
{
    GEngine* engine = GetMenuDisplay();
    if (mVisible && engine && engine->mScreenSprite)
        engine->FillSprite(engine->mScreenSprite, mColor, &mRect, mBlend);
}
