#pragma once

#include "objects/EntityClass.h"
#include "objects/StringPairProperty.h"

// The level's settings entity, in the least form the rooms need until the characters' own
// arrives: its default music texts ("music" and "dynamicmusic").
class worldspawn : public GameEntity {
public:
    ENTITY_CLASS(worldspawn, GameEntity);
    worldspawn();

    void Spawn(int a, int b, ParamList& params) override;

    StringPairProperty mMusic;
    StringPairProperty mDynamicMusic;
};

// The worldspawn of an entity of that class; null for any other entity.
worldspawn* AsWorldSpawn(GameEntity* entity);
