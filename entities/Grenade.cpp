/*
 * Runs thrown devices as small state machines on top of the throwable's motion. Launch turns an
 * armed grenade into a burning one, CheckState compares mTimer with the game time and calls the
 * virtual Explode, and a second timeout marks it done. The flash-bang applies its effect once
 * inside Explode, while the gas grenade applies it in repeated ticks during the explosion phase.
 * Both replace grenade::Update and so must call throwable::Update and CheckState themselves. The
 * chemlite shares none of these states: a bounce lights it and its own countdown removes it.
 */
#include "entities/Grenade.h"

#include <algorithm>
#include <cmath>

#include "characters/Char.h"
#include "engine/MathUtils.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "game/tables/GameEvents.h"

EntityClass grenade::kClass = EntityClass::Of<grenade>("grenade", kClassId, {
    ENTITY_MEMBER(mTimer, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mFuse, kPropertyMode_Local),
    ENTITY_MEMBER(mExplDuration, kPropertyMode_Local),
    ENTITY_MEMBER(mState, kPropertyMode_ServerToClient),
});
EntityClass flashbang::kClass = EntityClass::Of<flashbang>("flashbang", kClassId, {
    ENTITY_MEMBER(mBaseRotAxis, kPropertyMode_Local),
});
EntityClass csgrenade::kClass = EntityClass::Of<csgrenade>("csgrenade", kClassId, {
    ENTITY_MEMBER(mBaseRotAxis, kPropertyMode_Local),
    ENTITY_MEMBER(mNextGasTime, kPropertyMode_Local),
});
EntityClass chemlite::kClass = EntityClass::Of<chemlite>("chemlite", kClassId, {
    ENTITY_MEMBER(mLight, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mLightOn, kPropertyMode_Local),
    ENTITY_MEMBER(mColor, kPropertyMode_Local),
    ENTITY_MEMBER(mRange, kPropertyMode_Local),
});

namespace {
const Vector3 kUpright{0.0f, 0.0f, 1.0f};
constexpr float kSpinPerSpeedSquared = 0.001f;
constexpr float kGrenadeLift = 3.0f;
constexpr float kChemliteLift = -0.5f;
constexpr float kFullLevel = 10.0f;
constexpr float kTimerEpsilon = 0.001f;

float Now() { return GameApp::mGameTime; }

// level + add, never above the characters' ceiling.
float AddLevel(float level, float add) { return std::min(level + add, Char::kMaxStunLevel); }
}

// ---- grenade

grenade::grenade()
{
    mFuse = kDefaultFuse;
    mExplDuration = kDefaultExplDuration;
}

void grenade::Update(float dt)
{
    throwable::Update(dt);
    CheckState();
}

void grenade::Launch(const Vector3& velocity, const EntityHandleProperty& owner)
{
    // Only an armed grenade starts burning. Launched in another state it just flies, with state
    // and timer untouched.
    if (mState.Get() == kGrenade_Armed) {
        mState = kGrenade_Fuse;
        mTimer = Now() + mFuse.Get();
    }
    throwable::Launch(velocity, owner);
}

void grenade::Explode()
{
    mState = kGrenade_Exploding;
    mTimer = Now() + mExplDuration.Get();
    mVisible = 0;
}

void grenade::CheckState()
{
    // At most one transition happens per call, and Explode sets mTimer anew for the next phase.
    // With the default times, a plain grenade launched at 10.0 explodes once the clock passes 11.5
    // and is done about half a second later.
    if (mState.Get() == kGrenade_Fuse && mTimer.Get() < Now())
        Explode();
    else if (mState.Get() == kGrenade_Exploding && mTimer.Get() < Now())
        mState = kGrenade_Done;
}

void grenade::Stop()
{
    // The zero is copied from acceleration to target velocity to velocity, so nothing is left to
    // set the grenade moving again. Collisions go off as well, and it stays where it exploded.
    mPosAccel.Set(0.0f, 0.0f, 0.0f);
    mPosTargetVel = mPosAccel.Get();
    mPosVel = mPosTargetVel.Get();
    mCollideWorld = 0;
    mCollideActors = 0;
}

// ---- the spinning grenades

SpinningGrenade::SpinningGrenade()
{
    mFuse = kDefaultFuse;
    mElasticity = kDefaultElasticity;
    mRotationAxis = kUpright;
    mBaseRotAxis = mRotationAxis.Get();
}

void SpinningGrenade::Launch(const Vector3& velocity, const EntityHandleProperty& owner)
{
    grenade::Launch(velocity, owner);
    // Whatever axis the grenade has at launch becomes the one that bounces tilt from and ResetSpin
    // returns to.
    mBaseRotAxis = mRotationAxis.Get();
    mAngleVel = RandomFloat(-kMaxSpin, kMaxSpin);
}

