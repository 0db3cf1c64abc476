/*
 * Gives a game entity its position, motion, collision, ray tracing and drawing, in the form of a
 * skin, a sprite or a world solid as mRender selects. Spawn fills the state from parameters, and
 * Update moves and turns the actor through SetPosition and SetHeading, which also keep its height
 * over the ground and carry its solid along. Collision works in two steps: a test yields a squared
 * distance and a contact point, and a push method turns these into a move. The bounds methods
 * return boxes made deliberately too large, so that they can rule an actor out before the exact
 * tests. The scene methods rebuild skins, solid and sprite from the numbers sent to the client.
 */
#include "entities/Actor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "characters/BulletRay.h"
#include "engine/MathUtils.h"
#include "entities/Physics.h"
#include "game/DebugTrace.h"
#include "game/GameServices.h"
#include "game/GameApp.h"
#include "game/WorldTrace.h"
#include "game/tables/ParamList.h"
#include "game/tables/PresentationDataTables.h"
#include "objects/CollisionPass.h"

// mSkins, mSolid and mSprite stay local, while the numbers that identify them (mSkinIndex,
// mSolidHandle, mSpriteIndex) go to the client. CreateSceneObjects and UpdateSceneObjects turn
// those numbers back into objects, so a change of form has to reach the numbers too.
EntityClass actor::kClass = EntityClass::Of<actor>(kClassName, kClassId, {
    ENTITY_UNNAMED(mSkins, kPropertyMode_Local),
    ENTITY_UNNAMED(mSkinIndex, kPropertyMode_ServerToClient, 1),
    ENTITY_UNNAMED(mSkinLink, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mPos, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mLastPos, kPropertyMode_Local),
    ENTITY_MEMBER(mPosVel, kPropertyMode_Local),
    ENTITY_MEMBER(mPosAccel, kPropertyMode_Local),
    ENTITY_MEMBER(mPosTargetVel, kPropertyMode_Local),
    ENTITY_MEMBER(mRotationAxis, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mAngle, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mLastAngle, kPropertyMode_Local),
    ENTITY_MEMBER(mAngleVel, kPropertyMode_Local),
    ENTITY_MEMBER(mAngleAccel, kPropertyMode_Local),
    ENTITY_MEMBER(mAngleTargetVel, kPropertyMode_Local),
    ENTITY_MEMBER(mMass, kPropertyMode_Local),
    ENTITY_MEMBER(mBoundHeightA, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mBoundHeightB, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mBoundBoxHeight, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mBoundRadius, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mCollideWorld, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mCollideActors, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mHeightOffGround, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mMoveAxes, kPropertyMode_Local),
    ENTITY_MEMBER(mFalling, kPropertyMode_Local),
    ENTITY_MEMBER(mVisible, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mSolid, kPropertyMode_Local),
    ENTITY_MEMBER(mSolidHandle, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mSprite, kPropertyMode_Local),
    ENTITY_MEMBER(mSpriteIndex, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mRender, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mExpires, kPropertyMode_Local),
    ENTITY_MEMBER(mRenderOffset, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mOrigin, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mBoundCircle1, kPropertyMode_Local),
    ENTITY_MEMBER(mBoundCircle2, kPropertyMode_Local),
    ENTITY_MEMBER(mBoundBoxLines, kPropertyMode_Local),
    ENTITY_MEMBER(mShowBounds, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mGravMult, kPropertyMode_Local),
    ENTITY_MEMBER(mFricMult, kPropertyMode_Local),
});

namespace {

constexpr float kPi = 3.14159265f;
// Changes of position and of velocity below this are none.
constexpr float kMoveEpsilon = 0.001f;
// A heading velocity this close to the resting value turns nothing.
constexpr float kAngleVelRest = 0.0001f;
// A solid turns only by an angle of at least this.
constexpr float kTurnEpsilon = 0.0001f;
// Added to each penetration depth so that a push ends with a small gap; at exact contact, rounding
// could report the same collision again.
constexpr float kPushMargin = 0.001f;
// The most of its radius one push or one frame moves an actor.
constexpr float kMaxStepPerRadius = 0.5f;
constexpr uint32_t kTraceMask_SkinActors = 0x100000;
constexpr uint32_t kTraceMask_SolidActors = 0x200000;
// Makes TraceRay test a skin actor's bound box instead of its skin. It has an effect only together
// with kTraceMask_SkinActors.
constexpr uint32_t kTraceMask_SkinBoxes = 0x1000000;
// The collision box is grown past its reach by this and this much per unit of its coordinates,
// so that rounding in the exact tests never reaches beyond it.
constexpr float kBoundsMargin = 1.0f;
constexpr float kBoundsMarginPerUnit = 1e-4f;

// Stands in for bounds that are unknown or not finite: a box test then never rules the actor out,
// and the exact test decides.
BBox WholeSpace()
{
    const float inf = std::numeric_limits<float>::infinity();
    return BBox{{-inf, -inf, -inf}, {inf, inf, inf}};
}

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The horizontal unit vector from `from` to `to`; zero when they coincide horizontally.
Vector3 HorizontalUnit(const Vector3& from, const Vector3& to)
{
    // Height is left out, so a push along this vector neither lifts nor lowers an actor.
    Vector3 h{to.x - from.x, 0.0f, to.z - from.z};
    h.Normalize();
    return h;
}

// value + change, not past target in the direction of the change.
float AddToward(float value, float change, float target)
{
    // From 4, a change of 2 toward 5 gives 5, not 6. A change of 0 leaves the value alone,
    // whatever the target is.
    const float sum = value + change;
    if ((change > 0.0f && sum > target) || (change < 0.0f && sum < target))
        return target;
    return sum;
}

}  // namespace

