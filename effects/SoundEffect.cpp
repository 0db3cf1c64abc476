/*
 * Starts a named sound at the spawn point while parsing, then has each update count down an
 * optional duration and report whether the effect lives on.
 */
#include "effects/SoundEffect.h"

#include "effects/EffectParams.h"
#include "game/tables/ParamList.h"

void SoundEffect::Parse(const Vector3* position, const Vector3*, const ParamList& params)
{
    int found = 0;
    const char* name = params.GetString("sound", &found);
    if (found) {
        mSound.SetPosition(FiniteOrZero(position));
        mSound.PlayAt(SoundProperty::FindSound(name));
    }
    mRemaining = ReadFloat(params, "duration", 0.0f);
}

int SoundEffect::Update(float elapsed)
{
    // A duration of 0 skips the countdown.
    if (mRemaining > 0.0f) {
        if (mRemaining <= elapsed) {
            mSound.Stop();
            return 0;
        }
        mRemaining -= elapsed;
    }
    return mSound.IsPlaying() ? 1 : 0;
}
