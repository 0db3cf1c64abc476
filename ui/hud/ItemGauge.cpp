/*
 * Draws the item reticle, throw slider and weapon-status icons, and turns a held left button into
 * pending actions or throw strength. The reticle and slider are blitted straight to the engine's
 * screen sprite, while an icon hands two objects to the world render through CollectDrawables. An
 * icon needs Init first, because the later methods work from the sprite and frame size it sets.
 * The gauges reach the rest of the game through HudState: they read its player and aim, and add
 * the item-use bit to its action word.
 */
#include "ui/hud/ItemGauge.h"

#include <algorithm>
#include <cstdio>

#include "characters/Char.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "objects/Client.h"
#include "ui/hud/HUD.h"
#include "ui/hud/HudState.h"

namespace {

constexpr const char* kTickSprite = "UI_TICK";
constexpr const char* kSliderSprite = "UI_SLIDER_STRIP";
constexpr int kSliderFrames = 10;
constexpr int kSliderDrop = 60;
constexpr uint32_t kWhiteColour = 0xFFFFFFFF;
// The sprite text's word for "leave the background as it is".
constexpr uint32_t kNoTextBackground = 0xFF00FF;

GEngine* Engine() { return EngineGlobals::mApplication; }
uint32_t Width() { return static_cast<uint32_t>(EngineGlobals::mClientWidth); }
uint32_t Height() { return static_cast<uint32_t>(EngineGlobals::mClientHeight); }

// Gives 0 by 0 without an engine or a sprite, so callers can divide and halve the result without a
// check.
WindowPoint SpriteSize(ResourceHandle sprite)
{
    WindowPoint size{};
    if (GEngine* engine = Engine(); engine && sprite)
        engine->GetSpriteSize(sprite, &size);
    return size;
}

ResourceHandle LoadOptional(const char* name) { return name && name[0] ? LoadHudSprite(name) : 0; }

bool LeftButtonHeld()
{
    const Client* client = GetClient();
    return client && client->GetButton(ItemGauge::kUseButton);
}

} // namespace

// --- HudPicture

HudPicture::HudPicture() : RenderObject("hudpicture") {}

void HudPicture::Render(Frustum*, RenderObject**, int) { mSprite.Draw(nullptr); }

// --- HudItemIcon

void HudItemIcon::Init(const char* icon, int offsetX, int offsetY, int key, int item, int showsCount, int state)
{
    const ResourceHandle sprite = LoadOptional(icon);
    mIconOffsetX = offsetX;
    mIconOffsetY = offsetY;
    mState = state;
    const WindowPoint size = SpriteSize(sprite);
    // A strip 192 pixels wide gives three frames of 64; a remainder of the division is left out of
    // the frames.
    mFrameWidth = size.x / kFrames;
    mFrameHeight = size.y;
    const WindowRect frame{0, 0, mFrameWidth, mFrameHeight};
    mBackground.mSprite.SetRect(WindowPoint{}, &frame, 0, 0, 0);
    mPicture.mSprite.SetRect(WindowPoint{}, &frame, kWhiteColour, sprite, 0);
    // The qualified name bypasses virtual dispatch, so a derived class's override does not run
    // from here.
    HudItemIcon::OnWindowResize();
    mShowsCount = showsCount;
    mLastCount = 0;
    // With -1 the SetCount below has nothing to erase, and its 0 still differs from the printed
    // count and so gets printed.
    mPrintedCount = -1;
    // Needs the picture, frame size and mShowsCount set above. For an icon that shows counts it
    // also replaces the state passed in with unavailable.
    SetCount(0);
    mKey = key;
    mItem = item;
    mBlink = 0;
}

void HudItemIcon::OnWindowResize()
{
    mIconX = mIconOffsetX + static_cast<int32_t>(Width() / 2);
    mIconY = mIconOffsetY + static_cast<int32_t>(Height() / 2);
    mBackground.mSprite.mPosition = {mIconX, mIconY};
    mPicture.mSprite.mPosition = {mIconX, mIconY};
}

void HudItemIcon::TickBlink()
{
    if (mBlink > 0)
        --mBlink;
}

int HudItemIcon::OnKey(int button, int pressed)
{
    if (button == mKey && pressed && mState != kState_Unavailable) {
        mState = kState_Selected;
        mBlink = kBlinkFrames;
    }
    return 0;
}

int HudItemIcon::CollectDrawables(RenderObject** out, int capacity)
{
    if (!mPicture.mSprite.mSprite || !out || capacity < 2)
        return 0;
    // SetState accepts any number, so the clamp keeps the source rectangle inside the strip. With
    // frames of 64, state 1 takes x from 64 to 128.
    const int state = std::clamp(static_cast<int>(mState), 0, kFrames - 1);
    const WindowRect frame{state * mFrameWidth, 0, (state + 1) * mFrameWidth, mFrameHeight};
    mPicture.mSprite.mRect = frame;
    // A missing key outranks blinking, and blinking outranks the state. As mBlink runs 4, 3, 2, 1
    // the shade goes 0, 1, 0, 1, then settles on the state's own.
    const int shade = mKey < 0 ? kState_Unavailable : mBlink > 0 ? mBlink % 2 : state;
    mBackground.mSprite.mColor = kBackgrounds[shade];
    out[0] = &mBackground;
    out[1] = &mPicture;
    return 2;
}

// Starts at 9 pixels and adds 6 for each further digit: 7 gives 9, 42 gives 15 and 999 gives 21.
int HudItemIcon::CountInset(int count)
{
    if (count <= 9)
        return 9;
    if (count <= 99)
        return 15;
    return count <= kMaxPrintedCount ? 21 : 27;
}