actor::actor()
{
    mRotationAxis.Set(0.0f, 1.0f, 0.0f);
    mMass.Set(1.0f);
    mMoveAxes.Set(1.0f, 1.0f, 1.0f);
    mGravMult.Set(1.0f);
    mFricMult.Set(1.0f);
    // 0 is a valid skin index, so an empty slot has to be marked with kNoSkin.
    for (ShortProperty& index : mSkinIndex)
        index.Set(static_cast<int16_t>(kNoSkin));
}

actor::~actor() = default;

bool actor::IsMassless() const
{
    return std::fabs(mMass.Get()) < kMasslessMass;
}

int actor::SpriteIndexOf(const char* name)
{
    if (!gGameApp)
        return 0;
    auto* table = static_cast<SpriteDataTable*>(
        gGameApp->mDataTables.Get(SpriteDataTable::kClassName, "sprites.dat"));
    // With no game, no table or no such name the answer is 0, the same as for the first sprite.
    int index = 0;
    if (!table || !table->FindByName(name, &index))
        return 0;
    return index;
}

// The order matters: the form is chosen first because later steps test mRender, and the ground is
// looked up only after the position is final.
void actor::Spawn(int solidId, int, ParamList& params)
{
    if (solidId) {
        mSolid.SetHandle(static_cast<uint32_t>(solidId));
        Vector3 at;
        mSolid.GetPosition(&at);
        mPos = at;
        mOrigin = at;
    }

    const char* skin = params.GetString("Skin");
    const char* sprite = params.GetString("Sprite");
    // A skin wins over a sprite, and a sprite over the solid. mSolidHandle is set only when the
    // solid itself is the visible form.
    if (skin[0]) {
        mRender = kRender_Skin;
        SetSkin(0, skin);
    } else if (sprite[0]) {
        mRender = kRender_Sprite;
        // Stored one higher so that 0 can mean no sprite: table index 2 is kept as 3, and
        // UpdateSceneObjects takes the 1 off again.
        mSpriteIndex = static_cast<int16_t>(SpriteIndexOf(sprite) + 1);
    } else if (solidId) {
        mRender = kRender_Solid;
        mSolidHandle = static_cast<int16_t>(solidId);
    }

    mPosVel = params.GetVector("PosVel");
    mAngle = params.GetAngle("Angle");
    mAngleVel = params.GetAngle("AngleVel");
    mMass = params.GetFloat("Mass");

    int found = 0;
    // A single BoundHeight sets both heights and overrides BoundHeightA and BoundHeightB.
    const float height = params.GetFloat("BoundHeight", &found);
    mBoundHeightA = found ? height : params.GetFloat("BoundHeightA");
    mBoundHeightB = found ? height : params.GetFloat("BoundHeightB");
    mBoundBoxHeight = params.GetFloat("BoundBoxHeight");
    mBoundRadius = params.GetFloat("BoundRadius");

    const int collideWorld = params.GetInt("CollideWorld", &found);
    // A missing flag counts as 1, so `found` has to be checked; the plain value could not tell a
    // missing parameter from an explicit 0.
    mCollideWorld = static_cast<uint8_t>(found ? collideWorld : 1);
    const int collideActors = params.GetInt("CollideActors", &found);
    mCollideActors = static_cast<uint8_t>(found ? collideActors : 1);

    mExpires = params.GetFloat("Expires");
    mRenderOffset = params.GetVector("RenderOffset");
    const int visible = params.GetInt("Visible", &found);
    mVisible = static_cast<uint8_t>(found ? visible : 1);
    const Vector3 moveAxes = params.GetVector("MoveAxes", &found);
    if (found)
        mMoveAxes = moveAxes;
    Vector3 axis = params.GetVector("RotationAxis", &found);
    if (found) {
        axis.Normalize();
        mRotationAxis = axis;
    }

    const Vector3 origin = params.GetVector("Origin", &found);
    // For a solid, Origin is the pivot it turns about and its position stays. For a skin or sprite
    // it is the place to stand, and the pivot goes back to zero.
    if (found) {
        mOrigin = origin;
        if (mRender != kRender_Solid) {
            mPos = origin;
            mOrigin.Set(0.0f, 0.0f, 0.0f);
        }
    } else if (mRender == kRender_Skin) {
        mOrigin.Set(0.0f, 0.0f, 0.0f);
    }

    int found2 = 0;
    int found3 = 0;
    const Vector3 origin2 = params.GetVector("Origin2", &found2);
    const Vector3 origin3 = params.GetVector("Origin3", &found3);
    // Two points given together override Angle: the actor faces from Origin2 toward Origin3, with
    // a quarter turn taken off the heading.
    if (mRender == kRender_Skin && found2 && found3) {
        Vector3 facing;
        origin3.Sub(facing, origin2);
        facing.Normalize();
        mAngle = VecHeadingAngle(facing) - kPi * 0.5f;
    }

    // A solid without a radius gets half its height for all four measures, so one 128 units tall
    // gets 64. If the radius stays 0, Update cannot move the actor, because its step limit is a
    // share of the radius.
    if (solidId && std::fabs(mBoundRadius.Get()) < kMoveEpsilon) {
        Vector3 lower;
        Vector3 upper;
        if (!mSolid.GetBounds(&lower, &upper))
            lower = upper = Vector3{};
        const float half = (upper.y - lower.y) * 0.5f;
        mBoundRadius = half;
        mBoundHeightA = half;
        mBoundHeightB = half;
        mBoundBoxHeight = half;
    }

    const float restHeight = params.GetFloat("HeightOffGround", &found);
    // With HeightOffGround given, the actor is set that far above the ground. Without it, the
    // present height over the ground becomes the height to keep; with no ground found that is 0,
    // which turns ground following off.
    const float ground = GroundHeight(mPos.Get(), kGroundReach);
    if (found) {
        mHeightOffGround = restHeight;
        if (ground < kTraceNoHit)
            mPos.Set(mPos.Get().x, ground + restHeight, mPos.Get().z);
    } else {
        mHeightOffGround = ground < kTraceNoHit ? mPos.Get().y - ground : 0.0f;
    }

    if (mRender == kRender_Solid)
        PlaceSolid();
    // Set apart from mPos on purpose, so that the two differ until BeginFrame or
    // UpdateSceneObjects makes them equal.
    mLastPos = Plus(mPos.Get(), Vector3{1.0f, 1.0f, 1.0f});
}

