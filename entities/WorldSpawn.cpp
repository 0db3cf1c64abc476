#include "entities/WorldSpawn.h"

#include "game/tables/ParamList.h"

EntityClass worldspawn::kClass = EntityClass::Of<worldspawn, GameEntity>("worldspawn", 1110);

worldspawn* AsWorldSpawn(GameEntity* entity)
{
    return entity && entity->IsKindOf("worldspawn") ? static_cast<worldspawn*>(entity) : nullptr;
}

worldspawn::worldspawn()
{
    kClass.Publish(this, {{mMusic, "mMusic", kPropertyMode_Local}, {mDynamicMusic, "mDynamicMusic", kPropertyMode_Local}});
}

void worldspawn::Spawn(int, int, ParamList& params)
{
    mMusic.Set(params.GetString("music"));
    mDynamicMusic.Set(params.GetString("dynamicmusic"));
}
