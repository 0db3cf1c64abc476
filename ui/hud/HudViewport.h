#pragma once

#include <cstdint>

#include "engine/Resource.h"
#include "engine/Sprite.h"
#include "engine/Vector3.h"
#include "platform/WindowMessages.h"
#include "ui/hud/HudElement.h"
#include "world/RenderObject.h"

// A full-screen coloured rectangle handed to the world render after everything else.
class HudOverlay : public RenderObject {
public:
    // The colour word that means "no overlay".
    static constexpr uint32_t kOff = 0xFFFFFFFF;

    HudOverlay();
    const char* TypeName() const override { return "hudoverlay"; }

    void Render(Frustum* view, RenderObject** objects, int count) override;
    void UpdateBounds() override {}

    // The rectangle from (0, 0) to the size in the ARGB colour; kOff switches it off.
    void Set(int width, int height, uint32_t colour);
    uint32_t GetColour() const { return mSprite.mColor; }
    const PolySprite& GetSprite() const { return mSprite; }

private:
    PolySprite mSprite;
};

// The viewport element: renders the client's world from a camera into the whole screen (a main
// view) or into a rectangle of it (a small view), and lays the view effects over that picture.
class HudViewport : public HudElement {
public:
    enum EffectMode : int32_t {
        kEffect_None = 0,
        kEffect_Flashbang = 1,
        kEffect_Downed = 2,
        kEffect_Explosion = 3,
        kEffect_Shot = 4,
        kEffect_FadeToBlack = 5,
    };
    // The small view's projection.
    static constexpr float kSmallNear = 1.0f;
    static constexpr float kSmallFar = 1500.0f;
    static constexpr float kSmallFieldOfView = 1.0471976f;
    // The flash's way back from dark to normal.
    static constexpr float kFlashRecoveryRate = 0.005f;
    static constexpr float kFlashRecoveryStart = 1.0005f;
    // A health of 15 or less counts as down.
    static constexpr int kDownHealth = 15;

    // The frame sprite (null or "" for none) is loaded without colour key and drawn at the frame
    // position around a small view. The previous health is the HUD-wide player's, or 100.
    HudViewport(const WindowRect& viewport, const char* frameSprite, WindowPoint framePosition, int mainView);
    ~HudViewport() override = default;

    // The effect step of the frame; nothing without an effect.
    void Update() override;
    // The overlay while it is on: writes it and answers 1 (0 with no room or no overlay).
    int CollectDrawables(RenderObject** out, int capacity) override;

    // Renders the world once from the camera at `to`, looking away from `from`, rolled by `roll`
    // radians: colour scale and overlay by the effect, the listener (main view) or the small
    // viewport, the clearing, the frame, the client's world render with the HUD's drawables.
    virtual void RenderView(const Vector3& from, const Vector3& to, float roll);
    // The rectangle a small view renders into, as its owner lays it out.
    void SetViewport(const WindowRect& rect) { mViewport = rect; }

    // Starts view effect 1 to 5 from now; other modes are ignored.
    void SetEffect(int mode);

    int GetEffectMode() const { return mEffectMode; }
    float GetEffectRate() const { return mEffectRate; }
    float GetIntensity() const { return mIntensity; }
    float GetAmplitude() const { return mAmplitude; }
    const Vector3& GetTint() const { return mTint; }
    int GetPreviousHealth() const { return mPreviousHealth; }
    uint32_t GetOverlayColour() const { return mOverlay.GetColour(); }
    const Vector3& GetFrom() const { return mFrom; }
    const Vector3& GetTo() const { return mTo; }
    const Vector3& GetDirection() const { return mDirection; }
    float GetHeading() const { return mHeading; }
    float GetPitch() const { return mPitch; }
    const WindowRect& GetViewport() const { return mViewport; }
    int IsMainView() const { return mMainView; }

private:
    // The world's colour scale and the overlay for the effect as it stands.
    void ApplyColour();
    void EndEffect();

    Vector3 mFrom{0.0f, 0.0f, 0.0f};
    Vector3 mTo{0.0f, 0.0f, 1.0f};
    Vector3 mDirection{0.0f, 0.0f, 1.0f};
    float mHeading = 0.0f;
    float mPitch = 0.0f;
    WindowRect mViewport;
    ResourceHandle mFrameSprite = 0;
    WindowPoint mFramePosition;
    int32_t mMainView = 0;
    int32_t mEffectMode = kEffect_None;
    float mEffectRate = 0.0f;
    float mIntensity = 1.0f;
    Vector3 mTint{1.0f, 1.0f, 1.0f};
    float mEffectStart = 0.0f;
    float mAmplitude = 0.0f;
    HudOverlay mOverlay;
    int32_t mPreviousHealth = 100;
};
