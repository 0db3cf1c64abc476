/*
 * Finds a walk between two points of one cell by growing several partial paths over its cubes,
 * cheapest first. Find resets the state, blocks cubes near threats and seeds the paths; Search
 * then expands them, keeping in mCosts what each cube was reached for. A path that gets to the
 * goal is copied to mPath, after which ExpandPath adds corners until each leg can be walked
 * straight and Smooth drops points that gain nothing. A search cut off at the end of a slice keeps
 * its place in members and goes on with the next Search call, whereas Find starts afresh.
 */
#include "ai/navigation/CubePathFinder.h"

#include <cmath>
#include <cstring>

#include "ai/AIParameters.h"
#include "ai/navigation/AIDebugLog.h"
#include "ai/navigation/AIPositionList.h"
#include "ai/navigation/CubeCell.h"
#include "engine/DebugLog.h"

namespace {

constexpr int kMaxThreatRings = 8;
constexpr int kGoalBonus = 50;
constexpr int kExposureStep = 24;
constexpr int kExposureFirst = 12;

int32_t Distance(const AIPoint& a, const AIPoint& b)
{
    return TruncateToInt(std::sqrt(double(AIDistanceSq(a, b))));
}

bool IsDiagonal(int d) { return d == 1 || d == 3 || d == 5 || d == 7; }

uint16_t StepCost(int d) { return IsDiagonal(d) ? CubePathFinder::kDiagonalStep : CubePathFinder::kStraightStep; }

int64_t Square(int64_t v) { return v * v; }

// The bearing from one cube's centre to another's; one grid step apart, that step's direction.
AIDirection Bearing(const Cube& from, const Cube& to)
{
    const int dx = to.mGridX - from.mGridX;
    const int dz = to.mGridZ - from.mGridZ;
    AIDirection d;
    // Only x and z decide here, so a neighbour one level up or down still gets its grid direction.
    // Cubes in the same column or further apart use their points instead.
    if ((dx != 0 || dz != 0) && dx >= -1 && dx <= 1 && dz >= -1 && dz <= 1)
        d.FromStep(dx, dz);
    else
        d.FromPoints(from.mPoint, to.mPoint, nullptr, nullptr);
    return d;
}

// How smoothing weighs a sequence's exposure against its length.
int64_t Combine(int code, int64_t length, int64_t exposure)
{
    // With length 50 and exposure 30, code 1 gives 280, code 3 gives 80 and code 4 gives 110. An
    // unknown code gives 0 for both sequences, so Smooth then prefers the direct one.
    switch (code) {
    case 0: return length;
    case 1: return exposure + 5 * length;
    case 2: return exposure + 2 * length;
    case 3: return length + exposure;
    case 4: return length + 2 * exposure;
    default: return 0;
    }
}

// Row k of the ring table: the 8k grid offsets at Chebyshev distance k (row 0 the centre).
int RingOffsets(int k, int (*offsets)[2])
{
    if (k == 0) {
        offsets[0][0] = offsets[0][1] = 0;
        return 1;
    }
    int n = 0;
    for (int dz = 0; dz <= k; ++dz)
        offsets[n][0] = k, offsets[n++][1] = dz;
    for (int dx = k - 1; dx >= -k; --dx)
        offsets[n][0] = dx, offsets[n++][1] = k;
    for (int dz = k - 1; dz >= -k; --dz)
        offsets[n][0] = -k, offsets[n++][1] = dz;
    for (int dx = -k + 1; dx <= k; ++dx)
        offsets[n][0] = dx, offsets[n++][1] = -k;
    for (int dz = -k + 1; dz <= -1; ++dz)
        offsets[n][0] = k, offsets[n++][1] = dz;
    return n;
}

}  // namespace

CubePathFinder::CubePathFinder(CubeCell* cell) : mCell(cell) {}

CubePathFinder::~CubePathFinder() { delete[] mCosts; }

