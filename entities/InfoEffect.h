#pragma once

#include "objects/EntityClass.h"
#include "objects/ScalarProperty.h"
#include "objects/StringPairProperty.h"
#include "objects/VectorProperty.h"

// A point that sends its effect when triggered, aimed at a Target or along a given direction.
// An unnamed one sends at most once, at the start, and then removes itself.
class info_effect : public GameEntity {
public:
    static constexpr int kFlag_SendAtStart = 1;
    // Characters of a direction text read.
    static constexpr int kMaxDirectionChars = 79;
    static constexpr float kNoDirection = 0.001f;

    ENTITY_CLASS(info_effect, GameEntity);
    info_effect();

    void Spawn(int a, int b, ParamList& params) override;
    // The direction from the target; the send at start; the removal of an unnamed one.
    void PostSpawn() override;
    void Trigger() override;

    VectorProperty mPos;
    VectorProperty mDir;
    StringPairProperty mEffect;
    StringPairProperty mTarget;
    ByteProperty mFlags;
};
