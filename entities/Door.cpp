/*
 * Runs a hinged door as a state machine, from its map parameters to its sounds, portals and
 * breaching charge. Open and Close ask the two start tables whether a move may begin, StartOpening
 * and StartClosing set the turning speed, and Update ends the move at the limit angle. State
 * changes go through SetOpenState, which keeps portal command, mass and heading in step with the
 * state. Paired doors are driven by commands, with mChaining stopping the echo. The server leaves
 * one-shot commands in mPortalActive and mShowSemtex, which UpdateSceneObjects carries out on the
 * client and clears.
 */
#include "entities/Door.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "characters/BulletRay.h"
#include "characters/Char.h"
#include "engine/MathUtils.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/GameServices.h"
#include "game/tables/ParamList.h"
#include "objects/ClassInfo.h"
#include "objects/EntityHandle.h"
#include "objects/NotifyProperty.h"

// What the client acts on while the door runs, such as state, portal and decal commands, semtex
// position and the sound of the current move, is sent to it. Limits, speeds, sound names and
// target names are local.
EntityClass door::kClass = EntityClass::Of<door>("door", 1001, {
    ENTITY_MEMBER(mFlags, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mMaxAngle, kPropertyMode_Local),
    ENTITY_MEMBER(mCloseSpeed, kPropertyMode_Local),
    ENTITY_MEMBER(mThickness, kPropertyMode_Local),
    ENTITY_MEMBER(mDir, kPropertyMode_Local),
    ENTITY_MEMBER(mState, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mPivotOffset, kPropertyMode_Local),
    ENTITY_MEMBER(mSemtexPlaced, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mSemtexPos, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mLatchPos, kPropertyMode_Local),
    ENTITY_MEMBER(mLocked, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mKnownLocked, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mSemtexDecal, kPropertyMode_Local),
    ENTITY_MEMBER(mShowSemtex, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mSound, kPropertyMode_ServerToClient),
    ENTITY_MEMBER(mStartOpeningSound, kPropertyMode_Local),
    ENTITY_MEMBER(mOpeningSound, kPropertyMode_Local),
    ENTITY_MEMBER(mStopOpeningSound, kPropertyMode_Local),
    ENTITY_MEMBER(mSlamOpenSound, kPropertyMode_Local),
    ENTITY_MEMBER(mStartClosingSound, kPropertyMode_Local),
    ENTITY_MEMBER(mClosingSound, kPropertyMode_Local),
    ENTITY_MEMBER(mStopClosingSound, kPropertyMode_Local),
    ENTITY_MEMBER(mSlamClosedSound, kPropertyMode_Local),
    ENTITY_MEMBER(mCantOpenSound, kPropertyMode_Local),
    ENTITY_MEMBER(mSemtexEffect, kPropertyMode_Local),
    ENTITY_MEMBER(mPortalActive, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mPortalHandleA, kPropertyMode_Local),
    ENTITY_MEMBER(mPortalHandleB, kPropertyMode_Local),
    ENTITY_MEMBER(mLength, kPropertyMode_Local),
    ENTITY_MEMBER(mPairedDoor, kPropertyMode_Local),
    ENTITY_MEMBER(mChaining, kPropertyMode_Local),
    ENTITY_MEMBER(mOpenTarget, kPropertyMode_Local),
    ENTITY_MEMBER(mCloseTarget, kPropertyMode_Local),
    ENTITY_MEMBER(mTryTarget, kPropertyMode_Local),
    ENTITY_MEMBER(mBreachTarget, kPropertyMode_Local),
});

// The size is repeated as a literal in HandleCommand, so both must change when a command is added.
const EntityCommand door::kCommands[9] = {
    {"Unlock", &door::CommandUnlock},
    {"UseToolkit", &door::CommandUseToolkit},
    {"open", &door::CommandOpen},
    {"open_dynamic", &door::CommandOpenDynamic},
    {"close", &door::CommandClose},
    {"close_dynamic", &door::CommandCloseDynamic},
    {"PlaceSemtex", &door::CommandPlaceSemtex},
    {"BlowSemtex", &door::CommandBlowSemtex},
    {"BlowSemtex2", &door::CommandBlowSemtex2},
};

