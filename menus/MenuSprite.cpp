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

MenuSprite::MenuSprite(const char* spriteName, WindowPoint position, int frames)
    : UIWindow(position), mFrameCount(frames < 1 ? 1 : frames), mLastStep(GetClock().GetTime()), mSpriteName(spriteName)
{
    GEngine* engine = GetMenuDisplay();
    if (!engine)
        return;
    mSprite = engine->LoadSprite(spriteName, 1);
    WindowPoint size;
    engine->GetSpriteSize(mSprite, &size);
    mFrameHeight = size.y;
    mFrameWidth = size.x / mFrameCount;
    if (mFrameWidth * mFrameCount != size.x) {
        char name[kMessageNameChars];
        StrCopyN(name, spriteName, kMessageNameChars);
        MessageBoxf("MenuSprite sprite '%s' width is incorrect", name);
    }
}

void MenuSprite::Update()
{
    const uint32_t now = GetClock().GetTime();
    if (now - mLastStep < kFrameStepMs)
        return;
    if (++mFrame >= mFrameCount)
        mFrame = 0;
    mLastStep = now;
}

void MenuSprite::Draw()
{
    GEngine* engine = GetMenuDisplay();
    if (!mVisible || !engine || !engine->mScreenSprite)
        return;
    if (!mSprite)
        mSprite = engine->LoadSprite(mSpriteName.Text(), 1);
    const WindowRect source{mFrame * mFrameWidth, 0, (mFrame + 1) * mFrameWidth, mFrameHeight};
    const WindowPoint at{mX, mY};
    engine->BlitSprite(engine->mScreenSprite, mSprite, &at, &source);
}
