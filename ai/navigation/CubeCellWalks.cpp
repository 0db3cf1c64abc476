// The walks of a navigation cell: the cube one step away, straight walks sub-square by
// sub-square, single steps and the corners around an obstacle.
#include <cmath>
#include <initializer_list>

#include "ai/navigation/CubeCell.h"

namespace {

constexpr int kWalkFirstSample = 4;
constexpr int kWalkSampleStep = 7;
constexpr int kWalkSlack = 12;
// The order in which directions are tried around d: d, d+1, d-1, d+2, d-2, d+3, d-3.
constexpr int kAround[7] = {0, 1, -1, 2, -2, 3, -3};

int32_t Distance(const AIPoint& a, const AIPoint& b)
{
    return TruncateToInt(std::sqrt(double(AIDistanceSq(a, b))));
}

AIDirection Turned(AIDirection d, int n)
{
    d.Add(n);
    return d;
}

// The point's cube and sub-square; null outside the grid.
const Cube* SubSquareOf(const CubeCell& cell, const AIPoint& p, int* s) { return cell.SubSquareOfPoint(p, s); }

// CanStep's level: up or down where the sub-square steps that way; false when the step is not a
// move of the sub-square. `cube` and `s` are p's cube and sub-square.
bool StepFrom(const CubeCell& cell, const AIPoint& p, const Cube& cube, int s, AIDirection d, AIPoint* q,
              AILevel* level)
{
    *level = AILevel::kLevel;
    if (d == AIDirection::kNone) {
        q->Assign(p);
        return true;
    }
    *level = cube.CanMoveUp(d, s) ? AILevel::kUp : cube.CanMoveDown(d, s) ? AILevel::kDown : AILevel::kLevel;
    if (!cube.CanMove(s, d))
        return false;
    int target = -1;
    const Cube* next = cell.GetCube(cell.NextSubSquare(cube, s, AIHeading(d, *level), &target));
    if (next == nullptr)
        return false;
    q->Assign(next->SubSquarePoint(target));
    return true;
}

bool Step(const CubeCell& cell, const AIPoint& p, AIDirection d, AIPoint* q, AILevel* level)
{
    *level = AILevel::kLevel;
    if (d == AIDirection::kNone) {
        q->Assign(p);
        return true;
    }
    int s = 0;
    const Cube* cube = SubSquareOf(cell, p, &s);
    return cube != nullptr && StepFrom(cell, p, *cube, s, d, q, level);
}

}  // namespace

int32_t CubeCell::NextCube(int32_t c, AIDirection d) const
{
    const Cube* cube = GetCube(c);
    if (cube == nullptr)
        return -1;
    int16_t dx = 0;
    int16_t dz = 0;
    d.ToStep(&dx, &dz);
    const int up = cube->CanMoveUp(d, Cube::kAnySubSquare) ? 1 : cube->CanMoveDown(d, Cube::kAnySubSquare) ? -1 : 0;
    const int gx = cube->mGridX + dx;
    const int gy = cube->mGridY + up;
    const int gz = cube->mGridZ + dz;
    // A step up or down leaves the cube; without one CanLeave's answer is the level part's.
    if (!InGrid(gx, gy, gz) || (up == 0 && !cube->CanLeaveOnLevel(d, Cube::kQuerySet)))
        return -1;
    const int8_t floor = mCubes[CubeIndexOf(gx, gy, gz)].mFloorHeight[Cube::kCentre];
    // A centre floor within the cube's height holds the point in that cube's centre sub-square.
    if (floor != Cube::kNoFloor && floor > -Cube::kHalfHeight && floor < Cube::kHalfHeight)
        return CubeIndexOf(gx, gy, gz);
    AIPoint centre = CubeCentre(gx, gy, gz);
    if (floor != Cube::kNoFloor)
        centre.y += floor;
    int x, y, z;
    return FindCubeCoords(centre, &x, &y, &z) ? CubeIndexOf(x, y, z) : -1;
}

bool CubeCell::CanStep(const AIPoint& p, AIDirection d, AIPoint* q) const
{
    AILevel level;
    return Step(*this, p, d, q, &level);
}

bool CubeCell::SameSubSquare(const AIPoint& a, const AIPoint& b) const
{
    int sa = 0;
    int sb = 0;
    const Cube* ca = SubSquareOf(*this, a, &sa);
    const Cube* cb = SubSquareOf(*this, b, &sb);
    return ca != nullptr && ca == cb && sa == sb;
}

