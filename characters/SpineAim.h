#pragma once

#include <cstdint>

#include "characters/BodyController.h"
#include "objects/ScalarProperty.h"

// Twists the torso toward the aim within the twist limits, leans it to a side and lifts it by
// the gun's recoil, by posing the skin's bone "Biped spine".
class SpineAim : public BodyController {
public:
    static constexpr float kTwistLimit = 0.87266463f;  // 50 degrees
    static constexpr float kTwistRate = 3.4906585f;    // 200 degrees per second
    static constexpr float kLeanLimit = 0.52359878f;   // 30 degrees
    static constexpr float kLeanRate = 2.7925268f;     // 160 degrees per second
    static constexpr float kRecoilRate = 0.17453292f;  // 10 degrees per second
    static constexpr const char* kSpineBone = "Biped spine";

    // Lean sides.
    enum : uint8_t { kLean_None = 0, kLean_Left = 1, kLean_Right = 2 };

    SpineAim(CharBody* body, Char* owner);

    // Both find the spine bone.
    void Spawn() override;
    void CreateSceneObjects() override;
    // The twist; a held notice is answered with 0 once it reached its target.
    void ServerUpdate(float dt) override;
    // The twist (toward 0 while the body does not allow aiming), the pose, recoil and lean.
    void Update(float dt) override;

    // 1 when the body angle's offset from the aim heading lies within the twist limits and the
    // twist is within tolerance radians of it.
    int CanTurnTo(float tolerance) const;

    float mTwist = 0.0f;
    int mSpineBone = 0;  // the skin's bone number, 0 when it has none
    float mRecoil = 0.0f;
    ByteProperty mLeanSide;  // server to client
    float mLeanAngle = 0.0f;

private:
    void FindSpineBone();
    // Answers 1 when the twist reached the target for this aim heading.
    int Twist(float aimHeading, float dt);
    void FollowLean(float dt);
};
