/*
 * Reads the level's music texts and texture flow rate at spawn and passes the rate to the game as
 * its time rate; a client repeats that last step from the replicated member.
 */
#include "entities/WorldSpawn.h"

#include "game/GameApp.h"
#include "game/tables/ParamList.h"

EntityClass worldspawn::kClass = EntityClass::Of<worldspawn>("worldspawn", 1110, {
    ENTITY_MEMBER(mMusic, kPropertyMode_Local),
    ENTITY_MEMBER(mDynamicMusic, kPropertyMode_Local),
    ENTITY_MEMBER(mTextureFlowRate, kPropertyMode_ServerToClient, 1),
});

namespace {

constexpr float kDefaultFlowRate = 1.0f;

void SetFlowRate(float rate)
{
    // Without a game object the call does nothing, but the member keeps the rate.
    if (gGameApp)
        gGameApp->SetTimeRate(rate);
}

} // namespace

worldspawn* AsWorldSpawn(GameEntity* entity)
{
    return entity && entity->IsKindOf("worldspawn") ? static_cast<worldspawn*>(entity) : nullptr;
}

worldspawn::worldspawn() = default;

void worldspawn::Spawn(int, int, ParamList& params)
{
    mMusic.Set(params.GetString("music"));
    mDynamicMusic.Set(params.GetString("dynamicmusic"));
    int found = 0;
    const float rate = params.GetFloat("flowrate", &found);
    // An explicit flowrate of 0 is kept; only a missing key gives 1.0.
    mTextureFlowRate = found ? rate : kDefaultFlowRate;
    SetFlowRate(mTextureFlowRate.Get());
}

void worldspawn::CreateSceneObjects()
{
    SetFlowRate(mTextureFlowRate.Get());
}
