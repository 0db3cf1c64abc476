/*
 * Locates the PCM of a .cmp or WAVE file, hands it out as streams and runs each playback against a
 * millisecond clock. SoundRes::Load records where the data lies; OpenStream then answers with a
 * spare stream, an echo mixed in memory or a fresh stream. Sound::Play puts the sound on the
 * manager's list, and Update decides whether it ends, waits or gets a streaming buffer through
 * StartStreaming. A waiting or paused sound can keep its stream without a buffer, and Stop gives
 * the buffer back before the stream returns to the SoundRes.
 */
#include "engine/Sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/BlockPool.h"
#include "engine/ByteOrder.h"
#include "engine/CmpStream.h"
#include "engine/EngineGlobals.h"
#include "engine/FatalError.h"
#include "engine/FileManager.h"
#include "engine/GEngine.h"
#include "engine/ObjectRegistry.h"
#include "engine/SoundManager.h"
#include "engine/Stream.h"
#include "engine/TextUtils.h"
#include "engine/UIEvent.h"
#include "platform/Clock.h"

namespace {

constexpr int kPathSize = 300;
constexpr uint32_t kRiffHeaderSize = 12;
constexpr uint32_t kMinFmtSize = 14;

bool TagIs(const uint8_t* bytes, const char* tag) { return std::memcmp(bytes, tag, 4) == 0; }

// A read-only view of bytes another object owns.
MemoryStream* ViewOf(uint8_t* data, uint32_t size)
{
    auto* view = new MemoryStream;
    view->SetBuffer(data, size, false, kStreamMode_Read);
    return view;
}

uint32_t ElapsedSince(uint32_t start) { return GetClock().GetTime() - start; }

// Streams kept by all sound data.
int gSpareStreamsKept = 0;

// Blocks of deleted instances, handed to the next ones.
BlockPool<sizeof(Sound), 1, Sound::kSpareBlocks> gSoundBlocks;

} // namespace

const QuantTable& GetQuantTable()
{
    static const QuantTable table(QuantTable::kMaximum, QuantTable::kSteps);
    return table;
}

// ---- SoundRes

SoundRes::SoundRes(const char* name) : Resource(name) {}

SoundRes::~SoundRes()
{
    mLockCount = 0;
    SoundRes::Unload();
}

void SoundRes::Unload()
{
    // Spare streams may be views into mCopy's bytes, so they go before the copy does.
    DropSpareStreams();
    delete mCopy;
    mCopy = nullptr;
    Resource::Unload();
}

uint32_t SoundRes::MemoryUsage(uint32_t* second) const
{
    if (second)
        *second = 0;
    uint32_t total = sizeof(*this);
    if (mCopy)
        total += mCopy->Size() + sizeof(MemoryStream);
    return total;
}

Stream* SoundRes::OpenFile(uint32_t* offset, uint32_t* size, bool position)
{
    FileManagerList* files = EngineGlobals::mFileManagers;
    char names[2][kPathSize];
    // A dot anywhere in the name counts as an extension, and both tries then use the name
    // unchanged. Without one, step is tried as step.cmp and then step.wav.
    bool hasExtension = std::strchr(mName, '.') != nullptr;
    std::snprintf(names[0], kPathSize, hasExtension ? "%s" : "%s.cmp", mName);
    std::snprintf(names[1], kPathSize, hasExtension ? "%s" : "%s.wav", mName);
    for (const char* name : names) {
        if (Stream* stream = files ? files->OpenRaw(name, offset, size, position) : nullptr)
            return stream;
    }
    if (GEngine* engine = EngineGlobals::mApplication)
        engine->ReportNotFound(kTypeName, names[1]);
    else
        LogResourceNotFound(kTypeName, names[1]);
    if (Stream* stream = files ? files->OpenRaw(kDefaultFile, offset, size, position) : nullptr)
        return stream;
    FatalErrorf("Error opening %s", kDefaultFile);
}

