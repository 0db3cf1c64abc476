/*
 * Places HUD elements on the display and draws the animated strips among them. An element keeps an
 * anchor and an offset, which OnWindowResize turns into the position where it draws. A strip adds
 * a sprite cut into equal frames, and its Draw both shows the current frame and moves on to the
 * next by the game time. The exit button is such a strip that draws and reacts only while enabled.
 */
#include "ui/hud/HudElement.h"

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "game/GameApp.h"
#include "ui/Font.h"
#include "ui/QuitPrompt.h"

namespace {

struct AnchorPlace {
    int32_t x; // 0 the left edge, 1 the middle, 2 the right edge
    int32_t y; // 0 the top, 1 the middle, 2 the bottom
};

// Indexed by the Anchor value, so the order must match that enum.
constexpr AnchorPlace kAnchorPlaces[] = {
    {1, 1}, // centre
    {1, 0}, // top centre
    {2, 0}, // top right
    {2, 1}, // right centre
    {2, 2}, // bottom right
    {1, 2}, // bottom centre
    {0, 2}, // bottom left
    {0, 1}, // left centre
    {0, 0}, // top left
};

// The display edge or middle; the halving is unsigned as the layout of the whole HUD has it.
int32_t AnchorBase(int32_t place, int32_t size)
{
    if (place == 1)
        return static_cast<int32_t>(static_cast<uint32_t>(size) / 2);
    return place == 2 ? size : 0;
}

GEngine* Engine() { return EngineGlobals::mApplication; }

} // namespace

ResourceHandle LoadHudSprite(const char* name)
{
    GEngine* engine = Engine();
    ResourceHandle sprite = engine && engine->mDirectDraw ? engine->LoadSprite(name, 1) : 0;
    if (sprite)
        engine->SetSpriteTransparent(sprite, 1);
    return sprite;
}

// On an 800 by 600 client area, the centre anchor with offset (-161, -70) gives (239, 230).
void HudElement::OnWindowResize()
{
    const bool known = mAnchor >= kAnchor_Centre && mAnchor <= kAnchor_TopLeft;
    const AnchorPlace& place = kAnchorPlaces[known ? mAnchor : kAnchor_TopLeft];
    SetPosition(AnchorBase(place.x, EngineGlobals::mClientWidth) + mOffsetX,
                AnchorBase(place.y, EngineGlobals::mClientHeight) + mOffsetY);
}

int HudElement::HandleCommand(int, int) { return 0; }

void HudElement::SetDimmed(int) {}

int HudElement::CollectDrawables(RenderObject**, int) { return 0; }

// Stores the offset only; like a new anchor, it moves the element at the next OnWindowResize.
void HudElement::SetOffset(int x, int y)
{
    mOffsetX = x;
    mOffsetY = y;
}

void HudElement::SetAnchor(int anchor) { mAnchor = anchor; }

void HudElement::SetPosition(int x, int y)
{
    mX = x;
    mY = y;
}

// HudSpriteStrip

HudSpriteStrip::HudSpriteStrip(const char* sprite, int offsetX, int offsetY, int anchor, int frameCount,
                               float frameTime)
    : mFrameCount(frameCount < 1 ? 1 : frameCount), mFrameTime(frameTime)
{
    // mFrameCount is already at least 1 here, which SetSprite needs as it divides by it.
    SetSprite(sprite);
    SetOffset(offsetX, offsetY);
    SetAnchor(anchor);
}

void HudSpriteStrip::SetSprite(const char* name)
{
    mSprite = LoadHudSprite(name);
    WindowPoint size{};
    if (mSprite)
        Engine()->GetSpriteSize(mSprite, &size);
    // A sprite 256 wide with 4 frames gives 64 each; a sprite that failed to load leaves both
    // sizes 0.
    mFrameWidth = size.x / mFrameCount;
    mFrameHeight = size.y;
}

void HudSpriteStrip::Draw()
{
    if (!mVisible)
        return;
    // Frame 2 of width 64 covers 128 to 192 of the sprite.
    const WindowRect frame{mFrameWidth * mFrame, 0, mFrameWidth * (mFrame + 1), mFrameHeight};
    GEngine* engine = Engine();
    if (engine && mSprite) {
        // The text goes into the strip's own sprite, so it has to be drawn before the frame is
        // copied to the screen.
        if (mFont)
            mFont->DrawText(mText.Text(), mSprite, WindowPoint{}, frame, Font::kAlign_Centre, 0);
        if (engine->mScreenSprite) {
            const WindowPoint at{mX, mY};
            engine->BlitSprite(engine->mScreenSprite, mSprite, &at, &frame);
        }
    }
    // One frame at most per draw, however much time has passed, and a hidden strip does not
    // advance.
    if (GameApp::mGameTime > mNextFrameTime) {
        if (++mFrame >= mFrameCount)
            mFrame = 0;
        mNextFrameTime = GameApp::mGameTime + mFrameTime;
    }
}

// The frame is taken unchecked, so callers must keep it from 0 to the frame count less 1.
void HudSpriteStrip::SetFrame(int frame) { mFrame = frame; }

void HudSpriteStrip::SetFrameTime(float seconds) { mFrameTime = seconds; }

void HudSpriteStrip::SetVisible(int visible) { mVisible = visible & 0xff; }

void HudSpriteStrip::SetText(const char* text) { mText = text; }

void HudSpriteStrip::SetFont(Font* font) { mFont = font; }

// HudExitButton

HudExitButton::HudExitButton(const char* sprite, int offsetX, int offsetY, int anchor, int frameCount,
                             float frameTime)
    : HudSpriteStrip(sprite, offsetX, offsetY, anchor, frameCount, frameTime)
{
}

void HudExitButton::Draw()
{
    if (mEnabled)
        HudSpriteStrip::Draw();
}

int HudExitButton::HandleCommand(int button, int pressed)
{
    // A release of the button is left to others, so one press opens one prompt.
    if (!mEnabled || button != kUseButton || !pressed || !gGameApp)
        return 0;
    // The prompt itself picks the tutorial map's first button from the map flag.
    gGameApp->OpenScreen(new QuitPrompt(gGameApp));
    return 1;
}

void HudExitButton::SetEnabled(int enabled) { mEnabled = enabled; }
