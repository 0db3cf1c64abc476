/*
 * Drives a camera that turns within limits around a rest direction, follows living characters and
 * lights the spot it points at. Think runs at intervals and only decides: it moves mState between
 * wandering, tracking, hunting and scanning and picks where to look. Update turns the camera on
 * each call, mostly toward mWanderPoint, which links the two halves. mSeekTime is the shared
 * timer, and its meaning depends on the state. CheckPoint answers whether a point is in reach,
 * hidden or in view, and the replicated angles and state let clients place the light spot and
 * corona.
 */
#include "entities/SecurityCam.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "characters/Char.h"
#include "engine/Geometry.h"
#include "engine/MathUtils.h"
#include "engine/Transform.h"
#include "effects/EffectParams.h"
#include "entities/TargetPoint.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "game/tables/ParamList.h"
#include "game/tables/TableResources.h"

// Clients receive what drawing and sound need: angles, rest pose, light, corona, flags, state and
// sound. Ranges, speeds, timers and targets are Local, as the decisions are made from them on the
// server.
EntityClass securitycam::kClass = EntityClass::Of<securitycam>("securitycam", kClassId, {
    ENTITY_UNNAMED(mLight, kPropertyMode_Local),
    ENTITY_MEMBER(mYaw, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mPitch, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mYawRange, kPropertyMode_Local),
    ENTITY_MEMBER(mPitchRange, kPropertyMode_Local),
    ENTITY_MEMBER(mYawSpeed, kPropertyMode_Local),
    ENTITY_MEMBER(mPitchSpeed, kPropertyMode_Local),
    ENTITY_MEMBER(mBaseYaw, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mBasePitch, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mLightColor, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mFlags, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mLightOffset, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mCorona, kPropertyMode_Local),
    ENTITY_MEMBER(mCoronaIndex, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mTarget, kPropertyMode_Local),
    ENTITY_MEMBER(mCurTarget, kPropertyMode_Local),
    ENTITY_MEMBER(mTrackEnt, kPropertyMode_Local),
    ENTITY_MEMBER(mState, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mCheckTime, kPropertyMode_Local),
    ENTITY_MEMBER(mSeekTime, kPropertyMode_Local),
    ENTITY_MEMBER(mHuntPauseTime, kPropertyMode_Local),
    ENTITY_MEMBER(mWanderPoint, kPropertyMode_Local),
    ENTITY_MEMBER(mSound, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mMoved, kPropertyMode_Local),
    ENTITY_MEMBER(mScanTime, kPropertyMode_Local),
    ENTITY_MEMBER(mLightCone, kPropertyMode_ServerToClient, 1),
});

// HandleCommand passes the size of this table as a literal 3, so both must change together.
const EntityCommand securitycam::kCommands[3] = {
    {"On", &securitycam::CmdOn},
    {"Off", &securitycam::CmdOff},
    {"Die", &securitycam::CmdDie},
};

namespace {

// The smallest turn that counts as movement and keeps the servo sound going.
constexpr float kTurnEpsilon = 0.001f;
constexpr float kServoHold = 0.5f;
constexpr uint32_t kSightMask = 0x210080;
constexpr uint32_t kHiddenMask = 0x10080;
constexpr uint32_t kSpotMask = 0x1310094;
constexpr float kSpotStart = 32.0f;
constexpr float kSpotReach = 5000.0f;
constexpr float kSpotShortOfHit = 6.0f;
// These two bounds are the squares of 30 and 720, since LightSpotRadius works on squared
// distances.
constexpr float kSpotMinSquared = 900.0f;
constexpr float kSpotMaxSquared = 518400.0f;
constexpr float kSpotGrowth = 0.0000019256693f * 70.0f;
constexpr float kSpotMinRadius = 20.0f;
constexpr float kCoronaCone = 1.745329f;
constexpr float kCoronaRoll = 0.1745329f;
constexpr float kRandomPointReach = 10.0f;
constexpr int kSpotDetail = 2;
constexpr const char* kServoSound = "SecCamServo";
// Picked by the "corona" parameter less one, so the order is part of the map data's meaning.
constexpr const char* kCoronaNames[] = {"corona_small", "corona_med", "corona_large"};

float Now() { return GameApp::mGameTime; }

// Never undefined for reversed bounds or a value that is not a number.
float Clamp(float value, float lo, float hi) { return std::fmax(lo, std::fmin(value, hi)); }

// Heading and pitch of point seen from eye.
void AnglesTo(const Vector3& eye, const Vector3& point, float* yaw, float* pitch)
{
    Vector3 d = Minus(point, eye);
    d.Normalize();
    VecYawPitch(d, *yaw, *pitch);
}

// The error taken whole within the limit, else the limit with the error's sign.
float Step(float error, float limit)
{
    // With a limit of 0.05, an error of 0.3 gives 0.05, while -0.02 is returned whole and lands
    // exactly on the goal.
    if (std::fabs(error) <= limit)
        return error;
    if (std::fabs(error) <= kTurnEpsilon)
        return 0.0f;
    return error < 0.0f ? -limit : limit;
}

} // namespace