namespace {

constexpr float kPi = 3.1415927f;

// v turned by angle about the unit axis.
Vector3 Rotated(const Vector3& v, const Vector3& axis, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const Vector3 k = Cross(axis, v);
    const float along = axis.Dot(v) * (1.0f - c);
    return Vector3{v.x * c + k.x * s + axis.x * along, v.y * c + k.y * s + axis.y * along,
                   v.z * c + k.z * s + axis.z * along};
}

// Ties a sound member to the parameter that names it directly and to the suffix that is added to
// "SoundType" when that parameter is absent.
struct SoundKey {
    StringPairProperty door::*member;
    const char* key;
    const char* suffix;
};

constexpr SoundKey kSoundKeys[door::kSoundCount] = {
    {&door::mStartOpeningSound, "StartOpeningSound", "_StartOpening"},
    {&door::mOpeningSound, "OpeningSound", "_Opening"},
    {&door::mStopOpeningSound, "StopOpeningSound", "_StopOpening"},
    {&door::mSlamOpenSound, "SlamOpenSound", "_SlamOpen"},
    {&door::mStartClosingSound, "StartClosingSound", "_StartClosing"},
    {&door::mClosingSound, "ClosingSound", "_Closing"},
    {&door::mStopClosingSound, "StopClosingSound", "_StopClosing"},
    {&door::mSlamClosedSound, "SlamClosedSound", "_SlamClosed"},
    {&door::mCantOpenSound, "CantOpenSound", "_CantOpen"},
};

// Sets the level by property name and as text, so this code needs no access to the character's
// member.
void SetFlashbang(GameEntity* character, float level)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", level);
    ClassInfo::SetPropertyText(character->GetClassInfo(), character, "FlashbangLevel", text, nullptr);
}

}  // namespace

door::door()
{
    // A negative value means that the setting has not been read yet. The first door reads it and
    // the others share the result.
    if (sMaxBreachDist < 0.0f)
        sMaxBreachDist = GetConfigFloat("MaxDoorBreachDist", kDefaultBreachDist);
}

// Answers null for null as well as for another class, which is what ends the iterator loops below.
door* AsDoor(GameEntity* entity)
{
    return entity && entity->IsKindOf("door") ? static_cast<door*>(entity) : nullptr;
}

// Puts the doors back to their spawn flags. A door that was not closed and returns to closed also
// fires its close target, because InitState goes through SetOpenState.
void ResetAllDoorStates()
{
    EntityIterator doors;
    while (door* d = AsDoor(doors.NextOfClass("door")))
        d->InitState();
}

