#pragma once

#include <cstdint>

#include "effects/Effect.h"
#include "objects/DecalProperty.h"

// A decal laid on the surface at the spawn point (the direction is the surface normal), on an
// entity when "target" names one. The effect ends at its life or on the last frame of a sprite
// that does not loop; the decal stays in the scene unless "auto_delete" is set.
class DecalEffect : public Effect {
public:
    static constexpr uint32_t kClassId = 1007;
    static constexpr float kDefaultDepth = 16.0f;
    static constexpr float kLifeMargin = 0.25f;

    void Parse(const Vector3* position, const Vector3* direction, const ParamList& params) override;
    int Update(float elapsed) override;

    const DecalProperty& GetDecal() const { return mDecal; }
    float GetEndTime() const { return mEndTime; }

private:
    DecalProperty mDecal;
    int32_t mAutoDelete = 0;
    int32_t mLooping = 0;
    float mEndTime = 0.0f;
};