// An index outside the array gets a scratch entry, set to kBlocked again on each such call, so a
// write through it reaches no cube. Expand relies on this when its point has no cube.
uint16_t& CubePathFinder::CostOf(int32_t cube)
{
    if (cube >= 0 && cube < mCostCount)
        return mCosts[cube];
    mScratchCost = kBlocked;
    return mScratchCost;
}

uint16_t CubePathFinder::CostOf(int32_t cube) const
{
    return cube >= 0 && cube < mCostCount ? mCosts[cube] : kBlocked;
}

// The estimate by which paths compete: the last node's cost plus its score towards the goal. An
// empty slot gives 0.
int64_t CubePathFinder::Bound(int16_t s) const
{
    const AIPathNode* last = mPaths.mPaths[s].mLast;
    return last != nullptr ? int64_t(last->mCost) + last->mValue : 0;
}

// Returns 0 when no slot is in use, so the result can index mPaths but does not prove that a path
// exists.
int16_t CubePathFinder::FirstUsedSlot() const
{
    for (int s = 0; s < mPaths.mCount && s < AIPathArray::kSlotCount; ++s)
        if (!mPaths.mPaths[s].IsEmpty())
            return int16_t(s);
    return 0;
}

// Moves mCurrent on when its slot is freed, as Search takes the bound of a round from that slot.
void CubePathFinder::FreeSlot(int16_t s)
{
    mPaths.Remove(s);
    if (mCurrent == s)
        mCurrent = FirstUsedSlot();
}

// Starts a new search and drops a paused one. A null cell or an end outside the grid fails before
// mPath is cleared; later failures have already replaced the earlier result.
int8_t CubePathFinder::Find(CubeCell* cell, const AIPoint& from, const AIPoint& to, const AIPoint& watchA,
                            const AIPoint& watchB, const AIPositionList* threats, int threatCode,
                            int searchMode, bool runToEnd)
{
    if (cell == nullptr)
        return kFailed;
    mCell = cell;
    const int32_t start = cell->CubeIndexOfPoint(from);
    const int32_t goal = cell->CubeIndexOfPoint(to);
    if (start < 0 || goal < 0)
        return kFailed;
    mPath.Clear();
    mFound = mBranched = 0;
    mBestCost = kBlocked;
    mSlices = 0;
    mPaths.Clear();
    mPaused = false;
    if (mCostCount != cell->mCubeCount) {
        delete[] mCosts;
        mCostCount = cell->mCubeCount;
        mCosts = new uint16_t[size_t(mCostCount)];
    }
    // Zero means not reached yet. This must come before AddThreatCosts, which writes its blocks
    // into the same array.
    std::memset(mCosts, 0, sizeof(uint16_t) * size_t(mCostCount));
    mThreatsSet = AddThreatCosts(threats) ? 1 : 0;
    if (CostOf(goal) == kBlocked)
        return kFailed;
    // Blocking the start keeps paths from coming back to it. It is done after the threats and is
    // not tested, so a start near a threat does not fail the search, while a blocked goal does.
    CostOf(start) = kBlocked;
    if (start == goal) {
        mPath.Append(from, 0, 0);
        mPath.Append(to, 0, 0);
        return ExpandPath(runToEnd) ? kFound : kFailed;
    }
    // Both slots hold the same start. Once the first has marked its best neighbour with a cost,
    // the second finds that cube refused and has to leave another way.
    for (int i = 0; i < 2; ++i) {
        const int16_t slot = mPaths.Add(-1);
        mPaths.mPaths[slot].Append(from, 0, uint32_t(Distance(from, to)));
    }
    mCurrent = FirstUsedSlot();
    return Search(cell, from, to, watchA, watchB, threats, threatCode, searchMode, runToEnd);
}

