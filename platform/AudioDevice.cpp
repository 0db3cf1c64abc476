/*
 * Mixes mono sample rings into stereo frames on demand. SDL's audio thread enters through
 * Callback; Mix takes the device mutex, clears the sums, lets each listed buffer add its samples
 * through MixInto and clamps the result to 16 bits. Play state, cursor and gains change under the
 * same mutex, so a change falls between two mixes and not inside one. Buffers join the list in
 * CreateBuffer and leave it in their destructor, which uses the device.
 */
#include "platform/AudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr int kCallbackFrames = 256;
constexpr int kBytesPerSample = 2;
}

int32_t AttenuationToGain(int32_t hundredthsDb)
{
    if (hundredthsDb <= AudioBuffer::kVolumeMin)
        return 0;
    if (hundredthsDb >= 0)
        return 1 << 16;
    // -2000 gives 65536 * 0.1 = 6553.6, rounded to 6554. The cases above bound the result to
    // 0..65536, so a gain never amplifies.
    return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, hundredthsDb / 2000.0)));
}

// ---- AudioBuffer

AudioBuffer::AudioBuffer(AudioDevice& device, uint32_t bytes)
    : mDevice(device), mBytes(std::max<uint32_t>(bytes / kBytesPerSample, 1) * kBytesPerSample),
      mRing(mBytes / kBytesPerSample, 0)
{
}

// Remove waits for the mutex, so a mix in progress finishes before the ring is freed.
AudioBuffer::~AudioBuffer() { mDevice.Remove(this); }

bool AudioBuffer::Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                       uint32_t* secondBytes)
{
    // Odd offsets and sizes are refused because the ring holds two-byte samples.
    if (bytes == 0 || bytes > mBytes || offset >= mBytes || (offset & 1) || (bytes & 1))
        return false;
    // In a ring of 1000 bytes, 200 bytes at offset 900 split into a head of 100 and 100 more at
    // the ring's start.
    uint32_t head = std::min(bytes, mBytes - offset);
    uint8_t* ring = reinterpret_cast<uint8_t*>(mRing.data());
    uint8_t* region = nullptr;
    uint8_t* wrapped = nullptr;
    {
        std::lock_guard<std::mutex> lock(mDevice.mMutex);
        if (mPlaying) {
            // Filled with the present contents, so bytes the writer leaves alone go back
            // unchanged. The resize may move the array, which ends the use of pointers from an
            // earlier Lock.
            mStaging.resize(bytes);
            std::memcpy(mStaging.data(), ring + offset, head);
            std::memcpy(mStaging.data() + head, ring, bytes - head);
            mStagedOffset = offset;
            mStagedBytes = bytes;
            region = mStaging.data();
            wrapped = region + head;
        } else {
            // The mixer reads no stopped buffer, so the writer may have the ring itself.
            mStagedBytes = 0;
            region = ring + offset;
            wrapped = ring;
        }
    }
    *first = region;
    *firstBytes = head;
    if (second)
        *second = bytes > head ? wrapped : nullptr;
    if (secondBytes)
        *secondBytes = bytes - head;
    return true;
}

void AudioBuffer::Unlock()
{
    if (mStagedBytes == 0)
        return;
    // Must split the region exactly as Lock did.
    uint32_t head = std::min(mStagedBytes, mBytes - mStagedOffset);
    std::lock_guard<std::mutex> lock(mDevice.mMutex);
    uint8_t* ring = reinterpret_cast<uint8_t*>(mRing.data());
    std::memcpy(ring + mStagedOffset, mStaging.data(), head);
    std::memcpy(ring, mStaging.data() + head, mStagedBytes - head);
    // Makes a repeated Unlock do nothing.
    mStagedBytes = 0;
}

void AudioBuffer::Play(bool looping)
{
    std::lock_guard<std::mutex> lock(mDevice.mMutex);
    // The cursor is not rewound: after Stop, playback resumes where it was. A buffer that ran to
    // its end has its cursor at 0 and starts over.
    mPlaying = true;
    mLooping = looping;
}

void AudioBuffer::Stop()
{
    std::lock_guard<std::mutex> lock(mDevice.mMutex);
    mPlaying = false;
}

bool AudioBuffer::IsPlaying() const
{
    std::lock_guard<std::mutex> lock(mDevice.mMutex);
    return mPlaying;
}

uint32_t AudioBuffer::GetPosition() const
{
    std::lock_guard<std::mutex> lock(mDevice.mMutex);
    return mCursor * kBytesPerSample;
}

