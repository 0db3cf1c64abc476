#include "entities/WorldSpawn.h"

#include "game/tables/ParamList.h"

EntityClass worldspawn::kClass = EntityClass::Of<worldspawn>("worldspawn", 1110, {
    ENTITY_MEMBER(mMusic, kPropertyMode_Local),
    ENTITY_MEMBER(mDynamicMusic, kPropertyMode_Local),
});

worldspawn* AsWorldSpawn(GameEntity* entity)
{
    return entity && entity->IsKindOf("worldspawn") ? static_cast<worldspawn*>(entity) : nullptr;
}

worldspawn::worldspawn() = default;

void worldspawn::Spawn(int, int, ParamList& params)
{
    mMusic.Set(params.GetString("music"));
    mDynamicMusic.Set(params.GetString("dynamicmusic"));
}
