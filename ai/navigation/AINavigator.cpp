/*
 * Builds a route stage by stage and then walks it. FindPath stores the request and enters
 * FindNodePath, or FindPathTo directly within one cell; a stage that succeeds calls the next one,
 * so control runs FindNodePath, FindPointPath, FindPathTo. mMode ties the calls together: an
 * unfinished stage leaves its search mode there, Step re-enters that stage by it, and the stage
 * reads it to tell a resumed search from a new one. Walking modes are set when the goal stage
 * succeeds, and which level paths are non-empty then decides where walking starts. From there
 * Advance moves the cursors, and the point queries read the path that mMode names.
 */
#include "ai/navigation/AINavigator.h"

#include <cmath>

#include "ai/AIParameters.h"
#include "ai/navigation/CubeCell.h"
#include "ai/navigation/CubeCellMap.h"
#include "game/DebugTrace.h"

namespace {

// Rounds toward zero, so 8 gives 2; a result squared again is never above the input.
int32_t Root(int64_t squared) { return int32_t(std::sqrt(double(squared))); }

const char* CellName(const CubeCellMap* map, int16_t cellIndex)
{
    const CubeCell* c = map ? map->GetCell(cellIndex) : nullptr;
    return c ? c->RoomName() : "";
}

// The point of a path node, no point for none.
AIPoint PointOf(const AIPathNode* node) { return node ? node->mPoint : AIPoint(); }

// The last level-3 failure of every navigator, so that a request failing again stays quiet.
AIPoint sLastFailedFrom;
AIPoint sLastFailedTo;

// Copies the path with its cursor; a used-up cursor stays used up.
void CopyPath(AIPath& to, const AIPath& from)
{
    // CopyFrom adds to what the path already holds, which TryWaypointShortcut uses to join three
    // paths, so the target has to be emptied first.
    to.Clear();
    to.CopyFrom(from);
    if (!from.mCurrent)
        to.mCurrent = nullptr;
}

}  // namespace

bool AINavigator::FindPath(const AIPoint& start, const AIPoint& goal, const AIPoint& threat1,
                           const AIPoint& threat2, const AIPositionList* candidates, uint8_t nodeFlag)
{
    // The request is stored before anything can fail: when a point has no cell or cannot be
    // placed, these fields already describe the new request while mMode and the paths are still
    // the old ones.
    mStart.AssignClear(start);
    mGoal.AssignClear(goal);
    mThreat1.AssignClear(threat1);
    mThreat2.AssignClear(threat2);
    mCandidates.mCount = 0;
    if (candidates)
        mCandidates.CopyEntriesFrom(*candidates);
    mNodeFlag = nodeFlag;
    // 0 without a first threat, even if a second one is given; 2 with the first alone; 3 with
    // both.
    mThreatCode = !threat1.IsValid() ? 0 : threat2.IsValid() ? 3 : 2;

    const CubeCellMap* map = DirectorMap();
    // The goal lookup below uses map without a test, so kNoCell has to be negative for a null map
    // to end at this check.
    mStartCell = map ? map->CellOfPoint(mStart) : AINodeSearch::kNoCell;
    if (mStartCell < 0) {
        int at[3];
        mStart.ToWorldInts(at);
        DebugTrace("Invalid Start Point %d, %d, %d", at[0], at[1], at[2]);
        return false;
    }
    mGoalCell = map->CellOfPoint(mGoal);
    if (mGoalCell < 0) {
        int at[3];
        mGoal.ToWorldInts(at);
        DebugTrace("Invalid End Point %d, %d, %d", at[0], at[1], at[2]);
        return false;
    }
    const CubeCell* startCell = map->GetCell(mStartCell);
    if (!startCell->SnapToStandable(mStart) && !startCell->FindNearestStandable(mStart)) {
        DebugTrace("Start point %d, %d, %d, out of bounds", mStart.x, mStart.y, mStart.z);
        return false;
    }
    const CubeCell* goalCell = map->GetCell(mGoalCell);
    if (!goalCell->SnapToStandable(mGoal) && !goalCell->FindNearestStandable(mGoal)) {
        DebugTrace("End Point %d, %d, %d out of bounds", mGoal.x, mGoal.y, mGoal.z);
        return false;
    }
    // Within one cell nothing fills levels 1 and 2. Their paths must already be empty, or
    // WalkingMode would start the walk on leftovers of an earlier route.
    return mStartCell != mGoalCell ? FindNodePath() : FindPathTo(mStart);
}