void door::Spawn(int solidId, int lightId, ParamList& params)
{
    actor::Spawn(solidId, lightId, params);
    // These settings replace those of the actor, so they have to follow actor::Spawn.
    mMoveAxes.Set(0.0f, 0.0f, 0.0f);
    mCollideWorld = 0;
    mCollideActors = 1;
    mHeightOffGround = 0.0f;
    mFalling = 0;
    mBoundRadius = 0.0f;
    mBoundHeightA = 0.0f;
    mBoundHeightB = 0.0f;
    mBoundBoxHeight = 0.0f;

    mFlags = params.GetInt("spawnflags");
    // The limit is kept between 0 and half a turn in radians. SetHeading and Update depend on it
    // not being negative, since 0 is the closed end of the swing.
    mMaxAngle = std::fmin(std::fmax(params.GetAngle("MaxAngle"), 0.0f), kPi);
    mCloseSpeed = params.GetAngle("CloseSpeed");
    SetOpenState(kDoorState_Closed);
    mKnownLocked = 0;

    const Vector3 origin = mOrigin.Get();
    int found = 0;
    const Vector3 origin2 = params.GetVector("Origin2", &found);
    Vector3 dir{1.0f, 0.0f, 0.0f};
    if (found) {
        dir = Minus(origin2, origin);
    } else {
        DebugTrace("Origin2 not found -- door will not work properly");
    }
    mLength = dir.Length();
    dir.Normalize();

    const Vector3 origin3 = params.GetVector("Origin3", &found);
    Vector3 axis{0.0f, 1.0f, 0.0f};
    float height = 0.0f;
    float pivotDistance = 0.0f;
    if (found) {
        axis = Minus(origin3, origin);
        // Taken before the axis is normalized, while its y still is the real height.
        height = axis.y;
        pivotDistance = axis.Length();
        axis.Normalize();
    } else {
        Vector3 lower;
        Vector3 upper;
        if (mSolid.GetBounds(&lower, &upper))
            height = upper.y - lower.y;
    }

    const Vector3 w = Cross(axis, dir);
    // The parameter is the full thickness and the member holds half of it, so 8 becomes 4. The
    // minimum applies to the half, and a value that is too thin takes the same path as a missing
    // one.
    float thickness = params.GetFloat("Thickness", &found) * 0.5f;
    if (!found || thickness < kMinThickness) {
        DebugTrace("Thickness not found -- door will not work properly");
        thickness = kMinThickness;
    }
    mThickness = thickness;
    // This double cross product leaves the part of dir that is perpendicular to the axis. With
    // axis (0, 1, 0) and dir (0.8, 0.6, 0), w is (0, 0, -0.8) and mDir becomes (0.8, 0, 0); it is
    // not scaled back to length 1.
    mDir = Cross(w, axis);
    if (mFlags.Get() & kFlag_ReverseHinge) {
        // Axis and height change sign together, so their product in the latch position below still
        // points the same way. Only the sense of rotation is reversed.
        axis = Vector3{-axis.x, -axis.y, -axis.z};
        height = -height;
    }
    mRotationAxis = axis;
    mPivotOffset = pivotDistance - thickness;
    // A quarter of the width in from the free edge, at half the height.
    mLatchPos = Plus(Plus(origin2, Scaled(Minus(origin, origin2), 0.25f)), Scaled(axis, height * 0.5f));

    int haveType = 0;
    const char* type = params.GetString("SoundType", &haveType);
    for (const SoundKey& sound : kSoundKeys) {
        int haveKey = 0;
        const char* name = params.GetString(sound.key, &haveKey);
        char composed[128];
        // A sound's own parameter wins over the composed name. With "SoundType" set to "Metal" and
        // no "OpeningSound", the name becomes "Metal_Opening".
        if (!haveKey && haveType) {
            std::snprintf(composed, sizeof composed, "%s%s", type, sound.suffix);
            name = composed;
        }
        (this->*sound.member).Set(HasSoundData(name) ? name : "");
    }

    const char* effect = params.GetString("SemtexEffect", &found);
    mSemtexEffect.Set(found ? effect : "Semtex_Generic");
    mPairedDoor.Set(params.GetString("PairedDoor"));
    mChaining = 0;
    mOpenTarget.Set(params.GetString("opentarget"));
    mCloseTarget.Set(params.GetString("closetarget"));
    mTryTarget.Set(params.GetString("trytarget"));
    mBreachTarget.Set(params.GetString("breachtarget"));
}

void door::PostSpawn()
{
    InitState();
}

// Spawn leaves the door closed, and the flags for starting open or locked take effect here. It
// needs mMaxAngle to be set, because entering the open state turns the door to that angle.
void door::InitState()
{
    SetOpenState((mFlags.Get() & kFlag_StartsOpen) ? kDoorState_Open : kDoorState_Closed);
    mLocked = (mFlags.Get() & kFlag_StartsLocked) ? 1 : 0;
}

