/*
 * Spawn fills the light's settings from the map keys, and each scene update pushes the current
 * settings into mLight, so a change to one of them shows at the next scene update.
 */
#include "entities/LitActor.h"

#include "game/tables/ParamList.h"

EntityClass LitActor::kClass = EntityClass::Of<LitActor>("LitActor", 1004, {
    ENTITY_MEMBER(mLight, kPropertyMode_Local),
    ENTITY_MEMBER(mLightEnabled, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mLightColor, kPropertyMode_ServerToClient, 1),
    ENTITY_MEMBER(mLightRange, kPropertyMode_ServerToClient, 1),
});

LitActor::LitActor() = default;

void LitActor::Spawn(int solidId, int lightId, ParamList& params)
{
    actor::Spawn(solidId, lightId, params);
    int found = 0;
    const int enabled = params.GetInt("LightEnabled", &found);
    // found tells a missing key from an explicit 0, so an actor without the key starts lit.
    mLightEnabled = static_cast<uint8_t>(found ? enabled : 1);
    mLightColor = params.GetVector("LightColor");
    mLightRange = params.GetFloat("LightRange");
}

void LitActor::UpdateSceneObjects(float dt)
{
    actor::UpdateSceneObjects(dt);
    if (!mLightEnabled.Get()) {
        mLight.SetEnabled(0);
        return;
    }
    mLight.Place(mPos.Get(), mLightColor.Get(), mLightRange.Get(), nullptr);
    mLight.SetEnabled(1);
}
