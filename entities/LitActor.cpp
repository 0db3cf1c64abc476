#include "entities/LitActor.h"

#include "game/tables/ParamList.h"

EntityClass LitActor::kClass = EntityClass::Of<LitActor, actor>("LitActor", 1004);

LitActor::LitActor()
{
    kClass.Publish(this, {{mLight, "mLight", kPropertyMode_Local},
                          {mLightEnabled, "mLightEnabled", kPropertyMode_ServerToClient, 1},
                          {mLightColor, "mLightColor", kPropertyMode_ServerToClient, 1},
                          {mLightRange, "mLightRange", kPropertyMode_ServerToClient, 1}});
}

void LitActor::Spawn(int solidId, int lightId, ParamList& params)
{
    actor::Spawn(solidId, lightId, params);
    int found = 0;
    const int enabled = params.GetInt("LightEnabled", &found);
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
