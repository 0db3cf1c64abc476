/*
 * Shows a caption box with text until its time runs out. The constructor does all the measuring
 * and fixes the expiry, Draw only paints the stored rectangles, and Update raises the flag that
 * IsExpired reports.
 */
#include "ui/hud/TutorialText.h"

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "ui/Font.h"

namespace {

// Read at the first caption of the run and kept.
float Duration()
{
    static const float duration = GetConfigFloat("TutorialTextDuration", TutorialText::kDefaultDuration);
    return duration;
}

} // namespace

TutorialText::TutorialText(HUD* hud, const char* text, const WindowRect& box, const char* fontName)
    : mHud(hud), mText(text ? text : ""), mFont(gGameApp ? gGameApp->GetFont(fontName) : nullptr), mBox(box),
      mExpiry(GameApp::mGameTime + Duration())
{
    // Without a font the box keeps the size it was given and Draw paints it empty.
    if (!mFont)
        return;
    const WindowRect within{mBox.left, 0, mBox.right, mBox.bottom};
    const int lines = mFont->MeasureBlockLines(mText.Text(), within, WindowPoint{});
    const int height = mFont->GetHeight();
    // The box grows upwards from its fixed bottom: a font 15 high and 2 lines give (15 + 5) * (2 +
    // 2) = 80, so a bottom of 400 puts the top at 320.
    mBox.top = mBox.bottom - (height + kLineGap) * (lines + 2);
    mTextRect = {mBox.left + height, mBox.top + height, mBox.right + height, mBox.bottom + height};
}

void TutorialText::Draw()
{
    GEngine* engine = EngineGlobals::mApplication;
    if (!engine || !engine->mScreenSprite)
        return;
    engine->FillSprite(engine->mScreenSprite, kBoxColour, &mBox, 0.5f);
    if (mFont)
        mFont->DrawText(mText.Text(), engine->mScreenSprite, WindowPoint{}, mTextRect, 2, 0);
}

void TutorialText::Update()
{
    if (GameApp::mGameTime > mExpiry)
        mExpired = 1;
}