securitycam::securitycam() = default;

// Takes a vector from the rest frame, where +Z is straight ahead, to the given angles. Spawn
// builds the inverse from the same turns negated and in reverse order, so a change of order here
// must be mirrored there.
Vector3 securitycam::Rotate(const Vector3& v, float yaw, float pitch)
{
    Transform t;
    t.SetIdentity();
    t.RotateX(pitch);
    t.RotateY(yaw);
    Vector3 out = v;
    t.TransformPoint(v, out);
    return out;
}

Vector3 securitycam::ViewDirection(float yaw, float pitch) { return Rotate(Vector3{0.0f, 0.0f, 1.0f}, yaw, pitch); }

void securitycam::Spawn(int solidId, int lightId, ParamList& params)
{
    actor::Spawn(solidId, lightId, params);
    // Both ranges count to each side of the rest angle: a range of 0.5 around a rest yaw of 1.0
    // allows 0.5 to 1.5.
    mYawRange = params.GetAngle("YawRange");
    mPitchRange = params.GetAngle("PitchRange");
    mYawSpeed = ReadAngle(params, "YawSpeed", kDefaultTurnSpeed);
    mPitchSpeed = ReadAngle(params, "PitchSpeed", kDefaultTurnSpeed);
    mScanTime = ReadFloat(params, "ScanTime", kDefaultScanTime);
    mLightColor = ReadVector(params, "LightColor", Vector3{1.0f, 1.0f, 1.0f});
    mLightCone = ReadFloat(params, "LightCone", 1.0f);
    mFlags = static_cast<int16_t>(params.GetInt("spawnflags"));
    mTarget.Set(params.GetString("target"));
    mCurTarget.Set("");

    mCollideWorld = 0;
    mCollideActors = 1;
    mMoveAxes = Vector3{0.0f, 0.0f, 0.0f};
    mBoundRadius = 0.0f;
    mBoundHeightA = 0.0f;
    mBoundHeightB = 0.0f;
    mBoundBoxHeight = 0.0f;
    mMass = 0.0f;

    // The random first check spreads the thinking of cameras that spawn together over different
    // updates.
    mCheckTime = Now() + RandomFloat(0.0f, kThinkInterval);
    // A time already past, which makes the first wander think choose a point at once.
    mSeekTime = 0.0f;
    mHuntPauseTime = 0.0f;
    mMoved = 0.0f;
    mWanderPoint = mOrigin.Get();
    mTrackEnt = EntityHandle{};
    mState = HasFlag(kFlag_StartOff) ? kCam_Off : kCam_Wander;

    const Vector3 origin = mOrigin.Get();
    int found = 0;
    const Vector3 rest = params.GetVector("Origin2", &found);
    // Without Origin2 the camera rests facing along +X.
    Vector3 d{1.0f, 0.0f, 0.0f};
    if (found) {
        d = Minus(rest, origin);
        d.Normalize();
    } else {
        DebugTrace("Origin2 not found -- camera will not work properly");
    }
    float yaw = 0.0f, pitch = 0.0f;
    VecYawPitch(d, yaw, pitch);
    mBaseYaw = WrapHalfTurn(yaw);
    mBasePitch = pitch;
    mYaw = mBaseYaw.Get();
    mPitch = mBasePitch.Get();

    // The lens in the rest frame: the turns undone, last one first.
    Transform undo;
    undo.SetIdentity();
    undo.RotateY(-mBaseYaw.Get());
    undo.RotateX(-mBasePitch.Get());
    // PlaceCorona turns this offset by the current angles, so at the rest angles it comes out at
    // Origin3 again.
    const Vector3 lens = Minus(params.GetVector("Origin3"), origin);
    Vector3 offset = lens;
    undo.TransformPoint(lens, offset);
    mLightOffset = offset;

    const int corona = params.GetInt("corona");
    // Stored plus one so that zero can mean no corona: sprite 4 is kept as 5, and
    // CreateSceneObjects takes the one off again.
    mCoronaIndex = 0;
    if (corona >= 1 && corona <= 3) {
        int index = 0;
        GetSpriteData(kCoronaNames[corona - 1], &index);
        mCoronaIndex = static_cast<int16_t>(index + 1);
    }
}