bool AINavigator::Step()
{
    switch (mMode) {
    case kMode_SearchNodes: return FindNodePath();
    case kMode_SearchStart: return FindPointPath();
    case kMode_SearchGoal: return FindPathTo(GoalStageStart());
    default: return false;
    }
}

AIPoint AINavigator::GoalStageStart() const
{
    // A resumed goal search needs the same starting point it was begun with: FindPointPath passed
    // the last waypoint, FindPath passed mStart when there was no node route.
    return mNodes.mPath.IsEmpty() ? mStart : mNodes.mPath.mLast->mPoint;
}

uint32_t AINavigator::WalkingMode() const
{
    // Only emptiness is tested, so a stage that skips level 1 has to clear that path, as
    // FindPointPath does.
    if (!mLevel1.mPath.IsEmpty())
        return kMode_WalkStart;
    return mNodes.mPath.IsEmpty() ? kMode_WalkGoal : kMode_WalkNodes;
}

bool AINavigator::FindNodePath()
{
    const CubeCellMap* map = DirectorMap();
    // Stays 1, meaning found, when the existing waypoints are kept and no search runs.
    int8_t result = 1;
    if (mMode == kMode_SearchNodes) {
        result = mNodes.Step(mStartCell, mGoalCell, mStart, mGoal, mNodeFlag);
    } else {
        AIPath& nodes = mNodes.mPath;
        // The old waypoints are kept only while level 1 is being walked, and only if the current
        // one lies in the new start cell and the last one in the new goal cell. In other cases the
        // node search starts afresh.
        const bool stands = !nodes.IsEmpty() && mMode == kMode_WalkStart && map &&
                            map->CellOfPoint(PointOf(nodes.mCurrent)) == mStartCell &&
                            map->CellOfPoint(nodes.mLast->mPoint) == mGoalCell;
        if (!stands) {
            nodes.Clear();
            result = mNodes.FindNodePath(mStartCell, mGoalCell, mStart, mGoal, mNodeFlag);
        }
    }
    if (result == -1) {
        mMode = kMode_Idle;
        DebugTrace("No valid Node Path exists from cell %s to cell %s.", CellName(map, mStartCell),
                   CellName(map, mGoalCell));
        return false;
    }
    if (result == 0) {
        mMode = kMode_SearchNodes;
        return true;
    }
    // Coming from Step the mode is still kMode_SearchNodes here, which FindPointPath takes as the
    // sign to begin a new level-1 search instead of resuming one.
    return FindPointPath();
}

bool AINavigator::FindPointPath()
{
    AIPoint current;
    AIPoint next;
    mNodes.mPath.GetCurrent(&current);
    if (!mNodes.mPath.PeekNext(&next))
        return false;
    const CubeCellMap* map = DirectorMap();
    CubeCell* cell = map ? map->GetCell(mStartCell) : nullptr;
    uint8_t result;
    if (mMode == kMode_SearchStart) {
        // Resumes with the same ends as at the start, since the waypoint cursor does not move
        // while searching. The cast to a byte turns a -1 into 0xFF, which is kBuild_Failed.
        result = uint8_t(mLevel1.Search(cell, mStart, current, mThreat1, mThreat2, &mCandidates, mThreatCode, 2, false));
    } else {
        AIPoint waypoint = current;
        waypoint.SetLevelWeightedDistanceSq(next);
        // Without a second waypoint this is 0, and no squared distance is below 0, so level 1 is
        // then searched.
        const int64_t between = next.IsValid() ? Root(waypoint.mDistSq) : 0;
        mStart.SetLevelWeightedDistanceSq(next);
        // True when the start is nearer to the second waypoint than the first waypoint is; level 1
        // is then left empty and the walk begins on the waypoints. The rounded root makes the test
        // slightly stricter: a squared distance of 10050 between the waypoints gives 100, so a
        // start at 10020 does not pass 10000.
        if (int64_t(mStart.mDistSq) < between * between) {
            mLevel1.mPath.Clear();
            return FindPathTo(mNodes.mPath.mLast->mPoint);
        }
        result = BuildPath(mLevel1, cell, mStart, current, mThreat1, mThreat2, mCandidates, mThreatCode, false);
    }
    if (result == kBuild_Failed) {
        mMode = kMode_Idle;
        if (mCandidates.mCount == 0)
            DebugTrace("Could not find path from %d, %d, %d to %d, %d, %d", mStart.x, mStart.y, mStart.z, current.x,
                       current.y, current.z);
        return false;
    }
    if (result == kBuild_NotFinished) {
        mMode = kMode_SearchStart;
        return true;
    }
    return FindPathTo(mNodes.mPath.mLast->mPoint);
}