void actor::Update(float dt)
{
    const Vector3 axes = mMoveAxes.Get();
    if (!VectorProperty::NearlyEqual(mPosVel.Get(), Vector3{}, kMoveEpsilon)) {
        // Distance is v * dt + a * dt * dt / 2 with the velocity from before this frame, so the
        // velocity is updated further down. A velocity of 100, an acceleration of 20 and a dt of
        // 0.1 give 10 + 0.1 = 10.1.
        Vector3 step = Plus(Scaled(Times(mPosVel.Get(), axes), dt),
                            Scaled(Times(mPosAccel.Get(), axes), 0.5f * dt * dt));
        // With a radius of 16 the limit is 8, so a step of 10.1 is shortened to 8 in the same
        // direction. This keeps a fast actor from jumping past things between two collision tests.
        const float limit = kMaxStepPerRadius * mBoundRadius.Get();
        const float length = step.Length();
        if (length > limit)
            step = length > 0.0f ? Scaled(step, limit / length) : Vector3{};
        SetPosition(Plus(mPos.Get(), step));
    }
    if (std::fabs(mAngleVel.Get() - kAngleVelRest) >= kMoveEpsilon)
        SetHeading(mAngle.Get() + mAngleVel.Get() * dt + 0.5f * mAngleAccel.Get() * dt * dt);

    // SetPosition above may just have set or cleared this through FollowGround. While the actor
    // falls, gravity replaces both the approach to the target velocities and friction.
    if (mFalling.Get()) {
        Physics::ApplyGravity(*this, dt, mGravMult.Get());
        return;
    }
    mPosVel.AddToward(Scaled(mPosAccel.Get(), dt), mPosTargetVel.Get());
    mAngleVel = AddToward(mAngleVel.Get(), mAngleAccel.Get() * dt, mAngleTargetVel.Get());
    Physics::ApplyFriction(*this, dt, mFricMult.Get());
}

void actor::BeginFrame()
{
    mLastPos = mPos.Get();
    mLastAngle = mAngle.Get();
}

void actor::Trigger()
{
    DebugTrace("Triggered");
}

void actor::SetPosition(const Vector3& position)
{
    // NaN and infinity are refused here, before they can spread into collision and placement.
    // Moves below the epsilon are dropped and do not add up over several calls.
    if (!IsFinite(position) || VectorProperty::NearlyEqual(position, mPos.Get(), kMoveEpsilon))
        return;
    mPos = position;
    // A height of 0 means the actor does not follow the ground. The solid is placed afterwards
    // because FollowGround may still change the height.
    if (std::fabs(mHeightOffGround.Get()) >= kMoveEpsilon)
        FollowGround();
    if (mRender == kRender_Solid)
        PlaceSolid();
}

