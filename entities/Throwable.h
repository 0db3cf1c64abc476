#pragma once

#include <cstdint>

#include "entities/Actor.h"
#include "objects/EntityHandleProperty.h"
#include "objects/StringPairProperty.h"

// Everything that flies after a throw or a drop: a fixed gravity, bounces off the world and off
// actors drawn as solids with an elasticity, a bounce sound, and rest. Server only; the client
// draws what the actor's members give it.
class throwable : public actor {
public:
    static constexpr uint32_t kClassId = 3000;
    static constexpr float kGravity = 384.0f;
    static constexpr uint32_t kFlightMask = 0x210088;
    static constexpr float kDefaultElasticity = 0.5f;
    // The floor test: a reflected direction steeper than this, a surface flatter than 30 degrees
    // and a squared speed below kLandSpeedSquared lands.
    static constexpr float kFloorUp = 0.95f;
    static constexpr float kFloorNormalUp = 0.8660254f;
    static constexpr float kLandSpeedSquared = 100.0f;
    // Bounces slower than this are silent.
    static constexpr float kSoundSpeed = 12.0f;
    static constexpr int kMaxBounces = 10;
    static constexpr int kMaxSoundVariants = 9;
    static constexpr int kSoundNameSize = 80;

    ENTITY_CLASS(throwable, actor);
    throwable();

    // The actor's keys, then "elasticity" and "bouncesound" ("prefix*" counts the variants
    // prefix1, prefix2, ... up to 9 that the sound table holds); the object starts falling.
    void Spawn(int solidId, int lightId, ParamList& params) override;
    // The flight step while falling: gravity, one trace ahead, a bounce or the move.
    void Update(float dt) override;

    // Starts the flight with `velocity` (units per second), thrown by the entity `owner` names
    // (or none).
    virtual void Launch(const Vector3& velocity, const EntityHandleProperty& owner);
    // Reflects the velocity at a surface of unit `normal` hit at `speed` and decides the landing.
    virtual void Bounce(const Vector3& normal, float speed);
    virtual void OnBounce();
    virtual void OnLanded();

    FloatProperty mElasticity;
    EntityHandleProperty mOwner;
    ByteProperty mIgnoreOwner;
    VectorProperty mLastBouncePos;
    ByteProperty mNumBounces;
    StringPairProperty mBounceSound;
    ByteProperty mNumRandomBounces;

protected:
    // Stops the object where it is and calls OnLanded.
    void Land();
};

// A piece of evidence lying in the level ("itemname"): built as a throwable, its class row's
// parent is "actor". Only use traces reach it; a trigger hides it.
class Evidence : public throwable {
public:
    static constexpr uint32_t kClassId = 1009;

    ENTITY_CLASS(Evidence, throwable);
    Evidence();

    void Spawn(int solidId, int lightId, ParamList& params) override;
    void Trigger() override;
    // Use traces (purpose 2) only, against the bounding box, while visible.
    void TraceRay(const Vector3& start, const Vector3& end, uint32_t mask, TraceResult& result,
                  uint32_t purpose) override;
    // Use traces only, against the sphere through the corners of skin 0's box, while visible.
    int TraceBoundingSphere(const Vector3& start, const Vector3& end, uint32_t mask, uint32_t purpose,
                            float* entry, float* exit) override;
    // Skin 0's sphere for every mask.
    uint32_t GetTraceBounds(BBox* box) override;

    StringPairProperty mItemName;
};

// The throwable of an entity of the throwable class chain, or an Evidence and its guns; null
// for any other entity.
throwable* AsThrowable(GameEntity* entity);
