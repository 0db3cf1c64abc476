#pragma once

#include <cstdint>

#include "ai/navigation/AINodeSearch.h"
#include "ai/navigation/AIPath.h"
#include "ai/navigation/AIPoint.h"
#include "ai/navigation/AIPositionList.h"
#include "ai/navigation/CubePathFinder.h"

// One AI character's route between two points, in up to three levels: a cube path inside the
// start cell to the first waypoint (level 1), the waypoints into the goal cell (level 2) and a
// cube path inside the goal cell to the goal (level 3); within one cell only level 3. The
// searches are spread over the owner's thinks: while one runs (modes 4 to 6) the owner calls
// Step once a think, and each call does at most one slice of one stage; a stage that ends runs
// into the next within the same call. Works on the director's navigation map.
class AINavigator {
public:
    static constexpr uint32_t kMode_Idle = 0;
    static constexpr uint32_t kMode_WalkStart = 1;
    static constexpr uint32_t kMode_WalkNodes = 2;
    static constexpr uint32_t kMode_WalkGoal = 3;
    static constexpr uint32_t kMode_SearchStart = 4;
    static constexpr uint32_t kMode_SearchNodes = 5;
    static constexpr uint32_t kMode_SearchGoal = 6;
    static constexpr int kCandidateCapacity = 20;
    // Points whose heights divide by this to the same whole number share a height band.
    static constexpr int kHeightBand = 18;
    // What BuildPath answers (the cube search's results as a byte).
    static constexpr uint8_t kBuild_NotFinished = 0;
    static constexpr uint8_t kBuild_Found = 1;
    static constexpr uint8_t kBuild_Failed = 0xFF;

    AINavigator() = default;
    ~AINavigator() = default;
    AINavigator(const AINavigator&) = delete;
    AINavigator& operator=(const AINavigator&) = delete;

    // Stores the request (start and goal placed on standable points of their cells) and starts
    // the search. True when a route stands or a search runs (mode 1 to 6); false when a point
    // lies in no cell or cannot be placed (the mode as it was), or a stage failed at once. The
    // owner clears the paths and sets mode 0 before. `candidates` may be null (none).
    bool FindPath(const AIPoint& start, const AIPoint& goal, const AIPoint& threat1, const AIPoint& threat2,
                  const AIPositionList* candidates, uint8_t nodeFlag);
    // Continues the running search (modes 4 to 6); false without doing anything in the others.
    bool Step();

    // The stages: the node route, the cube path to its first waypoint, the cube path from
    // `from` to the goal. Each answers true while the route stands or its search runs.
    bool FindNodePath();
    bool FindPointPath();
    bool FindPathTo(const AIPoint& from);

    // One cube search in the cell (null: failed) from `from` to `to`. Far apart or on different height bands,
    // and with no candidates, it first tries the way over the cell's waypoints nearest to both
    // ends (their searches run to the end). Answers kBuild_NotFinished, kBuild_Found or
    // kBuild_Failed.
    uint8_t BuildPath(CubePathFinder& finder, CubeCell* cell, const AIPoint& from, const AIPoint& to,
                      const AIPoint& threat1, const AIPoint& threat2, const AIPositionList& candidates,
                      int threatCode, bool runToEnd);

    // In modes 1 to 3 the current point of the walked path (no point when it is used up), true;
    // otherwise false and out untouched.
    bool GetCurrentPoint(AIPoint* out) const;
    // The point after the current one, looking across levels; false in mode 0 and above 3.
    bool NextPoint(AIPoint* out) const;
    // The current point is reached: the cursor moves on, changing level when a path is used up;
    // the last waypoint is skipped when the way goes on straight from it.
    void Advance();
    // Where the character will be after walking `distance` along the route (true), from a copy
    // of this navigator. Below 1 out is unchanged. False only at the route's last point with out
    // coming in as no point: out is then that point.
    bool PeekAhead(AIPoint* out, int distance) const;
    // Makes the point the next to walk to on the walked path (at the path's first node it goes
    // after it and the cursor stays); nothing outside modes 1 to 3.
    void InsertDetour(const AIPoint& point);
    // The three paths with their cursors, the finders' cells, the mode, the request and its
    // cells, threat code, candidates and flag; not the node search's own state.
    void CopyFrom(const AINavigator& other);
    // The four points loosely the same as the stored ones (x and z equal, heights within 18)
    // and the same candidates.
    bool IsSameRequest(const AIPoint& start, const AIPoint& goal, const AIPoint& threat1, const AIPoint& threat2,
                       const AIPositionList* candidates) const;

    // The goal is no point, or p is the goal (x and z equal, heights less than 18 apart).
    bool IsGoalPoint(const AIPoint& p) const { return !mGoal.IsValid() || mGoal.IsSame(p); }
    // The three level paths cleared, mode 0; the request stays.
    void Clear();

    // The path of the level named by the mode; null outside modes 1 to 3.
    AIPath* ActivePath();
    const AIPath* ActivePath() const;
    // The level-1, level-2 and level-3 paths.
    AIPath& StartPath() { return mLevel1.mPath; }
    AIPath& NodePath() { return mNodes.mPath; }
    AIPath& GoalPath() { return mLevel3.mPath; }

    // The 18-unit height band of a height (truncated toward zero: 17 and -17 share band 0).
    static int HeightBand(int32_t y) { return y / kHeightBand; }

    CubePathFinder mLevel1{nullptr};
    AINodeSearch mNodes;
    CubePathFinder mLevel3{nullptr};
    uint32_t mMode = kMode_Idle;
    AIPoint mStart;
    AIPoint mGoal;
    int16_t mStartCell = AINodeSearch::kNoCell;
    int16_t mGoalCell = AINodeSearch::kNoCell;
    AIPoint mThreat1;
    AIPoint mThreat2;
    uint8_t mThreatCode = 0;
    AIPositionList mCandidates{kCandidateCapacity};
    uint8_t mNodeFlag = 0;

private:
    // 1 with a level-1 path, else 2 with a level-2 path, else 3.
    uint32_t WalkingMode() const;
    // The waypoint shortcut of BuildPath; true when the finder's path holds it.
    bool TryWaypointShortcut(CubePathFinder& finder, CubeCell* cell, const AIPoint& from, const AIPoint& to,
                             const AIPoint& threat1, const AIPoint& threat2, const AIPositionList& candidates,
                             int threatCode);
    // The level-2 path's last point, or the start without a node route.
    AIPoint GoalStageStart() const;
};
