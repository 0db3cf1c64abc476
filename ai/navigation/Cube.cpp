/*
 * Turns the world around one grid cube into small per-sub-square tables that movement queries can
 * answer from without tracing again. Init fills the tables in one of two ways: it decodes a stored
 * record, or it traces floors, tests body clearance and rates the view from a standing place. A
 * measured cube then needs ComputeMoves, which looks at neighbouring cubes, and after it
 * ComputeCrossings, which reads the resulting moves. Queries such as CanCross and CanLeave read
 * those masks, and the ratings combine the exposure grid with crossings. IsStandable ties the
 * steps together: a place counts while its usable bit is set and its traced and fitted heights
 * agree.
 */
#include "ai/navigation/Cube.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ai/AI_Entity.h"
#include "ai/navigation/CubeCell.h"
#include "engine/ByteOrder.h"
#include "engine/Stream.h"
#include "objects/CollisionPass.h"
#include "objects/EntityHandle.h"

namespace {

// Record offsets.
constexpr int kUpMovesAt = 0;
constexpr int kDownMovesAt = 9;
constexpr int kMovesAt = 18;
constexpr int kFloorAt = 27;
constexpr int kFitAt = 36;
constexpr int kCrossingsAt = 45;
constexpr int kUsableAt = 54;
// The six nine-byte arrays fill bytes 0 to 53 and the three usable pairs bytes 54 to 59, which
// leaves twelve bytes for the exposure words. Moving an offset changes how stored records are
// read.
constexpr int kExposureAt = 60;

// The clearance test, in world units: a sphere whose bottom is 16.7 above the floor, then the
// capsule query of the same radius.
constexpr float kFitRadius = 18.0f;
constexpr float kFitRaise = 34.7f;
constexpr float kCapsuleUp = 16.0f;
constexpr float kCapsuleDown = 20.0f;
constexpr float kRoomProbeRaise = 1.5f;
constexpr int kMaxRefits = 4;
// A fit that strays this far (truncated) from the floor point in x or z fails.
constexpr int kMaxFitDrift = 13;
// The capsule centre lies this far (AI units) above the floor it found.
constexpr int kCapsuleFloorDrop = 11 + kAIDist18;
constexpr int kDoorProbeRaise = 11;

// The range check comes first because callers pass AIDirection::kNone and wrapped values alike; a
// direction outside 0..7 reads as a clear bit instead of shifting too far.
bool Bit(uint8_t mask, int d) { return d >= 0 && d < 8 && (mask >> d) & 1; }

// The remainder of a negative number is negative in C++, hence the second step: -1 gives -1, then
// 7, and 9 gives 1.
int Wrap8(int d) { return ((d % 8) + 8) % 8; }

bool ValidSubSquare(int s) { return s >= 0 && s < Cube::kSubSquares; }

// Truncated world distance as the clearance test compares it.
int Moved(float a, float b) { return int(std::fabs(a - b)); }

} // namespace

void Cube::SubSquareStep(int s, int* sx, int* sz)
{
    int16_t dx = 0, dz = 0;
    if (s >= 0 && s < kCentre)
        AIDirection(s).ToStep(&dx, &dz);
    *sx = dx;
    *sz = dz;
}

// The direction number of the step serves directly as the sub-square number, so this and
// SubSquareStep undo each other for positions inside the pattern.
int Cube::SubSquareAt(int sx, int sz)
{
    if (sx < -1 || sx > 1 || sz < -1 || sz > 1)
        return -1;
    AIDirection d;
    d.FromStep(sx, sz);
    return d;
}

// ---- Record

void Cube::EncodeRecord(uint8_t out[kRecordSize]) const
{
    for (int s = 0; s < kSubSquares; ++s) {
        PutU8(out + kUpMovesAt + s, mUpMoves[s]);
        PutU8(out + kDownMovesAt + s, mDownMoves[s]);
        PutU8(out + kMovesAt + s, mMoves[s]);
        // The cast keeps the bit pattern, so kNoFloor is stored as 255. DecodeRecord must cast
        // back to int8_t, or the comparison with kNoFloor would fail.
        PutU8(out + kFloorAt + s, uint8_t(mFloorHeight[s]));
        PutU8(out + kFitAt + s, uint8_t(mFitHeight[s]));
        PutU8(out + kCrossingsAt + s, mCrossings[s]);
    }
    for (int set = 0; set < kUsableSets; ++set) {
        PutU8(out + kUsableAt + 2 * set, mUsable[set][0]);
        PutU8(out + kUsableAt + 2 * set + 1, mUsable[set][1]);
    }
    for (int l = 0; l < AILevel::kCount; ++l)
        PutU32(out + kExposureAt + 4 * l, mExposure.mWords[l]);
}

