#pragma once

#include <cstdint>

#include "effects/Effect.h"
#include "engine/Vector3.h"
#include "objects/SpriteProperty.h"

struct SpriteEntry;

// Particle counts: a count below 1 takes the count of 0; no more than the arrays hold.
int ClampParticleCount(int count, int ofZero, int most);
// Whether sprites of that table type take a full transform (xform, volume, volume_c2, volume_c3).
bool IsTransformPlacedSprite(int type);

// One spark: a small sprite that bounces off the world, slows down, falls and dies when its
// life or its animation runs out.
struct SparkParticle {
    SpriteProperty sprite;
    int16_t spriteIndex = -1;  // -1: dead
    int16_t lastFrame = 0;
    Vector3 position;
    Vector3 velocity;
    float life = 0.0f;
    float frameTime = 0.0f;
    float frameTimer = 0.0f;
    uint8_t big = 0;

    void Init(const Vector3& at, int size, uint32_t viewClasses);
    int Update(float dt);
};

// Up to 100 bouncing sparks ("count", "size", "render").
class Sparks : public Effect {
public:
    static constexpr uint32_t kClassId = 1005;
    static constexpr int kMaxParticles = 100;
    static constexpr int kCountOfZero = 20;
    static constexpr uint32_t kTraceMask = 0x210088;

    void Parse(const Vector3* position, const Vector3* direction, const ParamList& params) override;
    int Update(float elapsed) override;
    int GetRenderObjects(RenderObject** out, int capacity) override;

    int GetCount() const { return mCount; }
    const SparkParticle& GetParticle(int i) const { return mParticles[i]; }

private:
    SparkParticle mParticles[kMaxParticles];
    uint8_t mCount = 0;
};

// One sprite flung from the spawn point to its target point in exactly its life.
struct SpriteExpParticle {
    SpriteProperty sprite;
    int16_t spriteIndex = -1;  // -1: dead
    int16_t lastFrame = 0;
    Vector3 position;
    Vector3 start;
    Vector3 target;
    Vector3 drift;
    float life = 0.0f;
    float elapsed = 0.0f;
    float factor = 1.0f;
    uint8_t trace = 0;
    uint8_t fade = 0;

    int Update(float dt);
};

// Up to 100 sprites flying out in a cone around the spawn direction ("sprite", "spread",
// "minrange", "maxrange", "minlife", "maxlife", "factor", "drift", "count", "trace", "fade",
// "render").
class SpriteExp : public Effect {
public:
    static constexpr uint32_t kClassId = 1001;
    static constexpr int kMaxParticles = 100;
    static constexpr int kCountOfZero = 20;
    static constexpr int kDefaultCount = 50;
    // Tries for a clear target are at most this many, however many "trace" asks for.
    static constexpr int kMaxTraceTries = 100;
    static constexpr uint32_t kTraceMask = 0x210088;

    void Parse(const Vector3* position, const Vector3* direction, const ParamList& params) override;
    int Update(float elapsed) override;
    int GetRenderObjects(RenderObject** out, int capacity) override;

    int GetCount() const { return mCount; }
    const SpriteExpParticle& GetParticle(int i) const { return mParticles[i]; }

private:
    Vector3 ChooseTarget(const Vector3& a1, const Vector3& a2) const;

    SpriteExpParticle mParticles[kMaxParticles];
    uint8_t mCount = 0;
    Vector3 mPosition;
    Vector3 mDirection;
    float mSpread = 0.0f;
    float mMinRange = 128.0f;
    float mMaxRange = 512.0f;
    float mMinLife = 0.25f;
    float mMaxLife = 1.0f;
    float mFactor = 1.0f;
    Vector3 mDrift;
    int32_t mTrace = 0;
};

// One smoke puff.
struct SmokeParticle {
    SpriteProperty sprite;
    Vector3 angles;
    Vector3 angularVelocity;
    float life = 0.0f;
    uint8_t active = 0;
};

// Up to 30 growing, rising, fading puffs emitted over a period ("sprite", "range", "speed",
// "factor", "rate", "duration", "rise", "offset", "minrot", "maxrot"). At most one puff per
// update.
class SmokeEffect : public Effect {
public:
    static constexpr uint32_t kClassId = 1008;
    static constexpr int kMaxParticles = 30;
    static constexpr float kDegreesToRadians = 0.017453292f;

    void Parse(const Vector3* position, const Vector3* direction, const ParamList& params) override;
    int Update(float elapsed) override;
    int GetRenderObjects(RenderObject** out, int capacity) override;

    int GetUsedCount() const { return mUsedCount; }
    int GetActiveCount() const;
    float GetRemaining() const { return mRemaining; }
    const SmokeParticle& GetParticle(int i) const { return mParticles[i]; }

private:
    void Emit();
    void PlacePuff(SmokeParticle& puff, const Vector3& at, float scale);

    SmokeParticle mParticles[kMaxParticles];
    uint8_t mUsedCount = 0;
    int16_t mSpriteIndex = 0;
    int32_t mSpriteType = 0;
    Vector3 mPosition;
    float mRange = 100.0f;
    float mSpeed = 2.0f;
    float mFactor = 1.0f;
    float mRate = 1.0f;
    float mDuration = 10.0f;
    float mRemaining = 0.0f;
    float mSpawnTimer = 0.0f;
    float mRise = 0.0f;
    float mOffset = 0.0f;
    Vector3 mDirection{0.0f, 1.0f, 0.0f};
    Vector3 mMinRotation;
    Vector3 mMaxRotation;
};
