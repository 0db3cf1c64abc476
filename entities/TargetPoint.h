#pragma once

#include "objects/EntityClass.h"
#include "objects/StringPairProperty.h"
#include "objects/VectorProperty.h"

// A named point of the map with the name of the next one; others aim at it and chain Targets
// into paths.
class Target : public GameEntity {
public:
    ENTITY_CLASS(Target, GameEntity);
    Target();

    void Spawn(int a, int b, ParamList& params) override;

    VectorProperty mPos;
    StringPairProperty mTarget;
};
