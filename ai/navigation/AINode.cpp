/*
 * Builds and queries the links between waypoints. Linking scans the director's records, drops
 * those without a clear corridor, sorts the rest by direction and keeps the nearest for each.
 * Links are one-way: just this record's table is written, so the other end gets its link when it
 * is linked itself. The neighbour query then reads that table to find ways out of the cell.
 */
#include "ai/navigation/AINode.h"

#include <cmath>

#include "ai/AI_Entity.h"

namespace {

constexpr int32_t kNoBest = 9999999;

bool ClearTrace(const AIPoint& from, const AIPoint& to)
{
    int32_t distance = 0;
    int32_t surface = 0;
    AI_Entity::TraceSegment(from, to, 0, &distance, &surface);
    return distance == AI_Entity::kNoHitDistance;
}

// The line and the four lines beside it, both ends moved by -6 and +6 on x, then on z.
bool ClearCorridor(const AIPoint& a, const AIPoint& b)
{
    if (!ClearTrace(a, b))
        return false;
    static constexpr int kOffsets[4][2] = {{-AIWaypoint::kCorridorHalfWidth, 0},
                                           {AIWaypoint::kCorridorHalfWidth, 0},
                                           {0, -AIWaypoint::kCorridorHalfWidth},
                                           {0, AIWaypoint::kCorridorHalfWidth}};
    for (const auto& offset : kOffsets) {
        const AIPoint from(a.x + offset[0], a.y, a.z + offset[1]);
        const AIPoint to(b.x + offset[0], b.y, b.z + offset[1]);
        if (!ClearTrace(from, to))
            return false;
    }
    return true;
}

}  // namespace

void AIWaypoint::LinkNeighbours()
{
    if (mFixedLinks || !gAIEntity)
        return;
    int32_t best[AIDirection::kCount];
    // A best of 0 closes a direction, as no distance is below it, so existing links stay and
    // blocked directions remain empty. The mask has bits for 0..7; direction 8 cannot be blocked.
    for (int d = 0; d < AIDirection::kCount; ++d)
        best[d] = (mLinks[d] || (d < 8 && (mBlockedDirections >> d) & 1)) ? 0 : kNoBest;
    for (int i = 0; i < gAIEntity->mWaypointCount; ++i) {
        AIWaypoint& other = gAIEntity->mWaypoints[i];
        if (&other == this || other.mPoint.IsSame(mPoint) || other.mFixedLinks)
            continue;
        if (!ClearCorridor(mPoint, other.mPoint))
            continue;
        AIDirection d;
        d.FromPoints(mPoint, other.mPoint, nullptr, nullptr);
        mPoint.SetLevelWeightedDistanceSq(other.mPoint);
        const int32_t distance = int32_t(std::sqrt(double(mPoint.mDistSq)));
        // Strictly nearer, so of two equal candidates the earlier record stays. At distance 36 a
        // waypoint of another cell is refused; at 35 it is taken if it beats the best.
        if (distance < best[d] && (other.mCell == mCell || distance < kOtherCellLinkDistance)) {
            mLinks[d] = &other;
            best[d] = distance;
        }
    }
}

bool AIWaypoint::TwoOtherCellNeighbours(AIWaypoint** first, AIWaypoint** second) const
{
    AIWaypoint* a = nullptr;
    AIWaypoint* b = nullptr;
    for (AIWaypoint* link : mLinks) {
        if (!link || link->mCell == mCell)
            continue;
        if (!a)
            a = link;
        else if (!b && link->mCell != a->mCell)
            b = link;
    }
    if (first)
        *first = a;
    if (second)
        *second = b;
    return a != nullptr;
}
