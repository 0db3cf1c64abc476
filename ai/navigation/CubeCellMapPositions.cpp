// The navigation map's position queries over linked cells.

#include <cmath>

#include "ai/AIParameters.h"
#include "ai/AISightTests.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AINode.h"
#include "ai/navigation/AINodeSearch.h"
#include "ai/navigation/CubeCell.h"
#include "ai/navigation/CubeCellMap.h"
#include "engine/MathUtils.h"
#include "objects/EntityHandle.h"

namespace {

// kAIDist18 is 12 AI units, which gives a reach of 96 here and marks of 48 and 36 below. The
// 64-bit type keeps the squared reach in the same width as the squared distances.
constexpr int64_t kLinkedCellReach = 8 * kAIDist18;
constexpr int kOpenDoorwayMark = 4 * kAIDist18;
constexpr int kDoorwayMark = 3 * kAIDist18;
constexpr int kExtendSegment = 1;
constexpr int kEscapeWeight = 15;
constexpr int kOtherEscapeWeight = 10;
constexpr int kPlainWeight = 5;
constexpr int kOtherPlainWeight = 1;
constexpr int32_t kLargeCellCubes = 75;
// Its square, about 1e14, still fits 64 bits and stands for no result yet in FindStandPoint.
constexpr int64_t kNoBest = 9999999;
constexpr int kFiringListCapacity = 20;

// Only the count is reset; the old entries are left in place and overwritten as new ones are
// added.
void StartList(AIPositionList& list, const AIPoint& anchor)
{
    list.mAnchor.Assign(anchor);
    list.mCount = 0;
}

// The result is cut to a whole number, so Root(50) is 7, and a zero or negative input gives 0.
int64_t Root(int64_t sq) { return sq <= 0 ? 0 : int64_t(std::sqrt(double(sq))); }

// Calls fn(link) for every link of the cell's waypoints into another cell, in waypoint order.
template <class Fn>
void ForEachOtherCellLink(const CubeCell& cell, Fn fn)
{
    // Null links are skipped. A neighbouring cell reached by two links is passed to fn twice, each
    // time with a different link, so the searches may run in it more than once.
    for (int i = 0; i < cell.mWaypointCount; ++i)
        for (AIWaypoint* link : cell.mWaypoints[i]->mLinks)
            if (link && link->mCell != cell.mCellIndex)
                fn(*cell.mWaypoints[i], *link);
}

}  // namespace

void CubeCellMap::FindCoverPosition(AIPoint& p, AIPoint& q, int threatRange, int range, int needSight, int needHidden,
                                    AIPositionList& list, AIPositionList* avoid, int cleared, int notTargetCell) const
{
    // The list is restarted before the cell checks, so a point without a cell leaves an empty list
    // and not the results of an earlier query.
    StartList(list, p);
    const CubeCell* pc = GetCell(CellOfPoint(p));
    const int16_t qIndex = CellOfPoint(q);
    if (!pc || qIndex < 0)
        return;
    // The cell of p is searched whatever its cleared state, and also when q lies in it; the
    // filters below apply to linked cells only.
    pc->FindCoverPosition(p, p, q, threatRange, range, needSight, needHidden, list, avoid);
    const int64_t rangeSq = int64_t(range) * range;
    const int64_t threatRangeSq = int64_t(threatRange) * threatRange;
    ForEachOtherCellLink(*pc, [&](AIWaypoint&, AIWaypoint& n) {
        if ((notTargetCell && n.mCell == qIndex) || IsRoomCleared(n.mCell) != (cleared != 0))
            return;
        const int64_t fromP = AIDistanceSq(p, n.mPoint);
        const int64_t fromQ = AIDistanceSq(q, n.mPoint);
        // The root is cut before it is squared again, which makes the comparison slightly
        // stricter. With squared distances of 49 from p and 50 from q, t is 7 and 49 < 49 fails,
        // so the waypoint is not taken as nearer to p.
        const int64_t t = Root(fromQ);
        if (fromP < rangeSq && fromQ < threatRangeSq && fromP < t * t)
            GetCell(n.mCell)->FindCoverPosition(p, n.mPoint, q, threatRange, range, needSight, needHidden, list, avoid);
    });
}

