#pragma once

#include <cstdint>

#include "effects/Effect.h"
#include "engine/Vector3.h"
#include "objects/LightProperty.h"

// A dynamic light that stays where it was spawned until the client goes ("color", "range").
class LightEffect : public Effect {
public:
    static constexpr uint32_t kClassId = 1002;

    void Parse(const Vector3* position, const Vector3* direction, const ParamList& params) override;
    // Places the light and switches it on; never ends.
    int Update(float elapsed) override;

    const LightProperty& GetLight() const { return mLight; }
    const Vector3& GetColour() const { return mColour; }
    float GetRange() const { return mRange; }

protected:
    // Places the light with the current colour and range and switches it on.
    void Shine();

    LightProperty mLight;
    Vector3 mPosition;
    Vector3 mColour;
    float mRange = 0.0f;
};

// A light that flashes up to its peak, decays to its hold values, holds them and dies down.
// At most one phase change per update; the update that reaches the end shines dark once, the
// next one ends the effect.
class LightFlash : public LightEffect {
public:
    static constexpr uint32_t kClassId = 1003;
    enum Phase : uint8_t { kPhase_Attack, kPhase_Decay, kPhase_Sustain, kPhase_Release, kPhase_Done };

    void Parse(const Vector3* position, const Vector3* direction, const ParamList& params) override;
    int Update(float elapsed) override;

    int GetPhase() const { return mPhase; }

protected:
    Vector3 mFlashColour{1.0f, 1.0f, 1.0f};
    float mFlashRange = 240.0f;
    Vector3 mHoldColour;
    float mHoldRange = 0.0f;
    float mAttack = 0.05f;
    float mDecay = 0.5f;
    float mSustain = 1.0f;
    float mRelease = 2.0f;
    uint8_t mPhase = kPhase_Attack;
    float mPhaseTimer = 0.0f;
};

// A flash whose hold values flicker toward a second colour and range and back while it holds.
class LightFlicker : public LightFlash {
public:
    static constexpr uint32_t kClassId = 1004;

    void Parse(const Vector3* position, const Vector3* direction, const ParamList& params) override;
    int Update(float elapsed) override;

private:
    Vector3 mHoldColour2;
    float mHoldRange2 = 0.0f;
    float mFlicker1 = 0.025f;
    float mFlicker2 = 0.025f;
    uint8_t mFlickerState = 0;
    float mFlickerTimer = 0.0f;
};
