#pragma once

#include <cstdint>

#include "ai/navigation/AIDirection.h"
#include "ai/navigation/AIPoint.h"

// A waypoint node's record: the director builds one per waypoint entity, the navigation map files
// it into the cell whose rooms hold it, and the node search walks its links.
struct AIWaypoint {
    // The node's point in AI units, with the searches' distance slot.
    AIPoint mPoint;
    // The neighbour per direction 0..8; null when none.
    AIWaypoint* mLinks[AIDirection::kCount] = {};
    // The cell that holds the node; -1 until the map files it.
    int16_t mCell = -1;
    // The node's place in its cell's waypoint list.
    uint8_t mSlot = 0;
    uint16_t mIndex = 0;
    uint8_t mStop = 0;
    int32_t mStopRadius = 0;
    uint8_t mEscape = 0;
    uint8_t mCover = 0;
    uint8_t mReached = 0;
    uint8_t mFixedLinks = 0;
    uint8_t mBlockedDirections = 0;

    // Fills the links from the director's other records: in each direction not already linked
    // nor blocked, the nearest record (level-weighted) seen along a clear corridor 12 AI units
    // wide, taken from another cell only when nearer than kOtherCellLinkDistance. Records with
    // fixed links are never linked here, neither from nor to. Uses the distance slot.
    void LinkNeighbours();
    static constexpr int32_t kOtherCellLinkDistance = 36;
    static constexpr int32_t kCorridorHalfWidth = 6;

    // The first link (directions 0..8) into another cell than this node's, and the next one into
    // a cell other than this node's and the first's; true when the first exists. Either output
    // may be null.
    bool TwoOtherCellNeighbours(AIWaypoint** first, AIWaypoint** second) const;
};

// A threat node's record: a place from which danger is expected.
struct AIThreat {
    AIPoint mPoint;
    int16_t mCell = -1;
};