// Blocks the standable cubes around each threat, on the threat's own grid level only, and tells
// whether any cube was blocked. mScore serves as the radius.
bool CubePathFinder::AddThreatCosts(const AIPositionList* threats)
{
    if (threats == nullptr)
        return false;
    bool any = false;
    int offsets[8 * kMaxThreatRings][2];
    for (int i = 0; i < threats->mCount; ++i) {
        const AIPositionCandidate& t = threats->mEntries[i];
        int gx, gy, gz;
        if (!t.mPoint.IsValid() || !mCell->ContainsPoint(t.mPoint) || !mCell->FindCubeCoords(t.mPoint, &gx, &gy, &gz))
            continue;
        // A score of 60 gives 60 / 24 + 1 = 3, so rings 0 to 3 are scanned. The loop below also
        // stops before kMaxThreatRings, which makes ring 7 the outermost.
        const int rings = t.mScore / 24 + 1 < kMaxThreatRings ? t.mScore / 24 + 1 : kMaxThreatRings;
        for (int k = 0; k <= rings && k < kMaxThreatRings; ++k) {
            const int n = RingOffsets(k, offsets);
            for (int o = 0; o < n; ++o) {
                const int x = gx + offsets[o][0];
                const int z = gz + offsets[o][1];
                AIPoint q;
                if (!mCell->InGrid(x, gy, z))
                    continue;
                const int32_t cube = mCell->CubeIndexOf(x, gy, z);
                if (!mCell->GetCube(cube)->StandingPoint(&q))
                    continue;
                // The centre cube is blocked whatever its distance; the other cubes only if their
                // standing point lies within the radius.
                if (k == 0 || AIHorizontalDistanceSq(q, t.mPoint) < Square(t.mScore)) {
                    CostOf(cube) = kBlocked;
                    any = true;
                }
            }
        }
    }
    return any;
}

// Works in rounds: each round takes its bound from the current slot and expands the slots whose
// estimate does not exceed it. It ends when no slot is left or the slice limit is passed, and then
// finishes the best path found, if there is one.
int8_t CubePathFinder::Search(CubeCell*, const AIPoint&, const AIPoint& to, const AIPoint& watchA,
                              const AIPoint& watchB, const AIPositionList*, int threatCode, int,
                              bool runToEnd)
{
    int count = 0;
    bool stopped = false;
    // Counts an expansion that left its slot in use; false at the end of a slice.
    auto counted = [&]() {
        ++mExpansions;
        // With a depth of 100 the 101st counted expansion ends the slice. The count starts anew
        // with each call, while mSlices adds up over paused calls until Find clears it. With
        // blocked threat cubes the first full slice is also the last.
        if (++count <= gAIParams.mMaxPathDepth)
            return true;
        ++mSlices;
        count = 0;
        if (mSlices > gAIParams.mMaxPathIterations || mThreatsSet)
            stopped = true;
        return false;
    };
    while (!stopped) {
        // A paused call goes on inside the slot where it stopped, with that round's bound.
        bool resumed = mPaused;
        mPaused = false;
        int16_t s;
        int64_t bound;
        if (resumed) {
            s = mPausedSlot;
            bound = mPausedBound;
            // The loop goes on with mPaths.Next(), which is given no slot, so the index must be
            // put back to the slot where the search paused.
            mPaths.mIndex = s;
        } else {
            if (mPaths.First() == -1)
                break;
            if (mPaths.mPaths[mCurrent].IsEmpty())
                mCurrent = FirstUsedSlot();
            bound = Bound(mCurrent);
            s = mPaths.First();
        }
        for (; s != -1 && !stopped; s = mPaths.Next()) {
            AIPath& path = mPaths.mPaths[s];
            bool again = resumed;
            resumed = false;
            // Once a path is found, the others are kept only if they may still be cheaper. A slot
            // at cost 40 and distance 100 is guessed at 40 + 5 * 4 = 60 and is freed if the found
            // path costs 55. If the search never branched, the rest are freed at once.
            if (!again && mFound) {
                AIPoint at;
                path.GetCurrent(&at);
                const int64_t guess = int64_t(path.mLast->mCost) + 5 * (Distance(at, to) / 24);
                if (!mBranched || mPath.mLast == nullptr || guess > mPath.mLast->mCost) {
                    FreeSlot(s);
                    continue;
                }
            }
            if (!again && Bound(s) > bound)
                continue;
            if (again && (path.IsEmpty() || Bound(s) > bound))
                continue;
            // Stays with one slot while its estimate is within the bound. Expand can change that
            // bound, which then also holds for the slots after it in this round.
            do {
                if (!Expand(s, bound, to, watchA, watchB))
                    break;
                if (!counted()) {
                    if (stopped)
                        break;
                    if (!runToEnd) {
                        mPaused = true;
                        mPausedSlot = s;
                        mPausedBound = bound;
                        return kNotFinished;
                    }
                }
            } while (!path.IsEmpty() && Bound(s) <= bound);
        }
    }
    mPaused = false;
    if (!mFound)
        return kFailed;
    AIPoint last;
    if (mPath.mLast != nullptr)
        last.Assign(mPath.mLast->mPoint);
    // The found path may stop short of the goal, as CheckGoal accepts a point within the character
    // clearance. A sliced search adds the goal only if it can be walked to straight; a run to the
    // end adds it anyway and leaves the joining to ExpandPath.
    if (!last.IsSameLoose(to) && (runToEnd || mCell->CanWalkStraight(last, to)))
        mPath.Append(to, 0, 0);
    if (!ExpandPath(runToEnd))
        return kFailed;
    if (!runToEnd && !mThreatsSet)
        Smooth(threatCode, watchA, watchB);
    return kFound;
}

