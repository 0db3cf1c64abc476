/*
 * Runs a small creature as a state machine stepped by Update. There, Leap moves the skin's height,
 * Sense raises mAlertness and picks mFleeChar, Decide changes the state when its timer runs out,
 * and the state's own step follows. Wander and Attack choose a point in mNavPoint and let
 * RunToward turn the rat and set mPosVel; Scan turns on the spot. OnShot works from outside this
 * loop: it kills the rat or raises mMad, which turns Attack from flight into a chase that ends in
 * Bite.
 */
#include "entities/Rat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "characters/Char.h"
#include "engine/Geometry.h"
#include "engine/MathUtils.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"

EntityClass rat::kClass = EntityClass::Of<rat>("rat", kClassId, {
    ENTITY_MEMBER(mState, kPropertyMode_Local),
    ENTITY_MEMBER(mNavPoint, kPropertyMode_Local),
    ENTITY_MEMBER(mAlertness, kPropertyMode_Local),
    ENTITY_MEMBER(mUpdateTime, kPropertyMode_Local),
    ENTITY_MEMBER(mSenseTime, kPropertyMode_Local),
    ENTITY_MEMBER(mFleeChar, kPropertyMode_Local),
    ENTITY_MEMBER(mFleePos, kPropertyMode_Local),
    ENTITY_MEMBER(mScanDir, kPropertyMode_Local),
    ENTITY_MEMBER(mSoundTime, kPropertyMode_Local),
    ENTITY_MEMBER(mMad, kPropertyMode_Local),
    ENTITY_MEMBER(mMadDir, kPropertyMode_Local),
});

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kTurnRate = 4.0f * kPi;
// A vertical speed this small counts as "not leaping" in Bite. kTopSpeed has to stay above it, or
// a rat at the top of its leap would pass for one on the floor.
constexpr float kLanded = 0.001f;
constexpr float kTopSpeed = 0.1f;
constexpr float kFloorReach = 2000.0f;
// Compared with a squared trace distance, so it stands for 300 units.
constexpr float kBounceNear = 90000.0f;
constexpr float kWallGap = 2.0f;
constexpr uint32_t kTracePurpose_Shot = 1;
constexpr int kEvent_ShotNonThreat = 2;

// The floor and the walls; what the rat sees by; what the mad rat sees its prey by; under blood.
constexpr uint32_t kMask_Floor = 0x1009C;
constexpr uint32_t kMask_Sight = 0x1310088;
constexpr uint32_t kMask_Prey = 0x1310080;
constexpr uint32_t kMask_Blood = 0x210088;

bool Hit(const TraceResult& r) { return r.mDistance < kTraceNoHit; }

// Along the heading h: sin for x, cos for z.
Vector3 Heading(float h, float length) { return Vector3{length * std::sin(h), 0.0f, length * std::cos(h)}; }

// The hit point, or the segment's end without a hit.
Vector3 Reached(const TraceResult& r, const Vector3& end) { return Hit(r) ? r.mPoint : end; }

} // namespace

rat::rat() = default;

void rat::Spawn(int solidId, int lightId, ParamList& params)
{
    actor::Spawn(solidId, lightId, params);
    mRender = kRender_Skin;
    SetSkin(0, "rat");

    mState = kRat_Scan;
    // Random first timers keep rats that spawn together from all looking and deciding in the same
    // update.
    mUpdateTime = RandomFloat(0.0f, 1.0f);
    mSenseTime = RandomFloat(0.0f, 1.0f);
    mFleeChar.SetFromRecord(nullptr);
    mNavPoint = mPos.Get();
    mScanDir = RandomFloat(-0.25f, 0.25f);

    mCollideActors = 0;
    mCollideWorld = 1;
    mBoundRadius = 4.0f;
    mBoundHeightA = -3.0f;
    mBoundHeightB = 5.0f;
    mHeightOffGround = kRestHeight;
    mRenderOffset = Vector3{0.0f, -6.0f, 0.0f};

    mSoundTime = RandomFloat(0.0f, 60.0f);
    mMad = 0;
    mMadDir = 0.0f;
    mAngle = RandomFloat(0.0f, 360.0f) * kPi / 180.0f;

    const Vector3 at = mPos.Get();
    const TraceResult floor = WorldTrace(at, Vector3{at.x, at.y - kFloorReach, at.z}, this, kMask_Floor, 0);
    if (floor.mInside || !Hit(floor)) {
        char where[96];
        mPos.ToString(where, sizeof where);
        DebugTrace(floor.mInside ? "Rat at %s is in a solid region" : "Rat at %s fell out of map.", where);
        Remove();
        return;
    }
    const Vector3& p = floor.mPoint;
    // mDistance is squared, hence the root. A rat placed 3 above the floor stays there, while one
    // placed 50 above is put 7 above it.
    mPos = Vector3{p.x, p.y + std::min(std::sqrt(floor.mDistance), kRestHeight), p.z};
}

