#pragma once

#include <cstdint>

#include "effects/Effect.h"
#include "objects/SoundProperty.h"

// A one-shot sound at the spawn position ("sound"), cut off after "duration" seconds when that
// is above 0. Ends when the sound has stopped.
class SoundEffect : public Effect {
public:
    static constexpr uint32_t kClassId = 1006;

    void Parse(const Vector3* position, const Vector3* direction, const ParamList& params) override;
    int Update(float elapsed) override;

    const SoundProperty& GetSound() const { return mSound; }

private:
    SoundProperty mSound;
    float mRemaining = 0.0f;
};
