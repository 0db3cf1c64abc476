#pragma once

#include <cstdint>

#include "engine/Geometry.h"
#include "engine/Vector3.h"
#include "objects/EntityClass.h"
#include "objects/Lines3DProperty.h"
#include "objects/ScalarProperty.h"
#include "objects/SkinProperty.h"
#include "objects/SolidProperty.h"
#include "objects/SpriteProperty.h"
#include "objects/VectorProperty.h"

class BulletRay;
struct TraceResult;

// The base of every entity that has a place in the world: a position with velocity and
// acceleration, a heading about a rotation axis, a mass, a collision cylinder and box, ground
// following, and one visual form (skins, a movable solid of the scene, or a sprite). The server
// moves it (Update) and the collision pass and the world traces reach it only through the virtual
// operations below; derived classes override single ones.
class actor : public GameEntity {
public:
    static constexpr uint32_t kClassId = 1000;
    static constexpr const char* kClassName = "actor";

    // Render modes (mRender).
    enum {
        kRender_None = 0,
        kRender_Skin = 1,
        kRender_Solid = 2,
        kRender_Sprite = 3,
    };
    static constexpr int kSkinSlots = 4;
    static constexpr uint16_t kNoSkin = 0xFFFF;
    // A mass of this or more is not moved by collisions; one within kMasslessMass of 0 is never
    // pushed apart.
    static constexpr float kImmovableMass = 100.0f;
    static constexpr float kMasslessMass = 0.001f;
    // Reach of the ground search, and the surface filters of the ground and ceiling traces.
    static constexpr float kGroundReach = 5000.0f;
    static constexpr uint32_t kGroundFilter = 0x9C;
    static constexpr uint32_t kCeilingFilter = 0x88;
    static constexpr uint32_t kBoundsColour = 0xFFFFFF00;

    ENTITY_CLASS(actor, GameEntity);
    actor();
    ~actor() override;

    // Reads the map keys; the solid id is the scene's movable-solid number + 1 (0 for none), the
    // light id is not used.
    void Spawn(int solidId, int lightId, ParamList& params) override;
    // The movement step: position, heading, then gravity or acceleration and friction.
    void Update(float dt) override;
    // mLastPos := mPos, mLastAngle := mAngle.
    void BeginFrame() override;
    // Traces only.
    void Trigger() override;
    void CreateSceneObjects() override;
    void UpdateSceneObjects(float dt) override;
    // Nothing while invisible; else the debug bounds when shown, then the visual form's objects.
    int GetRenderObjects(RenderObject** out, int capacity) override;

    // Moves the actor (nothing for a change below 0.001 on every axis or a position that is not
    // finite), follows the ground when it has a rest height, and places the solid.
    virtual void SetPosition(const Vector3& position);
    // Wraps the angle into [-2 pi, 2 pi] and sets the heading; a non-finite angle is ignored.
    virtual void SetHeading(float angle);
    // 1 when the moving actor `mover` touches this actor; the squared distance and the contact
    // point are written then.
    virtual int TestCollision(actor* mover, float* sqDist, Vector3* contact);
    // 1 when this actor's collision cylinder at mPos touches the world geometry.
    virtual int TestWorldCollision(float* sqDist, Vector3* contact);
    // Pushes this actor and `mover` apart by their mass shares.
    virtual void PushOutOf(actor* mover, float sqDist, const Vector3& contact);
    // Moves this actor alone out of `other`; an immovable actor stays.
    virtual void ResolveCollision(actor* other);
    // Moves this actor out of the world along the unit `normal`.
    virtual void PushBy(float sqDist, const Vector3& contact, const Vector3& normal);
    // 1 when a query cylinder at `position` reaching `up` above and `down` below touches this actor.
    virtual int TestPoint(const Vector3& position, float radius, float up, float down, float* sqDist,
                          Vector3* contact);
    // The query position pushed out of this actor.
    virtual Vector3 NearestSurfacePoint(const Vector3& position, float radius, float sqDist,
                                        const Vector3& contact);
    // Once per recorded touch pair and per world touch, after the collision pass. Nothing here.
    virtual void OnTouch(actor* other);
    virtual void OnTouchWorld();
    // Height of the world surface below `position` within `reach`, kTraceNoHit for none; the
    // ceiling's is the surface above minus 1.
    virtual float GroundHeight(const Vector3& position, float reach);
    virtual float CeilingHeight(const Vector3& position, float reach);
    // Traces; drawn as a solid, the actor is a surface the bullet strikes (BulletRay::AddDecal):
    // decals, penetration and impact effects.
    virtual void OnShot(TraceResult* hit, BulletRay* bullet);
    // mBoundRadius, whoever asks.
    virtual float GetRadiusFor(actor* other);
    virtual void GetBoundBox(BBox* box);
    // The most any GetRadiusFor answer of this actor reaches, whoever asks (its magnitude):
    // |mBoundRadius| here. A class whose GetRadiusFor answers more overrides this too.
    virtual float GetCollisionReach();
    // A box holding all of this actor that TestCollision can touch: the cylinder at mPos (as high
    // above and below as both bound heights together) and, drawn as a solid, the placed solid's
    // bounds (the whole space while the solid is not loaded), grown by GetCollisionReach and a
    // rounding margin; a box that is not finite becomes the whole space. TestCollision of two
    // actors whose boxes are apart answers 0, either way round, and PushOutOf, ResolveCollision
    // and PushBy move no actor but this one and the one they are given: so the collision pass
    // asks TestCollision only of pairs whose boxes meet. A class whose TestCollision reaches
    // farther overrides this too.
    virtual void GetCollisionBounds(BBox* box);
    // Client: builds, places and links the skins of the slots.
    virtual void UpdateSkins();
    // Turns the solid by mAngle about mRotationAxis through mOrigin and moves it to
    // mPos + mRenderOffset.
    virtual void PlaceSolid();
    // Narrows `result` to this actor when it is hit nearer than the result's distance.
    virtual void TraceRay(const Vector3& start, const Vector3& end, uint32_t mask, TraceResult& result,
                          uint32_t purpose);
    // 1 when the segment meets the actor's bounding sphere; `entry` (at least 0) and `exit` are
    // parameters along the segment, 0 at start and 1 at end.
    virtual int TraceBoundingSphere(const Vector3& start, const Vector3& end, uint32_t mask,
                                    uint32_t purpose, float* entry, float* exit);
    // Where TraceBoundingSphere can answer 1, for the entity pass's broad phase: it answers 0 for
    // every segment that misses `box` and for every mask sharing no bit with the bits returned (0:
    // it answers 0 to everything). The bound reads nothing but mPos, the bounds of skin 0 and of
    // the solid, and constants of the class; the entity pass takes it again after any store to
    // mPos (PositionProperty's stamps), when its actor list changed and when any render object
    // was made, placed or destroyed or a skin or solid property was tied to another
    // (RenderObject::BoundsGeneration), so it holds while actors move within a tick. Here,
    // whatever mRender and mCollideActors say: the box of the sphere about the solid's bounds with
    // the solid actors' bit and about skin 0's bounds with the skin actors' bit, the whole space
    // for one not loaded (the bound loads nothing). A class whose TraceBoundingSphere answers more
    // overrides this too.
    virtual uint32_t GetTraceBounds(BBox* box);