// Returns 0 for a point out of reach, but also for one in reach that is outside the view cone and
// not found hidden. Aim is judged by the cosine between the view direction and the line to the
// point; on target sets the in-view bit too. Without `trace` the hidden bit is never set.
int securitycam::CheckPoint(const Vector3& point, bool trace)
{
    const Vector3 origin = mOrigin.Get();
    float yaw = 0.0f, pitch = 0.0f;
    AnglesTo(origin, point, &yaw, &pitch);
    // The negated comparisons make an angle that is not a number count as out of reach. The yaw
    // difference is wrapped so that two headings on either side of the half-turn seam still
    // compare as close.
    if (!(std::fabs(WrapHalfTurn(yaw - mBaseYaw.Get())) <= mYawRange.Get() + kReachMargin) ||
        !(std::fabs(pitch - mBasePitch.Get()) <= mPitchRange.Get() + kReachMargin))
        return 0;
    int bits = 0;
    if (trace && WorldTrace(origin, point, this, kHiddenMask, 0).mDistance < kTraceNoHit)
        bits |= kCheck_Hidden;
    Vector3 u = Minus(point, origin);
    u.Normalize();
    const float c = u.Dot(ViewDirection(mYaw.Get(), mPitch.Get()));
    if (c > kOnTargetCos)
        bits |= kCheck_InView | kCheck_OnTarget;
    else if (c > kInViewCos)
        bits |= kCheck_InView;
    return bits;
}

// Moves each angle by at most its speed times the factor times dt: a speed of 0.5, a factor of 1
// and a dt of 0.1 allow 0.05. A point already on target causes no turn, which keeps the camera
// from making tiny corrections.
void securitycam::TurnToward(const Vector3& point, float speedFactor, float dt)
{
    if (CheckPoint(point, false) & kCheck_OnTarget)
        return;
    float yaw = 0.0f, pitch = 0.0f;
    AnglesTo(mOrigin.Get(), point, &yaw, &pitch);
    const float yawStep = Step(WrapHalfTurn(yaw - mYaw.Get()), mYawSpeed.Get() * speedFactor * dt);
    const float pitchStep = Step(pitch - mPitch.Get(), mPitchSpeed.Get() * speedFactor * dt);
    // The limits apply after the step, so a point out of reach draws the camera to the edge of its
    // range and leaves it there.
    const float newYaw = Clamp(mYaw.Get() + yawStep, mBaseYaw.Get() - mYawRange.Get(), mBaseYaw.Get() + mYawRange.Get());
    const float newPitch =
        Clamp(mPitch.Get() + pitchStep, mBasePitch.Get() - mPitchRange.Get(), mBasePitch.Get() + mPitchRange.Get());
    // Compared after clamping, so a camera pressing against its limit does not count as moving and
    // its servo falls silent.
    if (std::fabs(newYaw - mYaw.Get()) >= kTurnEpsilon || std::fabs(newPitch - mPitch.Get()) >= kTurnEpsilon)
        mMoved = Now();
    mYaw = WrapTwoTurns(newYaw);
    mPitch = WrapTwoTurns(newPitch);
}

