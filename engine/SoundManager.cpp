/*
 * Feeds sounds to the audio device through ring buffers, each refilled by its own thread, and
 * keeps the list of playing sounds. A Sound borrows a buffer with GetStreamBuffer, starts it with
 * Play and returns it with ReleaseStreamBuffer, after which it is reused with its thread still
 * running. The buffer's mLock guards the stream between both threads, and one event shared by all
 * buffers ends the threads at shutdown.
 */
#include "engine/SoundManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/DebugLog.h"
#include "engine/Sound.h"
#include "engine/Stream.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"

// ---- StreamingSoundBuffer

StreamingSoundBuffer::StreamingSoundBuffer(SoundManager& manager) : mManager(manager) {}

StreamingSoundBuffer::~StreamingSoundBuffer()
{
    // Joined before mLock is taken, because the thread takes it in TopUp and a join under the lock
    // could wait forever. A started thread ends only once mStopping is set.
    Join();
    std::lock_guard<std::mutex> lock(mLock);
    if (mDeviceBuffer) {
        mDeviceBuffer->Stop();
        delete mDeviceBuffer;
        mDeviceBuffer = nullptr;
    }
}

bool StreamingSoundBuffer::Start()
{
    std::lock_guard<std::mutex> lock(mLock);
    AudioDevice* device = mManager.GetDevice();
    if (!device)
        return false;
    mDeviceBuffer = device->CreateBuffer(kRingBytes);
    mFlags = 0;
    mWritePosition = 0;
    mStream = nullptr;
    mThread = std::thread(&StreamingSoundBuffer::ThreadMain, this);
    return true;
}

bool StreamingSoundBuffer::Play(Stream* stream, uint32_t streamPosition, uint32_t dataStart, uint32_t dataLength,
                                int loop)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (!mDeviceBuffer || !stream)
        return false;
    // Stopping first: Stop lets go of the stream it finds.
    StopLocked();
    mStream = stream;
    mDataLength = dataLength;
    mDataStart = dataStart;
    // The caller has already moved the stream to streamPosition. With data at 44 and a position of
    // 704, 660 bytes count as consumed.
    mBytesConsumed = streamPosition - dataStart;
    mWritePosition = 0;
    mFlags = loop ? (mFlags | kFlag_Looping) : (mFlags & ~kFlag_Looping);
    // Two refills are written before the device starts, so the cursor begins on fresh bytes with a
    // reserve ahead.
    RefillLocked();
    RefillLocked();
    mDeviceBuffer->SetPosition(0);
    mDeviceBuffer->Play(true);
    mFlags |= kFlag_Playing;
    return true;
}

void StreamingSoundBuffer::Stop()
{
    std::lock_guard<std::mutex> lock(mLock);
    StopLocked();
}

void StreamingSoundBuffer::StopLocked()
{
    if (!(mFlags & kFlag_Playing))
        return;
    if (mDeviceBuffer) {
        mDeviceBuffer->Stop();
        mDeviceBuffer->SetPosition(0);
    }
    // After this the thread no longer touches the stream, so its owner may reuse or delete it.
    if (mStream)
        mStream->Seek(mDataStart);
    mStream = nullptr;
    mBytesConsumed = 0;
    mWritePosition = 0;
    mFlags &= ~kFlag_Playing;
}

void StreamingSoundBuffer::SetVolume(int32_t volume)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (mDeviceBuffer)
        mDeviceBuffer->SetVolume(volume);
}

void StreamingSoundBuffer::SetPan(int32_t pan)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (mDeviceBuffer)
        mDeviceBuffer->SetPan(pan);
}

void StreamingSoundBuffer::Refill()
{
    std::lock_guard<std::mutex> lock(mLock);
    RefillLocked();
}

