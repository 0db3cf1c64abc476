/*
 * Moves thrown and dropped objects step by step and lets evidence be found by use traces. While
 * mFalling is set, Update adds gravity and traces the path ahead; a hit goes to Bounce, which
 * turns the velocity and may call Land, while a clear path moves the object. Land clears mFalling,
 * which ends the flight steps, and then calls OnLanded. Evidence builds on the same spawn, but
 * switches its collision flags off and answers traces by its own rules.
 */
#include "entities/Throwable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/MathUtils.h"
#include "engine/TextUtils.h"
#include "game/DebugTrace.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "game/tables/ParamList.h"

EntityClass throwable::kClass = EntityClass::Of<throwable>("throwable", kClassId, {
    ENTITY_MEMBER(mElasticity, kPropertyMode_Local),
    ENTITY_MEMBER(mOwner, kPropertyMode_Local),
    ENTITY_MEMBER(mIgnoreOwner, kPropertyMode_Local),
    ENTITY_MEMBER(mLastBouncePos, kPropertyMode_Local),
    ENTITY_MEMBER(mNumBounces, kPropertyMode_Local),
    ENTITY_MEMBER(mBounceSound, kPropertyMode_Local),
    ENTITY_MEMBER(mNumRandomBounces, kPropertyMode_Local),
});
// Built on the throwable, but its class row stands directly under "actor".
EntityClass Evidence::kClass = EntityClass::Of<Evidence, actor>("Evidence", kClassId, {
    ENTITY_MEMBER(mItemName, kPropertyMode_ServerToClient, 1),
});

namespace {
constexpr uint32_t kUsePurpose = 2;
const Vector3 kRenderOffset{0.0f, -0.9f, 0.0f};
}

throwable::throwable() = default;

void throwable::Spawn(int solidId, int lightId, ParamList& params)
{
    actor::Spawn(solidId, lightId, params);
    int found = 0;
    const float elasticity = params.GetFloat("elasticity", &found);
    // A value that is no number would make every later position one.
    mElasticity = found && std::isfinite(elasticity) ? elasticity : kDefaultElasticity;

    char name[kSoundNameSize];
    StrCopyN(name, params.GetString("bouncesound"), kSoundNameSize);
    mNumRandomBounces = 0;
    // Cuts the name at the star. For "step*" with step1 to step3 in the sound table, the name
    // becomes "step" and the count 3; counting ends at the first gap, so a step5 without a step4
    // is not found.
    if (char* star = std::strchr(name, '*')) {
        *star = '\0';
        int variants = 0;
        char numbered[kSoundNameSize + 2];
        while (variants < kMaxSoundVariants) {
            std::snprintf(numbered, sizeof numbered, "%s%d", name, variants + 1);
            if (!HasSoundData(numbered))
                break;
            ++variants;
        }
        mNumRandomBounces = static_cast<uint8_t>(variants);
    }
    mBounceSound.Set(name);

    mMass = 0.0f;
    mCollideWorld = 1;
    mCollideActors = 1;
    mFalling = 1;
    mHeightOffGround = 0.0f;
    mBoundRadius = 1.0f;
    mRenderOffset = kRenderOffset;
}

void throwable::Update(float dt)
{
    if (!mFalling.Get())
        return;
    SetHeading(mAngle.Get() + mAngleVel.Get() * dt + 0.5f * mAngleAccel.Get() * dt * dt);
    Vector3 velocity = mPosVel.Get();
    // Gravity is added before the move, so this step already uses the new speed: a dt of 0.05 adds
    // 19.2 units per second downwards.
    velocity.y -= kGravity * dt;
    mPosVel = velocity;

    const Vector3 from = mPos.Get();
    Vector3 to;
    from.Add(to, velocity.Scale(to, dt));
    Vector3 ahead;
    to.Sub(ahead, from);
    ahead.Normalize();
    Vector3 end;
    // The trace reaches one bound radius past the new centre, so a surface is met before the
    // centre gets to it.
    to.Add(end, ahead.Scale(end, mBoundRadius.Get()));

    const TraceResult hit = WorldTrace(from, end, nullptr, kFlightMask, 0);
    // After a hit the object keeps its position for this step; Bounce changes only the velocity,
    // with which the next step tries again.
    if (hit.mDistance < kTraceNoHit && !hit.mInside) {
        Bounce(hit.mNormal, velocity.Length());
        return;
    }
    if (PointInCell(to)) {
        SetPosition(to);
        return;
    }
    // The new point lies in no cell, so the object stays where this step began.
    Land();
    DebugTrace("Throwable landed in an invalid region");
}

