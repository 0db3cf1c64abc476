#pragma once

#include "engine/Transform.h"
#include "engine/Vector3.h"

// The engine's orbit camera: it stands mDistance away from the focus point, turned by yaw and
// pitch (and rolled), and looks at the point. Update computes the eye, the view axes, the
// world-to-view transform (scaled so the frustum is |x| <= z, |y| <= z) and its exact inverse.
class Camera {
public:
    static constexpr float kTwoPi = 6.2831855f;
    static constexpr float kHalfPi = 1.5707964f;
    static constexpr float kDefaultDistance = 10.0f;
    static constexpr float kDefaultFieldOfView = 1.0471976f;
    static constexpr float kDefaultNear = 6.0f;
    static constexpr float kDefaultFar = 2000.0f;

    Camera();
    virtual ~Camera() = default;

    void SetFocus(const Vector3& point, int update);
    // Angles are wrapped into [-2pi, 2pi] before they are stored.
    void SetYaw(float angle, int update);
    void SetPitch(float angle, int update);
    void SetRoll(float angle, int update);
    // Places the eye at the point, still looking at the focus point, and updates.
    void SetEye(const Vector3& point);
    // Turns to the yaw and moves the focus so that the eye stands at the point (pitch and roll
    // kept), and updates.
    void PlaceEye(const Vector3& point, float yaw);
    void SetProjection(float nearDistance, float farDistance, float fieldOfView);
    // Each out parameter may be null.
    void GetProjection(float* nearDistance, float* farDistance, float* fieldOfView) const;
    void Update();

    Vector3 mFocus;
    float mYaw = 0.0f;
    float mPitch = 0.0f;
    float mRoll = 0.0f;
    float mDistance = kDefaultDistance;
    Vector3 mEye;
    Transform mView;
    Transform mInverseView;
    float mFieldOfView = kDefaultFieldOfView;
    float mNear = kDefaultNear;
    float mFar = kDefaultFar;
    Vector3 mForward;
    Vector3 mUp;
    Vector3 mRight;
};
