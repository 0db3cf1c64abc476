/*
 * Spawns test actors by class name on a test server, registering their classes on first use and
 * starting each test with an empty shared log.
 */
#pragma once

// The test actors with a server fixture that makes them.

#include <cstdio>
#include <string>

#include "entities/TestActorClasses.h"
#include "game/EntityServices.h"
#include "objects/ServerTestEntities.h"

// A server fixture that makes test actors.
class ActorFixture : public ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        RegisterTestActors();
        gActorLog.clear();
    }

    // The cast is unchecked, so a caller that picks another T must also pass the matching
    // className. The properties go in as key=value strings ended by a null.
    template <class T = TestActor>
    T* Spawn(const char* name, const Vector3& at, float radius = 10.0f, float mass = 1.0f,
             const char* className = "testactor")
    {
        char origin[96], r[32], m[32];
        std::snprintf(origin, sizeof origin, "Origin=%g %g %g", at.x, at.y, at.z);
        std::snprintf(r, sizeof r, "BoundRadius=%g", radius);
        std::snprintf(m, sizeof m, "Mass=%g", mass);
        std::string target = std::string("TargetName=") + name;
        return static_cast<T*>(CreateEntityArgs(className, target.c_str(), origin, r, m, nullptr));
    }
};
