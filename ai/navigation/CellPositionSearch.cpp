// The position searches inside one cell: cover, positions near a point, the stack, the element,
// stepping aside, the pie corner and position, and firing positions.

#include <algorithm>
#include <climits>
#include <cmath>

#include "ai/AIParameters.h"
#include "ai/AISightTests.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/CubeCell.h"
#include "ai/navigation/CubeCellMap.h"
#include "ai/navigation/CubeRingCursor.h"

namespace {

constexpr int kCoverThreatMin = 4 * kAIDist18;
constexpr int kCoverPruneAbove = 10;
constexpr int kCoverPruneMargin = 50;
constexpr double kCoverWeight = 30.0;
constexpr double kFiringCoverWeight = 20.0;
// Added to a score, not used to reject: such a position sorts behind others but remains available
// if nothing better is found.
constexpr int kSightMismatch = 1000;
constexpr int kPenalty = 500;
constexpr int kDoorwayPenalty = 200;
constexpr int kStackDoorwayScore = 100;
constexpr double kStackCoverWeight = 5.0;
constexpr int kStackRings = 6;
constexpr int kElementRings = 6;
constexpr int kNearRings = 3;
constexpr int kStackLookAhead = 120;
constexpr int kLevelHeading = 1;
constexpr int kSightFlagPosition = 1;
constexpr int kNoIgnore = 1;
constexpr int kSameSpotSq = kAIDist18 * kAIDist18;
constexpr int kPieListCapacity = 20;

// Truncates, so the square of a root can be smaller than the value it came from.
int64_t Root(int64_t sq) { return sq <= 0 ? 0 : int64_t(std::sqrt(double(sq))); }

// The limits are tested first because casting a double outside the int32 range is undefined.
int32_t Truncated(double v)
{
    return v >= double(INT32_MAX) ? INT32_MAX : v <= double(INT32_MIN) ? INT32_MIN : int32_t(v);
}

// Without an avoid list each point passes. A nearby entry blocks x only if it also has a clear
// line to it, so a wall between them lets x through. The search writes the distance slots of the
// avoid list.
bool PassesAvoid(AIPositionList* avoid, const AIPoint& x, int r) { return !avoid || avoid->FindVisibleNear(x, r) < 0; }

// True only if the candidate entered; a full list can turn it down.
bool AddCandidate(AIPositionList& list, const AIPoint& p, double rating, int64_t score, uint8_t flag)
{
    AIPositionCandidate c;
    c.Set(p, p, rating, Truncated(double(score)), flag);
    return list.Insert(c);
}

CubeRingCursor CursorAround(const CubeCell& cell, const AIPoint& centre, int rings, int aroundWaypoints)
{
    int gx = 0;
    int gy = 0;
    int gz = 0;
    cell.FindCubeCoords(centre, &gx, &gy, &gz);
    return CubeRingCursor(gx, gy, gz, rings, aroundWaypoints, centre);
}

AIHeading Turned(AIHeading h, int steps)
{
    h.mDirection.Add(steps);
    return h;
}

}  // namespace

int16_t CubeCell::MapCellOf(const AIPoint& p) const { return mMap && p.IsValid() ? mMap->CellOfPoint(p) : int16_t(-1); }

