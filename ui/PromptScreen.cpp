/*
 * Builds prompts centred in the client area, with buttons and an optional picture or fill. Show
 * copies the current screen into a sprite of the prompt's own and lays the picture or fill over
 * it; Draw puts that copy back each frame with the buttons on top. In the message prompts, clicks
 * and keys both arrive as codes in HandleMessage, which calls Close and posts the answer to the
 * target if Close answers true.
 */
#include "ui/PromptScreen.h"

#include <cstdio>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/ObjectRegistry.h"
#include "engine/Sprite.h"
#include "engine/UIEvent.h"
#include "game/GameApp.h"
#include "menus/MenuButton.h"
#include "ui/Font.h"

namespace {

constexpr int kCloseEvent = 6;
// The click message every prompt button carries; the prompts read only the code.
constexpr int kButtonMessageType = MenuMessage::kType_ToSlot;

void Post(UIEvent* event)
{
    // The event passes to the registry; without one it is deleted here, so callers never free it.
    if (EngineGlobals::mObjectRegistry)
        EngineGlobals::mObjectRegistry->PostMessage(event);
    else
        delete event;
}

MenuButton* MakeButton(UIObject& prompt, const PromptButton& record, WindowPoint corner)
{
    auto* button = new MenuButton(record.sprite, WindowPoint{corner.x + record.x, corner.y + record.y},
                                  PromptScreen::kButtonFrames, PromptScreen::kClickSound, MenuButton::kArrow_FromName);
    if (button->IsArrow())
        button->SetActivateOnPress(1);
    MenuMessage message("None", "None", kButtonMessageType);
    message.mState = MenuMessage::kState_Activate;
    button->AddButtonEntry(new ButtonEntry(&prompt, record.code, message));
    return button;
}

} // namespace

PromptTarget::PromptTarget(const UIObject* target)
{
    // The index and magic are copied instead of the pointer, so Post never touches a target that
    // was deleted meanwhile.
    if (target) {
        mIndex = target->mIndex;
        mMagic = target->mMagic;
    }
}

void PromptTarget::Post(int code) const
{
    if (mIndex >= 0)
        ::Post(new UIEvent(mIndex, mMagic, code, nullptr, 0, 0));
}

PromptScreen::PromptScreen(const PromptButton* buttons, int count, const char* background, WindowPoint size,
                           uint32_t fillColour, int modal)
    : StackScreen({}, modal), mFillColour(fillColour)
{
    mButtons.SetOwnsElements(1);
    // The picture's own size replaces the one passed in, which counts when there is no display or
    // no picture.
    if (GEngine* engine = GetMenuDisplay(); engine && background) {
        mBackground = engine->LoadSprite(background, 1);
        engine->GetSpriteSize(mBackground, &size);
    }
    // A 310x170 prompt in an 800x600 client area gets left 400 - 155 = 245 and top 300 - 85 = 215.
    // A button recorded at (114, 127) then sits at (359, 342).
    const int left = EngineGlobals::mClientWidth / 2 - size.x / 2;
    const int top = EngineGlobals::mClientHeight / 2 - size.y / 2;
    mRect = WindowRect{left, top, left + size.x, top + size.y};
    mX = left;
    mY = top;
    for (int i = 0; i < count; ++i)
        mButtons.Add(MakeButton(*this, buttons[i], WindowPoint{left, top}));
}

PromptScreen::~PromptScreen() { ReleaseSurface(); }

void PromptScreen::ReleaseSurface()
{
    GEngine* engine = EngineGlobals::mApplication;
    if (!mSurface || !engine)
        return;
    // Taking the name out deletes the sprite: each showing makes a new one of a new name.
    engine->UnlockSprite(mSurface);
    engine->mSprites.Delete(engine->GetSprite(mSurface));
    // Clearing the handle makes a second release, such as the destructor's after Hide, do nothing.
    mSurface = 0;
}

int PromptScreen::DispatchToChildren(WindowPoint point, MouseOperation operation)
{
    if (!mVisible)
        return 0;
    mButtons.DispatchFirst(point, operation);
    // A visible prompt answers 1 even when the point hits no button.
    return 1;
}

void PromptScreen::Update()
{
    if (mVisible)
        mButtons.UpdateAll();
}

void PromptScreen::Hide()
{
    if (!mVisible)
        return;
    ReleaseSurface();
    mVisible = 0;
    mButtons.HideAll();
}

