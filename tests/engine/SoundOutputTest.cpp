// What the game would be heard playing, captured through SDL's disk audio driver: a 1 s 440 Hz
// sound comes out at 440 Hz for a second, at the volume and pan the positional rules give left
// and right of the listener; its .cmp form sounds the same; a looping sound wraps without a gap;
// a crafted .cmp of escapes only is heard as silence. The sounds keep the time of the frames the
// output mixed, so a busy machine that slows the disk driver does not shorten what is heard.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/GEngine.h"
#include "engine/ObjectRegistry.h"
#include "engine/Sound.h"
#include "engine/SoundManager.h"
#include "support/EngineStub.h"
#include "support/MalformedCmp.h"
#include "support/MemorySource.h"
#include "support/MixerClock.h"
#include "support/SoundCapture.h"
#include "support/TempDir.h"
#include "tools/lib/SoundWriter.h"

namespace {

constexpr int kAmplitude = 16000;

// Root mean square over the middle half of the span, as a fraction of the source's.
double Level(const std::vector<int16_t>& channel, SampleSpan span)
{
    std::size_t quarter = (span.last - span.first) / 4;
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t i = span.first + quarter; i < span.last - quarter; ++i, ++count)
        sum += static_cast<double>(channel[i]) * channel[i];
    return std::sqrt(sum / count) / (kAmplitude / std::sqrt(2.0));
}

// The tone of the source files, as long, as high and as loud as written.
void ExpectTheTone(const std::vector<int16_t>& channel, SampleSpan span, const char* what)
{
    EXPECT_NEAR(span.Seconds(), 1.0, 0.05) << what;
    EXPECT_NEAR(CrossingFrequency(channel, span), 440.0, 2.0) << what;
    EXPECT_NEAR(Level(channel, span), 1.0, 0.02) << what;
}

class SoundOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", mCapturePath.c_str(), 1);
        EngineGlobals::mObjectRegistry = &mRegistry;
        mEngine = new EngineStub;
        EngineGlobals::mApplication = mEngine;
        auto* files = new FileManagerList;
        mFiles = new MemorySource;
        files->Add(mFiles);
        mEngine->SetFileSystem(files);
        std::vector<int16_t> tone = sound_writer::Tone(440.0, 1.0, kAmplitude);
        mFiles->Put("tone.wav", sound_writer::MakeWav(tone));
        mFiles->Put("packed.cmp", sound_writer::MakeCmp(tone));
        // 88 whole periods: a loop of it is one unbroken tone.
        mFiles->Put("period.wav", sound_writer::MakeWav(sound_writer::Tone(440.0, 0.2, kAmplitude)));
        mEngine->InitSound();
        ASSERT_NE(mEngine->GetAudioDevice(), nullptr);
        mClock = std::make_unique<MixerClock>(*mEngine->GetAudioDevice());
        mPreviousClock = SetClock(mClock.get());
    }
    void TearDown() override
    {
        if (mClock) {
            SetClock(mPreviousClock);
            mClock.reset();
        }
        delete mEngine;
        mEngine = nullptr;
        EngineGlobals::mApplication = nullptr;
        EngineGlobals::mObjectRegistry = nullptr;
    }

    // Plays the sound until it is done (or for the time given) and a little more, in the time
    // the output mixes.
    void PlayFor(ResourceHandle sound, int loop, uint32_t milliseconds)
    {
        mEngine->PlaySound(sound, loop, nullptr);
        const uint32_t start = mClock->GetTime();
        while (!mEngine->IsSoundDone(sound) && mClock->GetTime() - start < milliseconds) {
            mEngine->mSoundManager->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        mEngine->StopSound(sound, 0);
        ASSERT_TRUE(mClock->WaitUntil(mClock->GetTime() + 300)) << "the output stalled";
    }

    // Closes the device and reads what it wrote: 16-bit stereo frames at 22050 Hz.
    SoundCapture Finish()
    {
        TearDown();
        return SoundCapture::Read(mCapturePath);
    }

    ResourceHandle SoundOf(const char* data, const char* name)
    {
        return mEngine->LoadSound(mEngine->LoadSoundRes(data, 0), name);
    }

    TempDir mDir;
    std::string mCapturePath = mDir / "heard.raw";
    ObjectRegistry mRegistry;
    EngineStub* mEngine = nullptr;
    MemorySource* mFiles = nullptr;
    std::unique_ptr<MixerClock> mClock;
    Clock* mPreviousClock = nullptr;
};

TEST_F(SoundOutputTest, ToneAndItsCompressedFormSoundAt440HzForASecond)
{
    // A sound ends by its own clock, so up to one mixing period of its end may not be heard.
    PlayFor(SoundOf("tone", "plain"), 0, 3000);
    PlayFor(SoundOf("packed", "packed"), 0, 3000);
    SoundCapture heard = Finish();
    // The two plays lie apart by the pause between them: split in the middle of that silence.
    SampleSpan both = LoudSpan(heard.left, 1000);
    std::size_t middle = both.first;
    for (std::size_t i = both.first, quiet = 0; i <= both.last; ++i) {
        quiet = std::abs(heard.left[i]) > 1000 ? 0 : quiet + 1;
        if (quiet == 22050 / 10) {
            middle = i;
            break;
        }
    }
    SampleSpan plain = LoudSpan(std::vector<int16_t>(heard.left.begin(), heard.left.begin() + middle), 1000);
    std::vector<int16_t> second(heard.left.begin() + middle, heard.left.end());
    SampleSpan packed = LoudSpan(second, 1000);
    ExpectTheTone(heard.left, plain, "wav");
    ExpectTheTone(second, packed, "cmp");
}