// Ranks cubes around c as cover against t for someone at o. A lower score is better: the distance
// from o, less the fixed distance between o and t, less 30 per point of cover rating. With 60 from
// o, dOT = 100 and a rating of 2, the score is 60 - 100 - 60 = -100.
void CubeCell::FindCoverPosition(AIPoint& o, const AIPoint& c, AIPoint& t, int threatRange, int range, int needSight,
                                 int needHidden, AIPositionList& list, AIPositionList* avoid) const
{
    const int64_t dOT = Root(t.MeasureLevelWeightedSq(o));
    const int64_t threatRangeSq = int64_t(threatRange) * threatRange;
    const int64_t rangeSq = int64_t(range) * range;
    CubeRingCursor cursor = CursorAround(*this, c, gAIParams.mCoverRadius, 1);
    while (const Cube* cube = NextCandidateCube(cursor, range)) {
        if (!cube->IsStandable(Cube::kAnySubSquare) || !PassesAvoid(avoid, cube->mPoint, gAIParams.mCharacterClearance))
            continue;
        AIPoint p;
        cube->StandingPoint(&p);
        AIHeading h2;
        const AIHeading h1 = AIHeading::FromPoints(p, t, &h2);
        int f = 0;
        double r = cube->RateDirection(h1, h2, &f);
        const int64_t dPT = p.MeasureLevelWeightedSq(t);
        // The order of the tests matters: measuring to o comes after measuring to t and replaces
        // the value in p's slot. Positions nearer to t than 4 * 12 = 48 are dropped too.
        if (dPT > threatRangeSq || p.MeasureLevelWeightedSq(o) > rangeSq || dPT < int64_t(kCoverThreatMin) * kCoverThreatMin)
            continue;
        // The slot now holds the squared distance to o, not to t.
        int64_t score = Root(p.mDistSq);
        // Near a doorway the cover counts half and the position is treated as farther away.
        if (IsNearDoorwayWaypoint(p)) {
            r *= 0.5;
            score += gAIParams.mCoverDistance;
        }
        // With more than ten entries, a candidate at least 50 worse than the leading one is
        // dropped before the costly sight test. With a leading score of -100, anything from -50 up
        // goes. The sight test could only add to the score, so dropping early loses no
        // improvement.
        if (list.mCount > kCoverPruneAbove &&
            double(list.mEntries[0].mScore) + kCoverPruneMargin <= double(score - dOT) - kCoverWeight * r)
            continue;
        if (needSight || needHidden) {
            uint8_t hit = 0;
            const bool seen = AI_Entity::CanSeePoint(p, mCellIndex, nullptr, f, t, 0, 0, 0, kNoIgnore, &hit);
            if ((needSight && !seen) || (needHidden && seen))
                score += kSightMismatch;
        }
        // The cover rating is already inside the score; the rating field takes the threat
        // parameter less f instead.
        AddCandidate(list, p, gAIParams.mThreat - f, Truncated(double(score - dOT) - kCoverWeight * r), 0);
    }
}

// Collects positions around q that can see it, ranked for someone coming from p. True when at
// least one entered the list.
bool CubeCell::FindPosition(AIPoint& p, AIPoint& q, AIPositionList& list, int sideA, int sideB, AIPositionList* avoid,
                            int radius) const
{
    int16_t qCell = -1;
    int32_t qCube = -1;
    if (mMap)
        mMap->GetCellAndCube(q, &qCell, &qCube);
    // Also the way out when there is no map, as qCube then keeps its -1.
    if (qCube < 0)
        return false;
    const int64_t dPQ = Root(p.MeasureSq(q));
    const int proximity = gAIParams.mCharacterProximity;
    bool added = false;
    CubeRingCursor cursor = CursorAround(*this, q, gAIParams.mClearRadius, 0);
    while (const Cube* cube = NextCandidateCube(cursor, 0)) {
        if (!cube->IsStandable(Cube::kAnySubSquare) || !PassesAvoid(avoid, cube->mPoint, gAIParams.mCharacterClearance))
            continue;
        AIPoint s = cube->mPoint;
        // May move s away from the cube's own point, so the distances are measured only
        // afterwards.
        FindNearestUsableCube(s);
        const int64_t dQ = Root(q.MeasureSq(s));
        if (dQ > radius)
            continue;
        int64_t score = Root(p.MeasureSq(s));
        if (sideA || sideB) {
            const int side = s.SideOf(p, q);
            // Halving the distance favours the wanted side without excluding the other; positions
            // on the line keep their full score.
            if ((sideB && side > 0) || (sideA && side < 0))
                score /= 2;
        }
        uint8_t hit = 0;
        // Positions farther from q than p already is are dropped, and this test spares them the
        // trace.
        if (dPQ < dQ || !AI_Entity::CanSeePoint(s, mCellIndex, nullptr, 0, q, kSightFlagPosition, 0, 0, kNoIgnore, &hit))
            continue;
        if (IsNearDoorwayWaypoint(s))
            score += 12 * proximity;
        // Crowding q costs points: with a proximity of 10, a position less than 20 from q gets 80
        // added.
        if (dQ < 2 * proximity)
            score += 8 * proximity;
        // Distance from q earns back three quarters of itself: 80 from p and 40 from q scores 80 -
        // 30 = 50. AddCandidate stands left of the || so that it still runs once added is true.
        added = AddCandidate(list, s, double(dQ), score - (3 * dQ) / 4, 0) || added;
    }
    return added;
}

