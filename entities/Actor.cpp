#include "entities/Actor.h"

#include <cmath>

#include "game/GameServices.h"
#include "game/WorldTrace.h"

EntityClass actor::kClass = EntityClass::Of<actor, GameEntity>(kClassName, kClassId);

actor::actor()
{
    kClass.Publish(this, {{mPos, "mPos", kPropertyMode_ServerToClient},
                          {mLastPos, "mLastPos", kPropertyMode_Local},
                          {mPosVel, "mPosVel", kPropertyMode_Local},
                          {mAngle, "mAngle", kPropertyMode_ServerToClient},
                          {mLastAngle, "mLastAngle", kPropertyMode_Local},
                          {mMass, "mMass", kPropertyMode_Local},
                          {mBoundHeightA, "mBoundHeightA", kPropertyMode_ServerToClient, 1},
                          {mBoundHeightB, "mBoundHeightB", kPropertyMode_ServerToClient, 1},
                          {mBoundBoxHeight, "mBoundBoxHeight", kPropertyMode_ServerToClient, 1},
                          {mBoundRadius, "mBoundRadius", kPropertyMode_ServerToClient, 1},
                          {mCollideWorld, "mCollideWorld", kPropertyMode_ServerToClient, 1},
                          {mCollideActors, "mCollideActors", kPropertyMode_ServerToClient, 1},
                          {mHeightOffGround, "mHeightOffGround", kPropertyMode_ServerToClient, 1},
                          {mMoveAxes, "mMoveAxes", kPropertyMode_Local},
                          {mVisible, "mVisible", kPropertyMode_ServerToClient, 1},
                          {mRender, "mRender", kPropertyMode_ServerToClient, 1}});
    mMass = 1.0f;
    mMoveAxes.Set(1.0f, 1.0f, 1.0f);
}

void actor::BeginFrame()
{
    mLastPos = mPos.Get();
    mLastAngle = mAngle.Get();
}

bool actor::IsMassless() const
{
    return std::fabs(mMass.Get()) < kMasslessMass;
}

void actor::SetPosition(const Vector3& position) { mPos = position; }
void actor::SetHeading(float angle) { mAngle = angle; }
int actor::TestCollision(actor*, float*, Vector3*) { return 0; }

int actor::TestWorldCollision(float* sqDist, Vector3* contact)
{
    return WorldCollideSweep(mPos.Get(), mBoundRadius.Get(), mBoundHeightA.Get(), mBoundHeightB.Get(),
                             sqDist, contact);
}

void actor::PushOutOf(actor*, float, const Vector3&) {}
void actor::ResolveCollision(actor*) {}
void actor::PushBy(float, const Vector3&, const Vector3&) {}
int actor::TestPoint(const Vector3&, float, float, float, float*, Vector3*) { return 0; }

Vector3 actor::NearestSurfacePoint(const Vector3& position, float, float, const Vector3&)
{
    return position;
}

void actor::OnTouch(actor*) {}
void actor::OnTouchWorld() {}
float actor::GroundHeight(const Vector3&, float) { return kTraceNoHit; }
float actor::CeilingHeight(const Vector3&, float) { return kTraceNoHit; }
void actor::OnShot(TraceResult*, GameEntity*) {}
float actor::GetRadiusFor(actor*) { return mBoundRadius.Get(); }

void actor::GetBoundBox(BBox* box)
{
    const Vector3& p = mPos.Get();
    const float r = mBoundRadius.Get();
    const float h = mBoundBoxHeight.Get();
    box->min.Set(p.x - r, p.y - h, p.z - r);
    box->max.Set(p.x + r, p.y + h, p.z + r);
}

void actor::UpdateSkins() {}
void actor::PlaceSolid() {}
void actor::TraceRay(const Vector3&, const Vector3&, uint32_t, TraceResult&, uint32_t) {}
int actor::TraceBoundingSphere(const Vector3&, const Vector3&, uint32_t, uint32_t, float*, float*) { return 0; }

actor* AsActor(GameEntity* entity)
{
    // Every class of the actor chain derives from actor, so the chain test makes the cast sound.
    return entity && entity->IsKindOfId(actor::kClassId) ? static_cast<actor*>(entity) : nullptr;
}
