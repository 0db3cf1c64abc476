/*
 * Runs three short-lived sprite effects: bouncing sparks, sprites thrown out in a cone, and smoke
 * puffs. Parse reads the parameters and sets up the state, Update moves the particles on by the
 * elapsed time and returns 0 once the effect is over, and GetRenderObjects hands over the sprites
 * of live particles. Sparks and SpriteExp fill their arrays in Parse and finish when the last
 * particle dies. SmokeEffect instead emits from Update into free slots and ends on a timer. Dead
 * particles stay in their fixed slots, marked and skipped.
 */
#include "effects/ParticleEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "effects/EffectParams.h"
#include "effects/ThrownSkin.h"
#include "engine/MathUtils.h"
#include "engine/Transform.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "game/tables/ParamList.h"
#include "game/tables/PresentationDataTables.h"
#include "world/RenderObject.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kBlendAdd = 18;

// A trace flagged mInside does not count as a hit, so it neither bounces nor stops a particle.
bool Hits(const TraceResult& hit)
{
    return hit.mDistance < kTraceNoHit && !hit.mInside;
}

// Without a "render" parameter the full mask applies. The final AND means a parameter can narrow
// the classes but cannot set bits outside them.
uint32_t ReadViewClasses(const ParamList& params)
{
    return static_cast<uint32_t>(ReadInt(params, "render", static_cast<int>(kRenderObject_ViewClasses))) &
           kRenderObject_ViewClasses;
}

// Five frames give 4. A null entry or one without frames gives 0, so callers need no check of
// their own.
int LastFrameOf(const SpriteEntry* entry)
{
    return entry ? std::max(static_cast<int>(entry->frames.size()) - 1, 0) : 0;
}

}  // namespace

// ofZero is returned as it stands, without the upper limit, so callers must pass one that fits
// their array. With 20 and 100, a count of -3 gives 20, 50 stays 50 and 250 gives 100.
int ClampParticleCount(int count, int ofZero, int most)
{
    if (count < 1)
        return ofZero;
    return std::min(count, most);
}

bool IsTransformPlacedSprite(int type)
{
    return type == 3 || type == 5 || type == 7 || type == 8;
}

// ---- Sparks

void SparkParticle::Init(const Vector3& at, int size, uint32_t viewClasses)
{
    position = at;
    // The y range starts at 0, so no spark sets off downwards; gravity in Update bends the path
    // later.
    velocity.Set(RandomFloat(-80.0f, 80.0f), RandomFloat(0.0f, 80.0f), RandomFloat(-80.0f, 80.0f));
    life = RandomFloat(6.0f, 12.0f);
    frameTime = RandomFloat(0.375f, 0.75f);
    big = size != 0 ? 1 : 0;
    // Size 0 halves life, frame time and speed, so a life of 8 becomes 4. This must come before
    // frameTimer is loaded from frameTime, or the first frame would last twice as long as the
    // others.
    if (size == 0) {
        life *= 0.5f;
        frameTime *= 0.5f;
        velocity.Scale(velocity, 0.5f);
    }
    frameTimer = frameTime;
    char name[32];
    std::snprintf(name, sizeof name, "%sspark%d", size >= 1 ? "big_" : "", RandomInt(0, 3));
    int index = 0;
    const SpriteEntry* entry = GetSpriteData(name, &index);
    spriteIndex = static_cast<int16_t>(index);
    lastFrame = static_cast<int16_t>(LastFrameOf(entry));
    sprite.SetSprite(index);
    if (sprite.GetSprite())
        sprite.SetViewClasses(viewClasses);
}