void Cube::DecodeRecord(const uint8_t in[kRecordSize])
{
    for (int s = 0; s < kSubSquares; ++s) {
        mUpMoves[s] = GetU8(in + kUpMovesAt + s);
        mDownMoves[s] = GetU8(in + kDownMovesAt + s);
        mMoves[s] = GetU8(in + kMovesAt + s);
        mFloorHeight[s] = int8_t(GetU8(in + kFloorAt + s));
        mFitHeight[s] = int8_t(GetU8(in + kFitAt + s));
        mCrossings[s] = GetU8(in + kCrossingsAt + s);
    }
    for (int set = 0; set < kUsableSets; ++set) {
        mUsable[set][0] = GetU8(in + kUsableAt + 2 * set);
        mUsable[set][1] = GetU8(in + kUsableAt + 2 * set + 1);
    }
    for (int l = 0; l < AILevel::kCount; ++l)
        mExposure.mWords[l] = GetU32(in + kExposureAt + 4 * l);
    // The record has no place for these flags. ComputeMoves uses them to allow links that the
    // height limits refuse, so running it on a decoded cube would give fewer moves than on the
    // measured one.
    mSurfaceFlags = 0;
}

void Cube::Init(int cellIndex, const AIPoint& centre, int gx, int gy, int gz, CubeCell& cell, Stream* stream)
{
    mCellIndex = uint16_t(cellIndex);
    mPoint.Assign(centre);
    mGridX = int16_t(gx);
    mGridY = int16_t(gy);
    mGridZ = int16_t(gz);
    mIndex = cell.CubeIndexOf(gx, gy, gz);
    if (stream) {
        // Zeroed first because a read can stop early. If it ends before the usable bytes, no
        // sub-square is usable and the cube answers as one where nobody can stand.
        uint8_t record[kRecordSize] = {};
        stream->Read(record, kRecordSize);
        DecodeRecord(record);
        return;
    }
    // The order matters: the probes start from the traced floor heights, and BuildExposure needs a
    // standable sub-square, which exists only after a probe has set the usable bit and the fit
    // height.
    MeasureFloors();
    for (int s = 0; s < kSubSquares; ++s)
        ProbeSubSquare(s, cell);
    BuildExposure();
}

void Cube::Write(Stream* stream) const
{
    if (!stream || stream->GetMode() == 0)
        return;
    uint8_t record[kRecordSize];
    EncodeRecord(record);
    stream->Write(record, kRecordSize);
}

// ---- Sub-square tests

bool Cube::CanMove(int s, int d) const
{
    // Decided before the sub-square is looked at, so staying in place is possible for every value
    // of s.
    if (d == AIDirection::kNone)
        return true;
    if (s == kAnySubSquare) {
        for (int k = 0; k < kSubSquares; ++k)
            if (Bit(mMoves[k], d))
                return true;
        return false;
    }
    return ValidSubSquare(s) && Bit(mMoves[s], d);
}

void Cube::SetUsable(int s, bool on)
{
    if (s == kAnySubSquare) {
        for (int k = 0; k < kSubSquares; ++k)
            SetUsable(k, on);
        return;
    }
    if (!ValidSubSquare(s))
        return;
    // The eight outer sub-squares use up the bits of the first byte, so the centre has the second
    // byte to itself. All sets change together, which keeps the query set in step with the others.
    for (auto& set : mUsable) {
        if (s == kCentre)
            set[1] = on ? 1 : 0;
        else if (on)
            set[0] = uint8_t(set[0] | (1u << s));
        else
            set[0] = uint8_t(set[0] & ~(1u << s));
    }
}

// ---- Geometry

