/*
 * Draws the mouse cursor sprite and, when a text is set, that text below and right of it. SetText
 * measures the text and lays out the tooltip rectangle, SetPosition shifts that rectangle along,
 * and Draw works from the position and the measured sizes. Shows and hides are counted, and the
 * base window hears of a change when the count passes between 0 and 1.
 */
#include "ui/MouseCursor.h"

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/TextUtils.h"
#include "platform/Display.h"

namespace {

constexpr uint32_t kTooltipColour = 0xFFFFFF;

// Sprites need the display; a window made before it (or in a test without one) has none.
GEngine* SpriteEngine()
{
    GEngine* engine = EngineGlobals::mApplication;
    return engine && engine->mDirectDraw ? engine : nullptr;
}

} // namespace

MouseCursor::MouseCursor()
{
    if (GEngine* engine = SpriteEngine()) {
        mTooltipSprite = engine->CreateSprite("(tcursor)", kTooltipWidth, kTooltipHeight);
        mCursorSprite = engine->LoadSprite("cursor", 0);
        engine->SetSpriteTransparent(mCursorSprite, 1);
        engine->GetSpriteSize(mCursorSprite, &mCursorSize);
    }
    SetText("");
}

MouseCursor::~MouseCursor()
{
    GEngine* engine = EngineGlobals::mApplication;
    if (engine && mTooltipSprite)
        engine->UnlockSprite(mTooltipSprite);
}

void MouseCursor::SetText(const char* text)
{
    StrCopyN(mText, text ? text : "", sizeof mText);
    DisplaySurface::MeasureText(mText, &mTextSize.x, &mTextSize.y);
    // With a 32x32 cursor at (100, 50) and a 40x12 text the rectangle runs from (100, 50) to (172,
    // 94).
    mTooltipRect = {mX, mY, mX + mCursorSize.x + mTextSize.x, mY + mCursorSize.y + mTextSize.y};
}

int MouseCursor::OnMouseMove(WindowPoint point)
{
    if (mVisible)
        SetPosition(point);
    return 0;
}

void MouseCursor::SetPosition(WindowPoint point)
{
    if (point.x == mX && point.y == mY)
        return;
    // The shift comes from the old mX and mY, so it is worked out before the base call gets the
    // new point.
    const int dx = point.x - mX, dy = point.y - mY;
    mTooltipRect = {mTooltipRect.left + dx, mTooltipRect.top + dy, mTooltipRect.right + dx, mTooltipRect.bottom + dy};
    UIWindow::SetPosition(point);
}

void MouseCursor::Show()
{
    if (++mShowCount == 1)
        UIWindow::Show();
}

void MouseCursor::Hide()
{
    // The count may go below 0: two hides from 1 leave -1, and then it takes two shows to reach 1
    // and be visible again.
    if (mShowCount-- == 1)
        UIWindow::Hide();
}

void MouseCursor::Draw()
{
    GEngine* engine = SpriteEngine();
    if (!mVisible || !engine || !engine->mScreenSprite || !mCursorSprite)
        return;
    const WindowPoint at{mX, mY};
    engine->BlitSprite(engine->mScreenSprite, mCursorSprite, &at, nullptr);
    if (!mText[0] || !mTooltipSprite)
        return;
    engine->DrawSpriteText(mTooltipSprite, mText, WindowPoint{0, 0}, kTooltipColour, DisplaySurface::kTransparentText);
    // Just the measured part of the tooltip sprite is copied, not its full width and height.
    const WindowRect area{0, 0, mTextSize.x, mTextSize.y};
    const WindowPoint below{mX + mCursorSize.x, mY + mCursorSize.y};
    engine->BlitSprite(engine->mScreenSprite, mTooltipSprite, &below, &area);
}
