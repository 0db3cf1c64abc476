/*
 * Wraps ParamList's typed getters so that a caller receives either a usable value or its own
 * fallback. The found flag starts at 0 and, for floating values, is tested together with
 * finiteness; FiniteOrZero applies the same finiteness test to vectors passed by pointer.
 */
#include "effects/EffectParams.h"

#include <cmath>

#include "game/tables/ParamList.h"

namespace {

// One bad component rejects the whole vector, so (1, NaN, 2) yields the default instead of a mix.
bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

float ReadFloat(const ParamList& params, const char* key, float defaultValue)
{
    int found = 0;
    const float value = params.GetFloat(key, &found);
    return found && std::isfinite(value) ? value : defaultValue;
}

float ReadAngle(const ParamList& params, const char* key, float defaultRadians)
{
    int found = 0;
    const float value = params.GetAngle(key, &found);
    return found && std::isfinite(value) ? value : defaultRadians;
}

Vector3 ReadVector(const ParamList& params, const char* key, const Vector3& defaultValue)
{
    int found = 0;
    const Vector3 value = params.GetVector(key, &found);
    return found && IsFinite(value) ? value : defaultValue;
}

int ReadInt(const ParamList& params, const char* key, int defaultValue)
{
    int found = 0;
    const int value = params.GetInt(key, &found);
    return found ? value : defaultValue;
}

const char* ReadText(const ParamList& params, const char* key, const char* defaultValue)
{
    int found = 0;
    const char* value = params.GetString(key, &found);
    return found ? value : defaultValue;
}

Vector3 FiniteOrZero(const Vector3* v)
{
    return v && IsFinite(*v) ? *v : Vector3();
}
