#pragma once

#include "objects/EntityClass.h"
#include "objects/ScalarProperty.h"
#include "objects/StringPairProperty.h"

// The level's settings entity: its default music texts ("music" and "dynamicmusic", read by the
// cells at their spawn) and the texture flow rate.
class worldspawn : public GameEntity {
public:
    ENTITY_CLASS(worldspawn, GameEntity);
    worldspawn();

    // Reads "music", "dynamicmusic" and "flowrate" (1.0 when absent); sets the flow rate.
    void Spawn(int a, int b, ParamList& params) override;
    // Client copy: sets the flow rate from the replicated member.
    void CreateSceneObjects() override;

    StringPairProperty mMusic;
    StringPairProperty mDynamicMusic;
    FloatProperty mTextureFlowRate;
};

// The worldspawn of an entity of that class; null for any other entity.
worldspawn* AsWorldSpawn(GameEntity* entity);