void SpinningGrenade::OnBounce()
{
    throwable::OnBounce();
    // Starting from the base axis keeps the tilts of successive bounces from adding up.
    mRotationAxis = mBaseRotAxis.Get();
    const float speedSquared = mPosVel.Get().LengthSquared();
    // Written as a negation so that a speed that is not a number also stops the spin.
    if (!(speedSquared > kRestSpeedSquared)) {
        mAngleVel = 0.0f;
        return;
    }
    // The tilt is in radians, about the x axis, and at least 1. A speed of 50 gives 0.001 * 2500 =
    // 2.5, while speeds below about 31.6 get the minimum.
    const float a = std::max(kSpinPerSpeedSquared * speedSquared, 1.0f);
    const Vector3 axis = mRotationAxis.Get();
    mRotationAxis.Set(axis.x, std::cos(a) * axis.y - std::sin(a) * axis.z,
                      std::sin(a) * axis.y + std::cos(a) * axis.z);
}

bool SpinningGrenade::IsResting() const
{
    return !mFalling.Get() && mPosVel.Get().LengthSquared() <= kRestSpeedSquared;
}

void SpinningGrenade::ResetSpin()
{
    mRotationAxis = mBaseRotAxis.Get();
    mAngleVel = 0.0f;
}

void SpinningGrenade::ShowSkin(float lift)
{
    actor::CreateSceneObjects();
    mRender = kRender_Skin;
    mRenderOffset.Set(0.0f, lift, 0.0f);
}

// ---- flashbang

flashbang::flashbang() = default;

void flashbang::Update(float dt)
{
    // The state is handled before the movement, so an exploding grenade is stopped before
    // throwable::Update could carry it on. CheckState comes last, so a change of state is acted on
    // in the next update.
    switch (mState.Get()) {
    case kGrenade_Exploding:
        Stop();
        break;
    case kGrenade_Done:
        Remove();
        break;
    default:
        if (IsResting())
            ResetSpin();
        break;
    }
    throwable::Update(dt);
    CheckState();
}

void flashbang::CreateSceneObjects()
{
    ShowSkin(kGrenadeLift);
}

float flashbang::StunLevel(Char& character, float range)
{
    const Vector3 at = mPos.Get();
    Vector3 apart;
    character.mPos.Get().Sub(apart, at);
    // Cover spares no one this near, so the line of sight is traced only beyond.
    if (apart.LengthSquared() > kCoverDistanceSquared &&
        WorldTrace(at, character.mPos.Get(), this, kSightMask, 0).mDistance < kTraceNoHit)
        return 0.0f;

    const float p = character.mAimPitch.Get();
    const float h = character.mAimHeading.Get();
    // Unit view direction from the angles: heading 0 and pitch 0 look along +z, and a positive
    // pitch looks down.
    const Vector3 facing{std::sin(h) * std::cos(p), -std::sin(p), std::cos(h) * std::cos(p)};
    const Vector3 eye = character.GetEyePosition();
    Vector3 toGrenade;
    at.Sub(toGrenade, eye);
    const float d = toGrenade.Normalize();
    const float f = toGrenade.Dot(facing);

    // Falls linearly with the distance from the eye: at 128 of 512 units the level is 0.75 * 10 =
    // 7.5. Facing away halves it to 3.75, a dot product of 0.5 scales it by 0.8 to 6, and from 0.7
    // upwards it stays whole. Beyond the range it goes negative, which the caller discards.
    float level = d > 0.0f ? (1.0f - d / range) * kFullLevel : kFullLevel;
    if (f <= 0.0f)
        level *= 0.5f;
    else if (f < kFullFacing)
        level *= f + 0.3f;
    return level;
}

void flashbang::Explode()
{
    const float range = GetConfigFloat("FlashbangAffectRange", kDefaultRange);
    // Repeats the base class's steps instead of calling it. The state must leave the fuse phase
    // here, or CheckState would explode the grenade again on the next update.
    mState = kGrenade_Exploding;
    mTimer = Now() + mExplDuration.Get();
    mVisible = 0;
    const Vector3 at = mPos.Get();
    SendEffect("flashbang_exp", &at, nullptr, nullptr);

    GameEntity* affected[kMaxAffected];
    int count = 0;
    SphereIterator reach(at, range);
    // The limit counts characters actually stunned, as skipped actors take no place in the array.
    // Once it is full, the remaining ones in reach get no stun level either.
    while (count < kMaxAffected) {
        actor* a = reach.NextActorInRadius();
        if (!a)
            break;
        Char* character = AsChar(a);
        if (!character || character->IsKindOf(Char::kOfficerClassName))
            continue;
        const float level = StunLevel(*character, range);
        if (!(level > 0.0f))
            continue;
        character->mFlashbangLevel = AddLevel(character->mFlashbangLevel.Get(), level);
        affected[count++] = character;
    }
    NotifyAIFlashbang(affected, count, at);
    // The event is sent only if the thrower still resolves to a character.
    if (Char* owner = AsChar(mOwner.ResolveServer()))
        SendGameEvent(GetGameEventId("UsedFlashbang"), owner, nullptr);
    ExplosiveAtmosphereCheck(at);
}