// Returns 1 while the spark lives. Each way of dying sets spriteIndex to -1, so later calls return
// at once and GetRenderObjects skips the slot.
int SparkParticle::Update(float dt)
{
    if (spriteIndex < 0)
        return 0;
    frameTimer -= dt;
    if (frameTimer < 0.0f) {
        // The timer restarts in full and drops any overshoot, so a long dt advances one frame at
        // most. With frameTime 0.5 and lastFrame 4 the spark ends after about five periods, or
        // 2.5.
        frameTimer = frameTime;
        if (sprite.GetFrame() >= lastFrame) {
            spriteIndex = -1;
            return 0;
        }
        sprite.NextFrameAndGet();
    }
    life -= dt;
    if (life <= 0.0f) {
        spriteIndex = -1;
        return 0;
    }
    const Vector3 old = position;
    Vector3 step;
    // Scale writes into its first argument, so velocity keeps its value here, while the calls that
    // pass velocity itself change it in place.
    velocity.Scale(step, dt);
    position.AddTo(step);
    const TraceResult hit = ClientWorldTrace(old, position, nullptr, Sparks::kTraceMask, 0);
    if (Hits(hit)) {
        const float speed = velocity.Length();
        const Vector3& n = hit.mNormal;
        // Turns back the part of the velocity that runs into the surface. On a floor with normal
        // (0, 1, 0), a velocity of (10, -40, 0) becomes (10, 40, 0).
        velocity.Set(velocity.x - 2.0f * n.x * n.x * velocity.x, velocity.y - 2.0f * n.y * n.y * velocity.y,
                     velocity.z - 2.0f * n.z * n.z * velocity.z);
        // Normalizing first makes the new speed exactly a quarter of the speed before the hit,
        // whatever length the step above left.
        velocity.Normalize();
        velocity.Scale(velocity, speed * 0.25f);
        // The move is undone, so the next trace starts on the near side of the surface.
        position = old;
    }
    const float speed = velocity.Length();
    // Drag takes a fixed amount per unit of time and stops at a speed of 1. A big spark at speed
    // 50 with dt 0.1 drops to 47.6. The test also keeps the division away from a speed of 0.
    if (speed > 1.0f) {
        const float slower = std::max(speed - dt * (big ? 24.0f : 12.0f), 1.0f);
        velocity.Scale(velocity, slower / speed);
    }
    velocity.y -= dt * (big ? 192.0f : 96.0f);
    if (sprite.GetSprite())
        sprite.SetPosition(position);
    return 1;
}

void Sparks::Parse(const Vector3* position, const Vector3*, const ParamList& params)
{
    mCount = static_cast<uint8_t>(ClampParticleCount(ReadInt(params, "count", kCountOfZero), kCountOfZero, kMaxParticles));
    const int size = ReadInt(params, "size", 0);
    const uint32_t viewClasses = ReadViewClasses(params);
    const Vector3 at = FiniteOrZero(position);
    for (int i = 0; i < mCount; ++i) {
        mParticles[i].Init(at, size, viewClasses);
        // A zero step uses up no life but gives the sprite its position, so the spark can be drawn
        // before the first timed Update.
        mParticles[i].Update(0.0f);
    }
}

int Sparks::Update(float elapsed)
{
    int alive = 0;
    // The bitwise OR does not short-circuit, so sparks after a live one are still updated.
    for (int i = 0; i < mCount; ++i)
        alive |= mParticles[i].Update(elapsed);
    return alive;
}

int Sparks::GetRenderObjects(RenderObject** out, int capacity)
{
    int n = 0;
    // The sprites are packed: n is both the next free place in out and the total returned, and
    // capacity - n is the room left.
    for (int i = 0; i < mCount && n < capacity; ++i)
        if (mParticles[i].spriteIndex >= 0)
            n += mParticles[i].sprite.GetRenderSprite(out + n, capacity - n);
    return n;
}

// ---- SpriteExp

int SpriteExpParticle::Update(float dt)
{
    if (spriteIndex < 0)
        return 0;
    sprite.FrameUpdate(dt, 0);
    const bool drawn = sprite.GetSprite() != nullptr;
    // True on Parse's zero step and again on the first timed step, since elapsed is still 0 then.
    if (drawn && std::fabs(elapsed) < 0.001f) {
        sprite.SetPosition(position);
        if (!sprite.IsLooping()) {
            // Spreads the life over the frame changes: a life of 1 with lastFrame 4 passes 0.25. A
            // single-frame sprite passes its whole life, which avoids dividing by 0.
            sprite.SetAnimating(1, lastFrame > 0 ? life / lastFrame : life);
        } else {
            sprite.SetAnimating(1, -1.0f);
            // A random first frame keeps looping sprites of one burst from running in step.
            sprite.SetFrame(RandomInt(0, lastFrame));
        }
    }
    elapsed += dt;
    if (elapsed >= life) {
        spriteIndex = -1;
        return 0;
    }
    Vector3 moved;
    drift.Scale(moved, dt);
    // Drift moves the target, not the sprite, so the path bends gradually and still closes on the
    // target as life runs out.
    target.AddTo(moved);
    // factor shapes the flight: 1 is even, and 0.5 starts fast, being halfway after a quarter of
    // the life. A negative factor at elapsed 0 gives infinity, which the check below turns into
    // the start point.
    float f = std::pow(elapsed / life, factor);
    if (!std::isfinite(f))
        f = 0.0f;
    const Vector3 previous = position;
    position = Lerp(start, target, f);
    if (fade && drawn) {
        const SpriteEntry* entry = GetSpriteEntry(spriteIndex);
        // Darkening hides a sprite only when its colour is added to the background, so other blend
        // modes are left alone. Grey runs from 0.5 at the start to 0 at the target.
        if (entry && entry->blendMode == kBlendAdd) {
            const float grey = (1.0f - f) * 0.5f;
            sprite.SetColorRGB(grey, grey, grey);
        }
    }
    if (trace) {
        // Traces just this step's stretch. After a hit, the next trace begins at the hit point,
        // because previous is taken from position.
        const TraceResult hit = ClientWorldTrace(previous, position, nullptr, SpriteExp::kTraceMask, 0);
        if (Hits(hit))
            position = hit.mPoint;
    }
    if (drawn)
        sprite.SetPosition(position);
    return 1;
}

