#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/Resource.h"
#include "engine/Vector3.h"

class MemoryStream;
class QuantTable;
class SoundManager;
class Stream;
class StreamingSoundBuffer;
class UIEvent;

// Echo of a short positional sound: count copies, each delay samples after the previous one,
// the first shifted right by (step shift - base shift + 4), each further one by step shift more.
// A count of 0 means no echo.
struct SoundEcho {
    uint8_t mCount = 0;
    uint8_t mBaseShift = 0;
    uint16_t mStepShift = 0;
    int32_t mDelay = 0;

    bool operator==(const SoundEcho& other) const = default;
};

// PCM bytes per second of every sound: mono, 16-bit, 22050 samples per second.
constexpr uint32_t kSoundBytesPerSecond = 44100;

// The data of a sound: a .cmp file or a RIFF WAVE file whose PCM is taken as mono 16-bit at
// 22050 samples per second. Hands out one PCM stream per playback.
class SoundRes : public Resource {
public:
    static constexpr const char* kTypeName = "soundres";
    static constexpr const char* kDefaultFile = "default.wav";
    // Sounds shorter than this get their echo mixed in memory; longer ones play without it.
    static constexpr double kEchoMaxSeconds = 2.0;
    // Streams of ended playbacks kept for the next playbacks of the data, so that a sound played
    // again neither reopens its file nor mixes its echo anew: this many for one data, and in all
    // no more than kSpareStreamsInAll (each may hold a file open or its bytes). Longer sounds keep
    // none: their playback outlasts the opening by far.
    static constexpr int kSpareStreams = 16;
    static constexpr int kSpareStreamsInAll = 64;
    static constexpr uint32_t kSpareStreamMaxBytes = 5 * kSoundBytesPerSecond;

    explicit SoundRes(const char* name);
    ~SoundRes() override;

    // Finds the file (".cmp", then ".wav", then "default.wav") and reads where its data lies.
    // Unparseable files are the fatal "Error reading %s".
    void Load() override;
    void Unload() override;
    const char* TypeName() const override { return kTypeName; }
    uint32_t MemoryUsage(uint32_t* second) const override;

    // Opens the sound's file: the name with ".cmp" (or as it is when it holds a "."), then with
    // ".wav", through the raw open; with `position` set the stream stands at the file's first
    // byte, whose offset goes to *offset. A miss is reported and "default.wav" opened; without
    // that the fatal "Error opening %s". *size: the file's bytes from *offset.
    Stream* OpenFile(uint32_t* offset, uint32_t* size, bool position);
    // Seconds of PCM.
    double GetLength();
    // Keeps the file's bytes up to the end of its data in memory.
    void Preload();
    // A PCM stream for one playback, owned by the caller until it goes back by ReleaseStream: a
    // spare one kept for the same echo, else a new one; *duration in seconds, *dataStart and *dataLength the stream positions of the PCM.
    // Short sounds with an echo get the echo mixed in.
    Stream* OpenStream(const SoundEcho& echo, double* duration, uint32_t* dataStart, uint32_t* dataLength);
    // Takes back a stream that OpenStream gave out for the echo, with the data start and length it
    // answered; kept at its data start for a later playback while the data is loaded and both
    // limits leave room, deleted otherwise.
    void ReleaseStream(Stream* stream, const SoundEcho& echo, uint32_t dataStart, uint32_t dataLength);
    int GetSpareStreamCount() const { return mSpareCount; }

    uint32_t GetPcmBytes() const { return mPcmBytes; }
    uint32_t GetDataOffset() const { return mDataOffset; }
    uint32_t GetCompressedSize() const { return mCompressedSize; }
    bool IsCompressed() const { return mCompressed; }
    bool IsPreloaded() const { return mCopy != nullptr; }

private:
    struct SpareStream {
        Stream* mStream = nullptr;
        SoundEcho mEcho;
        uint32_t mDataStart = 0;
        uint32_t mDataLength = 0;
    };

    // The echo a playback asked for as it is mixed: none for a sound too long to carry one.
    SoundEcho EchoMixed(const SoundEcho& echo) const;
    void DropSpareStreams();
    void LoadHeader(Stream* stream, uint32_t base, uint32_t size);
    void WalkRiff(Stream* stream, uint32_t base, uint32_t end);
    Stream* OpenEchoStream(const SoundEcho& echo, double* duration, uint32_t* dataLength);
    // A stream over the PCM (decoded for .cmp) standing at its first byte; *dataStart its position.
    Stream* OpenPcm(uint32_t* dataStart);
    [[noreturn]] void ErrorReading() const;