void AudioBuffer::SetPosition(uint32_t bytes)
{
    std::lock_guard<std::mutex> lock(mDevice.mMutex);
    // Rounds down to a whole sample and wraps: in a ring of 500 samples, byte 1005 is sample 502,
    // which becomes sample 2.
    mCursor = (bytes / kBytesPerSample) % static_cast<uint32_t>(mRing.size());
}

void AudioBuffer::SetVolume(int32_t hundredthsDb)
{
    std::lock_guard<std::mutex> lock(mDevice.mMutex);
    mVolume = std::clamp(hundredthsDb, kVolumeMin, 0);
    UpdateGains();
}

void AudioBuffer::SetPan(int32_t pan)
{
    std::lock_guard<std::mutex> lock(mDevice.mMutex);
    mPan = std::clamp(pan, -kPanMax, kPanMax);
    UpdateGains();
}

int32_t AudioBuffer::GetVolume() const
{
    std::lock_guard<std::mutex> lock(mDevice.mMutex);
    return mVolume;
}

int32_t AudioBuffer::GetPan() const
{
    std::lock_guard<std::mutex> lock(mDevice.mMutex);
    return mPan;
}

// The caller holds the device mutex. Volume -1000 with pan 3000 gives left -4000 (gain 655) and
// right -1000 (gain 20724); a sum below -10000 is simply silence.
void AudioBuffer::UpdateGains()
{
    // The pan attenuates only the side away from the sound, on top of the volume.
    int32_t left = mVolume + (mPan > 0 ? -mPan : 0);
    int32_t right = mVolume + (mPan < 0 ? mPan : 0);
    mGainLeft = AttenuationToGain(left);
    mGainRight = AttenuationToGain(right);
}

void AudioBuffer::MixInto(int32_t* sums, int frames)
{
    if (!mPlaying)
        return;
    const uint32_t size = static_cast<uint32_t>(mRing.size());
    const int16_t* ring = mRing.data();
    const int64_t left = mGainLeft;
    const int64_t right = mGainRight;
    uint32_t cursor = mCursor;
    for (int i = 0; i < frames; ++i) {
        int64_t sample = ring[cursor];
        sums[2 * i] += static_cast<int32_t>((sample * left) >> 16);
        sums[2 * i + 1] += static_cast<int32_t>((sample * right) >> 16);
        // The cursor returns to 0 in both modes; without looping the rest of the frames get
        // nothing from this buffer.
        if (++cursor == size) {
            cursor = 0;
            if (!mLooping) {
                mPlaying = false;
                break;
            }
        }
    }
    mCursor = cursor;
}

// ---- AudioDevice

AudioDevice::~AudioDevice()
{
    if (mDeviceId) {
        // Closing comes first because the callback uses this object's mutex and buffers.
        SDL_CloseAudioDevice(mDeviceId);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool AudioDevice::OpenOutput()
{
    if (mDeviceId)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = kChannels;
    want.samples = kCallbackFrames;
    want.callback = &AudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The last 0 allows no format changes, so SDL converts if the hardware differs and Mix can
    // count on the requested format.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    mDeviceId = id;
    // SDL opens a device paused; callbacks begin here.
    SDL_PauseAudioDevice(id, 0);
    return true;
}

AudioBuffer* AudioDevice::CreateBuffer(uint32_t bytes)
{
    AudioBuffer* buffer = new AudioBuffer(*this, bytes);
    // The list may be in use by a mix on the audio thread.
    std::lock_guard<std::mutex> lock(mMutex);
    mBuffers.push_back(buffer);
    return buffer;
}

void AudioDevice::Remove(AudioBuffer* buffer)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mBuffers.erase(std::remove(mBuffers.begin(), mBuffers.end(), buffer), mBuffers.end());
}

void AudioDevice::Mix(int16_t* out, int frames)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSums.assign(static_cast<std::size_t>(frames) * kChannels, 0);
    for (AudioBuffer* buffer : mBuffers)
        buffer->MixInto(mSums.data(), frames);
    for (std::size_t i = 0; i < mSums.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(mSums[i], -32768, 32767));
    // Counts silent frames too, after they are written to out.
    mMixedFrames.fetch_add(static_cast<uint64_t>(frames), std::memory_order_release);
}

void AudioDevice::Callback(void* self, uint8_t* stream, int length)
{
    // Four bytes make a frame, so 1024 bytes are 256 frames.
    int frames = length / static_cast<int>(kChannels * sizeof(int16_t));
    static_cast<AudioDevice*>(self)->Mix(reinterpret_cast<int16_t*>(stream), frames);
}
