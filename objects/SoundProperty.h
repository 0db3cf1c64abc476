#pragma once

#include <cstdint>
#include <vector>

#include "engine/Resource.h"
#include "engine/Vector3.h"
#include "objects/PropertyValue.h"

class SoundDataTable;
struct SoundEntry;
struct SoundEnvEntry;

// An entity's sounds: the server states what should happen with an entry of the sound table
// (stop, restart, play when quiet, play or queue) and replicates it; the client plays the
// entity's sounds one at a time, each as a new engine instance "_%d_" at the member's position.
class SoundProperty : public PropertyValue {
public:
    static constexpr uint8_t kCommand_None = 255;
    static constexpr uint8_t kCommand_Stop = 0;
    static constexpr uint8_t kCommand_Restart = 1;
    static constexpr uint8_t kCommand_PlayWhenIdle = 2;
    static constexpr uint8_t kCommand_PlayOrQueue = 3;
    static constexpr int kValueSize = 4;
    static constexpr int kNameWordSize = 256;

    explicit SoundProperty(int mode = 0, int reliable = 0);
    // Stops, unlocks and forgets the instance.
    ~SoundProperty() override;

    // Server side; each marks the member changed when it has an owner, except Queue.
    void Clear();
    void Restart(int16_t index);
    void SetSound(int16_t index);
    void Queue(int16_t index);
    static int16_t FindSound(const char* name);
    // "" when the index has no entry.
    static const char* GetSoundName(int index);

    // Client side.
    void NewInstance(ResourceHandle soundData);
    void PlayAt(int16_t index);
    void PlayLocal(ResourceHandle soundData, const Vector3* position, float nearDistance, float farDistance, int loop,
                   float volume, int noEnvironment, uint32_t group);
    void SetPosition(const Vector3& position);
    void Stop();
    int IsPlaying() const;
    void SetGroup(uint32_t group) { mGroup = group; }

    int NetWrite(uint8_t* buffer) override;
    int NetRead(const uint8_t* data, int length) override;
    int CheckChanged() override;
    int FromString(const char* text) override;
    void ToString(char* buffer, int size) override;
    int NeedsFrameUpdate() override { return 1; }
    int GetTypeId() const override { return kPropertyType_Sound; }
    int NetSize() const override { return kPropertyRecordHeaderSize + kValueSize; }
    int Load(Stream* stream) override;
    int Save(Stream* stream) override;
    void FrameUpdate(float elapsed, int onServer) override;

    int16_t GetSoundIndex() const { return mSoundIndex; }
    uint8_t GetCommand() const { return mCommand; }
    const std::vector<int16_t>& GetQueue() const { return mQueue; }
    ResourceHandle GetInstance() const { return mInstance; }
    const Vector3& GetPosition() const { return mPosition; }

private:
    void MarkChanged();
    void PlayEntry(int16_t index);

    int16_t mSoundIndex = 0;
    uint8_t mCommand = kCommand_None;
    int16_t mShadowIndex = 0;
    uint8_t mShadowCommand = kCommand_None;
    std::vector<int16_t> mQueue;
    ResourceHandle mInstance = 0;
    Vector3 mPosition;
    uint32_t mGroup = 0;
    // The command has gone out with the tick's writes; the next server frame clears it.
    bool mWritten = false;
};

// The running game's sound table (null without one). Tests may install their own; null goes back
// to the game's.
SoundDataTable* GetSoundTable();
SoundDataTable* SetSoundTable(SoundDataTable* table);
// The echo settings of the place the local player is in, or null.
const SoundEnvEntry* GetCurrentSoundEnvironment();

// Sets up the instance (position, range and the place's echo when positional; else not
// positional), its volume unless volume is -1.0 or less, and plays it. Nothing for instance 0.
void PlaySoundInstance(ResourceHandle instance, const Vector3* position, float nearDistance, float farDistance,
                       int loop, float volume, int noEnvironment);
// A new instance of the entry's sound data under the entry's name, played with the entry's values.
void PlaySoundEntry(int index, const Vector3* position);
// An instance of the sound data under the name, played as PlaySoundEntry does. Returns it.
ResourceHandle PlaySoundFile(const char* name, ResourceHandle soundData, const Vector3* position, float nearDistance,
                             float farDistance, int loop, float volume, int noEnvironment);
void StopSound(ResourceHandle instance);
int IsSoundPlaying(ResourceHandle instance);
void SetSoundVolume(ResourceHandle instance, int percent);
// The volume while the sound plays, 0 otherwise.
int GetSoundVolume(ResourceHandle instance);