void CubeCell::FindStackPosition(AIPoint& p, const AIPoint& q, const AIPoint& origin, AIPositionList& list) const
{
    AIPoint ahead;
    // The look-ahead point lies 120 from p on the line to q, even when q is nearer than that.
    AIPoint::PointToward(p, q, kStackLookAhead, &ahead);
    AIDirection d0;
    d0.FromPoints(p, ahead, nullptr, nullptr);
    CubeRingCursor cursor = CursorAround(*this, origin, kStackRings, 0);
    while (const Cube* cube = NextCandidateCube(cursor, 0)) {
        if (!cube->IsStandable(Cube::kAnySubSquare))
            continue;
        AIPoint s;
        cube->StandingPoint(&s);
        int64_t d = Root(p.MeasureLevelWeightedSq(s));
        // Too close to p to stand; the distance is height-weighted, so a position well above or
        // below can pass.
        if (d <= gAIParams.mCharacterProximity)
            continue;
        AIHeading h2;
        const AIHeading h1 = AIHeading::FromPoints(s, ahead, &h2);
        int f = 0;
        double r = cube->RateHeadings(h1, h2, &f);
        if (h1.mDirection == d0 && h1.mLevel == kLevelHeading && r >= 1.0)
            r = std::max(r - 2.0, 1.0);
        // One good side, rated above 2 and with no neighbour cube or no clear line to it, adds a
        // point; the break stops both sides from adding one.
        for (const int turn : {2, -2}) {
            const AIHeading side = Turned(h1, turn);
            const Cube* next = GetCube(NextCube(cube->mIndex, side.mDirection));
            const double sideRating = cube->RateHeadings(side, h1, &f);
            if (sideRating > 2.0 && (!next || !AI_Entity::LineOfSight(s, next->mPoint, 0))) {
                r += 1.0;
                break;
            }
        }
        int8_t lean = 0;
        uint8_t partial = 0;
        const bool ok = AI_Entity::TestShot(s, mCellIndex, nullptr, f, p, &lean, 0, 0, 0, kNoIgnore, &partial);
        // A failed shot test costs 500 here and a further 100 below, but does not exclude the
        // position.
        if (!ok)
            d += kPenalty;
        // These positions get no credit for cover. At d = 60 and r = 3 a good one scores 60 - 15 =
        // 45, while near a doorway it scores 160.
        if (r < 1.0 || IsNearDoorwayWaypoint(s) || !ok)
            AddCandidate(list, s, r, d + kStackDoorwayScore, uint8_t(lean));
        else
            AddCandidate(list, s, r, Truncated(double(d) - kStackCoverWeight * r), uint8_t(lean));
    }
}

void CubeCell::FindElementPosition(AIPoint& p, AIPoint& q, const AIPoint& origin, AIPositionList& list) const
{
    const int16_t pCell = MapCellOf(p);
    CubeRingCursor cursor = CursorAround(*this, origin, kElementRings, 0);
    while (const Cube* cube = NextCandidateCube(cursor, 0)) {
        if (!cube->IsStandable(Cube::kAnySubSquare))
            continue;
        AIPoint s;
        cube->StandingPoint(&s);
        // Measures p and q to s and overwrites their slots. The last argument shortens the follow
        // range by twice the character proximity.
        if (!AIPoint::WithinClearance(s, p, q, 1))
            continue;
        int64_t score = Root(p.MeasureSq(s));
        // The same for each candidate of one call, so it matters only against entries added to the
        // list by other calls. The doorway penalty is not added on top.
        if (pCell != mCellIndex)
            score += kPenalty;
        else if (IsNearDoorwayWaypoint(s))
            score += kDoorwayPenalty;
        AddCandidate(list, s, 0.0, score, 0);
    }
}