void SoundRes::ErrorReading() const { FatalErrorf("Error reading %s", mName); }

void SoundRes::Load()
{
    if (IsLoaded())
        return;
    Resource::Load();
    uint32_t base = 0;
    uint32_t size = 0;
    // Owned here, so a file that cannot be read is let go of on the fatal path too.
    std::unique_ptr<Stream> stream(OpenFile(&base, &size, true));
    mCompressedSize = 0;
    mPcmBytes = 0;
    mCompressed = false;
    LoadHeader(stream.get(), base, size);
    // In either format LoadHeader leaves the stream on the first data byte. This position includes
    // base; it is not relative to it.
    mDataOffset = stream->Tell();
}

void SoundRes::LoadHeader(Stream* stream, uint32_t base, uint32_t size)
{
    uint8_t header[kCmpHeaderSize];
    uint32_t got = stream->Read(header, kCmpHeaderSize);
    if (got == kCmpHeaderSize && GetU32(header) == kCmpMagic && GetU32(header + 4) == kCmpVersion) {
        mCompressed = true;
        // Coded bytes past the end of the file are not there to keep.
        mCompressedSize = std::min(GetU32(header + 8), size >= kCmpHeaderSize ? size - kCmpHeaderSize : 0);
        mPcmBytes = GetU32(header + 12);
        return;
    }
    WalkRiff(stream, base, static_cast<uint32_t>(std::min<uint64_t>(uint64_t{base} + size, UINT32_MAX)));
}

// Each pass starts with the id of the current chunk already read. The walk stops at the first data
// chunk after a fmt chunk, or at the end of the file; a data chunk met earlier is remembered. A
// missing fmt chunk is accepted, a missing data chunk is fatal.
void SoundRes::WalkRiff(Stream* stream, uint32_t base, uint32_t end)
{
    uint8_t bytes[kRiffHeaderSize];
    stream->Seek(base);
    if (stream->Read(bytes, kRiffHeaderSize) != kRiffHeaderSize || !TagIs(bytes, "RIFF") || !TagIs(bytes + 8, "WAVE"))
        ErrorReading();
    uint8_t id[4];
    if (stream->Read(id, 4) != 4)
        ErrorReading();
    bool fmtSeen = false;
    bool dataSeen = false;
    uint32_t dataPosition = 0;
    for (;;) {
        uint8_t sizeBytes[4];
        if (stream->Read(sizeBytes, 4) != 4)
            break;
        uint32_t chunkSize = GetU32(sizeBytes);
        uint32_t contents = stream->Tell();
        uint32_t consumed = 0;
        if (TagIs(id, "data")) {
            dataPosition = contents;
            dataSeen = true;
            // A size past the end of the file is cut to the bytes present.
            mPcmBytes = std::min(chunkSize, end > contents ? end - contents : 0);
            if (fmtSeen)
                break;
        } else if (TagIs(id, "fmt ")) {
            if (chunkSize < kMinFmtSize)
                ErrorReading();
            // Reading in pieces lets a fmt chunk of any size pass through a fixed buffer. If its
            // first four bytes are all zero, the chunk does not count as seen.
            uint8_t piece[256];
            uint32_t first = 0;
            while (consumed < chunkSize) {
                uint32_t want = std::min<uint32_t>(sizeof(piece), chunkSize - consumed);
                if (stream->Read(piece, want) != want)
                    ErrorReading();
                if (consumed == 0)
                    first = GetU32(piece);
                consumed += want;
            }
            fmtSeen = fmtSeen || first != 0;
        }
        // RIFF pads chunks to an even length: contents at 44 with a size of 5 put the next chunk
        // at 50. The 64-bit sum keeps a huge size from wrapping around.
        uint64_t next = uint64_t{contents} + chunkSize + (chunkSize & 1);
        if (next > end || !stream->Seek(static_cast<uint32_t>(next)))
            break;
        if (stream->Read(id, 4) != 4)
            break;
    }
    if (!dataSeen)
        ErrorReading();
    stream->Seek(dataPosition);
}

