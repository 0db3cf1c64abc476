#pragma once

// Small actor classes for the tests of the traces and the collision pass (and their benchmarks):
// spheres and upright cylinders with the simple geometric answers the actor operations give, a
// straight wall at a fixed x as their world, and a log of what the pass asked of them.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "entities/Actor.h"
#include "game/WorldTrace.h"
#include "game/tables/ParamList.h"
#include "objects/ClassRegistrations.h"
#include "objects/CollisionPass.h"
#include "objects/PluginRegistry.h"
#include "support/TestClasses.h"

inline std::vector<std::string> gActorLog;
// The benchmarks switch the log off.
inline bool gActorLogOn = true;


class TestActor : public actor {
public:
    static constexpr uint32_t kClassId = 9960;
    // No wall.
    static constexpr float kNoWall = 1e9f;

    ENTITY_CLASS(TestActor, actor);

    void Spawn(int, int, ParamList& params) override
    {
        int found = 0;
        const Vector3 origin = params.GetVector("Origin", &found);
        if (found)
            mPos.Set(origin);
        mBoundRadius = params.GetFloat("BoundRadius", &found);
        if (!found)
            mBoundRadius = 10.0f;
        mBoundHeightA = mBoundRadius.Get();
        mBoundHeightB = mBoundRadius.Get();
        mBoundBoxHeight = mBoundRadius.Get();
        const float mass = params.GetFloat("Mass", &found);
        mMass = found ? mass : 1.0f;
        const int collide = params.GetInt("CollideActors", &found);
        mCollideActors = uint8_t(found ? collide : 1);
        const int world = params.GetInt("CollideWorld", &found);
        mCollideWorld = uint8_t(found ? world : 1);
        mLastPos = mPos.Get();
    }

    std::string Name() { return GetName(); }

    // The bounding sphere: the scripted interval when set, else the sphere at mPos.
    int TraceBoundingSphere(const Vector3& start, const Vector3& end, uint32_t, uint32_t,
                            float* entry, float* exit) override
    {
        if (!mCollideActors.Get())
            return 0;
        if (scriptedEntry >= 0.0f) {
            *entry = scriptedEntry;
            *exit = scriptedExit;
            return 1;
        }
        const float r = mBoundRadius.Get();
        return SegmentSphereHit(start, end, mPos.Get(), r * r, entry, exit) ? 1 : 0;
    }
    // Everywhere for every mask while scripted, else the sphere at mPos (whether it collides or
    // not). Scripts and radii are set before the first trace.
    uint32_t GetTraceBounds(BBox* box) override
    {
        const float reach = scriptedEntry >= 0.0f ? std::numeric_limits<float>::infinity() : mBoundRadius.Get();
        SphereTraceBounds(mPos.Get(), reach, box);
        return ~0u;
    }
    // The precise test: the scripted hit parameter (below 0: a miss), else the sphere's entry.
    void TraceRay(const Vector3& start, const Vector3& end, uint32_t, TraceResult& result,
                  uint32_t) override
    {
        ++preciseTests;
        float t = scriptedHit;
        if (scriptedEntry < 0.0f) {
            const float r = mBoundRadius.Get();
            float exit = 0.0f;
            if (!SegmentSphereHit(start, end, mPos.Get(), r * r, &t, &exit))
                return;
        }
        if (t < 0.0f)
            return;
        Vector3 delta, point;
        end.Sub(delta, start);
        delta.Scale(point, t);
        point.AddTo(start);
        const float sqDist = t * t * delta.LengthSquared();
        if (sqDist >= result.mDistance)
            return;
        result.Clear();
        result.mDistance = sqDist;
        result.mPoint = point;
        result.mHitEntity = this;
    }