void rat::Update(float dt)
{
    actor::Update(dt);
    Leap(dt);
    // Alertness fades by 1 a second, so what Sense adds has to outrun that for the rat to flee.
    mAlertness = std::max(0.0f, mAlertness.Get() - dt);
    if (mSenseTime.Get() <= dt) {
        Sense();
        mSenseTime = 1.0f;
    } else {
        mSenseTime = mSenseTime.Get() - dt;
    }
    if (mState.Get() != kRat_Dead) {
        // The cap bounds how long fear lasts: from 12 it takes about 4 seconds without a sighting
        // to fall below the flee threshold of 8.
        mAlertness = std::min(mAlertness.Get(), kAlertnessCap);
        IdleSound(dt);
        Decide(dt);
        // This has to follow Decide, since it overrides the chosen state: a mad rat keeps
        // attacking while any alertness is left.
        if (mMad.Get() && mAlertness.Get() > 0.0f)
            mState = kRat_Flee;
    }
    switch (mState.Get()) {
    case kRat_Wander: Wander(dt); break;
    case kRat_Scan: Scan(dt); break;
    case kRat_Flee: Attack(dt); break;
    // Death takes two updates: the first hides the rat, the second removes it.
    default:
        if (mVisible.Get())
            mVisible = 0;
        else
            Remove();
        break;
    }
}

// mMadDir is the vertical speed of the drawn skin; the rat's position does not change. At the
// floor the speed drops to 0. At the top it is cut to 0.1 and not to 0, so that Bite still sees a
// rising rat and can finish the leap.
void rat::Leap(float dt)
{
    Vector3 offset = mRenderOffset.Get();
    offset.y = std::clamp(offset.y + mMadDir.Get() * dt, kLowestOffset, kHighestOffset);
    mRenderOffset = offset;
    if (offset.y <= kLowestOffset)
        mMadDir = 0.0f;
    else if (offset.y >= kHighestOffset)
        mMadDir = std::min(mMadDir.Get(), kTopSpeed);
}

void rat::Sense()
{
    const Vector3 here = mPos.Get();
    SphereIterator near(here, kSenseRadius);
    while (actor* seen = near.NextActorInRadius()) {
        if (seen == this)
            continue;
        Char* person = AsChar(seen);
        const bool healthy = person && person->mHealth.Get() > kDownedHealth;
        auto* other = seen->IsKindOfId(kClassId) ? static_cast<rat*>(seen) : nullptr;
        // A look that could change nothing needs no trace.
        const bool frightening = other && !mMad.Get() && other->mState.Get() != kRat_Dead && mState.Get() != kRat_Dead;
        if (!healthy && !frightening)
            continue;
        if (!Sees(seen, kMask_Sight))
            continue;
        const Vector3 there = seen->mPos.Get();
        const float distance = Minus(there, here).LengthSquared();
        if (healthy) {
            // Near means within 360 units. With one look a second and the fading, a near person
            // takes alertness through 4, 7 and 10, so the rat is ready to flee at the third look;
            // a farther one needs seven looks.
            mAlertness = mAlertness.Get() + (distance <= kNearSquared ? 4.0f : 2.0f);
            // The nearest healthy character is kept, measured from where the current one stands
            // now.
            auto* current = static_cast<actor*>(mFleeChar.ResolveServer());
            if (!current || Minus(current->mPos.Get(), here).LengthSquared() > distance)
                mFleeChar.SetFromRecord(seen);
            continue;
        }
        // Two visible rats only balance the fading; it takes three or more to build alertness up.
        mAlertness = mAlertness.Get() + 0.5f;
        if (Minus(mFleePos.Get(), here).LengthSquared() > distance)
            mFleePos = there;
    }
}

void rat::IdleSound(float dt)
{
    // Bite and OnShot also write mSoundTime, which holds the idle sound back after theirs.
    if (mSoundTime.Get() > dt) {
        mSoundTime = mSoundTime.Get() - dt;
        return;
    }
    const Vector3 at = mPos.Get();
    if (mMad.Get()) {
        mSoundTime = RandomFloat(5.0f, 10.0f);
        SendSound("mr_srch", &at);
    } else {
        mSoundTime = RandomFloat(30.0f, 60.0f);
        SendSound("Rat", &at);
    }
}

