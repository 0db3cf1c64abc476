/*
 * Shows one frame of a horizontal sprite strip at a time and moves on by the clock. Cut comes
 * first, as it sets the frame size from which Draw works out its source rectangle; Step, given the
 * current time by Update, then picks the frame.
 */
#include "menus/MenuSprite.h"

#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"
#include "engine/GEngine.h"
#include "engine/TextUtils.h"
#include "menus/MenuButton.h"
#include "platform/Clock.h"

namespace {

constexpr int kMessageNameChars = 100;

} // namespace

void MenuSpriteStrip::Cut(ResourceHandle sprite, int frames, const char* name)
{
    mSprite = sprite;
    // At least one frame keeps the width division below from dividing by zero.
    mFrameCount = frames < 1 ? 1 : frames;
    GEngine* engine = GetMenuDisplay();
    if (!engine || !sprite)
        return;
    WindowPoint size;
    engine->GetSpriteSize(sprite, &size);
    mFrameHeight = size.y;
    // 100 pixels in 3 frames give 33, and 33 * 3 = 99 differs from 100, so the message appears.
    mFrameWidth = size.x / mFrameCount;
    if (mFrameWidth * mFrameCount != size.x) {
        char text[kMessageNameChars] = "";
        if (name)
            StrCopyN(text, name, kMessageNameChars);
        else
            engine->GetSpriteName(sprite, text, kMessageNameChars);
        MessageBoxf("MenuSprite sprite '%s' width is incorrect", text);
    }
}

void MenuSpriteStrip::Step(uint32_t now)
{
    // The unsigned difference stays right when the clock wraps past its largest value.
    if (now - mLastStep < kFrameStepMs)
        return;
    if (++mFrame >= mFrameCount)
        mFrame = 0;
    // Counted from now and not from the due time, so a late call moves one frame and does not
    // catch up.
    mLastStep = now;
}

void MenuSpriteStrip::Draw(WindowPoint at) const
{
    GEngine* engine = GetMenuDisplay();
    if (!engine || !engine->mScreenSprite || !mSprite || mFrame < 0)
        return;
    const WindowRect source{mFrame * mFrameWidth, 0, (mFrame + 1) * mFrameWidth, mFrameHeight};
    engine->BlitSprite(engine->mScreenSprite, mSprite, &at, &source);
}

MenuSprite::MenuSprite(const char* spriteName, WindowPoint position, int frames)
    : UIWindow(position), mSpriteName(spriteName)
{
    mStrip.mLastStep = GetClock().GetTime();
    GEngine* engine = GetMenuDisplay();
    mStrip.Cut(engine ? engine->LoadSprite(spriteName, 1) : 0, frames, spriteName);
}

void MenuSprite::Update() { mStrip.Step(GetClock().GetTime()); }

void MenuSprite::Draw()
{
    GEngine* engine = GetMenuDisplay();
    if (!mVisible || !engine)
        return;
    if (!mStrip.mSprite)
        mStrip.mSprite = engine->LoadSprite(mSpriteName.Text(), 1);
    mStrip.Draw(WindowPoint{mX, mY});
}
