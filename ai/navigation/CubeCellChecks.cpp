// The navigation map's path check, the AI console's "checkpaths".

#include <cstdio>

#include "ai/AIParameters.h"
#include "ai/navigation/AINavigator.h"
#include "ai/navigation/AINode.h"
#include "ai/navigation/CubeCell.h"
#include "ai/navigation/CubeCellMap.h"
#include "engine/DebugLog.h"
#include "game/DebugTrace.h"

namespace {

// One slice as long as the whole budget for the check; the budget comes back however it ends.
class WholeBudgetInOneSlice {
public:
    // Both settings are saved before the body overwrites them, and the product is taken from the
    // saved pair. With a depth of 50 and 20 iterations, a search gets a single slice of depth
    // 1000.
    WholeBudgetInOneSlice() : mDepth(gAIParams.mMaxPathDepth), mIterations(gAIParams.mMaxPathIterations)
    {
        gAIParams.mMaxPathDepth = int16_t(mDepth * mIterations);
        gAIParams.mMaxPathIterations = 1;
    }
    ~WholeBudgetInOneSlice()
    {
        gAIParams.mMaxPathDepth = mDepth;
        gAIParams.mMaxPathIterations = mIterations;
    }
    WholeBudgetInOneSlice(const WholeBudgetInOneSlice&) = delete;
    WholeBudgetInOneSlice& operator=(const WholeBudgetInOneSlice&) = delete;

private:
    int16_t mDepth;
    int16_t mIterations;
};

}  // namespace

bool CubeCellMap::ValidatePaths()
{
    // The guard must stay a named local: its destructor also runs on the early return at the
    // cancel prompt and puts the shared gAIParams back for later searches.
    const WholeBudgetInOneSlice budget;
    AINavigator navigator;
    const AIPositionList noCandidates(AINavigator::kCandidateCapacity);
    const AIPoint noPoint;
    for (int c = 0; c < mCellCount; ++c) {
        CubeCell& cell = mCells[c];
        for (int32_t i = 0; i < cell.mCubeCount; ++i) {
            AIPoint stand;
            // A cube that gives no standing point has nowhere to start a path, so it is neither
            // checked nor prompted for.
            if (!cell.GetCube(i)->StandingPoint(&stand))
                continue;
            if (!AskCancelBuild("Path Validation for Cube %d of %d", i, cell.mCubeCount))
                return false;
            // The flag restarts with every cube, so a cube that fails on three waypoints sends one
            // message to DebugTrace and two to DebugLog.
            bool first = true;
            // A null entry ends the cell's waypoints before the count does.
            for (int w = 0; w < cell.mWaypointCount && cell.mWaypoints[w]; ++w) {
                const AIPoint& to = cell.mWaypoints[w]->mPoint;
                // Only kBuild_Failed counts as a failure; any other result passes the waypoint.
                if (navigator.BuildPath(navigator.mLevel1, &cell, stand, to, noPoint, noPoint, noCandidates, 1,
                                        false) != AINavigator::kBuild_Failed)
                    continue;
                int a[3];
                int b[3];
                stand.ToWorldInts(a);
                to.ToWorldInts(b);
                char text[320];
                std::snprintf(text, sizeof text, "Could not find path from %d, %d, %d, to %d, %d, %d in cell %s.", a[0],
                              a[1], a[2], b[0], b[1], b[2], cell.RoomName());
                if (first)
                    DebugTrace("%s.  Check troverror.txt for others.", text);
                else
                    DebugLog("%s", text);
                first = false;
            }
        }
    }
    return true;
}
