/*
 * Checks a camera that orbits a focus: the eye sits at mDistance from it, and yaw, pitch and roll
 * turn the view. The fixture installs an engine stub as the global application, and its 640 x 480
 * viewport enters the projection. The angle setters end in a flag: with 0 they store the value and
 * leave the matrices alone, with 1 they also update the view. Several tests therefore chain
 * setters with 0 and end with a call that refreshes. The last test reaches the same camera through
 * the engine's methods.
 */
#include "engine/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/EngineGlobals.h"
#include "support/EngineStub.h"

namespace {

// Equal within float rounding relative to the size of the values.
void ExpectVector(const Vector3& v, float x, float y, float z, const char* what)
{
    // The leading 1 keeps the tolerance above zero for a zero vector; for (-50, 7, 1000) it grows
    // to 1e-5 * 1058, about 0.011.
    const float tolerance = 1e-5f * (1.0f + std::fabs(x) + std::fabs(y) + std::fabs(z));
    EXPECT_NEAR(v.x, x, tolerance) << what;
    EXPECT_NEAR(v.y, y, tolerance) << what;
    EXPECT_NEAR(v.z, z, tolerance) << what;
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mEngine = std::make_unique<EngineStub>();
        mEngine->mViewport = {0, 0, 640, 480};
        EngineGlobals::mApplication = mEngine.get();
    }
    // The stub is a fixture member and is destroyed after this call, so the global is cleared
    // while it still points to a live object.
    void TearDown() override { EngineGlobals::mApplication = nullptr; }
    std::unique_ptr<EngineStub> mEngine;
};

TEST_F(CameraTest, DefaultsAndFirstUpdate)
{
    Camera camera;
    EXPECT_EQ(camera.mDistance, 10.0f);
    EXPECT_EQ(camera.mFieldOfView, 1.0471976f);
    EXPECT_EQ(camera.mNear, 6.0f);
    EXPECT_EQ(camera.mFar, 2000.0f);
    EXPECT_TRUE(camera.mView.IsUnset());
    EXPECT_TRUE(camera.mInverseView.IsUnset());
    ExpectVector(camera.mForward, 0, 0, 0, "forward before update");
    camera.Update();
    ExpectVector(camera.mEye, 0, 0, -10, "eye");
    ExpectVector(camera.mForward, 0, 0, 1, "forward");
    ExpectVector(camera.mUp, 0, 1, 0, "up");
    ExpectVector(camera.mRight, 1, 0, 0, "right");
    // A 640 x 480 viewport: x scaled by 0.75, z by tan(pi / 6).
    Vector3 p;
    camera.mView.TransformPoint({1, 1, 0}, p);
    // The point is 10 in front of the eye at z = -10, and 10 * tan(pi / 6) is about 5.77; x is 1 *
    // 480 / 640.
    ExpectVector(p, 0.75f, 1.0f, 10.0f * std::tan(1.0471976f / 2), "projected");
}

TEST_F(CameraTest, PitchLooksDownFromAbove)
{
    Camera camera;
    camera.SetPitch(0.5f, 1);
    // At distance 10 a pitch of 0.5 lifts the eye to about y = 4.79 and brings it in to z = -8.78,
    // so forward has to point downwards.
    EXPECT_NEAR(camera.mEye.y, 10 * std::sin(0.5f), 1e-5f);
    EXPECT_NEAR(camera.mEye.z, -10 * std::cos(0.5f), 1e-5f);
    EXPECT_LT(camera.mForward.y, 0.0f);
}

