#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class AudioDevice;

// One secondary buffer: a ring of mono 16-bit PCM at 22050 samples per second that the device's
// mixer plays from its play cursor. Volume is an attenuation in hundredths of a decibel (0 to
// -10000), pan -10000 (left only) to 10000 (right only); the far side is attenuated by |pan|.
// Lock of a playing buffer hands out a staging copy that Unlock writes into the ring, so the
// writer never shares bytes with the mixer; a stopped buffer, which the mixer does not read, hands
// out the ring itself. Unlock comes before the next Play.
class AudioBuffer {
public:
    static constexpr int32_t kVolumeMin = -10000;
    static constexpr int32_t kPanMax = 10000;

    ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    // Bytes at offset (even, inside the ring); the part past the ring's end wraps to its start
    // (second pointer). False when the region is empty or not inside the ring.
    bool Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
              uint32_t* secondBytes);
    // Writes the staged bytes of the last Lock into the ring.
    void Unlock();
    // Plays from the cursor; looping wraps at the end of the ring, else playback stops there.
    void Play(bool looping);
    void Stop();
    bool IsPlaying() const;
    // The play cursor in bytes.
    uint32_t GetPosition() const;
    void SetPosition(uint32_t bytes);
    void SetVolume(int32_t hundredthsDb);
    void SetPan(int32_t pan);
    int32_t GetVolume() const;
    int32_t GetPan() const;
    uint32_t GetSize() const { return mBytes; }

private:
    friend class AudioDevice;
    AudioBuffer(AudioDevice& device, uint32_t bytes);
    // The mixer's part, under the device lock: adds frames of this buffer into the stereo sums.
    void MixInto(int32_t* sums, int frames);
    void UpdateGains();

    AudioDevice& mDevice;
    uint32_t mBytes;
    std::vector<int16_t> mRing;
    std::vector<uint8_t> mStaging;
    uint32_t mStagedOffset = 0;
    uint32_t mStagedBytes = 0;
    uint32_t mCursor = 0; // in samples
    bool mPlaying = false;
    bool mLooping = false;
    int32_t mVolume = 0;
    int32_t mPan = 0;
    int32_t mGainLeft = kUnity;
    int32_t mGainRight = kUnity;
    static constexpr int32_t kUnity = 1 << 16;
};

// The sound output: our own mixer of secondary buffers into 22050 Hz stereo 16-bit frames, fed to
// SDL's audio device when one is opened (SDL_AUDIODRIVER=dummy or disk with SDL_DISKAUDIOFILE for
// headless runs). Without an output the buffers still work and Mix can be called directly.
class AudioDevice {
public:
    static constexpr int kRate = 22050;
    static constexpr int kChannels = 2;

    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens SDL's audio device at 22050 Hz stereo 16-bit and starts the callback. False when no
    // audio device can be opened (the game then stays silent).
    bool OpenOutput();
    bool HasOutput() const { return mDeviceId != 0; }

    // A new buffer of the byte size (rounded down to whole samples, at least one sample), owned
    // by the caller; it must be deleted before the device.
    AudioBuffer* CreateBuffer(uint32_t bytes);

    // Mixes the next frames of every playing buffer into out (interleaved left, right), advancing
    // their cursors. The audio callback calls it; tests and benchmarks may call it directly.
    void Mix(int16_t* out, int frames);
    // Frames mixed since the device was made: the output's own clock. SDL's disk driver keeps
    // its own pace, behind the wall clock on a busy machine, so a capture is timed by this.
    uint64_t GetMixedFrames() const { return mMixedFrames.load(std::memory_order_acquire); }

private:
    friend class AudioBuffer;
    static void Callback(void* self, uint8_t* stream, int length);
    void Remove(AudioBuffer* buffer);

    mutable std::mutex mMutex;
    std::vector<AudioBuffer*> mBuffers;
    std::vector<int32_t> mSums;
    std::atomic<uint64_t> mMixedFrames{0};
    uint32_t mDeviceId = 0;
};

// Gain in 1/65536 for an attenuation in hundredths of a decibel: 10^(value / 2000); -10000 or
// below is silence.
int32_t AttenuationToGain(int32_t hundredthsDb);
