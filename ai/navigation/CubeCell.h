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

// The arguments the firing search passes on to the shot tests: with mode 0 AI_Entity::TestShot
// gets the shooter and s3 to s6, otherwise the character's sight gets the shooter, the target's
// cell, the mode, the target, s4 and s6. The search reads s4 and s5 itself.
struct AIShotArguments {
    GameEntity* mShooter = nullptr;
    int mMode = 0;
    GameEntity* mTarget = nullptr;
    int mS3 = 0;
    int mS4 = 0;
    int mS5 = 0;
    int mS6 = 0;
};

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
    // CubeOfPoint with the point's sub-square in that cube (Cube::DirectionTo) in *s, which is
    // left as it was when there is no cube.
    Cube* SubSquareOfPoint(const AIPoint& p, int* s) const;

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

    // Position searches (CellPositionSearch.cpp). Each walks rings of cubes (NextCandidateCube),
    // keeps the standable ones that pass its tests and inserts candidates into the caller's list,
    // which the caller has started; `avoid` (null for none) holds positions others already take:
    // a point fails the avoid test when one of them lies within the radius in clear sight.
    // The sight and shot tests are AI_Entity's, answered by AISightTests.

    // Cover from the threat t for a character at o, around the centre c and the cover
    // waypoints within `range`: nothing within 48 of t, farther than threatRange from t or range
    // from o; scored by the distance from o less the threat's, better for better cover, worse
    // near a doorway, by 1000 when the sight test disagrees with needSight or needHidden.
    void FindCoverPosition(AIPoint& o, const AIPoint& c, AIPoint& t, int threatRange, int range,
                           int needSight, int needHidden, AIPositionList& list, AIPositionList* avoid) const;
    // Points near q (within radius, never farther from q than p is) that see q, best near p;
    // sideA and sideB halve the score of points on their side of the line p-q. True when a
    // candidate was added.
    bool FindPosition(AIPoint& p, AIPoint& q, AIPositionList& list, int sideA, int sideB,
                      AIPositionList* avoid, int radius) const;
    // The stack beside a door: points around origin that cover p from the far side (q), with side
    // cover, each carrying the lean that its shot at p needs in its flag.
    void FindStackPosition(AIPoint& p, const AIPoint& q, const AIPoint& origin, AIPositionList& list) const;
    // Places for a following element around origin that keep clear of p and q (WithinClearance).
    void FindElementPosition(AIPoint& p, AIPoint& q, const AIPoint& origin, AIPositionList& list) const;
    // A firing position toward the target around p and the cover waypoints within radius, from
    // which the shot test (mode 0: AI_Entity::TestShot, else the character's sight) holds; 500
    // more for each of: avoided or too close, nearer the target than minRange, beyond radius,
    // a partial line only. True when a candidate was added.
    bool FindFiringPosition(AIPoint& p, AIPoint& target, const AIShotArguments& shot, AIPositionList& list,
                            int radius, int minRange, AIPositionList* avoid, int closeCheck) const;

    // The first sub-square point around centre to which p can walk straight, out of the way of a
    // move from a to b. False (out unchanged) when none.
    bool FindStepAsidePosition(const AIPoint& centre, AIPoint& p, AIPoint& a, AIPoint& b, AIPoint* out,
                               AIPositionList* avoid) const;
    // The pie corner: a stand point in sight of the corner along the direction from p to the
    // corner (turned back unless sameSide), the first beyond half p's distance from the corner or
    // else the last found; out stays the corner when none is.
    void FindPieCorner(const AIPoint& p, const AIPoint& corner, AIPoint* out, AIPositionList* avoid,
                       int sameSide) const;
    // The pie stage's position near p, in sight of p and covered toward q, nearest r on r's side
    // of the line p-q; r when none.
    void FindPiePosition(const AIPoint& p, const AIPoint& q, const AIPoint& r, AIPoint* out,
                         AIPositionList* avoid) const;

    // The cell's own list of door-watching positions (CubeCellPositions.cpp).
    // Refills the list around the entry point p: standing points that watch toward p, the
    // threats, the open doorways seen from q, the closed doors with spawn flag 128; q rated
    // "Threat" when nothing else is. Asked about the same point (|dy| < 18) again, the list stays.
    void FindDoorPosition(AIPoint& p, AIPoint& q);
    // Marks used the candidates from which p is seen (AIPositionList::MarkSeenFrom).
    void MarkSeenPositions(AIPoint& p, int flag);
    // p is not a candidate, or its candidate is used.
    bool IsPositionTaken(const AIPoint& p) const;
    // The n-th unused candidate (from 0): its point and rating; no point and 0.0 when none.
    void GetFreePosition(int n, AIPoint* out, double* rating) const;
    // Marks the candidate at p used; false when p is none or its candidate is used already.
    bool TakePosition(const AIPoint& p);
    // The side of the line from `from` toward `toward` that holds more than twice as many
    // candidates as the other: 1 positive, -1 negative, 0 neither.
    int8_t SideOfPositions(const AIPoint& from, const AIPoint& toward) const;
    // Marks reached each stop waypoint that a bound, live officer stands within twice its stop
    // radius of (height-weighted).
    void CheckStopNodesNearOfficers();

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
    // A link leads to a cell other than this one and `other` (another cell).
    bool HasOtherExit(int16_t other) const { return HasExits(other); }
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
    // 1 once a chemlight marks the cell; 0 when built.
    uint8_t mChemlightPlaced = 0;

private:
    // FindCubeCoords; *sub takes the point's sub-square in the cube found when the lookup measured
    // it there on the way, else -1.
    bool LocateCube(const AIPoint& p, int* gx, int* gy, int* gz, int* sub) const;
    // The minimum corner in AI units, kept by SetGrid.
    AIPoint GridOrigin() const { return mOrigin; }
    static AIPoint OriginOf(const float corner[3]);
    // The cell whose rooms hold the record's point, if it is this one.
    bool HoldsPoint(const AIPoint& p) const;
    bool AskCancel(const char* text, int a, int b) const;
    // The map's cell of a point; -1 for no point or without a map.
    int16_t MapCellOf(const AIPoint& p) const;
    // One pass of ValidateCover: 1 changed, 0 unchanged, -1 cancelled.
    int ValidateCoverPass();

    CubeCellMap* mMap = nullptr;
    AIPoint mOrigin;
};