// Keeps the angle between closed and fully open whatever the caller passes, and ignores infinities
// and NaN. An overshoot is cut to exactly the limit, which is enough for the arrival tests in
// Update.
void door::SetHeading(float angle)
{
    if (!std::isfinite(angle))
        return;
    angle = std::fmax(std::fmin(WrapTwoTurns(angle), mMaxAngle.Get()), 0.0f);
    actor::SetHeading(angle);
}

// Relies on the order of the state values: whatever is numbered from Opening to ClosingFast counts
// as moving.
bool door::IsMoving() const
{
    const uint8_t s = mState.Get();
    return s >= kDoorState_Opening && s <= kDoorState_ClosingFast;
}

void door::SendAtDoor(const char* sound)
{
    if (sound[0]) {
        const Vector3 at = mPos.Get();
        SendSound(sound, &at);
    }
}

// Replaces the one sound held by mSound, so the sound of a new phase ends that of the phase
// before. An empty name clears it, which also ends the moving sound of a door that has no stop
// sound.
void door::SetPhaseSound(const char* sound)
{
    if (sound[0])
        mSound.Restart(SoundProperty::FindSound(sound));
    else
        mSound.Clear();
}

// The slam sound is for fast moves only; a fast move without one falls back to the normal stop
// sound.
void door::EndMoveSound(bool fast, const char* slam, const char* stop)
{
    if (fast && slam[0])
        SetPhaseSound(slam);
    else
        SetPhaseSound(stop);
}

// The trace format must take the target name first and then the number of entities found, as %s
// and %d.
void door::FireTarget(const StringPairProperty& target, const char* trace)
{
    if (!target.Get()[0])
        return;
    const int count = FireTargets(target.Get());
    DebugTrace(trace, target.Get(), count);
}

void door::TryLocked()
{
    FireTarget(mTryTarget, "TryTarget %s fired (%d found)");
    SendAtDoor(mCantOpenSound.Get());
}

// A plain open is ignored while the door is opening or closing fast, but a dynamic one speeds up
// the first and reverses the second. A closed or slowly closing door starts either way.
bool door::OpenTableStarts(uint8_t state, int dynamic)
{
    switch (state) {
    case kDoorState_Open:
    case kDoorState_OpeningFast:
        return false;
    case kDoorState_Opening:
    case kDoorState_ClosingFast:
        return dynamic != 0;
    default:
        return true;
    }
}

// Not the mirror image of the opening table: a door that is opening fast cannot be closed, even
// dynamically, until it has arrived.
bool door::CloseTableStarts(uint8_t state, int dynamic)
{
    switch (state) {
    case kDoorState_Closed:
    case kDoorState_OpeningFast:
    case kDoorState_ClosingFast:
        return false;
    case kDoorState_Closing:
        return dynamic != 0;
    default:
        return true;
    }
}

void door::Open(int dynamic)
{
    // The lock counts only in the closed state, so a locked door that is still closing can be
    // opened again. A dynamic open does not get past the lock either.
    if (mState.Get() == kDoorState_Closed && mLocked.Get()) {
        TryLocked();
        return;
    }
    if (OpenTableStarts(mState.Get(), dynamic))
        StartOpening(dynamic != 0);
}

void door::StartOpening(bool fast)
{
    mAngleVel = fast ? 2.0f * mCloseSpeed.Get() : mCloseSpeed.Get();
    // The state changes before the paired doors and the target are told, so a command that comes
    // back from them is judged against the new state.
    SetOpenState(fast ? kDoorState_OpeningFast : kDoorState_Opening);
    SendAtDoor(mStartOpeningSound.Get());
    SetPhaseSound(mOpeningSound.Get());
    ChainCommand(fast ? "open_dynamic" : "open");
    // The open target fires when the move starts, while the close target waits in SetOpenState
    // until the door is shut.
    FireTarget(mOpenTarget, "OpenTarget %s fired (%d found)");
}

