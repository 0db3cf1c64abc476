#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "entities/Actor.h"
#include "entities/Physics.h"
#include "game/tables/ParamList.h"
#include "objects/ClassRegistrations.h"
#include "objects/PluginRegistry.h"
#include "support/TwoWorlds.h"
#include "support/TestClasses.h"

// An actor over a flat floor at a height the test sets, in place of the world's ground trace;
// everything else is the real actor.
class FloorActor : public actor {
public:
    ENTITY_CLASS(FloorActor, actor);

    float GroundHeight(const Vector3&, float) override { return sFloor; }

    static inline float sFloor = 1e8f;
};

// Each test program is one file, so the header defines the class once per program.
EntityClass FloorActor::kClass =
    EntityClass::WithoutMembers<FloorActor>("testflooractor", 9980, {}, gTestClasses);

using Keys = std::vector<std::pair<const char*, const char*>>;

// The real server and client with every entity class registered.
class ActorWorlds : public ::testing::Test {
protected:
    ActorWorlds()
    {
        RegisterAllClasses();
        FloorActor::kClass.Register(PluginRegistry::Global());
        FloorActor::sFloor = 1e8f;
        Physics::ResetSettings();
    }
    ~ActorWorlds() override { Physics::ResetSettings(); }

    // A server entity of the class made by the server's map-entity path with the keys.
    template <class T = actor>
    T* Spawn(const char* className, const Keys& keys, int solidId = 0)
    {
        ParamList params;
        params.Add("classname", className);
        for (const auto& [key, value] : keys)
            params.Add(key, value);
        EntityRecord* record = worlds.mServer.SpawnEntity(solidId, 0, params);
        return record ? static_cast<T*>(record->mEntity) : nullptr;
    }
    actor* SpawnActor(const Keys& keys, int solidId = 0) { return Spawn("actor", keys, solidId); }
    FloorActor* SpawnOnFloor(const Keys& keys) { return Spawn<FloorActor>("testflooractor", keys); }

    TwoWorlds worlds;
};

inline void ExpectVec(const Vector3& v, float x, float y, float z, float eps = 1e-4f)
{
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}