// Moves the slot's path on by one cube, or back by one at a dead end. False means that the slot is
// no longer in use, so the caller must not go on with it.
bool CubePathFinder::Expand(int16_t s, int64_t& bound, const AIPoint& to, const AIPoint& watchA,
                            const AIPoint& watchB)
{
    AIPath& path = mPaths.mPaths[s];
    AIPoint p;
    AIPathNode* node = path.GetCurrent(&p);
    if (node == nullptr) {
        FreeSlot(s);
        return false;
    }
    int32_t c = mCell->CubeIndexOfPoint(p);
    AIDirection entry = AIDirection::kNone;
    if (node->mPrev != nullptr && c >= 0) {
        const int32_t prev = mCell->CubeIndexOfPoint(node->mPrev->mPoint);
        if (const Cube* prevCube = mCell->GetCube(prev)) {
            const AIDirection toward = Bearing(*prevCube, *mCell->GetCube(c));
            // ScoreNeighbours found this cube with the same NextCube call. Repeating it keeps
            // costs under the same index even where the node's point falls into a different cube.
            const int32_t next = mCell->NextCube(prev, toward);
            if (next >= 0)
                c = next;
            entry = AIDirection::OppositeOf(toward);
        }
    }
    Scored scored;
    if (c < 0 || !ScoreNeighbours(c, entry, node->mCost, p, to, watchA, watchB, scored)) {
        mBranched = 1;
        path.RemoveCurrent();
        if (path.IsEmpty()) {
            FreeSlot(s);
            return false;
        }
        // Going back changes the estimate, so the bound is set to it and the caller's loop carries
        // on with this slot.
        bound = Bound(s);
        uint16_t& cost = CostOf(c);
        // Leaves the dead end with the lowest limit ScoreNeighbours worked out, so a later path
        // may enter only if it is clearly cheaper. The signed comparison ranks values with the top
        // bit set, which count as closed, below the others.
        if (cost == 0 || int16_t(cost) > int16_t(scored.blockedCost))
            cost = scored.blockedCost == 0 ? kBlocked : scored.blockedCost;
        return true;
    }
    const Neighbour& best = scored.best;
    path.mCurrent = path.Append(best.point, StepCost(best.direction), uint32_t(best.score));
    // The cost has to be noted before CheckGoal, which can remove the slot and with it the node
    // read here.
    CostOf(best.cube) = path.mLast->mCost;
    if (CheckGoal(s, best.point, to))
        mFound = 1;
    if (path.IsEmpty()) {
        if (mCurrent == s)
            mCurrent = FirstUsedSlot();
        return false;
    }
    // While the estimate falls, the path is followed alone and the second choice is dropped.
    // Otherwise the second choice gets its own slot, built from a copy of this path with the last
    // step exchanged; without a free slot it is lost.
    if (Bound(s) < bound) {
        bound = Bound(s);
        mCurrent = s;
    } else if (scored.second.direction >= 0) {
        mBranched = 1;
        const int16_t slot = mPaths.Add(s);
        if (slot != AIPathArray::kNoSlot && slot != s) {
            AIPath& copy = mPaths.mPaths[slot];
            copy.CopyFrom(path);
            copy.RemoveCurrent();
            const Neighbour& second = scored.second;
            copy.mCurrent = copy.Append(second.point, StepCost(second.direction), uint32_t(second.score));
            CostOf(second.cube) = copy.mLast->mCost;
        }
    }
    return true;
}

