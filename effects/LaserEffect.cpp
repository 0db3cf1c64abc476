/*
 * Turns two points and a colour into one polyline at spawn and shows it until a game time fixed in
 * Parse, so Update compares clocks and ignores its elapsed argument.
 */
#include "effects/LaserEffect.h"

#include <algorithm>

#include "effects/EffectParams.h"
#include "engine/MathUtils.h"
#include "game/GameApp.h"
#include "game/tables/ParamList.h"

uint32_t ColourWord(const Vector3& colour)
{
    // Clamping before scaling keeps a channel within 8 bits, so it cannot spill into its
    // neighbour: (1, 0.2, 0) gives 255, 51, 0 and the word 0xFFFF3300.
    auto channel = [](float c) { return static_cast<uint32_t>(RoundToInt(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
    return 0xFF000000u | channel(colour.x) << 16 | channel(colour.y) << 8 | channel(colour.z);
}

void LaserEffect::Parse(const Vector3* position, const Vector3* direction, const ParamList& params)
{
    const Vector3 points[2] = {FiniteOrZero(position), FiniteOrZero(direction)};
    mLine.SetPolyline(ColourWord(ReadVector(params, "color", Vector3())), points, 2);
    mEndTime = GameApp::mGameTime + ReadFloat(params, "duration", kDefaultDuration);
}

int LaserEffect::Update(float)
{
    return GameApp::mGameTime < mEndTime ? 1 : 0;
}

int LaserEffect::GetRenderObjects(RenderObject** out, int capacity)
{
    return capacity >= 1 ? mLine.GetRenderObjects(out, capacity) : 0;
}