// Picks a random point at distance r from the spawn point. a1 and a2 must be unit vectors at right
// angles to mDirection and to each other; they go unused when the spread is 0 or less.
Vector3 SpriteExp::ChooseTarget(const Vector3& a1, const Vector3& a2) const
{
    const float r = RandomFloat(mMinRange, mMaxRange);
    Vector3 target;
    if (mSpread <= 0.0f) {
        mDirection.Scale(target, r);
        return target.AddTo(mPosition);
    }
    // spread is the full cone angle, so the tilt reaches half of it to either side: a spread of 90
    // degrees tilts by up to 45. Sine and cosine split r into sideways and forward parts, which
    // keeps the distance at r.
    const float tilt = RandomFloat(-mSpread * 0.5f, mSpread * 0.5f);
    const float turn = RandomFloat(0.0f, 2.0f * kPi);
    const float side = r * std::sin(tilt);
    const float x = -side * std::sin(turn);
    const float y = side * std::cos(turn);
    const float z = r * std::cos(tilt);
    target.Set(mPosition.x + a2.x * x + a1.x * y + mDirection.x * z,
               mPosition.y + a2.y * x + a1.y * y + mDirection.y * z,
               mPosition.z + a2.z * x + a1.z * y + mDirection.z * z);
    return target;
}

void SpriteExp::Parse(const Vector3* position, const Vector3* direction, const ParamList& params)
{
    mPosition = FiniteOrZero(position);
    mDirection = FiniteOrZero(direction);
    mDirection.Normalize();
    const char* spriteName = ReadText(params, "sprite", "");
    if (!spriteName[0])
        spriteName = "spark0";
    mSpread = ReadAngle(params, "spread", kPi);
    mMinRange = ReadFloat(params, "minrange", mMinRange);
    mMaxRange = ReadFloat(params, "maxrange", mMaxRange);
    mMinLife = ReadFloat(params, "minlife", mMinLife);
    mMaxLife = ReadFloat(params, "maxlife", mMaxLife);
    mFactor = ReadFloat(params, "factor", mFactor);
    mDrift = ReadVector(params, "drift", mDrift);
    mCount = static_cast<uint8_t>(ClampParticleCount(ReadInt(params, "count", kDefaultCount), kCountOfZero, kMaxParticles));
    mTrace = ReadInt(params, "trace", 0);
    const uint8_t fade = ReadInt(params, "fade", 0) > 0 ? 1 : 0;
    const uint32_t viewClasses = ReadViewClasses(params);

    Vector3 a1;
    Vector3 a2;
    if (mSpread > 0.0f) {
        // The helper must not be nearly parallel to the direction, or nothing would remain after
        // the projection is removed. Direction (1, 0, 0) uses up and gets a1 (0, 1, 0) and a2 (0,
        // 0, -1).
        const Vector3 h = std::fabs(std::fabs(mDirection.y) - 1.0f) < 0.1f ? Vector3{0.0f, 0.0f, -1.0f}
                                                                          : Vector3{0.0f, 1.0f, 0.0f};
        Vector3 along;
        mDirection.Scale(along, h.Dot(mDirection));
        h.Sub(a1, along);
        a1.Normalize();
        a2.Set(a1.y * mDirection.z - a1.z * mDirection.y, a1.z * mDirection.x - a1.x * mDirection.z,
               a1.x * mDirection.y - a1.y * mDirection.x);
    }
    int index = 0;
    const SpriteEntry* entry = GetSpriteData(spriteName, &index);
    const int tries = std::min(mTrace, kMaxTraceTries);
    for (int i = 0; i < mCount; ++i) {
        Vector3 target = ChooseTarget(a1, a2);
        // Every target chosen here is traced before it is used. A clear line keeps it, and a hit
        // pulls it back to the surface. A "trace" of 1 accepts the first result, while 5 allows up
        // to five tries.
        for (int attempt = 1; mTrace != 0; ++attempt) {
            const TraceResult hit = ClientWorldTrace(mPosition, target, nullptr, kTraceMask, 0);
            if (hit.mInside || hit.mDistance >= kTraceNoHit)
                break;
            target = hit.mPoint;
            // mDistance is compared as a squared distance: a minimum range of 128 asks for at
            // least 16384.
            if (hit.mDistance >= mMinRange * mMinRange || attempt >= tries)
                break;
            target = ChooseTarget(a1, a2);
        }
        SpriteExpParticle& p = mParticles[i];
        p.position = mPosition;
        p.start = mPosition;
        p.target = target;
        p.life = RandomFloat(mMinLife, mMaxLife);
        p.elapsed = 0.0f;
        p.factor = mFactor;
        p.drift = mDrift;
        p.trace = mTrace != 0 ? 1 : 0;
        p.fade = fade;
        p.spriteIndex = static_cast<int16_t>(index);
        p.lastFrame = static_cast<int16_t>(LastFrameOf(entry));
        p.sprite.SetSprite(index);
        if (p.sprite.GetSprite())
            p.sprite.SetViewClasses(viewClasses);
        // Needs the fields above filled in, as it places the sprite and starts its animation. A
        // life of 0 or less kills the particle right here.
        p.Update(0.0f);
    }
}

