// The streaming buffers and their pool: what each refill writes into the ring (data, silence,
// looping wraps, an empty looping stream), the worker topping the ring up as the mixer plays,
// the 128-buffer limit, shutdown joining every worker, the listener's threshold and the switch.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/ByteOrder.h"
#include "engine/SoundManager.h"
#include "engine/Stream.h"
#include "platform/AudioDevice.h"

namespace {

using Samples = std::vector<int16_t>;

// Samples numbered 1, 2, 3 ... so every byte of the ring tells where it came from.
MemoryStream* Ramp(uint32_t samples)
{
    auto* stream = new MemoryStream;
    stream->SetBuffer(nullptr, samples * 2, true, kStreamMode_Read);
    for (uint32_t i = 0; i < samples; ++i)
        PutU16(stream->GetData() + 2 * i, static_cast<uint16_t>(i % 30000 + 1));
    return stream;
}

Samples Ring(StreamingSoundBuffer& buffer, uint32_t offset, uint32_t bytes)
{
    void* first = nullptr;
    uint32_t firstBytes = 0;
    EXPECT_TRUE(buffer.GetDeviceBuffer()->Lock(offset, bytes, &first, &firstBytes, nullptr, nullptr));
    Samples out(bytes / 2);
    for (uint32_t i = 0; i < bytes / 2; ++i)
        out[i] = static_cast<int16_t>(GetU16(static_cast<uint8_t*>(first) + 2 * i));
    buffer.GetDeviceBuffer()->Unlock();
    return out;
}

// Where the ring holds data: the ramp's numbers; where it is silent: 0.
Samples Expected(std::initializer_list<std::pair<int, int>> runs)
{
    Samples out;
    for (auto [first, count] : runs)
        for (int i = 0; i < count; ++i)
            out.push_back(static_cast<int16_t>(first ? (first - 1 + i) % 30000 + 1 : 0));
    return out;
}

class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() { mManager->SetDevice(&mDevice); }
    ~SoundManagerTest() override { delete mManager; }

    AudioDevice mDevice;
    SoundManager* mManager = new SoundManager;
};

TEST_F(SoundManagerTest, RefillsWriteDataSilenceAndLoops)
{
    constexpr uint32_t kSecond = 22050;
    struct Case {
        const char* what;
        uint32_t samples;
        int loop;
        Samples firstTwoThirds;
    };
    const Case cases[] = {
        {"1.5 s once: data, then silence", kSecond * 3 / 2, 0, Expected({{1, 33075}, {0, 11025}})},
        {"0.5 s looping: each second wraps twice", kSecond / 2, 1,
         Expected({{1, 11025}, {1, 11025}, {1, 11025}, {1, 11025}})},
        {"empty and looping: silence, not a spin", 0, 1, Expected({{0, 44100}})},
    };
    for (const Case& c : cases) {
        StreamingSoundBuffer* buffer = mManager->GetStreamBuffer();
        ASSERT_NE(buffer, nullptr);
        MemoryStream* stream = Ramp(c.samples);
        ASSERT_TRUE(buffer->Play(stream, 0, 0, c.samples * 2, c.loop));
        EXPECT_EQ(buffer->GetWritePosition(), 88200u) << c.what;
        EXPECT_EQ(Ring(*buffer, 0, 88200), c.firstTwoThirds) << c.what;
        // The next refill of the once-only sound is silence only.
        buffer->Refill();
        if (!c.loop) {
            EXPECT_EQ(Ring(*buffer, 88200, 44100), Expected({{0, 22050}})) << c.what;
        }
        EXPECT_EQ(buffer->GetWritePosition(), 0u) << c.what;
        mManager->ReleaseStreamBuffer(buffer);
        EXPECT_EQ(buffer->GetFlags() & StreamingSoundBuffer::kFlag_Playing, 0u) << c.what;
        delete stream;
    }
}