void throwable::Bounce(const Vector3& normal, float speed)
{
    Vector3 velocity = mPosVel.Get();
    Vector3 reflected;
    // Mirrors the velocity at the surface: (0, -100, 0) on a floor with normal (0, 1, 0) gives a
    // dot product of -100 and becomes (0, 100, 0).
    velocity.Sub(reflected, normal.Scale(reflected, 2.0f * normal.Dot(velocity)));
    Vector3 direction = reflected;
    direction.Normalize();
    direction.Scale(velocity, mElasticity.Get() * speed);
    mPosVel = velocity;

    // The floor test's landing is the one landing of this bounce, also when it is the eleventh.
    bool landed = false;
    // At elasticity 0.5, a straight drop onto a level floor at 16 units per second leaves at 8,
    // squared 64, and lands; at 30 it leaves at 15, squared 225, and flies on.
    if (direction.y > kFloorUp && normal.y > kFloorNormalUp && velocity.LengthSquared() < kLandSpeedSquared) {
        Land();
        landed = true;
    } else {
        const float radius = mBoundRadius.Get();
        Vector3 moved;
        mPos.Get().Sub(moved, mLastBouncePos.Get());
        // The sound also needs more than one diameter of travel since the last bounce, 2 units at
        // radius 1, so rattling on the spot stays quiet.
        if (speed > kSoundSpeed && moved.LengthSquared() > 4.0f * radius * radius)
            OnBounce();
        mLastBouncePos = mPos.Get();
    }
    // The count stops at 255, since a byte would wrap to 0 and start the bounce limit afresh.
    if (mNumBounces.Get() < 255)
        mNumBounces = static_cast<uint8_t>(mNumBounces.Get() + 1);
    if (mNumBounces.Get() > kMaxBounces && !landed)
        Land();
}

void throwable::OnBounce()
{
    const Vector3 at = mPos.Get();
    if (mNumRandomBounces.Get() == 0) {
        SendSound(mBounceSound.Get(), &at);
        return;
    }
    char name[kSoundNameSize + 2];
    // One character is enough for the number because Spawn counts at most 9 variants.
    std::snprintf(name, sizeof name, "%s%c", mBounceSound.Get(),
                  static_cast<char>('0' + RandomInt(1, mNumRandomBounces.Get())));
    SendSound(name, &at);
}

void throwable::OnLanded() {}

void throwable::Launch(const Vector3& velocity, const EntityHandleProperty& owner)
{
    mPosTargetVel = velocity;
    mPosVel = mPosTargetVel.Get();
    mPosAccel.Set(0.0f, 0.0f, 0.0f);
    mOwner = owner.Get();
    mIgnoreOwner = 1;
}

void throwable::Land()
{
    // Cleared before OnLanded runs, so an override finds the object already at rest.
    mFalling = 0;
    mPosAccel.Set(0.0f, 0.0f, 0.0f);
    mPosVel = mPosAccel.Get();
    mAngleVel = 0.0f;
    OnLanded();
}

// ---- Evidence

Evidence::Evidence() = default;

void Evidence::Spawn(int solidId, int lightId, ParamList& params)
{
    throwable::Spawn(solidId, lightId, params);
    mMass = 0.0f;
    mVisible = 1;
    mCollideActors = 0;
    mCollideWorld = 0;
    // Both heights and the box height take the largest of the three values: heights of 4 and 6
    // with the base spawn's radius of 1 would give 6.
    const float m = std::max({mBoundHeightA.Get(), mBoundHeightB.Get(), mBoundRadius.Get()});
    mBoundHeightA = m;
    mBoundHeightB = m;
    mBoundBoxHeight = m;
    mItemName.Set(params.GetString("itemname"));
}

void Evidence::Trigger()
{
    mVisible = 0;
}

void Evidence::TraceRay(const Vector3& start, const Vector3& end, uint32_t, TraceResult& result,
                        uint32_t purpose)
{
    if (!mVisible.Get() || purpose != kUsePurpose)
        return;
    BBox box;
    GetBoundBox(&box);
    Vector3 hit;
    if (SegmentBoxHit(start, end, box, &hit) && result.TakeNearer(start, hit))
        result.mHitEntity = this;
}

int Evidence::TraceBoundingSphere(const Vector3& start, const Vector3& end, uint32_t, uint32_t purpose,
                                  float* entry, float* exit)
{
    if (!mVisible.Get() || purpose != kUsePurpose)
        return 0;
    BBox box;
    if (!mSkins[0].GetBounds(&box))
        return 0;
    Vector3 centre;
    box.min.Add(centre, box.max);
    centre.Scale(centre, 0.5f);
    Vector3 toCorner;
    // Half the box diagonal is the radius, passed on squared: a box from (0, 0, 0) to (2, 4, 4)
    // has its centre at (1, 2, 2) and a squared radius of 9.
    box.max.Sub(toCorner, centre);
    return SegmentSphereHit(start, end, centre, toCorner.LengthSquared(), entry, exit) ? 1 : 0;
}

uint32_t Evidence::GetTraceBounds(BBox* box)
{
    return SkinTraceBounds(box) ? ~0u : 0;
}

throwable* AsThrowable(GameEntity* entity)
{
    // Evidence needs its own test because its class row hangs under "actor", not under the
    // throwable. The casts below check nothing, so this test must come first.
    if (!entity || !(entity->IsKindOfId(throwable::kClassId) || entity->IsKindOfId(Evidence::kClassId)))
        return nullptr;
    return static_cast<throwable*>(static_cast<actor*>(entity));
}