void actor::FollowGround()
{
    // Cleared first, so an actor with no ground within reach does not count as falling.
    mFalling = 0;
    const float ground = GroundHeight(mPos.Get(), kGroundReach);
    if (ground >= kTraceNoHit)
        return;
    const float rest = mHeightOffGround.Get();
    const Vector3 at = mPos.Get();
    // The rise needed to stand at the rest height; negative when the actor is too high.
    const float diff = ground + rest - at.y;
    if (std::fabs(diff) < kMoveEpsilon)
        return;
    // With ground at 0 and a rest height of 40, an actor at 30 is lifted to 40 and loses its
    // vertical velocity. At 50 it is 10 too high and is set down to 40, but at 70 the gap of 30
    // exceeds half the rest height and it starts to fall. mPos is written directly because
    // SetPosition would call back into this method.
    if (diff >= 0.0f) {
        mPos.Set(at.x, at.y + diff, at.z);
        const Vector3 velocity = mPosVel.Get();
        mPosVel.Set(velocity.x, 0.0f, velocity.z);
    } else if (diff <= -0.5f * rest) {
        mFalling = 1;
    } else {
        mPos.Set(at.x, at.y + diff, at.z);
    }
}

void actor::SetHeading(float angle)
{
    // A bad angle is dropped and the old heading kept. Unlike SetPosition there is no smallest
    // change, so slow turns add up.
    if (!std::isfinite(angle))
        return;
    mAngle = WrapTwoTurns(angle);
    if (mRender == kRender_Solid)
        PlaceSolid();
}

void actor::PlaceSolid()
{
    // Angles next to zero are passed as exactly zero, so rounding does not leave the solid
    // slightly turned.
    const float angle = std::fabs(mAngle.Get()) < kTurnEpsilon ? 0.0f : mAngle.Get();
    mSolid.Place(Plus(mPos.Get(), mRenderOffset.Get()), mOrigin.Get(), mRotationAxis.Get(), angle);
}

float actor::GroundHeight(const Vector3& position, float reach)
{
    const Vector3 end{position.x, position.y - reach, position.z};
    const TraceResult hit = WorldTrace(position, end, this, kTraceMask_World | kGroundFilter, 0);
    // A hit on an entity does not count as ground. Callers must compare the result with
    // kTraceNoHit before using it as a height.
    if (hit.mDistance >= kTraceNoHit || hit.mHitEntity)
        return kTraceNoHit;
    return hit.mPoint.y;
}

float actor::CeilingHeight(const Vector3& position, float reach)
{
    const Vector3 end{position.x, position.y + reach, position.z};
    const TraceResult hit = WorldTrace(position, end, this, kTraceMask_World | kCeilingFilter, 0);
    if (hit.mDistance >= kTraceNoHit || hit.mHitEntity)
        return kTraceNoHit;
    // The result stays one unit below the surface that was hit.
    return hit.mPoint.y - 1.0f;
}

int actor::TestWorldCollision(float* sqDist, Vector3* contact)
{
    return CollisionWorldSweep(mPos.Get(), mBoundRadius.Get(), mBoundHeightA.Get(), mBoundHeightB.Get(), sqDist,
                               contact);
}

int actor::TestCollision(actor* mover, float* sqDist, Vector3* contact)
{
    const float rThis = GetRadiusFor(mover);
    const float rMover = mover->GetRadiusFor(this);
    const bool thisSolid = mRender == kRender_Solid;
    const bool moverSolid = mover->mRender == kRender_Solid;
    // If just one of the two is a solid, the other is tested against it as a sphere. Between two
    // solids, the one with a positive radius acts as the sphere, and this actor does so when both
    // have one. ContactGeometry repeats these conditions and has to be changed together with them.
    if (thisSolid && (!moverSolid || (rThis <= 0.0f && rMover > 0.0f)))
        return mSolid.SphereTest(mover->mPos.Get(), rMover, sqDist, contact);
    if (moverSolid && (!thisSolid || rThis > 0.0f))
        return mover->mSolid.SphereTest(mPos.Get(), rThis, sqDist, contact);

    const Vector3& m = mover->mPos.Get();
    const Vector3& t = mPos.Get();
    // The centres may differ in height by at most the sum of this actor's two heights.
    // GetCollisionBounds builds its box from the same sum.
    if (std::fabs(m.y - t.y) > mBoundHeightA.Get() + mBoundHeightB.Get())
        return 0;
    const float reach = rMover + rThis;
    const float sq = HorizontalSquared(m, t);
    // Written as a negation so that NaN counts as a miss; exact touching is a miss too. Two radii
    // of 16 at a distance of 30 collide, since 900 is less than 32 * 32 = 1024.
    if (!(sq < reach * reach))
        return 0;
    *sqDist = sq;
    *contact = Plus(m, Scaled(HorizontalUnit(m, t), rMover));
    return 1;
}