AIPoint Cube::SubSquarePoint(int s) const
{
    AIPoint p;
    p.Assign(mPoint);
    if (!ValidSubSquare(s))
        return p;
    int sx, sz;
    SubSquareStep(s, &sx, &sz);
    p.x += kSubSquareSpacing * sx;
    p.z += kSubSquareSpacing * sz;
    // Floor heights count from the cube's bottom but are added to its centre, so this y lies
    // kHalfHeight above the real floor. With height 10 the point is at centre + 10 while the floor
    // is at centre - 8; ProbeSubSquare subtracts the difference.
    if (mFloorHeight[s] != kNoFloor)
        p.y += mFloorHeight[s];
    return p;
}

int Cube::DirectionTo(AIPoint& point) const
{
    // The distance is compared in 64 bits and clamped only for the point's 32-bit slot, so a far
    // point cannot wrap round and look near.
    const int64_t sq = AIHorizontalDistanceSq(mPoint, point);
    point.mDistSq = int32_t(std::min<int64_t>(sq, INT32_MAX));
    // Within the nearer border every bearing answers the centre.
    if (sq < 16)
        return kCentre;
    AIDirection d;
    d.FromPoints(mPoint, point, nullptr, nullptr);
    if (d == AIDirection::kNone)
        return kCentre;
    // Corners begin farther out than sides. An offset of (5, 0) gives 25, past 16, and answers the
    // side; (4, 4) gives 32, below 36, and still answers the centre.
    const int64_t border = (d % 2 == 0) ? 16 : 36;
    return sq < border ? kCentre : int(d);
}

bool Cube::ContainsPoint(const AIPoint& point, int s) const
{
    if (!point.IsValid() || !mPoint.IsValid())
        return false;
    // Held in 64 bits so that the differences below cannot overflow for distant coordinates.
    int64_t cx = mPoint.x, cz = mPoint.z, half = kHalfWidth;
    if (s != kAnySubSquare) {
        if (!ValidSubSquare(s))
            return false;
        int sx, sz;
        SubSquareStep(s, &sx, &sz);
        cx += kSubSquareSpacing * sx;
        cz += kSubSquareSpacing * sz;
        // Sub-square centres are 8 apart, so a reach of 3 leaves a gap between them: the centre
        // covers -3 to 3 and its neighbour 5 to 11. A point at offset 4 is in neither.
        half = 3;
    }
    return std::llabs(point.x - cx) <= half && std::llabs(point.z - cz) <= half &&
           std::llabs(int64_t(point.y) - mPoint.y) <= kHalfHeight;
}

bool Cube::StandingPoint(AIPoint* out) const
{
    const int order[kSubSquares] = {kCentre, 0, 1, 2, 3, 4, 5, 6, 7};
    for (int s : order) {
        if (IsStandable(s)) {
            out->Assign(SubSquarePoint(s));
            return true;
        }
    }
    return false;
}

// ---- Measuring

void Cube::MeasureFloors()
{
    mSurfaceFlags = 0;
    for (int s = 0; s < kSubSquares; ++s) {
        AIPoint top = SubSquarePoint(s);
        // Both ends of the trace replace the y from SubSquarePoint, so a height left from earlier
        // has no influence on the new measurement.
        top.y = mPoint.y + kHalfHeight;
        AIPoint bottom = top;
        bottom.y = mPoint.y - kHalfHeight;
        int32_t distance = 0, surface = 0;
        AI_Entity::TraceSegment(top, bottom, 0, &distance, &surface);
        // The trace runs down from the top, so a hit 30 units below it means a floor 6 above the
        // bottom. Distances from 1 up give heights from 35 down to 0, so a measured floor cannot
        // be mistaken for kNoFloor.
        mFloorHeight[s] = (distance == kAINoCoord || distance == 0) ? kNoFloor
                                                                     : int8_t(std::max(kHeight - distance, 0));
        if (surface)
            mSurfaceFlags = uint8_t(mSurfaceFlags | (1u << s));
    }
}

