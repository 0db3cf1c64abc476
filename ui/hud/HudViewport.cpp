/*
 * Renders the world through a camera view and lays the screen effects for flashes, wounds and
 * fades over it. SetEffect starts an effect with an intensity, a rate and a tint; Update moves the
 * intensity and ends most effects by itself. RenderView turns the current intensity into either a
 * colour scale in the engine or a tinted overlay before the client draws the world.
 * CollectDrawables hands out that overlay while it is on. The main view also places the listener,
 * while a small view sets its own viewport and puts the engine's back afterwards.
 */
#include "ui/hud/HudViewport.h"

#include <algorithm>
#include <cmath>

#include "characters/Char.h"
#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/Geometry.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "objects/Client.h"
#include "ui/hud/HUD.h"
#include "ui/hud/HudState.h"

namespace {

// What one effect starts with, for the software rasteriser and for any other.
struct EffectStart {
    float softIntensity;
    float hardIntensity;
    // Intensity change per second of the effect's age, applied in every Update; negative rates
    // darken.
    float rate;
    Vector3 tint;
};

constexpr Vector3 kWhite{1.0f, 1.0f, 1.0f};
constexpr Vector3 kRed{1.0f, 0.0f, 0.0f};

// By mode; modes 1 and 4 take their intensity from the amplitude instead.
constexpr EffectStart kEffectStarts[] = {
    {1.0f, 1.0f, 0.0f, kWhite},   // 0 none
    {1.0f, 1.0f, -0.5f, kWhite},  // 1 flashbang
    {1.5f, 2.0f, -0.01f, kRed},   // 2 downed or killed
    {1.5f, 2.0f, -0.5f, kRed},    // 3 bomb
    {0.5f, 1.0f, -0.5f, kRed},    // 4 shot: the amplitude's factor
    {1.0f, 1.0f, -0.01f, kWhite}, // 5 fade to black
};

constexpr float kFlashbangAmplitudePerLevel = 0.1f;
constexpr float kShotHealthPerAmplitude = 30.0f;
constexpr float kShotMinAmplitude = 0.3f;
constexpr float kShotMaxAmplitude = 1.0f;
constexpr float kOverlayAlphaPerIntensity = 200.0f;
// Alpha 255 over white would be the overlay's "off" word.
constexpr int kMaxOverlayAlpha = 254;

GEngine* Engine() { return EngineGlobals::mApplication; }

bool SoftwareRasterizer() { return !IsHardwareRasterizer(); }

// Without a player the health counts as 100.
int PlayerHealth()
{
    return HudState::mPlayer ? HudState::mPlayer->mHealth.Get() : 100;
}

// The HUD's flag while the client renders the world through the main view.
void SetRenderingMainView(int on)
{
    if (HudState::mHud)
        HudState::mHud->SetRenderingMainView(on);
}

int ColourByte(float value)
{
    return std::clamp(static_cast<int>(std::lround(value * 255.0f)), 0, 255);
}

} // namespace

HudOverlay::HudOverlay() : RenderObject("hudoverlay") { mSprite.mColor = kOff; }

void HudOverlay::Render(Frustum*, RenderObject**, int)
{
    if (mSprite.mColor != kOff)
        mSprite.Draw(nullptr);
}

void HudOverlay::Set(int width, int height, uint32_t colour)
{
    const WindowRect rect{0, 0, width, height};
    mSprite.SetRect(WindowPoint{0, 0}, &rect, colour, 0, 0);
}

HudViewport::HudViewport(const WindowRect& viewport, const char* frameSprite, WindowPoint framePosition,
                         int mainView)
    : mViewport(viewport), mFramePosition(framePosition), mMainView(mainView), mPreviousHealth(PlayerHealth())
{
    SetOffset(0, 0);
    SetAnchor(kAnchor_TopLeft);
    if (frameSprite && frameSprite[0] && Engine())
        mFrameSprite = Engine()->LoadSprite(frameSprite, 1);
    mOverlay.Set(0, 0, HudOverlay::kOff);
}

// Replaces whatever effect is running. Modes outside flashbang to fade to black are ignored, so
// this cannot switch an effect off.
void HudViewport::SetEffect(int mode)
{
    if (mode < kEffect_Flashbang || mode > kEffect_FadeToBlack)
        return;
    const EffectStart& start = kEffectStarts[mode];
    const float factor = SoftwareRasterizer() ? start.softIntensity : start.hardIntensity;
    mEffectMode = mode;
    mEffectStart = GameApp::mGameTime;
    mEffectRate = start.rate;
    mTint = start.tint;
    if (mode == kEffect_Flashbang) {
        // A flashbang level of 5 gives amplitude 0.5 and a start at 1.5, the same for both kinds
        // of rasteriser.
        mAmplitude = HudState::mPlayer ? HudState::mPlayer->mFlashbangLevel.Get() * kFlashbangAmplitudePerLevel : 0.0f;
        mIntensity = 1.0f + mAmplitude;
    } else if (mode == kEffect_Shot) {
        const int health = PlayerHealth();
        const float lost = static_cast<float>(mPreviousHealth - health);
        // Remembered here and nowhere later, so the loss counts from the previous shot effect, or
        // from the viewport's creation for the first.
        mPreviousHealth = health;
        // A loss of 15 gives 0.5, hence an intensity of 1.5 in hardware and 1.25 in software. A
        // loss of 3 is raised to 0.3, and so is a gain in health; 45 is held at 1.
        mAmplitude = std::clamp(lost / kShotHealthPerAmplitude, kShotMinAmplitude, kShotMaxAmplitude);
        mIntensity = 1.0f + mAmplitude * factor;
    } else {
        mIntensity = factor;
    }
}