void door::Close(int dynamic)
{
    if (CloseTableStarts(mState.Get(), dynamic))
        StartClosing(dynamic != 0);
}

void door::StartClosing(bool fast)
{
    // Closing turns the other way, hence the minus sign. With a CloseSpeed of 1.5 the plain speed
    // is -1.5 and the fast one -3.0.
    mAngleVel = fast ? -2.0f * mCloseSpeed.Get() : -mCloseSpeed.Get();
    SetOpenState(fast ? kDoorState_ClosingFast : kDoorState_Closing);
    SendAtDoor(mStartClosingSound.Get());
    SetPhaseSound(mClosingSound.Get());
    ChainCommand(fast ? "close_dynamic" : "close");
}

void door::Update(float dt)
{
    actor::Update(dt);
    // Read after the actor has moved the door and kept in a local, because the end sound depends
    // on whether the finished move was a fast one.
    const uint8_t s = mState.Get();
    if ((s == kDoorState_Opening || s == kDoorState_OpeningFast) && mAngle.Get() >= mMaxAngle.Get()) {
        SetHeading(mMaxAngle.Get());
        mAngleVel = 0.0f;
        EndMoveSound(s == kDoorState_OpeningFast, mSlamOpenSound.Get(), mStopOpeningSound.Get());
        SetOpenState(kDoorState_Open);
    } else if ((s == kDoorState_Closing || s == kDoorState_ClosingFast) && mAngle.Get() <= 0.0f) {
        SetHeading(0.0f);
        mAngleVel = 0.0f;
        EndMoveSound(s == kDoorState_ClosingFast, mSlamClosedSound.Get(), mStopClosingSound.Get());
        SetOpenState(kDoorState_Closed);
    }
}

void door::SetOpenState(int state)
{
    // Entering the current state again does nothing, so portal command, heading and close target
    // are not repeated.
    if (state == mState.Get())
        return;
    // Stored before the targets fire, so an entity that triggers this door in return already sees
    // the new state.
    mState = static_cast<uint8_t>(state);
    const bool portals = !(mFlags.Get() & kFlag_NoPortal);
    if (state == kDoorState_Closed) {
        if (portals)
            mPortalActive = kCommand_Close;
        mMass = kShutMass;
        DebugTrace("Closed");
        SetHeading(0.0f);
        // The doorway counts as open through both closing states, and the portal close command is
        // given only here, once the door is shut.
        FireTarget(mCloseTarget, "CloseTarget %s fired (%d found)");
    } else if (state >= kDoorState_Open && state <= kDoorState_ClosingFast) {
        if (portals)
            mPortalActive = kCommand_Open;
        mMass = kMovingMass;
        if (state == kDoorState_Open) {
            DebugTrace("Open");
            SetHeading(mMaxAngle.Get());
            NotifyAIItemAtPoint(mPos.Get());
        }
    }
}

// Reverses the door at plain speed. The start tables still decide, so a door in a fast move
// ignores it.
void door::Trigger()
{
    switch (mState.Get()) {
    case kDoorState_Open:
    case kDoorState_Opening:
    case kDoorState_OpeningFast:
        Close(0);
        break;
    case kDoorState_Closed:
    case kDoorState_Closing:
    case kDoorState_ClosingFast:
        Open(0);
        break;
    default:
        break;
    }
}

// As Trigger but with dynamic moves, so it can reverse a door that is closing fast. One that is
// opening fast still runs to its end.
void door::Toggle()
{
    switch (mState.Get()) {
    case kDoorState_Open:
    case kDoorState_Opening:
    case kDoorState_OpeningFast:
        Close(1);
        break;
    case kDoorState_Closed:
    case kDoorState_Closing:
    case kDoorState_ClosingFast:
        Open(1);
        break;
    default:
        break;
    }
}