bool AINavigator::FindPathTo(const AIPoint& from)
{
    AIPath& path = mLevel3.mPath;
    // A standing level-3 path is reused only before it is walked (modes 1 and 2), when its cursor
    // is still at its starting point and it ends at the same goal. A call that comes out of a
    // search mode does not take this way.
    if (mMode != kMode_SearchGoal && !path.IsEmpty() && (mMode == kMode_WalkStart || mMode == kMode_WalkNodes) &&
        PointOf(path.mCurrent).IsSame(from) && path.mLast->mPoint.IsSame(mGoal)) {
        mMode = WalkingMode();
        return true;
    }
    const CubeCellMap* map = DirectorMap();
    CubeCell* cell = map ? map->GetCell(mGoalCell) : nullptr;
    uint8_t result;
    if (mMode == kMode_SearchGoal) {
        // Only the finder's own search can be left unfinished, as the waypoint shortcut either
        // completes or is dropped, so resuming goes to Search and not through BuildPath.
        result = uint8_t(mLevel3.Search(cell, from, mGoal, mThreat1, mThreat2, &mCandidates, mThreatCode, 2, false));
    } else {
        path.Clear();
        result = BuildPath(mLevel3, cell, from, mGoal, mThreat1, mThreat2, mCandidates, mThreatCode, false);
    }
    if (result == kBuild_Failed) {
        mMode = kMode_Idle;
        if (mCandidates.mCount != 0)
            return false;
        // Just one pair is remembered for all navigators: two different requests that fail in turn
        // replace each other here and are both traced every time.
        if (from.IsSameLoose(sLastFailedFrom) && mGoal.IsSameLoose(sLastFailedTo))
            return false;
        DebugTrace("Could not find path from %d,%d,%d to %d,%d,%d.", from.x, from.y, from.z, mGoal.x, mGoal.y,
                   mGoal.z);
        sLastFailedFrom.Assign(from);
        sLastFailedTo.Assign(mGoal);
        return false;
    }
    if (result == kBuild_NotFinished) {
        mMode = kMode_SearchGoal;
        return true;
    }
    mMode = WalkingMode();
    return true;
}

uint8_t AINavigator::BuildPath(CubePathFinder& finder, CubeCell* cell, const AIPoint& from, const AIPoint& to,
                               const AIPoint& threat1, const AIPoint& threat2, const AIPositionList& candidates,
                               int threatCode, bool runToEnd)
{
    // The distance is written into the point's mDistSq, so a copy takes it and `from` stays
    // unchanged.
    AIPoint measured = from;
    measured.SetLevelWeightedDistanceSq(to);
    const int64_t range = gAIParams.mCheckNodeRange;
    // Bands are cut at fixed heights: 0 and 17 share one, but 17 and 18 do not, so ends one unit
    // apart in height can still count as not near.
    const bool near = int64_t(measured.mDistSq) < range * range && HeightBand(from.y) == HeightBand(to.y);
    if (!near && cell &&
        TryWaypointShortcut(finder, cell, from, to, threat1, threat2, candidates, threatCode))
        return kBuild_Found;
    return uint8_t(finder.Find(cell, from, to, threat1, threat2, &candidates, threatCode, 2, runToEnd));
}

