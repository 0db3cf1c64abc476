#pragma once

#include <cstdint>

#include "ai/navigation/AIPath.h"
#include "ai/navigation/AIPoint.h"

class AIPositionList;
class CubeCell;

// The route search over one navigation cell's cubes: up to 25 competing candidate paths, a cost
// per cube, threat positions blocked, cubes keeping two watch points in view preferred. Without
// runToEnd a call stops after a slice of MaxPathDepth + 1 expansions and the next call goes on;
// MaxPathIterations slices (one with threats) end it. The found cube route is expanded into
// straight walks and, outside validation, smoothed; the result is mPath, its cursor at its head.
class CubePathFinder {
public:
    static constexpr int8_t kFound = 1;
    static constexpr int8_t kNotFinished = 0;
    static constexpr int8_t kFailed = -1;
    // A cube's cost for the start, a blocked cube and no bound.
    static constexpr uint16_t kBlocked = 65535;
    static constexpr uint16_t kStraightStep = 5;
    static constexpr uint16_t kDiagonalStep = 7;

    explicit CubePathFinder(CubeCell* cell);
    ~CubePathFinder();
    CubePathFinder(const CubePathFinder&) = delete;
    CubePathFinder& operator=(const CubePathFinder&) = delete;

    // Starts a search from `from` to `to` in the cell: kFound, kNotFinished (call Search again
    // with the same arguments) or kFailed (no cell, a point outside the cell's grid, the goal
    // blocked by a threat, or no route). Watch points that are no point are not wanted; each
    // threat candidate blocks the cubes within its score (AI units) of it; threatCode 0..4 weighs
    // exposure against length when smoothing; searchMode is not used by the search.
    int8_t Find(CubeCell* cell, const AIPoint& from, const AIPoint& to, const AIPoint& watchA,
                const AIPoint& watchB, const AIPositionList* threats, int threatCode, int searchMode,
                bool runToEnd);
    // One call's worth of the search Find set up: kNotFinished, kFound or kFailed. A found route
    // that cannot be expanded into straight walks fails.
    int8_t Search(CubeCell* cell, const AIPoint& from, const AIPoint& to, const AIPoint& watchA,
                  const AIPoint& watchB, const AIPositionList* threats, int threatCode, int searchMode,
                  bool runToEnd);

    // The expansions the budget counted since construction.
    int64_t mExpansions = 0;

    AIPath mPath;
    CubeCell* mCell = nullptr;
    uint16_t* mCosts = nullptr;
    AIPathArray mPaths;
    int16_t mCurrent = 0;
    uint8_t mFound = 0;
    uint8_t mBranched = 0;
    uint16_t mBestCost = kBlocked;
    int16_t mSlices = 0;
    uint8_t mThreatsSet = 0;

private:
    struct Neighbour {
        int direction = -1;
        int32_t cube = -1;
        AIPoint point;
        int32_t score = -1;
    };
    struct Scored {
        Neighbour best;
        Neighbour second;
        uint16_t blockedCost = kBlocked;
    };

    bool AddThreatCosts(const AIPositionList* threats);
    // Expands slot s; false when the slot was freed (dead end or cleared at the goal).
    bool Expand(int16_t s, int64_t& bound, const AIPoint& to, const AIPoint& watchA,
                const AIPoint& watchB);
    bool ScoreNeighbours(int32_t c, AIDirection entry, uint16_t nodeCost, const AIPoint& p,
                         const AIPoint& to, const AIPoint& watchA, const AIPoint& watchB,
                         Scored& out) const;
    bool StepsDownOntoStandable(int32_t c, AIDirection d) const;
    // True when it reports a new best route.
    bool CheckGoal(int16_t s, AIPoint q, const AIPoint& to);
    bool ExpandPath(bool quiet);
    void Smooth(int threatCode, const AIPoint& watchA, const AIPoint& watchB);
    int Exposure(const AIPoint* points, int count, const AIPoint& watchA, const AIPoint& watchB) const;
    // Cost plus last value of a slot's path.
    int64_t Bound(int16_t s) const;
    int16_t FirstUsedSlot() const;
    void FreeSlot(int16_t s);
    uint16_t& CostOf(int32_t cube);
    uint16_t CostOf(int32_t cube) const;

    int32_t mCostCount = 0;
    uint16_t mScratchCost = 0;
    // Where a paused call stopped: its slot and that round's bound.
    bool mPaused = false;
    int16_t mPausedSlot = 0;
    int64_t mPausedBound = 0;
};