void Cube::ProbeSubSquare(int s, const CubeCell& cell)
{
    // Without a traced floor the probe starts from the cube's bottom, which is height 0. Such a
    // sub-square can pass and become usable, yet it stays unstandable because its floor height
    // remains kNoFloor.
    const int floorHeight = mFloorHeight[s] == kNoFloor ? 0 : mFloorHeight[s];
    AIPoint floor = SubSquarePoint(s);
    floor.y -= kHalfHeight;
    Vector3 f;
    floor.ToWorld(&f.x, &f.y, &f.z);
    bool passed = cell.RoomContainsPoint({f.x, f.y + kRoomProbeRaise, f.z});

    const Vector3 first{f.x, f.y + kFitRaise, f.z};
    Vector3 fit = first;
    if (passed)
        passed = PushSphereOutOfWorld(first, kFitRadius, &fit) != 2;
    // A vertical shift of a whole unit means the sphere did not fit at its intended height. The
    // loop keeps the sideways part of the push, restores the height and tries again, so that a
    // place beside an obstacle can still be found.
    if (passed && Moved(fit.y, first.y) != 0) {
        Vector3 last = first;
        for (int k = 0; k < kMaxRefits && passed; ++k) {
            // No whole unit of sideways movement since the last try means another would start from
            // nearly the same place. The loop stops, and the height check after it rejects the
            // fit.
            if (Moved(fit.x, last.x) < 1 && Moved(fit.z, last.z) < 1)
                break;
            // Drift is measured from the original floor point, not from the last try, so several
            // small pushes cannot add up to a large one. Truncation lets 12.9 through and stops
            // 13.0.
            if (Moved(fit.x, f.x) >= kMaxFitDrift || Moved(fit.z, f.z) >= kMaxFitDrift) {
                passed = false;
                break;
            }
            last = {fit.x, first.y, fit.z};
            fit = last;
            passed = PushSphereOutOfWorld(last, kFitRadius, &fit) != 2;
            if (Moved(fit.y, last.y) == 0)
                break;
        }
    }
    if (passed && Moved(fit.y, first.y) != 0)
        passed = false;
    Vector3 capsule = fit;
    if (passed)
        passed = PushCylinderOutOfWorld(fit, kFitRadius, kCapsuleUp, kCapsuleDown, &capsule) != 2;

    AIPoint found;
    if (passed) {
        found.FromWorld(capsule.x, capsule.y, capsule.z);
        found.y -= kCapsuleFloorDrop;
        // The clearance test tolerates more drift than a sub-square is wide, so the final position
        // is checked against this sub-square. The check also keeps the found height within the
        // cube, so the fit height stored below lies in 0 to 36 and fits a signed byte.
        passed = ContainsPoint(found, s);
    }
    if (passed) {
        AIPoint probe = found;
        probe.y += kDoorProbeRaise;
        EntityHandle door;
        passed = !AIPoint::FindDoorAround(probe, &door, AIPoint::kDoorChordRadius) &&
                 !AIPoint::FindDoorAround(probe, &door, AIPoint::kDoorChordRadiusSmall);
    }
    // Erasing the floor height is enough to make the sub-square unstandable, whatever its fit
    // height and usable bits hold.
    if (!passed) {
        mFloorHeight[s] = kNoFloor;
        return;
    }
    // The two floor terms cancel to give the height above the cube's bottom. With a traced floor
    // of 6 and a found floor one unit higher, this stores 7; the two differ, so IsStandable
    // refuses the place.
    mFitHeight[s] = int8_t(found.y - floor.y + floorHeight);
    SetUsable(s, true);
}

void Cube::BuildExposure()
{
    mExposure = AINibbleGrid();
    int reference = -1;
    for (int s : {kCentre, 0, 1, 2, 3, 4, 5, 6, 7}) {
        if (IsStandable(s)) {
            reference = s;
            break;
        }
    }
    if (reference < 0)
        return;
    AIPoint eye = SubSquarePoint(reference);
    eye.y += mFloorHeight[reference];
    for (int l = 0; l < AILevel::kCount; ++l) {
        for (int d = 0; d < 8; ++d) {
            const AIHeading heading(d, l);
            const int a = AIPoint::CoverRating(eye, heading, 1);
            const int b = AIPoint::CoverRating(eye, heading, 0);
            // The flag records which of the two ratings won. Equal ratings keep flag 0, and the
            // rating methods later count a set flag as one extra point.
            if (b > a)
                mExposure.Set(heading, b, 1);
            else
                mExposure.Set(heading, a, 0);
        }
    }
}

// ---- Transitions

