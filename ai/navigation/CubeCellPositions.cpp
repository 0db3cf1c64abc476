// The cell's own list of door-watching positions and its stop waypoints' reached marks.

#include "ai/AIParameters.h"
#include "ai/AISightTests.h"
#include "ai/navigation/AINode.h"
#include "ai/navigation/CubeCell.h"
#include "ai/navigation/CubeCellMap.h"
#include "entities/Door.h"
#include "game/EntityServices.h"

namespace {

constexpr int kStandLowering = 9;
constexpr int32_t kSpacingFromCount = 30;
constexpr int32_t kWideSpacingFromCount = 75;
constexpr int kSpacing = 2 * kAIDist18;
constexpr int kWideSpacing = 4 * kAIDist18;
constexpr double kDoorRatingDrop = 0.3;
constexpr int kDoorwayListCapacity = 20;
constexpr int kDoorClosed = 1;
constexpr int kDoorWatchedFlag = 128;
constexpr int kForce = 1;

}  // namespace

// Fills mPositions with candidate positions for p from rated cubes, threat nodes, doorways and
// doors in turn. A list that is not empty and is anchored at the same p is kept as it stands, so a
// repeated call neither rebuilds it nor frees positions already taken.
void CubeCell::FindDoorPosition(AIPoint& p, AIPoint& q)
{
    AIPositionList& list = mPositions;
    if (list.mCount > 0 && list.mAnchor.IsSame(p))
        return;
    list.mAnchor.Assign(p);
    list.mCount = 0;
    const double threat = gAIParams.mThreat;
    const double openDoor = gAIParams.mThreatOpenDoor;
    for (int32_t i = 0; i < mCubeCount; ++i) {
        const Cube& cube = mCubes[i];
        AIPoint s;
        if (!cube.IsStandable(Cube::kAnySubSquare) || !cube.StandingPoint(&s))
            continue;
        s.y -= kStandLowering;
        AIHeading h2;
        const AIHeading h1 = AIHeading::FromPoints(s, p, &h2);
        int flag = 0;
        double r = cube.RateHeadings(h1, h2, &flag);
        if (r <= threat)
            continue;
        // Thins out the candidates in larger cells. With 40 usable cubes the spacing is 2 *
        // kAIDist18, from 75 on it is 4 * kAIDist18, and below 30 no spacing is asked for.
        if (mUsableCount >= kSpacingFromCount &&
            list.FindVisibleNear(s, mUsableCount >= kWideSpacingFromCount ? kWideSpacing : kSpacing) >= 0)
            continue;
        // A cube whose rating equals one of these two weights drops by 0.3, so it ranks below the
        // doorways and doors added further down with the full weight.
        if (r == openDoor || r == AIParameters::FixedThreatWeight)
            r -= kDoorRatingDrop;
        list.AddAround(s, r, 0);
    }
    // The first empty or invalid entry ends the loop; threats after it are not read.
    for (int i = 0; i < mThreatCount && mThreats[i] && mThreats[i]->mPoint.IsValid(); ++i) {
        AIPoint t = mThreats[i]->mPoint;
        list.AddAround(t, gAIParams.mThreatNode, 0);
    }
    if (mMap) {
        AIPositionList doorways(kDoorwayListCapacity);
        doorways.mAnchor.Assign(p);
        AIPoint nearest;
        mMap->ScanDoorways(0, doorways, q, &nearest, 1);
        // Marking each entry used is what moves FirstUnused on and ends the loop. Only doorways
        // rated exactly openDoor pass their second point to the cell's list.
        for (int8_t at = doorways.FirstUnused(); at >= 0; at = doorways.FirstUnused()) {
            AIPositionCandidate& c = doorways.mEntries[at];
            if (c.mRating == openDoor)
                list.AddAround(c.mSecondPoint, openDoor, 0);
            c.mUsed = 1;
        }
        EntityIterator doors;
        while (GameEntity* e = doors.NextOfClass("door")) {
            door* d = AsDoor(e);
            if (!d || d->mState.Get() != kDoorClosed || !(d->mFlags.Get() & kDoorWatchedFlag))
                continue;
            const Vector3 origin = d->mOrigin.Get();
            if (mMap->FindCellIndex(origin) != mCellIndex)
                continue;
            AIPoint o;
            o.FromWorld(origin.x, origin.y, origin.z);
            list.AddAround(o, AIParameters::FixedThreatWeight, kForce);
        }
    }
    if (list.mCount == 0)
        list.AddAround(q, threat, kForce);
}

void CubeCell::MarkSeenPositions(AIPoint& p, int flag) { mPositions.MarkSeenFrom(p, flag, AIPoint()); }

// A point that is not in the list counts as taken.
bool CubeCell::IsPositionTaken(const AIPoint& p) const
{
    const int8_t at = mPositions.FindPoint(p);
    return at < 0 || mPositions.mEntries[at].mUsed;
}

// Counts n from zero over the unused entries only: with the first of three entries used, n = 1
// gives the third. When n is too large, out stays cleared and the rating 0.
void CubeCell::GetFreePosition(int n, AIPoint* out, double* rating) const
{
    out->Clear();
    *rating = 0.0;
    for (int i = 0, k = 0; i < mPositions.mCount; ++i) {
        const AIPositionCandidate& c = mPositions.mEntries[i];
        if (c.mUsed)
            continue;
        if (k++ == n) {
            out->Assign(c.mPoint);
            *rating = c.mRating;
            return;
        }
    }
}

// Succeeds once per listed position; the used mark holds until the list is rebuilt or reset.
bool CubeCell::TakePosition(const AIPoint& p)
{
    const int8_t at = mPositions.FindPoint(p);
    if (at < 0 || mPositions.mEntries[at].mUsed)
        return false;
    mPositions.mEntries[at].mUsed = 1;
    return true;
}

// A side wins only with more than twice the positions of the other: 3 right against 1 left gives
// 1, but 2 against 1 gives 0. Positions on the line count for neither side.
int8_t CubeCell::SideOfPositions(const AIPoint& from, const AIPoint& toward) const
{
    int left = 0;
    int right = 0;
    for (int i = 0; i < mPositions.mCount; ++i) {
        const int s = mPositions.mEntries[i].mPoint.SideOf(from, toward);
        left += s < 0;
        right += s > 0;
    }
    return right > 2 * left ? 1 : left > 2 * right ? -1 : 0;
}

// Marks a stop waypoint once a bound, living officer is within twice its stop radius. The mark
// stays until ResetRooms clears it.
void CubeCell::CheckStopNodesNearOfficers()
{
    AISightTests& records = AISightTests::Current();
    for (int i = 0; i < mWaypointCount; ++i) {
        AIWaypoint& w = *mWaypoints[i];
        if (!w.mStop || w.mReached)
            continue;
        const int64_t reach = 2 * int64_t(w.mStopRadius);
        for (int k = 0; k < AISightTests::kOfficerRecords; ++k) {
            AISightTests::Officer officer;
            if (!records.GetOfficer(k, &officer) || !officer.mBound || !officer.mAlive || !officer.mPosition.IsValid())
                continue;
            if (officer.mPosition.MeasureLevelWeightedSq(w.mPoint) <= reach * reach) {
                w.mReached = 1;
                break;
            }
        }
    }
}