// True if some sub-square steps down in direction d onto a standable one, either in the
// neighbouring column or in the cube's own column.
bool CubePathFinder::StepsDownOntoStandable(int32_t c, AIDirection d) const
{
    const Cube& cube = *mCell->GetCube(c);
    for (int s = 0; s < Cube::kSubSquares; ++s) {
        int target = -1;
        if (!cube.CanMoveDown(d, s))
            continue;
        const Cube* below = mCell->GetCube(mCell->NextSubSquare(cube, s, AIHeading(d, AILevel::kDown), &target));
        if (below == nullptr || !below->IsStandable(target))
            continue;
        int16_t dx = 0;
        int16_t dz = 0;
        d.ToStep(&dx, &dz);
        const bool inDirection = below->mGridX == cube.mGridX + dx && below->mGridZ == cube.mGridZ + dz;
        const bool straightBelow = below->mGridX == cube.mGridX && below->mGridZ == cube.mGridZ;
        if (inDirection || straightBelow)
            return true;
    }
    return false;
}

// Rates the cubes one step away and gives the best two, where a lower score is better. Returns
// false if none can be entered; out.blockedCost then tells Expand what to leave on the cube.
bool CubePathFinder::ScoreNeighbours(int32_t c, AIDirection entry, uint16_t nodeCost, const AIPoint& p,
                                     const AIPoint& to, const AIPoint& watchA, const AIPoint& watchB,
                                     Scored& out) const
{
    const Cube& cube = *mCell->GetCube(c);
    // The crossing reads the point's sub-square only for a cube entered from no side.
    AIPoint at = p;
    const int sub = entry < Cube::kCentre ? int(Cube::kCentre) : cube.DirectionTo(at);
    const int64_t clearanceSq = Square(gAIParams.mCharacterClearance);
    Neighbour scored[8];
    for (AIDirection d = 0; d < 8; d.Next()) {
        const int32_t n = mCell->NextCube(c, d);
        const Cube* next = mCell->GetCube(n);
        if (next == nullptr || int16_t(CostOf(n)) < 0 || !next->HasFloor(Cube::kAnySubSquare))
            continue;
        if (cube.CanMoveDown(d, Cube::kAnySubSquare) && !StepsDownOntoStandable(c, d))
            continue;
        // Changes of level are taken only in the four straight directions.
        if (next->mGridY != cube.mGridY && IsDiagonal(d))
            continue;
        if (!cube.CanCross(entry, d, sub))
            continue;
        const uint16_t step = StepCost(d);
        const uint16_t cost = CostOf(n);
        // A cube already reached is entered again only if that is more than 10 cheaper: one
        // reached at 50 is taken at 39 but not at 40.
        if (cost != 0 && int64_t(cost) <= int64_t(nodeCost) + step + 10) {
            // One less than the cheapest way another candidate reached a neighbour.
            const uint16_t blocked = uint16_t(cost - step - 1);
            if (out.blockedCost == kBlocked || out.blockedCost > blocked)
                out.blockedCost = blocked;
            continue;
        }
        AIPoint q;
        if (!next->StandingPoint(&q))
            continue;
        const int64_t goalSq = AILevelWeightedDistanceSq(q, to);
        int32_t score;
        if (goalSq > clearanceSq) {
            // Each watch point adds more the lower the cube rates towards it, and watchB counts
            // double. Distance 100 with ratings of 2 for A and 3 for B gives 100 + 3 + 5 = 108.
            double sum = Distance(q, to);
            if (watchA.IsValid())
                sum = double(TruncateToInt(sum + (8.0 - next->RateToward(watchA)) * 0.5));
            if (watchB.IsValid() && !watchB.IsSameLoose(watchA))
                sum = double(TruncateToInt(sum + 8.0 - next->RateToward(watchB)));
            score = int32_t(sum);
        } else {
            // Within the clearance the bonus puts the cube ahead of ordinary ones: a distance of
            // 10 scores -40.
            score = TruncateToInt(std::sqrt(double(goalSq))) - kGoalBonus;
        }
        scored[int(d)] = Neighbour{int(d), n, q, score};
    }
    bool any = false;
    for (const Neighbour& candidate : scored) {
        if (candidate.direction < 0 || candidate.score == -1)
            continue;
        any = true;
        // On equal scores the earlier direction stays ahead. A beaten best moves down to second,
        // so no candidate is lost between the two.
        if (out.best.direction < 0 || candidate.score < out.best.score) {
            out.second = out.best;
            out.best = candidate;
        } else if (out.second.direction < 0 || candidate.score < out.second.score) {
            out.second = candidate;
        }
    }
    return any;
}