bool CubeCellMap::FindPosition(AIPoint& p, AIPoint& q, AIPositionList& list, int sideA, int sideB, AIPositionList* avoid,
                               int radius) const
{
    StartList(list, p);
    const CubeCell* qc = GetCell(CellOfPoint(q));
    return qc && qc->FindPosition(p, q, list, sideA, sideB, avoid, radius);
}

void CubeCellMap::FindStackPosition(AIPoint& p, AIPoint& q, AIPositionList& list) const
{
    // Anchored at q, unlike the neighbouring queries, which anchor at p.
    StartList(list, q);
    const int16_t pIndex = CellOfPoint(p);
    const int16_t qIndex = CellOfPoint(q);
    if (pIndex < 0 || qIndex < 0 || pIndex == qIndex)
        return;
    const CubeCell& pc = *GetCell(pIndex);
    // The third argument is the point the search starts from: p itself in its own cell, the linked
    // waypoint in a neighbouring one.
    pc.FindStackPosition(p, q, p, list);
    ForEachOtherCellLink(pc, [&](AIWaypoint&, AIWaypoint& n) {
        // IsRoomCleared is false for an index outside the map, so once it has passed GetCell
        // cannot answer null here.
        if (IsRoomCleared(n.mCell) && AIDistanceSq(p, n.mPoint) < kLinkedCellReach * kLinkedCellReach)
            GetCell(n.mCell)->FindStackPosition(p, q, n.mPoint, list);
    });
}

void CubeCellMap::FindElementPosition(AIPoint& p, AIPoint& q, AIPositionList& list) const
{
    StartList(list, p);
    const CubeCell* pc = GetCell(CellOfPoint(p));
    if (!pc)
        return;
    pc->FindElementPosition(p, q, p, list);
    // Computed in 64 bits before squaring. A follow range of 200 and a proximity of 40 give a
    // reach of 160, compared as 25600.
    const int64_t reach = int64_t(gAIParams.mMaxFollowRange) - gAIParams.mCharacterProximity;
    ForEachOtherCellLink(*pc, [&](AIWaypoint&, AIWaypoint& n) {
        if (IsRoomCleared(n.mCell) && AIDistanceSq(p, n.mPoint) < reach * reach)
            GetCell(n.mCell)->FindElementPosition(p, q, n.mPoint, list);
    });
}

bool CubeCellMap::FindStepAsidePosition(AIPoint& p, AIPoint& a, AIPoint& b, AIPoint* out, int cleared,
                                        AIPositionList* avoid) const
{
    const CubeCell* pc = GetCell(CellOfPoint(p));
    if (!pc)
        return false;
    if (pc->FindStepAsidePosition(p, p, a, b, out, avoid))
        return true;
    // Written out instead of using ForEachOtherCellLink because the first answer must end the
    // whole query, which a return inside the callback would not do.
    for (int i = 0; i < pc->mWaypointCount; ++i)
        for (AIWaypoint* n : pc->mWaypoints[i]->mLinks)
            if (n && n->mCell != pc->mCellIndex && IsRoomCleared(n->mCell) == (cleared != 0) &&
                AIDistanceSq(p, n->mPoint) < kLinkedCellReach * kLinkedCellReach &&
                GetCell(n->mCell)->FindStepAsidePosition(n->mPoint, p, a, b, out, avoid))
                return true;
    return false;
}

// Without a cell for p, out keeps the value the caller gave it.
void CubeCellMap::FindPieCorner(const AIPoint& p, const AIPoint& corner, AIPoint* out, AIPositionList* avoid,
                                int sameSide) const
{
    if (const CubeCell* pc = GetCell(CellOfPoint(p)))
        pc->FindPieCorner(p, corner, out, avoid, sameSide);
}

void CubeCellMap::FindPiePosition(const AIPoint& p, const AIPoint& q, const AIPoint& r, AIPoint* out,
                                  AIPositionList* avoid) const
{
    if (const CubeCell* pc = GetCell(CellOfPoint(p)))
        pc->FindPiePosition(p, q, r, out, avoid);
}