void Cube::ComputeMoves(CubeCell& cell)
{
    // The first pass settles usability and the vertical steps for all nine sub-squares. The second
    // needs both complete, since a level step can end in another sub-square of this same cube.
    for (int s = 0; s < kSubSquares; ++s) {
        mUpMoves[s] = 0;
        mDownMoves[s] = 0;
        if (!IsStandable(s))
            continue;
        int above = -1;
        const Cube* over = cell.GetCube(cell.NextSubSquare(*this, s, AIHeading(AIDirection::kNone, AILevel::kUp), &above));
        // A lower floor height in the cube above means less than a full cube height between the
        // two floors. With 10 here and 4 above, the gap is 36 + 4 - 10 = 30, and this sub-square
        // is given up.
        if (over && over->IsStandable(above) && over->mFloorHeight[above] < mFloorHeight[s]) {
            SetUsable(s, false);
            continue;
        }
        const bool flagged = (mSurfaceFlags >> s) & 1;
        for (int d = 0; d < 8; ++d) {
            int t = -1;
            const Cube* up = cell.GetCube(cell.NextSubSquare(*this, s, AIHeading(d, AILevel::kUp), &t));
            // The rise is measured across the cube border: from height 30 to height 2 in the upper
            // cube is 2 + 36 - 30 = 8, which is allowed. A rise of exactly 11 is not. Two flagged
            // surfaces link whatever their heights, even if the upper one is not standable.
            if (up && ((up->IsStandable(t) && up->mFloorHeight[t] + kHeight - mFloorHeight[s] < kMaxStep) ||
                       (flagged && ((up->mSurfaceFlags >> t) & 1)))) {
                mUpMoves[s] = uint8_t(mUpMoves[s] | (1u << d));
                continue;
            }
            const Cube* down = cell.GetCube(cell.NextSubSquare(*this, s, AIHeading(d, AILevel::kDown), &t));
            // A step down is accepted only where the lower cube has recorded the opposite step up,
            // so the pair always agrees. The lower cube must therefore have had its ComputeMoves
            // first.
            if (down && down->IsStandable(t) && Bit(down->mUpMoves[t], Wrap8(d + 4)))
                mDownMoves[s] = uint8_t(mDownMoves[s] | (1u << d));
        }
    }
    for (int s = 0; s < kSubSquares; ++s) {
        mMoves[s] = 0;
        if (!IsStandable(s))
            continue;
        const int h = mFloorHeight[s], f = mFitHeight[s];
        const bool flagged = (mSurfaceFlags >> s) & 1;
        for (int d = 0; d < 8; ++d) {
            int t = -1;
            const Cube* next = cell.GetCube(cell.NextSubSquare(*this, s, AIHeading(d, AILevel::kLevel), &t));
            if (!next)
                continue;
            bool possible = Bit(mDownMoves[s], d) || Bit(mUpMoves[s], d);
            if (!possible && next->IsStandable(t) && next->HasFloor(t)) {
                const int h2 = next->mFloorHeight[t], f2 = next->mFitHeight[t];
                // Only the rise is limited: a floor at 20 may lead to one at 2, but a floor at 2
                // may not lead to one at 20 unless both surfaces are flagged.
                const bool low = (h2 <= h + kMaxStep && f2 <= f + kMaxStep) || (flagged && ((next->mSurfaceFlags >> t) & 1));
                possible = low && (h2 == f2 || f == h);
            }
            if (possible)
                mMoves[s] = uint8_t(mMoves[s] | (1u << d));
        }
        // A standable place with no way out is withdrawn, so cubes handled later no longer count
        // it as a destination.
        if (mMoves[s] == 0)
            SetUsable(s, false);
    }
}

void Cube::ComputeCrossings()
{
    for (int s = 0; s < 8; ++s) {
        mCrossings[s] = 0;
        for (int d = 0; d < 8; ++d)
            if (CrossSides(s, d))
                mCrossings[s] = uint8_t(mCrossings[s] | (1u << d));
    }
    // The centre is not a side to enter from, so its row stays empty and CanCross answers for it
    // by walking.
    mCrossings[kCentre] = 0;
}

