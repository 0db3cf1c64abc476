/*
 * Flies a missile by integrating speed and direction on each update, then places its model,
 * flames, corona and light at the new position. Parse sets the launch state and plays the launch
 * sound; Update steers before it moves and moves before it places, so the visuals match the
 * current position. Once the travel time is over drawing stops, but with a hit the effect lives on
 * to spawn the explosion once and play the delayed sound.
 */
#include "effects/MissileEffect.h"

#include <algorithm>
#include <cmath>

#include "effects/EffectParams.h"
#include "effects/ThrownSkin.h"
#include "engine/Geometry.h"
#include "engine/MathUtils.h"
#include "engine/Transform.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/ParamList.h"
#include "game/tables/PresentationDataTables.h"
#include "game/tables/TableResources.h"
#include "objects/SoundProperty.h"

namespace {

constexpr int kHighestDetail = 2;

// The remaining angle, taken the short way round, serves as the turn rate and is capped at
// kMaxTurnRate. A gap of 0.4 radians over 0.05 seconds turns 0.02, so the turn eases off as it
// nears the wanted angle.
float TurnToward(float current, float wanted, float elapsed)
{
    const float delta = std::clamp(WrapHalfTurn(wanted - current), -MissileEffect::kMaxTurnRate,
                                   MissileEffect::kMaxTurnRate);
    return WrapTwoTurns(current + delta * elapsed);
}

// The first nine elements hold the three axes as rows, and the last three hold the position.
Transform Rows(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& at)
{
    Transform t;
    t.m[0] = a.x, t.m[1] = a.y, t.m[2] = a.z;
    t.m[3] = b.x, t.m[4] = b.y, t.m[5] = b.z;
    t.m[6] = c.x, t.m[7] = c.y, t.m[8] = c.z;
    t.m[9] = at.x, t.m[10] = at.y, t.m[11] = at.z;
    return t;
}

// Sprites are made only from a sprites table; without one there is nothing to place.
void PlaceSprite(SpriteProperty& sprite, const Transform& t)
{
    if (sprite.GetSprite())
        sprite.SetTransform(t);
}

// The sprite of the entry named by the key; the entry's half width (0 when none).
float MakeSprite(SpriteProperty& sprite, const ParamList& params, const char* key)
{
    int found = 0;
    const char* name = params.GetString(key, &found);
    if (!found)
        return 0.0f;
    int index = 0;
    const SpriteEntry* entry = GetSpriteData(name, &index);
    sprite.SetSprite(index);
    return entry ? entry->firstExtent : 0.0f;
}

uint32_t NextMissileNumber()
{
    static uint32_t next = 0x200000;  // apart from the entities' serials and the thrown models
    return next++;
}

}  // namespace

void MissileEffect::Parse(const Vector3* position, const Vector3* direction, const ParamList& params)
{
    mPosition = FiniteOrZero(position);
    mDirection = FiniteOrZero(direction);
    VecYawPitch(mDirection, mYaw, mPitch);
    mSpeed = 0.0f;
    mStartTime = GameApp::mGameTime;
    mLastSmoke = 0.0f;
    mTarget = ReadVector(params, "target", mTarget);
    mTravelTime = ReadFloat(params, "travel_time", mTravelTime);
    mHit = ReadInt(params, "hit_target", 0) > 0 ? 1 : 0;
    mHitEffect = params.GetString("hit_effect");
    int found = 0;
    const char* hitSound = params.GetString("hit_sound", &found);
    if (found) {
        int index = 0;
        GetSoundData(hitSound, &index);
        mHitSound = index;
    }
    mSoundDelay = ReadFloat(params, "sound_delay", mSoundDelay);

    const char* skin = params.GetString("Skin");
    // A skin name without an entry leaves the model unset, and the missile flies with whatever
    // sprites it has.
    if (HasSkinEntry(skin))
        mModel.SetSkin(skin, NextMissileNumber());
    MakeSprite(mFlameA, params, "flameA");
    // Both sprites come from the same "flameB" entry; PlaceFlames lays them along the flight axis
    // in two crossed planes.
    mFlameHalfWidth1 = MakeSprite(mFlameB1, params, "flameB");
    mFlameHalfWidth2 = MakeSprite(mFlameB2, params, "flameB");
    if (mFlameA.GetSprite())
        mFlameA.SetAngle(kFlameAngleLimit);

    const char* sound = params.GetString("sound", &found);
    if (found) {
        int index = 0;
        GetSoundData(sound, &index);
        PlaySoundEntry(index, &mPosition);
    }
    params.GetString("corona", &found);
    if (found) {
        MakeSprite(mCorona, params, "corona");
        mHasCorona = 1;
    }
}

void MissileEffect::Steer(float elapsed)
{
    Vector3 d;
    mTarget.Sub(d, mPosition);
    d.Normalize();
    mYaw = TurnToward(mYaw, VecHeadingAngle(d), elapsed);
    Vector3 h{d.x, 0.0f, d.z};
    h.Normalize();
    // The angle between the direction and its horizontal part. Rounding can push the dot product
    // just past 1, where acos would return NaN, hence the clamp.
    float wanted = std::acos(std::clamp(h.Dot(d), -1.0f, 1.0f));
    // Negative pitch points up, matching the -sin in the direction below: a target 45 degrees
    // above gives -0.785 and a y of about +0.707.
    if (d.y > 0.0f)
        wanted = -wanted;
    mPitch = TurnToward(mPitch, wanted, elapsed);
    mDirection.Set(std::sin(mYaw) * std::cos(mPitch), -std::sin(mPitch), std::cos(mYaw) * std::cos(mPitch));
}