void actor::ContactGeometry(actor* other, float sqDist, const Vector3& contact, Vector3* c1,
                            Vector3* c2, float* depth)
{
    const float rA = GetRadiusFor(other);
    const float rB = other->GetRadiusFor(this);
    const bool aSolid = mRender == kRender_Solid;
    const bool bSolid = other->mRender == kRender_Solid;
    const float distance = std::sqrt(sqDist);
    // The cases must match those of TestCollision, because sqDist runs to the contact on a solid
    // in the first two and between the two centres in the last. A radius of 16 with the contact 12
    // away gives a depth of 4.001; two radii of 16 at a distance of 30 give 2.001.
    if (aSolid && (!bSolid || (rA <= 0.0f && rB > 0.0f))) {
        *c1 = contact;
        *c2 = other->mPos.Get();
        *depth = rB - distance + kPushMargin;
    } else if (bSolid && (!aSolid || rA > 0.0f)) {
        *c1 = mPos.Get();
        *c2 = contact;
        *depth = rA - distance + kPushMargin;
    } else {
        *c1 = mPos.Get();
        *c2 = other->mPos.Get();
        *depth = rA + rB - distance + kPushMargin;
    }
}

void actor::PushOutOf(actor* mover, float sqDist, const Vector3& contact)
{
    Vector3 c1;
    Vector3 c2;
    float depth = 0.0f;
    ContactGeometry(mover, sqDist, contact, &c1, &c2, &depth);
    float shareA = 0.0f;
    float shareB = 0.0f;
    // Splits the depth between the two by mass, so the pair separates without one actor taking the
    // whole push unless its share says so.
    CollisionMassShares(this, mover, &shareA, &shareB);
    // Each push is limited to half the actor's own radius, so a deep overlap takes several passes
    // to clear. An actor of radius 0 is not moved at all.
    const float pushA = std::min(shareA * depth, 0.5f * GetRadiusFor(mover));
    const float pushB = std::min(shareB * depth, 0.5f * mover->GetRadiusFor(this));
    // Points from the other actor's side to this one, so this actor moves along it and the mover
    // against it. If both points coincide horizontally it is zero and neither moves.
    const Vector3 n = HorizontalUnit(c2, c1);
    // A zero in mMoveAxes locks that axis against pushes, just as it does against velocity in
    // Update.
    SetPosition(Plus(mPos.Get(), Times(Scaled(n, pushA), mMoveAxes.Get())));
    mover->SetPosition(Plus(mover->mPos.Get(), Times(Scaled(n, -pushB), mover->mMoveAxes.Get())));
}

void actor::ResolveCollision(actor* other)
{
    if (IsImmovable())
        return;
    float sqDist = kTraceNoHit;
    // The contact is tested afresh instead of being passed in, as earlier pushes may already have
    // separated the two.
    Vector3 contact;
    if (!TestCollision(other, &sqDist, &contact))
        return;
    Vector3 c1;
    Vector3 c2;
    float depth = 0.0f;
    ContactGeometry(other, sqDist, contact, &c1, &c2, &depth);
    // Here this actor takes the whole depth and the other one stays, still within the limit of
    // half a radius.
    depth = std::min(depth, 0.5f * GetRadiusFor(other));
    const Vector3 n = HorizontalUnit(c2, c1);
    SetPosition(Plus(mPos.Get(), Times(Scaled(n, depth), mMoveAxes.Get())));
}

void actor::PushBy(float sqDist, const Vector3&, const Vector3& normal)
{
    // sqDist is the squared distance from the centre to the contact: with a radius of 16 and a
    // distance of 12, the actor moves 4.001 along the normal.
    const float depth = mBoundRadius.Get() - std::sqrt(sqDist) + kPushMargin;
    SetPosition(Plus(mPos.Get(), Times(Scaled(normal, depth), mMoveAxes.Get())));
}

int actor::TestPoint(const Vector3& position, float radius, float up, float down, float* sqDist,
                     Vector3* contact)
{
    if (mRender == kRender_Solid)
        return mSolid.FloorTest(position, radius, up, down, sqDist, contact);
    const Vector3& p = mPos.Get();
    // Compares two height spans, from `down` below to `up` above the position and from
    // mBoundHeightB below to mBoundHeightA above the actor. Spans that just touch still count as
    // overlapping.
    if (position.y - down > p.y + mBoundHeightA.Get() || position.y + up < p.y - mBoundHeightB.Get())
        return 0;
    const float reach = mBoundRadius.Get() + radius;
    // The contact written below lies on the edge of the queried circle toward the actor, not on
    // the actor's own surface.
    const float sq = HorizontalSquared(position, p);
    if (!(sq < reach * reach))
        return 0;
    *sqDist = sq;
    *contact = Plus(position, Scaled(HorizontalUnit(position, p), radius));
    return 1;
}

