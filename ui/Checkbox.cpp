/*
 * Shows a label beside one frame of a three-frame strip and flips between off and on when clicked.
 * The state doubles as the frame index, so OnLButtonDown only changes the number and the next Draw
 * picks the matching picture.
 */
#include "ui/Checkbox.h"

#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"
#include "engine/GEngine.h"
#include "engine/ObjectRegistry.h"
#include "engine/UIEvent.h"
#include "game/GameApp.h"
#include "ui/Font.h"

namespace {

// Offsets from the window position. The label's box reaches 5 pixels lower than the clickable
// area.
constexpr int kLabelLeft = 26;
constexpr int kLabelTop = 7;
constexpr int kLabelRight = 500;
constexpr int kLabelBottom = 40;
constexpr int kHitBottom = 35;

} // namespace

Checkbox::Checkbox(const char* spriteName, WindowPoint position, const char* label, UIEvent* clickMessage)
    : UIWindow(position), mClickMessage(clickMessage), mLabel(label)
{
    GEngine* engine = EngineGlobals::mApplication;
    if (!engine)
        return;
    mSprite = engine->LoadSprite(spriteName, 1);
    engine->SetSpriteTransparent(mSprite, 1);
    WindowPoint size;
    engine->GetSpriteSize(mSprite, &size);
    if (size.x % 3 != 0)
        MessageBoxf("Checkbox sprite '%s' width is incorrect", spriteName);
    // Rounds down: a strip 96 wide gives 32, one 100 wide gives 33.
    mFrameWidth = size.x / 3;
    mFrameHeight = size.y;
    mClickSound = engine->LoadSound(engine->LoadSoundRes("click", 0), "click");
}

Checkbox::~Checkbox() { delete mClickMessage; }

int Checkbox::OnLButtonDown(WindowPoint p)
{
    if (!mVisible || mState == kState_Disabled)
        return 0;
    // Starts one frame width left of the label: at x 100 with a frame of 32 that is 94. Right and
    // bottom edges are outside.
    const WindowRect hit{mX + kLabelLeft - mFrameWidth, mY + kLabelTop, mX + kLabelRight, mY + kHitBottom};
    if (p.x < hit.left || p.x >= hit.right || p.y < hit.top || p.y >= hit.bottom)
        return 0;
    // Disabled was turned away above, so this only swaps off and on.
    mState = mState == kState_On ? kState_Off : kState_On;
    GEngine* engine = EngineGlobals::mApplication;
    if (engine && mClickSound)
        engine->PlaySound(mClickSound, 0, nullptr);
    // Posts a clone because the box keeps its own message for later clicks and deletes it in the
    // destructor.
    if (mClickMessage && EngineGlobals::mObjectRegistry)
        EngineGlobals::mObjectRegistry->PostMessage(UIEvent::Clone(mClickMessage));
    return 1;
}

void Checkbox::Draw()
{
    GEngine* engine = EngineGlobals::mApplication;
    if (!mVisible || !engine || !engine->mScreenSprite)
        return;
    // State 2 with a frame width of 32 picks columns 64 to 96.
    const WindowRect frame{mState * mFrameWidth, 0, (mState + 1) * mFrameWidth, mFrameHeight};
    const WindowPoint at{mX, mY};
    engine->BlitSprite(engine->mScreenSprite, mSprite, &at, &frame);
    if (Font* font = gGameApp ? gGameApp->GetFont(kLabelFont) : nullptr) {
        const WindowRect label{mX + kLabelLeft, mY + kLabelTop, mX + kLabelRight, mY + kLabelBottom};
        font->DrawText(mLabel.Text(), engine->mScreenSprite, WindowPoint{}, label, Font::kAlign_Left, 0);
    }
}
