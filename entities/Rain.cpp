/*
 * Spawn sends one effect whose text names the solid, such as "blocker=12", and removes the entity
 * at once.
 */
#include "entities/Rain.h"

#include <cstdio>

#include "game/GameServices.h"

EntityClass Rain::kClass = EntityClass::WithoutMembers<Rain>(kClassName, kClassId);

Rain::Rain() = default;

void Rain::Spawn(int solidId, int, ParamList&)
{
    char text[32];
    std::snprintf(text, sizeof text, "blocker=%d", solidId);
    SendEffect("rain", nullptr, nullptr, text);
    Remove();
}