bool AINavigator::TryWaypointShortcut(CubePathFinder& finder, CubeCell* cell, const AIPoint& from, const AIPoint& to,
                                      const AIPoint& threat1, const AIPoint& threat2,
                                      const AIPositionList& candidates, int threatCode)
{
    AIWaypoint* near = cell->NearestVisibleWaypoint(from);
    AIWaypoint* far = cell->NearestVisibleWaypoint(to);
    if (!near || !far || candidates.mCount != 0)
        return false;
    AINodeList list(AINodeList::kBestGrowth);
    list.Append(near, 0);
    if (!mNodes.SearchAll(list, far, 0))
        return false;
    AIPath waypoints;
    AINodeSearch::AppendPoints(list, waypoints);
    // Both end waypoints are removed next, so at least three are needed for one to remain.
    if (!waypoints.mFirst || !waypoints.mFirst->mNext || !waypoints.mFirst->mNext->mNext)
        return false;
    // With waypoints A, B, C, D the cube paths run from `from` to B and from C to `to`, joined by
    // B, C. With three, both searches meet at the middle one.
    waypoints.Remove(waypoints.mFirst);
    waypoints.Remove(waypoints.mLast);
    // Separate finders keep the caller's path untouched until both searches have succeeded;
    // BuildPath can then still run its ordinary search after a false.
    CubePathFinder in(cell);
    CubePathFinder out(cell);
    if (in.Find(cell, from, waypoints.mFirst->mPoint, threat1, threat2, &candidates, threatCode, 2, true) !=
            CubePathFinder::kFound ||
        out.Find(cell, waypoints.mLast->mPoint, to, threat1, threat2, &candidates, threatCode, 2, true) !=
            CubePathFinder::kFound)
        return false;
    finder.mPath.Clear();
    finder.mPath.CopyFrom(in.mPath);
    finder.mPath.CopyFrom(waypoints);
    finder.mPath.CopyFrom(out.mPath);
    finder.mPath.mCurrent = finder.mPath.mFirst;
    return true;
}

AIPath* AINavigator::ActivePath()
{
    return const_cast<AIPath*>(static_cast<const AINavigator*>(this)->ActivePath());
}

const AIPath* AINavigator::ActivePath() const
{
    switch (mMode) {
    case kMode_WalkStart: return &mLevel1.mPath;
    case kMode_WalkNodes: return &mNodes.mPath;
    case kMode_WalkGoal: return &mLevel3.mPath;
    default: return nullptr;
    }
}

bool AINavigator::GetCurrentPoint(AIPoint* out) const
{
    const AIPath* path = ActivePath();
    if (!path)
        return false;
    path->GetCurrent(out);
    return true;
}

bool AINavigator::NextPoint(AIPoint* out) const
{
    // The point after the current one on `path`, else where `then` goes on.
    auto across = [out](const AIPath& path, const AIPath& then) {
        if (path.PeekNext(out) && out->IsValid())
            return;
        AIPoint here;
        path.GetCurrent(&here);
        // One level ends where the next begins, so the next level's current point may be the very
        // point being walked to; in that case the one after it is taken.
        then.GetCurrent(out);
        if (out->IsSame(here))
            then.PeekNext(out);
    };
    switch (mMode) {
    case kMode_WalkStart: across(mLevel1.mPath, mNodes.mPath); return true;
    case kMode_WalkNodes: across(mNodes.mPath, mLevel3.mPath); return true;
    case kMode_WalkGoal: mLevel3.mPath.PeekNext(out); return true;
    default: return false;
    }
}

void AINavigator::Advance()
{
    switch (mMode) {
    case kMode_WalkStart: {
        if (mLevel1.mPath.StepOn())
            return;
        mMode = kMode_WalkNodes;
        AIPoint reached;
        // Level 1 ended at this waypoint, so it counts as reached. It is read before the cursor
        // moves because the direction test below needs it.
        mNodes.mPath.GetCurrent(&reached);
        mNodes.mPath.StepOn();
        mLevel1.mPath.Clear();
        AIPath& nodes = mNodes.mPath;
        if (!nodes.mCurrent || nodes.mCurrent != nodes.mLast)
            return;
        // Level 3 starts at the last waypoint itself: the way on is toward the point after it.
        const AIPathNode* onward = mLevel3.mPath.mCurrent;
        if (onward && onward->mPoint.IsSame(nodes.mLast->mPoint))
            onward = onward->mNext;
        AIDirection in;
        AIDirection on;
        in.FromPoints(reached, nodes.mLast->mPoint, nullptr, nullptr);
        on.FromPoints(nodes.mLast->mPoint, PointOf(onward), nullptr, nullptr);
        // The last waypoint is dropped when the turn there is at most one compass step: arriving
        // in direction 2 and leaving in 3 skips it, leaving in 4 keeps it.
        if (in.IsSameOrAdjacent(on)) {
            nodes.Clear();
            mMode = kMode_WalkGoal;
            // Level 3 begins with the waypoint just skipped, so its cursor has to move past that
            // point too.
            mLevel3.mPath.StepOn();
        }
        return;
    }
    case kMode_WalkNodes:
        if (!mNodes.mPath.StepOn()) {
            mMode = kMode_WalkGoal;
            mNodes.mPath.Clear();
        }
        return;
    case kMode_WalkGoal:
        if (!mLevel3.mPath.StepOn()) {
            mMode = kMode_Idle;
            mLevel3.mPath.Clear();
        }
        return;
    default: return;
    }
}

