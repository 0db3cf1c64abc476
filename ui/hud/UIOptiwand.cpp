/*
 * Renders what the tip of a wand sees into a small framed viewport, and lets the mouse bend that
 * look away from the player's aim. HandleCommand switches steering on and off, MouseStep turns
 * cursor movement into two stored offsets, and Draw adds them to the player's current aim. The
 * tip's place follows the aim alone; the offsets change only the direction it looks in. The layout
 * is made at the first draw if no resize came before it.
 */
#include "ui/hud/UIOptiwand.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "characters/Char.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "platform/Input.h"
#include "platform/WindowSystem.h"

namespace {

constexpr const char* kFrames640[4] = {"UI_VPORT_TOP640", "UI_VPORT_LEFT640", "UI_VPORT_RIGHT640", "UI_VPORT_BOTT640"};
constexpr const char* kFrames1024[4] = {"UI_VPORT_TOP1024", "UI_VPORT_LEFT1024", "UI_VPORT_RIGHT1024",
                                        "UI_VPORT_BOTT1024"};
constexpr const char* kIconSprite = "UI_OPTIWAND_ICON";
constexpr const char* kHeadingScaleVariable = "UIAimHeadingScale";
constexpr const char* kPitchScaleVariable = "UIAimPitchScale";
constexpr const char* kDefaultScale = "0.005";
constexpr float kTwoPi = 6.2831855f;

GEngine* Engine() { return EngineGlobals::mApplication; }

WindowPoint SpriteSize(ResourceHandle sprite)
{
    WindowPoint size{};
    if (GEngine* engine = Engine(); engine && sprite)
        engine->GetSpriteSize(sprite, &size);
    return size;
}

// Text that is no number reads as 0, and an infinite or NaN value is turned into 0 too, which
// stops the steering on that axis but keeps the angles finite.
float ReadScale(const char* name)
{
    const float scale = static_cast<float>(std::atof(GetConsoleVariable(name, kDefaultScale)));
    return std::isfinite(scale) ? scale : 0.0f;
}

// Into plus and minus two turns; fmod keeps a huge value from looping.
float WithinTwoTurns(float angle) { return std::isfinite(angle) ? std::fmod(angle, kTwoPi) : 0.0f; }

float ClampOffset(float angle) { return std::clamp(angle, -UIOptiwand::kMaxOffset, UIOptiwand::kMaxOffset); }

// A unit vector for finite angles: heading 0 and pitch 0 give (0, 0, 1), and a positive pitch
// lowers y.
Vector3 Direction(float heading, float pitch)
{
    return {std::cos(pitch) * std::sin(heading), -std::sin(pitch), std::cos(pitch) * std::cos(heading)};
}

// The window to convert cursor points for; null when full screen or without a window.
WindowHandle ConversionWindow()
{
    GEngine* engine = Engine();
    return engine && !EngineGlobals::mFullScreen ? engine->mWindow : nullptr;
}

} // namespace

UIOptiwand::UIOptiwand(Char* player)
    : HudViewport(WindowRect{}, nullptr, WindowPoint{}, 0), mPlayer(player), mHeadingScale(ReadScale(kHeadingScaleVariable)),
      mPitchScale(ReadScale(kPitchScaleVariable))
{
}

void UIOptiwand::OnWindowResize()
{
    const bool large = gGameApp && gGameApp->mPreferences.mWidth > kSmallArtWidth;
    const char* const* names = large ? kFrames1024 : kFrames640;
    WindowPoint size[4];
    for (int piece = 0; piece < 4; ++piece) {
        mFrame[piece] = LoadHudSprite(names[piece]);
        size[piece] = SpriteSize(mFrame[piece]);
    }
    mIcon = LoadHudSprite(kIconSprite);
    const WindowPoint icon = SpriteSize(mIcon);

    const int top = kEdgeGap + size[kTop].y;
    const int x = EngineGlobals::mClientWidth - size[kBottom].x - kEdgeGap;
    mFramePositions[kTop] = {x, kEdgeGap};
    mFramePositions[kLeft] = {x, top};
    // Lines the right piece's outer edge up with that of the bottom piece, whatever their widths.
    mFramePositions[kRight] = {x - size[kRight].x + size[kBottom].x, top};
    mFramePositions[kBottom] = {x, top + size[kLeft].y};
    SetViewport(WindowRect{mFramePositions[kLeft].x + size[kLeft].x, top, mFramePositions[kRight].x + 1,
                           mFramePositions[kBottom].y + 1});
    mIconPosition = {mFramePositions[kRight].x - icon.x - kIconGap, mFramePositions[kBottom].y - icon.y - kIconGap};
    mLaidOut = 1;
}