// Takes the first sub-square that passes instead of ranking them, so the cursor's order decides.
// On false, out is left unchanged.
bool CubeCell::FindStepAsidePosition(const AIPoint& centre, AIPoint& p, AIPoint& a, AIPoint& b, AIPoint* out,
                                     AIPositionList* avoid) const
{
    const int h = gAIParams.mCharacterClearance / 2;
    const int64_t hSq = int64_t(h) * h;
    AIDirection ab;
    ab.FromPoints(a, b, nullptr, nullptr);
    CubeRingCursor cursor = CursorAround(*this, centre, kNearRings, 0);
    while (const Cube* cube = NextCandidateCube(cursor, 0)) {
        if (!cube->IsStandable(Cube::kAnySubSquare) || !PassesAvoid(avoid, cube->mPoint, h))
            continue;
        for (int s = 0; s < Cube::kSubSquares; ++s) {
            // Standable here means only some sub-square is, so each one must be tested by itself.
            if (!cube->IsUsable(s, Cube::kQuerySet))
                continue;
            const AIPoint q = cube->SubSquarePoint(s);
            const int64_t dA = a.MeasureLevelWeightedSq(q);
            const int64_t dB = b.MeasureLevelWeightedSq(q);
            if (dA <= hSq || dB <= hSq)
                continue;
            const int64_t dP = p.MeasureLevelWeightedSq(q);
            const int64_t tA = Root(dA);
            const int64_t tB = Root(dB);
            // The point must be at least as near to p as to a and b. Truncated roots make this
            // slightly stricter: dA = 150 gives 12 * 12 = 144, so dP may be at most 144.
            if (dP > tA * tA || dP > tB * tB)
                continue;
            AIDirection aq;
            aq.FromPoints(a, q, nullptr, nullptr);
            // Rejects points lying from a roughly in the direction of b, which would still be in
            // the way between them. The walk test comes last, after the cheap ones.
            if (aq.IsSameOrAdjacent(ab) || !CanWalkStraight(p, q))
                continue;
            out->Assign(q);
            return true;
        }
    }
    return false;
}

// Looks around the corner for a point that lies, seen from p, in the wanted direction.
void CubeCell::FindPieCorner(const AIPoint& p, const AIPoint& corner, AIPoint* out, AIPositionList* avoid,
                             int sameSide) const
{
    AIDirection d;
    d.FromPoints(p, corner, nullptr, nullptr);
    // Four of eight steps reverse the direction; kNone has no opposite and stays.
    if (!sameSide && d < AIDirection::kNone)
        d.Add(4);
    // The corner itself is the answer if no cube passes.
    out->Assign(corner);
    const int64_t half = Root(AIDistanceSq(p, corner)) / 2;
    CubeRingCursor cursor = CursorAround(*this, corner, kNearRings, 0);
    while (const Cube* cube = NextCandidateCube(cursor, 0)) {
        AIPoint q;
        if (!cube->StandingPoint(&q) || !PassesAvoid(avoid, q, gAIParams.mCharacterClearance) ||
            !AI_Entity::LineOfSight(corner, q, 0))
            continue;
        AIDirection pq;
        pq.FromPoints(p, q, nullptr, nullptr);
        if (!pq.IsSameOrAdjacent(d))
            continue;
        // Each passing point replaces the one before, and the search ends at the first that is
        // more than half the way out. With p 40 from the corner that means beyond 20; if none
        // reaches it, the last passing point stays.
        out->Assign(q);
        if (AIDistanceSq(q, corner) > half * half)
            return;
    }
}

// Prefers the position closest to r on r's side of the line from p to q, then the closest on
// either side, then r itself.
void CubeCell::FindPiePosition(const AIPoint& p, const AIPoint& q, const AIPoint& r, AIPoint* out,
                               AIPositionList* avoid) const
{
    AIPositionList all(kPieListCapacity);
    AIPositionList sided(kPieListCapacity);
    AIHeading h2;
    const AIHeading h1 = AIHeading::FromPoints(p, q, &h2);
    const int64_t reach = 2 * int64_t(gAIParams.mCharacterClearance);
    CubeRingCursor cursor = CursorAround(*this, p, kNearRings, 0);
    while (const Cube* cube = NextCandidateCube(cursor, 0)) {
        if (!cube->IsStandable(Cube::kAnySubSquare) || !PassesAvoid(avoid, cube->mPoint, gAIParams.mCharacterClearance))
            continue;
        AIPoint s;
        cube->StandingPoint(&s);
        // Only positions within twice the clearance of p and in clear line with it are considered.
        if (AIDistanceSq(s, p) >= reach * reach || !AI_Entity::LineOfSight(s, p, 0))
            continue;
        int f = 0;
        const double rating = cube->RateHeadings(h1, h2, &f);
        const int64_t e = Root(AIHorizontalDistanceSq(r, s));
        // A position without cover toward q is ranked as if 200 farther from r.
        AddCandidate(all, s, rating, rating <= 0.0 ? e + kDoorwayPenalty : e, 0);
    }
    // The side marks go on a copy, so that the full list still has unused entries for the
    // fallback.
    sided.CopyFrom(all);
    sided.MarkBySide(r, p, q);
    int8_t at = sided.FirstUnused();
    if (at >= 0) {
        out->Assign(sided.mEntries[at].mPoint);
        return;
    }
    at = all.FirstUnused();
    out->Assign(at >= 0 ? all.mEntries[at].mPoint : r);
}

