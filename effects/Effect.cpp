#include "effects/Effect.h"

Effect::~Effect() = default;

void Effect::Parse(const Vector3&, const Vector3&, ParamList&) {}

int Effect::Update(float)
{
    return 0;
}

int Effect::GetRenderObjects(RenderObject**, int)
{
    return 0;
}
