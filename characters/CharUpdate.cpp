/*
 * Runs a character's server tick and the rules for aiming, firing, being shot and crouching under
 * low ceilings. Update works in a fixed order: crouch check, stun timers, body, movement goal and
 * inventory, then aim or move posting, then one-shot commands and dialog, and last the figure that
 * bullets trace. SetPosition marks the crouch check as due and a later Update carries it out. The
 * last threat time links Update, which refreshes it, to OnShot, which uses it to sort hits into
 * threat and non-threat events.
 */
#include "characters/Char.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "characters/BulletRay.h"
#include "engine/MathUtils.h"
#include "entities/CellEntity.h"
#include "game/DebugTrace.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/WorldTrace.h"
#include "world/Skin.h"

namespace {

constexpr float kDegree = 0.017453292f;
constexpr float kTurnOvershoot = 0.017453292f;
// How far the crouch check looks up and down, the probes' distance and the lines' length in
// bound radii.
constexpr float kCrouchReach = 100.0f;
constexpr float kProbeRadii = 0.75f;
constexpr float kProbeLineRadii = 1.5f;
constexpr float kCrouchClearance = 2.0f;
constexpr uint32_t kProbeMask = kTraceMask_World | actor::kGroundFilter;
constexpr float kSamePosition = 0.001f;
constexpr uint8_t kDownedHealth = 15;
constexpr uint8_t kFullHealth = 100;

// The game events of a hit, by threat: shot, downed, killed.
enum : int {
    kGameEvent_ShotThreat = 1,
    kGameEvent_ShotNonThreat = 2,
    kGameEvent_DownedThreat = 3,
    kGameEvent_DownedNonThreat = 4,
    kGameEvent_KilledThreat = 5,
    kGameEvent_KilledNonThreat = 6,
};

bool IsAIOfficer(const Char* c) { return c && c->mCharID.Get() >= 8 && c->mCharID.Get() <= 11; }

// An exact float comparison: it holds only while the view height is precisely the crouch offset,
// so a height in between counts as standing.
bool IsCrouched(const Char& c) { return c.mCrouchOffset.Get() == c.mViewOffset.Get().y; }

// An angle of -2 pi .. 2 pi brought into -pi .. pi.
float WithinHalfTurn(float angle)
{
    if (angle > kAnglePi)
        return angle - 2.0f * kAnglePi;
    if (angle < -kAnglePi)
        return angle + 2.0f * kAnglePi;
    return angle;
}

// HandleCommand takes writable argument strings, so the word is copied into a local buffer first;
// more than 15 characters would be cut.
void RunWord(Char& c, const char* word)
{
    char text[16];
    std::snprintf(text, sizeof text, "%s", word);
    char* argv[] = {text};
    c.HandleCommand(argv, 1, nullptr);
}

}  // namespace

void Char::Update(float dt)
{
    const float now = GameApp::mGameTime;
    // Only a move sets the due bit, so a character standing still is not checked again. The next
    // check time is taken after UpdateAutoCrouch, because the wait depends on the posture it
    // leaves.
    if ((mAutoCrouchFlags.Get() & kAutoCrouch_Due) && mAutoCrouchCheckTime.Get() <= now) {
        mAutoCrouchFlags = uint8_t(mAutoCrouchFlags.Get() & ~kAutoCrouch_Due);
        UpdateAutoCrouch();
        mAutoCrouchCheckTime = now + (IsCrouched(*this) ? kCrouchCheckCrouched : kCrouchCheckStanding);
    }
    // Looked up again on each update until the client copy exists.
    if (!mClientCopy) {
        EntityHandle handle;
        handle.SetFromRecord(this);
        mClientCopy = AsChar(handle.ResolveClient());
    }
    if (mFlashbangLevel.Get() != 0.0f)
        mFlashbangLevel = std::max(mFlashbangLevel.Get() - dt, 0.0f);
    if (mCSGasLevel.Get() != 0.0f)
        mCSGasLevel = std::max(mCSGasLevel.Get() - dt, 0.0f);
    // The stun levels above still run down for a long-dead character; everything below stops.
    if (mHealth.Get() == 0 && now - mDeadTime.Get() > kDeadUpdateSeconds)
        return;
    if (mCharType.Get() == kCharType_Suspect && mAimType.Get() == 1 && mInventory.IsGunLinked())
        mLastThreatTime = now;

    mBody.ServerUpdate(dt);
    mMoveGoal.Update(dt);
    mInventory.Update(dt);

    if (mIsClientControlled.Get())
        UpdateAim();
    else
        PostMove();
    if (mBody.IsLowerIdle()) {
        mActions = int32_t(kAction_Stop);
        PostMove();
    }
    if (!mIsClientControlled.Get() && (!mClientCopy || mClientCopy->mBody.IsVisible())) {
        mActions = int32_t(kAction_Aim);
        PostMove();
    }
    if (mAICmd.Get() != 0) {
        const int team = mAICmdTeam.Get();
        // The command is stored plus one so that 0 can mean none. The team value packs two
        // numbers, four bits each: 0x21 passes 2 and 1.
        IssueAICommand(uint32_t(mAICmd.Get() - 1), mAICmdEntity, mAICmdDoor, mAICmdPoint.Get(), team >> 4, team & 0xF);
        mAICmd = 0;
    }
    if (mDialogIndex.Get() != 0) {
        // A peer's index that names no entry plays nothing.
        if (GetDialogEntry(mDialogIndex.Get()))
            FindDialogDuration(mDialogIndex.Get(), 0);
        mDialogIndex = 0;
    }
    // The server's figure stands where the character does, its bounds with it, for the bullets
    // that trace it; nothing draws it, so its vertices are skinned only when a ray reaches it.
    if (mRender == kRender_Skin) {
        UpdateSkins();
        if (Skin* figure = mSkins[0].GetSkin()) {
            if (!figure->IsLoaded())
                figure->Load();
            figure->TransformVertices(0);
        }
    }
}