// Ranks positions around p from which the target can be hit or seen. Most drawbacks add 500 to the
// score instead of excluding the position, and they add up, so a poor position remains as a last
// resort.
bool CubeCell::FindFiringPosition(AIPoint& p, AIPoint& target, const AIShotArguments& shot, AIPositionList& list,
                                  int radius, int minRange, AIPositionList* avoid, int closeCheck) const
{
    const int16_t targetCell = MapCellOf(target);
    const int clearance = gAIParams.mCharacterClearance;
    const int64_t minRangeSq = int64_t(minRange) * minRange;
    const int64_t radiusSq = int64_t(radius) * radius;
    bool added = false;
    CubeRingCursor cursor = CursorAround(*this, p, gAIParams.mViewRadius, 1);
    while (const Cube* cube = NextCandidateCube(cursor, radius)) {
        if (!cube->IsStandable(Cube::kAnySubSquare))
            continue;
        AIPoint s;
        cube->StandingPoint(&s);
        int64_t penalty = 0;
        // A cube less than 12 from p stands for p itself, so staying put is judged at the exact
        // position. Several cubes can collapse into it.
        if (p.MeasureLevelWeightedSq(s) < kSameSpotSq)
            s.Assign(p);
        // Unlike in the other searches, a position near an avoided one is only penalised. The else
        // keeps this and the closeness to p from both counting.
        if (!PassesAvoid(avoid, s, clearance - 4))
            penalty = kPenalty;
        else if (closeCheck == 1 && p.MeasureLevelWeightedSq(s) < int64_t(clearance) * clearance)
            penalty = kPenalty;
        const int64_t dT = s.MeasureSq(target);
        if (dT < minRangeSq)
            penalty += kPenalty;
        AIHeading h2;
        const AIHeading h1 = AIHeading::FromPoints(s, target, &h2);
        int f = 0;
        const double r = cube->RateHeadings(h1, h2, &f);
        int8_t lean = 0;
        uint8_t partial = 0;
        // Mode 0 tests a shot at the target point; the other modes ask whether the target
        // character can be seen. Both fill lean and partial.
        const bool ok = shot.mMode == 0
            ? AI_Entity::TestShot(s, mCellIndex, shot.mShooter, f, target, &lean, shot.mS3, shot.mS4, shot.mS5,
                                  shot.mS6, &partial)
            : AISightTests::Current().CharacterCanSeePoint(s, mCellIndex, shot.mShooter, f, target, targetCell,
                                                           shot.mMode, shot.mTarget, shot.mS4, shot.mS6, &lean,
                                                           &partial);
        // A failed test is forgiven only if it was partly successful and neither mS4 nor mS5 is
        // set.
        if (!ok && (shot.mS4 || shot.mS5 || partial == 0))
            continue;
        // Near p is good, and distance from the target earns a quarter of itself: 40 from p and
        // 200 from the target scores 40 - 50 = -10.
        int64_t score = Root(AIDistanceSq(s, p)) - Root(AIDistanceSq(s, target)) / 4;
        if (IsNearDoorwayWaypoint(s))
            score += kDoorwayPenalty;
        else
            score = Truncated(double(score) - kFiringCoverWeight * r);
        if (dT > radiusSq)
            score += kPenalty;
        if (partial && !ok)
            score += kPenalty;
        // Holds 0, 500 or 1000 by now, from the crowding and minimum range tests.
        score += penalty;
        // A nonzero f from the cover rating selects the lower branch of the two threat parameters
        // as rating, and the lean travels in the flag. Insertion runs before the ||, as in
        // FindPosition.
        added = AddCandidate(list, s, f ? gAIParams.mNonThreat : gAIParams.mThreat, score, uint8_t(lean)) || added;
    }
    return added;
}
