// The cell's waypoint and room queries and its dump.

#include <cmath>
#include <cstdio>
#include <string>

#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AIDebugLog.h"
#include "ai/navigation/AINode.h"
#include "ai/navigation/CubeCell.h"
#include "entities/CellEntity.h"

namespace {

// The plain squared distances between which a doorway waypoint is taken.
constexpr int64_t kDoorwayNearSq = 145;
constexpr int64_t kDoorwayFarSq = 5184;
constexpr int kClearSight = 1;

// Squares the distance after cutting it to a whole number: 150 becomes 12 * 12 = 144.
int64_t TruncatedSquare(int64_t sq)
{
    const int64_t t = int64_t(std::sqrt(double(sq)));
    return t * t;
}

bool HasOtherCellLink(const AIWaypoint& w) { return w.TwoOtherCellNeighbours(nullptr, nullptr); }

} // namespace

AIWaypoint* CubeCell::NearestVisibleWaypoint(const AIPoint& p) const
{
    const int64_t range = gAIParams.mMaxWaypointUseRange;
    int64_t bestSq = range * range;
    AIWaypoint* best = nullptr;
    for (int i = 0; i < mWaypointCount; ++i) {
        AIWaypoint* w = mWaypoints[i];
        const int64_t sq = AILevelWeightedDistanceSq(p, w->mPoint);
        // A later waypoint must beat the best by whole units of distance: with a best of 150 the
        // limit is 144, so 146 does not replace it. The sight test comes last, so it runs only for
        // waypoints that are near enough.
        if (sq < TruncatedSquare(bestSq) && AI_Entity::LineOfSight(w->mPoint, p, kClearSight)) {
            best = w;
            bestSq = sq;
        }
    }
    return best;
}

// True when a waypoint linked to another cell lies strictly within twice the character clearance
// of p.
bool CubeCell::IsNearDoorwayWaypoint(const AIPoint& p) const
{
    const int64_t reach = 2 * int64_t(gAIParams.mCharacterClearance);
    for (int i = 0; i < mWaypointCount; ++i)
        if (HasOtherCellLink(*mWaypoints[i]) && AILevelWeightedDistanceSq(p, mWaypoints[i]->mPoint) < reach * reach)
            return true;
    return false;
}

// Takes the first waypoint in array order that fits, not the nearest one, and clears out when none
// does.
void CubeCell::FindDoorwayWaypoint(const AIPoint& p, int16_t cellIndex, AIPoint* out) const
{
    for (int i = 0; i < mWaypointCount; ++i) {
        const AIWaypoint& w = *mWaypoints[i];
        const int64_t sq = AIDistanceSq(p, w.mPoint);
        // The lower limit is included and the upper one is not: whole distances from 13 to 71
        // pass, while 12 (144) and 72 (5184) are refused.
        if (sq < kDoorwayNearSq || sq >= kDoorwayFarSq)
            continue;
        AIWaypoint* first = nullptr;
        AIWaypoint* second = nullptr;
        w.TwoOtherCellNeighbours(&first, &second);
        const bool leads = (first && first->mCell == cellIndex) || (second && second->mCell == cellIndex);
        if (leads && AI_Entity::LineOfSight(p, w.mPoint, kClearSight)) {
            out->Assign(w.mPoint);
            return;
        }
    }
    out->Clear();
}

bool CubeCell::IsLinkedTo(int16_t cellIndex) const
{
    for (int i = 0; i < mWaypointCount; ++i)
        for (const AIWaypoint* link : mWaypoints[i]->mLinks)
            if (link && link->mCell == cellIndex)
                return true;
    return false;
}

// On false, out keeps its old value, unlike in FindDoorwayWaypoint, which clears it.
bool CubeCell::FirstEscapeWaypoint(AIPoint* out) const
{
    for (int i = 0; i < mWaypointCount; ++i)
        if (mWaypoints[i]->mEscape) {
            out->Assign(mWaypoints[i]->mPoint);
            return true;
        }
    return false;
}

