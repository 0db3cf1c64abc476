#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "engine/PtrArray.h"
#include "engine/Sound.h"
#include "engine/Vector3.h"

class AudioBuffer;
class AudioDevice;
class Sound;
class SoundManager;
class Stream;

// A three-second ring of mono 16-bit PCM at 22050 samples per second that its own worker thread
// refills, one second at a time, from the PCM stream of the playback. Every operation on the
// device buffer, the stream and the positions runs under the buffer's lock.
class StreamingSoundBuffer {
public:
    static constexpr uint32_t kRingBytes = 132300;
    static constexpr uint32_t kRefillBytes = 44100;
    static constexpr uint32_t kWaitMs = 100;
    static constexpr uint32_t kFlag_Looping = 2;
    static constexpr uint32_t kFlag_Playing = 4;

    explicit StreamingSoundBuffer(SoundManager& manager);
    // Stops and releases the device buffer. The worker must have been joined (SoundManager's
    // shutdown does that first).
    virtual ~StreamingSoundBuffer();
    StreamingSoundBuffer(const StreamingSoundBuffer&) = delete;
    StreamingSoundBuffer& operator=(const StreamingSoundBuffer&) = delete;

    // Creates the device buffer and starts the worker. False without a device.
    bool Start();
    // Plays data length bytes of the stream from data start, the stream being at stream
    // position: fills two thirds of the ring, then plays the whole ring looping from its start.
    bool Play(Stream* stream, uint32_t streamPosition, uint32_t dataStart, uint32_t dataLength, int loop);
    // While playing: stops, rewinds the stream to the data start and lets go of it.
    void Stop();
    // Hundredths of a decibel (0 to -10000) and pan (-10000 to 10000), passed to the device.
    void SetVolume(int32_t volume);
    void SetPan(int32_t pan);
    // Fills the next second of the ring at the write position from the stream.
    void Refill();
    // The worker's step: refills when less than a second lies between the play cursor and the
    // write position.
    void TopUp();
    // Waits for the worker to end (after the manager's stop request).
    void Join();

    uint32_t GetFlags();
    uint32_t GetWritePosition();
    uint32_t GetBytesConsumed();
    AudioBuffer* GetDeviceBuffer() const { return mDeviceBuffer; }

private:
    void ThreadMain();
    void StopLocked();
    void RefillLocked();

    SoundManager& mManager;
    uint32_t mFlags = 0;
    AudioBuffer* mDeviceBuffer = nullptr;
    uint32_t mWritePosition = 0;
    uint32_t mDataLength = 0;
    uint32_t mBytesConsumed = 0;
    uint32_t mDataStart = 0;
    Stream* mStream = nullptr;
    std::mutex mLock;
    std::thread mThread;
};

// The pool of streaming sound buffers with the list of playing sounds, the listener and the three
// group volumes; owned by GEngine.
class SoundManager {
public:
    static constexpr int kMaxBuffers = 128;
    static constexpr int kGrowBy = 20;
    static constexpr int kGroupCount = 3;
    static constexpr float kListenerThreshold = 0.001f;

    SoundManager();
    // Stops what still plays, asks every worker to stop, wakes them all and joins them before
    // the buffers go.
    virtual ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // The output the buffers are made on (not owned; null: sounds stay silent).
    void SetDevice(AudioDevice* device) { mDevice = device; }
    AudioDevice* GetDevice() const { return mDevice; }

    // A free buffer, else a new started one while fewer than kMaxBuffers are in use; else null.
    StreamingSoundBuffer* GetStreamBuffer();
    // Stops the buffer and moves it to the free list.
    void ReleaseStreamBuffer(StreamingSoundBuffer* buffer);
    // Locks the sound and keeps it in the first empty slot of the playing list.
    void AddPlaying(Sound* sound);
    // Empties the sound's slot and unlocks it.
    void RemovePlaying(Sound* sound);

    // Once per frame after the frame is presented: advances every playing sound to the current
    // multimedia-timer time.
    void Update();
    void StopAll();
    void PauseAll();
    void ResumeAll();

    // Switching off stops every playing sound without notification; while off no sound takes a
    // buffer.
    void SetEnabled(int on);
    int IsEnabled() const { return mEnabled; }
    // Ignored when each component moved by less than kListenerThreshold. Only the yaw
    // (angles.y) is used, for panning.
    void SetListener(const Vector3& position, const Vector3& angles);
    const Vector3& GetListenerPosition() const { return mListenerPosition; }
    const Vector3& GetListenerAngles() const { return mListenerAngles; }
    // Groups 0 (sound), 1 (music) and 2 (dialog), in percent, 100 at first; another group reads
    // as 0 and is not stored. A change re-applies the volume of the group's playing sounds.
    int GetGroupVolume(int group) const;
    void SetGroupVolume(int group, int percent);

    int GetInUseCount() const { return mInUse.GetCount(); }
    int GetFreeCount() const { return mFree.GetCount(); }
    // Occupied slots of the playing list.
    int GetPlayingCount() const;
    int GetPlayingSlots() const { return mPlaying.GetCount(); }
    // The sound in a slot of the playing list, or null for an empty slot.
    Sound* GetPlayingAt(int slot) const { return mPlaying.Get(slot); }

    // The workers' wait: true when shutdown was asked for, false after the time-out.
    bool WaitForStop(uint32_t milliseconds);

private:
    template <class Action>
    void ForEachPlaying(Action action);

    PtrArrayOf<StreamingSoundBuffer> mInUse{kGrowBy};
    PtrArrayOf<StreamingSoundBuffer> mFree{kGrowBy};
    PtrArrayOf<Sound> mPlaying{kGrowBy};
    int32_t mEnabled = 1;
    Vector3 mListenerPosition;
    Vector3 mListenerAngles;
    int32_t mGroupVolumes[kGroupCount] = {100, 100, 100};
    AudioDevice* mDevice = nullptr;
    std::mutex mEventMutex;
    std::condition_variable mEvent;
    bool mStopping = false;
};