// ---- csgrenade

csgrenade::csgrenade()
{
    mExplDuration = kGasDuration;
    mBaseRotAxis = kUpright;
}

void csgrenade::Launch(const Vector3& velocity, const EntityHandleProperty& owner)
{
    SpinningGrenade::Launch(velocity, owner);
    // Overrides the fuse time just set by grenade::Launch. The state is already the fuse phase, so
    // this far-off time is what keeps CheckState from exploding the grenade in flight.
    mTimer = kFuseWaiting;
}

void csgrenade::Update(float dt)
{
    const float range = GetConfigFloat("GasAffectRange", kDefaultRange);
    switch (mState.Get()) {
    case kGrenade_Exploding:
        Stop();
        if (mNextGasTime.Get() < Now()) {
            // Scheduled from the current time, not from the missed due time, so a long frame
            // yields one tick and no burst of late ones.
            mNextGasTime = Now() + kGasInterval;
            GasTick(range);
        }
        break;
    case kGrenade_Done:
        break;
    default:
        // The fuse starts once: after mTimer gets a real time it no longer matches the waiting
        // value, and later updates at rest leave it alone. The tolerance allows for float storage.
        if (IsResting() && std::fabs(mTimer.Get() - kFuseWaiting) < kTimerEpsilon) {
            ResetSpin();
            mTimer = Now() + mFuse.Get();
        }
        break;
    }
    throwable::Update(dt);
    CheckState();
}

void csgrenade::GasTick(float range)
{
    const Vector3 at = mPos.Get();
    GameEntity* room = PointInCell(at);
    SphereIterator reach(at, range);
    while (actor* a = reach.NextActorInRadius()) {
        Char* character = AsChar(a);
        if (!character || character->mImmuneToCSGas.Get())
            continue;
        const Vector3 there = character->mPos.Get();
        // Characters in the grenade's own cell get gas without a trace. Elsewhere something in the
        // way spares them, unless what the trace hit is the character itself.
        if (PointInCell(there) != room) {
            const TraceResult line = WorldTrace(at, there, this, kGasMask, 0);
            if (line.mDistance < kTraceNoHit && line.mHitEntity != character)
                continue;
        }
        const float d = at.Distance(there);
        if (!(d < range))
            continue;
        // At 64 of 256 units a tick adds 0.75 * 10 = 7.5. Ticks accumulate on the character up to
        // the ceiling in AddLevel.
        const float level = d <= 0.0f ? kFullLevel : (1.0f - d / range) * kFullLevel;
        if (level <= 0.0f)
            continue;
        character->mCSGasLevel = AddLevel(character->mCSGasLevel.Get(), level);
    }
}

void csgrenade::Explode()
{
    mState = kGrenade_Exploding;
    mTimer = Now() + mExplDuration.Get();
    // Unlike the flash-bang, the canister stays in sight while it gives off gas.
    mVisible = 1;
    const Vector3 at = mPos.Get();
    SendEffect("csg_exp", &at, nullptr, nullptr);
    NotifyAIGas(at);
    if (Char* owner = AsChar(mOwner.ResolveServer()))
        SendGameEvent(GetGameEventId("UsedCSGas"), owner, nullptr);
    ExplosiveAtmosphereCheck(at);
}

void csgrenade::CreateSceneObjects()
{
    ShowSkin(kGrenadeLift);
}

// ---- chemlite

chemlite::chemlite()
{
    mColor.Set(0.0f, 1.0f, 0.25f);
    mRange = kDefaultRange;
}

void chemlite::OnBounce()
{
    mLightOn = 1;
}

void chemlite::Update(float dt)
{
    // Moves first, so that the light is placed at this update's position and follows the stick as
    // it rolls.
    throwable::Update(dt);
    if (!mLightOn.Get())
        return;
    // The countdown runs only once the stick is lit, so time in flight before the first bounce
    // costs nothing.
    if (mLightTime > dt) {
        mLightTime -= dt;
        mLight.Place(mPos.Get(), mColor.Get(), mRange.Get(), nullptr);
        mLight.SetEnabled(1);
        return;
    }
    mLight.SetEnabled(0);
    Remove();
}

void chemlite::CreateSceneObjects()
{
    actor::CreateSceneObjects();
    mRender = kRender_Skin;
    mRenderOffset.Set(0.0f, kChemliteLift, 0.0f);
}
