/*
 * Finds a chain of waypoints between two cells and turns it into path points. FindNodePath seeds
 * one candidate per link out of the start cell, and Step extends the candidates cell by cell,
 * keeping a copy of the cheapest that reached the goal cell. Such a chain names just where a cell
 * is entered and left, so Refine has SearchAll look for the way across before ToPath writes the
 * points. Candidates, visited marks and best route are members shared by these steps, so Step
 * relies on FindNodePath having set them up.
 */
#include "ai/navigation/AINodeSearch.h"

#include <cmath>

#include "ai/AI_Entity.h"
#include "ai/navigation/CubeCell.h"
#include "ai/navigation/CubeCellMap.h"

namespace {

int32_t Root(int64_t squared) { return int32_t(std::sqrt(double(squared))); }

// Three times the cost out of a room whose cleared state goes against the flag.
bool AgainstRoom(const CubeCellMap* map, int16_t cellIndex, uint8_t nodeFlag)
{
    // With no map a room counts as not cleared, so a non-zero flag pays the surcharge and flag 0
    // does not.
    const bool cleared = map && map->IsRoomCleared(cellIndex);
    return nodeFlag ? !cleared : cleared;
}

// Calls fn(w) for each waypoint of the cell, in the cell's order, up to the first empty entry.
template <class Fn>
void ForEachWaypoint(const CubeCell& cell, Fn fn)
{
    for (int i = 0; i < cell.mWaypointCount && cell.mWaypoints[i]; ++i)
        fn(cell.mWaypoints[i]);
}

}  // namespace

const CubeCellMap* DirectorMap() { return gAIEntity ? &gAIEntity->mMap : nullptr; }

// ---- AINodeList

void AINodeList::Append(AIWaypoint* waypoint, uint8_t nodeFlag)
{
    mLastIndex = Add(waypoint);
    if (GetCount() < 2)
        return;
    const AIWaypoint* from = Get(GetCount() - 2);
    int32_t leg = waypoint->mPoint.IsValid() ? Root(AIDistanceSq(from->mPoint, waypoint->mPoint)) : 0;
    if (from->mCell == AINodeSearch::kNoCell)
        return;
    // The room being left decides the surcharges, and they multiply: with flag 0, a leg of 10 out
    // of a cleared room that is also the first officer's cell costs 10 × 3 × 2 = 60.
    if (AgainstRoom(DirectorMap(), from->mCell, nodeFlag))
        leg *= 3;
    if (!nodeFlag && gAIEntity && from->mCell == gAIEntity->FirstOfficerCell())
        leg *= 2;
    mCost += leg;
}

void AINodeList::AppendAll(const AINodeList& other, uint8_t nodeFlag)
{
    for (int i = 0; i < other.GetCount(); ++i)
        Append(other.Get(i), nodeFlag);
}

bool AINodeList::HasNoNodeInCell(const AIWaypoint* waypoint) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (Get(i)->mCell == waypoint->mCell)
            return false;
    return true;
}

void AINodeList::CopyFrom(const AINodeList& other)
{
    PtrArray::Clear(0);
    // Add, not Append: the cost is carried over below, since it can include legs to the start or
    // goal point that the nodes alone do not show.
    for (int i = 0; i < other.GetCount(); ++i)
        Add(other.Get(i));
    mLastIndex = other.mLastIndex;
    mCost = other.mCost;
}

void AINodeList::Clear()
{
    PtrArray::Clear(0);
    mLastIndex = 0;
    mCost = 0;
}

int32_t AINodeList::Splice(const AINodeList& other, int32_t position, uint8_t nodeFlag)
{
    if (position < 0 || position >= GetCount()) {
        AppendAll(other, nodeFlag);
        return other.GetCount();
    }
    // The rebuild works from a copy because Clear empties this list. The new cost holds the legs
    // between nodes and nothing else, so a start or goal leg counted before is gone.
    AINodeList old(GetGrowBy());
    old.CopyFrom(*this);
    Clear();
    for (int i = 0; i <= position; ++i)
        Append(old.Get(i), nodeFlag);
    AppendAll(other, nodeFlag);
    for (int i = position + 1; i < old.GetCount(); ++i)
        Append(old.Get(i), nodeFlag);
    return position + 1 + other.GetCount();
}