bool CubeCell::CanWalkStraight(const AIPoint& a, const AIPoint& b) const
{
    if (!ContainsPoint(a) || !ContainsPoint(b))
        return false;
    const int limit = Distance(a, b) + kWalkSlack;
    int sb = 0;
    const Cube* cb = SubSquareOf(*this, b, &sb);
    AIPoint start = a;
    AIPoint current = a;
    // current's cube, sub-square and its stand point, carried from the sample that became current
    int sc = 0;
    const Cube* cc = SubSquareOf(*this, current, &sc);
    AIPoint stand = cc != nullptr ? cc->SubSquarePoint(sc) : AIPoint();
    auto atGoal = [&]() { return cc != nullptr && cc == cb && sc == sb; };
    int walked = 0;      // along the lines left behind at a step up or down
    int alongLine = 0;   // along the current line
    int vertical = 0;
    for (int dist = kWalkFirstSample; dist <= limit && !atGoal(); dist += kWalkSampleStep) {
        AIPoint sample;
        AIPoint::PointToward(start, b, dist, &sample);
        int s1 = 0;
        const Cube* c1 = SubSquareOf(*this, sample, &s1);
        if (cc == nullptr || c1 == nullptr)
            return false;
        const AIPoint sampleStand = c1->SubSquarePoint(s1);
        // No bearing within one sub-square.
        AIDirection d;
        if (c1 != cc || s1 != sc)
            d.FromPoints(stand, sampleStand, nullptr, nullptr);
        AIPoint reached;
        AILevel level;
        if (!StepFrom(*this, current, *cc, sc, d, &reached, &level))
            return false;
        if (level != AILevel::kLevel) {
            if (++vertical > 1)
                return false;
            if (cc != c1 || sc != s1) {
                walked += dist;
                alongLine = 0;
                start = current = reached;
                cc = SubSquareOf(*this, current, &sc);
                if (cc != nullptr)
                    stand = cc->SubSquarePoint(sc);
                dist = 0;  // the loop's step puts the next sample 7 along the new line
                continue;
            }
        }
        current = sample;
        cc = c1;
        sc = s1;
        stand = sampleStand;
        alongLine = dist;
    }
    return atGoal() && cb->IsStandable(sb) && walked + alongLine <= limit;
}

bool CubeCell::FindCorner(const AIPoint& a, const AIPoint& b, AIPoint* c1, AIPoint* c2) const
{
    int sa = 0;
    int sb = 0;
    const Cube* ca = SubSquareOf(*this, a, &sa);
    const Cube* cb = SubSquareOf(*this, b, &sb);
    if (ca == nullptr || cb == nullptr)
        return false;
    AIDirection d;
    d.FromPoints(a, b, nullptr, nullptr);
    const AIDirection back = AIDirection::OppositeOf(d);
    auto take = [&](const AIPoint& first, const AIPoint& second) {
        c1->Assign(first);
        c2->Assign(second);
        return true;
    };
    if (ca == cb && cb->IsStandable(sb)) {
        for (int s = 0; s < Cube::kSubSquares; ++s) {
            const AIPoint c = cb->SubSquarePoint(s);
            if (CanWalkStraight(a, c) && CanWalkStraight(c, b))
                return take(c, c);
        }
        for (const int turn : {-1, 1}) {
            int target = -1;
            const Cube* next = GetCube(NextSubSquare(*ca, sa, AIHeading(Turned(d, turn), AILevel::kLevel), &target));
            if (next == nullptr)
                continue;
            const AIPoint c = next->SubSquarePoint(target);
            if (CanWalkStraight(c, b))
                return take(c, c);
        }
    }
    for (const int turn : kAround) {
        const int s = Turned(back, turn);
        if (!cb->IsStandable(s))
            continue;
        const AIPoint c = cb->SubSquarePoint(s);
        if (!c.IsSameLoose(a) && CanWalkStraight(a, c))
            return take(c, c);
    }
    if (cb->IsStandable(sb)) {
        for (const int turn : kAround) {
            const int s = Turned(d, turn);
            if (!ca->IsStandable(s))
                continue;
            const AIPoint c = ca->SubSquarePoint(s);
            if (CanWalkStraight(a, c) && CanWalkStraight(c, b))
                return take(c, b);
        }
    }
    for (const int outer : kAround) {
        const int s2 = Turned(back, outer);
        if (!cb->IsStandable(s2))
            continue;
        const AIPoint second = cb->SubSquarePoint(s2);
        for (const int inner : kAround) {
            const int s1 = Turned(d, inner);
            if (!ca->IsStandable(s1))
                continue;
            const AIPoint first = ca->SubSquarePoint(s1);
            if (CanWalkStraight(a, first) && CanWalkStraight(first, second))
                return take(first, second);
        }
    }
    return false;
}
