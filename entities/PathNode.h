#pragma once

#include "objects/EntityClass.h"
#include "objects/ScalarProperty.h"
#include "objects/StringPairProperty.h"
#include "objects/VectorProperty.h"

// A node of a characters' route: the next node's name and how to move and look on the way
// there (the codes are the characters'). "moveto" of a character takes a node by name.
class pathnode : public GameEntity {
public:
    static constexpr uint8_t kDefaultAimType = 1;

    ENTITY_CLASS(pathnode, GameEntity);
    pathnode();

    void Spawn(int a, int b, ParamList& params) override;
    // Finds the Target named by "aimtarget".
    void PostSpawn() override;

    VectorProperty mPos;
    StringPairProperty mNextNode;
    ByteProperty mSpeed;
    ByteProperty mStance;
    StringPairProperty mAimTargetName;
    VectorProperty mAimTarget;
    ByteProperty mAimType;
    ByteProperty mUseAimTarget;
    ByteProperty mLeaning;
};