double SoundRes::GetLength()
{
    if (!IsLoaded())
        Load();
    Touch();
    return mPcmBytes * (1.0 / kSoundBytesPerSecond);
}

void SoundRes::Preload()
{
    if (!IsLoaded())
        Load();
    Touch();
    if (mCopy)
        return;
    uint32_t first = 0;
    uint32_t size = 0;
    Stream* stream = OpenFile(&first, &size, true);
    // The sound's first byte need not be at position 0 of the stream. With it at 1000, data at
    // 1044 and 500 PCM bytes, offset is 44 and 544 bytes are wanted.
    uint32_t offset = mDataOffset - first;
    uint64_t wanted = uint64_t{offset} + (mCompressed ? mCompressedSize : mPcmBytes);
    auto* copy = new MemoryStream;
    if (wanted <= size && copy->Load(stream, static_cast<uint32_t>(wanted))) {
        mCopy = copy;
        // From here on the offset is an index into the copy, as OpenPcm expects.
        mDataOffset = offset;
    } else {
        delete copy;
    }
    delete stream;
}

// Positions differ by source: a decoder and a view of the copy start at 0, a plain file stream at
// mDataOffset. Callers add *dataStart to reach a place in the PCM.
Stream* SoundRes::OpenPcm(uint32_t* dataStart)
{
    *dataStart = 0;
    if (mCompressed) {
        auto* decoder = new CmpStream(GetQuantTable());
        if (mCopy) {
            decoder->Attach(ViewOf(mCopy->GetData() + mDataOffset, mCopy->Size() - mDataOffset), 0, mCompressedSize);
        } else {
            uint32_t offset = 0;
            uint32_t size = 0;
            decoder->Attach(OpenFile(&offset, &size, false), mDataOffset, mCompressedSize);
        }
        return decoder;
    }
    if (mCopy)
        return ViewOf(mCopy->GetData() + mDataOffset, mCopy->Size() - mDataOffset);
    uint32_t offset = 0;
    uint32_t size = 0;
    Stream* file = OpenFile(&offset, &size, true);
    file->Seek(mDataOffset);
    *dataStart = mDataOffset;
    return file;
}

// Gives the key under which streams are kept and looked up. An echo with a count of 0 becomes the
// default whatever its other fields hold, so it matches a plain spare stream.
SoundEcho SoundRes::EchoMixed(const SoundEcho& echo) const
{
    return echo.mCount != 0 && mPcmBytes * (1.0 / kSoundBytesPerSecond) < kEchoMaxSeconds ? echo : SoundEcho();
}

void SoundRes::DropSpareStreams()
{
    for (int i = 0; i < mSpareCount; ++i)
        delete mSpares[i].mStream;
    // The shared total must drop as well, or the overall limit would fill up with streams that no
    // longer exist.
    gSpareStreamsKept -= mSpareCount;
    mSpareCount = 0;
}

void SoundRes::ReleaseStream(Stream* stream, const SoundEcho& echo, uint32_t dataStart, uint32_t dataLength)
{
    if (!stream)
        return;
    if (!IsLoaded() || dataLength > kSpareStreamMaxBytes || mSpareCount == kSpareStreams ||
        gSpareStreamsKept >= kSpareStreamsInAll) {
        delete stream;
        return;
    }
    stream->Seek(dataStart);
    mSpares[mSpareCount++] = SpareStream{stream, EchoMixed(echo), dataStart, dataLength};
    ++gSpareStreamsKept;
}