// Returns a point within the ranges unchanged; otherwise it cuts the angles back to the edge and
// keeps the distance. With a yaw range of 0.5, a point 0.8 off to the side comes back at 0.5,
// equally far away. It uses the bare ranges, without the margin CheckPoint adds.
Vector3 securitycam::ClampIntoReach(const Vector3& point) const
{
    const Vector3 origin = mOrigin.Get();
    float yaw = 0.0f, pitch = 0.0f;
    AnglesTo(origin, point, &yaw, &pitch);
    const float yawOff = WrapHalfTurn(yaw - mBaseYaw.Get());
    const float pitchOff = pitch - mBasePitch.Get();
    const float yawRange = mYawRange.Get(), pitchRange = mPitchRange.Get();
    if (std::fabs(yawOff) <= yawRange && std::fabs(pitchOff) <= pitchRange)
        return point;
    const float yawIn = Clamp(yawOff, -yawRange, yawRange);
    const float pitchIn = Clamp(pitchOff, -pitchRange, pitchRange);
    const float distance = Minus(point, origin).Length();
    return Plus(origin, Scaled(ViewDirection(mBaseYaw.Get() + yawIn, mBasePitch.Get() + pitchIn), distance));
}

// Null when the handle no longer resolves or the entity is not a Char, so callers must test it.
Char* securitycam::Tracked() const { return AsChar(mTrackEnt.ResolveServer()); }

// Continues from where the iterator stands, so repeated calls walk through the rest of the
// candidates. As CheckPoint is asked without a trace, a nonzero answer here means in view.
Char* securitycam::NextSeen(SightIterator& sight)
{
    while (actor* other = sight.NextActorInSight()) {
        Char* c = AsChar(other);
        if (c && c->mHealth.Get() > kAliveHealth && CheckPoint(c->mPos.Get(), false) != 0)
            return c;
    }
    return nullptr;
}

// Takes the first character found, not the nearest; ThinkTrack changes over to closer ones later.
bool securitycam::Acquire()
{
    SightIterator sight(mOrigin.Get(), this, kSightMask);
    Char* seen = NextSeen(sight);
    if (!seen)
        return false;
    mTrackEnt.SetFromRecord(seen);
    mState = kCam_Track;
    mSeekTime = Now() + 5.0f;
    return true;
}

// The zero seek time lets the next wander think pick a new point without delay.
void securitycam::Forget()
{
    mTrackEnt = EntityHandle{};
    mState = kCam_Wander;
    mSeekTime = 0.0f;
}

// A dead or vanished character is forgotten, but one that is merely hidden or out of view is
// hunted with its handle kept.
void securitycam::ThinkTrack()
{
    Char* tracked = Tracked();
    if (!tracked || tracked->mHealth.Get() <= kAliveHealth) {
        Forget();
        return;
    }
    const int check = CheckPoint(tracked->mPos.Get(), true);
    if (check == 0 || (check & kCheck_Hidden)) {
        mState = kCam_Hunt;
        mSeekTime = Now() + RandomFloat(2.5f, 5.0f);
        return;
    }
    const Vector3 origin = mOrigin.Get();
    const float nearest = Minus(tracked->mPos.Get(), origin).LengthSquared();
    // Takes the first character strictly closer than the tracked one and stops, so with several
    // closer ones it may take more than one think to reach the nearest. Squared lengths are enough
    // for comparing.
    SightIterator sight(origin, this, kSightMask);
    while (Char* other = NextSeen(sight))
        if (Minus(other->mPos.Get(), origin).LengthSquared() < nearest) {
            mTrackEnt.SetFromRecord(other);
            return;
        }
}

