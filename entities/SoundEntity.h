#pragma once

#include <cstdint>

#include "objects/EntityClass.h"
#include "objects/ScalarProperty.h"
#include "objects/SoundProperty.h"
#include "objects/StringPairProperty.h"
#include "objects/VectorProperty.h"

// A sound source placed in the map: a named sound of the sounds table at a fixed position that map
// logic plays, restarts, queues and stops by command or trigger, or starts at the first server
// update. Its channel carries the sound and its play state to the clients, which play it at mPos.
class soundent : public GameEntity {
public:
    static constexpr uint32_t kClassId = 1014;
    // mFlags bit: start playing at the first server update.
    static constexpr uint8_t kFlag_StartPlaying = 1;
    // A client copy follows a move of at least this much on some axis.
    static constexpr float kMoveThreshold = 0.001f;

    ENTITY_CLASS(soundent, GameEntity);
    soundent();

    // "Origin", "SoundName" (missing: the trace "sound name not set.") and "spawnflags".
    void Spawn(int a, int b, ParamList& params) override;
    // Server: with the start flag set, plays the sound once and clears the flag.
    void Update(float dt) override;
    // "Play"/"On", "StopPlay", "Stop"/"Off", "Queue", then the common commands.
    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override;
    // Stops a started sound; plays a stopped one.
    void Trigger() override;
    void CreateSceneObjects() override;
    // Client: the channel follows mPos.
    void UpdateSceneObjects(float dt) override;

    ByteProperty mFlags;
    ByteProperty mState;
    VectorProperty mPos;
    VectorProperty mLastPos;
    StringPairProperty mSoundName;
    SoundProperty mChannel;

private:
    int16_t CurrentSound() const;
    // A given name replaces the current one.
    void TakeName(char** argv, int argc);
    void Play();
    void Stop();
    static void CommandPlay(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandStopPlay(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandStop(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static void CommandQueue(GameEntity* self, char** argv, int argc, NotifyProperty* notice);
    static const EntityCommand kCommands[6];
};