void MissileEffect::PlaceFlames(float t)
{
    const Vector3& d = mDirection;
    // The first two rows are perpendicular to d: the first has no x part, and the second is the
    // cross product of d with the first.
    mModel.SetTransform(Rows({0.0f, d.z, -d.y}, {-(d.y * d.y + d.z * d.z), d.x * d.y, d.x * d.z}, d, mPosition));

    const Vector3 b = Scaled(d, -1.0f);
    const Vector3 u{0.0f, b.z, -b.y};
    const Vector3 w{-(b.y * b.y + b.z * b.z), b.x * b.y, b.x * b.z};
    // New random scales on each update make the flames flicker. Past kCoronaAfter the width jumps
    // from about 1 to about 5, at the moment the corona starts to be drawn.
    const float r1 = t <= kCoronaAfter ? RandomFloat(0.75f, 1.25f) : RandomFloat(4.0f, 6.0f);
    const float r2 = RandomFloat(6.75f, 10.5f);
    PlaceSprite(mFlameA, Rows(Scaled(u, r1), Scaled(w, r1), Scaled(b, r2), mPosition));
    // The sprite's half width is stretched by r2 along the backward axis, so shifting the centre
    // by the same amount keeps its front edge at the missile. With r2 = 8 and a half width of 4,
    // the shift is 32.
    PlaceSprite(mFlameB1, Rows(Scaled(b, r2), Scaled(w, r1), Scaled(u, r1), Plus(mPosition, Scaled(b, r2 * mFlameHalfWidth1))));
    PlaceSprite(mFlameB2,
                Rows(Scaled(b, r2), Scaled(u, -r1), Scaled(w, r1), Plus(mPosition, Scaled(b, r2 * mFlameHalfWidth2))));
}

void MissileEffect::Explode()
{
    // Set before the early returns, so the explosion is tried once even when there is no effect
    // name or no player position.
    mExploded = 1;
    if (mHitEffect.empty())
        return;
    Vector3 player;
    if (!GetLocalPlayerPosition(&player))
        return;
    Vector3 n;
    mPosition.Sub(n, player);
    n.Normalize();
    // The effect is spawned kHitDistance from the player along the line to the missile, however
    // far away the missile is, and faces back to the player.
    const Vector3 at = Plus(player, Scaled(n, kHitDistance));
    const Vector3 facing = Scaled(n, -1.0f);
    SpawnEffect(mHitEffect.c_str(), &at, &facing, nullptr);
}

int MissileEffect::Update(float elapsed)
{
    const float now = GameApp::mGameTime;
    const float t = now - mStartTime;
    mCorona.FrameUpdate(elapsed, 0);
    if (t > kSteerAfter)
        Steer(elapsed);
    // At 384 units per second squared for 4 seconds the speed levels off near 1536.
    if (t < kAccelerateUntil)
        mSpeed += kAcceleration * elapsed;
    mPosition.AddTo(Scaled(mDirection, mSpeed * elapsed));
    PlaceFlames(t);
    if (mCorona.GetSprite())
        mCorona.SetPosition(mPosition);
    if (t < kLightUntil && GetTableResources().GetDetailLevel() >= kHighestDetail) {
        mLight.Place(mPosition, {1.0f, 1.0f, 0.65f}, kLightRange, nullptr);
        mLight.SetEnabled(1);
    } else {
        // Covers both an expired light time and a detail level below the highest.
        mLight.SetEnabled(0);
    }
    // One puff at most per update, so frames longer than the interval leave wider gaps in the
    // trail.
    if (now - mLastSmoke > kSmokeInterval) {
        const Vector3 at = Plus(mPosition, Scaled(mDirection, -kSmokeBehind));
        const Vector3 down{0.0f, -1.0f, 0.0f};
        SpawnEffect("missile_smoke", &at, &down, nullptr);
        mLastSmoke = now;
    }
    // With the defaults and a hit, the missile flies up to 6 seconds, explodes in the first update
    // after that, and plays its sound and ends in the first update after 7. Without a hit it ends
    // right after 6.
    if (t <= mTravelTime)
        return 1;
    if (!mHit)
        return 0;
    if (!mExploded)
        Explode();
    if (t <= mTravelTime + mSoundDelay)
        return 1;
    if (mHitSound >= 0)
        PlaySoundEntry(mHitSound, &mPosition);
    return 0;
}

int MissileEffect::GetRenderObjects(RenderObject** out, int capacity)
{
    // Nothing is drawn while the effect merely waits for its hit sound.
    if (capacity < 1 || GameApp::mGameTime - mStartTime >= mTravelTime)
        return 0;
    int n = 0;
    n += mFlameA.GetRenderSprite(out + n, capacity - n);
    if (n < capacity)
        n += mFlameB1.GetRenderSprite(out + n, capacity - n);
    if (n < capacity)
        n += mFlameB2.GetRenderSprite(out + n, capacity - n);
    if (n < capacity)
        n += mModel.GetRenderObject(out + n, capacity - n);
    if (n < capacity && mHasCorona && GameApp::mGameTime - mStartTime > kCoronaAfter)
        n += mCorona.GetRenderSprite(out + n, capacity - n);
    return n;
}
