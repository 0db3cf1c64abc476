#pragma once

#include "objects/EntityClass.h"
#include "objects/ScalarProperty.h"
#include "objects/StringPairProperty.h"
#include "objects/VectorProperty.h"

struct SoundEnvEntry;

// One room of the world solid as the game sees it: its bounds, music, ambient sound, noise and
// light levels, sound environment, whether it is outside and how one moves in it. Every member
// reaches the clients, so both worlds can answer which room a point is in (PointInCell,
// ClientPointInCell: the cell whose mHandle is the world cell's 1-based number).
class cell : public GameEntity {
public:
    static constexpr int kMaxNoiseLevel = 100;

    ENTITY_CLASS(cell, GameEntity);
    cell();

    void Spawn(int a, int b, ParamList& params) override;
    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override;
    // Client, first update: takes the sound-environment entry once.
    void CreateSceneObjects() override;

    // Client: the sound environment of one-shot sounds played while the player is here; null
    // before the first update or for a table without the entry.
    const SoundEnvEntry* GetSoundEnvEntry() const { return mSoundEnvEntry; }

    IntProperty mHandle;
    VectorProperty mBoundBox1;
    VectorProperty mBoundBox2;
    ByteProperty mMultiLevels;
    VectorProperty mPos;
    ShortProperty mStealthMusicIndex;
    ShortProperty mDynamicMusicIndex;
    ShortProperty mAmbientIndex;
    ByteProperty mSoundEnv;
    ByteProperty mCleared;
    StringPairProperty mBaseName;
    StringPairProperty mAssociatedCell;
    ByteProperty mIsOutside;
    ByteProperty mAtmosphere;
    ByteProperty mNoiseLevel;
    ByteProperty mLightLevel;
    ByteProperty mUseFlashlight;
    ByteProperty mMustCrouch;

private:
    static void CommandSetMusic(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandSetDynamicMusic(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandSetAmbient(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandSetNoiseLevel(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static const EntityCommand kCommands[5];

    const SoundEnvEntry* mSoundEnvEntry = nullptr;
};

// The cell of an entity of the cell class; null for any other entity.
cell* AsCell(GameEntity* entity);
