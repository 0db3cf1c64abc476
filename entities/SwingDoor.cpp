/*
 * Swings a leaf about a hinge, with 0 as the closed angle, and lets actors push it aside. Contact
 * code computes an angle that clears the actor and passes it to SetHeading, which enforces the
 * limits, latches the leaf at the closed angle and sets the return motion. Contacts also stamp
 * mLastTouched, and Update waits for that stamp to age before driving the leaf back. Speed,
 * acceleration and target velocity share one sign convention: opposite to the angle means
 * returning.
 */
#include "entities/SwingDoor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "engine/MathUtils.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/ParamList.h"

EntityClass swingdoor::kClass = EntityClass::Of<swingdoor>("swingdoor", 1017, {
    ENTITY_MEMBER(mMaxAngle, kPropertyMode_Local),
    ENTITY_MEMBER(mMinAngle, kPropertyMode_Local),
    ENTITY_MEMBER(mSpeed, kPropertyMode_Local),
    ENTITY_MEMBER(mAccel, kPropertyMode_Local),
    ENTITY_MEMBER(mDampening, kPropertyMode_Local),
    ENTITY_MEMBER(mLastTouched, kPropertyMode_Local),
    ENTITY_MEMBER(mLength, kPropertyMode_Local),
    ENTITY_MEMBER(mThickness, kPropertyMode_Local),
    ENTITY_MEMBER(mDir, kPropertyMode_Local),
    ENTITY_MEMBER(mPivotOffset, kPropertyMode_Local),
    ENTITY_MEMBER(mMidSound, kPropertyMode_Local),
});

namespace {

constexpr float kPi = 3.1415927f;

// Angles within kRest of 0 count as closed, so small jitter there is not a crossing.
int Sign(float x)
{
    return x < -swingdoor::kRest ? -1 : (x > swingdoor::kRest ? 1 : 0);
}

// Distance from p (in the leaf's plane) to the leaf at angle a, a segment from the hinge.
float LeafDistance(float px, float pz, float a)
{
    const float lx = std::sin(a);
    const float lz = std::cos(a);
    // The projection is clamped to the segment. At angle 0 the leaf runs along +z, so the point
    // (3, -4) projects behind the hinge, s becomes 0 and the distance is 5.
    const float s = std::clamp(px * lx + pz * lz, 0.0f, swingdoor::kLeafReach);
    return std::hypot(px - s * lx, pz - s * lz);
}

}  // namespace

swingdoor::swingdoor() = default;

void swingdoor::ComputeReturnAcceleration()
{
    // Kept as a magnitude; SetHeading and Update apply the direction.
    mSpeed = std::fabs(mSpeed.Get());
    const float swing = std::max(mMaxAngle.Get(), -mMinAngle.Get());
    // Without a swing there is nothing to return from.
    mAccel = swing > 0.0f ? mSpeed.Get() * mSpeed.Get() / (2.0f * swing) : 0.0f;
}