int SpriteExp::Update(float elapsed)
{
    int alive = 0;
    for (int i = 0; i < mCount; ++i)
        alive |= mParticles[i].Update(elapsed);
    return alive;
}

int SpriteExp::GetRenderObjects(RenderObject** out, int capacity)
{
    int n = 0;
    for (int i = 0; i < mCount && n < capacity; ++i)
        if (mParticles[i].spriteIndex >= 0)
            n += mParticles[i].sprite.GetRenderSprite(out + n, capacity - n);
    return n;
}

// ---- SmokeEffect

void SmokeEffect::Parse(const Vector3* position, const Vector3* direction, const ParamList& params)
{
    mPosition = FiniteOrZero(position);
    // A missing or near-zero direction keeps the previous one, which is up by default. The vector
    // is not normalized, so its length also scales offset and rise.
    const Vector3 d = FiniteOrZero(direction);
    if (std::fabs(d.x) >= 0.001f || std::fabs(d.y) >= 0.001f || std::fabs(d.z) >= 0.001f)
        mDirection = d;
    int index = 0;
    const SpriteEntry* entry = GetSpriteData(ReadText(params, "sprite", "cs_smoke"), &index);
    mSpriteIndex = static_cast<int16_t>(index);
    mSpriteType = entry ? entry->type : 0;
    mRange = ReadFloat(params, "range", mRange);
    mSpeed = ReadFloat(params, "speed", mSpeed);
    mFactor = ReadFloat(params, "factor", mFactor);
    mRate = ReadFloat(params, "rate", mRate);
    mDuration = ReadFloat(params, "duration", mDuration);
    mRise = ReadFloat(params, "rise", mRise);
    mOffset = ReadFloat(params, "offset", mOffset);
    mMinRotation = ReadVector(params, "minrot", Vector3());
    mMaxRotation = ReadVector(params, "maxrot", Vector3());
    // The parameters are in degrees, while Update adds the turn rates to angles in radians.
    mMinRotation.Scale(mMinRotation, kDegreesToRadians);
    mMaxRotation.Scale(mMaxRotation, kDegreesToRadians);
    // mSpeed serves as the life of a puff. The defaults give 2 * 2 + 10 = 14, enough for a puff
    // emitted at the very end of the duration to live out its 2.
    mRemaining = 2.0f * mSpeed + mDuration;
    mSpawnTimer = 0.0f;
    mUsedCount = 0;
}

// A negative scale means that no scale is put into the transform. The rotations, scale and move do
// not commute, so their order must stay.
void SmokeEffect::PlacePuff(SmokeParticle& puff, const Vector3& at, float scale)
{
    if (!puff.sprite.GetSprite())
        return;
    if (!IsTransformPlacedSprite(mSpriteType)) {
        puff.sprite.SetPosition(at);
        return;
    }
    Transform t;
    t.RotateZ(puff.angles.z);
    t.RotateY(puff.angles.y);
    t.RotateX(puff.angles.x);
    if (scale >= 0.0f)
        t.Scale(scale, scale, scale);
    t.Translate(at.x, at.y, at.z);
    puff.sprite.SetTransform(t);
}

