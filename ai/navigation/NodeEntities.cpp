/*
 * Registers the two map node classes and fills each node from its spawn parameters. Both convert
 * the placed origin to an AI point, but only a waypoint is then moved to a fixed height above the
 * floor and has its property updated to match.
 */
#include "ai/navigation/NodeEntities.h"

#include "ai/AI_Entity.h"
#include "game/tables/ParamList.h"

EntityClass waypointnode::kClass = EntityClass::Of<waypointnode>("waypointnode", 10010, {
    ENTITY_MEMBER(mPos, kPropertyMode_Local),
});

EntityClass threatnode::kClass = EntityClass::Of<threatnode>("threatnode", 10020, {
    ENTITY_MEMBER(mPos, kPropertyMode_Local),
});

waypointnode* AsWaypointNode(GameEntity* entity)
{
    // The null test comes first, and the class name must match the registered one for the cast to
    // be valid.
    return entity && entity->IsKindOf("waypointnode") ? static_cast<waypointnode*>(entity) : nullptr;
}

threatnode* AsThreatNode(GameEntity* entity)
{
    return entity && entity->IsKindOf("threatnode") ? static_cast<threatnode*>(entity) : nullptr;
}

waypointnode::waypointnode() = default;

void waypointnode::Spawn(int, int, ParamList& params)
{
    mPos = params.GetVector("Origin");
    mStopNode = params.GetInt("StopNode");
    mStopNodeRadius = params.GetInt("StopNodeRadius");
    mEscapeNode = params.GetInt("EscapeNode");
    mCoverNode = params.GetInt("CoverNode");
    mVisibleNodes = params.GetString("VisibleNodes");
    mIgnoredNodes = params.GetString("IgnoredNodes");

    const Vector3 placed = mPos.Get();
    mPoint.FromWorld(placed.x, placed.y, placed.z);
    AIPoint below = mPoint;
    below.y -= kSettleDepth;
    int32_t distance = 0;
    int32_t surface = 0;
    AI_Entity::TraceSegment(mPoint, below, 0, &distance, &surface);
    // A floor 40 below gives 11 - 40 = -29, leaving the point 11 above it; without a hit, distance
    // is no real length and must not be applied.
    if (distance != AI_Entity::kNoHitDistance)
        mPoint.y += kSettleHeight - distance;
    mPos = mPoint.ToWorldPoint();
}

threatnode::threatnode() = default;

void threatnode::Spawn(int, int, ParamList& params)
{
    mPos = params.GetVector("Origin");
    const Vector3 placed = mPos.Get();
    mPoint.FromWorld(placed.x, placed.y, placed.z);
}