// The disk driver held to 25 ms a period of 11.6 ms, as a busy machine holds it: what is heard
// keeps the output's time, not the wall clock's.
class SlowOutputTest : public SoundOutputTest {
protected:
    void SetUp() override
    {
        setenv("SDL_DISKAUDIODELAY", "25", 1);
        SoundOutputTest::SetUp();
    }
    void TearDown() override
    {
        SoundOutputTest::TearDown();
        unsetenv("SDL_DISKAUDIODELAY");
    }
};

TEST_F(SlowOutputTest, TheToneIsStillHeardForASecond)
{
    PlayFor(SoundOf("tone", "plain"), 0, 3000);
    SoundCapture heard = Finish();
    ExpectTheTone(heard.left, LoudSpan(heard.left, 1000), "slow");
}

TEST_F(SoundOutputTest, ASecondSoundStartKeepsTheOpenOutputAndIsHeard)
{
    AudioDevice* device = mEngine->GetAudioDevice();
    mEngine->InitSound();
    EXPECT_EQ(mEngine->GetAudioDevice(), device);
    EXPECT_EQ(mEngine->mSoundManager->IsEnabled(), 1);
    PlayFor(SoundOf("tone", "plain"), 0, 3000);
    SoundCapture heard = Finish();
    ExpectTheTone(heard.left, LoudSpan(heard.left, 1000), "after a second start");
}

TEST_F(SoundOutputTest, TheEscapeRunFilePlaysItsSecondInSilence)
{
    // The tone beside it would be heard if the .cmp were not taken first.
    mFiles->Put("crafted.cmp", kEscapeRunCmpFile);
    mFiles->Put("crafted.wav", sound_writer::MakeWav(sound_writer::Tone(440.0, 1.0, kAmplitude)));
    ResourceHandle sound = SoundOf("crafted", "crafted");
    PlayFor(sound, 0, 3000);
    EXPECT_TRUE(mEngine->GetSound(sound)->GetData()->IsCompressed());
    SoundCapture heard = Finish();
    ASSERT_GT(heard.left.size(), 22050u);
    EXPECT_EQ(Rms(heard.left), 0.0);
    EXPECT_EQ(Rms(heard.right), 0.0);
}

TEST_F(SoundOutputTest, PositionalSourcesLeftAndRight)
{
    struct Case {
        const char* name;
        float x;
    };
    for (Case c : {Case{"left", -30.0f}, Case{"right", 30.0f}}) {
        ResourceHandle sound = SoundOf("tone", c.name);
        mEngine->SetSoundPositional(sound, 1);
        mEngine->SetSoundRange(sound, 10.0f, 50.0f);
        mEngine->SetSoundPosition(sound, Vector3{c.x, 0.0f, 0.0f});
        PlayFor(sound, 0, 3000);
    }
    SoundCapture heard = Finish();
    std::size_t middle = heard.left.size() / 2;
    auto half = [&](const std::vector<int16_t>& channel, bool first) {
        return first ? std::vector<int16_t>(channel.begin(), channel.begin() + middle)
                     : std::vector<int16_t>(channel.begin() + middle, channel.end());
    };
    // Factor 50 gives -24.08 dB; the pan of 2500 takes 25 dB more off the far side.
    const double nearSide = std::pow(10.0, -2408 / 2000.0);
    const double farSide = std::pow(10.0, -(2408 + 2500) / 2000.0);
    for (bool leftFirst : {true, false}) {
        std::vector<int16_t> loud = half(leftFirst ? heard.left : heard.right, leftFirst);
        std::vector<int16_t> quiet = half(leftFirst ? heard.right : heard.left, leftFirst);
        SampleSpan span = LoudSpan(loud, 300);
        EXPECT_NEAR(span.Seconds(), 1.0, 0.05);
        EXPECT_NEAR(CrossingFrequency(loud, span), 440.0, 2.0);
        EXPECT_NEAR(Level(loud, span) / nearSide, 1.0, 0.05);
        EXPECT_NEAR(Level(quiet, span) / farSide, 1.0, 0.1);
    }
}

TEST_F(SoundOutputTest, LoopingSoundWrapsWithoutAGap)
{
    PlayFor(SoundOf("period", "looping"), 1, 1300);
    SoundCapture heard = Finish();
    SampleSpan span = LoudSpan(heard.left, 1000);
    EXPECT_GT(span.Seconds(), 1.0);
    EXPECT_NEAR(CrossingFrequency(heard.left, span), 440.0, 2.0);
    // A sine of this frequency moves at most about 2006 between samples; a gap or a jump at the
    // wrap would show as a step or a run of silence.
    int largestStep = 0;
    int quietRun = 0;
    int longestQuiet = 0;
    for (std::size_t i = span.first + 1; i <= span.last; ++i) {
        largestStep = std::max(largestStep, std::abs(heard.left[i] - heard.left[i - 1]));
        quietRun = std::abs(heard.left[i]) < 1000 ? quietRun + 1 : 0;
        longestQuiet = std::max(longestQuiet, quietRun);
    }
    EXPECT_LE(largestStep, 2100);
    EXPECT_LE(longestQuiet, 2);
}

} // namespace