void StreamingSoundBuffer::RefillLocked()
{
    if (!mDeviceBuffer)
        return;
    void* first = nullptr;
    uint32_t firstBytes = 0;
    // Asks for one region only, which relies on kRingBytes being a multiple of kRefillBytes so
    // that no refill crosses the ring's end. After a failure the write position stays put, and the
    // next refill tries the same place.
    if (!mDeviceBuffer->Lock(mWritePosition, kRefillBytes, &first, &firstBytes, nullptr, nullptr)) {
        DebugLog("DirectSound lock failed. rc=%d\n", -1);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(first);
    uint32_t filled = 0;
    // A read of nothing ends the data: a looping sound rewinds, but only once without data in
    // between, so an empty stream plays silence instead of spinning here.
    bool rewound = false;
    while (filled < kRefillBytes && mStream) {
        // Counting against mDataLength keeps bytes that follow the data in the file from being
        // played. When a loop has 300 bytes left, one pass reads them, the next rewinds and a
        // third goes on from the start.
        uint32_t left = mDataLength > mBytesConsumed ? mDataLength - mBytesConsumed : 0;
        uint32_t want = std::min(left, kRefillBytes - filled);
        uint32_t got = want ? mStream->Read(out + filled, want) : 0;
        got = std::min(got, want);
        mBytesConsumed += got;
        filled += got;
        if (got > 0) {
            rewound = false;
            continue;
        }
        if (!(mFlags & kFlag_Looping) || rewound)
            break;
        mStream->Seek(mDataStart);
        mBytesConsumed = 0;
        rewound = true;
    }
    // Without this, sound from the previous lap of the ring would be heard again.
    std::memset(out + filled, 0, kRefillBytes - filled);
    mDeviceBuffer->Unlock();
    mWritePosition += kRefillBytes;
    if (mWritePosition >= kRingBytes)
        mWritePosition = 0;
}

void StreamingSoundBuffer::TopUp()
{
    std::lock_guard<std::mutex> lock(mLock);
    if (!(mFlags & kFlag_Playing) || !mDeviceBuffer)
        return;
    int64_t cursor = mDeviceBuffer->GetPosition();
    int64_t write = mWritePosition;
    // A cursor beyond the write position means that writing is a lap ahead. With a ring of 4000
    // and refills of 1000, write 1000 and cursor 3500 become 5000 and 3500: 1500 bytes are ready,
    // so no refill. At cursor 200 only 800 are ready, and one is due.
    if (cursor > write)
        write += kRingBytes;
    if (cursor > write - static_cast<int64_t>(kRefillBytes))
        RefillLocked();
}

void StreamingSoundBuffer::ThreadMain()
{
    // The wait is also the pause between top-ups: it answers false on a timeout and true once
    // shutdown begins.
    while (!mManager.WaitForStop(kWaitMs))
        TopUp();
}

void StreamingSoundBuffer::Join()
{
    if (mThread.joinable())
        mThread.join();
}

uint32_t StreamingSoundBuffer::GetFlags()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mFlags;
}

uint32_t StreamingSoundBuffer::GetWritePosition()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mWritePosition;
}

uint32_t StreamingSoundBuffer::GetBytesConsumed()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mBytesConsumed;
}

// ---- SoundManager

SoundManager::SoundManager()
{
    mInUse.SetOwnsElements(1);
    mFree.SetOwnsElements(1);
}

SoundManager::~SoundManager()
{
    // The sounds belong to their resource manager: stop what still plays rather than delete it.
    StopAll();
    {
        std::lock_guard<std::mutex> lock(mEventMutex);
        // Set under the mutex, so a thread about to wait cannot miss it. All threads are joined
        // before the buffers are deleted, since they use this manager's mutex and event.
        mStopping = true;
    }
    mEvent.notify_all();
    for (PtrArray* list : {static_cast<PtrArray*>(&mInUse), static_cast<PtrArray*>(&mFree)}) {
        for (int i = 0; i < list->GetCount(); ++i)
            if (auto* buffer = static_cast<StreamingSoundBuffer*>(list->GetAt(i)))
                buffer->Join();
    }
    mInUse.DeleteAll(1);
    mFree.DeleteAll(1);
}

bool SoundManager::WaitForStop(uint32_t milliseconds)
{
    std::unique_lock<std::mutex> lock(mEventMutex);
    return mEvent.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return mStopping; });
}