void HudItemIcon::PrintCount(int count, uint32_t normal, uint32_t selected)
{
    // Used without a check: SetCount makes sure of the engine and the sprite before it calls here.
    GEngine* engine = Engine();
    char text[16];
    std::snprintf(text, sizeof text, "%d", count);
    const int y = mFrameHeight - kCountRise;
    for (int frame = 0; frame < 2; ++frame) {
        // With frames of 64, a count of 42 starts at x 49 in the first frame and 113 in the
        // second.
        const WindowPoint at{(frame + 1) * mFrameWidth - CountInset(count), y};
        engine->DrawSpriteText(mPicture.mSprite.mSprite, text, at, frame == 0 ? normal : selected,
                               kNoTextBackground);
    }
}

void HudItemIcon::SetCount(int count)
{
    // The frames are wiped of the count they carry, whatever came in between; the same count
    // again would print the very same pixels.
    if (mPicture.mSprite.mSprite && mShowsCount && count >= 0 && count <= kMaxPrintedCount &&
        count != mPrintedCount && Engine()) {
        // Reprinting the old number in the colour key covers exactly its own digits. Going from 10
        // to 9 without this would leave the 1 standing, as the shorter count starts further right.
        if (mPrintedCount >= 0)
            PrintCount(mPrintedCount, kEraseColour, kEraseColour);
        PrintCount(count, kNormalCountColour, kSelectedCountColour);
        mPrintedCount = count;
    }
    mLastCount = count;
    // A later count above 0 does not lift this state again; that takes SetState.
    if (count == 0 && mShowsCount)
        mState = kState_Unavailable;
}

// --- HudReticle

HudReticle::HudReticle(const char* normal, const char* lit, const char* dim)
    : mNormal(LoadOptional(normal)), mLit(LoadOptional(lit)), mDim(LoadOptional(dim))
{
    mTick = new HudSpriteStrip(kTickSprite, 0, 0, kAnchor_Centre, kTickFrames, kTickFrameTime);
    const WindowPoint tick = SpriteSize(mTick->GetSprite());
    // With the two frames side by side, a quarter of the strip is half a frame: a 64 by 32 strip
    // is moved by -16 and -16, which centres it.
    mTick->SetOffset(-(tick.x >> 2), -(tick.y >> 1));
}

HudReticle::~HudReticle() { delete mTick; }

void HudReticle::OnWindowResize()
{
    // The normal sprite's size places the lit and dim ones too, so all three share one top left
    // corner.
    const WindowPoint size = SpriteSize(mNormal);
    mReticleX = static_cast<int32_t>(Width() / 2) - size.x / 2;
    mReticleY = static_cast<int32_t>(Height() / 2) - size.y / 2;
    mTick->OnWindowResize();
}

void HudReticle::Draw()
{
    int inReach = 0;
    int exit = 0;
    Char* player = HudState::mPlayer;
    // Without a player both answers stay 0, which hides the tick and disables the exit button
    // below.
    const int lit = player ? player->FindUseTarget(HudState::mAimHeading, HudState::mAimPitch, &inReach, &exit) : 0;
    // Dimming wins over the use test, but with no dim sprite loaded the choice falls through to
    // lit or normal.
    mDrawnSprite = mDimmed && mDim ? mDim : lit ? mLit : mNormal;
    GEngine* engine = Engine();
    if (engine && engine->mScreenSprite && mDrawnSprite) {
        const WindowPoint at{mReticleX, mReticleY};
        engine->BlitSprite(engine->mScreenSprite, mDrawnSprite, &at, nullptr);
    }
    if (inReach)
        mTick->Draw();
    if (HudState::mHud && HudState::mHud->GetExitButton())
        HudState::mHud->GetExitButton()->SetEnabled(exit);
}

// --- The gauges

void ItemGauge::Update()
{
    if (LeftButtonHeld())
        HudState::mPendingActions |= kItemUseBit;
}

void ThrowGauge::Update()
{
    // From 0 the strength reaches 100 after 50 updates and stays there while the button is held.
    if (LeftButtonHeld())
        mThrowStrength = std::min(mThrowStrength + kStrengthStep, kMaxStrength);
}

int ThrowGauge::HandleCommand(int button, int pressed)
{
    if (button != kUseButton)
        return 0;
    if (pressed)
        return 1;
    if (HudState::mPlayer)
        HudState::mPlayer->SetUseStrength(mThrowStrength);
    HudState::mPendingActions |= ItemGauge::kItemUseBit;
    // Cleared after the player has received it, so the next throw winds up from 0.
    mThrowStrength = 0;
    return 1;
}

void ThrowGauge::Draw()
{
    // Strengths 1 to 9 show frame 0 and 57 shows frame 5; 100 asks for frame 10, which the slider
    // clamps to 9.
    if (mThrowStrength >= 1 && !mDimmed)
        DrawHudSlider(mThrowStrength / 10);
    HudReticle::Draw();
}

void DrawHudSlider(int frame)
{
    GEngine* engine = Engine();
    const ResourceHandle strip = engine && engine->mScreenSprite ? LoadHudSprite(kSliderSprite) : 0;
    if (!strip)
        return;
    const WindowPoint size = SpriteSize(strip);
    const int width = size.x / kSliderFrames;
    const int n = std::clamp(frame, 0, kSliderFrames - 1);
    const WindowRect source{n * width, 0, (n + 1) * width, size.y};
    const WindowPoint at{static_cast<int32_t>(Width() / 2) - (width >> 1),
                         static_cast<int32_t>(Height() / 2) + kSliderDrop};
    engine->BlitSprite(engine->mScreenSprite, strip, &at, &source);
}
