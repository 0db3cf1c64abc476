/*
 * Expands one table entry into several effects. Parse gathers the pairs to hand on, then spawns
 * the numbered names; nothing is kept, so Update ends it at once.
 */
#include "effects/MultiEffects.h"

#include <cstdio>
#include <string>

#include "game/tables/ParamList.h"

namespace {

bool IsAllDigits(const char* key)
{
    // An empty key counts as digits and is therefore not handed on.
    if (!key[0])
        return true;
    for (const char* c = key; *c; ++c)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}

}  // namespace

void MultiEffects::Parse(const Vector3* position, const Vector3* direction, const ParamList& params)
{
    // The text must be complete before the first spawn, so that pairs listed after the numbers
    // reach each effect. "0=a,1=b,size=5" hands on "size=5" and tries keys 0 to 2, finding two.
    std::string handOn;
    for (int i = 0; i < params.Count(); ++i) {
        const char* key = params.KeyAt(i);
        if (IsAllDigits(key))
            continue;
        if (!handOn.empty())
            handOn += ',';
        handOn += key;
        handOn += '=';
        handOn += params.ValueAt(i);
    }
    const int count = params.Count();
    for (int i = 0; i < count; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "%d", i);
        int found = 0;
        const std::string name = params.GetString(key, &found);
        if (found)
            SpawnEffect(name.c_str(), position, direction, handOn.c_str());
    }
}

int MultiEffects::Update(float)
{
    return 0;
}
