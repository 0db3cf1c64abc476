/*
 * Turns mouse input and MenuMessages into the state of a button drawn from a strip, and into posts
 * of the messages it holds. A press posts click entry 0 at once; the other click entries and the
 * action entries wait for Activate, which runs on the press itself or when a message asks for it.
 * Update then works from the clock, stepping the animation and repeating entry 0 for a held arrow,
 * while Draw picks the frame from mState. Without a display the constructor leaves the picture and
 * sound handles at 0, and hit tests and drawing do nothing.
 */
#include "menus/MenuButton.h"

#include <cstring>

#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"
#include "engine/GEngine.h"
#include "engine/ObjectRegistry.h"
#include "engine/TextUtils.h"
#include "engine/UIEvent.h"
#include "platform/Clock.h"

namespace {

constexpr int kNameChars = 300;
constexpr int kMessageNameChars = 100;

bool IsArrowName(const char* spriteName)
{
    char lower[kNameChars];
    StrCopyN(lower, spriteName, kNameChars);
    StrLower(lower);
    return std::strstr(lower, "arrow") || std::strstr(lower, "_arr");
}

bool IsNone(const String& name) { return name.EqualsNoCase("None"); }

} // namespace

GEngine* GetMenuDisplay()
{
    GEngine* engine = EngineGlobals::mApplication;
    return engine && engine->mDirectDraw ? engine : nullptr;
}

void ButtonEntry::Post()
{
    if (mReceiver && EngineGlobals::mObjectRegistry)
        EngineGlobals::mObjectRegistry->PostMessage(
            new UIEvent(*mReceiver, mCode, &mMessage, MenuMessage::kPayloadSize, 0));
}

MenuButton::MenuButton(const char* spriteName, WindowPoint position, int frames, const char* clickSound, int arrowMode)
    : UIWindow(position), mClickSoundName(clickSound)
{
    mClickEntries.SetOwnsElements(1);
    mHoverEntries.SetOwnsElements(1);
    mActionEntries.SetOwnsElements(1);
    // Only kArrow_FromName looks at the name; a value other than the two constants, such as 0,
    // gives no arrow.
    mArrow = arrowMode == kArrow_FromName ? IsArrowName(spriteName) : arrowMode == kArrow_Yes;
    GEngine* engine = GetMenuDisplay();
    if (!engine)
        return;
    if (frames < 1)
        frames = 1;
    mSprite = engine->LoadSprite(spriteName, 1);
    WindowPoint size;
    engine->GetSpriteSize(mSprite, &size);
    mFrameWidth = size.x / frames;
    mFrameHeight = size.y;
    // An animation needs at least 5 frames, as the first 4 belong to the still states. A strip 600
    // wide with 6 frames gives a frame width of 100 and 600 / 100 - 4 = 2 animation frames. The
    // width test prevents a division by zero.
    if (frames >= kFirstAnimFrame + 1 && mFrameWidth > 0) {
        mAnimation = kAnimFlag;
        mAnimFrameCount = size.x / mFrameWidth - kFirstAnimFrame;
    }
    // The integer division above drops the remainder: 605 / 6 gives 100, and 100 * 6 = 600 differs
    // from 605, so the message appears.
    if (mFrameWidth * frames != size.x) {
        char name[kMessageNameChars];
        StrCopyN(name, spriteName, kMessageNameChars);
        MessageBoxf("MenuButton sprite '%s' width is incorrect", name);
    }
    engine->SetSpriteTransparent(mSprite, 1);
    if (!IsNone(mClickSoundName) && !mArrow) {
        mClickSoundData = engine->LoadSoundRes(mClickSoundName.Text(), 0);
        mClickSound = engine->LoadSound(mClickSoundData, mClickSoundName.Text());
    }
    mRolloverData = engine->LoadSoundRes(kRolloverData, 0);
    mRolloverSound = engine->LoadSound(mRolloverData, kRolloverSound);
}

MenuButton::~MenuButton() = default;

bool MenuButton::Hits(WindowPoint point) const
{
    GEngine* engine = EngineGlobals::mApplication;
    if (!mVisible || !engine || !mSprite)
        return false;
    const WindowPoint local{point.x - mX, point.y - mY};
    // The sprite is the whole strip, so without the width test a point right of the button could
    // hit the next frame's pixels: with frames 100 wide, local.x = 150 lies in frame 1. The pixels
    // tested are frame 0's, whatever state is shown.
    return local.x < mFrameWidth && engine->SpriteHitTest(mSprite, local);
}

void MenuButton::PlayClick()
{
    if (mClickSound && EngineGlobals::mApplication)
        EngineGlobals::mApplication->PlaySound(mClickSound, 0, nullptr);
}

