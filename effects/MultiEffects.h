#pragma once

#include <cstdint>

#include "effects/Effect.h"

// Spawns the effects named under the keys "0", "1", ... (up to the number of pairs less one) at
// its own position and direction, handing them every pair whose key is not all digits. Ends at
// its first update.
class MultiEffects : public Effect {
public:
    static constexpr uint32_t kClassId = 1000;

    void Parse(const Vector3* position, const Vector3* direction, const ParamList& params) override;
    int Update(float elapsed) override;
};