void swingdoor::Spawn(int solidId, int lightId, ParamList& params)
{
    actor::Spawn(solidId, lightId, params);
    mMinAngle = params.GetAngle("MinAngle");
    mMaxAngle = params.GetAngle("MaxAngle");
    int found = 0;
    const float speed = params.GetAngle("Speed", &found);
    mSpeed = found ? speed : kDefaultSpeed;
    ComputeReturnAcceleration();

    mDampening = params.GetFloat("Dampening");
    mMidSound.Set(params.GetString("MidSound"));
    mCollideWorld = 0;
    mCollideActors = 1;
    mMoveAxes.Set(0.0f, 0.0f, 0.0f);
    mBoundRadius = 0.0f;
    mBoundHeightA = 0.0f;
    mBoundHeightB = 0.0f;
    mBoundBoxHeight = 0.0f;

    // The lower limit is held at or below 0, so the closed angle is never below it.
    mMinAngle = std::clamp(mMinAngle.Get(), -kPi, 0.0f);
    mMaxAngle = std::clamp(mMaxAngle.Get(), -kPi, kPi);
    mDampening = std::max(mDampening.Get(), kMinDampening);

    const Vector3 origin = mOrigin.Get();
    const Vector3 origin2 = params.GetVector("Origin2", &found);
    Vector3 d{1.0f, 0.0f, 0.0f};
    if (found)
        origin2.Sub(d, origin);
    else
        DebugTrace("Origin2 not found -- door will not work properly");
    mLength = std::hypot(d.x, d.z);
    d.Normalize();

    Vector3 origin3 = params.GetVector("Origin3", &found);
    Vector3 v;
    if (found) {
        origin3.Sub(v, origin);
    } else {
        // A horizontal perpendicular to the leaf stands in for Origin3. For d (1, 0, 0), v is (0,
        // 0, -1), the axis comes out as (0, 1, 0) and mDir as d again.
        v = Vector3{d.z, 0.0f, -d.x};
        origin3 = origin;
    }
    v.Normalize();
    const Vector3 axis = Cross(d, v);
    mRotationAxis = axis;

    // The key gives the full thickness; half of it is kept, since ClearanceAngle measures from the
    // leaf's middle plane.
    float thickness = params.GetFloat("Thickness", &found) * 0.5f;
    if (!found || thickness < kMinThickness) {
        DebugTrace("Thickness not found -- swingdoor will not work properly");
        thickness = kMinThickness;
    }
    mThickness = thickness;
    mDir = Cross(v, axis);
    mPivotOffset = origin.Distance(origin3) - thickness;
    mMass = kMass;
}

void swingdoor::CreateSceneObjects()
{
    actor::CreateSceneObjects();
    mSolid.SetCollisionMode(0);
}

float swingdoor::ClearanceAngle(actor* other) const
{
    const Vector3 axis = mRotationAxis.Get();
    const Vector3 dir = mDir.Get();
    Vector3 rel;
    other->mPos.Get().Sub(rel, mOrigin.Get());
    // Coordinates in the plane of the swing, with pz along the closed leaf, so that atan2(px, pz)
    // is directly comparable with mAngle.
    const float px = rel.Dot(Cross(axis, dir));
    const float pz = rel.Dot(dir);
    const float c = mThickness.Get() + other->mBoundRadius.Get();
    const float d = std::hypot(px, pz);
    const float current = mAngle.Get();
    // This close to the hinge the leaf stays where it is. The test also keeps d from being 0 in
    // the divisions below when c is positive.
    if (d < c * 0.5f)
        return current;
    // The turn away from the actor's bearing at which the leaf's line passes at distance c. With c
    // 20 and d 40 it is about 0.524; the clamp covers an actor nearer than c.
    float b = std::asin(std::clamp(c / d, -1.0f, 1.0f));
    const float ux = px / d;
    const float uz = pz / d;
    const float h = std::atan2(ux, uz);
    // This is the sine of the current angle minus the bearing, so the leaf stays on the side where
    // it already is. With bearing 0.3, angle 0.1 and b 0.524, the target is about -0.224.
    if (uz * std::sin(current) - ux * std::cos(current) < 0.0f)
        b = -b;
    const float t = WrapTwoTurns(h + b);
    // The new angle is taken only if it leaves the actor at least as far from the leaf as now.
    return LeafDistance(px, pz, current) <= LeafDistance(px, pz, t) ? t : current;
}

void swingdoor::Touched()
{
    mLastTouched = GameApp::mGameTime;
}

void swingdoor::PushOutOf(actor* mover, float, const Vector3&)
{
    // The leaf gives way instead of the mover. SetHeading still applies the limits, so at a stop
    // the overlap can remain.
    SetHeading(ClearanceAngle(mover));
    Touched();
}

void swingdoor::ResolveCollision(actor* other)
{
    float sqDist = 0.0f;
    Vector3 contact;
    if (!TestCollision(other, &sqDist, &contact))
        return;
    SetHeading(ClearanceAngle(other));
    Touched();
}