TEST_F(SoundManagerTest, TheWorkerKeepsTheRingAheadOfTheMixer)
{
    StreamingSoundBuffer* buffer = mManager->GetStreamBuffer();
    MemoryStream* stream = Ramp(22050 * 10);
    ASSERT_TRUE(buffer->Play(stream, 0, 0, 22050 * 2 * 10, 0));
    // A second and a half played: the worker must have written the third second by then.
    std::vector<int16_t> out(2 * (22050 + 11025));
    mDevice.Mix(out.data(), 22050 + 11025);
    bool refilled = false;
    for (int i = 0; i < 100 && !refilled; ++i) {
        refilled = buffer->GetWritePosition() == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(refilled);
    EXPECT_EQ(Ring(*buffer, 88200, 4)[0], 44100 % 30000 + 1);
    // What the mixer played is the stream, unchanged at full volume and centre pan.
    EXPECT_EQ(out[2 * 100], 101);
    EXPECT_EQ(out[2 * 100 + 1], 101);
    mManager->ReleaseStreamBuffer(buffer);
    delete stream;
}

TEST_F(SoundManagerTest, AtMost128BuffersAndShutdownJoinsEveryWorker)
{
    std::vector<MemoryStream*> streams;
    std::vector<StreamingSoundBuffer*> buffers;
    for (int i = 0; i < SoundManager::kMaxBuffers; ++i) {
        StreamingSoundBuffer* buffer = mManager->GetStreamBuffer();
        ASSERT_NE(buffer, nullptr) << i;
        streams.push_back(Ramp(22050));
        EXPECT_TRUE(buffer->Play(streams.back(), 0, 0, 44100, 1));
        buffers.push_back(buffer);
    }
    EXPECT_EQ(mManager->GetStreamBuffer(), nullptr);
    EXPECT_EQ(mManager->GetInUseCount(), 128);
    // A buffer given back is the next one handed out; no new one is made.
    mManager->ReleaseStreamBuffer(buffers[5]);
    EXPECT_EQ(mManager->GetStreamBuffer(), buffers[5]);
    EXPECT_EQ(mManager->GetFreeCount(), 0);
    EXPECT_TRUE(buffers[5]->Play(streams[5], 0, 0, 44100, 1));
    // Keep the workers busy while the manager goes.
    std::vector<int16_t> out(2 * 4096);
    for (int i = 0; i < 20; ++i)
        mDevice.Mix(out.data(), 4096);
    auto start = std::chrono::steady_clock::now();
    delete mManager;
    mManager = nullptr;
    // Woken at once rather than by their time-outs one after another.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    for (MemoryStream* stream : streams)
        delete stream;
}

TEST_F(SoundManagerTest, ListenerThresholdGroupsAndSwitch)
{
    struct Move {
        Vector3 position;
        Vector3 angles;
        bool kept;
    };
    mManager->SetListener(Vector3{1.0f, 2.0f, 3.0f}, Vector3{0.0f, 1.0f, 0.0f});
    const Move moves[] = {
        {Vector3{1.0005f, 2.0f, 3.0f}, Vector3{0.0f, 1.0f, 0.0f}, false},
        {Vector3{1.0f, 2.0f, 3.0f}, Vector3{0.0f, 1.0005f, 0.0f}, false},
        {Vector3{1.0f, 2.0f, 3.002f}, Vector3{0.0f, 1.0f, 0.0f}, true},
        {Vector3{1.0f, 2.0f, 3.0f}, Vector3{0.0f, 1.5f, 0.0f}, true},
    };
    for (const Move& move : moves) {
        Vector3 before = mManager->GetListenerPosition();
        float yawBefore = mManager->GetListenerAngles().y;
        mManager->SetListener(move.position, move.angles);
        if (move.kept) {
            EXPECT_FLOAT_EQ(mManager->GetListenerPosition().z, move.position.z);
            EXPECT_FLOAT_EQ(mManager->GetListenerAngles().y, move.angles.y);
        } else {
            EXPECT_FLOAT_EQ(mManager->GetListenerPosition().x, before.x);
            EXPECT_FLOAT_EQ(mManager->GetListenerAngles().y, yawBefore);
        }
        mManager->SetListener(Vector3{1.0f, 2.0f, 3.0f}, Vector3{0.0f, 1.0f, 0.0f});
    }
    for (int group = 0; group < SoundManager::kGroupCount; ++group)
        EXPECT_EQ(mManager->GetGroupVolume(group), 100);
    mManager->SetGroupVolume(1, 40);
    EXPECT_EQ(mManager->GetGroupVolume(1), 40);
    EXPECT_EQ(mManager->GetGroupVolume(0), 100);
    mManager->SetEnabled(0);
    EXPECT_EQ(mManager->IsEnabled(), 0);
    mManager->SetEnabled(1);
    EXPECT_EQ(mManager->IsEnabled(), 1);
}

TEST(AudioDeviceTest, VolumeAndPanLaws)
{
    // Hundredths of a decibel: -2000 is a tenth, -10000 silence; pan attenuates the far side.
    struct Case {
        int32_t volume;
        int32_t pan;
        double left;
        double right;
    };
    const Case cases[] = {
        {0, 0, 1.0, 1.0},           {-2000, 0, 0.1, 0.1},       {-600, 0, 0.50119, 0.50119},
        {0, -2000, 1.0, 0.1},       {0, 2000, 0.1, 1.0},         {-2408, -2500, 0.062517, 0.0035156},
        {-10000, 0, 0.0, 0.0},      {0, -10000, 1.0, 0.0},
    };
    AudioDevice device;
    AudioBuffer* buffer = device.CreateBuffer(2000);
    void* data = nullptr;
    uint32_t bytes = 0;
    ASSERT_TRUE(buffer->Lock(0, 2000, &data, &bytes, nullptr, nullptr));
    for (uint32_t i = 0; i < bytes / 2; ++i)
        PutU16(static_cast<uint8_t*>(data) + 2 * i, 20000);
    buffer->Unlock();
    for (const Case& c : cases) {
        buffer->SetVolume(c.volume);
        buffer->SetPan(c.pan);
        buffer->SetPosition(0);
        buffer->Play(true);
        int16_t out[2];
        device.Mix(out, 1);
        EXPECT_NEAR(out[0], 20000 * c.left, 2.0) << c.volume << " " << c.pan;
        EXPECT_NEAR(out[1], 20000 * c.right, 2.0) << c.volume << " " << c.pan;
    }
    delete buffer;
}


TEST(AudioDeviceTest, ALockHandsOutWhatTheRingHoldsAndUnlockWritesIt)
{
    // A region that wraps past the ring's end, locked while the buffer is stopped and while it
    // plays: the mixer hears the new bytes only after Unlock.
    for (const bool playing : {false, true}) {
        AudioDevice device;
        AudioBuffer* buffer = device.CreateBuffer(200);
        void* first = nullptr;
        uint32_t firstBytes = 0;
        ASSERT_TRUE(buffer->Lock(0, 200, &first, &firstBytes, nullptr, nullptr));
        for (uint32_t i = 0; i < 100; ++i)
            PutU16(static_cast<uint8_t*>(first) + 2 * i, static_cast<uint16_t>(1000 + i));
        buffer->Unlock();
        buffer->SetPosition(180);
        if (playing)
            buffer->Play(true);

        void* second = nullptr;
        uint32_t secondBytes = 0;
        ASSERT_TRUE(buffer->Lock(180, 40, &first, &firstBytes, &second, &secondBytes));
        ASSERT_EQ(firstBytes, 20u);
        ASSERT_EQ(secondBytes, 20u);
        auto* head = static_cast<uint8_t*>(first);
        auto* tail = static_cast<uint8_t*>(second);
        EXPECT_EQ(GetU16(head), 1090u) << playing;
        EXPECT_EQ(GetU16(tail), 1000u) << playing;
        for (uint32_t i = 0; i < 10; ++i) {
            PutU16(head + 2 * i, static_cast<uint16_t>(2000 + i));
            PutU16(tail + 2 * i, static_cast<uint16_t>(3000 + i));
        }
        int16_t out[2];
        if (playing) {
            device.Mix(out, 1);
            EXPECT_EQ(out[0], 1090);
            buffer->SetPosition(180);
        }
        buffer->Unlock();
        buffer->Play(true);
        std::vector<int16_t> heard(2 * 20);
        device.Mix(heard.data(), 20);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(heard[2 * i], 2000 + i) << playing << " " << i;
            EXPECT_EQ(heard[2 * (10 + i)], 3000 + i) << playing << " " << i;
        }
        delete buffer;
    }
}

} // namespace
