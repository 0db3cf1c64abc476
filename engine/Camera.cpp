/*
 * Keeps an orbit camera's focus, angles and distance, and derives the eye, the axes and both view
 * transforms from them in Update. A setter called with a zero update flag changes only its stored
 * input, so several can be set for one Update, but the derived members stay stale until then.
 * SetEye and PlaceEye work backwards from a wanted eye position to those inputs. The near and far
 * distances are stored and handed back; Update does not read them.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/Geometry.h"
#include "engine/MathUtils.h"

namespace {

// Height over width of the engine's viewport; the requested client size before one exists.
float ViewportAspect()
{
    float width = static_cast<float>(EngineGlobals::mClientWidth);
    float height = static_cast<float>(EngineGlobals::mClientHeight);
    if (const GEngine* engine = EngineGlobals::mApplication) {
        const WindowRect& v = engine->mViewport;
        if (v.right > v.left && v.bottom > v.top) {
            width = static_cast<float>(v.right - v.left);
            height = static_cast<float>(v.bottom - v.top);
        }
    }
    return width > 0.0f ? height / width : 1.0f;
}

} // namespace

// Nothing is derived here, so an Update must run before the eye, the axes or the transforms are
// read.
Camera::Camera()
{
    mView.SetUnset();
    mInverseView.SetUnset();
}

void Camera::SetFocus(const Vector3& point, int update)
{
    mFocus = point;
    if (update)
        Update();
}

void Camera::SetYaw(float angle, int update)
{
    mYaw = WrapTwoTurns(angle);
    if (update)
        Update();
}

void Camera::SetPitch(float angle, int update)
{
    mPitch = WrapTwoTurns(angle);
    if (update)
        Update();
}

void Camera::SetRoll(float angle, int update)
{
    mRoll = WrapTwoTurns(angle);
    if (update)
        Update();
}

void Camera::SetEye(const Vector3& point)
{
    Vector3 d;
    mFocus.Sub(d, point);
    mDistance = d.Length();
    Vector3 flat{d.x, 0.0f, d.z};
    flat.Normalize();
    mYaw = VecHeadingAngle(flat);
    d.Normalize();
    // Pitch is 0 for a level view and pi/2 looking straight down (acos(-1) - pi/2). The clamp
    // keeps a rounding error beyond 1 from turning acos into NaN.
    mPitch = std::acos(std::clamp(d.y, -1.0f, 1.0f)) - kHalfPi;
    Update();
}

void Camera::PlaceEye(const Vector3& point, float yaw)
{
    mYaw = WrapTwoTurns(yaw);
    mFocus = point;
    Update();
    // The eye's offset from the focus depends only on angles and distance, so shifting the focus
    // by the eye's miss lands it on the point. With yaw and pitch 0, distance 10 and point (5, 0,
    // 0), the first Update puts the eye at (5, 0, -10) and the focus moves to (5, 0, 10).
    mFocus.Set(mFocus.x + point.x - mEye.x, mFocus.y + point.y - mEye.y, mFocus.z + point.z - mEye.z);
    Update();
}

void Camera::SetProjection(float nearDistance, float farDistance, float fieldOfView)
{
    mNear = nearDistance;
    mFar = farDistance;
    mFieldOfView = fieldOfView;
    Update();
}

void Camera::GetProjection(float* nearDistance, float* farDistance, float* fieldOfView) const
{
    if (nearDistance)
        *nearDistance = mNear;
    if (farDistance)
        *farDistance = mFar;
    if (fieldOfView)
        *fieldOfView = mFieldOfView;
}

void Camera::Update()
{
    Transform orbit;
    orbit.Translate(0.0f, 0.0f, -mDistance);
    orbit.RotateX(mPitch);
    orbit.RotateY(mYaw);
    orbit.Translate(mFocus.x, mFocus.y, mFocus.z);
    orbit.GetPosition(mEye);

    mFocus.Sub(mForward, mEye);
    mForward.Normalize();
    mUp.Set(0.0f, 1.0f, 0.0f);
    // Taking away the part of world up that lies along the view direction leaves an up axis
    // perpendicular to it.
    Vector3 lift;
    mForward.Scale(lift, mForward.y);
    mUp.Sub(mUp, lift);
    mUp.Normalize();
    const Vector3& f = mForward;
    const Vector3& u = mUp;
    mRight.Set(u.y * f.z - u.z * f.y, u.z * f.x - u.x * f.z, u.x * f.y - u.y * f.x);

    const float er = mEye.Dot(mRight), eu = mEye.Dot(mUp), ef = mEye.Dot(mForward);
    mView.m[0] = mRight.x, mView.m[1] = mUp.x, mView.m[2] = mForward.x;
    mView.m[3] = mRight.y, mView.m[4] = mUp.y, mView.m[5] = mForward.y;
    mView.m[6] = mRight.z, mView.m[7] = mUp.z, mView.m[8] = mForward.z;
    mView.m[9] = -er, mView.m[10] = -eu, mView.m[11] = -ef;
    // Roll enters the transforms only; mRight and mUp stay unrolled. It comes before the aspect
    // scaling, which would otherwise skew the rotation.
    if (mRoll != 0.0f)
        mView.RotateZ(mRoll);
    const float aspect = ViewportAspect();
    const float t = std::tan(mFieldOfView * 0.5f);
    // The field of view is vertical: at 60 degrees t is about 0.577, so depth 10 becomes 5.77, the
    // largest visible y there.
    mView.Scale(aspect, 1.0f, t);

    // The inverse undoes each step in reverse order.
    mInverseView.SetIdentity();
    mInverseView.Scale(1.0f / aspect, 1.0f, 1.0f / t);
    if (mRoll != 0.0f)
        mInverseView.RotateZ(-mRoll);
    mInverseView.Translate(er, eu, ef);
    Transform axes;
    axes.m[0] = mRight.x, axes.m[1] = mRight.y, axes.m[2] = mRight.z;
    axes.m[3] = mUp.x, axes.m[4] = mUp.y, axes.m[5] = mUp.z;
    axes.m[6] = mForward.x, axes.m[7] = mForward.y, axes.m[8] = mForward.z;
    mInverseView.PostMultiply(axes);
}