bool Cube::CrossSides(int s, int d) const
{
    const bool up = AnyUpMove(d), down = AnyDownMove(d);
    // Vertical steps at either side relax the standable test on entries, because a stair can be
    // passable where no sub-square is standable. Exits are relaxed only by steps toward d itself.
    const bool stepsAtEntry = AnyUpMove(s) || AnyDownMove(s);
    const int entries[3] = {Wrap8(s - 1), s, Wrap8(s + 1)};
    const int exits[3] = {Wrap8(d - 1), d, Wrap8(d + 1)};
    // A straight side is three sub-squares wide, a corner one. Side 0 gives 7, 0 and 1; corner 3
    // gives just 3, which the pointer reaches by skipping the first entry.
    const int entryCount = s % 2 == 0 ? 3 : 1, exitCount = d % 2 == 0 ? 3 : 1;
    const int* entryList = s % 2 == 0 ? entries : entries + 1;
    const int* exitList = d % 2 == 0 ? exits : exits + 1;
    for (int i = 0; i < entryCount; ++i) {
        const int e = entryList[i];
        if (!IsStandable(e) && !up && !down && !stepsAtEntry)
            continue;
        for (int k = 0; k < exitCount; ++k) {
            const int x = exitList[k];
            if (!IsStandable(x) && !up && !down)
                continue;
            if (WalkSubSquares(e, x, d, up, down))
                return true;
        }
    }
    return false;
}

namespace {

// One inner walk: the state is the sub-square and the previous step. A state met again while it
// is being walked would repeat forever, so it answers no way; a state walked before answers as
// it did, which is what walking it again would give.
struct SubSquareWalk {
    const Cube& cube;
    int to, d;
    bool up, down;
    enum : int8_t { kUnknown, kWalking, kYes, kNo };
    int8_t state[Cube::kSubSquares][AIDirection::kCount] = {};

    bool Walk(int from, int previous)
    {
        int8_t& seen = state[from][previous];
        if (seen == kWalking || seen == kNo)
            return false;
        if (seen == kYes)
            return true;
        // Marked before the recursion, so a loop that returns to this state ends there. Each state
        // is stepped through at most once, which bounds the depth of the search.
        seen = kWalking;
        const bool result = Step(from, previous);
        seen = result ? kYes : kNo;
        return result;
    }

    bool Step(int from, int previous)
    {
        AIDirection t;
        if (from == to)
            t = AIDirection::kNone;
        else
            t.FromTable(from, to);
        if (from == to) {
            if (d == AIDirection::kNone || !cube.CanMove(to, d))
                return false;
            // The exit must match the kind of departure the cube offers toward d. If some
            // sub-square steps up that way, a target with only a level move is refused.
            if (Bit(cube.mUpMoves[to], d) != up)
                return false;
            return Bit(cube.mDownMoves[to], d) == down;
        }
        if (Bit(cube.mUpMoves[from], d))
            return up;
        if (Bit(cube.mDownMoves[from], d))
            return down;
        AIDirection back = t;
        back.Subtract(1);
        back.Opposite();
        if (previous == back)
            return false;
        // Tries the direct bearing and one eighth turn to either side, so the walk can go round a
        // blocked sub-square. Adding 8 keeps the argument positive without changing the direction.
        for (int turn = -1; turn <= 1; ++turn) {
            AIDirection c = t;
            c.Add(turn + 8);
            if (c == AIDirection::kNone)
                continue;
            int fx, fz;
            Cube::SubSquareStep(from, &fx, &fz);
            int16_t dx, dz;
            c.ToStep(&dx, &dz);
            const int target = Cube::SubSquareAt(fx + dx, fz + dz);
            if (target < 0)
                continue;
            const bool counts = cube.CanMove(from, c) || Bit(cube.mDownMoves[target], back) ||
                                Bit(cube.mUpMoves[target], back);
            if (counts && Walk(target, c))
                return true;
        }
        return false;
    }
};

} // namespace

bool Cube::WalkSubSquares(int from, int to, int d, bool up, bool down) const
{
    if (!ValidSubSquare(from) || !ValidSubSquare(to))
        return false;
    // A fresh walk for each call, because the remembered answers hold only for this target, side
    // and pair of flags.
    SubSquareWalk walk{*this, to, d, up, down};
    return walk.Walk(from, AIDirection::kNone);
}