void UIOptiwand::Draw()
{
    if (!mLaidOut)
        OnWindowResize();
    GEngine* engine = Engine();
    if (engine && engine->mScreenSprite)
        for (int piece = 0; piece < 4; ++piece)
            if (mFrame[piece])
                engine->BlitSprite(engine->mScreenSprite, mFrame[piece], &mFramePositions[piece], nullptr);
    // Without a player the frame is still drawn, but neither the view nor the icon.
    if (!mPlayer)
        return;

    const Vector3 eye = mPlayer->GetAimPosition();
    float heading = 0.0f;
    float pitch = 0.0f;
    mPlayer->GetAimAngles(&heading, &pitch);
    const float wandHeading = heading + mHeadingOffset;
    // Aim and offset can each be near the limit, so their sum is clamped again: 1.0 + 1.2 = 2.2
    // becomes 1.5533, and the look cannot tip over past the vertical.
    const float wandPitch = ClampOffset(pitch + mPitchOffset);
    pitch = ClampOffset(pitch);

    mTip = Plus(eye, Scaled(Direction(heading, pitch), kReach));
    const TraceResult hit = ClientWorldTrace(eye, mTip, mPlayer, kTraceMask, 0);
    if (hit.mDistance < kTraceNoHit) {
        const Vector3 toHit = Minus(hit.mPoint, eye);
        const float length = std::sqrt(toHit.Dot(toHit));
        // Pulls the tip back towards the eye: a hit 30 units away leaves it 26 units out. The
        // length test avoids dividing by zero when the hit is at the eye itself.
        mTip = length > 0.0f ? Minus(hit.mPoint, Scaled(toHit, kWallGap / length)) : hit.mPoint;
    }

    // The cast makes a negative id very large, so one test rejects both ends and the shift stays
    // below 32 bits. Id 3 gives mask 8; an id out of range gives 0.
    const uint32_t id = static_cast<uint32_t>(mPlayer->mCharID.Get());
    if (engine)
        engine->mViewMask = id < 32 ? 1u << id : 0u;
    RenderView(mTip, Plus(mTip, Direction(wandHeading, wandPitch)), 0.0f);
    if (engine)
        engine->mViewMask = 1;

    // Drawn after the view, because the icon lies inside the view's lower right corner and would
    // be painted over.
    if (engine && engine->mScreenSprite && mIcon)
        engine->BlitSprite(engine->mScreenSprite, mIcon, &mIconPosition, nullptr);
}

int UIOptiwand::HandleCommand(int button, int pressed)
{
    if (button == kButton_LMouse) {
        mSteering = pressed ? 1 : 0;
        return 1;
    }
    // The pressed state is not looked at, so press and release both recentre the look. Steering
    // stays as it was.
    if (button == kButton_Optiwand) {
        ResetAim();
        return 1;
    }
    return 0;
}

int UIOptiwand::MouseStep()
{
    if (!mSteering)
        return 0;
    WindowPoint cursor = GetInput().GetCursorPos();
    // The viewport's centre is in client coordinates, so in a window the cursor is converted to
    // match, and the centre is converted back before the cursor is set.
    const WindowHandle window = ConversionWindow();
    if (window)
        cursor = GetWindowSystem().ScreenToClient(window, cursor);
    WindowPoint centre{EngineGlobals::mClientWidth / 2, EngineGlobals::mClientHeight / 2};
    if (GEngine* engine = Engine())
        engine->GetViewportCenter(&centre);
    // 100 pixels right of the centre at a scale of 0.005 add 0.5 radians. Wrapping comes before
    // clamping because it also turns a NaN into 0, which the clamp would let through.
    mHeadingOffset = ClampOffset(WithinTwoTurns(mHeadingOffset + static_cast<float>(cursor.x - centre.x) * mHeadingScale));
    mPitchOffset = ClampOffset(WithinTwoTurns(mPitchOffset + static_cast<float>(cursor.y - centre.y) * mPitchScale));
    if (window)
        centre = GetWindowSystem().ClientToScreen(window, centre);
    // Without this the same distance from the centre would be added again at every step.
    GetInput().SetCursorPos(centre.x, centre.y);
    return 1;
}

int UIOptiwand::ResetAim()
{
    mHeadingOffset = 0.0f;
    mPitchOffset = 0.0f;
    return 0;
}