int SmokeEffect::Update(float dt)
{
    int highest = -1;
    for (int i = 0; i < mUsedCount; ++i) {
        SmokeParticle& puff = mParticles[i];
        if (!puff.active)
            continue;
        puff.life = std::max(puff.life - dt, 0.0f);
        if (puff.life == 0.0f) {
            puff.active = 0;
            continue;
        }
        highest = i;
        // A puff that gets here has life above 0 and at most mSpeed, so the divisor is positive.
        // With mSpeed 2, life 1.5, factor 1 and range 100, a is 0.25, the scale 25 and the grey
        // 0.375.
        const float a = std::clamp(std::pow((mSpeed - puff.life) / mSpeed, mFactor), 0.0f, 1.0f);
        const float grey = (1.0f - a) * 0.5f;
        if (puff.sprite.GetSprite()) {
            puff.sprite.SetScale(mRange * a);
            puff.sprite.SetColorRGB(grey, grey, grey);
        }
        const float risen = mRise * (mSpeed - puff.life);
        const Vector3 at{mPosition.x + mDirection.x * (mOffset + risen), mPosition.y + mDirection.y * (mOffset + risen),
                         mPosition.z + mDirection.z * (mOffset + risen)};
        if (IsTransformPlacedSprite(mSpriteType)) {
            puff.angles.Set(WrapTwoTurns(puff.angles.x + puff.angularVelocity.x * dt),
                            WrapTwoTurns(puff.angles.y + puff.angularVelocity.y * dt),
                            WrapTwoTurns(puff.angles.z + puff.angularVelocity.z * dt));
        }
        PlacePuff(puff, at, mRange * a);
    }
    // Trims the range to the last live puff: with slots 0 and 4 live it becomes 5. No active puff
    // may lie beyond it, since the loops stop there.
    mUsedCount = static_cast<uint8_t>(highest + 1);
    if (mDuration > 0.0f) {
        mDuration -= dt;
        mSpawnTimer -= dt;
        if (mSpawnTimer <= 0.0f) {
            // A negative rate asks for irregular gaps: -2 waits a random time between 0 and 2.
            mSpawnTimer = mRate >= 0.0f ? mRate : RandomFloat(0.0f, -mRate);
            Emit();
        }
    }
    // The end depends on this timer alone, not on whether puffs are still alive.
    mRemaining -= dt;
    return mRemaining > 0.0f ? 1 : 0;
}

// Takes the lowest free slot. When all are busy no puff appears, and the caller has already
// restarted its timer, so that turn is skipped.
void SmokeEffect::Emit()
{
    for (int i = 0; i < kMaxParticles; ++i) {
        SmokeParticle& puff = mParticles[i];
        if (puff.active)
            continue;
        puff.active = 1;
        puff.life = mSpeed;
        puff.sprite.SetSprite(mSpriteIndex);
        if (puff.sprite.GetSprite()) {
            puff.sprite.SetPosition(mPosition);
            puff.sprite.SetAlpha(1.0f);
            puff.sprite.SetScale(0.0f);
        }
        if (IsTransformPlacedSprite(mSpriteType)) {
            puff.angles.Set(RandomFloat(0.0f, kPi * 0.5f), RandomFloat(0.0f, kPi * 0.5f), RandomFloat(0.0f, 2.0f * kPi));
            puff.angularVelocity.Set(RandomFloat(mMinRotation.x, mMaxRotation.x),
                                     RandomFloat(mMinRotation.y, mMaxRotation.y),
                                     RandomFloat(mMinRotation.z, mMaxRotation.z));
            const Vector3 at{mPosition.x + mDirection.x * mOffset, mPosition.y + mDirection.y * mOffset,
                             mPosition.z + mDirection.z * mOffset};
            PlacePuff(puff, at, -1.0f);
        }
        // Filling a gap must not shrink the range: slot 2 with 5 in use leaves 5.
        mUsedCount = static_cast<uint8_t>(std::max<int>(mUsedCount, i + 1));
        return;
    }
}

int SmokeEffect::GetActiveCount() const
{
    int n = 0;
    for (int i = 0; i < mUsedCount; ++i)
        n += mParticles[i].active ? 1 : 0;
    return n;
}

int SmokeEffect::GetRenderObjects(RenderObject** out, int capacity)
{
    int n = 0;
    for (int i = 0; i < mUsedCount && n < capacity; ++i)
        if (mParticles[i].active)
            n += mParticles[i].sprite.GetRenderSprite(out + n, capacity - n);
    return n;
}
