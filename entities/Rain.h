#pragma once

#include <cstdint>

#include "objects/EntityClass.h"
#include "objects/GameEntity.h"

// Asks the clients for rain once per map: sends the effect "rain" naming its own movable solid
// as the blocker under which no rain falls, then leaves the world.
class Rain : public GameEntity {
public:
    static constexpr uint32_t kClassId = 1035;
    static constexpr const char* kClassName = "Rain";

    ENTITY_CLASS(Rain, GameEntity);
    Rain();

    void Spawn(int solidId, int lightId, ParamList& params) override;
};