void door::ChainCommand(const char* command)
{
    // Marks this door as busy while it passes the command on. If A and B name each other, A opens
    // B, B's own chain finds A marked and skips it, and the exchange ends there.
    mChaining = 1;
    if (mPairedDoor.Get()[0]) {
        char word[32];
        std::snprintf(word, sizeof word, "%s", command);
        char* argv[1] = {word};
        EntityIterator it;
        while (door* pair = AsDoor(it.NextOfClassNamed("door", mPairedDoor.Get())))
            if (!pair->mChaining.Get())
                pair->HandleCommand(argv, 1, nullptr);
    }
    mChaining = 0;
}

void door::Unlock()
{
    mLocked = 0;
    ChainCommand("unlock");
}

void door::PlaceSemtex(const Vector3& placer)
{
    if (mState.Get() != kDoorState_Closed || (mFlags.Get() & kFlag_NoSemtex)) {
        DebugTrace("Attempt to place semtex on non-semtexable door");
        return;
    }
    DebugTrace("Placed semtex");
    mSemtexPlaced = 1;
    mShowSemtex = kCommand_Show;
    // Every client redraws the decal, also when it already shows one.
    mShowSemtex.SetAllChangeBits();
    mShowSemtex.SetChanged();
    // The normal is turned to point away from the placer, and the negative offset below then puts
    // the charge on the placer's side. With mDir (1, 0, 0), axis (0, 1, 0) and a placer at z = 2,
    // n goes from (0, 0, 1) to (0, 0, -1) and the charge lies at positive z from the latch.
    Vector3 n = Cross(mDir.Get(), mRotationAxis.Get());
    if (n.Dot(Minus(placer, mOrigin.Get())) > 0.0f)
        n = Vector3{-n.x, -n.y, -n.z};
    mSemtexPos = Plus(mLatchPos.Get(), Scaled(n, -(mThickness.Get() + kSemtexStandOff)));
}

void door::BlowSemtex()
{
    if (!mSemtexPlaced.Get()) {
        DebugTrace("Semtex not placed");
        return;
    }
    // Cleared first, so a second command finds no charge and does nothing.
    mSemtexPlaced = 0;
    DebugTrace("Blowing semtex");
    const Vector3 origin = mOrigin.Get();
    // The position was taken on the closed door. The door may have turned since, so the point is
    // turned about the hinge by the current angle; Breach then uses it as the centre of the blast.
    const Vector3 turned = Rotated(Minus(mSemtexPos.Get(), origin), mRotationAxis.Get(), mAngle.Get());
    mSemtexPos = Plus(origin, turned);
    const Vector3 at = mSemtexPos.Get();
    SendEffect(mSemtexEffect.Get(), &at, nullptr, nullptr);
    mShowSemtex = kCommand_Remove;
    NotifyProperty notice(this, nullptr);
    notice.mSerial = 0;
    // The breach itself follows through Notify, when this notice comes back with its code.
    AddTimedEntityPair(&notice, kBreachNoticeCode, 0.0f);
}

void door::Notify(NotifyProperty* notice)
{
    if (notice && notice->mCode == static_cast<uint32_t>(kBreachNoticeCode))
        Breach();
}

void door::Breach()
{
    Unlock();
    // Four times the plain speed, twice that of a dynamic open. The state is set directly instead
    // of through StartOpening, so there is no start sound and the breach target fires in place of
    // the open target.
    mAngleVel = 4.0f * mCloseSpeed.Get();
    SetOpenState(kDoorState_OpeningFast);
    // The paired doors get an ordinary dynamic open, with their own speed, sounds and open target.
    ChainCommand("open_dynamic");
    FireTarget(mBreachTarget, "BreachTarget %s fired (%d found)");

    const Vector3 at = mSemtexPos.Get();
    GameEntity* victims[kMaxBreachVictims];
    int count = 0;
    SphereIterator near(at, kBreachRadius);
    while (actor* a = near.NextActorInRadius()) {
        // Checked before a victim is added, so the fixed array cannot overflow; characters found
        // after that are neither stunned nor reported.
        if (count >= kMaxBreachVictims)
            break;
        if (!a->IsKindOfId(kCharacterClassId) || a->IsKindOf("TRV"))
            continue;
        SetFlashbang(a, kBreachFlashbang);
        victims[count++] = a;
    }
    NotifyAIFlashbang(victims, count, at);
    NotifyAIDoorNoSource(this);
    ExplosiveAtmosphereCheck(at);
}

