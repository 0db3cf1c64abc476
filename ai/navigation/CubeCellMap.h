#pragma once

#include <cstdint>

#include "ai/navigation/AIPoint.h"
#include "ai/navigation/AIPositionList.h"
#include "engine/Vector3.h"

class CubeCell;
struct AIShotArguments;
class GameEntity;
class cell;
struct AIThreat;
struct AIWaypoint;

// The AI's navigation map of one mission: one CubeCell per kept `cell` entity (bounds set,
// "MultiLevels" not 2, no "associatedcell"), in entity order, measured once and kept in the
// scene's ".ccm" file: every cube's 72-byte record, then the end marker.
class CubeCellMap {
public:
    static constexpr uint32_t kEndMarker = 0x3925348F;
    static constexpr uint8_t kEscapeKey = 0x1B;

    CubeCellMap() = default;
    ~CubeCellMap();
    CubeCellMap(const CubeCellMap&) = delete;
    CubeCellMap& operator=(const CubeCellMap&) = delete;

    // The records the cells file (owned by the director; they must outlive the map's builds).
    void SetNodes(AIWaypoint* waypoints, int16_t waypointCount, AIThreat* threats, int16_t threatCount);

    // Reads "<scene>.ccm" when it matches the kept cells' cube count, else (no file) opens every
    // door, measures the cells, writes the file beside the scene and returns the doors to their
    // initial state. False when the file is out of sync (a message box says so), a build is
    // cancelled or the file cannot be written.
    bool Init(const char* scene);

    // The cancellation check of a build: takes the first waiting key-down message; Escape asks
    // "Cancel .ccm file creation?" and a yes answers false. Any other key is dropped; true
    // otherwise. The arguments are the checkpoint's progress text and numbers, not shown.
    static bool AskCancelBuild(const char* text, int a, int b);

    // The cell holding the world point: the server's cell entity there must be a room of a cell
    // with waypoints; -1 otherwise.
    int16_t FindCellIndex(const Vector3& world) const;
    // The first cell whose rooms include the entity; -1 when none.
    int16_t FindCellOfRoom(const GameEntity* entity) const;
    // The cell of the AI point (-1 when none) and the cube index in it (-1 without a cell or when
    // the point has no cube there).
    void GetCellAndCube(const AIPoint& p, int16_t* cellIndex, int32_t* cubeIndex) const;
    // The cell of an index; null outside the map.
    CubeCell* GetCell(int index) const;
    // The cell of an AI point (FindCellIndex of its world point); -1 for no point.
    int16_t CellOfPoint(const AIPoint& p) const;

    // Moves q onto a standable stand point of its cell. False when p has no cell (traced once per
    // point), when q has none (q becomes p) or when no stand point is found.
    bool FindCube(const AIPoint& p, AIPoint& q) const;
    // The cleared flag of the cell's first room; false outside the map.
    bool IsRoomCleared(int16_t cellIndex) const;
    // The point has a cell and lies near one of its doorway waypoints.
    bool IsNearDoorwayWaypoint(const AIPoint& p) const;
    // Both points (cells) need cells: the same one sets *same and answers true, else whether a
    // waypoint link of the first leads into the second.
    bool ArePointsLinked(const AIPoint& p, const AIPoint& q, uint8_t* same) const;
    bool AreCellsLinked(int16_t a, int16_t b, uint8_t* same) const;
    // A random waypoint of a random cell that no candidate of `avoid` sees within
    // "CharacterProximity"; no point (a static one) when there is none. The reference stays
    // valid while the map lives.
    const AIPoint& PickRandomWaypoint(AIPositionList& avoid) const;
    // Position queries (CubeCellMapPositions.cpp): each finds the cells of its points and hands the
    // work to the cells' searches, often also in the cells that the waypoints of the first cell
    // link to (those filtered by their cleared state). To start a list is to anchor it at a point
    // and empty it. A point without a cell answers none, false or an unchanged output.