// Any visible character ends the hunt, not just the lost one. Otherwise it turns into a scan once
// the time is up or the lost character is still hidden or out of view.
void securitycam::ThinkHunt()
{
    if (Acquire())
        return;
    Char* lost = Tracked();
    if (!lost) {
        Forget();
        return;
    }
    const int check = CheckPoint(lost->mPos.Get(), true);
    if (!(mSeekTime.Get() > Now()) || check == 0 || (check & kCheck_Hidden)) {
        mState = kCam_Scan;
        mSeekTime = Now() + RandomFloat(10.0f, 20.0f);
    }
}

// Gives up after the 10 to 20 seconds set by ThinkHunt, or as soon as the lost character no longer
// resolves.
void securitycam::ThinkScan()
{
    if (Acquire())
        return;
    if (!Tracked() || mSeekTime.Get() < Now())
        Forget();
}

// mSeekTime tells two phases apart. With a scan time of 3, a point chosen at 100 sets it to 105:
// until 102 the camera counts as travelling, and arriving shortens the stay to between 1.5 and 3
// seconds. After that it just waits for the time to pass.
void securitycam::ThinkWander()
{
    if (!HasFlag(kFlag_IgnoreWhileWandering) && Acquire())
        return;
    const float now = Now();
    const float scanTime = mScanTime.Get();
    if (mSeekTime.Get() > now + scanTime) {
        if (CheckPoint(mWanderPoint.Get(), false) & kCheck_OnTarget)
            mSeekTime = now + RandomFloat(0.5f * scanTime, scanTime);
        return;
    }
    if (!(mSeekTime.Get() < now))
        return;
    // With a scan time of 5 or more this is never later than now plus the scan time, so arrival is
    // not checked and the point is held for the whole scan time.
    mSeekTime = now + std::max(scanTime, 5.0f);
    if (mTarget.Get()[0] == '\0')
        ChooseRandomPoint();
    else
        ChoosePatrolPoint();
}

void securitycam::ChooseRandomPoint()
{
    float yaw = mBaseYaw.Get(), pitch = mBasePitch.Get();
    if (!HasFlag(kFlag_RestOnly)) {
        // The factor is a whole number, so the camera aims at the rest angle or at an edge, not in
        // between: a rest yaw of 0.2 with a range of 0.5 gives -0.3, 0.2 or 0.7.
        yaw = WrapTwoTurns(yaw + static_cast<float>(RandomInt(-1, 1)) * mYawRange.Get());
        pitch = WrapTwoTurns(pitch + static_cast<float>(RandomInt(-1, 1)) * mPitchRange.Get());
    }
    mWanderPoint = ClampIntoReach(Plus(mOrigin.Get(), Scaled(ViewDirection(yaw, pitch), kRandomPointReach)));
}

// Follows a chain of Target entities, each naming the next. If mTarget is A, A names B and B names
// nothing, the camera visits A, B, A and so on.
void securitycam::ChoosePatrolPoint()
{
    const bool first = mCurTarget.Get()[0] == '\0';
    if (first) {
        mCurTarget.Set(mTarget.Get());
    } else if (auto* current = static_cast<Target*>(FindEntity("Target", mCurTarget.Get()))) {
        // An empty link ends the chain and returns to the first target.
        mCurTarget.Set(current->mTarget.Get()[0] ? current->mTarget.Get() : mTarget.Get());
    }
    auto* next = static_cast<Target*>(FindEntity("Target", mCurTarget.Get()));
    if (!next) {
        DebugTrace(first ? "Couldn't find primary target %s." : "Couldn't find secondary target %s.",
                   mCurTarget.Get());
        DebugTrace("Reverting to random wander.");
        // An empty mTarget makes ThinkWander use random points from now on, and the zero seek time
        // makes it do so at the next think.
        mTarget.Set("");
        mSeekTime = 0.0f;
        return;
    }
    mWanderPoint = ClampIntoReach(next->mPos.Get());
}