// OnShot compares against the door's own constant, and this stops the build if it drifts from the
// bullet's.
static_assert(door::kBreachingAmmo == BulletRay::kAmmo_Breaching);

void door::OnShot(TraceResult* hit, BulletRay* bullet)
{
    actor::OnShot(hit, bullet);
    if (!bullet || mState.Get() != kDoorState_Closed || bullet->mAmmoType != kBreachingAmmo)
        return;
    const int id = bullet->mShooter ? bullet->mShooter->mCharID.Get() : -1;
    const bool officer = id >= kFirstOfficerId && id <= kLastOfficerId;
    // The range is measured from the muzzle end of the shot, its origin, to the latch, and a shot
    // from exactly the limit is refused. Shooters in the officer range are exempt; without a
    // shooter the id is -1.
    if (!officer && bullet->mOrigin.Distance(mLatchPos.Get()) >= sMaxBreachDist)
        return;
    // Unlocking has to come first, or Open would only run the locked response.
    Unlock();
    Open(0);
    FireTarget(mBreachTarget, "BreachTarget %s fired (%d found)");
    NotifyAIDoor(this, bullet->mShooter);
}

// The side is the sign of the point's offset from the door plane, measured about the axis. With
// axis (0, 1, 0) and mDir (1, 0, 0), an offset of (0, 0, -1) gives 1 and (0, 0, 1) gives 0, as
// does a point on the plane. The stand point does not depend on which side the point is.
int door::GetSide(const Vector3& point, Vector3* standPoint)
{
    const Vector3 axis = mRotationAxis.Get();
    if (standPoint)
        *standPoint = Plus(mPos.Get(), Scaled(Cross(axis, mDir.Get()), mLength.Get() * kStandPointFactor));
    return Cross(mDir.Get(), Minus(point, mOrigin.Get())).Dot(axis) > 0.0f ? 1 : 0;
}

int door::GetOpenDirection(const Vector3& point)
{
    // An axis that is nearly level gives no usable direction, hence 0. For a point on side 1 an
    // upward axis gives 1 and a downward one 2.
    const float y = mRotationAxis.Get().y;
    if (y >= -0.1f && y <= 0.1f)
        return 0;
    const bool up = y > 0.1f;
    if (GetSide(point, nullptr))
        return up ? 1 : 2;
    return up ? 2 : 1;
}

int door::HandleCommand(char** argv, int argc, NotifyProperty* notice)
{
    if (RunCommandTable(kCommands, 9, this, argv, argc, notice))
        return 1;
    return actor::HandleCommand(argv, argc, notice);
}

void door::CommandUnlock(GameEntity* self, char**, int, NotifyProperty*)
{
    static_cast<door*>(self)->Unlock();
}

void door::CommandUseToolkit(GameEntity* self, char**, int, NotifyProperty*)
{
    SendSound("PickLockDone", nullptr);
    // The lock goes before the open request, which would otherwise end in TryLocked.
    static_cast<door*>(self)->Unlock();
    static_cast<door*>(self)->Open(0);
}

void door::CommandOpen(GameEntity* self, char**, int, NotifyProperty*)
{
    static_cast<door*>(self)->Open(0);
}