Stream* SoundRes::OpenStream(const SoundEcho& echo, double* duration, uint32_t* dataStart, uint32_t* dataLength)
{
    if (!IsLoaded())
        Load();
    Touch();
    const SoundEcho mixed = EchoMixed(echo);
    for (int i = mSpareCount - 1; i >= 0; --i) {
        if (!(mSpares[i].mEcho == mixed))
            continue;
        // Copied out first, because the last spare moves into this slot.
        const SpareStream spare = mSpares[i];
        mSpares[i] = mSpares[--mSpareCount];
        --gSpareStreamsKept;
        *dataStart = spare.mDataStart;
        *dataLength = spare.mDataLength;
        *duration = spare.mDataLength * (1.0 / kSoundBytesPerSecond);
        return spare.mStream;
    }
    *dataStart = 0;
    if (mixed.mCount != 0)
        return OpenEchoStream(echo, duration, dataLength);
    *duration = mPcmBytes * (1.0 / kSoundBytesPerSecond);
    *dataLength = mPcmBytes;
    return OpenPcm(dataStart);
}

// Mixes the echo once into a new array, so playback reads plain PCM. With 22050 samples, count 2,
// delay 1000, step shift 1 and base shift 4 the result has 24050 samples; the first copy is
// shifted right by 1, the second by 2.
Stream* SoundRes::OpenEchoStream(const SoundEcho& echo, double* duration, uint32_t* dataLength)
{
    uint32_t samples = mPcmBytes / 2;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(samples) * 2, 0);
    uint32_t start = 0;
    Stream* pcm = OpenPcm(&start);
    pcm->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    delete pcm;

    uint32_t delay = static_cast<uint32_t>(std::max<int32_t>(echo.mDelay, 0));
    std::size_t total = std::size_t{echo.mCount} * delay + samples;
    auto* output = new uint8_t[total * 2];
    std::memset(output, 0, total * 2);
    std::copy(bytes.begin(), bytes.end(), output);
    int shift = static_cast<int>(echo.mStepShift) - echo.mBaseShift + 4;
    std::size_t offset = delay;
    for (int e = 1; e <= echo.mCount; ++e) {
        // Shifting a 32-bit int by less than 0 or more than 31 is undefined.
        int used = std::clamp(shift, 0, 31);
        for (uint32_t i = 0; i < samples; ++i) {
            int16_t in = static_cast<int16_t>(GetU16(&bytes[2 * std::size_t{i}]));
            uint8_t* at = output + 2 * (offset + i);
            PutU16(at, static_cast<uint16_t>(GetU16(at) + static_cast<uint16_t>(in >> used)));
        }
        shift += echo.mStepShift;
        offset += delay;
    }
    auto* stream = new MemoryStream;
    uint32_t outBytes = static_cast<uint32_t>(std::min<std::size_t>(total * 2, UINT32_MAX));
    stream->SetBuffer(output, outBytes, true, kStreamMode_Read);
    *duration = outBytes * (1.0 / kSoundBytesPerSecond);
    *dataLength = outBytes;
    return stream;
}

// ---- Sound

Sound::Sound(SoundRes* data, const char* name) : Resource(name), mData(data) {}

void* Sound::operator new(std::size_t size) { return gSoundBlocks.Allocate(size); }

void Sound::operator delete(void* block, std::size_t size) { gSoundBlocks.Free(block, size); }

Sound::~Sound()
{
    mLockCount = 0;
    Sound::Unload();
}

SoundManager* Sound::Manager() const
{
    GEngine* engine = EngineGlobals::mApplication;
    return engine ? engine->mSoundManager : nullptr;
}

void Sound::Load()
{
    if (IsLoaded() || !Manager() || !mData)
        return;
    mData->Lock();
    Resource::Load();
}

void Sound::Unload()
{
    if (!IsLoaded())
        return;
    // Stop returns the stream to mData, so it comes before the lock is given up.
    Stop(0);
    mData->Unlock();
    Resource::Unload();
}

uint32_t Sound::MemoryUsage(uint32_t* second) const
{
    if (second)
        *second = mBuffer ? StreamingSoundBuffer::kRingBytes : 0;
    return sizeof(*this) + (mBuffer ? sizeof(StreamingSoundBuffer) : 0);
}

