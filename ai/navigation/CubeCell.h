#pragma once

#include <cstdint>

#include "ai/navigation/AIDirection.h"
#include "ai/navigation/AIPoint.h"
#include "ai/navigation/AIPositionList.h"
#include "ai/navigation/Cube.h"
#include "engine/Vector3.h"

class CubeCellMap;
class GameEntity;
class Stream;
class cell;
struct AIThreat;
struct AIWaypoint;
struct CubeRingCursor;

// The navigation model of one room: a box of cubes laid over the bounds of a `cell` entity and
// the cell entities associated with it, and the waypoint and threat records inside them. Grid
// coordinates run x fastest, then z, then the level y; a cube is 24 x 36 x 24 AI units. Every
// lookup checks a cube index against the grid before it uses the cube: a point outside has no
// cube.
class CubeCell {
public:
    static constexpr int kMaxRooms = 5;
    static constexpr int kMaxWaypoints = 100;
    static constexpr int kMaxThreats = 100;
    static constexpr int kMaxCells = 100;
    // The most cubes one cell may hold.
    static constexpr int32_t kMaxCubes = 1 << 24;
    static constexpr int kCubeWidth = 24;
    static constexpr int kCubeHeight = 36;
    static constexpr int kPositionCapacity = 100;

    CubeCell();
    ~CubeCell();
    CubeCell(const CubeCell&) = delete;
    CubeCell& operator=(const CubeCell&) = delete;

    // The map whose records, build flag and cancellation check the cell uses; set by the map
    // before CountCubes.
    void SetMap(CubeCellMap* map) { mMap = map; }

    // Collects the rooms (the entity and up to four cells naming its base name as their
    // "associatedcell") and sizes the grid over their bounds; 0 cubes when a room has
    // "MultiLevels" 2. A grid whose size passes i16 or whose cube count passes kMaxCubes is a
    // fatal error naming the room. Returns mCubeCount.
    int32_t CountCubes(cell* entity);
    // Reads the cubes' records from the stream in cube order, or without one measures them and
    // links them; then files the records of the map that lie in the rooms. False only when the
    // user cancels a build; the data errors are fatal.
    bool Build(cell* entity, int index, Stream* stream);
    // Every cube's 72-byte record in index order.
    void WriteCubes(Stream* stream) const;

    // The grid over the world corner (x fastest, then z, then the level); no cubes yet.
    void SetGrid(const float minCorner[3], int sx, int sy, int sz, bool multiLevel);
    // Allocates and places the grid's cubes; each reads its record from the stream or, without
    // one, is measured (with the cancellation check before each; false on cancel).
    bool MakeCubes(int index, Stream* stream);
    // Moves, then crossings, of every cube in index order.
    void LinkCubes();
    // The usable count and bounds over the query set.
    void CountUsable();

    // Files the map's waypoint and threat records that lie in the rooms (at most 100 each).
    void CollectWaypoints(int index);
    // Makes every standable sub-square that no waypoint of the cell reaches unusable, relinking
    // the cubes and checking again until nothing changes. False when the user cancels.
    bool ValidateCover();

    // Grid coordinates of a point (truncated quotients; gy 0 in a single-level cell).
    void GridCoordsOf(const AIPoint& p, int* gx, int* gy, int* gz) const;
    // The index of grid coordinates (negative results taken as 0, as the lookups of the world
    // have it); InGrid tells whether they name a cube.
    int32_t CubeIndexOf(int gx, int gy, int gz) const
    {
        const int64_t index = (int64_t(gy) * mSizeZ + gz) * mSizeX + gx;
        return index < 0 ? 0 : index > INT32_MAX ? INT32_MAX : int32_t(index);
    }
    bool InGrid(int gx, int gy, int gz) const
    {
        return gx >= 0 && gy >= 0 && gz >= 0 && gx < mSizeX && gy < mSizeY && gz < mSizeZ;
    }
    AIPoint CubeCentre(int gx, int gy, int gz) const;
    // The cube of an index, null outside 0..mCubeCount - 1.
    Cube* GetCube(int32_t index) const
    {
        return mCubes && index >= 0 && index < mCubeCount ? &mCubes[index] : nullptr;
    }
    // The box of the grid, one level higher than the top level; false for an invalid point.
    bool ContainsPoint(const AIPoint& p) const;
    // The cube at the heading's step and level from the cube; -1 outside the grid.
    int32_t NeighbourCubeIndex(const Cube& cube, AIHeading heading) const;
    // The sub-square one step along the heading from sub-square s, in this cube or the
    // neighbour on that side; -1 (and *target untouched) outside the grid.
    int32_t NextSubSquare(const Cube& cube, int s, AIHeading heading, int* target) const;

    // The cube holding a point (above the top level: the top level; over a hole: the cube below
    // when the floor there is exactly one level lower). False when the coordinates lie outside
    // the grid, the coordinates then being those found.
    bool FindCubeCoords(const AIPoint& p, int* gx, int* gy, int* gz) const;
    // The cube index of FindCubeCoords; -1 when the point has no cube.
    int32_t CubeIndexOfPoint(const AIPoint& p) const;
    // The point's cube, null when it has none.
    Cube* CubeOfPoint(const AIPoint& p) const;

    // Moves the point onto a standable stand point nearby (its own sub-square, a neighbour on the
    // level, or the same sub-square of a lower cube); false when none is found.
    bool FindNearestUsableCube(AIPoint& p) const;
    // The point's sub-square's stand point when standable, else FindNearestUsableCube; outside
    // the grid level 0 is taken when x and z lie inside.
    bool SnapToStandable(AIPoint& p) const;