void AINodeList::RemoveNode(int index)
{
    RemoveAt(index);
    mLastIndex = GetCount() - 1;
}

// ---- AINodeSearch

AINodeSearch::AINodeSearch() { mRoutes.SetOwnsElements(1); }

AINodeSearch::~AINodeSearch()
{
    delete[] mVisited;
    mRoutes.DeleteAll(1);
    mBestRoute.Clear();
    mPath.Clear();
}

bool AINodeSearch::IsVisited(int16_t cell) const
{
    // A cell out of range, kNoCell included, reads as not visited.
    return cell >= 0 && cell < mVisitedCount && mVisited[cell] != 0;
}

void AINodeSearch::MarkVisited(int16_t cell)
{
    if (cell >= 0 && cell < mVisitedCount)
        mVisited[cell] = 1;
}

// Copies the route, because the callers delete the candidate right afterwards.
void AINodeSearch::TakeBest(const AINodeList& route)
{
    mFound = 1;
    mBestCost = route.mCost;
    mBestRoute.Clear();
    mBestRoute.CopyFrom(route);
}

int8_t AINodeSearch::FindNodePath(int16_t startCell, int16_t goalCell, const AIPoint& start, const AIPoint& goal,
                                  uint8_t nodeFlag)
{
    if (startCell == kNoCell || goalCell == kNoCell || startCell == goalCell)
        return 0;
    if (!start.IsValid() || !goal.IsValid())
        return -1;
    const CubeCellMap* map = DirectorMap();
    mPath.Clear();
    mBestRoute.Clear();
    mBestCost = kNoCost;
    mFound = 0;
    // Candidates left by an abandoned search are not this search's.
    mRoutes.DeleteAll(0);
    delete[] mVisited;
    mVisitedCount = map ? map->mCellCount : 0;
    mVisited = new uint8_t[size_t(mVisitedCount > 0 ? mVisitedCount : 1)]();
    const CubeCell* cell = map ? map->GetCell(startCell) : nullptr;
    if (!cell)
        return -1;

    AIPoint from = start;
    // Seeds ignore the visited marks, so several may enter the same cell. The start cell is not
    // marked; HasNoNodeInCell keeps routes from returning to it, as each seed begins there.
    ForEachWaypoint(*cell, [&](AIWaypoint* w) {
        for (AIWaypoint* link : w->mLinks) {
            if (!link || link->mCell == w->mCell)
                continue;
            auto* route = new AINodeList;
            route->Append(w, nodeFlag);
            from.SetDistanceSq(w->mPoint);
            // Replaces the cost of the one-node route, 0 so far, with the leg from the start
            // point. This has to come before the link is appended, or the link's leg would be
            // lost: 10 to w and 20 on to the link make 30 without surcharges.
            route->mCost = Root(from.mDistSq);
            route->Append(link, nodeFlag);
            MarkVisited(link->mCell);
            mRoutes.Add(route);
        }
    });
    for (int i = 0; i < mRoutes.GetCount();) {
        AINodeList* route = mRoutes.Get(i);
        if (route->Last()->mCell != goalCell) {
            ++i;
            continue;
        }
        mFound = 1;
        int32_t leg = Root(AIDistanceSq(route->Last()->mPoint, goal));
        if (AgainstRoom(map, goalCell, nodeFlag))
            leg *= 3;
        route->mCost += leg;
        // A finisher that is not cheaper stays among the candidates; Step drops it when it costs
        // more than the best.
        if (route->mCost >= mBestCost) {
            ++i;
            continue;
        }
        TakeBest(*route);
        mRoutes.RemoveAt(i);
        delete route;
    }
    return Step(startCell, goalCell, start, goal, nodeFlag);
}