TEST_F(CameraTest, AnglesWrapIntoTwoTurns)
{
    // Wrapping keeps the sign: 7 becomes about 0.717, -7 becomes -0.717, and 20 loses three turns
    // to give 1.150. Values of 6 and -6 are within one turn and stay as they are.
    struct Case { float in, stored; } cases[] = {
        {7.0f, 7.0f - 6.2831855f}, {-7.0f, -7.0f + 6.2831855f}, {6.0f, 6.0f}, {-6.0f, -6.0f}, {20.0f, 20.0f - 3 * 6.2831855f},
    };
    for (const Case& c : cases) {
        Camera camera;
        camera.SetYaw(c.in, 0);
        camera.SetPitch(c.in, 0);
        camera.SetRoll(c.in, 0);
        EXPECT_NEAR(camera.mYaw, c.stored, 1e-5f) << c.in;
        EXPECT_NEAR(camera.mPitch, c.stored, 1e-5f) << c.in;
        EXPECT_NEAR(camera.mRoll, c.stored, 1e-5f) << c.in;
        EXPECT_TRUE(camera.mView.IsUnset()) << "no update without the flag";
    }
    // Too large for a turn-by-turn wrap (2 pi is below their precision), or not a number at all.
    for (float in : {1e37f, -1e37f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        Camera camera;
        camera.SetYaw(in, 0);
        camera.SetPitch(in, 0);
        camera.SetRoll(in, 0);
        camera.PlaceEye(Vector3{}, in);
        for (float stored : {camera.mYaw, camera.mPitch, camera.mRoll}) {
            EXPECT_TRUE(std::isfinite(stored)) << in;
            EXPECT_LE(std::fabs(stored), 6.2831855f) << in;
        }
    }
}

TEST_F(CameraTest, SetEyeLooksAtTheFocus)
{
    Camera camera;
    camera.SetEye({0, 0, -5});
    EXPECT_FLOAT_EQ(camera.mDistance, 5.0f);
    EXPECT_NEAR(camera.mYaw, 0.0f, 1e-6f);
    EXPECT_NEAR(camera.mPitch, 0.0f, 1e-6f);
    ExpectVector(camera.mEye, 0, 0, -5, "eye");
    // From above and to the side: the eye lands where it was put.
    camera.SetFocus({1, 2, 3}, 0);
    camera.SetEye({-4, 6, 0});
    ExpectVector(camera.mEye, -4, 6, 0, "eye");
    Vector3 d;
    // d runs from the eye to the focus: (5, -4, 3) with length sqrt(50), so forward is about
    // (0.707, -0.566, 0.424).
    camera.mFocus.Sub(d, camera.mEye);
    d.Normalize();
    ExpectVector(camera.mForward, d.x, d.y, d.z, "forward");
}

TEST_F(CameraTest, InverseUndoesTheView)
{
    const Vector3 points[] = {{0, 0, 0}, {1, 2, 3}, {-50, 7, 1000}, {3.5f, -8, -2}};
    for (float roll : {0.0f, 0.7f, -2.0f}) {
        Camera camera;
        camera.SetFocus({10, -3, 4}, 0);
        camera.SetYaw(1.2f, 0);
        camera.SetPitch(-0.4f, 0);
        camera.SetRoll(roll, 0);
        camera.SetProjection(2.0f, 500.0f, 1.2f);
        for (const Vector3& p : points) {
            Vector3 view, back;
            camera.mView.TransformPoint(p, view);
            camera.mInverseView.TransformPoint(view, back);
            ExpectVector(back, p.x, p.y, p.z, "round trip");
        }
        float n, f, fov;
        camera.GetProjection(&n, &f, &fov);
        EXPECT_EQ(n, 2.0f);
        EXPECT_EQ(f, 500.0f);
        EXPECT_EQ(fov, 1.2f);
        // Null outputs must be accepted; the call has no expectation and passes by returning.
        camera.GetProjection(nullptr, nullptr, nullptr);
    }
}

TEST_F(CameraTest, EngineForwards)
{
    // No camera has been assigned yet: the getter must still answer with z = 0 and the setter must
    // return.
    EXPECT_EQ(mEngine->GetCameraView().z, 0.0f);
    mEngine->SetCameraYaw(1.0f, 1);
    mEngine->mCamera = new Camera;
    mEngine->SetCameraPosition({1, 2, 3}, 1);
    ExpectVector(mEngine->GetCameraPosition(), 1, 2, 3, "focus");
    // The position is the focus, the view is the eye: 10 behind a focus at z = 3 gives z = -7.
    ExpectVector(mEngine->GetCameraView(), 1, 2, -7, "eye");
    mEngine->CameraLookAt({1, 2, 13});
    // The target lies on the +z side of the focus, opposite the default eye, hence half a turn of
    // yaw.
    EXPECT_NEAR(mEngine->mCamera->mYaw, 3.1415927f, 1e-5f);
    mEngine->SetCameraPitch(0.25f, 0);
    mEngine->SetCameraRoll(0.5f, 0);
    // The flag of 1 here also brings in the pitch stored with 0 above, raising the eye to about y
    // = 4.474.
    mEngine->SetCameraYaw(0.0f, 1);
    EXPECT_EQ(mEngine->mCamera->mPitch, 0.25f);
    EXPECT_EQ(mEngine->mCamera->mRoll, 0.5f);
    EXPECT_NEAR(mEngine->GetCameraView().y, 2 + 10 * std::sin(0.25f), 1e-4f);
}

} // namespace
