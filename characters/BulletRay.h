#pragma once

#include <cstdint>

#include "engine/Vector3.h"

class Char;
class GameEntity;
struct TraceResult;

// The part of the bullet ray (one pellet's flight) that the world entities use: the
// shot record an actor's OnShot gets with the trace result of the hit. A gun builds one per
// pellet; the ray is traced through the world with kTraceMask over kRange units and hands every
// entity it hits to that entity's OnShot. The flight itself, the decals and the damage come with
// the characters.
class BulletRay {
public:
    // The ammunition types, indices into "9mmHP", "9mmFMJ", "45HP", "45FMJ", "223", "buckshot",
    // "breaching", "lessthanlethal", "9mmHPS", "9mmFMJS".
    static constexpr int32_t kAmmo_Breaching = 6;
    // The world trace of one flight segment: world geometry, solid and skinned actors.
    static constexpr uint32_t kTraceMask = 0x31009a;
    // The purpose word the entities' ray tests get: a shot.
    static constexpr uint32_t kTracePurpose = 1;
    static constexpr float kRange = 7200.0f;

    BulletRay(const Vector3& origin, const Vector3& direction, float initialPower, int32_t ammoType,
              GameEntity** traceEntities, int16_t traceEntityCount, Char* shooter, int32_t effects)
        : mPoint(origin),
          mOrigin(origin),
          mDirection(direction),
          mPower(initialPower),
          mInitialPower(initialPower),
          mAmmoType(ammoType),
          mShooter(shooter),
          mEffects(effects),
          mTraceEntities(traceEntities),
          mTraceEntityCount(traceEntityCount)
    {
    }

    virtual ~BulletRay() = default;

    // Flies the ray from mPoint along mDirection until its power is spent or it leaves the
    // world, handing every entity it hits to that entity's OnShot. Server. Body:
    // characters/BulletRay.cpp.
    void Trace();

    // The damage of a hit on the character: lowers its health and skill, downs or kills it,
    // paints the wounds and stops the ray in the body or lets it pass. Called by the character's
    // OnShot after that operation's own guards. Body: characters/BulletRay.cpp.
    virtual void ApplyShot(TraceResult* hit, Char* target);

    // The ray's current point; starts at the origin and moves along the ray.
    Vector3 mPoint;
    // The muzzle point the shot was fired from.
    Vector3 mOrigin;
    // Unit vector of the ray.
    Vector3 mDirection;
    float mPower;
    float mInitialPower;
    // 0 to 9 (above).
    int32_t mAmmoType;
    // The character that fired; not owned, null for none.
    Char* mShooter;
    // Set after the ray left a body through an exit wound.
    int32_t mExit = 0;
    // Non-zero when the ray produces impact effects and sounds.
    int32_t mEffects;
    // Extra entities the world trace tests.
    GameEntity** mTraceEntities;
    int16_t mTraceEntityCount;
};