void rat::Decide(float dt)
{
    if (mUpdateTime.Get() > dt) {
        mUpdateTime = mUpdateTime.Get() - dt;
        return;
    }
    // Making the rat's own position the target makes Arrived true, so the next Wander or Attack
    // step picks a fresh target at once.
    mNavPoint = mPos.Get();
    if (mAlertness.Get() >= kFleeAlertness) {
        mState = kRat_Flee;
        mUpdateTime = RandomFloat(3.5f, 7.0f);
    } else if (mState.Get() == kRat_Scan) {
        mState = kRat_Wander;
        mUpdateTime = RandomFloat(1.25f, 5.0f);
    } else {
        if (mState.Get() == kRat_Flee)
            mFleeChar.SetFromRecord(nullptr);
        // Scan multiplies this by kTurnRate, so the rat turns at up to half a turn a second,
        // either way.
        mScanDir = RandomFloat(-0.25f, 0.25f);
        mState = kRat_Scan;
        mUpdateTime = RandomFloat(0.5f, 1.0f);
    }
}

bool rat::Arrived() const { return HorizontalSquared(mPos.Get(), mNavPoint.Get()) <= kArrivedSquared; }

void rat::TurnToward(float dt, float heading) { TurnBy(dt, heading - mAngle.Get()); }

void rat::TurnBy(float dt, float angle)
{
    const float diff = WrapHalfTurn(angle);
    if (diff == 0.0f)
        return;
    // At dt 0.05 the limit is about 0.63 radians, so a turn of 1 radian takes two updates: 0.63,
    // then 0.37. Taking the smaller value prevents overshooting.
    const float step = std::min(std::fabs(diff), kTurnRate * dt);
    SetHeading(mAngle.Get() + (diff > 0.0f ? step : -step));
}

void rat::RunToward(float dt, float speed)
{
    const Vector3 d = Normalized(Minus(mNavPoint.Get(), mPos.Get()));
    TurnToward(dt, VecHeadingAngle(d));
    const Vector3 v = mPosVel.Get();
    // The vertical velocity is kept so that falling goes on undisturbed. The direction is
    // normalized in three dimensions, so a target above or below lowers the ground speed: with d
    // (0.6, 0.8, 0) a walk of 24 becomes 14.4.
    mPosVel = Vector3{speed * d.x, v.y, speed * d.z};
}

void rat::Wander(float dt)
{
    if (Arrived()) {
        const float yaw = RandomFloat(0.0f, kTwoPi);
        const float pitch = RandomFloat(-kPi / 3.0f, kPi / 3.0f);
        // The offset is 360 long for every yaw and pitch. If the trace starts inside a solid,
        // mNavPoint stays put and the next update tries another direction.
        const Vector3 offset{kWanderProbe * std::sin(yaw), -kWanderProbe * std::cos(yaw) * std::sin(pitch),
                             kWanderProbe * std::cos(yaw) * std::cos(pitch)};
        const Vector3 end = Plus(mPos.Get(), offset);
        const TraceResult r = WorldTrace(mPos.Get(), end, this, kMask_Floor, 0);
        if (!r.mInside)
            mNavPoint = Reached(r, end);
    }
    RunToward(dt, kWalkSpeed);
}

void rat::Scan(float dt)
{
    const float turn = mScanDir.Get() * kTurnRate * dt;
    const Vector3 probe = Plus(mPos.Get(), Heading(mAngle.Get() + turn, kProbe));
    const TraceResult r = WorldTrace(mPos.Get(), probe, this, kMask_Floor, 0);
    // Both sides are squared distances, so mNavPoint moves only when the new probe reaches farther
    // than the best point so far.
    if (Minus(mPos.Get(), mNavPoint.Get()).LengthSquared() < r.mDistance && !r.mInside)
        mNavPoint = Reached(r, probe);
    TurnBy(dt, turn);
}

bool rat::FleeRay(const Vector3& from, const Vector3& direction, float length, TraceResult& ray)
{
    const Vector3 end = Plus(from, Scaled(direction, length));
    ray = WorldTrace(from, end, this, kMask_Floor, 0);
    if (ray.mInside)
        return false;
    // PlanFlight starts its next ray at this point, so it has to lie in front of the surface and
    // not on it.
    mNavPoint = Minus(Reached(ray, end), Scaled(direction, kWallGap));
    return true;
}

