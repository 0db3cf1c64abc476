#pragma once

#include <cstdint>

#include "effects/Effect.h"
#include "objects/Lines3DProperty.h"

// A coloured line from the spawn position to the point given as the direction, shown for
// "duration" seconds.
class LaserEffect : public Effect {
public:
    static constexpr uint32_t kClassId = 3000;
    static constexpr float kDefaultDuration = 0.1f;

    void Parse(const Vector3* position, const Vector3* direction, const ParamList& params) override;
    int Update(float elapsed) override;
    int GetRenderObjects(RenderObject** out, int capacity) override;

    const Lines3DProperty& GetLine() const { return mLine; }

private:
    float mEndTime = 0.0f;
    Lines3DProperty mLine;
};

// 0xFF000000 | R << 16 | G << 8 | B of channels 0..1 (each rounded, outside values clamped).
uint32_t ColourWord(const Vector3& colour);