bool CubeCellMap::FindFiringPosition(AIPoint& p, AIPoint& target, const AIShotArguments& shot, AIPositionList* avoid,
                                     int radius, int minRange, int closeCheck, AIPoint* out, uint8_t* nearFlag,
                                     uint8_t* outFlag, int cleared, int checkCleared) const
{
    const int16_t pIndex = CellOfPoint(p);
    const int16_t targetIndex = CellOfPoint(target);
    if (pIndex < 0 || targetIndex < 0)
        return false;
    // One list collects the candidates of up to three searches, so they compete for the same 20
    // places and one best entry is picked at the end.
    AIPositionList list(kFiringListCapacity);
    list.mAnchor.Assign(p);
    // Set only once both points have cells; on the return above, the three outputs are left
    // untouched.
    out->Assign(p);
    *nearFlag = 0;
    *outFlag = 0;
    bool found = GetCell(pIndex)->FindFiringPosition(p, target, shot, list, radius, minRange, avoid, closeCheck);
    if (targetIndex != pIndex) {
        AINodeSearch route;
        // The route must have at least two points, since both are read below. A shorter or failed
        // route leaves just the candidates from p's own cell.
        if (route.FindNodePath(pIndex, targetIndex, p, target, uint8_t(cleared)) == 1 && route.mPath.mFirst &&
            route.mPath.mFirst->mNext) {
            AIPoint r1 = route.mPath.mFirst->mPoint;
            AIPoint r2 = route.mPath.mFirst->mNext->mPoint;
            const int16_t r1Index = CellOfPoint(r1);
            const bool wanted = !checkCleared || IsRoomCleared(r1Index) == (cleared != 0);
            // The search stands to the left of the or, so it still runs when an earlier one has
            // already succeeded. The index test comes first and keeps out points without a cell.
            if (r1Index >= 0 && r1Index != pIndex && wanted)
                found = GetCell(r1Index)->FindFiringPosition(r1, target, shot, list, radius, minRange, avoid, closeCheck) || found;
            if (!checkCleared || IsRoomCleared(targetIndex) == (cleared != 0))
                found = GetCell(targetIndex)->FindFiringPosition(r2, target, shot, list, radius, minRange, avoid, closeCheck) || found;
        }
    }
    // When a search reports success but the list is empty, the answer is true with out still at p
    // and both flags 0.
    if (!found || list.mCount == 0)
        return found;
    // The first entry is taken as the best, which relies on the list keeping its entries in order
    // of rating.
    const AIPositionCandidate& best = list.mEntries[0];
    out->Assign(best.mPoint);
    *outFlag = best.mFlag;
    *nearFlag = best.mRating < gAIParams.mThreat ? 1 : 0;
    return true;
}

bool CubeCellMap::FindFleePosition(const AIPoint& p, const AIPoint& threat, AIPoint* out, int cleared) const
{
    out->Assign(p);
    const int16_t pIndex = CellOfPoint(p);
    const int16_t threatIndex = CellOfPoint(threat);
    // An unbound first record has no character, so no cell.
    AISightTests::Officer first;
    // The officer's record is read only after GetOfficer succeeded. With no officer the index is
    // -1, which matches no cell in the loop below.
    const int16_t officerIndex =
        AISightTests::Current().GetOfficer(0, &first) && first.mBound ? CellOfPoint(first.mPosition) : int16_t(-1);
    int weights[CubeCell::kMaxCells] = {};
    int sum = 0;
    AIPoint escape;
    for (int i = 0; i < mCellCount; ++i) {
        // Skipped cells keep the weight 0 from the initialiser and so cannot be drawn.
        if (i == pIndex || i == threatIndex || i == officerIndex)
            continue;
        const CubeCell& c = mCells[i];
        const bool same = IsRoomCleared(int16_t(i)) == (cleared != 0);
        // The point written to escape is not used; only the answer matters for the weight.
        if (c.FirstEscapeWaypoint(&escape))
            weights[i] = same ? kEscapeWeight : kOtherEscapeWeight;
        else if (c.mUsableCount < kLargeCellCubes)
            weights[i] = same ? kPlainWeight : kOtherPlainWeight;
        sum += weights[i];
    }
    // Besides reporting that there is nowhere to go, this keeps the remainder below from dividing
    // by zero.
    if (sum == 0)
        return false;
    int draw = NextRandom() % sum;
    int picked = 0;
    // Each weight is taken off the draw until the rest fits. With weights 0, 15, 0, 5 and a draw
    // of 16, cell 0 takes nothing, cell 1 leaves 1, cell 2 takes nothing and cell 3 is picked. The
    // draw is below the sum, so the walk ends inside the table.
    while (draw >= weights[picked])
        draw -= weights[picked++];
    const CubeCell& c = mCells[picked];
    if (c.FirstEscapeWaypoint(out))
        return true;
    // Weights ignore the waypoint count, so a cell with none can be drawn.
    if (c.mWaypointCount == 0)
        return false;
    out->Assign(c.mWaypoints[NextRandom() % c.mWaypointCount]->mPoint);
    return true;
}

