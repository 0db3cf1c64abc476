/*
 * Runs an electric trap as a state machine that Update steps from watching to aiming to resetting
 * and back, while commands and Trigger switch it off and on or kill it. The states share
 * mLastTime, from which the look interval, the fire delay and the reset delay are each measured.
 * Spawn prepares the cone, direction, damage and delays, and PostSpawn finds the player; as long
 * as that handle gives no character, the trap sees nothing and does not fire.
 */
#include "entities/Zapper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "characters/Char.h"
#include "engine/MathUtils.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "game/tables/ParamList.h"
#include "objects/Server.h"

EntityClass Zapper::kClass = EntityClass::Of<Zapper>("Zapper", kClassId, {
    ENTITY_MEMBER(mState, kPropertyMode_Local),
    ENTITY_MEMBER(mFov, kPropertyMode_Local),
    ENTITY_MEMBER(mFireDelay, kPropertyMode_Local),
    ENTITY_MEMBER(mResetDelay, kPropertyMode_Local),
    ENTITY_MEMBER(mLastTime, kPropertyMode_Local),
    ENTITY_MEMBER(mHealthLoss, kPropertyMode_Local),
    ENTITY_MEMBER(mPlayer, kPropertyMode_Local),
    ENTITY_MEMBER(mPos, kPropertyMode_Local),
    ENTITY_MEMBER(mDir, kPropertyMode_Local),
    ENTITY_MEMBER(mSolid, kPropertyMode_Local),
    ENTITY_MEMBER(mSolidHandle, kPropertyMode_ServerToClient, 1),
});

const EntityCommand Zapper::kCommands[5] = {
    {"On", &Zapper::CmdOn},    {"Off", &Zapper::CmdOff}, {"Open", &Zapper::CmdOff},
    {"Close", &Zapper::CmdOn}, {"Die", &Zapper::CmdDie},
};

namespace {

constexpr float kPi = 3.14159265f;
constexpr uint32_t kDebugFlag_HarmlessZaps = 1;
constexpr uint32_t kTracePurpose_Use = 2;

float Now() { return GameApp::mGameTime; }

} // namespace

Zapper::Zapper() = default;

int Zapper::DifficultyFactor(int difficulty)
{
    switch (difficulty) {
    case 0: return 4;
    case 1: return 2;
    default: return 1;
    }
}

void Zapper::Spawn(int solidId, int lightId, ParamList& params)
{
    // The null case has to leave here, because the difficulty is read through gGameApp further
    // down.
    if (!gGameApp || !gGameApp->GetMapFlagBits0And2()) {
        Remove();
        return;
    }
    mBoundRadius = 0.0f;
    mBoundHeightA = 0.0f;
    mBoundHeightB = 0.0f;
    mBoundBoxHeight = 0.0f;
    actor::Spawn(solidId, lightId, params);
    // Set after actor::Spawn so that these values stand whatever the base class assigned.
    mCollideWorld = 0;
    mCollideActors = 1;
    mMoveAxes = Vector3{0, 0, 0};
    mMass = 0.0f;

    int found = 0;
    const float fireDelay = params.GetFloat("firedelay", &found);
    mFireDelay = found ? fireDelay : kDefaultFireDelay;
    const float resetDelay = params.GetFloat("resetdelay", &found);
    mResetDelay = found ? resetDelay : kDefaultResetDelay;
    const int healthLoss = params.GetInt("healthloss", &found);
    mHealthLoss = found ? healthLoss : kDefaultHealthLoss;
    const float fov = params.GetFloat("fov", &found);
    // A "fov" key is the full cone angle in degrees; pi / 360 turns it into half the angle in
    // radians. The cosine is stored for comparison with a dot product: 90 gives cos 45°, about
    // 0.707.
    mFov = std::cos((found ? fov : kDefaultFov) * kPi / 360.0f);
    mState = (params.GetInt("spawnflags") & 1) ? kZapper_Off : kZapper_Watching;
    // The time stamp lies in the future, so the first look comes a little over 1 to 5 seconds
    // after spawning, and traps spawned together do not look in step.
    mLastTime = Now() + RandomFloat(1.0f, 5.0f);

    const Vector3 origin = params.GetVector("Origin", &found);
    if (!found)
        Fatal("Zapper %s does not have an origin brush", GetName());
    mPos = origin;
    const Vector3 origin2 = params.GetVector("Origin2", &found);
    if (!found)
        Fatal("Zapper %s does not have an origin2 brush", GetName());
    // Must have unit length, since CanSeeTarget takes its dot product as a cosine.
    mDir = Normalized(Minus(origin2, origin));

    // A larger factor makes the trap milder. The defaults of 10 health and 1.5 seconds become 2
    // and 6 seconds at factor 4, and 5 and 3 seconds at factor 2.
    const int factor = DifficultyFactor(gGameApp->GetDifficulty());
    // A positive loss stays at least 1: 3 at factor 4 divides to 0 and is raised to 1. A loss of 0
    // stays 0.
    if (mHealthLoss.Get() > 0)
        mHealthLoss = std::max(1, mHealthLoss.Get() / factor);
    mFireDelay = mFireDelay.Get() * static_cast<float>(factor);
}