bool Cube::CanCross(int s, int d, int x) const
{
    if (d < 0 || d >= 8)
        return false;
    if (s >= 0 && s < kCentre)
        return Bit(mCrossings[s], d);
    if (s != kCentre && s != kAnySubSquare)
        return false;
    // The stored mask is asked first since it is cheap; the walks from x follow only when it says
    // no. For a straight side the two neighbouring sub-squares are also accepted as exits.
    if (Bit(mCrossings[d], d))
        return true;
    const bool up = AnyUpMove(d), down = AnyDownMove(d);
    if (WalkSubSquares(x, d, d, up, down))
        return true;
    return d % 2 == 0 && (WalkSubSquares(x, Wrap8(d + 1), d, up, down) || WalkSubSquares(x, Wrap8(d - 1), d, up, down));
}

bool Cube::CanLeave(int d, int set) const
{
    if (d < 0 || d >= 8)
        return false;
    // The usable set affects only the level half. A vertical step anywhere in the cube is enough,
    // whatever the set holds.
    return AnyUpMove(d) || AnyDownMove(d) || CanLeaveOnLevel(d, set);
}

bool Cube::CanLeaveOnLevel(int d, int set) const
{
    if (d < 0 || d >= 8)
        return false;
    auto leaves = [&](int s) { return IsUsable(s, set) && Bit(mMoves[s], d); };
    if (d % 2 == 1)
        return leaves(d);
    return leaves(d) || leaves(Wrap8(d + 1)) || leaves(Wrap8(d - 1));
}

// ---- Ratings

int Cube::ExposureEntry(AIHeading heading, int* flag) const
{
    int f = 0;
    const int value = mExposure.Get(heading, &f);
    if (flag)
        *flag = f;
    return value;
}

double Cube::RateHeadings(AIHeading h1, AIHeading h2, int* flag) const
{
    int f1 = 0, f2 = 0, f3 = 0;
    const int a = ExposureEntry(h1, &f1);
    double b;
    if (h2.mDirection != h1.mDirection || h2.mLevel != h1.mLevel) {
        b = ExposureEntry(h2, &f2);
    } else {
        AIDirection right = h1.mDirection, left = h1.mDirection;
        right.Add(1);
        left.Subtract(1);
        // Dividing by 2.0 keeps the half. With a = 6, neighbours 3 and 4 and one flag set, b is
        // 3.5 and the result is (12 + 3.5 + 1) / 3 = 5.5.
        b = (ExposureEntry(AIHeading(right, h1.mLevel), &f2) + ExposureEntry(AIHeading(left, h1.mLevel), &f3)) / 2.0;
    }
    const int any = (f1 || f2 || f3) ? 1 : 0;
    if (flag)
        *flag = any;
    return (2.0 * a + b + any) / 3.0;
}

double Cube::RateDirection(AIHeading h1, AIHeading h2, int* flag) const
{
    int f = 0;
    const int a = ExposureEntry(h1, &f);
    const int b = ExposureEntry(h2, nullptr);
    if (flag)
        *flag = f;
    const double r = (2.0 * a + f + b) / 3.0;
    AIDirection right = h1.mDirection, left = h1.mDirection;
    right.Add(2);
    left.Subtract(2);
    int rf = 0, lf = 0;
    // Adding 8 for the flag makes an entry with value 0 and a set flag count as showing something.
    // Two steps of the eight directions put these sides at right angles to the heading.
    const int rightEntry = ExposureEntry(AIHeading(right, h1.mLevel), &rf) + 8 * rf;
    const int leftEntry = ExposureEntry(AIHeading(left, h1.mLevel), &lf) + 8 * lf;
    // The entry side is the opposite one, so this asks for a way across the whole cube. The early
    // return means the 2.0 is added once at most, even when both sides are cut off.
    if (rightEntry != 0 && !CanCross(left, right, kCentre))
        return r + 2.0;
    if (leftEntry != 0 && !CanCross(right, left, kCentre))
        return r + 2.0;
    return r;
}

double Cube::RateToward(const AIPoint& point) const
{
    AIHeading second;
    // If the second choice equals the first, RateHeadings uses the mean of the neighbouring
    // directions in its place.
    const AIHeading heading = AIHeading::FromPoints(SubSquarePoint(kCentre), point, &second);
    return RateHeadings(heading, second, nullptr);
}