// Turns the product of both percentages into a logarithmic attenuation: 50 gives 8000 *
// log10(0.5), cut to -2408. From 5 percent down the result is kSilence; 0 is caught first because
// its logarithm is not finite.
int32_t Sound::VolumeToAttenuation(int groupVolume, int volume)
{
    int v = groupVolume * volume / 100;
    if (v >= 100)
        return 0;
    if (v <= 0)
        return kSilence;
    return std::max(kSilence, static_cast<int32_t>(8000.0 * std::log10(v / 100.0)));
}

// Falls linearly from 100 at near to 0 at far: with 10 and 30, a distance of 15 gives 75. Equal
// limits are answered before they could divide by 0.
int Sound::DistanceFactor(float distance, float nearDistance, float farDistance)
{
    if (distance < nearDistance)
        return 100;
    if (distance > farDistance)
        return 0;
    if (farDistance <= nearDistance)
        return 100;
    int factor = 100 - static_cast<int>((distance - nearDistance) / (farDistance - nearDistance) * 100.0f);
    return std::clamp(factor, 0, 100);
}

// Ignores height: the offset becomes an angle from +z towards +x, less the yaw, wrapped to between
// -pi and pi. With yaw 0, an offset of (1, 0) pans to 2500 and (-1, 0) to -2500.
int32_t Sound::PanFor(float dx, float dz, float yaw)
{
    constexpr double pi = std::numbers::pi;
    Vector3 direction{dx, 0.0f, dz};
    direction.Normalize();
    double along = std::acos(std::clamp(static_cast<double>(direction.z), -1.0, 1.0));
    double heading = direction.x >= 0.0f ? along : 2.0 * pi - along;
    double a = std::fmod(heading - yaw, 2.0 * pi);
    if (a > pi)
        a -= 2.0 * pi;
    else if (a < -pi)
        a += 2.0 * pi;
    // Pan cannot tell front from back, so angles behind the listener are mirrored to the front: 3
    // pi / 4 becomes pi / 4, about 1250.
    if (a > pi / 2)
        a = pi - a;
    else if (a < -pi / 2)
        a = -pi - a;
    return static_cast<int32_t>(a * kPanRange * 2 / pi);
}

float Sound::DistanceSquared() const
{
    SoundManager* manager = Manager();
    if (!manager)
        return 0.0f;
    Vector3 offset;
    mPosition.Sub(offset, manager->GetListenerPosition());
    return offset.LengthSquared();
}

void Sound::Play(int loop, UIEvent* endMessage)
{
    SoundManager* manager = Manager();
    if (!manager) {
        delete endMessage;
        return;
    }
    if (endMessage && loop) {
        delete endMessage;
        FatalErrorf("Cannot send notifications for looping sound");
    }
    if (!IsLoaded())
        Load();
    Touch();
    Stop(0);
    mStartTime = GetClock().GetTime();
    mEndTime = mStartTime + static_cast<uint32_t>(mData->GetLength() * 1000.0);
    mPauseTime = 0;
    mEndMessage = endMessage;
    mFlags = (mFlags & ~kFlag_Looping) | (loop ? kFlag_Looping : 0) | kFlag_Waiting | kFlag_Playing;
    uint32_t before = GetClock().GetTime();
    manager->AddPlaying(this);
    // Takes the first step at once, which may open a file or mix an echo. The time spent on that
    // is added to both times below, so it does not count as played.
    Update(mStartTime);
    uint32_t spent = ElapsedSince(before);
    mStartTime += spent;
    mEndTime += spent;
}

void Sound::GiveBufferBack()
{
    if (!mBuffer)
        return;
    if (SoundManager* manager = Manager())
        manager->ReleaseStreamBuffer(mBuffer);
    mBuffer = nullptr;
}

