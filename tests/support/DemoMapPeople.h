#pragma once

#include "game/EntityServices.h"
#include "objects/GameEntity.h"

// The people the demo map places. Tests written for the map's rooms alone take them out before
// they place their own characters; a removed entity leaves the server's update lists at once.
inline void RemoveDemoMapPeople()
{
    for (const char* name : {"host0", "guard0"})
        if (GameEntity* person = FindEntity("Char", name))
            person->Remove();
}