// Off and dead cameras match no case, so they neither look nor change state here.
void securitycam::Think()
{
    switch (mState.Get()) {
    case kCam_Track: ThinkTrack(); break;
    case kCam_Hunt: ThinkHunt(); break;
    case kCam_Scan: ThinkScan(); break;
    case kCam_Wander: ThinkWander(); break;
    default: break;
    }
}

void securitycam::ScanStep(float dt)
{
    const float now = Now();
    if (CheckPoint(mWanderPoint.Get(), false) & kCheck_OnTarget) {
        // Arriving starts a pause of 1.5 to 2 seconds; kNoPause marks that none is running. The
        // tolerance allows for the value being a stored float.
        if (std::fabs(mHuntPauseTime.Get() - kNoPause) <= 0.001f) {
            mHuntPauseTime = now + RandomFloat(1.5f, 2.0f);
        } else if (mHuntPauseTime.Get() < now) {
            mHuntPauseTime = kNoPause;
            const float dx = RandomFloat(-90.0f, 90.0f);
            const float dy = RandomFloat(-48.0f, 48.0f);
            const float dz = RandomFloat(-120.0f, 120.0f);
            // Each new point starts from the last one, so the search drifts around where the
            // character was lost, and clamping keeps it within reach.
            mWanderPoint = ClampIntoReach(Plus(mWanderPoint.Get(), Vector3{dx, dy, dz}));
        }
    }
    TurnToward(mWanderPoint.Get(), 0.5f, dt);
}

void securitycam::UpdateServo()
{
    if (HasFlag(kFlag_Silent))
        return;
    // Holding the sound for half a second after the last turn bridges short stops that would
    // otherwise chop it up.
    if (Now() < mMoved.Get() + kServoHold)
        mSound.SetSound(SoundProperty::FindSound(kServoSound));
    else if (mSound.GetSoundIndex() != 0)
        mSound.Clear();
}

// Deciding comes before turning, so a new state already steers in the same call, and UpdateServo
// comes last to see the movement just made.
void securitycam::Update(float dt)
{
    actor::Update(dt);
    if (mCheckTime.Get() < Now()) {
        mCheckTime = Now() + kThinkInterval;
        Think();
    }
    switch (mState.Get()) {
    case kCam_Track:
        if (Char* tracked = Tracked()) {
            TurnToward(tracked->mPos.Get(), 1.0f, dt);
            // Position plus velocity is where the character would be after one unit of time. It is
            // refreshed while tracking, so a hunt starts by turning to where the character was
            // heading.
            mWanderPoint = ClampIntoReach(Plus(tracked->mPos.Get(), tracked->mPosVel.Get()));
        }
        break;
    case kCam_Hunt: TurnToward(mWanderPoint.Get(), 1.0f, dt); break;
    case kCam_Scan: ScanStep(dt); break;
    case kCam_Wander: TurnToward(mWanderPoint.Get(), 0.5f, dt); break;
    default: break;
    }
    UpdateServo();
}

// Switches between off and wandering; a dead camera ignores it.
void securitycam::Trigger()
{
    if (mState.Get() == kCam_Off)
        mState = kCam_Wander;
    else if (mState.Get() != kCam_Dead)
        mState = kCam_Off;
}

int securitycam::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    if (RunCommandTable(kCommands, 3, this, argv, argc, notice))
        return 1;
    return GameEntity::HandleCommand(argv, argc, notice);
}

// Works only from off, so it neither disturbs a camera that is already looking nor revives a dead
// one.
void securitycam::CmdOn(GameEntity* self, char**, int, NotifyProperty*)
{
    auto* cam = static_cast<securitycam*>(self);
    if (cam->mState.Get() == kCam_Off)
        cam->mState = kCam_Wander;
}

void securitycam::CmdOff(GameEntity* self, char**, int, NotifyProperty*)
{
    auto* cam = static_cast<securitycam*>(self);
    if (cam->Looking())
        cam->mState = kCam_Off;
}

void securitycam::CmdDie(GameEntity* self, char**, int, NotifyProperty*)
{
    static_cast<securitycam*>(self)->mState = kCam_Dead;
}

