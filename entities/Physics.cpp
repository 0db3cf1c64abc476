/*
 * Keeps one gravity and one friction value for all actors and applies them to an actor's mPosVel.
 * ReadSettings replaces the values, and later Apply calls use them.
 */
#include "entities/Physics.h"

#include <cstdio>
#include <cstdlib>

#include "entities/Actor.h"
#include "game/Console.h"
#include "game/GameApp.h"

namespace {

float ReadSetting(Console& console, const char* name, float current)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", current);
    const char* value = console.GetVariable(name, text);
    // atof turns text that is not a number into 0, so such a setting switches the force off.
    return value ? static_cast<float>(std::atof(value)) : current;
}

}  // namespace

void Physics::ReadSettings()
{
    Console* console = gGameApp ? gGameApp->mConsole : nullptr;
    if (!console)
        return;
    sGravity = ReadSetting(*console, "Gravity", sGravity);
    sFriction = ReadSetting(*console, "Friction", sFriction);
}

void Physics::ResetSettings()
{
    sGravity = kDefaultGravity;
    sFriction = kDefaultFriction;
}

void Physics::ApplyGravity(actor& a, float dt, float factor)
{
    const Vector3 v = a.mPosVel.Get();
    a.mPosVel.Set(v.x, v.y - sGravity * dt * factor, v.z);
}

void Physics::ApplyFriction(actor& a, float dt, float factor)
{
    // Friction 4, dt 0.05 and factor 1 keep 0.8 of the velocity.
    const float keep = 1.0f - sFriction * dt * factor;
    Vector3 v = a.mPosVel.Get();
    a.mPosVel.Set(v.Scale(v, keep));
}
