#pragma once

#include "entities/Actor.h"
#include "objects/LightProperty.h"

// An actor that carries a dynamic light at its position on the client.
class LitActor : public actor {
public:
    ENTITY_CLASS(LitActor, actor);
    LitActor();

    // The actor's keys, then "LightEnabled" (1), "LightColor" and "LightRange".
    void Spawn(int solidId, int lightId, ParamList& params) override;
    // The actor's, then the light: off while disabled, else placed at mPos and on.
    void UpdateSceneObjects(float dt) override;

    LightProperty mLight;
    ByteProperty mLightEnabled;
    VectorProperty mLightColor;
    FloatProperty mLightRange;
};