// Grows linearly with the cone factor times the squared distance, between the two bounds. With a
// cone of 1 and a distance of 300, x is 90000 and the radius about 32; the limits give 20 and
// about 89.8.
float securitycam::LightSpotRadius(float lightCone, float squaredDistance)
{
    const float x = Clamp(lightCone * squaredDistance, kSpotMinSquared, kSpotMaxSquared);
    return (x - kSpotMinSquared) * kSpotGrowth + kSpotMinRadius;
}

void securitycam::PlaceSolid()
{
    mSolid.PlaceFull(Plus(mPos.Get(), mRenderOffset.Get()), mOrigin.Get(), mYaw.Get(), mPitch.Get(), 0.0f,
                     mBaseYaw.Get(), mBasePitch.Get(), 0.0f);
}

void securitycam::CreateSceneObjects()
{
    actor::CreateSceneObjects();
    mSound.SetPosition(mPos.Get());
    if (mCoronaIndex.Get() > 0) {
        mCorona.SetSprite(mCoronaIndex.Get() - 1);
        const Vector3 colour = mLightColor.Get();
        // The colour can only be set once SetSprite has produced a sprite.
        if (mCorona.GetSprite())
            mCorona.SetColorRGB(colour.x, colour.y, colour.z);
    }
}

void securitycam::UpdateLightSpot()
{
    // Tracing and lighting are done only at detail level 2 with a hardware rasterizer; otherwise
    // the light is left as it is.
    if (GetTableResources().GetDetailLevel() != kSpotDetail || !IsHardwareRasterizer())
        return;
    if (!Looking()) {
        mLight.SetEnabled(0);
        return;
    }
    const Vector3 v = ViewDirection(mYaw.Get(), mPitch.Get());
    // The trace begins 32 units ahead of the pivot, but its far end is measured from the pivot
    // itself.
    const Vector3 start = Plus(mOrigin.Get(), Scaled(v, kSpotStart));
    const TraceResult hit = ClientWorldTrace(start, Plus(mOrigin.Get(), Scaled(v, kSpotReach)), this, kSpotMask, 0);
    if (hit.mDistance >= kTraceNoHit) {
        mLight.SetEnabled(0);
        return;
    }
    // Pulled back 6 units along the view so that the light stands in front of the surface and not
    // in it.
    const Vector3 at = Minus(hit.mPoint, Scaled(v, kSpotShortOfHit));
    mLight.Place(at, mLightColor.Get(), LightSpotRadius(mLightCone.Get(), hit.mDistance), nullptr);
    mLight.SetEnabled(1);
}

// Returning early leaves the sprite where it was; GetRenderObjects separately keeps it from being
// drawn when the camera is not looking.
void securitycam::PlaceCorona()
{
    if (mCoronaIndex.Get() <= 0 || !Looking() || !mCorona.GetSprite())
        return;
    const float yaw = mYaw.Get(), pitch = mPitch.Get();
    mCorona.SetPosition(Plus(mOrigin.Get(), Rotate(mLightOffset.Get(), yaw, pitch)));
    // The cone angle is more than a quarter turn, so its cosine is negative, about -0.17.
    mCorona.SetFacing(ViewDirection(yaw, pitch), std::cos(kCoronaCone), kCoronaRoll);
}

void securitycam::UpdateSceneObjects(float dt)
{
    actor::UpdateSceneObjects(dt);
    if (!HasFlag(kFlag_NoLight))
        UpdateLightSpot();
    PlaceCorona();
}

// The corona goes first and the base class fills the array behind it, with the capacity reduced by
// what is already used.
int securitycam::GetRenderObjects(RenderObject** out, int capacity)
{
    if (mVisible.Get() == 0)
        return 0;
    int count = 0;
    if (GetTableResources().GetDetailLevel() != 0 && !HasFlag(kFlag_NoLight) && Looking())
        count += mCorona.GetRenderSprite(out, capacity);
    return count + actor::GetRenderObjects(out + count, capacity - count);
}
