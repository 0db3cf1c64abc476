/*
 * Lays a box of cubes over a cell entity and the cells associated with it, then answers which cube
 * and sub-square a point belongs to. Build sizes the grid from the room bounds, creates the cubes,
 * links them, files the waypoints and threats lying in the rooms, takes out the spots no waypoint
 * reaches and counts what is left; a build from a stream skips the linking and the taking out.
 * LocateCube turns a point into grid coordinates for the cube lookups, the ring walks and the
 * search for a nearby standable spot. An index of -1 becomes a null cube in GetCube, so callers
 * can test a single pointer. The records stay in the map's arrays, and filing writes the cell
 * index into them.
 */
#include "ai/navigation/CubeCell.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ai/navigation/AINode.h"
#include "ai/navigation/CubeCellMap.h"
#include "ai/navigation/CubePathFinder.h"
#include "ai/navigation/CubeRingCursor.h"
#include "engine/FatalError.h"
#include "engine/MathUtils.h"
#include "entities/CellEntity.h"
#include "game/EntityServices.h"
#include "game/GameServices.h"

namespace {

// Start value for the minimum and maximum corners, meant to lie beyond any real room bound so that
// the first room replaces it.
constexpr float kNoCorner = 1e8f;
// A waypoint walked around by a ring search lies at least this far from the reference point
// (eight times 12, squared).
constexpr int64_t kMinWaypointRingDistSq = 9216;
constexpr int kWaypointRings = 2;
constexpr int kStandableRings = 3;

// The quotient is cut toward zero: -5 / 24 gives 0 and -24 / 24 gives -1. A point less than one
// cube below the minimum corner therefore still gets coordinate 0.
int64_t Floor24(int64_t a, int64_t b) { return a / b; }

int ClampToInt(int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Truncated square root of a squared distance, squared: the bound a later candidate must beat.
int64_t TruncatedSquare(int64_t sq)
{
    // A squared distance of 150 has the root 12.2, cut to 12, so the bound is 144. A later
    // candidate at 145 does not replace the earlier one, and neither does an equal one.
    const int64_t t = int64_t(std::sqrt(double(sq)));
    return t * t;
}

} // namespace

CubeCell::CubeCell() = default;

// The cell owns the cube array alone; the rooms, waypoints and threats are pointers to objects
// held elsewhere.
CubeCell::~CubeCell() { delete[] mCubes; }

// ---- Grid

AIPoint CubeCell::OriginOf(const float corner[3])
{
    return AIPoint(WorldToAIUnits(corner[0]), WorldToAIUnits(corner[1]), WorldToAIUnits(corner[2]));
}

// Works for points outside the grid too: the results may be negative or too large, so check them
// with InGrid before using them. A single-level cell ignores the height of the point.
void CubeCell::GridCoordsOf(const AIPoint& p, int* gx, int* gy, int* gz) const
{
    const AIPoint m = GridOrigin();
    *gx = ClampToInt(Floor24(int64_t(p.x) - m.x, kCubeWidth));
    *gz = ClampToInt(Floor24(int64_t(p.z) - m.z, kCubeWidth));
    *gy = mSizeY == 1 ? 0 : ClampToInt(Floor24(int64_t(p.y) - m.y, kCubeHeight));
}

AIPoint CubeCell::CubeCentre(int gx, int gy, int gz) const
{
    const AIPoint m = GridOrigin();
    return AIPoint(m.x + kCubeWidth * gx + kCubeWidth / 2, m.y + kCubeHeight * gy + kCubeHeight / 2,
                   m.z + kCubeWidth * gz + kCubeWidth / 2);
}

bool CubeCell::ContainsPoint(const AIPoint& p) const
{
    if (!p.IsValid())
        return false;
    const AIPoint m = GridOrigin();
    // The upper borders count as inside, although the grid ends just before them: with mSizeX 2, x
    // 48 units from the corner passes here but has grid coordinate 2, outside the grid. A true
    // result is no promise that the point has a cube.
    return m.x <= p.x && p.x <= int64_t(m.x) + kCubeWidth * mSizeX && m.y <= p.y &&
           p.y <= int64_t(m.y) + kCubeHeight * (mSizeY + 1) && m.z <= p.z &&
           p.z <= int64_t(m.z) + kCubeWidth * mSizeZ;
}

int32_t CubeCell::NeighbourCubeIndex(const Cube& cube, AIHeading heading) const
{
    int16_t dx = 0, dz = 0;
    heading.mDirection.ToStep(&dx, &dz);
    const int gx = cube.mGridX + dx, gy = cube.mGridY + heading.mLevel.ToDelta(), gz = cube.mGridZ + dz;
    return InGrid(gx, gy, gz) ? CubeIndexOf(gx, gy, gz) : -1;
}

// A sub-square has offsets -1 to 1 on x and z from the middle of its cube. Stepping past 1 enters
// the next cube on its near side: offset 1 plus step 1 gives 2, which becomes -1 with the cube
// coordinate one higher. The level of the heading changes gy alone.
int32_t CubeCell::NextSubSquare(const Cube& cube, int s, AIHeading heading, int* target) const
{
    if (s < 0 || s >= Cube::kSubSquares)
        return -1;
    int sx, sz;
    Cube::SubSquareStep(s, &sx, &sz);
    int16_t dx = 0, dz = 0;
    heading.mDirection.ToStep(&dx, &dz);
    int nx = sx + dx, nz = sz + dz, cx = 0, cz = 0;
    if (nx > 1) {
        nx -= 3;
        cx = 1;
    } else if (nx < -1) {
        nx += 3;
        cx = -1;
    }
    if (nz > 1) {
        nz -= 3;
        cz = 1;
    } else if (nz < -1) {
        nz += 3;
        cz = -1;
    }
    const int gx = cube.mGridX + cx, gy = cube.mGridY + heading.mLevel.ToDelta(), gz = cube.mGridZ + cz;
    if (!InGrid(gx, gy, gz))
        return -1;
    *target = Cube::SubSquareAt(nx, nz);
    return CubeIndexOf(gx, gy, gz);
}

// ---- Rooms

bool CubeCell::HasRoom(const GameEntity* entity) const
{
    if (!entity)
        return false;
    for (int i = 0; i < mRoomCount; ++i)
        if (mRooms[i] == entity)
            return true;
    return false;
}

bool CubeCell::RoomContainsPoint(const Vector3& world) const { return HasRoom(PointInCell(world)); }

// Membership goes by the rooms, not by the grid box: a point can lie within the box and still be
// in a cell entity that is not one of the rooms.
bool CubeCell::HoldsPoint(const AIPoint& p) const
{
    if (!p.IsValid())
        return false;
    Vector3 w;
    p.ToWorld(&w.x, &w.y, &w.z);
    return RoomContainsPoint(w);
}

// The first room is the first match in entity order, which may be an associated cell instead of
// the entity given to CountCubes.
const char* CubeCell::RoomName() const { return mRoomCount > 0 ? mRooms[0]->mBaseName.Get() : ""; }

// ---- Sizing and building

int32_t CubeCell::CountCubes(cell* entity)
{
    mRoomCount = 0;
    mMultiLevel = 0;
    mSizeX = mSizeY = mSizeZ = 0;
    mCubeCount = 0;
    const char* base = entity ? entity->mBaseName.Get() : "";
    EntityIterator rooms;
    while (GameEntity* e = rooms.NextOfClass("cell")) {
        if (mRoomCount == kMaxRooms)
            break;
        cell* room = AsCell(e);
        // With an empty base name only the entity itself matches; without that test, cells that
        // name no associated cell would be taken in as well.
        if (room && (room == entity || (*base && std::strcmp(room->mAssociatedCell.Get(), base) == 0)))
            mRooms[mRoomCount++] = room;
    }
    // The box starts inside out, so each room can only widen it.
    Vector3 lo{kNoCorner, kNoCorner, kNoCorner}, hi{-kNoCorner, -kNoCorner, -kNoCorner};
    for (int i = 0; i < mRoomCount; ++i) {
        const Vector3& a = mRooms[i]->mBoundBox1.Get();
        const Vector3& b = mRooms[i]->mBoundBox2.Get();
        lo.Set(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
        hi.Set(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
        // One room with level 1 makes the whole grid multi-level.
        if (mRooms[i]->mMultiLevels.Get() == 1)
            mMultiLevel = 1;
        // The sizes and the cube count were set to 0 above, so this leaves a cell without cubes,
        // though its rooms stay listed.
        if (mRooms[i]->mMultiLevels.Get() == 2)
            return 0;
    }
    mMinCorner[0] = lo.x;
    mMinCorner[1] = lo.y;
    mMinCorner[2] = lo.z;
    const AIPoint m = OriginOf(mMinCorner);
    const AIPoint far(WorldToAIUnits(hi.x), WorldToAIUnits(hi.y), WorldToAIUnits(hi.z));
    // The last, partly covered cube counts too: a width of 100 units gives 100 / 24 + 1 = 5 cubes.
    const int64_t sx = (int64_t(far.x) - m.x) / kCubeWidth + 1;
    const int64_t sz = (int64_t(far.z) - m.z) / kCubeWidth + 1;
    const int64_t sy = mMultiLevel ? (int64_t(far.y) - m.y) / kCubeHeight + 1 : 1;
    if (mRoomCount == 0 || sx < 1 || sy < 1 || sz < 1)
        return 0;
    // The three sizes are tested before the product, which keeps the product within 64 bits.
    if (sx > INT16_MAX || sy > INT16_MAX || sz > INT16_MAX || sx * sy * sz > kMaxCubes)
        FatalErrorf("Cell %s is too large for the navigation map: %lld x %lld x %lld cubes.", RoomName(),
                    static_cast<long long>(sx), static_cast<long long>(sy), static_cast<long long>(sz));
    const float corner[3] = {lo.x, lo.y, lo.z};
    SetGrid(corner, int(sx), int(sy), int(sz), mMultiLevel != 0);
    return mCubeCount;
}

bool CubeCell::AskCancel(const char* text, int a, int b) const { return CubeCellMap::AskCancelBuild(text, a, b); }

// Sets the sizes only. MakeCubes must follow before cubes are looked up, because mCubeCount
// already describes the new grid while mCubes is still the old array or null.
void CubeCell::SetGrid(const float minCorner[3], int sx, int sy, int sz, bool multiLevel)
{
    for (int i = 0; i < 3; ++i)
        mMinCorner[i] = minCorner[i];
    mOrigin = OriginOf(mMinCorner);
    mMultiLevel = multiLevel ? 1 : 0;
    mSizeX = int16_t(sx);
    mSizeY = int16_t(sy);
    mSizeZ = int16_t(sz);
    // The usable bounds start inside out, minimum at the size and maximum at 0, so that
    // CountUsable can narrow them to the cubes it finds.
    mUsableMinX = mSizeX;
    mUsableMinY = mSizeY;
    mUsableMinZ = mSizeZ;
    mUsableMaxX = mUsableMaxY = mUsableMaxZ = 0;
    mCubeCount = int32_t(sx) * sy * sz;
}

// Replaces any earlier array, so cube pointers taken before the call become invalid. After a
// cancel the array exists, but the cubes from the current one on have not been initialised.
bool CubeCell::MakeCubes(int index, Stream* stream)
{
    delete[] mCubes;
    mCubes = mCubeCount > 0 ? new Cube[size_t(mCubeCount)] : nullptr;
    const int32_t layer = int32_t(mSizeZ) * mSizeX;
    for (int32_t k = 0; k < mCubeCount; ++k) {
        if (!stream && !AskCancel("Cube Initialization - %d of %d", k, mCubeCount))
            return false;
        // Reverses CubeIndexOf. With mSizeX 4 and mSizeZ 3 a layer has 12 cubes, so k = 17 gives
        // gy 1, gz (17 - 12) / 4 = 1 and gx 1, and (1 * 3 + 1) * 4 + 1 is 17 again.
        const int gx = k % mSizeX, gy = k / layer, gz = (k - gy * layer) / mSizeX;
        mCubes[k].Init(index, CubeCentre(gx, gy, gz), gx, gy, gz, *this, stream);
    }
    return true;
}

bool CubeCell::Build(cell* entity, int index, Stream* stream)
{
    mCellIndex = int16_t(index);
    if (index >= kMaxCells)
        FatalErrorf("Too many cells in this map.  Max is %d", kMaxCells);
    // The grid must be sized first, since the stream is read for exactly mCubeCount cubes.
    CountCubes(entity);
    if (!MakeCubes(index, stream))
        return false;
    if (!stream) {
        if (!AskCancel("Movement Transitions", 0, 0))
            return false;
        LinkCubes();
    }
    // Comes after the cubes exist, because each waypoint is checked against them, and before
    // ValidateCover, which searches from the filed waypoints.
    CollectWaypoints(index);
    if (!stream && !ValidateCover())
        return false;
    // Counted last, as ValidateCover may have made sub-squares unusable.
    CountUsable();
    if (mMap && mMap->mBuilt && mUsableCount == 0)
        FatalErrorf("Cell %s has no usable cubes.  Place a waypoint in cell or mark as unoccupiable.", RoomName());
    return true;
}

void CubeCell::LinkCubes()
{
    for (int32_t k = 0; k < mCubeCount; ++k) {
        mCubes[k].ComputeMoves(*this);
        mCubes[k].ComputeCrossings();
    }
}

// A cube counts once, however many of its sub-squares are usable. The count starts afresh but the
// bounds do not: they widen from the values SetGrid left.
void CubeCell::CountUsable()
{
    mUsableCount = 0;
    for (int32_t k = 0; k < mCubeCount; ++k) {
        const Cube& c = mCubes[k];
        if (!c.IsUsable(Cube::kAnySubSquare, Cube::kQuerySet))
            continue;
        ++mUsableCount;
        mUsableMinX = std::min(mUsableMinX, c.mGridX);
        mUsableMinY = std::min(mUsableMinY, c.mGridY);
        mUsableMinZ = std::min(mUsableMinZ, c.mGridZ);
        mUsableMaxX = std::max(mUsableMaxX, c.mGridX);
        mUsableMaxY = std::max(mUsableMaxY, c.mGridY);
        mUsableMaxZ = std::max(mUsableMaxZ, c.mGridZ);
    }
}

// Writes neither sizes nor a count. The order has to match the one in which MakeCubes reads, and
// the reader must size the same grid from the entities.
void CubeCell::WriteCubes(Stream* stream) const
{
    for (int32_t k = 0; k < mCubeCount; ++k)
        mCubes[k].Write(stream);
}

// Records beyond the capacity are left unfiled without an error.
void CubeCell::CollectWaypoints(int index)
{
    mWaypointCount = 0;
    mThreatCount = 0;
    if (!mMap)
        return;
    for (int i = 0; i < mMap->mWaypointRecordCount && mWaypointCount < kMaxWaypoints; ++i) {
        AIWaypoint& w = mMap->mWaypointRecords[i];
        if (!HoldsPoint(w.mPoint))
            continue;
        // A record may belong to one cell only, so its mCell has to be -1 when filing starts;
        // filing the same records a second time without resetting them ends here too.
        if (w.mCell != -1) {
            const CubeCell* other = mMap->GetCell(w.mCell);
            FatalErrorf("Waypoint contained in both cell %s and cell %s.", other ? other->RoomName() : "", RoomName());
        }
        w.mCell = int16_t(index);
        // The slot is the waypoint's index in mWaypoints.
        w.mSlot = mWaypointCount;
        mWaypoints[mWaypointCount++] = &w;
        const Cube* cube = CubeOfPoint(w.mPoint);
        AIPoint at = w.mPoint;
        const bool standable = cube && cube->IsStandable(cube->DirectionTo(at));
        // The search has a side effect: it moves the record's own point to the standable spot it
        // finds. A waypoint already on a standable sub-square keeps its point.
        if (!standable && !FindNearestUsableCube(w.mPoint))
            FatalErrorf("Waypoint at %d, %d, %d not in a valid location.", int(w.mPoint.x * 1.5),
                        int(w.mPoint.y * 1.5), int(w.mPoint.z * 1.5));
    }
    // Threats are filed by the same room test, but their points are neither checked for standing
    // room nor moved.
    for (int i = 0; i < mMap->mThreatRecordCount && mThreatCount < kMaxThreats; ++i) {
        AIThreat& t = mMap->mThreatRecords[i];
        if (!HoldsPoint(t.mPoint))
            continue;
        if (t.mCell != -1) {
            const CubeCell* other = mMap->GetCell(t.mCell);
            FatalErrorf("Waypoint contained in both cell %s and cell %s.", other ? other->RoomName() : "", RoomName());
        }
        t.mCell = int16_t(index);
        mThreats[mThreatCount++] = &t;
    }
}

// A sub-square is kept as soon as one waypoint has a path to it. In a cell without waypoints
// nothing is reached, so every standable sub-square is made unusable. A cancel leaves the marks
// made so far in place.
int CubeCell::ValidateCoverPass()
{
    bool changed = false;
    CubePathFinder finder(this);
    for (int32_t k = 0; k < mCubeCount; ++k) {
        for (int s = 0; s < Cube::kSubSquares; ++s) {
            if (!mCubes[k].IsStandable(s))
                continue;
            const AIPoint stand = mCubes[k].SubSquarePoint(s);
            bool reached = false;
            for (int j = 0; j < mWaypointCount && !reached; ++j) {
                if (!AskCancel("Cover Validation - Cube %d of %d - Node %d of %d", k, mCubeCount))
                    return -1;
                reached = finder.Find(this, mWaypoints[j]->mPoint, stand, AIPoint(), AIPoint(), nullptr, 0, 0, true) ==
                          CubePathFinder::kFound;
            }
            if (!reached) {
                mCubes[k].SetUsable(s, false);
                changed = true;
            }
        }
    }
    return changed ? 1 : 0;
}

bool CubeCell::ValidateCover()
{
    for (;;) {
        const int pass = ValidateCoverPass();
        if (pass < 0)
            return false;
        if (pass == 0)
            return true;
        // The links were computed while the sub-squares just taken out were still usable, so they
        // are rebuilt before the next pass searches again.
        LinkCubes();
    }
}

// ---- Point lookups

bool CubeCell::FindCubeCoords(const AIPoint& p, int* gx, int* gy, int* gz) const
{
    int sub = -1;
    return LocateCube(p, gx, gy, gz, &sub);
}

// The coordinates are written even when the result is false; the ring walks rely on this to start
// around a point outside the grid.
bool CubeCell::LocateCube(const AIPoint& p, int* gx, int* gy, int* gz, int* sub) const
{
    *sub = -1;
    GridCoordsOf(p, gx, gy, gz);
    if (!p.IsValid() || mCubeCount == 0)
        return false;
    if (!InGrid(*gx, *gy, *gz)) {
        // A point above the top level is assigned to the top cube of its column. One below the
        // grid, or outside it on x or z, has no cube.
        if (*gy < mSizeY || !InGrid(*gx, mSizeY - 1, *gz))
            return false;
        *gy = mSizeY - 1;
    }
    // Level 0 has nothing below it to fall to, so the sub-square need not be measured and *sub
    // stays -1.
    if (*gy == 0)
        return true;
    const Cube& cube = mCubes[CubeIndexOf(*gx, *gy, *gz)];
    AIPoint at = p;
    const int s = cube.DirectionTo(at);
    *sub = s;
    if (cube.HasFloor(s))
        return true;
    // No floor here, so see whether the point belongs one level down. Take a point 80 units above
    // the grid's base, on level 2: a lower floor height of 20 gives 60, level 1, and the lower
    // cube is taken; a height of 5 gives 75, still level 2, and the point stays.
    const Cube& lower = mCubes[CubeIndexOf(*gx, *gy - 1, *gz)];
    AIPoint lowered = p;
    lowered.y -= lower.mFloorHeight[s];
    int lx, ly, lz;
    GridCoordsOf(lowered, &lx, &ly, &lz);
    if (lx == *gx && ly == *gy - 1 && lz == *gz) {
        *gy -= 1;
        *sub = -1;
    }
    return true;
}

int32_t CubeCell::CubeIndexOfPoint(const AIPoint& p) const
{
    int gx, gy, gz;
    return FindCubeCoords(p, &gx, &gy, &gz) ? CubeIndexOf(gx, gy, gz) : -1;
}

Cube* CubeCell::CubeOfPoint(const AIPoint& p) const { return GetCube(CubeIndexOfPoint(p)); }

Cube* CubeCell::SubSquareOfPoint(const AIPoint& p, int* s) const
{
    int gx, gy, gz, sub;
    Cube* cube = LocateCube(p, &gx, &gy, &gz, &sub) ? GetCube(CubeIndexOf(gx, gy, gz)) : nullptr;
    if (cube != nullptr) {
        AIPoint at = p;
        *s = sub >= 0 ? sub : cube->DirectionTo(at);
    }
    return cube;
}

// Tries the point's own sub-square, then the nearest of the eight around it, then the same
// sub-square one level down, where the round starts over. On false the point may already have been
// moved to a lower level, so callers that need the original must keep a copy.
bool CubeCell::FindNearestUsableCube(AIPoint& p) const
{
    // Each round goes one level down; a damaged floor height cannot send it round for ever.
    for (int round = 0; round <= mSizeY; ++round) {
        int s = 0;
        const Cube* cube = SubSquareOfPoint(p, &s);
        if (!cube)
            return false;
        if (cube->IsStandable(s)) {
            p.Assign(cube->SubSquarePoint(s));
            return true;
        }
        bool found = false;
        AIPoint best;
        int64_t bestSq = 0;
        for (int d = 0; d < 8; ++d) {
            int t = -1;
            // Outside the grid the index is -1 and the cube null, so the unset t is not used.
            const Cube* next = GetCube(NextSubSquare(*cube, s, AIHeading(d, AILevel::kLevel), &t));
            if (!next || !next->IsStandable(t))
                continue;
            const AIPoint q = next->SubSquarePoint(t);
            const int64_t sq = AIHorizontalDistanceSq(p, q);
            if (!found || sq < TruncatedSquare(bestSq)) {
                found = true;
                best = q;
                bestSq = sq;
            }
        }
        if (found) {
            p.Assign(best);
            return true;
        }
        if (cube->mGridY == 0)
            return false;
        const Cube* lower = GetCube(CubeIndexOf(cube->mGridX, cube->mGridY - 1, cube->mGridZ));
        const AIPoint q = lower->SubSquarePoint(s);
        // The lower stand point is where the point already is, so another round would make no
        // progress.
        if (q.IsSameLoose(p))
            return false;
        p.Assign(q);
    }
    return false;
}

// Looks at the cube given by the plain grid coordinates, without the step down through a missing
// floor that LocateCube makes. The point is changed in place.
bool CubeCell::SnapToStandable(AIPoint& p) const
{
    int gx, gy, gz;
    GridCoordsOf(p, &gx, &gy, &gz);
    if (!p.IsValid() || mCubeCount == 0)
        return false;
    if (!InGrid(gx, gy, gz)) {
        // Here a point above or below the grid is tried on level 0, whereas LocateCube takes the
        // top level for a point above.
        gy = 0;
        if (!InGrid(gx, gy, gz))
            return false;
    }
    const Cube& cube = mCubes[CubeIndexOf(gx, gy, gz)];
    AIPoint at = p;
    const int s = cube.DirectionTo(at);
    if (cube.IsStandable(s)) {
        p.Assign(cube.SubSquarePoint(s));
        return true;
    }
    return FindNearestUsableCube(p);
}

// ---- Ring walks

Cube* CubeCell::NextCandidateCube(CubeRingCursor& c, int radius) const
{
    if (c.mWaypoint >= mWaypointCount)
        return nullptr;
    do {
        if (!c.mAroundWaypoints && c.mWaypoint >= 0)
            return nullptr;
        // Rings are started once per waypoint; without the mLastWaypoint test each call would
        // begin the same walk again.
        if (c.mWaypoint >= 0 && c.mWaypoint != c.mLastWaypoint) {
            AIWaypoint* w = mWaypoints[c.mWaypoint];
            const int64_t sq = AIDistanceSq(c.mReference, w->mPoint);
            // The distance is left in the shared waypoint record, capped to 32 bits, even if the
            // waypoint is then skipped and although this method is const.
            if (c.mReference.IsValid() && w->mPoint.IsValid())
                w->mPoint.mDistSq = int32_t(std::min<int64_t>(sq, INT32_MAX));
            int gx, gy, gz;
            FindCubeCoords(w->mPoint, &gx, &gy, &gz);
            c.Start(gx, gy, gz, kWaypointRings);
            c.mLastWaypoint = c.mWaypoint;
            // Skips waypoints without cover, farther than the radius, or less than 96 units (96
            // squared is 9216) from the reference point. A waypoint exactly at the radius is
            // walked.
            if (!w->mCover || sq > int64_t(radius) * radius || sq < kMinWaypointRingDistSq) {
                ++c.mWaypoint;
                // In a do-while loop this jumps to the condition below, which ends the walk after
                // the last waypoint.
                continue;
            }
        }
        int gx, gy, gz;
        // The rings may reach past the grid; such coordinates are passed over, not treated as the
        // end.
        while (c.Advance(mMultiLevel != 0, mUsableMinY, mUsableMaxY, &gx, &gy, &gz))
            if (InGrid(gx, gy, gz))
                return &mCubes[CubeIndexOf(gx, gy, gz)];
        ++c.mWaypoint;
    } while (c.mWaypoint < mWaypointCount);
    return nullptr;
}

bool CubeCell::FindNearestStandable(AIPoint& p) const
{
    int gx, gy, gz;
    // The result is ignored on purpose of use: for a point outside the grid the rings start at the
    // outside coordinates and can still reach cubes within it.
    FindCubeCoords(p, &gx, &gy, &gz);
    CubeRingCursor cursor(gx, gy, gz, kStandableRings, 0, p);
    bool found = false;
    AIPoint best;
    int64_t bestSq = 0;
    int bestRing = 0;
    while (const Cube* cube = NextCandidateCube(cursor, 0)) {
        // The ring in which the first standable spot turns up is finished, then the search stops:
        // a find in ring 1 is compared with the rest of ring 1, and the first cube of ring 2 ends
        // the loop. A nearer spot in a later ring is not considered.
        if (found && cursor.mRing > bestRing)
            break;
        for (int s = 0; s < Cube::kSubSquares; ++s) {
            if (!cube->IsStandable(s))
                continue;
            const AIPoint q = cube->SubSquarePoint(s);
            const int64_t sq = AIDistanceSq(p, q);
            if (!found || sq < TruncatedSquare(bestSq)) {
                found = true;
                best = q;
                bestSq = sq;
                bestRing = cursor.mRing;
            }
        }
    }
    if (found)
        p.Assign(best);
    return found;
}