void PromptScreen::Show()
{
    // A second Show would copy a screen that may already hold the prompt, and would overwrite the
    // handle of the first copy before it was released.
    if (mVisible)
        return;
    GEngine* engine = GetMenuDisplay();
    // A prompt with neither a picture nor a non-zero fill colour keeps no copy of the screen, and
    // Draw then leaves the screen as it is beneath the buttons.
    if ((mBackground || mFillColour) && engine && engine->mScreenSprite) {
        char name[kNameSize];
        std::snprintf(name, sizeof name, "(Prompt%d)", ++mSurfaceNumber);
        mSurface = engine->CreateSprite(name, EngineGlobals::mClientWidth, EngineGlobals::mClientHeight);
        const WindowPoint origin{0, 0};
        // The screen goes in first, because the picture or fill is laid over it at the prompt's
        // rectangle; the rest of the copy keeps showing what was there.
        engine->BlitSprite(mSurface, engine->mScreenSprite, &origin, nullptr);
        if (mBackground) {
            const WindowPoint corner{mRect.left, mRect.top};
            engine->BlitSprite(mSurface, mBackground, &corner, nullptr);
        } else {
            engine->FillSprite(mSurface, mFillColour, &mRect, kFillOpacity);
        }
    }
    mVisible = 1;
    mButtons.ShowAll();
}

void PromptScreen::Draw()
{
    if (!mVisible)
        return;
    GEngine* engine = EngineGlobals::mApplication;
    if (mSurface && engine && engine->mScreenSprite) {
        const WindowPoint origin{0, 0};
        engine->BlitSprite(engine->mScreenSprite, mSurface, &origin, nullptr);
    }
    mButtons.DrawAll();
}

bool PromptScreen::Close()
{
    // The first call wins. When a key and a click both bring a code, the second finds mClosing set
    // and gets false, so the application receives one close event and the target one answer.
    if (mClosing)
        return false;
    mClosing = 1;
    if (EngineGlobals::mApplication)
        Post(new UIEvent(*EngineGlobals::mApplication, kCloseEvent));
    return true;
}

void PromptScreen::PostToSelf(int code) { Post(new UIEvent(*this, code)); }

void PromptScreen::DrawText(const char* text, const char* font, const WindowRect& offsets, int alignment) const
{
    GEngine* engine = EngineGlobals::mApplication;
    Font* drawn = gGameApp ? gGameApp->GetFont(font) : nullptr;
    if (!drawn || !engine || !engine->mScreenSprite)
        return;
    // The offsets count from the prompt's corner, as the button positions do, and become screen
    // coordinates here.
    const WindowRect rect{mX + offsets.left, mY + offsets.top, mX + offsets.right, mY + offsets.bottom};
    drawn->DrawText(text, engine->mScreenSprite, WindowPoint{}, rect, alignment, 0);
}

namespace {

const PromptButton kOkayButtons[] = {{OkayPrompt::kOkayCode, "prompt_okay", 114, 127}};
const PromptButton kYesNoButtons[] = {{YesNoPrompt::kYesCode, "yes_strip", 70, 130},
                                      {YesNoPrompt::kNoCode, "no_strip", 166, 130}};
// The size of the message prompts when their picture is missing.
constexpr WindowPoint kMessageSize{310, 170};

} // namespace

OkayPrompt::OkayPrompt(const UIObject* target, const char* text, int modal, int answerCode)
    : PromptScreen(kOkayButtons, 1, kBackground, kMessageSize, kFill, modal), mTarget(target), mText(text),
      mAnswer(answerCode)
{
}

int OkayPrompt::HandleMessage(int, void*, int)
{
    // The incoming code is not looked at: whichever message arrives closes the prompt with
    // mAnswer.
    if (Close())
        mTarget.Post(mAnswer);
    return 0;
}

int OkayPrompt::OnKeyDown(int key, int)
{
    if (!IsCloseKey(key))
        return 0;
    PostToSelf(mAnswer);
    return 1;
}

void OkayPrompt::Draw()
{
    if (!mVisible)
        return;
    PromptScreen::Draw();
    DrawText(mText.Text(), kFont, kTextRect, Font::kAlign_Left);
}

YesNoPrompt::YesNoPrompt(const UIObject* target, const char* text, int modal, int yesCode, int noCode)
    : PromptScreen(kYesNoButtons, 2, kBackground, kMessageSize, OkayPrompt::kFill, modal), mTarget(target),
      mText(text), mYes(yesCode), mNo(noCode)
{
}

int YesNoPrompt::HandleMessage(int code, void*, int)
{
    // The button codes stay inside the prompt, and the target gets the codes given at
    // construction. A code other than kYesCode counts as no.
    if (Close())
        mTarget.Post(code == kYesCode ? mYes : mNo);
    return 0;
}

int YesNoPrompt::OnKeyDown(int key, int)
{
    // Keys are turned into the button codes first, so Enter posts kYesCode and HandleMessage
    // translates that to mYes. Keys not listed here are answered with 0.
    if (key == kPromptKey_Enter || key == kPromptKey_Space || key == kPromptKey_Y)
        PostToSelf(kYesCode);
    else if (key == kPromptKey_Escape || key == kPromptKey_N)
        PostToSelf(kNoCode);
    else
        return 0;
    return 1;
}

void YesNoPrompt::Draw()
{
    if (!mVisible)
        return;
    // The base draws first, since its copy of the screen would cover text drawn before it.
    PromptScreen::Draw();
    DrawText(mText.Text(), OkayPrompt::kFont, OkayPrompt::kTextRect, Font::kAlign_Left);
}
