#pragma once

#include <cstdint>

#include "ai/navigation/AINode.h"
#include "ai/navigation/AIPath.h"
#include "ai/navigation/AIPoint.h"
#include "engine/PtrArray.h"

class CubeCellMap;

// A chain of waypoints in walking order with its accumulated cost. The list does not own its
// waypoints. Search routes grow by kRouteGrowth entries, best routes and checks by kBestGrowth.
class AINodeList : public PtrArrayOf<AIWaypoint> {
public:
    static constexpr int kRouteGrowth = 20;
    static constexpr int kBestGrowth = 50;

    explicit AINodeList(int growBy = kRouteGrowth) : PtrArrayOf<AIWaypoint>(growBy) {}

    // Adds the waypoint at the end and the cost of the leg from the previous last node: the plain
    // distance, times 3 out of a room whose cleared state goes against the flag (a non-zero flag
    // prefers cleared rooms), and with flag 0 times 2 out of the first officer's cell.
    void Append(AIWaypoint* waypoint, uint8_t nodeFlag);
    void AppendAll(const AINodeList& other, uint8_t nodeFlag);
    bool NotContains(const AIWaypoint* waypoint) const { return Find(waypoint) < 0; }
    // No node of the list lies in the waypoint's cell.
    bool HasNoNodeInCell(const AIWaypoint* waypoint) const;
    void CopyConstruct(const AINodeList& other) { CopyFrom(other); }
    // Nodes, last index and cost.
    void CopyFrom(const AINodeList& other);
    // Empty, last index and cost 0.
    void Clear();
    // Rebuilds the list as its nodes 0..position, other's nodes, then its remaining nodes, every
    // leg costed anew; returns position + 1 + other's count. A position outside the list appends
    // other's nodes at the end and returns their count.
    int32_t Splice(const AINodeList& other, int32_t position, uint8_t nodeFlag);
    // Drops the node at the index (the cost stays).
    void RemoveNode(int index);

    AIWaypoint* Last() const { return mLastIndex >= 0 && mLastIndex < GetCount() ? Get(mLastIndex) : nullptr; }

    int32_t mLastIndex = 0;
    int32_t mCost = 0;
};

// The owned candidate routes of a search.
using AINodeListArray = PtrArrayOf<AINodeList>;

// The search over the waypoint graph between cells: a chain of waypoints from the cell of a start
// point into the cell of a goal point, routes through rooms of the wrong cleared state or
// through the first officer's cell costing more. Each call runs to its end. Works on the
// director's navigation map; with no director every search fails. The waypoints' distance slots
// are its scratch space.
class AINodeSearch {
public:
    static constexpr int32_t kNoCost = 9999999;
    static constexpr int32_t kNoSlotCost = 0x7f7f7f7f;
    static constexpr int16_t kNoCell = -1;

    AINodeSearch();
    ~AINodeSearch();
    AINodeSearch(const AINodeSearch&) = delete;
    AINodeSearch& operator=(const AINodeSearch&) = delete;

    // 0 when either cell is none or both are the same (nothing changes); -1 when a point is not
    // valid or no route exists; 1 with the route's points in mPath, its cursor at the head.
    int8_t FindNodePath(int16_t startCell, int16_t goalCell, const AIPoint& start, const AIPoint& goal,
                        uint8_t nodeFlag);
    // Runs the search on the current candidates to its end: 1 found (mPath built), -1 none.
    int8_t Step(int16_t startCell, int16_t goalCell, const AIPoint& start, const AIPoint& goal,
                uint8_t nodeFlag);
    // A route inside one cell from the list's last node to the goal waypoint over the links; on
    // success that node is replaced by the whole route (start first, goal last). False (the
    // list unchanged) for another cell or no route; true and unchanged for the same waypoint.
    bool SearchAll(AINodeList& list, AIWaypoint* goal, uint8_t nodeFlag);
    // Appends one point per node to mPath, each placed on its cell's nearest usable cube (as it
    // is when it cannot be), and puts the cursor on the first node.
    void ToPath(const AINodeList& list);
    // The same points appended to any path, step cost and value 0; the cursor is not moved.
    static void AppendPoints(const AINodeList& list, AIPath& path);

    AIPath mPath;
    AINodeList mBestRoute{AINodeList::kBestGrowth};
    AINodeListArray mRoutes{AINodeList::kRouteGrowth};
    uint8_t* mVisited = nullptr;
    int32_t mBestCost = kNoCost;
    uint8_t mFound = 0;

private:
    // Extends route i's copy `base` (in place the first time) by W and N; true when the extension
    // reached the goal cell (the route then leaves the candidates).
    bool Extend(int& slot, const AINodeList& base, AIWaypoint* w, AIWaypoint* n, int16_t goalCell,
                AIPoint& goal, uint8_t nodeFlag);
    void TakeBest(const AINodeList& route);
    // Fills in the way across each cell the best route enters and leaves.
    void Refine(uint8_t nodeFlag);
    bool IsVisited(int16_t cell) const;
    void MarkVisited(int16_t cell);

    int16_t mVisitedCount = 0;
};

// The director's navigation map; null while no director exists.
const CubeCellMap* DirectorMap();