void rat::PlanFlight()
{
    Vector3 away = Minus(mPos.Get(), mFleePos.Get());
    // Flight is planned on the level, whatever the height difference to mFleePos.
    away.y = 0.0f;
    const Vector3 u = Normalized(away);
    const Vector3 d1 = Scaled(u, kProbe);
    TraceResult ray;
    // Each FleeRay that succeeds moves mNavPoint, so returning early keeps the last good target.
    // With 300 or more units free, the straight ray is enough.
    if (!FleeRay(mPos.Get(), u, kProbe, ray) || !(ray.mDistance < kBounceNear))
        return;
    const Vector3 n = ray.mNormal;
    // Mirrors the flight direction at the wall. Running along +x into a wall with normal (-0.707,
    // 0, 0.707) gives r = (0, 0, 1), a turn toward +z.
    const Vector3 r = Normalized(Minus(d1, Scaled(n, 2.0f * n.Dot(d1))));
    const float radius = mBoundRadius.Get();
    // Again a squared distance: radius 4 gives 20, about 4.5 units. Only a second wall that close
    // means a corner and calls for the third ray.
    if (!FleeRay(mNavPoint.Get(), r, kBounceProbe, ray) || !(ray.mDistance < (radius + 1.0f) * radius))
        return;
    // Points back out of the corner, against the sum of the first two legs.
    const Vector3 w = Normalized(Scaled(Plus(d1, Scaled(r, kBounceProbe)), -1.0f));
    FleeRay(mNavPoint.Get(), w, kBounceProbe, ray);
}

bool rat::Sees(actor* target, uint32_t mask)
{
    const Vector3 from = mPos.Get();
    const Vector3 to = target->mPos.Get();
    // A wall before the target hides it, unless the target itself is met nearer; only then does
    // the pass over every actor tell whether something else stands in front of it.
    TraceResult wall;
    wall.Clear();
    if (TraceWorldGeometry(from, to, mask & kTraceMask_ContentBits, wall)) {
        target->TraceRay(from, to, mask, wall, 0);
        if (wall.mHitEntity != target) {
            // Counted as the world trace it stands for.
            if (gGameApp)
                gGameApp->CountTrace(GameApp::kTraceStat_TraceRay);
            return false;
        }
    }
    const TraceResult line = WorldTrace(from, to, this, mask, 0);
    return !Hit(line) || line.mHitEntity == target;
}

void rat::Attack(float dt)
{
    Char* prey = AsChar(mFleeChar.ResolveServer());
    // A new target is chosen only on arrival; until then the rat keeps running to the old one.
    if (Arrived()) {
        if (prey && Sees(prey, kMask_Sight)) {
            const float a = RandomFloat(0.0f, kTwoPi);
            // A random point 8 units from the prey, which a mad rat runs to and another flees
            // from. While the prey is out of sight, the last such point stays in use.
            mFleePos = Plus(prey->mPos.Get(), Heading(a, 8.0f));
        }
        if (mMad.Get())
            mNavPoint = mFleePos.Get();
        else
            PlanFlight();
    }
    // When Bite returns false it has already changed the state, so this update must not go on
    // running.
    if (mMad.Get() && prey && !Bite(dt, prey))
        return;
    RunToward(dt, kRunSpeed);
}

bool rat::Bite(float dt, Char* prey)
{
    if (prey->mHealth.Get() <= kDownedHealth) {
        mFleeChar.SetFromRecord(nullptr);
        mScanDir = RandomFloat(-0.25f, 0.25f);
        mAlertness = kCalmedAlertness;
        mState = kRat_Scan;
        mUpdateTime = RandomFloat(0.5f, 1.0f);
        // With the prey forgotten, Bite no longer runs to slow the leap, so a rat in the air is
        // sent down here and Leap lands it.
        if (mRenderOffset.Get().y > kLowestOffset)
            mMadDir = -kLeapSpeed;
        return false;
    }
    const bool seen = Sees(prey, kMask_Prey);
    // No leap is under way. One starts when the prey is seen within 96 units and the rat is not
    // falling.
    if (std::fabs(mMadDir.Get()) <= kLanded) {
        if (seen && Minus(mPos.Get(), prey->mPos.Get()).LengthSquared() <= kReachSquared && !mFalling.Get()) {
            mSoundTime = 5.0f;
            const Vector3 at = mPos.Get();
            SendSound(RandomInt(0, 1) == 0 ? "mr_atk1" : "mr_atk2", &at);
            mMadDir = kLeapSpeed;
        }
        return true;
    }
    const bool rising = mMadDir.Get() > 0.0f;
    mMadDir = mMadDir.Get() - kLeapDeceleration * dt;
    // A speed that passes this close to zero in mid-air would read as landed, so it is nudged into
    // a slow fall.
    if (std::fabs(mMadDir.Get()) <= kLanded)
        mMadDir = -kTopSpeed;
    // The bite lands in the one update where rising turns to falling, so a leap bites at most
    // once, and only if the rat is then at its target point.
    if (rising && mMadDir.Get() < 0.0f && Arrived()) {
        // Health is above 15 here, so the subtraction cannot wrap. A prey at 16 drops to 15 and
        // gets the "downed" command; one at 50 just goes to 49.
        int health = prey->mHealth.Get() - 1;
        SendGameEvent(kEvent_ShotNonThreat, prey, nullptr);
        if (health <= kDownedHealth) {
            health = std::max(health, 1);
            prey->mHealth = static_cast<uint8_t>(health);
            // HandleCommand takes writable strings, so the word is copied into a local array.
            char downed[] = "downed";
            char* argv[] = {downed};
            prey->HandleCommand(argv, 1, nullptr);
        } else {
            prey->mHealth = static_cast<uint8_t>(health);
        }
    }
    return true;
}

