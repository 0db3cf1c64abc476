/*
 * Drives dynamic lights through a shared colour and range that Shine hands to the light on each
 * update. The plain light keeps the values it parsed, the flash recomputes them from a phase and a
 * timer, and the flicker overrides them during the hold before passing control to the flash's
 * update. Whatever was written last before Shine is what shows.
 */
#include "effects/LightEffects.h"

#include "effects/EffectParams.h"
#include "game/tables/ParamList.h"

namespace {

}  // namespace

void LightEffect::Parse(const Vector3* position, const Vector3*, const ParamList& params)
{
    mPosition = FiniteOrZero(position);
    mColour = ReadVector(params, "color", Vector3());
    mRange = ReadFloat(params, "range", 0.0f);
}

int LightEffect::Update(float)
{
    Shine();
    return 1;
}

void LightEffect::Shine()
{
    mLight.Place(mPosition, mColour, mRange, nullptr);
    mLight.SetEnabled(1);
}

void LightFlash::Parse(const Vector3* position, const Vector3* direction, const ParamList& params)
{
    // The base reads "color" and "range" too, but the attack phase overwrites both in the first
    // update. The reads below pass the member itself as the default, so a missing key keeps its
    // initial value.
    LightEffect::Parse(position, direction, params);
    mFlashColour = ReadVector(params, "flashcolor", mFlashColour);
    mFlashRange = ReadFloat(params, "flashrange", mFlashRange);
    mHoldColour = ReadVector(params, "holdcolor", mHoldColour);
    mHoldRange = ReadFloat(params, "holdrange", mHoldRange);
    mAttack = ReadFloat(params, "attack", mAttack);
    mDecay = ReadFloat(params, "decay", mDecay);
    mSustain = ReadFloat(params, "sustain", mSustain);
    mRelease = ReadFloat(params, "release", mRelease);
}

int LightFlash::Update(float elapsed)
{
    if (mPhase >= kPhase_Done)
        return 0;
    mPhaseTimer += elapsed;
    const float t = mPhaseTimer;
    switch (mPhase) {
    case kPhase_Attack:
        // A phase of length 0 fails this test and goes to the else branch, so the division never
        // sees a zero length. The decay and release tests work the same way.
        if (t < mAttack) {
            mColour = Scaled(mFlashColour, t / mAttack);
            mRange = mFlashRange * (t / mAttack);
        } else {
            // The overshoot carries into the next phase. With an attack of 0.05, a first update of
            // 0.08 shows the peak and leaves 0.03 on the timer; a further 0.02 makes 0.05, a tenth
            // of the default decay.
            mPhaseTimer -= mAttack;
            mColour = mFlashColour;
            mRange = mFlashRange;
            mPhase = kPhase_Decay;
        }
        break;
    case kPhase_Decay:
        if (t < mDecay) {
            mColour = Lerp(mFlashColour, mHoldColour, t / mDecay);
            mRange = mFlashRange + (mHoldRange - mFlashRange) * (t / mDecay);
        } else {
            mPhaseTimer -= mDecay;
            mColour = mHoldColour;
            mRange = mHoldRange;
            mPhase = kPhase_Sustain;
        }
        break;
    // Colour and range are left alone here, which lets LightFlicker set them before it calls this
    // update.
    case kPhase_Sustain:
        if (t >= mSustain) {
            mPhaseTimer -= mSustain;
            mPhase = kPhase_Release;
        }
        break;
    default:
        if (t < mRelease) {
            mColour = Scaled(mHoldColour, 1.0f - t / mRelease);
            mRange = mHoldRange * (1.0f - t / mRelease);
        } else {
            mPhaseTimer = 0.0f;
            mColour = Vector3();
            mRange = 0.0f;
            mPhase = kPhase_Done;
        }
        break;
    }
    Shine();
    return 1;
}

void LightFlicker::Parse(const Vector3* position, const Vector3* direction, const ParamList& params)
{
    mHoldColour2 = ReadVector(params, "holdcolor2", mHoldColour2);
    mHoldRange2 = ReadFloat(params, "holdrange2", mHoldRange2);
    mFlicker1 = ReadFloat(params, "flicker1", mFlicker1);
    mFlicker2 = ReadFloat(params, "flicker2", mFlicker2);
    LightFlash::Parse(position, direction, params);
}

int LightFlicker::Update(float elapsed)
{
    // This must run before the flash's update, which does the shining. The phase may still move on
    // to release in the same call.
    if (mPhase == kPhase_Sustain) {
        mFlickerTimer += elapsed;
        if (mFlickerState == 0) {
            if (mFlicker1 <= mFlickerTimer) {
                mFlickerTimer -= mFlicker1;
                mFlickerState = 1;
                mColour = mHoldColour2;
                mRange = mHoldRange2;
            } else {
                // Reached only when the timer is below mFlicker1, so the divisor is above zero for
                // a timer that starts at 0 and grows. With 0.025 and a timer of 0.01, f is 0.4:
                // 40% of the way to the second colour and range.
                const float f = mFlickerTimer / mFlicker1;
                mColour = Lerp(mHoldColour, mHoldColour2, f);
                mRange = mHoldRange + (mHoldRange2 - mHoldRange) * f;
            }
        } else if (mFlicker2 <= mFlickerTimer) {
            mFlickerTimer -= mFlicker2;
            mFlickerState = 0;
            mColour = mHoldColour;
            mRange = mHoldRange;
        } else {
            const float f = mFlickerTimer / mFlicker2;
            mColour = Lerp(mHoldColour2, mHoldColour, f);
            mRange = mHoldRange2 + (mHoldRange - mHoldRange2) * f;
        }
    }
    return LightFlash::Update(elapsed);
}