    // Starts the list at p; cover against q in p's cell and around each linked waypoint nearer to
    // p than to q (within range of p and threatRange of q), skipping q's cell with notTargetCell.
    void FindCoverPosition(AIPoint& p, AIPoint& q, int threatRange, int range, int needSight, int needHidden,
                           AIPositionList& list, AIPositionList* avoid, int cleared, int notTargetCell) const;
    // Starts the list at p; CubeCell::FindPosition in q's cell. False when nothing was added.
    bool FindPosition(AIPoint& p, AIPoint& q, AIPositionList& list, int sideA, int sideB, AIPositionList* avoid,
                      int radius) const;
    // Starts the list at q; the stack in p's cell and from the cleared cells linked within 96.
    // Nothing unless p and q lie in two different cells.
    void FindStackPosition(AIPoint& p, AIPoint& q, AIPositionList& list) const;
    // Starts the list at p; element places in p's cell and from the cleared cells linked within
    // "MaxFollowRange" less "CharacterProximity".
    void FindElementPosition(AIPoint& p, AIPoint& q, AIPositionList& list) const;
    // A step aside in p's cell, else from the linked cells within 96 whose cleared state is
    // `cleared`, the first that answers.
    bool FindStepAsidePosition(AIPoint& p, AIPoint& a, AIPoint& b, AIPoint* out, int cleared,
                               AIPositionList* avoid) const;
    void FindPieCorner(const AIPoint& p, const AIPoint& corner, AIPoint* out, AIPositionList* avoid, int sameSide) const;
    void FindPiePosition(const AIPoint& p, const AIPoint& q, const AIPoint& r, AIPoint* out, AIPositionList* avoid) const;
    // A firing position toward the target into a list of its own: CubeCell::FindFiringPosition in
    // p's cell from p and, for a target in another cell, along the node route's first two points
    // r1 (in r1's cell when it is not p's) and r2 (in the target's cell); with checkCleared those
    // two only in cells whose cleared state is `cleared`. `out` takes the best candidate (p
    // when none), outFlag its flag byte and nearFlag 1 when its rating is below "Threat". True
    // when a search added a candidate.
    bool FindFiringPosition(AIPoint& p, AIPoint& target, const AIShotArguments& shot, AIPositionList* avoid,
                            int radius, int minRange, int closeCheck, AIPoint* out, uint8_t* nearFlag,
                            uint8_t* outFlag, int cleared, int checkCleared) const;
    // A place to flee to: a cell other than p's, the threat's and the first officer's, drawn by
    // weight (an escape waypoint 15, or 10 when its cleared state is not `cleared`; without one 5
    // or 1, and 0 from 75 usable cubes on), its first escape waypoint or a random waypoint.
    // False (out = p) when no cell weighs anything or the drawn cell has no waypoint.
    bool FindFleePosition(const AIPoint& p, const AIPoint& threat, AIPoint* out, int cleared) const;
    // The candidates of p's cell's own list seen from p are marked used.
    void MarkSeenPositions(AIPoint& p, int flag) const;
    // True for no point, a point without a cell or not in its cell's list, or a used candidate.
    bool IsPositionTaken(const AIPoint& p) const;
    // Every candidate of p's cell's list is used; true without a cell.
    bool AllPositionsTaken(const AIPoint& p) const;
    // Of the stand points `distance` from pos in the eight directions, in clear sight of pos (the
    // flag), farther than distance / 4 from it and (with onlyCleared) in a cleared cell, the one
    // nearest ref (height-weighted). False (out = pos) when none qualifies.
    bool FindStandPoint(const AIPoint& ref, const AIPoint& pos, AIPoint* out, int distance, int onlyCleared,
                        int losFlag) const;
    // For each link of p's cell's waypoints into another cell: without a door between, the list's
    // candidates within 48 of the waypoint are marked used and the waypoint is added rated
    // "ThreatOpenDoor" (halved when the linked cell's cleared state is `cleared`); with a door
    // and includeDoors, within 36 and "Threat". `out` takes the nearest such waypoint to p. True
    // when candidates were added.
    bool ScanDoorways(int includeDoors, AIPositionList& list, const AIPoint& p, AIPoint* out, int cleared) const;

    // Every cell's dump (CubeCell::Dump) to the AI debug log, which the caller opens.
    void DumpAll(int mode) const;
    // From every standable cube of every cell a path to each of the cell's waypoints, with the
    // whole path budget in one slice; each failure traced. False when cancelled at a prompt. The
    // budget is restored either way.
    bool ValidatePaths();

    // The cells' kept entities in the map's order (at most kMaxCells, the 101st is fatal).
    static int CollectKeptCells(cell** out, int capacity);

    CubeCell* mCells = nullptr;
    int16_t mCellCount = 0;
    uint8_t mBuilt = 0;

    AIWaypoint* mWaypointRecords = nullptr;
    int16_t mWaypointRecordCount = 0;
    AIThreat* mThreatRecords = nullptr;
    int16_t mThreatRecordCount = 0;

private:
    void FreeCells();
    // Writes the file under a temporary name and renames it into place once it is complete and
    // closed; false (and no file) when any step fails.
    bool WriteFile(const char* scene);
};