Vector3 actor::NearestSurfacePoint(const Vector3& position, float radius, float sqDist,
                                   const Vector3& contact)
{
    const bool solid = mRender == kRender_Solid;
    // For a solid the distance already runs to its surface, so only the queried radius counts.
    // With two radii of 16 at a distance of 30 the depth is 2.001, and the returned point lies
    // 32.001 from the actor's axis.
    const float depth = (solid ? radius : mBoundRadius.Get() + radius) - std::sqrt(sqDist) + kPushMargin;
    const Vector3 n = HorizontalUnit(position, solid ? contact : mPos.Get());
    return Plus(position, Scaled(n, -depth));
}

void actor::OnTouch(actor*) {}

void actor::OnTouchWorld() {}

void actor::OnShot(TraceResult* hit, BulletRay* bullet)
{
    DebugTrace("Shot");
    // Only the solid form takes a decal, and both pointers may be null.
    if (mRender == kRender_Solid && bullet && hit)
        bullet->AddDecal(hit);
}

float actor::GetRadiusFor(actor*)
{
    return mBoundRadius.Get();
}

float actor::GetCollisionReach()
{
    // GetCollisionBounds grows its box by this, so it must not be smaller than a radius
    // GetRadiusFor can return. The absolute value keeps a negative radius from shrinking the box.
    return std::fabs(mBoundRadius.Get());
}

void actor::GetCollisionBounds(BBox* box)
{
    const Vector3& p = mPos.Get();
    const float heights = mBoundHeightA.Get() + mBoundHeightB.Get();
    // Below 0 no height passes the cylinder test; NaN lets every height pass.
    const float height = heights < 0.0f ? 0.0f : heights;
    // Starts as a vertical line through the actor; the radius is added to all sides at the end.
    box->min.Set(p.x, p.y - height, p.z);
    box->max.Set(p.x, p.y + height, p.z);
    // Sphere tests hit the solid's own shape, which may reach far beyond the actor's heights, so
    // its placed bounds are included.
    if (mRender == kRender_Solid && mSolid.GetSolid()) {
        const BBox* placed = mSolid.GetPlacedBounds();
        if (!placed) {
            *box = WholeSpace();
            return;
        }
        box->Extend(placed->min);
        box->Extend(placed->max);
    }
    const float corners[] = {box->min.x, box->min.y, box->min.z, box->max.x, box->max.y, box->max.z};
    float extent = 0.0f;
    for (float c : corners) {
        // Checked before std::max, whose comparison could let a NaN pass unnoticed.
        if (!std::isfinite(c)) {
            *box = WholeSpace();
            return;
        }
        extent = std::max(extent, std::fabs(c));
    }
    // With a reach of 50 and a largest coordinate of 10000 the box grows by 50 + 1 + 1 = 52 on
    // each side.
    const float grow = GetCollisionReach() + kBoundsMargin + extent * kBoundsMarginPerUnit;
    if (!std::isfinite(grow)) {
        *box = WholeSpace();
        return;
    }
    box->min.Set(box->min.x - grow, box->min.y - grow, box->min.z - grow);
    box->max.Set(box->max.x + grow, box->max.y + grow, box->max.z + grow);
}

void actor::GetBoundBox(BBox* box)
{
    const Vector3& p = mPos.Get();
    const float r = mBoundRadius.Get();
    // This box has its own height, separate from the two heights the collision tests use. It
    // serves skin box traces and the display of bounds.
    const float h = mBoundBoxHeight.Get();
    box->min.Set(p.x - r, p.y - h, p.z - r);
    box->max.Set(p.x + r, p.y + h, p.z + r);
}

void actor::TraceRay(const Vector3& start, const Vector3& end, uint32_t mask, TraceResult& result,
                     uint32_t)
{
    if (!mCollideActors.Get())
        return;
    // `result` may already hold a nearer hit from something else, so this actor is entered as the
    // hit entity only if the distance really dropped.
    const float before = result.mDistance;
    if (mRender == kRender_Solid && (mask & kTraceMask_SolidActors)) {
        mSolid.TraceSegment(start, end, mask & kTraceMask_ContentBits, result);
    } else if (mRender == kRender_Skin && (mask & kTraceMask_SkinActors)) {
        if (mask & kTraceMask_SkinBoxes) {
            BBox box;
            GetBoundBox(&box);
            Vector3 hit;
            if (SegmentBoxHit(start, end, box, &hit))
                result.TakeNearer(start, hit);
        } else {
            mSkins[0].TraceRay(start, end, mask, result);
        }
    } else {
        return;
    }
    if (result.mDistance < before)
        result.mHitEntity = this;
}

