// The director's check of its waypoint and threat records, run after the links are made and by
// the AI console's "checknodes".

#include <cstdio>

#include "ai/AI_Entity.h"
#include "ai/navigation/AINode.h"
#include "ai/navigation/AINodeSearch.h"
#include "ai/navigation/CubeCell.h"
#include "engine/DebugLog.h"
#include "game/DebugTrace.h"

namespace {

// A failure text to the engine's trace, and the first of its kind also to the game's.
void ReportFailure(const char* text, bool* traced)
{
    // The text goes in as an argument to "%s", so a percent sign inside a room name is printed
    // instead of being read as a format.
    DebugLog("%s", text);
    // The flag belongs to the caller, so each check that keeps its own flag gets one line in the
    // game's trace per run, while the engine's log gets them all.
    if (!*traced)
        DebugTrace("%s", text);
    *traced = true;
}

// A positive count is not enough, because the first slot can still be null. Callers may
// dereference mWaypoints[0] only after this returns true.
bool HasWaypoints(const CubeCell& cell) { return cell.mWaypointCount > 0 && cell.mWaypoints[0]; }

}  // namespace

// False means the user cancelled, not that something failed: failures are only reported, and a run
// that finds some still returns true.
bool AI_Entity::ValidateNodes(bool force)
{
    // Without a built map or force, only the cell tests on waypoints and threats run, and both
    // path searches are skipped.
    const bool thorough = mMap.mBuilt || force;
    AINodeSearch search;
    bool tracedWaypoint = false;
    for (int i = 0; i < mWaypointCount; ++i) {
        AIWaypoint& record = mWaypoints[i];
        int at[3];
        record.mPoint.ToWorldInts(at);
        if (record.mCell == -1) {
            DebugTrace("Waypoint at %d, %d, %d is not in valid cell", at[0], at[1], at[2]);
            continue;
        }
        const CubeCell* cell = mMap.GetCell(record.mCell);
        if (!thorough || !cell)
            continue;
        if (!CubeCellMap::AskCancelBuild("Node %d Position Validation", i, record.mCell))
            return false;
        for (int v = 0; v < cell->mWaypointCount && cell->mWaypoints[v]; ++v) {
            // A fresh list for each target makes every search start from this record alone, with
            // nothing left from the previous target.
            AINodeList list(AINodeList::kBestGrowth);
            list.Append(&record, 0);
            if (search.SearchAll(list, cell->mWaypoints[v], 0))
                continue;
            int to[3];
            cell->mWaypoints[v]->mPoint.ToWorldInts(to);
            char text[200];
            std::snprintf(text, sizeof text, "Waypoint at %d, %d, %d could not path to waypoint at %d, %d, %d", at[0],
                          at[1], at[2], to[0], to[1], to[2]);
            ReportFailure(text, &tracedWaypoint);
        }
    }
    if (thorough && !ValidateCellPaths(search))
        return false;
    for (int i = 0; i < mThreatCount; ++i) {
        if (mThreats[i].mCell != -1)
            continue;
        int at[3];
        mThreats[i].mPoint.ToWorldInts(at);
        DebugTrace("Threat at %d, %d, %d is not contained in a valid cell.", at[0], at[1], at[2]);
    }
    return true;
}

bool AI_Entity::ValidateCellPaths(AINodeSearch& search)
{
    bool traced = false;
    // Ordered pairs are tried, so both directions are tested: three cells give six searches, with
    // 0 to 1 and 1 to 0 counted separately.
    for (int16_t i = 0; i < mMap.mCellCount; ++i) {
        if (!CubeCellMap::AskCancelBuild("Node Path Validation", i, mMap.mCellCount))
            return false;
        const CubeCell& from = *mMap.GetCell(i);
        for (int16_t j = 0; j < mMap.mCellCount; ++j) {
            if (j == i)
                continue;
            const CubeCell& to = *mMap.GetCell(j);
            if (!HasWaypoints(from)) {
                DebugTrace("Cell %s has no valid waypoints.", from.RoomName());
                continue;
            }
            if (!HasWaypoints(to)) {
                DebugTrace("Cell %s has no valide waypoints.", to.RoomName());
                continue;
            }
            // Only -1 counts as a failure here, whereas FindNodeRoute accepts nothing but 1.
            if (search.FindNodePath(i, j, from.mWaypoints[0]->mPoint, to.mWaypoints[0]->mPoint, 0) != -1)
                continue;
            char text[200];
            std::snprintf(text, sizeof text, "Could not path from Cell %s to Cell %s.", from.RoomName(), to.RoomName());
            ReportFailure(text, &traced);
        }
    }
    return true;
}
