#pragma once

#include <cstdint>

#include "engine/Vector3.h"
#include "entities/Actor.h"
#include "objects/ScalarProperty.h"
#include "objects/StringPairProperty.h"

// The part of the character entity (class "Char", 5000; its officer kind "TRV") that the world
// entities use: these members and operations. The character class derives from here and
// registers the class; the world entities reach a character only through AsChar.
class Char : public actor {
public:
    static constexpr uint32_t kClassId = 5000;
    static constexpr const char* kOfficerClassName = "TRV";
    // A flash-bang or gas level never goes above this.
    static constexpr float kMaxStunLevel = 10.0f;

    // The character's eye position in the world.
    virtual Vector3 GetEyePosition() const = 0;

    ByteProperty mCharID;
    StringPairProperty mCharName;
    ByteProperty mCharType;
    ByteProperty mIsClientControlled;
    ByteProperty mHealth;
    FloatProperty mAimPitch;
    FloatProperty mAimHeading;
    FloatProperty mFlashbangLevel;
    FloatProperty mCSGasLevel;
    ByteProperty mImmuneToCSGas;
    StringPairProperty mTutorialMsg;
};

// The character behind an entity of the character class chain (class id 5000); null otherwise.
inline Char* AsChar(GameEntity* entity)
{
    return entity && entity->IsKindOfId(Char::kClassId) ? static_cast<Char*>(static_cast<actor*>(entity)) : nullptr;
}