int actor::TraceBoundingSphere(const Vector3& start, const Vector3& end, uint32_t mask, uint32_t,
                               float* entry, float* exit)
{
    // RenderBoundingSphere does not look at mCollideActors, so it also answers for actors that
    // rays for collision ignore.
    return mCollideActors.Get() ? RenderBoundingSphere(start, end, mask, entry, exit) : 0;
}

int actor::RenderBoundingSphere(const Vector3& start, const Vector3& end, uint32_t mask, float* entry,
                                float* exit)
{
    BBox box;
    if (mRender == kRender_Solid && (mask & kTraceMask_SolidActors)) {
        if (!mSolid.GetBounds(&box.min, &box.max))
            return 0;
    } else if (!(mRender == kRender_Skin && (mask & kTraceMask_SkinActors) && mSkins[0].GetBounds(&box)))
        return 0;
    // The sphere passes through the corners of the box. Half extents of 3, 4 and 0 give a squared
    // radius of 25, which is passed on without taking the root.
    const Vector3 centre = Scaled(Plus(box.min, box.max), 0.5f);
    Vector3 toCorner;
    box.max.Sub(toCorner, centre);
    return SegmentSphereHit(start, end, centre, toCorner.LengthSquared(), entry, exit) ? 1 : 0;
}

// The returned mask names the forms the box covers; with 0 there is nothing to trace and the box
// must not be used. It goes by the skin and solid that are set, not by mRender, so it can cover a
// form that is not shown.
uint32_t actor::GetTraceBounds(BBox* box)
{
    BBox skin;
    const bool hasSkin = SkinTraceBounds(&skin);
    if (!SolidTraceBounds(box)) {
        *box = skin;
        return hasSkin ? kTraceMask_SkinActors : 0;
    }
    if (!hasSkin)
        return kTraceMask_SolidActors;
    box->Extend(skin.min);
    box->Extend(skin.max);
    return kTraceMask_SolidActors | kTraceMask_SkinActors;
}

bool actor::SolidTraceBounds(BBox* box)
{
    if (!mSolid.GetSolid())
        return false;
    BBox bounds;
    // Until the solid is loaded its size is unknown, so it must not be ruled out by its box.
    if (!mSolid.IsLoaded() || !mSolid.GetBounds(&bounds.min, &bounds.max))
        bounds = WholeSpace();
    SphereTraceBounds(bounds, box);
    return true;
}

bool actor::SkinTraceBounds(BBox* box)
{
    if (!mSkins[0].GetSkin())
        return false;
    BBox bounds;
    // As with a solid, a skin not yet loaded counts as being everywhere.
    if (!mSkins[0].IsLoaded() || !mSkins[0].GetBounds(&bounds))
        bounds = WholeSpace();
    SphereTraceBounds(bounds, box);
    return true;
}

void actor::SphereTraceBounds(const BBox& bounds, BBox* box)
{
    // The box is taken around the enclosing sphere, not around `bounds` itself, because
    // RenderBoundingSphere tests that larger sphere.
    const Vector3 centre = Scaled(Plus(bounds.min, bounds.max), 0.5f);
    Vector3 toCorner;
    bounds.max.Sub(toCorner, centre);
    SphereTraceBounds(centre, std::sqrt(toCorner.LengthSquared()), box);
}

void actor::SphereTraceBounds(const Vector3& centre, float radius, BBox* box)
{
    const float r = std::fabs(radius);
    const float extent = std::max({std::fabs(centre.x), std::fabs(centre.y), std::fabs(centre.z)});
    // A radius of 100 around a centre whose largest coordinate is 900 gives 100 + 1 + 0.1 = 101.1.
    const float grow = r + kBoundsMargin + (extent + r) * kBoundsMarginPerUnit;
    if (!IsFinite(centre) || !std::isfinite(grow)) {
        *box = WholeSpace();
        return;
    }
    box->min.Set(centre.x - grow, centre.y - grow, centre.z - grow);
    box->max.Set(centre.x + grow, centre.y + grow, centre.z + grow);
}

void actor::SetSkin(int slot, const char* name)
{
    // A bad slot is fatal here, while LinkSkin just ignores it.
    if (slot < 0 || slot >= kSkinSlots)
        Fatal("Invalid skin index %d", slot);
    if (!mSkins[slot].SetSkin(name, GetMagic()))
        DebugTrace("skin %s not found", name);
    // The index is copied to the property sent to the client, with any negative value turned into
    // kNoSkin, the value other methods test for.
    const int index = mSkins[slot].GetSkinIndex();
    mSkinIndex[slot] = static_cast<int16_t>(index < 0 ? kNoSkin : index);
}

void actor::LinkSkin(int slot, int link)
{
    if (slot < 0 || slot >= kSkinSlots)
        return;
    // Only a nonzero link needs a skin in the slot; a link of 0 can be set at any time to undo
    // one.
    if (link && GetSkinIndex(slot) == kNoSkin) {
        DebugTrace("Skin %d has not been set -- cannot link to it.", slot);
        return;
    }
    mSkinLink[slot] = static_cast<int16_t>(link);
}

