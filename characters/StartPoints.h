#pragma once

#include <cstdint>

#include "objects/EntityClass.h"
#include "objects/ScalarProperty.h"
#include "objects/StringPairProperty.h"
#include "objects/VectorProperty.h"

// Where the mission's people may start. The map places these instead of characters; the mission
// start (worldspawn::CreateCharacters) reads them, creates the characters and removes them all,
// so none survives into the running mission. Server only; every member is local.

// An officer's start: for a character number (0 to 11) and an entry port. Missing keys give 0.
class trv_start : public GameEntity {
public:
    ENTITY_CLASS(trv_start, GameEntity);
    trv_start();

    void Spawn(int a, int b, ParamList& params) override;

    VectorProperty mPos;
    IntProperty mEntryPort;
    IntProperty mID;
    // Degrees, as the map gives it.
    FloatProperty mAngle;
};

// One alternative start of a suspect, hostage or civilian. Start points of one entity name form a
// group of which the mission start picks one at random.
class char_start : public GameEntity {
public:
    // How the AI starts the character: modes 0 to 5, or 6 for a random one chosen at spawn.
    static constexpr uint8_t kStartMode_Random = 6;
    static constexpr int kStartModeCount = 6;
    static constexpr uint8_t kDefaultHealth = 100;
    static constexpr uint8_t kFullAmmo = 100;
    // mFlags: leave the group out when the career lists its name as killed; bit k + 1 keeps mode k
    // from the random choice; an armed suspect keeps its primary weapon put away.
    static constexpr int32_t kFlag_ExcludeWhenGone = 1;
    static constexpr int32_t kFlag_AllModesExcluded = 0x7E;
    static constexpr int32_t kFlag_KeepWeaponAway = 128;

    ENTITY_CLASS(char_start, GameEntity);
    char_start();

    void Spawn(int a, int b, ParamList& params) override;

    VectorProperty mPos;
    // Its first three characters name the character kind.
    StringPairProperty mSkin;
    // The side, as the character's mCharType: 2 civilian, 3 suspect, 4 hostage.
    ByteProperty mType;
    // Set while the mission start gathers the groups.
    ByteProperty mUsed;
    // Gun model ids (0 none) and their loading in percent.
    ByteProperty mGunType1;
    ByteProperty mAmmoPercent1;
    ByteProperty mGunType2;
    ByteProperty mAmmoPercent2;
    FloatProperty mAngle;
    // 15 or less starts the character downed and without collisions.
    ByteProperty mHealth;
    StringPairProperty mHidingLoc;
    ByteProperty mFriendlyToTROV;
    ByteProperty mImmuneToCSGas;
    ByteProperty mStartMode;
    IntProperty mFlags;

private:
    // A random mode that the flags allow; mode 0 (traced) when they allow none.
    uint8_t DrawStartMode() const;
};

// The start point behind an entity of that class; null for any other entity.
trv_start* AsTrvStart(GameEntity* entity);
char_start* AsCharStart(GameEntity* entity);
