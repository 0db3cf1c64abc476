#pragma once

#include "objects/EntityClass.h"
#include "objects/ScalarProperty.h"
#include "objects/VectorProperty.h"

// A point that, when triggered, hurts the characters it can see within its radius, with the
// damage falling off linearly to nothing at the radius. An explosion never kills an officer.
class info_explosion : public GameEntity {
public:
    static constexpr int kFlag_NoFalloff = 1;
    static constexpr uint32_t kSightMask = 0x21008a;
    // A character at or below this health is down already.
    static constexpr int kDownHealth = 15;

    ENTITY_CLASS(info_explosion, GameEntity);
    info_explosion();

    void Spawn(int a, int b, ParamList& params) override;
    void Trigger() override;

    VectorProperty mPos;
    FloatProperty mRadius;
    FloatProperty mDamage;
    ByteProperty mFlags;

private:
    void Hurt(GameEntity* character, float distance);
};