    // Upright cylinders of radius mBoundRadius.
    int TestCollision(actor* mover, float* sqDist, Vector3* contact) override
    {
        const Vector3& m = mover->mPos.Get();
        const Vector3& t = mPos.Get();
        if (std::fabs(m.y - t.y) > mBoundHeightA.Get() + mBoundHeightB.Get())
            return 0;
        Vector3 h{t.x - m.x, 0.0f, t.z - m.z};
        const float reach = mover->GetRadiusFor(this) + GetRadiusFor(mover);
        if (h.LengthSquared() >= reach * reach)
            return 0;
        *sqDist = h.LengthSquared();
        h.Normalize();
        h.Scale(*contact, mover->GetRadiusFor(this));
        contact->AddTo(m);
        return 1;
    }
    // The wall: contact when the cylinder reaches x = wallX.
    int TestWorldCollision(float* sqDist, Vector3* contact) override
    {
        ++worldTests;
        const Vector3& p = mPos.Get();
        const float gap = wallX - p.x;
        if (wallX >= kNoWall || gap >= mBoundRadius.Get())
            return 0;
        *sqDist = gap * gap;
        contact->Set(wallX, p.y, p.z);
        return 1;
    }
    // Both move apart along the line of their centres by their mass shares.
    void PushOutOf(actor* mover, float sqDist, const Vector3&) override
    {
        if (gActorLogOn)
            gActorLog.push_back("pushout:" + Name() + "<" + static_cast<TestActor*>(mover)->Name());
        float shareThis = 0.0f, shareMover = 0.0f;
        CollisionMassShares(this, mover, &shareThis, &shareMover);
        const float depth = GetRadiusFor(mover) + mover->GetRadiusFor(this) - std::sqrt(sqDist) + 0.001f;
        Vector3 n;
        mPos.Get().Sub(n, mover->mPos.Get());
        n.y = 0.0f;
        n.Normalize();
        Vector3 moveThis, moveMover;
        n.Scale(moveThis, shareThis * depth);
        n.Scale(moveMover, -shareMover * depth);
        moveThis.AddTo(mPos.Get());
        moveMover.AddTo(mover->mPos.Get());
        SetPosition(moveThis);
        mover->SetPosition(moveMover);
    }
    void ResolveCollision(actor* other) override
    {
        if (gActorLogOn)
            gActorLog.push_back("resolve:" + Name() + "|" + static_cast<TestActor*>(other)->Name());
    }
    void PushBy(float sqDist, const Vector3&, const Vector3& normal) override
    {
        if (gActorLogOn)
            gActorLog.push_back("pushby:" + Name());
        Vector3 p;
        normal.Scale(p, (mBoundRadius.Get() - std::sqrt(sqDist) + 0.001f) * pushScale);
        p.AddTo(mPos.Get());
        SetPosition(p);
    }
    void OnTouch(actor* other) override
    {
        if (gActorLogOn)
            gActorLog.push_back("touch:" + Name() + ">" + static_cast<TestActor*>(other)->Name());
    }
    void OnTouchWorld() override
    {
        if (gActorLogOn)
            gActorLog.push_back("touchworld:" + Name());
    }
    // An upright query cylinder against this cylinder; the nearest surface point is the query
    // pushed out horizontally.
    int TestPoint(const Vector3& position, float radius, float up, float down, float* sqDist,
                  Vector3* contact) override
    {
        const Vector3& p = mPos.Get();
        if (position.y - down > p.y + mBoundHeightA.Get() || position.y + up < p.y - mBoundHeightB.Get())
            return 0;
        Vector3 h{p.x - position.x, 0.0f, p.z - position.z};
        const float reach = mBoundRadius.Get() + radius;
        if (h.LengthSquared() >= reach * reach)
            return 0;
        *sqDist = h.LengthSquared();
        h.Normalize();
        h.Scale(*contact, radius);
        contact->AddTo(position);
        return 1;
    }
    Vector3 NearestSurfacePoint(const Vector3& position, float radius, float sqDist, const Vector3&) override
    {
        const float depth = mBoundRadius.Get() + radius - std::sqrt(sqDist) + 0.001f;
        Vector3 n{mPos.Get().x - position.x, 0.0f, mPos.Get().z - position.z};
        n.Normalize();
        Vector3 out;
        n.Scale(out, -depth);
        out.AddTo(position);
        return out;
    }
    // When a slope is set, a cone of ground: height slope times the horizontal distance from
    // the origin.
    float GroundHeight(const Vector3& position, float) override
    {
        return groundSlope != 0.0f ? groundSlope * std::hypot(position.x, position.z) : kTraceNoHit;
    }

    float scriptedEntry = -1.0f;
    float scriptedExit = -1.0f;
    float scriptedHit = -1.0f;
    int preciseTests = 0;
    int worldTests = 0;
    float wallX = kNoWall;
    float groundSlope = 0.0f;
    // Share of the depth that PushBy moves (0: stuck against the wall).
    float pushScale = 1.0f;
};

// A character stand-in: the actor with the character's heading member.
class TestFallingChar : public TestActor {
public:
    static constexpr uint32_t kClassId = 9961;

    ENTITY_CLASS(TestFallingChar, TestActor);

    FloatProperty mCharHeading;
};

inline EntityClass TestActor::kClass =
    EntityClass::WithoutMembers<TestActor>("testactor", TestActor::kClassId, {}, gTestClasses);
inline EntityClass TestFallingChar::kClass = EntityClass::Of<TestFallingChar>(
    "testfallingchar", TestFallingChar::kClassId, {ENTITY_MEMBER(mCharHeading, kPropertyMode_Local)}, gTestClasses);

inline void RegisterTestActors()
{
    static bool done = false;
    if (done)
        return;
    RegisterAllClasses();
    TestActor::kClass.Register(PluginRegistry::Global());
    TestFallingChar::kClass.Register(PluginRegistry::Global());
    done = true;
}