    MemoryStream* mCopy = nullptr;
    SpareStream mSpares[kSpareStreams];
    int mSpareCount = 0;
    uint32_t mPcmBytes = 0;
    uint32_t mDataOffset = 0;
    uint32_t mCompressedSize = 0;
    bool mCompressed = false;
};

// One playable instance of sound data, with its own clock: it plays from its start time to its
// end time whether or not it holds a streaming buffer, so one that leaves the hearing range, waits
// for a buffer or is paused picks up at the right place.
class Sound : public Resource {
public:
    static constexpr const char* kTypeName = "sound";
    static constexpr uint32_t kFlag_Positional = 1;
    static constexpr uint32_t kFlag_Looping = 2;
    static constexpr uint32_t kFlag_Waiting = 4;
    static constexpr uint32_t kFlag_Paused = 8;
    static constexpr uint32_t kFlag_Playing = 16;
    static constexpr float kDefaultRange = 1e9f;
    // A short sound this close is heard as if it were not positional.
    static constexpr float kNearbySquared = 576.0f;
    static constexpr int32_t kPanRange = 2500;
    static constexpr int32_t kSilence = -10000;

    // Instances' blocks are kept in a pool of this many for the next instances: every sound an
    // entity plays is a new instance. Main thread only, as every operation on instances.
    static constexpr int kSpareBlocks = 64;

    Sound(SoundRes* data, const char* name);
    ~Sound() override;
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);

    void Load() override;
    void Unload() override;
    const char* TypeName() const override { return kTypeName; }
    uint32_t MemoryUsage(uint32_t* second) const override;

    // Plays from the start, looping or once; the end message (owned from here on) is posted when
    // a non-looping sound ends. A message with looping is the fatal
    // "Cannot send notifications for looping sound".
    void Play(int loop, UIEvent* endMessage);
    // Stops; with notify the end message is posted, otherwise deleted.
    void Stop(int notify);
    void Pause();
    void Resume();
    // The per-frame step of a playing sound (SoundManager::Update).
    void Update(uint32_t now);
    void SetVolume(int percent);
    int GetVolume() const { return mVolume; }
    void SetPosition(float x, float y, float z);
    void SetRange(float nearDistance, float farDistance);
    void GetRange(float* nearDistance, float* farDistance) const;
    void SetPositional(int on);
    void SetEcho(const SoundEcho& echo);
    void SetData(SoundRes* data);
    void SetGroup(int group) { mGroup = group; }
    int GetGroup() const { return mGroup; }

    SoundRes* GetData() const { return mData; }
    uint32_t GetFlags() const { return mFlags; }
    uint32_t GetStartTime() const { return mStartTime; }
    uint32_t GetEndTime() const { return mEndTime; }
    const Vector3& GetPosition() const { return mPosition; }
    StreamingSoundBuffer* GetBuffer() const { return mBuffer; }
    Stream* GetStream() const { return mStream; }
    // True when neither playing nor paused.
    bool IsDone() const { return !(mFlags & (kFlag_Playing | kFlag_Paused)); }

    // Percent (after the group volume) to attenuation in hundredths of a decibel.
    static int32_t VolumeToAttenuation(int groupVolume, int volume);
    // The distance factor 0 to 100 between near and far.
    static int DistanceFactor(float distance, float nearDistance, float farDistance);
    // Pan of a sound at offset (dx, dz) from a listener facing yaw, -2500 to 2500.
    static int32_t PanFor(float dx, float dz, float yaw);

private:
    void StartStreaming(uint32_t now);
    void UpdatePositional();
    void GiveBufferBack();
    float DistanceSquared() const;
    SoundManager* Manager() const;

    SoundRes* mData;
    StreamingSoundBuffer* mBuffer = nullptr;
    Vector3 mPosition;
    int32_t mVolume = 100;
    float mNear = kDefaultRange;
    float mFar = kDefaultRange;
    UIEvent* mEndMessage = nullptr;
    uint32_t mFlags = 0;
    Stream* mStream = nullptr;
    uint32_t mDataStart = 0;
    uint32_t mDataLength = 0;
    SoundEcho mEcho;
    uint32_t mStartTime = 0;
    uint32_t mPauseTime = 0;
    uint32_t mEndTime = 0;
    int32_t mGroup = 0;
};

// The quantiser table the .cmp decoder steps through: the engine's, else one built once for the
// process (tools and tests without an engine).
const QuantTable& GetQuantTable();