    // Puts the named skin into slot 0 to 3 (a higher slot is fatal); a name the skin table lacks
    // is traced and the slot keeps what it had.
    void SetSkin(int slot, const char* name);
    // Hangs the slot's skin at skin 0's gripper (non-zero) or detaches it; refused for an empty slot.
    void LinkSkin(int slot, int link);

    bool IsImmovable() const { return mMass.Get() >= kImmovableMass; }
    bool IsMassless() const;
    uint16_t GetSkinIndex(int slot) const { return static_cast<uint16_t>(mSkinIndex[slot].Get()); }

    PositionProperty mPos;
    VectorProperty mLastPos;
    VectorProperty mPosVel;
    VectorProperty mPosAccel;
    VectorProperty mPosTargetVel;
    VectorProperty mRotationAxis;
    FloatProperty mAngle;
    FloatProperty mLastAngle;
    FloatProperty mAngleVel;
    FloatProperty mAngleAccel;
    FloatProperty mAngleTargetVel;
    FloatProperty mMass;
    FloatProperty mBoundHeightA;
    FloatProperty mBoundHeightB;
    FloatProperty mBoundBoxHeight;
    FloatProperty mBoundRadius;
    ByteProperty mCollideWorld;
    ByteProperty mCollideActors;
    FloatProperty mHeightOffGround;
    VectorProperty mMoveAxes;
    ByteProperty mFalling;
    ByteProperty mVisible;
    FloatProperty mGravMult;
    FloatProperty mFricMult;
    SolidProperty mSolid;
    ShortProperty mSolidHandle;
    SkinProperty mSkins[kSkinSlots];
    ShortProperty mSkinIndex[kSkinSlots];
    ShortProperty mSkinLink[kSkinSlots];
    SpriteProperty mSprite;
    ShortProperty mSpriteIndex;
    ByteProperty mRender;
    FloatProperty mExpires;
    VectorProperty mRenderOffset;
    VectorProperty mOrigin;
    Lines3DProperty mBoundCircle1;
    Lines3DProperty mBoundCircle2;
    Lines3DProperty mBoundBoxLines;
    ByteProperty mShowBounds;

protected:
    // The base sphere test without the mCollideActors rule.
    int RenderBoundingSphere(const Vector3& start, const Vector3& end, uint32_t mask, float* entry,
                             float* exit);
    // The sphere's box about the solid's or skin 0's bounds (the whole space while not loaded);
    // false when there is no solid or skin.
    bool SolidTraceBounds(BBox* box);
    bool SkinTraceBounds(BBox* box);
    // The box of TraceBoundingSphere's sphere about `bounds` (the centre, through the corners),
    // grown past rounding; the whole space when it is not finite.
    static void SphereTraceBounds(const BBox& bounds, BBox* box);
    // The same for the sphere of `radius` about `centre`.
    static void SphereTraceBounds(const Vector3& centre, float radius, BBox* box);

private:
    void FollowGround();
    // c1, c2 and the overlap depth of a contact with `other`, chosen as TestCollision chose.
    void ContactGeometry(actor* other, float sqDist, const Vector3& contact, Vector3* c1, Vector3* c2,
                         float* depth);
    int SpriteIndexOf(const char* name);
};

// The actor of an entity of the actor class chain (class id 1000); null for any other entity.
actor* AsActor(GameEntity* entity);