void Sound::Stop(int notify)
{
    // The playing flag keeps AddPlaying and RemovePlaying in pairs, so stopping a sound that is
    // not playing leaves its lock alone.
    if (mFlags & kFlag_Playing) {
        mFlags &= ~kFlag_Playing;
        if (SoundManager* manager = Manager())
            manager->RemovePlaying(this);
        GiveBufferBack();
    }
    if (mEndMessage) {
        if (notify && EngineGlobals::mObjectRegistry)
            EngineGlobals::mObjectRegistry->PostMessage(mEndMessage);
        else
            delete mEndMessage;
        mEndMessage = nullptr;
    }
    // The buffer has let go of the stream under its lock before it goes back here.
    if (mData)
        mData->ReleaseStream(mStream, mEcho, mDataStart, mDataLength);
    else
        delete mStream;
    mStream = nullptr;
    mDataStart = 0;
    mDataLength = 0;
    mFlags &= ~(kFlag_Waiting | kFlag_Paused);
}

// Keeps the stream but frees the buffer for other sounds. A second Pause returns early, or it
// would overwrite mPauseTime and shorten the pause.
void Sound::Pause()
{
    if (mFlags & kFlag_Paused)
        return;
    mFlags |= kFlag_Paused;
    mPauseTime = GetClock().GetTime();
    if (mBuffer) {
        mFlags |= kFlag_Waiting;
        GiveBufferBack();
    }
}

void Sound::Resume()
{
    if (!(mFlags & kFlag_Paused))
        return;
    mFlags &= ~kFlag_Paused;
    uint32_t now = GetClock().GetTime();
    // Both times move by the length of the pause: a start at 1000, paused at 3000 and resumed at
    // 8000, becomes 6000, leaving 2000 ms played.
    mStartTime += now - mPauseTime;
    mEndTime += now - mPauseTime;
    if (!(mFlags & kFlag_Waiting))
        return;
    if (mFlags & kFlag_Positional) {
        if ((mFlags & kFlag_Playing) && DistanceSquared() < mFar * mFar)
            StartStreaming(now);
    } else {
        StartStreaming(now);
    }
}

void Sound::Update(uint32_t now)
{
    if (!(mFlags & kFlag_Playing) || (mFlags & kFlag_Paused))
        return;
    // The signed difference works across a clock wrap. For a looping sound mEndTime only gives
    // StartStreaming its period.
    if (!(mFlags & kFlag_Looping) && static_cast<int32_t>(now - mEndTime) >= 0) {
        Stop(1);
        return;
    }
    bool positional = (mFlags & kFlag_Positional) != 0;
    bool outOfRange = positional && DistanceSquared() >= mFar * mFar;
    // A sound in range asks for a buffer on each step until it gets one; a positional one that
    // leaves gives its buffer up while its clock runs on.
    if (mFlags & kFlag_Waiting) {
        if (!outOfRange)
            StartStreaming(now);
    } else if (mBuffer && outOfRange) {
        GiveBufferBack();
        mFlags |= kFlag_Waiting;
    }
    if (mBuffer && (mFlags & kFlag_Positional))
        UpdatePositional();
}