void Zapper::PostSpawn()
{
    EntityIterator chars;
    while (GameEntity* entity = chars.NextOfClassId(Char::kClassId))
        if (AsChar(entity)->mCharID.Get() == 0) {
            mPlayer.SetFromRecord(entity);
            return;
        }
}

int Zapper::CanSeeTarget()
{
    Char* player = AsChar(mPlayer.ResolveServer());
    if (!player)
        return 0;
    const Vector3 from = mPos.Get();
    // A smaller cosine means further off the axis. With 0.707 stored, a player 30° off (0.866)
    // passes and one 60° off (0.5) does not.
    if (Normalized(Minus(player->mPos.Get(), from)).Dot(mDir.Get()) < mFov.Get())
        return 0;
    // The trap and the player are both left out of the line.
    GameEntity* const ignore[2] = {this, player};
    const Vector3 eye = player->GetEyePosition();
    TraceResult hit;
    hit.Clear();
    // Both traces report into the one cleared hit, so the line counts as clear only if neither
    // found an obstacle.
    TraceWorldGeometry(from, eye, kSightMask & kTraceMask_ContentBits, hit);
    if (Server* server = GetServer())
        TraceEntities(server->mActors, from, eye, ignore, 2, kSightMask, hit, kTracePurpose_Use);
    return hit.mDistance >= kTraceNoHit ? 1 : 0;
}

void Zapper::Zap()
{
    Char* player = AsChar(mPlayer.ResolveServer());
    if (!player)
        return;
    // Health only ever falls, to no less than 15; a dead player is left alone.
    if (!IsDebugFlagSet(kDebugFlag_HarmlessZaps) && (std::rand() % 2) == 0 && player->mHealth.Get() > 0) {
        const int health = player->mHealth.Get();
        // The inner min keeps a weak player from being raised to the floor. With a loss of 10,
        // health 100 becomes 90, 20 becomes 15, and 12 stays 12.
        const int h = std::max(health - mHealthLoss.Get(), std::min(health, kFloorHealth));
        player->mHealth = static_cast<uint8_t>(h);
        if (h <= kFloorHealth) {
            // A writable array, because argv takes char* and a string literal is const.
            char downed[] = "downed";
            char* argv[] = {downed};
            player->HandleCommand(argv, 1, nullptr);
            SendGameEvent(kEvent_DownedNonThreat, player, nullptr);
        } else {
            SendGameEvent(kEvent_ShotNonThreat, player, nullptr);
        }
    }
    // The arc is sent whether or not health was taken.
    const Vector3 from = mPos.Get();
    const Vector3 eye = player->GetEyePosition();
    const Vector3 end{eye.x, eye.y - kArcDrop, eye.z};
    SendEffect("zapper", &from, &end, nullptr);
}

void Zapper::Update(float dt)
{
    actor::Update(dt);
    const float t = Now();
    switch (mState.Get()) {
    case kZapper_Watching:
        if (t - mLastTime.Get() > kLookInterval) {
            if (CanSeeTarget())
                mState = kZapper_Aiming;
            // Stamped on either outcome: it restarts the look interval or, after a sighting,
            // starts the fire delay.
            mLastTime = t;
        }
        break;
    case kZapper_Aiming:
        // Sight is checked on every update here, before the delay, so one lost look cancels the
        // whole wait and a zap needs sight in the same update.
        if (!CanSeeTarget()) {
            mState = kZapper_Watching;
            mLastTime = t;
        } else if (t - mLastTime.Get() >= mFireDelay.Get()) {
            Zap();
            mState = kZapper_Resetting;
            mLastTime = t;
        }
        break;
    case kZapper_Resetting:
        if (t - mLastTime.Get() >= mResetDelay.Get()) {
            mState = kZapper_Watching;
            mLastTime = t;
        }
        break;
    default: break;
    }
}

void Zapper::Trigger() { mState = mState.Get() == kZapper_Off ? kZapper_Watching : kZapper_Off; }

int Zapper::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    if (RunCommandTable(kCommands, 5, this, argv, argc, notice))
        return 1;
    return GameEntity::HandleCommand(argv, argc, notice);
}

void Zapper::CmdOn(GameEntity* self, char**, int, NotifyProperty*)
{
    auto* zapper = static_cast<Zapper*>(self);
    // Trigger toggles, so calling it in another state would switch a running trap off. A dead trap
    // stays dead.
    if (zapper->mState.Get() == kZapper_Off)
        zapper->Trigger();
}

void Zapper::CmdOff(GameEntity* self, char**, int, NotifyProperty*)
{
    auto* zapper = static_cast<Zapper*>(self);
    // Trigger would turn a dead trap into an off one, which "On" could then revive.
    if (zapper->mState.Get() != kZapper_Dead && zapper->mState.Get() != kZapper_Off)
        zapper->Trigger();
}

void Zapper::CmdDie(GameEntity* self, char**, int, NotifyProperty*) { static_cast<Zapper*>(self)->mState = kZapper_Dead; }