void HudViewport::Update()
{
    if (mEffectMode == kEffect_None)
        return;
    const float age = GameApp::mGameTime - mEffectStart;
    // The age runs from the effect's start, not from the last frame, so the change grows as the
    // effect goes on: at rate -0.5, ages of 0.1 and 0.2 take off 0.05 and then 0.1.
    mIntensity += age * mEffectRate;
    switch (mEffectMode) {
    case kEffect_Flashbang:
        // The sign of the rate tells the two phases apart. The flash first falls as far below 1 as
        // it began above it, from 1.5 to 0.5 at amplitude 0.5; then the rate turns positive and
        // the effect ends once the view is back above 1.
        if (mEffectRate < 0.0f && mIntensity <= 1.0f - mAmplitude) {
            mEffectRate = kFlashRecoveryRate;
            mIntensity = kFlashRecoveryStart - mAmplitude;
        } else if (mEffectRate > 0.0f && mIntensity > 1.0f) {
            EndEffect();
        }
        break;
    case kEffect_FadeToBlack:
        // The fade stops at black and stays there, as this branch does not end the effect.
        mIntensity = std::max(mIntensity, 0.0f);
        break;
    default:
        // The red effects start above 1 and are over once they fall below it.
        if (mIntensity < 1.0f)
            EndEffect();
        break;
    }
}

void HudViewport::EndEffect()
{
    mEffectMode = kEffect_None;
    mTint = kWhite;
    mIntensity = 1.0f;
    mEffectRate = 0.0f;
    // Turns the overlay off at once, so CollectDrawables stops handing it out before the next
    // ApplyColour.
    mOverlay.Set(0, 0, HudOverlay::kOff);
}

int HudViewport::CollectDrawables(RenderObject** out, int capacity)
{
    if (mOverlay.GetColour() == HudOverlay::kOff || capacity < 1 || !out)
        return 0;
    out[0] = &mOverlay;
    return 1;
}

// Up to intensity 1, and always in software, the effect scales the engine's colours; above 1 in
// hardware it becomes an overlay and the scale stays 1.
void HudViewport::ApplyColour()
{
    GEngine* engine = Engine();
    float scale[3] = {1.0f, 1.0f, 1.0f};
    uint32_t overlay = HudOverlay::kOff;
    if (mEffectMode != kEffect_None) {
        if (mIntensity <= 1.0f || SoftwareRasterizer()) {
            scale[0] = mIntensity * mTint.x;
            scale[1] = mIntensity * mTint.y;
            scale[2] = mIntensity * mTint.z;
        } else {
            // Intensity 2 gives alpha 200, so with the red tint the overlay word is 0xC8FF0000.
            const int alpha = std::clamp(static_cast<int>(std::lround((mIntensity - 1.0f) * kOverlayAlphaPerIntensity)),
                                         0, kMaxOverlayAlpha);
            overlay = static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(ColourByte(mTint.x)) << 16 |
                      static_cast<uint32_t>(ColourByte(mTint.y)) << 8 | static_cast<uint32_t>(ColourByte(mTint.z));
        }
    }
    // Written without an effect too, which brings the brightness back to 1 once an effect has
    // ended.
    if (engine)
        std::copy(scale, scale + 3, engine->mBrightness);
    mOverlay.Set(EngineGlobals::mClientWidth, EngineGlobals::mClientHeight, overlay);
}

void HudViewport::RenderView(const Vector3& from, const Vector3& to, float roll)
{
    mFrom = from;
    mTo = to;
    to.Sub(mDirection, from);
    mDirection.Normalize();
    mHeading = HudState::mAimHeading;
    mPitch = HudState::mAimPitch;
    // Comes before the client renders, so that the world is drawn with this frame's brightness and
    // overlay.
    ApplyColour();

    GEngine* engine = Engine();
    if (!engine)
        return;
    engine->SetCameraRoll(roll, 0);
    engine->SetCameraPosition(to, 0);
    engine->CameraLookAt(from);

    WindowRect savedRect;
    float savedNear = 0.0f, savedFar = 0.0f, savedFieldOfView = 0.0f;
    if (mMainView) {
        // The ears stand a step behind the eye, facing the way it looks.
        float yaw = 0.0f, pitch = 0.0f;
        VecYawPitch(mDirection, yaw, pitch);
        Vector3 ears;
        from.Sub(ears, mDirection);
        engine->SetListener(ears, Vector3{pitch, yaw, 0.0f});
    } else {
        // The near and far planes and the field of view are kept for the restore at the end, as
        // the small view replaces them.
        engine->GetViewport(&savedRect, &savedNear, &savedFar, &savedFieldOfView);
        engine->SetViewport(mViewport, kSmallNear, kSmallFar, kSmallFieldOfView);
    }

    if (mMainView && gGameApp && gGameApp->mViewSize < GameApp::kMaxViewSize) {
        engine->FillRects(0, nullptr, 0);
        engine->ClearViewport(0, 0, 1);
    } else {
        engine->ClearViewport(0, engine->mTextureMode == GEngine::kRenderMode_Wire, 1);
    }
    // Drawn after the clearing, which could wipe it, and before the world.
    if (mFrameSprite)
        engine->BlitSprite(engine->mScreenSprite, mFrameSprite, &mFramePosition, nullptr);

    Client* client = gGameApp ? gGameApp->mClient : nullptr;
    // The flag must hold only while the client renders, so it is cleared right after, whichever
    // view this is.
    SetRenderingMainView(mMainView);
    if (client)
        client->RenderView();
    SetRenderingMainView(0);

    if (!mMainView && gGameApp) {
        gGameApp->UpdateViewport();
        // The rectangle is the engine's own after UpdateViewport; the other three values are the
        // ones saved above.
        engine->SetViewport(engine->mViewport, savedNear, savedFar, savedFieldOfView);
    }
}