void Char::UpdateAim()
{
    if (mAimCmd.Get()[0] != '\0') {
        float heading = 0.0f;
        float pitch = 0.0f;
        // Both numbers must parse or the aim stays as it was; the text is cleared either way, so a
        // command is applied once.
        if (std::sscanf(mAimCmd.Get(), "%f %f", &heading, &pitch) == 2)
            SetAimAngles(heading * kDegree, pitch * kDegree);
        mAimCmd.Set("");
    }
    if (uint32_t(mActions.Get()) & kAction_MoveMask) {
        mTurnToHeading = mAimHeading.Get();
        PostEventNamed("lturn");
    } else {
        // Standing, the body follows only when the aim leaves the turn limit, and stops one degree
        // inside it so that the next small change does not start another turn. With a limit of 60
        // degrees and the aim 80 to the positive side, the body turns 21 and leaves 59.
        const float body = mCharHeading.Get();
        const float d = WithinHalfTurn(WrapAngle(mAimHeading.Get() - body));
        if (d < -kTurnLimit) {
            mTurnToHeading = body + d + kTurnLimit - kTurnOvershoot;
            PostEventNamed("lturn");
        } else if (d > kTurnLimit) {
            mTurnToHeading = body + d - kTurnLimit + kTurnOvershoot;
            PostEventNamed("rturn");
        }
    }
    PostMove();
}

void Char::SetAimState(int mode, float factor)
{
    // Repeating the current mode must not restart a suspect's fire delay or post the aim event
    // again.
    if (mAimType.Get() == mode)
        return;
    mAimType = uint8_t(mode);
    PostEventNamed("aim");
    if (mAimType.Get() != 1)
        return;
    const float now = GameApp::mGameTime;
    mCanShootTime = mCharType.Get() == kCharType_Suspect ? now + SuspectFireDelay * factor : now;
}

int Char::CanShoot()
{
    if (!mIsClientControlled.Get() && !mBody.CanTorsoTurn())
        return 0;
    if (mCharType.Get() == kCharType_Officer)
        return 1;
    const float now = GameApp::mGameTime;
    if (!mImmuneToCSGas.Get() && (mCSGasLevel.Get() > kStunFireLimit || mFlashbangLevel.Get() > kStunFireLimit)) {
        // Each refused call while stunned moves the ready time on, so the full delay still has to
        // pass after the effect fades.
        mCanShootTime = now + SuspectFireDelay;
        return 0;
    }
    return mAimType.Get() == 1 && mCanShootTime.Get() < now ? 1 : 0;
}