// A slot of 0 or more changes that candidate in place; a negative one adds a candidate copied from
// base and hands its index back through slot. base must hold the route as it was before its first
// extension, since that one alters the route itself.
bool AINodeSearch::Extend(int& slot, const AINodeList& base, AIWaypoint* w, AIWaypoint* n, int16_t goalCell,
                          AIPoint& goal, uint8_t nodeFlag)
{
    AINodeList* route = nullptr;
    if (slot >= 0) {
        route = mRoutes.Get(slot);
    } else {
        route = new AINodeList;
        route->CopyFrom(base);
        slot = mRoutes.Add(route);
    }
    // w is missing when the route leaves the cell by another waypoint than it entered. The leg
    // between the two is costed as a straight line here; Refine works on the way across later.
    if (route->NotContains(w))
        route->Append(w, nodeFlag);
    route->Append(n, nodeFlag);
    if (n->mCell != goalCell)
        return false;
    goal.SetDistanceSq(n->mPoint);
    route->mCost += Root(goal.mDistSq);
    if (!mFound || route->mCost < mBestCost)
        TakeBest(*route);
    mRoutes.RemoveAt(slot);
    delete route;
    return true;
}

int8_t AINodeSearch::Step(int16_t, int16_t goalCell, const AIPoint&, const AIPoint& goal, uint8_t nodeFlag)
{
    const CubeCellMap* map = DirectorMap();
    AIPoint target = goal;
    AINodeList base;
    while (mRoutes.GetCount() > 0) {
        int32_t closest = kNoCost;
        int closestRoute = -1;
        int i = 0;
        while (i < mRoutes.GetCount()) {
            AINodeList* route = mRoutes.Get(i);
            if (mFound && route->mCost > mBestCost) {
                mRoutes.RemoveAt(i);
                delete route;
                continue;
            }
            base.CopyFrom(*route);
            const AIWaypoint* last = base.Last();
            const CubeCell* cell = last && map ? map->GetCell(last->mCell) : nullptr;
            if (!cell)
                return -1;
            int extensions = 0;
            bool routeGone = false;
            ForEachWaypoint(*cell, [&](AIWaypoint* w) {
                AIWaypoint* next[2] = {};
                w->TwoOtherCellNeighbours(&next[0], &next[1]);
                for (AIWaypoint* n : next) {
                    // The marks are shared by the candidates, so after seeding a cell is entered
                    // from the first route to reach it. The goal cell is exempt, so that several
                    // finishers can be compared on cost.
                    if (!n || (IsVisited(n->mCell) && n->mCell != goalCell) || !base.HasNoNodeInCell(n))
                        continue;
                    int slot = (extensions++ == 0 && !routeGone) ? i : -1;
                    const bool complete = Extend(slot, base, w, n, goalCell, target, nodeFlag);
                    MarkVisited(n->mCell);
                    if (complete) {
                        routeGone = routeGone || slot == i;
                        closestRoute = -1;
                        continue;
                    }
                    n->mPoint.SetLevelWeightedDistanceSq(target);
                    // Squared in 64 bits: 9999999 squared is near 10^14, far beyond 32 bits.
                    if (int64_t(n->mPoint.mDistSq) < int64_t(closest) * closest) {
                        closest = Root(n->mPoint.mDistSq);
                        closestRoute = i;
                    }
                }
            });
            if (extensions == 0) {
                mRoutes.RemoveAt(i);
                delete route;
                continue;
            }
            // A route that just came nearer to the goal than the others in this pass is extended
            // again at once, ahead of the rest.
            if (closestRoute == i) {
                closestRoute = -1;
                continue;
            }
            if (!routeGone)
                ++i;
        }
    }
    mRoutes.DeleteAll(0);
    if (!mFound)
        return -1;
    Refine(nodeFlag);
    ToPath(mBestRoute);
    return 1;
}

void AINodeSearch::Refine(uint8_t nodeFlag)
{
    int32_t j = 0;
    while (j + 1 < mBestRoute.GetCount()) {
        AIWaypoint* a = mBestRoute.Get(j);
        AIWaypoint* b = mBestRoute.Get(j + 1);
        // Two neighbours in one cell are its entry and exit. With cells S A A B, j is 1: both A
        // nodes are removed, a three-node way is spliced in after node 0, and j becomes 0 + 1 + 3
        // = 4, the node in B.
        if (a->mCell != b->mCell) {
            ++j;
            continue;
        }
        AINodeList across(AINodeList::kBestGrowth);
        across.Append(a, nodeFlag);
        SearchAll(across, b, nodeFlag);
        mBestRoute.RemoveNode(j);
        mBestRoute.RemoveNode(j);
        j = mBestRoute.Splice(across, j - 1, nodeFlag);
    }
}

