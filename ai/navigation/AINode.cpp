#include "ai/navigation/AINode.h"

bool AIWaypoint::TwoOtherCellNeighbours(AIWaypoint** first, AIWaypoint** second) const
{
    AIWaypoint* a = nullptr;
    AIWaypoint* b = nullptr;
    for (AIWaypoint* link : mLinks) {
        if (!link || link->mCell == mCell)
            continue;
        if (!a)
            a = link;
        else if (!b && link->mCell != a->mCell)
            b = link;
    }
    if (first)
        *first = a;
    if (second)
        *second = b;
    return a != nullptr;
}
