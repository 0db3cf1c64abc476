// What the director answers about doors between points: reach, the door probe and the positions
// an officer's look clears.

#include "ai/AI_Entity.h"
#include "ai/AIParameters.h"
#include "ai/navigation/AINodeSearch.h"
#include "ai/navigation/CubeCell.h"
#include "objects/EntityHandle.h"

// Equal cells give false, so a caller must settle the same-cell case itself. The sign tests come
// first to keep -1 out of the search.
bool AI_Entity::FindNodeRoute(int16_t fromCell, int16_t toCell, const AIPoint& from, const AIPoint& to,
                              AINodeSearch& search)
{
    return fromCell >= 0 && toCell >= 0 && fromCell != toCell &&
           search.FindNodePath(fromCell, toCell, from, to, 0) == 1;
}

bool AI_Entity::CanReach(const AIPoint& a, const AIPoint& b, EntityHandle* door)
{
    // Clearing first means every false return leaves an empty handle, and true with an empty
    // handle means no door was found.
    if (door)
        *door = EntityHandle{};
    if (!a.IsValid() || !b.IsValid())
        return false;
    const int16_t ca = mMap.CellOfPoint(a);
    const int16_t cb = mMap.CellOfPoint(b);
    if (ca < 0 || cb < 0)
        return false;
    // Two points in one cell count as reachable without a search.
    if (ca != cb) {
        AINodeSearch search;
        if (!FindNodeRoute(ca, cb, a, b, search))
            return false;
    }
    if (door) {
        EntityHandle found;
        // The door is extra information and does not change the answer.
        if (AIPoint::FindDoorBetween(a, b, &found, 1))
            *door = found;
    }
    return true;
}

bool AI_Entity::ProbeDirectionsB(const AIPoint& point, EntityHandle* door)
{
    if (!point.IsValid())
        return false;
    const int reach = 2 * int(gAIParams.mMaxReachDistance);
    for (int d = 0; d < 8; ++d) {
        // Each direction starts from a fresh copy, so moves do not add up.
        AIPoint probe = point;
        probe.Move(AIHeading(AIDirection(d), AILevel()), reach);
        EntityHandle found;
        // The first direction with a door wins, by direction number and not by distance.
        if (AIPoint::FindDoorBetween(point, probe, &found, 0)) {
            if (door)
                *door = found;
            return true;
        }
    }
    return false;
}

void AI_Entity::AddClearPositions(const AIPoint& point)
{
    AIPoint from = point;
    mMap.MarkSeenPositions(from, 0);
}