// Starts a buffer at the place the clock has reached. If the manager is disabled or has no buffer
// left, the waiting flag stays set and a later Update tries again.
void Sound::StartStreaming(uint32_t now)
{
    SoundManager* manager = Manager();
    if (!(mFlags & kFlag_Waiting) || (mFlags & kFlag_Paused) || !manager || !manager->IsEnabled())
        return;
    StreamingSoundBuffer* buffer = manager->GetStreamBuffer();
    if (!buffer)
        return;
    mBuffer = buffer;
    mFlags &= ~kFlag_Waiting;
    if (!mStream) {
        double duration = 0.0;
        mStream = mData->OpenStream(mEcho, &duration, &mDataStart, &mDataLength);
        double length = mData->GetLength();
        // Play set the end from the length without echo, so the tail is added here. That happens
        // once per playback, because mStream stays set until Stop.
        if (duration > length)
            mEndTime += static_cast<uint32_t>((duration - length) * 1000.0);
    }
    // The stream's own length: an echo stream is longer than the data.
    uint32_t dataLength = mDataLength;
    // A short, non-looping sound that gets its buffer within 24 units loses the positional flag,
    // which stays off until SetPositional sets it again.
    if ((mFlags & kFlag_Positional) && !(mFlags & kFlag_Looping) && mData->GetLength() < SoundRes::kEchoMaxSeconds &&
        DistanceSquared() < kNearbySquared)
        mFlags &= ~kFlag_Positional;
    if (!(mFlags & kFlag_Positional)) {
        mBuffer->SetPan(0);
        mBuffer->SetVolume(VolumeToAttenuation(manager->GetGroupVolume(mGroup), mVolume));
    }
    uint32_t elapsed = now - mStartTime;
    uint32_t period = mEndTime - mStartTime;
    if ((mFlags & kFlag_Looping) && period)
        elapsed %= period;
    // The product outgrows 32 bits after about 97 seconds. Clearing the low bit keeps to whole
    // samples: 15 ms give 661 bytes, cut to 660.
    uint32_t offset = static_cast<uint32_t>(uint64_t{elapsed} * kSoundBytesPerSecond / 1000) & ~1u;
    if (offset >= dataLength)
        return;
    mStream->Seek(mDataStart + offset);
    // Sets a positional sound's volume and pan before it is heard. The waiting flag is already
    // clear, so this does not lead back here, but it may give the buffer up, hence the test below.
    Update(now);
    if (mBuffer)
        mBuffer->Play(mStream, mDataStart + offset, mDataStart, dataLength, (mFlags & kFlag_Looping) ? 1 : 0);
}

void Sound::UpdatePositional()
{
    SoundManager* manager = Manager();
    if (!mBuffer || !(mFlags & kFlag_Positional) || !manager)
        return;
    const Vector3& listener = manager->GetListenerPosition();
    float distance = mPosition.Distance(listener);
    int factor = DistanceFactor(distance, mNear, mFar);
    // Distance and volume combine first: factor 75 with volume 80 gives 60, and a group at 50
    // brings that to 30, or -4183.
    mBuffer->SetVolume(VolumeToAttenuation(manager->GetGroupVolume(mGroup), factor * mVolume / 100));
    mBuffer->SetPan(PanFor(mPosition.x - listener.x, mPosition.z - listener.z, manager->GetListenerAngles().y));
}

void Sound::SetVolume(int percent)
{
    mVolume = percent;
    SoundManager* manager = Manager();
    if (mBuffer && manager)
        mBuffer->SetVolume(VolumeToAttenuation(manager->GetGroupVolume(mGroup), percent));
}

void Sound::SetPosition(float x, float y, float z) { mPosition.Set(x, y, z); }

void Sound::SetRange(float nearDistance, float farDistance)
{
    mNear = nearDistance;
    mFar = farDistance;
}

void Sound::GetRange(float* nearDistance, float* farDistance) const
{
    if (nearDistance)
        *nearDistance = mNear;
    if (farDistance)
        *farDistance = mFar;
}

void Sound::SetPositional(int on) { mFlags = on ? (mFlags | kFlag_Positional) : (mFlags & ~kFlag_Positional); }

void Sound::SetEcho(const SoundEcho& echo)
{
    if (echo == mEcho)
        return;
    // The stream goes back under the echo it was mixed for.
    Stop(0);
    mEcho = echo;
}

// Stop runs while mData is still the old data, so the stream returns to the SoundRes that opened
// it. The lock then moves to the new data.
void Sound::SetData(SoundRes* data)
{
    if (data == mData)
        return;
    if (IsLoaded()) {
        Stop(0);
        mData->Unlock();
    }
    mData = data;
    if (IsLoaded() && mData)
        mData->Lock();
}