StreamingSoundBuffer* SoundManager::GetStreamBuffer()
{
    StreamingSoundBuffer* buffer = nullptr;
    if (mFree.GetCount() == 0) {
        // The limit covers free and used buffers together, as a new one is made only when none is
        // free.
        if (mInUse.GetCount() >= kMaxBuffers)
            return nullptr;
        buffer = new StreamingSoundBuffer(*this);
        if (!buffer->Start()) {
            delete buffer;
            return nullptr;
        }
    } else {
        buffer = mFree.Get(0);
        mFree.RemoveAt(0);
    }
    mInUse.Add(buffer);
    return buffer;
}

void SoundManager::ReleaseStreamBuffer(StreamingSoundBuffer* buffer)
{
    if (!buffer)
        return;
    // Stopped first, so that a buffer on the free list holds no stream.
    buffer->Stop();
    mFree.Add(buffer);
    mInUse.Remove(buffer);
}

void SoundManager::AddPlaying(Sound* sound)
{
    sound->Lock();
    int slot = mPlaying.Find(nullptr);
    if (slot >= 0)
        mPlaying.SetAt(slot, sound);
    else
        mPlaying.Add(sound);
}

void SoundManager::RemovePlaying(Sound* sound)
{
    int slot = mPlaying.Find(sound);
    // The slot is emptied, not removed, which keeps the indices of a running ForEachPlaying valid;
    // AddPlaying fills it again.
    if (slot >= 0)
        mPlaying.SetAt(slot, nullptr);
    sound->Unlock();
}

int SoundManager::GetPlayingCount() const
{
    int count = 0;
    for (int i = 0; i < mPlaying.GetCount(); ++i)
        count += mPlaying.Get(i) ? 1 : 0;
    return count;
}

template <class Action>
void SoundManager::ForEachPlaying(Action action)
{
    // Slots only empty while this runs (a stop empties its own slot), so indices stay valid.
    for (int i = 0; i < mPlaying.GetCount(); ++i)
        if (Sound* sound = mPlaying.Get(i))
            action(*sound);
}

void SoundManager::Update()
{
    uint32_t now = GetClock().GetTime();
    ForEachPlaying([now](Sound& sound) { sound.Update(now); });
}

void SoundManager::StopAll()
{
    ForEachPlaying([](Sound& sound) { sound.Stop(0); });
}

void SoundManager::PauseAll()
{
    ForEachPlaying([](Sound& sound) { sound.Pause(); });
}

void SoundManager::ResumeAll()
{
    ForEachPlaying([](Sound& sound) { sound.Resume(); });
}

void SoundManager::SetEnabled(int on)
{
    on = on ? 1 : 0;
    if (on == mEnabled)
        return;
    mEnabled = on;
    // End messages are dropped, not posted. A sound played while disabled still runs its clock and
    // waits, so after enabling it joins in at the place it has reached.
    if (!on)
        StopAll();
}

void SoundManager::SetListener(const Vector3& position, const Vector3& angles)
{
    const float now[6] = {position.x, position.y, position.z, angles.x, angles.y, angles.z};
    const float old[6] = {mListenerPosition.x, mListenerPosition.y, mListenerPosition.z,
                          mListenerAngles.x,   mListenerAngles.y,   mListenerAngles.z};
    bool moved = false;
    // Compared with the last stored values, so slow movement adds up until one component reaches
    // the threshold; then all six are taken over.
    for (int i = 0; i < 6; ++i)
        moved = moved || std::fabs(now[i] - old[i]) >= kListenerThreshold;
    if (!moved)
        return;
    mListenerPosition = position;
    mListenerAngles = angles;
}

int SoundManager::GetGroupVolume(int group) const
{
    return group >= 0 && group < kGroupCount ? mGroupVolumes[group] : 0;
}

void SoundManager::SetGroupVolume(int group, int percent)
{
    if (group < 0 || group >= kGroupCount || mGroupVolumes[group] == percent)
        return;
    mGroupVolumes[group] = percent;
    // Setting each sound's own volume again applies the new group level: volume 80 in a group at
    // 50 gives 40 percent, or -3183.
    ForEachPlaying([group](Sound& sound) {
        if (sound.GetGroup() == group)
            sound.SetVolume(sound.GetVolume());
    });
}
