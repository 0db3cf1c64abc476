#pragma once

#include <cstdint>
#include <string>

#include "ai/navigation/AIPoint.h"
#include "objects/EntityClass.h"
#include "objects/VectorProperty.h"

// A place through which the AI routes characters from room to room. It lives only between the
// map's spawning and the director's construction, which turns it into an AIWaypoint record and
// deletes it.
class waypointnode : public GameEntity {
public:
    // A node is settled onto a floor at most this far below it, this high above that floor.
    static constexpr int32_t kSettleDepth = 1000;
    static constexpr int32_t kSettleHeight = 11;

    ENTITY_CLASS(waypointnode, GameEntity);
    waypointnode();

    // Reads "Origin", "StopNode", "StopNodeRadius", "EscapeNode", "CoverNode", "VisibleNodes" and
    // "IgnoredNodes", settles the point on the floor and writes it back into mPos. With no floor
    // within kSettleDepth the point stays where it was placed.
    void Spawn(int a, int b, ParamList& params) override;

    AIPoint mPoint;
    VectorProperty mPos;
    int32_t mStopNode = 0;
    int32_t mStopNodeRadius = 0;
    int32_t mEscapeNode = 0;
    int32_t mCoverNode = 0;
    // Blank-separated names of other waypoint nodes.
    std::string mVisibleNodes;
    std::string mIgnoredNodes;
    // The node's AIWaypoint in the director's array, once built.
    uint16_t mRecordIndex = 0;
};

// A place from which the AI expects danger; its point is not settled.
class threatnode : public GameEntity {
public:
    ENTITY_CLASS(threatnode, GameEntity);
    threatnode();

    // Reads "Origin" into mPos and the point.
    void Spawn(int a, int b, ParamList& params) override;

    VectorProperty mPos;
    AIPoint mPoint;
};

// The node of an entity of that class; null for any other entity.
waypointnode* AsWaypointNode(GameEntity* entity);
threatnode* AsThreatNode(GameEntity* entity);
