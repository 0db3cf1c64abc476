#pragma once

#include <cstdint>

#include "engine/Geometry.h"
#include "engine/Vector3.h"
#include "objects/EntityClass.h"
#include "objects/ScalarProperty.h"
#include "objects/VectorProperty.h"

struct TraceResult;

// The base of every entity that has a place in the world: it moves, collides with the world and
// with other actors, and answers traces. The collision pass and the world traces work only
// through the operations below; derived classes override them. The movement, the map keys and the
// client-side forms are not built here yet: the operations have their final signatures and the
// least behaviour (no contact, no hit, no ground).
class actor : public GameEntity {
public:
    static constexpr uint32_t kClassId = 1000;
    static constexpr const char* kClassName = "actor";

    // Render modes.
    enum {
        kRender_None = 0,
        kRender_Skin = 1,
        kRender_Solid = 2,
        kRender_Sprite = 3,
    };
    // A mass of this or more is not moved by collisions; one within kMasslessMass of 0 is never
    // pushed apart.
    static constexpr float kImmovableMass = 100.0f;
    static constexpr float kMasslessMass = 0.001f;

    ENTITY_CLASS();
    actor();

    // mLastPos := mPos, mLastAngle := mAngle.
    void BeginFrame() override;

    // Moves the actor to `position`.
    virtual void SetPosition(const Vector3& position);
    // Sets the heading.
    virtual void SetHeading(float angle);
    // 1 when the moving actor `mover` touches this actor; the squared distance and the contact
    // point are written then.
    virtual int TestCollision(actor* mover, float* sqDist, Vector3* contact);
    // 1 when this actor's collision cylinder at mPos touches the world geometry.
    virtual int TestWorldCollision(float* sqDist, Vector3* contact);
    // Pushes this actor and `mover` apart by their mass shares.
    virtual void PushOutOf(actor* mover, float sqDist, const Vector3& contact);
    // Moves this actor alone out of `other`.
    virtual void ResolveCollision(actor* other);
    // Moves this actor out of the world along the unit `normal`.
    virtual void PushBy(float sqDist, const Vector3& contact, const Vector3& normal);
    // 1 when a query cylinder at `position` reaching `up` above and `down` below touches this actor.
    virtual int TestPoint(const Vector3& position, float radius, float up, float down, float* sqDist,
                          Vector3* contact);
    // The query position pushed out of this actor.
    virtual Vector3 NearestSurfacePoint(const Vector3& position, float radius, float sqDist,
                                        const Vector3& contact);
    // Once per recorded touch pair and per world touch, after the collision pass.
    virtual void OnTouch(actor* other);
    virtual void OnTouchWorld();
    // Height of the world surface below (above) `position` within `reach`; kTraceNoHit for none.
    virtual float GroundHeight(const Vector3& position, float reach);
    virtual float CeilingHeight(const Vector3& position, float reach);
    virtual void OnShot(TraceResult* hit, GameEntity* bullet);
    // mBoundRadius, whoever asks.
    virtual float GetRadiusFor(actor* other);
    virtual void GetBoundBox(BBox* box);
    virtual void UpdateSkins();
    virtual void PlaceSolid();
    // Narrows `result` to this actor when it is hit nearer than the result's distance.
    virtual void TraceRay(const Vector3& start, const Vector3& end, uint32_t mask, TraceResult& result,
                          uint32_t purpose);
    // 1 when the segment meets the actor's bounding sphere; `entry` (at least 0) and `exit` are
    // parameters along the segment, 0 at start and 1 at end.
    virtual int TraceBoundingSphere(const Vector3& start, const Vector3& end, uint32_t mask,
                                    uint32_t purpose, float* entry, float* exit);

    bool IsImmovable() const { return mMass.Get() >= kImmovableMass; }
    bool IsMassless() const;

    VectorProperty mPos;
    VectorProperty mLastPos;
    VectorProperty mPosVel;
    FloatProperty mAngle;
    FloatProperty mLastAngle;
    FloatProperty mMass;
    FloatProperty mBoundHeightA;
    FloatProperty mBoundHeightB;
    FloatProperty mBoundBoxHeight;
    FloatProperty mBoundRadius;
    ByteProperty mCollideWorld;
    ByteProperty mCollideActors;
    FloatProperty mHeightOffGround;
    VectorProperty mMoveAxes;
    ByteProperty mVisible;
    ByteProperty mRender;
};

// The actor of an entity of the actor class chain (class id 1000); null for any other entity.
actor* AsActor(GameEntity* entity);
