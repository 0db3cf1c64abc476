#pragma once

#include <cstdint>
#include <string>

#include "effects/Effect.h"
#include "engine/Vector3.h"
#include "objects/LightProperty.h"
#include "objects/SkinProperty.h"
#include "objects/SpriteProperty.h"

// A missile flying from its spawn point: it keeps its direction for a second, accelerates for
// four, turns toward "target" at no more than 45 degrees a second in yaw and pitch, trails flames
// and "missile_smoke", lights its surroundings at the highest detail and, with "hit_target",
// spawns "hit_effect" toward the local player and plays "hit_sound" "sound_delay" seconds later.
class MissileEffect : public Effect {
public:
    static constexpr uint32_t kClassId = 2000;
    static constexpr float kMaxTurnRate = 0.78539816f;
    static constexpr float kSteerAfter = 1.0f;
    static constexpr float kAccelerateUntil = 4.0f;
    static constexpr float kAcceleration = 384.0f;
    static constexpr float kCoronaAfter = 0.625f;
    static constexpr float kLightUntil = 2.0f;
    static constexpr float kLightRange = 300.0f;
    static constexpr float kSmokeInterval = 0.025f;
    static constexpr float kSmokeBehind = 40.0f;
    static constexpr float kHitDistance = 1600.0f;
    static constexpr float kFlameAngleLimit = 1.0471976f;

    void Parse(const Vector3* position, const Vector3* direction, const ParamList& params) override;
    int Update(float elapsed) override;
    int GetRenderObjects(RenderObject** out, int capacity) override;

    const Vector3& GetPosition() const { return mPosition; }
    const Vector3& GetDirection() const { return mDirection; }
    float GetSpeed() const { return mSpeed; }
    float GetYaw() const { return mYaw; }
    float GetPitch() const { return mPitch; }
    int HasExploded() const { return mExploded; }
    const LightProperty& GetLight() const { return mLight; }

private:
    void Steer(float elapsed);
    void PlaceFlames(float t);
    void Explode();

    Vector3 mPosition;
    Vector3 mDirection;
    float mYaw = 0.0f;
    float mPitch = 0.0f;
    Vector3 mTarget{0.0f, 5000.0f, 0.0f};
    float mSpeed = 0.0f;
    float mStartTime = 0.0f;
    float mLastSmoke = 0.0f;
    float mTravelTime = 6.0f;
    uint8_t mHit = 0;
    std::string mHitEffect;
    uint8_t mExploded = 0;
    int32_t mHitSound = -1;
    float mSoundDelay = 1.0f;
    SkinProperty mModel;
    SpriteProperty mFlameA;
    SpriteProperty mFlameB1;
    SpriteProperty mFlameB2;
    float mFlameHalfWidth1 = 0.0f;
    float mFlameHalfWidth2 = 0.0f;
    LightProperty mLight;
    SpriteProperty mCorona;
    uint8_t mHasCorona = 0;
};
