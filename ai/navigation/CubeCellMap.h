#pragma once

#include <cstdint>

#include "ai/navigation/AIPoint.h"
#include "ai/navigation/AIPositionList.h"
#include "engine/Vector3.h"

class CubeCell;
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
    // Every cell's dump (CubeCell::Dump) to the AI debug log, which the caller opens.
    void DumpAll(int mode) const;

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
