/*
 * Moves a door leaf in a straight line between two points worked out at spawn. Open, Close and
 * Breach go through StartMove, which converts how far open the leaf stands into elapsed time for
 * the new move. Update then advances that time, places the leaf and, at the end, enters the open
 * or closed state. SetOpenState is where the state's side effects sit: portal, mass, divisor,
 * final position and targets.
 */
#include "entities/SlidingDoor.h"

#include <algorithm>
#include <cmath>

#include "game/DebugTrace.h"
#include "game/tables/ParamList.h"

EntityClass slidingdoor::kClass = EntityClass::Of<slidingdoor>("slidingdoor", 1016, {
    ENTITY_MEMBER(mClosedPos, kPropertyMode_Local),
    ENTITY_MEMBER(mOpenPos, kPropertyMode_Local),
    ENTITY_MEMBER(mTotalMoveTime, kPropertyMode_Local),
    ENTITY_MEMBER(mCurMoveTime, kPropertyMode_Local),
    ENTITY_MEMBER(mMoveTimeDivisor, kPropertyMode_Local),
});

namespace {

bool IsOpening(int state)
{
    return state == door::kDoorState_Opening || state == door::kDoorState_OpeningFast;
}

bool IsClosing(int state)
{
    return state == door::kDoorState_Closing || state == door::kDoorState_ClosingFast;
}

}  // namespace

slidingdoor::slidingdoor()
{
    mMoveTimeDivisor = kNormalDivisor;
}

void slidingdoor::Spawn(int solidId, int lightId, ParamList& params)
{
    if (!solidId)
        DebugTrace("Error: Door muist have a solid.");
    mSolid.SetHandle(static_cast<uint32_t>(solidId));
    Vector3 at;
    mSolid.GetPosition(&at);
    // The solid's placed position is the closed position. It is read before door::Spawn runs, and
    // mOpenPos and the travel time are derived from it below.
    mPos = at;
    mClosedPos = at;
    door::Spawn(solidId, lightId, params);

    int found = 0;
    const float lip = params.GetFloat("Lip", &found);
    const float givenLip = found ? lip : kDefaultLip;
    const float speed = params.GetFloat("CloseSpeed", &found);
    mCloseSpeed = found ? speed : kDefaultSpeed;

    const Vector3 origin = mOrigin.Get();
    const Vector3 origin2 = params.GetVector("Origin2");
    // The leaf travels against the vector from Origin to Origin2, for its length less the lip.
    // With a vector of (64, 0, 0) and the default lip of 2, the open position lies 62 units toward
    // -x, and at the default speed of 60 the move takes about 1.03 seconds.
    const Vector3 e{origin2.x - origin.x, origin2.y - origin.y, origin2.z - origin.z};
    Vector3 dir = e;
    mLength = dir.Normalize();
    mDir = dir;
    const Vector3 closed = mClosedPos.Get();
    mOpenPos = Vector3{closed.x - e.x + dir.x * givenLip, closed.y - e.y + dir.y * givenLip,
                       closed.z - e.z + dir.z * givenLip};
    mTotalMoveTime = closed.Distance(mOpenPos.Get()) / mCloseSpeed.Get();
    mCurMoveTime = 0.0f;
    mMoveTimeDivisor = kNormalDivisor;
    // The exclusive or inverts the bit left by door::Spawn: set becomes clear and clear becomes
    // set.
    mFlags = mFlags.Get() ^ kFlag_NoSemtex;
}

float slidingdoor::OpenFraction() const
{
    const uint8_t s = mState.Get();
    if (s == kDoorState_Open)
        return 1.0f;
    // A state that is neither open nor moving counts as fully closed.
    if (!IsOpening(s) && !IsClosing(s))
        return 0.0f;
    const float total = MoveTime();
    const float done = total > 0.0f ? std::clamp(mCurMoveTime.Get() / total, 0.0f, 1.0f) : 0.0f;
    return IsOpening(s) ? done : 1.0f - done;
}

void slidingdoor::StartMove(int state, float divisor)
{
    // The fraction must be read first, because SetOpenState changes both the state and the divisor
    // it depends on.
    const float open = OpenFraction();
    SetOpenState(state);
    // Applied after SetOpenState, which would otherwise replace it with the state's own divisor.
    // It also takes effect when the state does not change, as when a fast opening door is
    // breached.
    if (divisor > 0.0f)
        mMoveTimeDivisor = divisor;
    // Take a 2 second move that is 0.5 seconds into opening, so 0.25 open. A fast close lasts 1
    // second and starts at 0.75, which is the same leaf position.
    mCurMoveTime = (IsOpening(state) ? open : 1.0f - open) * MoveTime();
}

