#pragma once

#include <initializer_list>

#include "engine/TextUtils.h"
#include "game/EntityServices.h"
#include "objects/GameEntity.h"

// The officer the mission start places at the demo map's first officer start (the career's
// leader): as character 0 he is the local player, whose eyes the view, the camera and the
// listener follow.
inline constexpr const char* kDemoMapOfficer = "Petrov";

// The people the mission start creates on the demo map (the officers and one character of each
// group of start points). Tests written for the map's rooms alone take them all out before they
// place their own characters (or keep the few they look at); a removed entity leaves the server's
// update lists at once.
inline void RemoveDemoMapPeople(std::initializer_list<const char*> keep = {})
{
    EntityIterator it;
    while (GameEntity* person = it.NextOfClass("Char")) {
        bool kept = false;
        for (const char* name : keep)
            kept = kept || StrEqualNoCase(person->GetName(), name);
        if (!kept)
            person->Remove();
    }
}

// Takes out the map's officer alone, for tests of the view from the first officer start or of a
// local player of their own.
inline void RemoveDemoMapOfficer()
{
    if (GameEntity* officer = FindEntity("Char", kDemoMapOfficer))
        officer->Remove();
}