// The result is a point of the route, not one interpolated between two: with points 60 apart and a
// distance of 100, the sum goes 60, 120 and the second point ahead is returned.
bool AINavigator::PeekAhead(AIPoint* out, int distance) const
{
    AINavigator scratch;
    scratch.CopyFrom(*this);
    if (distance < 1)
        return true;
    int32_t walked = 0;
    for (;;) {
        if (scratch.mMode == kMode_Idle)
            return true;
        AIPoint from;
        scratch.GetCurrentPoint(&from);
        scratch.Advance();
        // When Advance has used up the route the copy is idle and out keeps its earlier value,
        // normally the last point; the next pass then ends the loop.
        scratch.GetCurrentPoint(out);
        if (!out->IsValid()) {
            out->Assign(from);
            return false;
        }
        walked += Root(AIDistanceSq(from, *out));
        if (walked >= distance)
            return true;
    }
}

void AINavigator::Clear()
{
    mLevel1.mPath.Clear();
    mNodes.mPath.Clear();
    mLevel3.mPath.Clear();
    // The stored request is kept, so IsSameRequest still matches it afterwards; a match alone does
    // not mean that a route exists.
    mMode = kMode_Idle;
}

void AINavigator::InsertDetour(const AIPoint& point)
{
    AIPath* path = ActivePath();
    if (!path || !path->mCurrent)
        return;
    // The first node has no predecessor, so the detour cannot be put before it.
    if (path->mCurrent == path->mFirst) {
        path->InsertAfter(point, 0, 0, path->mFirst);
        return;
    }
    // A character held again where it was held before walks back to that detour: the route
    // does not grow by a point for every hold.
    if (!path->mCurrent->mPrev->mPoint.IsSame(point))
        path->InsertAfter(point, 0, 0, path->mCurrent->mPrev);
    // Puts the cursor on the detour, new or found again: A, B, C with the cursor at C becomes A,
    // B, P, C with the cursor at P.
    path->StepBack();
}

void AINavigator::CopyFrom(const AINavigator& other)
{
    CopyPath(mLevel1.mPath, other.mLevel1.mPath);
    CopyPath(mNodes.mPath, other.mNodes.mPath);
    CopyPath(mLevel3.mPath, other.mLevel3.mPath);
    // Only the cells of the finders are taken over, not a search in progress, so a copy is good
    // for walking but cannot carry on a search.
    mLevel1.mCell = other.mLevel1.mCell;
    mLevel3.mCell = other.mLevel3.mCell;
    mMode = other.mMode;
    mStart = other.mStart;
    mGoal = other.mGoal;
    mThreat1 = other.mThreat1;
    mThreat2 = other.mThreat2;
    mStartCell = other.mStartCell;
    mGoalCell = other.mGoalCell;
    mThreatCode = other.mThreatCode;
    mCandidates.CopyEntriesFrom(other.mCandidates);
    mNodeFlag = other.mNodeFlag;
}

bool AINavigator::IsSameRequest(const AIPoint& start, const AIPoint& goal, const AIPoint& threat1,
                                const AIPoint& threat2, const AIPositionList* candidates) const
{
    // mStart and mGoal hold the points after placing, so a request whose start or goal was shifted
    // in x or z by FindPath does not compare equal to its original points.
    if (!start.IsSameLoose(mStart) || !goal.IsSameLoose(mGoal) || !threat1.IsSameLoose(mThreat1) ||
        !threat2.IsSameLoose(mThreat2))
        return false;
    if (!candidates)
        return mCandidates.mCount == 0;
    return mCandidates.Equals(*candidates);
}