void slidingdoor::Open(int dynamic)
{
    const uint8_t s = mState.Get();
    // The lock matters only from the closed state; a leaf already in motion is not held by it.
    if (s == kDoorState_Closed && mLocked.Get()) {
        TryLocked();
        return;
    }
    if (!OpenTableStarts(s, dynamic))
        return;
    StartMove(dynamic ? kDoorState_OpeningFast : kDoorState_Opening);
    SendAtDoor(mStartOpeningSound.Get());
    SetPhaseSound(mOpeningSound.Get());
}

void slidingdoor::Close(int dynamic)
{
    const uint8_t s = mState.Get();
    if (!CloseTableStarts(s, dynamic))
        return;
    StartMove(dynamic ? kDoorState_ClosingFast : kDoorState_Closing);
    SendAtDoor(mStartClosingSound.Get());
    SetPhaseSound(mClosingSound.Get());
}

void slidingdoor::Update(float dt)
{
    actor::Update(dt);
    const uint8_t s = mState.Get();
    if (!IsOpening(s) && !IsClosing(s))
        return;
    const float total = MoveTime();
    mCurMoveTime = mCurMoveTime.Get() + dt;
    const bool opening = IsOpening(s);
    const Vector3 from = opening ? mClosedPos.Get() : mOpenPos.Get();
    const Vector3 to = opening ? mOpenPos.Get() : mClosedPos.Get();
    // The leaf is interpolated from the fixed end points rather than from its last position, so
    // rounding does not build up over a move.
    if (mCurMoveTime.Get() < total) {
        SetPosition(Lerp(from, to, mCurMoveTime.Get() / total));
        return;
    }
    SetPosition(to);
    // Time beyond the end of the move is dropped, not carried into the next one.
    mCurMoveTime = 0.0f;
    if (opening) {
        EndMoveSound(s == kDoorState_OpeningFast, mSlamOpenSound.Get(), mStopOpeningSound.Get());
        SetOpenState(kDoorState_Open);
    } else {
        EndMoveSound(s == kDoorState_ClosingFast, mSlamClosedSound.Get(), mStopClosingSound.Get());
        SetOpenState(kDoorState_Closed);
    }
}

void slidingdoor::SetOpenState(int state)
{
    // Entering the current state again does nothing, so its target is not fired twice.
    if (state == mState.Get())
        return;
    mState = static_cast<uint8_t>(state);
    const bool portals = !(mFlags.Get() & kFlag_NoPortal);
    if (state == kDoorState_Closed) {
        if (portals)
            mPortalActive = kCommand_Close;
        mMass = kShutMass;
        DebugTrace("Closed");
        SetPosition(mClosedPos.Get());
        // This range test relies on the open, opening and closing states being contiguous in the
        // enum. The portal therefore opens as soon as the leaf starts to move and closes only once
        // it is shut.
        FireTarget(mCloseTarget, "CloseTarget %s fired (%d found)");
    } else if (state >= kDoorState_Open && state <= kDoorState_ClosingFast) {
        if (portals)
            mPortalActive = kCommand_Open;
        mMass = kMovingMass;
        if (state == kDoorState_Open) {
            DebugTrace("Open");
            SetPosition(mOpenPos.Get());
            FireTarget(mOpenTarget, "OpenTarget %s fired (%d found)");
        }
    }
    if (state == kDoorState_Opening || state == kDoorState_Closing)
        mMoveTimeDivisor = kNormalDivisor;
    else if (state == kDoorState_OpeningFast || state == kDoorState_ClosingFast)
        mMoveTimeDivisor = kFastDivisor;
}

void slidingdoor::Breach()
{
    Unlock();
    // At four times the speed from where the leaf stands: open, closing or opening.
    StartMove(kDoorState_OpeningFast, kBreachDivisor);
}

int slidingdoor::GetSide(const Vector3&, Vector3* standPoint)
{
    // The point is ignored: whoever asks gets the leaf's current position and side 0.
    if (standPoint)
        *standPoint = mPos.Get();
    return 0;
}

int slidingdoor::GetOpenDirection(const Vector3& point)
{
    const Vector3 d = mDir.Get();
    const Vector3 origin = mOrigin.Get();
    const Vector3 q{point.x - origin.x, point.y - origin.y, point.z - origin.z};
    // The vertical part of the cross product tells on which side of the slide line the point lies.
    // Dividing by the length makes the 0.1 threshold independent of distance. For direction (1, 0,
    // 0) and a point 5 units along +z, y is -1 and the result is 2; a point on the line gives 0.
    const Vector3 c{d.y * q.z - d.z * q.y, d.z * q.x - d.x * q.z, d.x * q.y - d.y * q.x};
    const float length = c.Length();
    const float y = length > 0.0f ? c.y / length : c.y;
    if (y > 0.1f)
        return 1;
    if (y < -0.1f)
        return 2;
    return 0;
}