// Returns true only when the slot's path has become the new best in mPath. The slot can be removed
// on false as well, so Expand checks whether it is empty and corrects mCurrent itself.
bool CubePathFinder::CheckGoal(int16_t s, AIPoint q, const AIPoint& to)
{
    const AIPath& path = mPaths.mPaths[s];
    const int64_t cost = path.mLast->mCost;
    q.SetLevelWeightedDistanceSq(to);
    const bool haveBest = mBestCost != kBlocked;
    if (q.mDistSq >= Square(gAIParams.mCharacterClearance)) {
        // Gives up a path that can hardly beat the best: cost 40 with value 90 counts as 40 + 11 =
        // 51 and is dropped against a best of 50.
        if (haveBest && cost + path.mLast->mValue / 8 >= mBestCost)
            mPaths.Remove(s);
        return false;
    }
    if (haveBest && cost >= mBestCost) {
        mPaths.Remove(s);
        return false;
    }
    mBestCost = uint16_t(cost);
    mPath.Clear();
    mPath.CopyFrom(path);
    for (const AIPathNode* n = mPath.mFirst; n != nullptr; n = n->mNext)
        AIPoint::DumpToDebugLog(n->mPoint);
    AIDebugLog::Write("\n");
    mPaths.Remove(s);
    return true;
}

// Makes each leg walkable by putting corners from FindCorner in front of a node that cannot be
// reached straight. On both results mCurrent goes back to the first node; on failure mPath stays
// partly expanded.
bool CubePathFinder::ExpandPath(bool quiet)
{
    constexpr int kLastLegRetries = 3;
    int retries = 0;
    AIPoint lastCorner;
    AIPathNode* node = mPath.mFirst != nullptr ? mPath.mFirst->mNext : nullptr;
    while (node != nullptr) {
        AIPathNode* prev = node->mPrev;
        if (mCell->CanWalkStraight(prev->mPoint, node->mPoint)) {
            node = node->mNext;
            continue;
        }
        const bool last = node == mPath.mLast;
        // After three rounds of corners before the last node, no more are sought. The path is
        // accepted if the latest first corner can walk straight to the end, and fails otherwise.
        if (last && retries == kLastLegRetries && mCell->CanWalkStraight(lastCorner, node->mPoint))
            break;
        AIPoint c1;
        AIPoint c2;
        if ((last && retries == kLastLegRetries) || !mCell->FindCorner(prev->mPoint, node->mPoint, &c1, &c2)) {
            if (!quiet) {
                const AIPoint& a = prev->mPoint;
                const AIPoint& b = node->mPoint;
                DebugLog("Unable to expand path from %d, %d, %d, to %d, %d, %d", int(a.x * 1.5 + 0.2),
                         int(a.y * 1.5 + 0.2), int(a.z * 1.5 + 0.2), int(b.x * 1.5 + 0.2),
                         int(b.y * 1.5 + 0.2), int(b.z * 1.5 + 0.2));
            }
            mPath.mCurrent = mPath.mFirst;
            return false;
        }
        AIPathNode* corner = mPath.InsertAfter(c1, 0, 0, prev);
        if (!c2.IsSameLoose(c1))
            mPath.InsertAfter(c2, 0, 0, corner);
        // The last node is the destination and stays, so the leg from the new corner to it is
        // tested again. An inner node is replaced by its corners, because FindCorner may lead only
        // to another sub-square of its cube.
        if (last) {
            ++retries;
            lastCorner = c1;
        } else {
            node = mPath.Remove(node);
        }
    }
    mPath.mCurrent = mPath.mFirst;
    return true;
}

