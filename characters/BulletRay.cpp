#include "characters/BulletRay.h"

// The damage model comes with the bullet's flight; until then a hit leaves the character as it
// was and the bullet stays in the body.
void BulletRay::ApplyShot(TraceResult*, Char*) { mPower = 0.0f; }

// The flight comes with the damage model; until then a fired ray goes nowhere.
void BulletRay::Trace() {}