void CubeCellMap::MarkSeenPositions(AIPoint& p, int flag) const
{
    if (CubeCell* c = GetCell(CellOfPoint(p)))
        c->MarkSeenPositions(p, flag);
}

bool CubeCellMap::IsPositionTaken(const AIPoint& p) const
{
    const CubeCell* c = GetCell(CellOfPoint(p));
    // A point without a cell counts as taken, so callers do not pick it.
    return !c || c->IsPositionTaken(p);
}

bool CubeCellMap::AllPositionsTaken(const AIPoint& p) const
{
    const CubeCell* c = GetCell(CellOfPoint(p));
    return !c || c->mPositions.AllUsed();
}

bool CubeCellMap::FindStandPoint(const AIPoint& ref, const AIPoint& pos, AIPoint* out, int distance, int onlyCleared,
                                 int losFlag) const
{
    out->Assign(pos);
    // Compared exactly, so that the nearest wins whatever the order of the directions.
    int64_t bestSq = kNoBest * kNoBest;
    // Whole-number division: a distance of 50 gives 12, and the weighted squared distance from pos
    // must exceed 144. This drops stand points that FindCube pulled back close to pos.
    const int64_t quarter = distance / 4;
    for (int d = 0; d < AIDirection::kNone; ++d) {
        AIPoint c = pos;
        c.MoveLevel(AIDirection(d), distance);
        // FindCube moves c onto a stand point, so the tests below measure the corrected place. If
        // pos has no cell, every direction fails here.
        if (!FindCube(pos, c))
            continue;
        const int64_t fromRef = AILevelWeightedDistanceSq(ref, c);
        // The cheap comparisons come before the line of sight. The strict less-than leaves a tie
        // with the direction tried first.
        if (fromRef < bestSq && AILevelWeightedDistanceSq(c, pos) > quarter * quarter &&
            AI_Entity::LineOfSight(pos, c, losFlag) && (!onlyCleared || IsRoomCleared(CellOfPoint(c)))) {
            out->Assign(c);
            bestSq = fromRef;
        }
    }
    return bestSq < kNoBest * kNoBest;
}

bool CubeCellMap::ScanDoorways(int includeDoors, AIPositionList& list, const AIPoint& p, AIPoint* out, int cleared) const
{
    const CubeCell* pc = GetCell(CellOfPoint(p));
    if (!pc)
        return false;
    bool added = false;
    int64_t nearestSq = -1;
    ForEachOtherCellLink(*pc, [&](AIWaypoint& w, AIWaypoint& n) {
        // As a divisor, m + 1 is 2 for a matching cleared state and 1 otherwise, so an open-door
        // threat of 100 becomes 50 or stays 100.
        const int m = IsRoomCleared(n.mCell) == (cleared != 0) ? 1 : 0;
        EntityHandle door;
        AIPoint at = w.mPoint;
        if (!AIPoint::FindDoorBetween(w.mPoint, n.mPoint, &door, kExtendSegment)) {
            // Marking comes before adding, so it touches only candidates already in the list and
            // not the ones added for this doorway.
            list.MarkNear(at, kOpenDoorwayMark);
            added = list.AddAround(at, gAIParams.mThreatOpenDoor / (m + 1), 0) || added;
        } else if (includeDoors) {
            list.MarkNear(at, kDoorwayMark);
            added = list.AddAround(at, gAIParams.mThreat, 0) || added;
        } else {
            // A doorway with a door is passed over entirely: it marks nothing and cannot become
            // the nearest one in out.
            return;
        }
        const int64_t sq = AIDistanceSq(p, w.mPoint);
        // A negative value means no doorway yet. The update does not depend on AddAround, so out
        // can be set even when the method answers false.
        if (nearestSq < 0 || sq < nearestSq) {
            nearestSq = sq;
            out->Assign(w.mPoint);
        }
    });
    return added;
}