void rat::OnShot(TraceResult* hit, BulletRay* bullet)
{
    actor::OnShot(hit, bullet);
    if (mState.Get() == kRat_Dead)
        return;
    Bleed();
    const Vector3 at = mPos.Get();
    if (!IsDebugFlagSet(kDebugFlag_MadRats)) {
        mState = kRat_Dead;
        return;
    }
    // Shots one to five bring mMad to 1 through 5; the sixth exceeds kMadShots and kills.
    mMad = static_cast<uint8_t>(mMad.Get() + 1);
    if (mMad.Get() > kMadShots) {
        mState = kRat_Dead;
        if (mMadDir.Get() > 0.0f)
            mMadDir = -kLeapSpeed;
        SendSound("mr_pain2", &at);
    } else if (mMad.Get() == 1) {
        SendSound("mr_sight", &at);
        mSoundTime = 5.0f;
    } else if (mSoundTime.Get() < 3.0f) {
        // Setting 5 while requiring less than 3 puts over 2 seconds between pain sounds.
        mSoundTime = 5.0f;
        SendSound("mr_pain1", &at);
    }
}

void rat::Bleed()
{
    const Vector3 at = mPos.Get();
    const Vector3 up{0.0f, 1.0f, 0.0f};
    if (!gGameApp || !gGameApp->GetBloodSetting()) {
        SendEffect("bullet_plaster", &at, &up, nullptr);
        return;
    }
    const bool heavy = IsDebugFlagSet(kDebugFlag_HeavyBlood);
    const int drops = heavy ? 30 : 8;
    for (int i = 0; i < drops; ++i) {
        char name[32];
        const char* size = RandomInt(0, 1) == 1 ? "lg" : "sm";
        std::snprintf(name, sizeof name, "blood_drop_%s%d", size, RandomInt(0, 2));
        const float r = RandomFloat(1.0f, heavy ? 16.0f : 4.0f);
        const float a = RandomFloat(0.0f, 360.0f) * kPi / 180.0f;
        // Drops start on random points around the rat and are traced 120 down; one that meets no
        // surface is left out.
        const Vector3 from = Plus(at, Heading(a, r));
        const TraceResult drop = WorldTrace(from, Vector3{from.x, from.y - 120.0f, from.z}, this, kMask_Blood, 0);
        if (Hit(drop)) {
            // Lifted 1 unit so that the drop lies above the surface.
            const Vector3 spot = Plus(drop.mPoint, up);
            SendEffect(name, &spot, nullptr, nullptr);
        }
    }
    SendEffect(heavy ? "blood_spray_lots" : "blood_spray_little", &at, &up, nullptr);
}

bool rat::Answers(uint32_t purpose) const
{
    // Spawn turns mCollideActors off, so ordinary traces pass a rat and shots still find it until
    // it dies.
    return mVisible.Get() && (mCollideActors.Get() || (purpose == kTracePurpose_Shot && mState.Get() != kRat_Dead));
}

void rat::TraceRay(const Vector3& start, const Vector3& end, uint32_t mask, TraceResult& result,
                   uint32_t purpose)
{
    if (!Answers(purpose))
        return;
    const uint8_t collide = mCollideActors.Get();
    // Raised for the base call alone and restored right after; a return between the two would
    // leave the rat colliding.
    mCollideActors = 1;
    actor::TraceRay(start, end, mask, result, purpose);
    mCollideActors = collide;
}

int rat::TraceBoundingSphere(const Vector3& start, const Vector3& end, uint32_t mask, uint32_t purpose,
                             float* entry, float* exit)
{
    // Uses the same test as TraceRay, so the two agree on which traces can meet the rat.
    return Answers(purpose) ? RenderBoundingSphere(start, end, mask, entry, exit) : 0;
}
