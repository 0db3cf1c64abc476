#pragma once

#include "entities/Actor.h"
#include "objects/StringPairProperty.h"

// A free-swinging door that actors push open by walking into it: its leaf turns to clear them,
// bounces back from its stops, loses speed to dampening, swings back once nobody has touched it
// for half a second and latches when it passes the closed position slowly.
class swingdoor : public actor {
public:
    static constexpr float kDefaultSpeed = 6.28f;
    static constexpr float kMinDampening = 0.1f;
    static constexpr float kMinThickness = 0.5f;
    static constexpr float kMass = 0.1f;
    static constexpr float kReleaseDelay = 0.5f;
    static constexpr float kLatchFraction = 0.1f;
    static constexpr float kRest = 0.001f;
    static constexpr float kLeafReach = 1000.0f;

    ENTITY_CLASS(swingdoor, actor);
    swingdoor();

    void Spawn(int solidId, int lightId, ParamList& params) override;
    void Update(float dt) override;
    // "setspeed" v, then the common commands.
    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override;
    void CreateSceneObjects() override;
    // Keeps the angle within the stops (bouncing back from them) and latches a slow passage
    // through the closed position.
    void SetHeading(float angle) override;
    void PushOutOf(actor* mover, float sqDist, const Vector3& contact) override;
    void ResolveCollision(actor* other) override;
    void OnTouch(actor* other) override;

    // The angle at which the leaf lies tangent to the other actor's bounds, or the current angle.
    float ClearanceAngle(actor* other) const;
    // mAccel from mSpeed (made positive) and the larger swing; none when both swings are 0.
    void ComputeReturnAcceleration();

    FloatProperty mMaxAngle;
    FloatProperty mMinAngle;
    FloatProperty mSpeed;
    FloatProperty mAccel;
    FloatProperty mDampening;
    FloatProperty mLastTouched;
    FloatProperty mLength;
    FloatProperty mThickness;
    VectorProperty mDir;
    FloatProperty mPivotOffset;
    StringPairProperty mMidSound;

private:
    void Touched();
};
