#pragma once

#include <cstdint>

#include "entities/Throwable.h"
#include "objects/LightProperty.h"

class Char;

// The timed devices built on the throwable: armed by the throw item (state 1), the fuse burns
// from the launch, the explosion phase lasts mExplDuration, then the grenade is spent.
class grenade : public throwable {
public:
    static constexpr uint32_t kClassId = 3100;
    static constexpr float kDefaultFuse = 1.5f;
    static constexpr float kDefaultExplDuration = 0.5f;

    enum {
        kGrenade_Idle = 0,
        kGrenade_Armed = 1,
        kGrenade_Fuse = 2,
        kGrenade_Exploding = 3,
        kGrenade_Done = 4,
    };

    ENTITY_CLASS(grenade, throwable);
    grenade();

    void Update(float dt) override;
    // An armed grenade starts its fuse; then the throwable's launch.
    void Launch(const Vector3& velocity, const EntityHandleProperty& owner) override;
    // Starts the explosion phase; a plain grenade turns invisible.
    virtual void Explode();

    FloatProperty mTimer;
    FloatProperty mFuse;
    FloatProperty mExplDuration;
    ByteProperty mState;

protected:
    // A burnt fuse explodes; an ended explosion phase is spent.
    void CheckState();
    // Zero velocity and no collisions.
    void Stop();
};

// What the flash-bang and the gas grenade share: a spin from the launch, the axis tipped by each
// bounce and returned to its base axis at rest. No class of its own.
class SpinningGrenade : public grenade {
public:
    static constexpr float kMaxSpin = 12.0f;
    static constexpr float kRestSpeedSquared = 4.0f;

    SpinningGrenade();

    void Launch(const Vector3& velocity, const EntityHandleProperty& owner) override;
    void OnBounce() override;

    VectorProperty mBaseRotAxis;

protected:
    // At rest and slow: the spin stops about the base axis.
    bool IsResting() const;
    void ResetSpin();
    // The skin drawn above the floor by `lift`.
    void ShowSkin(float lift);
};

// The stun grenade: at its explosion every character in reach (not the officers) gets a stun
// level by distance and facing; removed once spent.
class flashbang : public SpinningGrenade {
public:
    static constexpr uint32_t kClassId = 3110;
    static constexpr float kDefaultRange = 512.0f;
    static constexpr int kMaxAffected = 64;
    // Behind cover a character farther than 144 units is spared.
    static constexpr float kCoverDistanceSquared = 20736.0f;
    static constexpr uint32_t kSightMask = 0x210080;
    static constexpr float kFullFacing = 0.7f;

    ENTITY_CLASS(flashbang, grenade);
    flashbang();

    void Update(float dt) override;
    void CreateSceneObjects() override;
    void Explode() override;

    // The stun level the explosion gives a character (0 or less: none), range `range`.
    float StunLevel(Char& character, float range);
};

// The CS gas grenade: the fuse starts when it comes to rest; the gas phase lasts 25 s with a
// tick every second; it stays in the world, visible, when spent.
class csgrenade : public SpinningGrenade {
public:
    static constexpr uint32_t kClassId = 3112;
    static constexpr float kDefaultRange = 256.0f;
    static constexpr float kGasDuration = 25.0f;
    static constexpr float kGasInterval = 1.0f;
    // mTimer while the fuse waits for the rest.
    static constexpr float kFuseWaiting = 999999.0f;
    static constexpr uint32_t kGasMask = 0x21008A;

    ENTITY_CLASS(csgrenade, grenade);
    csgrenade();

    void Update(float dt) override;
    void CreateSceneObjects() override;
    void Launch(const Vector3& velocity, const EntityHandleProperty& owner) override;
    void Explode() override;

    // One tick of gas over the characters within `range`.
    void GasTick(float range);

    FloatProperty mNextGasTime;
};

// The chemical light stick: lights at its first bounce and keeps its light for the remaining
// light time, then removes itself.
class chemlite : public throwable {
public:
    static constexpr uint32_t kClassId = 3111;
    static constexpr float kDefaultRange = 48.0f;
    static constexpr float kDefaultLightTime = 1e8f;

    ENTITY_CLASS(chemlite, throwable);
    chemlite();

    void Update(float dt) override;
    void CreateSceneObjects() override;
    void OnBounce() override;

    LightProperty mLight;
    ByteProperty mLightOn;
    VectorProperty mColor;
    FloatProperty mRange;
    float mLightTime = kDefaultLightTime;
};