void actor::CreateSceneObjects()
{
    // The property holds 16 signed bits, so a handle of 40000 is kept as -25536. The unsigned cast
    // brings back 40000, where a direct widening would give a wrong handle.
    mSolid.SetHandle(static_cast<uint16_t>(mSolidHandle.Get()));
    if (mRender == kRender_Skin) {
        // The skin instances have to be built before they can be refreshed.
        UpdateSkins();
        for (int slot = 0; slot < kSkinSlots; ++slot)
            if (GetSkinIndex(slot) != kNoSkin)
                mSkins[slot].Refresh();
    }
    mLastPos = Plus(mPos.Get(), Vector3{1.0f, 1.0f, 1.0f});
}

void actor::UpdateSceneObjects(float)
{
    mLastPos = mPos.Get();
    switch (mRender.Get()) {
    case kRender_Skin:
        UpdateSkins();
        break;
    case kRender_Solid:
        PlaceSolid();
        break;
    case kRender_Sprite:
        // 0 means no sprite, so it must be ruled out before the 1 is taken off.
        if (mSpriteIndex.Get()) {
            mSprite.SetSprite(mSpriteIndex.Get() - 1);
            mSprite.SetPosition(mPos.Get());
        }
        break;
    default:
        break;
    }
}

void actor::UpdateSkins()
{
    // A slot that cannot be built is only reported, and the others carry on.
    for (int slot = 0; slot < kSkinSlots; ++slot)
        if (GetSkinIndex(slot) != kNoSkin && !mSkins[slot].CreateInstances(GetSkinIndex(slot), GetMagic()))
            DebugTrace("skin slot %d could not be built", slot);
    // Slot 0 is the body and has to be placed before the loop below, which attaches the other
    // skins to its grips.
    mSkins[0].PlaceAboutAxis(Plus(mPos.Get(), mRenderOffset.Get()), mOrigin.Get(),
                             mRotationAxis.Get(), mAngle.Get());
    for (int slot = 1; slot < kSkinSlots; ++slot) {
        // The link is used only as a yes or no; the grip follows from the slot number, so slot 2
        // hangs on "grip2".
        if (!mSkinLink[slot].Get() || GetSkinIndex(slot) == kNoSkin)
            continue;
        char grip[16];
        std::snprintf(grip, sizeof grip, "grip%d", slot);
        mSkins[slot].AttachToGrip(mSkins[0], grip);
    }
}

int actor::GetRenderObjects(RenderObject** out, int capacity)
{
    // An invisible actor shows nothing, not even its bounds.
    if (!mVisible.Get())
        return 0;
    int count = 0;
    if (mShowBounds.Get()) {
        const Vector3& p = mPos.Get();
        BBox box;
        GetBoundBox(&box);
        Lines3DProperty* sets[] = {&mBoundCircle1, &mBoundCircle2, &mBoundBoxLines};
        // The circles mark the heights used for collision, while the box shows the separate bound
        // box height.
        mBoundCircle1.SetCircle(kBoundsColour, mBoundRadius.Get(), Vector3{p.x, p.y + mBoundHeightA.Get(), p.z});
        mBoundCircle2.SetCircle(kBoundsColour, mBoundRadius.Get(), Vector3{p.x, p.y - mBoundHeightB.Get(), p.z});
        mBoundBoxLines.SetBox(kBoundsColour, box);
        // Each set writes behind what is already in `out`, and the remaining capacity shrinks to
        // match.
        for (Lines3DProperty* lines : sets)
            if (count < capacity)
                count += lines->GetRenderObjects(out + count, capacity - count);
    }
    switch (mRender.Get()) {
    case kRender_Skin:
        // Slots above 0 are drawn only when linked, since UpdateSkins gives an unlinked one no
        // place.
        for (int slot = 0; slot < kSkinSlots && count < capacity; ++slot)
            if ((slot == 0 || mSkinLink[slot].Get()) && GetSkinIndex(slot) != kNoSkin)
                count += mSkins[slot].GetRenderObject(out + count, capacity - count);
        break;
    case kRender_Solid:
        if (count < capacity)
            count += mSolid.GetSceneObject(out + count, capacity - count);
        break;
    case kRender_Sprite:
        if (count < capacity)
            count += mSprite.GetRenderSprite(out + count, capacity - count);
        break;
    default:
        break;
    }
    return count;
}

// Null gives null, and so does an entity of another kind, so callers need to test only the result.
actor* AsActor(GameEntity* entity)
{
    // Every class of the actor chain derives from actor, so the chain test makes the cast sound.
    return entity && entity->IsKindOfId(actor::kClassId) ? static_cast<actor*>(entity) : nullptr;
}