void door::CommandOpenDynamic(GameEntity* self, char**, int, NotifyProperty*)
{
    static_cast<door*>(self)->Open(1);
}

void door::CommandClose(GameEntity* self, char**, int, NotifyProperty*)
{
    static_cast<door*>(self)->Close(0);
}

void door::CommandCloseDynamic(GameEntity* self, char**, int, NotifyProperty*)
{
    static_cast<door*>(self)->Close(1);
}

void door::CommandPlaceSemtex(GameEntity* self, char** argv, int argc, NotifyProperty*)
{
    if (argc != 3) {
        DebugTrace("PlaceSemtex: position not specified");
        return;
    }
    // These are the coordinates of the placer, which only decide the side of the door that gets
    // the charge.
    const Vector3 at{static_cast<float>(std::atof(argv[0])), static_cast<float>(std::atof(argv[1])),
                     static_cast<float>(std::atof(argv[2]))};
    static_cast<door*>(self)->PlaceSemtex(at);
}

void door::CommandBlowSemtex(GameEntity* self, char**, int, NotifyProperty*)
{
    static_cast<door*>(self)->BlowSemtex();
}

void door::CommandBlowSemtex2(GameEntity* self, char**, int, NotifyProperty*)
{
    // Goes straight to the breach, without the test for a placed charge, the effect or the removal
    // of the decal.
    static_cast<door*>(self)->Breach();
}

void door::CreateSceneObjects()
{
    actor::CreateSceneObjects();
    mSound.SetPosition(mPos.Get());
    if (mRender.Get() != kRender_Solid)
        return;
    Vector3 at;
    mSolid.GetPosition(&at);
    uint32_t a = 0;
    uint32_t b = 0;
    FindPortalsAt(at, &a, &b);
    mPortalHandleA = static_cast<int32_t>(a);
    mPortalHandleB = static_cast<int32_t>(b);
    // A door that stands in no portal gives up its collision mode here and takes no part in portal
    // counting. With just one portal found, UpdateSceneObjects leaves the counts alone.
    if (!a && !b) {
        mSolid.SetCollisionMode(0);
        return;
    }
    mSolid.ConnectCells(a, b);
    // The first door of a doorway shuts it; the count then says how many of its leaves are open.
    ClaimDoorPortal(a);
    ClaimDoorPortal(b);
}

void door::UpdateSceneObjects(float dt)
{
    actor::UpdateSceneObjects(dt);
    const uint8_t command = mPortalActive.Get();
    const uint32_t a = static_cast<uint32_t>(mPortalHandleA.Get());
    const uint32_t b = static_cast<uint32_t>(mPortalHandleB.Get());
    if (command && a && b) {
        const bool open = command == kCommand_Open;
        // Opening and then Open both send the open command, so mCountsOpen remembers whether this
        // leaf is already counted. It adds 1 once per opening and takes it back once per closing;
        // two open leaves make a count of 2, and the doorway stays counted as open until both are
        // shut.
        if (open != mCountsOpen) {
            ChangePortalOpenCount(a, open ? 1 : -1);
            ChangePortalOpenCount(b, open ? 1 : -1);
            mCountsOpen = open;
        }
    }
    // The command is used up even when the portals are missing, so it is not carried out again
    // next frame.
    mPortalActive = 0;
    const uint8_t decal = mShowSemtex.Get();
    if (decal == kCommand_Show || decal == kCommand_Remove)
        mSemtexDecal.RemoveDecal();  // a charge placed again replaces its mark
    if (decal == kCommand_Show) {
        EntityHandle self;
        self.SetFromRecord(this);
        const Vector3 allAround{0.0f, 0.0f, 0.0f};
        const Vector3 up{0.0f, 1.0f, 0.0f};
        mSemtexDecal.ApplyByName(&self, "semtex", mSemtexPos.Get(), allAround, up, kSemtexDecalDepth, 0.0f, 1, 0);
    }
    mShowSemtex = 0;
}