int MenuButton::OnLButtonDown(WindowPoint point)
{
    if (!Hits(point))
        return 0;
    PlayClick();
    if (mClickEntries.GetCount() > 0)
        mClickEntries.Get(0)->Post();
    mPressed = 1;
    mPressTime = GetClock().GetTime();
    if (mActivateOnPress)
        Activate();
    return 1;
}

int MenuButton::OnLButtonUp(WindowPoint point)
{
    int taken = 0;
    if (Hits(point) && mAnimation == 0) {
        mState = kState_Normal;
        taken = 1;
    }
    // Cleared wherever the release happens, so letting go outside the button ends an arrow's
    // repeat too.
    mPressed = 0;
    return taken;
}

int MenuButton::OnMouseMove(WindowPoint point)
{
    if (!mVisible)
        return 0;
    if (!Hits(point)) {
        // Leaving drops the pressed state, which also stops an arrow's repeat, because Update asks
        // for kState_Pressed. An animation runs on until a message changes the state.
        if (mState != kState_Animating)
            mState = kState_Normal;
        return 0;
    }
    // The sound belongs to the change from normal to rollover, so it plays once per entry and not
    // on each move.
    if (mState == kState_Normal) {
        if (mRolloverSound && EngineGlobals::mApplication)
            EngineGlobals::mApplication->PlaySound(mRolloverSound, 0, nullptr);
        mState = kState_Rollover;
    }
    for (int i = 0; i < mHoverEntries.GetCount(); ++i)
        mHoverEntries.Get(i)->Post();
    return 0;
}

int MenuButton::HandleMessage(int, void* data, int)
{
    const auto* message = static_cast<const MenuMessage*>(data);
    if (!message)
        return 0;
    // The state is applied before the type. A message with state 3 and type kType_Normal therefore
    // leaves the button locked, while one that activates a button without animation and has that
    // type ends at normal.
    if (message->mState == MenuMessage::kState_Activate)
        Activate();
    else if (message->mState != MenuMessage::kState_Keep)
        mState = message->mState;
    switch (message->mType) {
    case MenuMessage::kType_ShowButton:
        mAvailable = 1;
        mVisible = 1;
        break;
    case MenuMessage::kType_HideButton:
        mAvailable = 0;
        mVisible = 0;
        break;
    case MenuMessage::kType_Normal:
        if (mState != kState_Locked)
            mState = kState_Normal;
        break;
    default: break;
    }
    return 0;
}

void MenuButton::Activate()
{
    // Starts at 1 because the press has already posted entry 0.
    for (int i = 1; i < mClickEntries.GetCount(); ++i)
        mClickEntries.Get(i)->Post();
    for (int i = 0; i < mActionEntries.GetCount(); ++i)
        mActionEntries.Get(i)->Post();
    if (mAnimation == 0) {
        mState = kState_Pressed;
    } else if (mState != kState_Animating) {
        mState = kState_Animating;
        mAnimTime = GetClock().GetTime();
        mAnimFrame = 0;
    }
}

void MenuButton::Update()
{
    const uint32_t now = GetClock().GetTime();
    // Unsigned subtraction keeps the elapsed time right when the clock wraps. One call advances at
    // most one frame, however late it comes.
    if (mState == kState_Animating && now - mAnimTime > kAnimStepMs) {
        if (++mAnimFrame >= mAnimFrameCount)
            mAnimFrame = 0;
        mAnimTime = now;
    }
    if (mState == kState_Pressed && mPressed && mArrow && now - mPressTime >= kArrowRepeatMs) {
        // The next wait counts from this call, not from the time it was due: a press at 1000
        // repeats from 1151 on, and if Update comes at 1160 the next repeat is at 1311 or later.
        mPressTime = now;
        PlayClick();
        if (mClickEntries.GetCount() > 0)
            mClickEntries.Get(0)->Post();
    }
}

int MenuButton::FrameOfState() const
{
    switch (mState) {
    case kState_Rollover:
    case kState_Pressed:
    case kState_Locked: return mState;
    case kState_Animating: return kFirstAnimFrame + mAnimFrame;
    default: return 0;
    }
}

void MenuButton::Draw()
{
    GEngine* engine = EngineGlobals::mApplication;
    if (!mVisible || !engine || !engine->mScreenSprite || !mSprite)
        return;
    const int frame = FrameOfState();
    const WindowRect source{frame * mFrameWidth, 0, (frame + 1) * mFrameWidth, mFrameHeight};
    const WindowPoint at{mX, mY};
    engine->BlitSprite(engine->mScreenSprite, mSprite, &at, &source);
}

void MenuButton::Show()
{
    if (mAvailable)
        mVisible = 1;
}

void MenuButton::Hide()
{
    if (!mAvailable)
        return;
    mVisible = 0;
    mPressed = 0;
}