void Char::OnShot(TraceResult* hit, BulletRay* bullet)
{
    if (!bullet)
        return;
    Char* shooter = bullet->mShooter;
    if (IsAIOfficer(shooter) && (mSecured.Get() || mState.Get() == 1 || mState.Get() == 2)) {
        DebugTrace("Preventing AI assassination (Char::Shot): shooter=%s, target=%s", shooter->mCharName.Get(),
                   mCharName.Get());
        return;
    }
    const int before = mHealth.Get();
    // A dead body takes the rest of the bullet's power. A downed officer, at 15 health or less,
    // takes no further damage.
    if (before == 0) {
        bullet->mPower = 0.0f;
        return;
    }
    if (before <= kDownedHealth && mCharType.Get() == kCharType_Officer)
        return;
    if (!mIsClientControlled.Get() && before == kFullHealth)
        PlayDialogRandom(this, "FIRST_SHOT");
    bullet->ApplyShot(hit, this);

    const bool threat = mCharType.Get() == kCharType_Suspect && GameApp::mGameTime - mLastThreatTime.Get() < kThreatSeconds;
    SendGameEvent(threat ? kGameEvent_ShotThreat : kGameEvent_ShotNonThreat, this, shooter);
    const int after = mHealth.Get();
    // From 40 health to 10 a suspect sends shot and downed; from 40 to 0, shot and killed but not
    // downed. An officer going from 40 to 0 sends downed, never killed.
    if (after == 0 && mCharType.Get() != kCharType_Officer)
        SendGameEvent(threat ? kGameEvent_KilledThreat : kGameEvent_KilledNonThreat, this, shooter);
    else if (after <= kDownedHealth && before > kDownedHealth)
        SendGameEvent(threat ? kGameEvent_DownedThreat : kGameEvent_DownedNonThreat, this, shooter);
    mAttacker.SetFromRecord(shooter);
}

void Char::SetPosition(const Vector3& position)
{
    if (VectorProperty::NearlyEqual(position, mPos.Get(), kSamePosition))
        return;
    actor::SetPosition(position);
    mAutoCrouchFlags = uint8_t(mAutoCrouchFlags.Get() | kAutoCrouch_Due);
}

void Char::UpdateAutoCrouch()
{
    const bool crouched = IsCrouched(*this);
    const bool automatic = mAutoCrouchFlags.Get() & kAutoCrouch_Auto;
    // Crouched without the automatic bit means the crouch was not started here, so it is not
    // undone here.
    if (crouched && !automatic)
        return;
    const Vector3 at = mPos.Get();
    bool need = NeedsCrouchAt(at);
    if (mIsClientControlled.Get() && !need) {
        static constexpr float kProbes[4][2] = {{1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}};
        const float radius = mBoundRadius.Get();
        for (const auto& way : kProbes) {
            const Vector3 probe{at.x + way[0] * kProbeRadii * radius, at.y, at.z + way[1] * kProbeRadii * radius};
            if (!NeedsCrouchAt(probe))
                continue;
            const Vector3 end{at.x + way[0] * kProbeLineRadii * radius, at.y, at.z + way[1] * kProbeLineRadii * radius};
            // A low spot beside the character counts only if the line toward it is clear, so one
            // behind a wall is ignored. With a radius of 20 the probe lies 15 away and the line
            // runs 30.
            if (!(WorldTrace(at, end, this, kProbeMask, 0).mDistance < kTraceNoHit)) {
                need = true;
                break;
            }
        }
    }
    if (crouched) {
        if (!need) {
            RunWord(*this, "stand");
            mAutoCrouchFlags = uint8_t(mAutoCrouchFlags.Get() & ~kAutoCrouch_Auto);
        }
    } else if (need) {
        RunWord(*this, "crouch");
        mAutoCrouchFlags = uint8_t(mAutoCrouchFlags.Get() | kAutoCrouch_Auto);
    }
}

bool Char::NeedsCrouchAt(const Vector3& point)
{
    // The room is looked up at the character's own position, not at the probed point.
    if (cell* room = AsCell(PointInCell(mPos.Get())); room && room->mMustCrouch.Get())
        return true;
    float ceiling = CeilingHeight(point, kCrouchReach);
    if (ceiling >= kTraceNoHit)
        ceiling = point.y + kCrouchReach;
    float floor = GroundHeight(point, kCrouchReach);
    if (floor >= kTraceNoHit)
        floor = point.y - kCrouchReach;
    const float rest = mHeightOffGround.Get();
    const float needHeight = mBoundRadius.Get() + rest - kCrouchClearance;
    const float feet = mPos.Get().y - rest;
    const float free = ceiling - floor;
    // The gap must be low enough to need a crouch yet high enough to fit one, and its floor no
    // more than half the rest height above the feet. With radius 20 and rest height 40, the gap
    // must be at least 58 and the floor at most 20 above the feet.
    return free <= kCrouchFreeHeight && free >= needHeight && ceiling - feet >= needHeight && floor - feet <= 0.5f * rest;
}