void swingdoor::OnTouch(actor*)
{
    Touched();
    // Only the velocity is stopped; the stamp delays the return that Update would start.
    mAngleVel = 0.0f;
}

void swingdoor::SetHeading(float angle)
{
    if (!std::isfinite(angle))
        return;
    float a = WrapTwoTurns(angle);
    // At either limit the leaf stops dead and is set to accelerate back the other way.
    if (a > mMaxAngle.Get()) {
        a = mMaxAngle.Get();
        mAngleVel = 0.0f;
        mAngleAccel = -mAccel.Get();
        mAngleTargetVel = -mSpeed.Get();
    } else if (a < mMinAngle.Get()) {
        a = mMinAngle.Get();
        mAngleVel = 0.0f;
        mAngleAccel = mAccel.Get();
        mAngleTargetVel = mSpeed.Get();
    } else if (Sign(a) != Sign(mAngle.Get())) {
        const float speed = std::fabs(mAngleVel.Get());
        // A leaf that is pushed from rest or passes quickly keeps its angle and is drawn back
        // toward 0. At speeds in between it latches shut with all motion cleared.
        if (speed < kRest || speed > kLatchFraction * mSpeed.Get()) {
            mAngleAccel = static_cast<float>(-Sign(a)) * mAccel.Get();
            mAngleTargetVel = static_cast<float>(-Sign(a)) * mSpeed.Get();
        } else {
            a = 0.0f;
            mAngleVel = 0.0f;
            mAngleAccel = 0.0f;
            mAngleTargetVel = 0.0f;
        }
        if (mMidSound.Get()[0]) {
            const Vector3 at = mPos.Get();
            SendSound(mMidSound.Get(), &at);
        }
    }
    actor::SetHeading(a);
}

void swingdoor::Update(float dt)
{
    actor::Update(dt);
    if (std::fabs(mAngleVel.Get()) >= kRest) {
        CollidingActorIterator touching(this);
        if (touching.NextCollidingActor()) {
            // Calls the base directly, so that stepping back does not trigger the limits, the
            // latch or the middle sound.
            actor::SetHeading(mLastAngle.Get());
            mAngleVel = 0.0f;
            mAngleAccel = 0.0f;
            mAngleTargetVel = 0.0f;
        } else {
            const float v = mAngleVel.Get();
            const float loss = mDampening.Get() * dt;
            // Dampening takes a fixed amount per second and stops at 0 rather than reversing: a
            // velocity of 0.05 with a loss of 0.08 becomes 0.
            mAngleVel = v > 0.0f ? std::max(v - loss, 0.0f) : std::min(v + loss, 0.0f);
        }
    }
    const float last = mLastTouched.Get();
    // A zero speed disables the return. A stamp of 0 means no contact is pending; otherwise
    // kReleaseDelay must have passed. This can set the motion again in the same update that a
    // collision cleared it.
    if (std::fabs(mSpeed.Get()) >= 1e-7f && std::fabs(mAngle.Get()) >= kRest &&
        (last == 0.0f || GameApp::mGameTime - last > kReleaseDelay)) {
        mLastTouched = 0.0f;
        const float sign = mAngle.Get() < 0.0f ? 1.0f : -1.0f;
        mAngleAccel = sign * mAccel.Get();
        mAngleTargetVel = sign * mSpeed.Get();
    }
}

int swingdoor::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    if (argc >= 1 && strcasecmp(argv[0], "setspeed") == 0) {
        if (argc >= 2) {
            // The number is used as given, in radians per second, whereas the Speed key goes
            // through GetAngle. Text that is not a number gives 0, which stops the leaf returning
            // by itself.
            mSpeed = static_cast<float>(std::atof(argv[1]));
            ComputeReturnAcceleration();
        }
        // The command counts as handled even without a value, and then changes nothing.
        return 1;
    }
    return actor::HandleCommand(argv, argc, notice);
}