bool AINodeSearch::SearchAll(AINodeList& list, AIWaypoint* goal, uint8_t nodeFlag)
{
    AIWaypoint* start = list.Last();
    if (!start || !goal || start->mCell != goal->mCell)
        return false;
    if (start == goal)
        return true;
    AINodeListArray routes(AINodeList::kRouteGrowth);
    routes.SetOwnsElements(1);
    auto* first = new AINodeList;
    first->Append(start, nodeFlag);
    routes.Add(first);
    // Cost of the latest route to take each waypoint, by its slot in the cell. The starting value
    // is so high that a first arrival passes.
    int32_t bestPerSlot[CubeCell::kMaxWaypoints];
    for (int32_t& cost : bestPerSlot)
        cost = kNoSlotCost;
    int32_t closest = kNoCost;
    bool found = false;
    int32_t bestCost = kNoCost;
    AINodeList best(AINodeList::kBestGrowth);
    AINodeList base;
    while (routes.GetCount() > 0) {
        int closestRoute = -1;
        int i = 0;
        while (i < routes.GetCount()) {
            AINodeList* route = routes.Get(i);
            if (found && route->mCost > bestCost) {
                routes.RemoveAt(i);
                delete route;
                continue;
            }
            base.CopyFrom(*route);
            AIWaypoint* from = base.Last();
            int extensions = 0;
            bool routeGone = false;
            for (AIWaypoint* n : from->mLinks) {
                if (!n || n->mCell != start->mCell || !base.NotContains(n) || n->mSlot >= CubeCell::kMaxWaypoints)
                    continue;
                from->mPoint.SetDistanceSq(n->mPoint);
                if (!(base.mCost + Root(from->mPoint.mDistSq) < bestPerSlot[n->mSlot]))
                    continue;
                AINodeList* extended = route;
                int slot = i;
                // The first extension grows the candidate itself; further ones start from base,
                // the route as it was before, and go in as new candidates.
                if (extensions++ > 0) {
                    extended = new AINodeList;
                    extended->CopyFrom(base);
                    slot = routes.Add(extended);
                }
                extended->Append(n, nodeFlag);
                bestPerSlot[n->mSlot] = extended->mCost;
                if (goal->mPoint.IsValid()) {
                    n->mPoint.SetLevelWeightedDistanceSq(goal->mPoint);
                    if (Root(n->mPoint.mDistSq) < closest) {
                        closest = Root(n->mPoint.mDistSq);
                        closestRoute = slot;
                    }
                }
                if (n == goal) {
                    if (!found || extended->mCost < bestCost) {
                        found = true;
                        bestCost = extended->mCost;
                        best.CopyFrom(*extended);
                    }
                    routes.RemoveAt(slot);
                    delete extended;
                    routeGone = slot == i;
                    closestRoute = -1;
                    break;
                }
            }
            if (extensions == 0) {
                routes.RemoveAt(i);
                delete route;
                continue;
            }
            if (closestRoute >= 0) {
                // Goes straight to the route that came nearest to the goal, which may be one just
                // added; routes skipped by the jump get their turn in the next pass.
                i = closestRoute;
                closestRoute = -1;
                continue;
            }
            if (!routeGone)
                ++i;
        }
        closest = kNoCost;
    }
    if (found) {
        // best starts with this same waypoint, so the old entry goes first or the list would hold
        // it twice.
        list.RemoveNode(list.GetCount() - 1);
        list.AppendAll(best, nodeFlag);
    }
    return found;
}

void AINodeSearch::AppendPoints(const AINodeList& list, AIPath& path)
{
    const CubeCellMap* map = DirectorMap();
    for (int i = 0; i < list.GetCount(); ++i) {
        const AIPoint& at = list.Get(i)->mPoint;
        AIPoint placed;
        placed.Assign(at);
        if (!map || !map->FindCube(at, placed))
            placed.Assign(at);
        path.Append(placed, 0, 0);
    }
}

void AINodeSearch::ToPath(const AINodeList& list)
{
    AppendPoints(list, mPath);
    // Append sets the cursor just when there is none, so it is put on the head here for a path
    // that already had nodes.
    mPath.mCurrent = mPath.mFirst;
}