// Picks the nearest waypoint that links out of the cell, but returns the linked waypoint on the
// other side together with its cell. Without such a waypoint both outputs stay untouched.
bool CubeCell::FindExit(AIPoint& p, AIPoint* out, int16_t* outCell) const
{
    const AIWaypoint* best = nullptr;
    AIWaypoint* bestLink = nullptr;
    int32_t bestSq = 0;
    for (int i = 0; i < mWaypointCount; ++i) {
        AIWaypoint* link = nullptr;
        if (!mWaypoints[i]->TwoOtherCellNeighbours(&link, nullptr))
            continue;
        // The distance is stored in p itself, which is why p is not const; afterwards p holds the
        // distance of the last linked waypoint measured, not of the best.
        p.SetLevelWeightedDistanceSq(mWaypoints[i]->mPoint);
        if (!best || p.mDistSq < bestSq) {
            best = mWaypoints[i];
            bestLink = link;
            bestSq = p.mDistSq;
        }
    }
    if (!best)
        return false;
    out->Assign(bestLink->mPoint);
    *outCell = bestLink->mCell;
    return true;
}

// Asks whether there is a way out other than to cell a. If a is this cell, two links to other
// cells are needed; otherwise one link to a third cell is enough. Links are counted, not cells, so
// two links into the same neighbour count as two.
bool CubeCell::HasExits(int16_t a) const
{
    const int needed = a == mCellIndex ? 2 : 1;
    int count = 0;
    for (int i = 0; i < mWaypointCount; ++i)
        for (const AIWaypoint* link : mWaypoints[i]->mLinks)
            if (link && link->mCell != mCellIndex && link->mCell != a && ++count == needed)
                return true;
    return false;
}

void CubeCell::FlagRooms()
{
    for (int i = 0; i < mRoomCount; ++i)
        mRooms[i]->mCleared = 1;
}

// Undoes FlagRooms and also clears the position list and the reached marks of the waypoints.
void CubeCell::ResetRooms()
{
    for (int i = 0; i < mRoomCount; ++i)
        mRooms[i]->mCleared = 0;
    if (mWaypointCount > 0)
        mPositions.mAnchor.Assign(mWaypoints[0]->mPoint);
    else
        mPositions.mAnchor.Clear();
    // The zero count makes the next FindDoorPosition rebuild the list even if its point equals the
    // anchor set here, since the anchor is compared only for a list with entries.
    mPositions.mCount = 0;
    for (int i = 0; i < mWaypointCount; ++i)
        mWaypoints[i]->mReached = 0;
}

// Mode 0 prints the floor height of each sub-square, with -1 where it is not standable; other
// modes print the exposure words as signed numbers.
void CubeCell::Dump(int mode) const
{
    char text[64];
    std::string line;
    std::snprintf(text, sizeof text, "CELL %d - ", mCellIndex);
    AIDebugLog::Write((std::string(text) + RoomName() + "\n").c_str());
    if (mCubeCount == 0)
        return;
    for (int gy = 0; gy <= mUsableMaxY && gy < mSizeY; ++gy) {
        std::snprintf(text, sizeof text, "Level %d / %d \n", gy, CubeCentre(0, gy, 0).y);
        AIDebugLog::Write(text);
        // Rows run from the highest z down, so z grows towards the top of the printed level.
        for (int gz = mSizeZ - 1; gz >= 0; --gz) {
            line.clear();
            for (int gx = 0; gx < mSizeX; ++gx) {
                const Cube& c = mCubes[CubeIndexOf(gx, gy, gz)];
                if (mode == 0) {
                    for (int s = 0; s < Cube::kSubSquares; ++s) {
                        std::snprintf(text, sizeof text, "%d\t", c.IsStandable(s) ? int(c.mFloorHeight[s]) : -1);
                        line += text;
                    }
                } else {
                    for (uint32_t word : c.mExposure.mWords) {
                        std::snprintf(text, sizeof text, "%d\t", int(word));
                        line += text;
                    }
                }
                line += "\t";
            }
            line += "\n";
            AIDebugLog::Write(line.c_str());
        }
    }
}
