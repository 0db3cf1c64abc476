#pragma once

#include "game/EntityServices.h"
#include "objects/GameEntity.h"

// The officer the demo map places at the first officer start: as character 0 he is the local
// player, whose eyes the view, the camera and the listener follow.
inline constexpr const char* kDemoMapOfficer = "Petrov";

// The people the demo map places. Tests written for the map's rooms alone take them out before
// they place their own characters; a removed entity leaves the server's update lists at once.
inline void RemoveDemoMapPeople()
{
    for (const char* name : {kDemoMapOfficer, "host0", "guard0"})
        if (GameEntity* person = FindEntity("Char", name))
            person->Remove();
}

// Takes out the map's officer alone, for tests of the view from the first officer start or of a
// local player of their own.
inline void RemoveDemoMapOfficer()
{
    if (GameEntity* officer = FindEntity("Char", kDemoMapOfficer))
        officer->Remove();
}