    // The next cube of a ring walk; null at its end. `radius` bounds the waypoints walked around.
    Cube* NextCandidateCube(CubeRingCursor& cursor, int radius) const;
    // The nearest standable stand point within three rings of the point's cube; the point is
    // moved there. False (the point unchanged) when none is found.
    bool FindNearestStandable(AIPoint& p) const;

    // Walks (CubeCellWalks.cpp). The cube one step from cube c toward d, a level up or down where
    // some sub-square of c steps that way; -1 outside the grid or when c cannot be left toward d.
    int32_t NextCube(int32_t c, AIDirection d) const;
    // A walk along the line from a to b sub-square by sub-square, each step one of the moves, at
    // most one step up or down, ending in b's sub-square, which must be standable, within the
    // line's length + 12. False when either point lies outside the cell.
    bool CanWalkStraight(const AIPoint& a, const AIPoint& b) const;
    // One step from p's sub-square toward d (always for 8): q takes the stand point reached.
    bool CanStep(const AIPoint& p, AIDirection d, AIPoint* q) const;
    // The same cube and sub-square; false when either has no cube.
    bool SameSubSquare(const AIPoint& a, const AIPoint& b) const;
    // One or two corner stand points around which a blocked leg from a to b can be walked (c1
    // then c2, the same point for one corner); false when none is found.
    bool FindCorner(const AIPoint& a, const AIPoint& b, AIPoint* c1, AIPoint* c2) const;

    // The entity is one of the rooms.
    bool HasRoom(const GameEntity* entity) const;
    // The server's cell entity holding the world point is one of the rooms.
    bool RoomContainsPoint(const Vector3& world) const;

    // The base name of the first room ("" without rooms).
    const char* RoomName() const;

    // Waypoint and room queries (CubeCellQueries.cpp).
    // The waypoint nearest the point, height-weighted and below "MaxWaypointUseRange", from which
    // the point is in clear sight of the world; null when none.
    AIWaypoint* NearestVisibleWaypoint(const AIPoint& p) const;
    // A waypoint with a link into another cell lies within twice "CharacterClearance"
    // (height-weighted) of the point.
    bool IsNearDoorwayWaypoint(const AIPoint& p) const;
    // The first waypoint 145 to 5184 (squared, plain) from the point whose first or second link
    // into another cell lies in `cellIndex`, in clear sight from the point; *out is its point or
    // no point.
    void FindDoorwayWaypoint(const AIPoint& p, int16_t cellIndex, AIPoint* out) const;
    // Some waypoint's link leads to a waypoint of the cell.
    bool IsLinkedTo(int16_t cellIndex) const;
    // The point of the first escape waypoint; false (out untouched) when none.
    bool FirstEscapeWaypoint(AIPoint* out) const;
    // The waypoint with a link into another cell nearest the point (height-weighted; the point's
    // distance slot takes each squared distance): its first such link's point and cell. False
    // when no waypoint has one.
    bool FindExit(AIPoint& p, AIPoint* out, int16_t* outCell) const;
    // A link leads to a cell other than this one and `a`: the first one answers when `a` is
    // another cell, the second when `a` is this cell.
    bool HasExits(int16_t a) const;
    // Sets every room's cleared flag.
    void FlagRooms();
    // Clears every room's cleared flag, empties the candidate positions around the first
    // waypoint's point (no point without waypoints) and clears every waypoint's reached mark.
    void ResetRooms();
    // The cell's header and, level by level up to the highest usable one, its cubes row by row
    // to the AI debug log: mode 0 each cube's standable floor heights, mode 1 its exposure.
    void Dump(int mode) const;

    Cube* mCubes = nullptr;
    int16_t mSizeX = 0;
    int16_t mSizeY = 0;
    int16_t mSizeZ = 0;
    int16_t mUsableMinX = 0;
    int16_t mUsableMinY = 0;
    int16_t mUsableMinZ = 0;
    int16_t mUsableMaxX = 0;
    int16_t mUsableMaxY = 0;
    int16_t mUsableMaxZ = 0;
    int32_t mCubeCount = 0;
    int32_t mUsableCount = 0;
    float mMinCorner[3] = {};
    int16_t mCellIndex = -1;
    cell* mRooms[kMaxRooms] = {};
    uint8_t mRoomCount = 0;
    uint8_t mMultiLevel = 0;
    AIWaypoint* mWaypoints[kMaxWaypoints] = {};
    uint8_t mWaypointCount = 0;
    AIThreat* mThreats[kMaxThreats] = {};
    uint8_t mThreatCount = 0;
    // The cell's candidate positions; its anchor starts as no point.
    AIPositionList mPositions{kPositionCapacity};

private:
    // The minimum corner in AI units, kept by SetGrid.
    AIPoint GridOrigin() const { return mOrigin; }
    static AIPoint OriginOf(const float corner[3]);
    // The cell whose rooms hold the record's point, if it is this one.
    bool HoldsPoint(const AIPoint& p) const;
    bool AskCancel(const char* text, int a, int b) const;
    // One pass of ValidateCover: 1 changed, 0 unchanged, -1 cancelled.
    int ValidateCoverPass();

    CubeCellMap* mMap = nullptr;
    AIPoint mOrigin;
};
