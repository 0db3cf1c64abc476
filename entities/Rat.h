#pragma once

#include <cstdint>

#include "entities/Actor.h"
#include "objects/EntityHandleProperty.h"
#include "objects/ScalarProperty.h"
#include "objects/VectorProperty.h"

class Char;

// A small creature on the floor: it wanders, stops to look around, grows alert when it sees
// people (or frightened rats) and runs away from them, steering by straight world traces. A shot
// kills it; with debug flag 0x80 a shot makes it mad instead, and it chases, leaps at and bites
// the nearest healthy character. It thinks on the server; the client only draws the skin.
class rat : public actor {
public:
    static constexpr uint32_t kClassId = 1025;
    enum : uint8_t { kRat_Wander = 0, kRat_Scan = 1, kRat_Flee = 2, kRat_Dead = 3 };

    static constexpr float kSenseRadius = 600.0f;
    static constexpr float kNearSquared = 129600.0f;
    static constexpr float kAlertnessCap = 12.0f;
    static constexpr float kFleeAlertness = 8.0f;
    static constexpr float kCalmedAlertness = 7.0f;
    static constexpr float kProbe = 600.0f;
    static constexpr float kWanderProbe = 360.0f;
    static constexpr float kBounceProbe = 300.0f;
    static constexpr float kArrivedSquared = 144.0f;
    static constexpr float kReachSquared = 9216.0f;
    static constexpr float kLeapSpeed = 200.0f;
    static constexpr float kLeapDeceleration = 300.0f;
    static constexpr float kLowestOffset = -6.5f;
    static constexpr float kHighestOffset = 60.0f;
    static constexpr float kRunSpeed = 72.0f;
    static constexpr float kWalkSpeed = 24.0f;
    static constexpr float kRestHeight = 7.0f;
    static constexpr int kDownedHealth = 15;
    static constexpr int kMadShots = 5;
    // The application's debug flags the rat reads.
    static constexpr uint32_t kDebugFlag_HeavyBlood = 8;
    static constexpr uint32_t kDebugFlag_MadRats = 0x80;

    ENTITY_CLASS(rat, actor);
    rat();

    // Skin "rat", a random first decision and look within a second, put on the floor below (at
    // most 7 above it); a rat in a solid or over no floor within 2000 removes itself.
    void Spawn(int solidId, int lightId, ParamList& params) override;
    void Update(float dt) override;
    // Blood, then death (or, with debug flag 0x80, madness until the sixth shot).
    void OnShot(TraceResult* hit, BulletRay* bullet) override;
    // A rat that does not collide answers shots only, and only while alive and visible.
    void TraceRay(const Vector3& start, const Vector3& end, uint32_t mask, TraceResult& result,
                  uint32_t purpose) override;
    int TraceBoundingSphere(const Vector3& start, const Vector3& end, uint32_t mask, uint32_t purpose,
                            float* entry, float* exit) override;

    // The steps of states 0, 1 and 2.
    void Wander(float dt);
    void Scan(float dt);
    void Attack(float dt);
    // Turns toward the heading by at most 4 pi radians a second.
    void TurnToward(float dt, float heading);
    // Turns by the angle, taken within half a turn, at most 4 pi radians a second.
    void TurnBy(float dt, float angle);

    ByteProperty mState;
    VectorProperty mNavPoint;
    FloatProperty mAlertness;
    FloatProperty mUpdateTime;
    FloatProperty mSenseTime;
    EntityHandleProperty mFleeChar;
    VectorProperty mFleePos;
    FloatProperty mScanDir;
    FloatProperty mSoundTime;
    ByteProperty mMad;
    FloatProperty mMadDir;

private:
    void Leap(float dt);
    void Sense();
    void Decide(float dt);
    void IdleSound(float dt);
    // The three flee rays away from mFleePos.
    void PlanFlight();
    // One flee ray along the unit direction: the target becomes 2 short of what it meets (or of
    // its end); false, the target unchanged, when it starts inside a solid.
    bool FleeRay(const Vector3& from, const Vector3& direction, float length, TraceResult& ray);
    // The mad rat's leap and bite at C; false when C is down and the rat calmed.
    bool Bite(float dt, Char* prey);
    void RunToward(float dt, float speed);
    void Bleed();
    // C is seen: a trace to it hits nothing or hits it.
    bool Sees(actor* target, uint32_t mask);
    bool Arrived() const;
    // Visible, and colliding or (alive) asked by a shot.
    bool Answers(uint32_t purpose) const;
};