// Gives ten times the average rating loss per sample, so a sum of 9 over 4 samples yields 22. As
// an average it does not grow with length, which Combine weighs separately.
int CubePathFinder::Exposure(const AIPoint* points, int count, const AIPoint& watchA,
                             const AIPoint& watchB) const
{
    if (!watchA.IsValid() && !watchB.IsValid())
        return 0;
    int64_t sum = 0;
    int samples = 0;
    for (int i = 0; i + 1 < count; ++i) {
        const int length = Distance(points[i], points[i + 1]);
        // A leg of 60 is sampled at 12 and 36; a leg of 12 or less adds no sample.
        for (int at = kExposureFirst; length > kExposureFirst && at < length; at += kExposureStep) {
            AIPoint sample;
            AIPoint::PointToward(points[i], points[i + 1], at, &sample);
            const Cube* cube = mCell->CubeOfPoint(sample);
            if (cube == nullptr)
                continue;
            if (watchA.IsValid())
                sum += TruncateToInt((8.0 - cube->RateToward(watchA)) * 0.5);
            if (watchB.IsValid())
                sum += TruncateToInt(8.0 - cube->RateToward(watchB));
            ++samples;
        }
    }
    return int(samples > 0 ? sum * 10 / samples : sum);
}

// Drops a middle point when its neighbours are less than twice the lean distance apart, can be
// walked between straight, and the direct way weighs no more than the detour.
void CubePathFinder::Smooth(int threatCode, const AIPoint& watchA, const AIPoint& watchB)
{
    const int64_t reachSq = Square(2 * int64_t(gAIParams.mLeanDistance));
    AIPathNode* p0 = mPath.mFirst;
    while (p0 != nullptr && p0->mNext != nullptr && p0->mNext->mNext != nullptr) {
        AIPathNode* p1 = p0->mNext;
        AIPathNode* p2 = p1->mNext;
        bool removed = false;
        if (AIDistanceSq(p0->mPoint, p2->mPoint) < reachSq && mCell->CanWalkStraight(p0->mPoint, p2->mPoint)) {
            const AIPoint detourPoints[3] = {p0->mPoint, p1->mPoint, p2->mPoint};
            const AIPoint directPoints[2] = {p0->mPoint, p2->mPoint};
            const int64_t detour =
                Combine(threatCode, Distance(p0->mPoint, p1->mPoint) + Distance(p1->mPoint, p2->mPoint),
                        Exposure(detourPoints, 3, watchA, watchB));
            const int64_t direct = Combine(threatCode, Distance(p0->mPoint, p2->mPoint),
                                           Exposure(directPoints, 2, watchA, watchB));
            if (direct <= detour) {
                mPath.Remove(p1);
                removed = true;
            }
        }
        // After a removal it steps back one node, since the shorter path may make the point before
        // removable too.
        p0 = removed ? (p0->mPrev != nullptr ? p0->mPrev : p0) : p0->mNext;
    }
    mPath.mCurrent = mPath.mFirst;
}
