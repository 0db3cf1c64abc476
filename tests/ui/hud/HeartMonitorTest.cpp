// The heart monitor on the fake 800 x 600 display with the demo's EKG and red-line art:
// the trace that each health picks, and the death sequence step by step in game time (fixed
// frames of 10 ms): the red lines, the flat line growing leftwards, the flat line tone fading,
// also as heard through SDL's disk audio driver.

#include "ui/hud/HeartMonitor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/SoundManager.h"
#include "game/GameApp.h"
#include "support/DirectorySource.h"
#include "support/MixerClock.h"
#include "support/SoundCapture.h"
#include "support/TempDir.h"
#include "tools/lib/SoundWriter.h"
#include "ui/hud/HudArtFixture.h"

namespace {

constexpr uint32_t kFlatLineRed = 0x0000F8; // 0xff in the display's format, read back
constexpr int kMonitorX = 600, kMonitorY = 300;
constexpr float kFrame = 0.01f;
constexpr uint32_t kKeyColour = 0xF800F8; // magenta, read back

class HeartMonitorTest : public HudArtTest {
protected:
    void SetUp() override
    {
        HudArtTest::SetUp();
        GameApp::mGameTime = 1.0f;
    }
    static std::string RedLineName(int n)
    {
        char name[32];
        std::snprintf(name, sizeof name, "UI_REDLINE0%d", n);
        return name;
    }
    // Whether the screen at (x, y) shows the sprite's frame: every pixel of it that is not of the
    // key colour. A trace's first column is left out: the red line's last column meets it there.
    bool ShowsFrame(const std::string& sprite, int frame, int x, int y)
    {
        const int first = sprite.rfind("UI_EKG_", 0) == 0 ? 1 : 0;
        ResourceHandle handle = app->LoadSprite(sprite.c_str(), 1);
        WindowPoint size{};
        app->GetSpriteSize(handle, &size);
        const int frames = sprite.rfind("UI_EKG_", 0) == 0 ? 2 : 1;
        const int width = size.x / frames;
        DDSurface* art = app->GetSprite(handle)->GetSurface();
        for (int v = 0; v < size.y; ++v)
            for (int u = first; u < width; ++u) {
                const uint32_t pixel = art->GetPixel(frame * width + u, v);
                if (pixel != kKeyColour && At(x + u, y + v) != pixel)
                    return false;
            }
        return true;
    }
    WindowPoint SpriteSize(const std::string& sprite)
    {
        WindowPoint size{};
        app->GetSpriteSize(app->LoadSprite(sprite.c_str(), 1), &size);
        return size;
    }
    void TearDown() override
    {
        app->mMapFlags = 0;
        HudArtTest::TearDown();
    }
    std::unique_ptr<HeartMonitor> Place()
    {
        auto monitor = std::make_unique<HeartMonitor>("UI_EKG_100", kMonitorX, kMonitorY, HudElement::kAnchor_TopLeft,
                                                      2, 1.0f);
        monitor->OnWindowResize();
        return monitor;
    }
    // One HUD frame at the health: the health given, the monitor drawn, the time moved on.
    void Frame(HeartMonitor& monitor, int health)
    {
        ClearScreen();
        monitor.SetHealth(health);
        monitor.Draw();
        GameApp::mGameTime += kFrame;
    }
    std::string SpriteName(ResourceHandle sprite)
    {
        char name[64] = "";
        if (sprite)
            app->GetSpriteName(sprite, name, sizeof name);
        return name;
    }
};

TEST_F(HeartMonitorTest, TheHealthPicksTheTraceAndHowFastItRuns)
{
    const struct {
        int health;
        const char* sprite;
        float frameTime;
        int dying;
    } cases[] = {
        {255, "UI_EKG_100", 1.0f, 0}, {100, "UI_EKG_100", 1.0f, 0}, {99, "UI_EKG_100", 1.0f, 0},
        {89, "UI_EKG_90", 0.9f, 0},   {55, "UI_EKG_60", 0.6f, 0},   {20, "UI_EKG_30", 0.3f, 0},
        {19, "UI_EKG_20", 0.2f, 0},   {16, "UI_EKG_20", 0.2f, 0},   {15, "UI_EKG_10", 0.1f, 1},
        {0, "UI_EKG_10", 0.1f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.health);
        auto monitor = Place();
        monitor->SetHealth(c.health);
        EXPECT_EQ(SpriteName(monitor->GetSprite()), c.sprite);
        EXPECT_FLOAT_EQ(monitor->GetFrameTime(), c.frameTime);
        EXPECT_EQ(monitor->GetDeathStage(), c.dying);
        EXPECT_EQ(monitor->GetFrameWidth(), SpriteSize(c.sprite).x / 2);
        ClearScreen();
        monitor->Draw();
        EXPECT_TRUE(ShowsFrame(c.sprite, c.dying ? 1 : 0, kMonitorX, kMonitorY)) << "a dying trace holds frame 1";
        EXPECT_FALSE(ShowsFrame(c.sprite, c.dying ? 0 : 1, kMonitorX, kMonitorY));
    }
}

TEST_F(HeartMonitorTest, TheDeathSequenceRunsToItsEndWhateverTheHealthDoesLater)
{
    auto monitor = Place();
    const WindowPoint red = SpriteSize(RedLineName(1));
    const int redX = kMonitorX - (red.x - 1), redY = kMonitorY - 19, flatY = redY + 41;
    // The red lines, one per step of 0.05 seconds, each where the last stood.
    std::vector<std::string> redLines;
    std::vector<float> redLineTimes;
    while (monitor->GetDeathStage() <= HeartMonitor::kLastRedLine) {
        const std::string before = SpriteName(monitor->GetRedLineSprite());
        const float now = GameApp::mGameTime;
        Frame(*monitor, redLines.empty() ? 10 : 80);
        const std::string after = SpriteName(monitor->GetRedLineSprite());
        if (after != before) {
            redLines.push_back(after);
            redLineTimes.push_back(now);
        }
        const int shown = static_cast<int>(redLines.size());
        EXPECT_TRUE(ShowsFrame(RedLineName(shown), 0, redX, redY)) << shown;
        if (shown > 1) {
            EXPECT_FALSE(ShowsFrame(RedLineName(shown - 1), 0, redX, redY)) << shown;
        }
        EXPECT_TRUE(ShowsFrame(SpriteName(monitor->GetSprite()), 1, kMonitorX, kMonitorY)) << "held at frame 1";
        ASSERT_LT(GameApp::mGameTime, 2.0f);
    }
    EXPECT_EQ(redLines,
              (std::vector<std::string>{"UI_REDLINE01", "UI_REDLINE02", "UI_REDLINE03", "UI_REDLINE04", "UI_REDLINE05"}));
    for (size_t i = 1; i < redLineTimes.size(); ++i)
        EXPECT_NEAR(redLineTimes[i] - redLineTimes[i - 1], 0.055f, 0.006f) << i;
    EXPECT_EQ(SpriteName(monitor->GetSprite()), "UI_EKG_90") << "the trace follows the health";
    EXPECT_EQ(monitor->GetFlatLineSound(), 0);

    // The flat line starts under the last red line and grows leftwards by 35 pixels a frame; the
    // step after the last red line starts its tone.
    EXPECT_EQ(monitor->GetDeathStage(), 6);
    std::vector<int> widths;
    float toneStart = 0.0f;
    for (int i = 0; i < 20; ++i) {
        widths.push_back(CountInRow(flatY, 0, 800, kFlatLineRed));
        const float now = GameApp::mGameTime;
        Frame(*monitor, 80);
        if (monitor->GetFlatLineSound() && toneStart == 0.0f)
            toneStart = now;
    }
    EXPECT_EQ(widths[0], 1);
    EXPECT_EQ(widths[1], 36);
    EXPECT_EQ(widths[2], 71);
    EXPECT_EQ(widths.back(), redX) << "from the left edge to the red line";
    EXPECT_EQ(CountInRow(flatY, 0, redX, kFlatLineRed), redX);
    EXPECT_NE(At(redX, flatY), kFlatLineRed) << "the right end is the red line's";
    ASSERT_GT(toneStart, 0.0f);
    EXPECT_NEAR(toneStart - redLineTimes.back(), 0.055f, 0.006f) << "one step after the last red line";

    // Four seconds later the tone falls by 3 every quarter second, and is stopped at 0.
    std::vector<int> volumes{monitor->GetFlatLineVolume()};
    std::vector<float> fallTimes;
    while (monitor->GetFlatLineSound() && GameApp::mGameTime < 30.0f) {
        const float now = GameApp::mGameTime;
        Frame(*monitor, 80);
        if (monitor->GetFlatLineVolume() != volumes.back()) {
            volumes.push_back(monitor->GetFlatLineVolume());
            fallTimes.push_back(now);
        }
    }
    std::vector<int> expected;
    for (int v = 100; v > 0; v -= 3)
        expected.push_back(v);
    expected.push_back(0);
    EXPECT_EQ(volumes, expected) << "34 falls";
    ASSERT_EQ(fallTimes.size(), 34u);
    EXPECT_NEAR(fallTimes.front() - toneStart, 4.0f, 0.02f);
    for (size_t i = 1; i < fallTimes.size(); ++i)
        EXPECT_NEAR(fallTimes[i] - fallTimes[i - 1], 0.25f, 0.02f) << i;
    EXPECT_EQ(monitor->GetFlatLineSound(), 0) << "stopped and forgotten";
    for (int i = 0; i < 100; ++i)
        Frame(*monitor, 80);
    EXPECT_EQ(monitor->GetFlatLineVolume(), 0);
    EXPECT_EQ(monitor->GetFlatLineSound(), 0) << "no further steps";
    EXPECT_EQ(CountInRow(flatY, 0, redX, kFlatLineRed), redX) << "the flat line stays";
    EXPECT_EQ(monitor->GetDeathStage(), 6);
}

TEST_F(HeartMonitorTest, TheTutorialMapShowsNoRedLinesAndNoFlatLine)
{
    app->mMapFlags = 1;
    auto monitor = Place();
    for (int i = 0; i < 200; ++i) {
        Frame(*monitor, 5);
        ASSERT_TRUE(ShowsFrame("UI_EKG_10", 1, kMonitorX, kMonitorY)) << "held at frame 1, frame " << i;
    }
    EXPECT_EQ(monitor->GetDeathStage(), 1);
    EXPECT_EQ(monitor->GetRedLineSprite(), 0);
    EXPECT_EQ(monitor->GetFlatLineSound(), 0);
    for (int y = 0; y < 600; ++y)
        ASSERT_EQ(CountInRow(y, 0, kMonitorX, kBlack), kMonitorX) << y;
}

TEST_F(HeartMonitorTest, AHiddenMonitorTakesNoDeathStep)
{
    auto monitor = Place();
    monitor->SetVisible(0);
    for (int i = 0; i < 50; ++i)
        Frame(*monitor, 10);
    EXPECT_EQ(monitor->GetDeathStage(), 1);
    EXPECT_EQ(monitor->GetRedLineSprite(), 0);
    EXPECT_FALSE(ShowsFrame("UI_EKG_10", 1, kMonitorX, kMonitorY));
    EXPECT_EQ(At(kMonitorX + 5, kMonitorY + 5), kBlack);
}

// The same with the sound output on SDL's disk driver and the two sounds as tones of their own.
class HeardHeartMonitorTest : public HeartMonitorTest {
protected:
    static constexpr double kHeartbeatTone = 500.0, kFlatLineTone = 1000.0;

    void SetUp() override
    {
        HeartMonitorTest::SetUp();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", mCapturePath.c_str(), 1);
        app->InitSound();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_NE(app->GetAudioDevice(), nullptr);
        // Found before the demo's sounds of the same names (a ".cmp" is asked for first).
        mDir.Write("HEARTBEAT.cmp", sound_writer::MakeCmp(sound_writer::Tone(kHeartbeatTone, 0.15, 12000)));
        mDir.Write("FLATLINE.cmp", sound_writer::MakeCmp(sound_writer::Tone(kFlatLineTone, 1.0, 12000)));
        mFiles.Add(new DirectorySource(mDir.Path()));
        mFiles.AddPathsFrom("vedidadu.ini", "Trov3Demo");
        mPrevious = EngineGlobals::mFileManagers;
        EngineGlobals::mFileManagers = &mFiles;
        mMixer = std::make_unique<MixerClock>(*app->GetAudioDevice());
    }
    void TearDown() override
    {
        EngineGlobals::mFileManagers = mPrevious;
        HeartMonitorTest::TearDown();
    }
    // One frame of `gameSeconds` heard as 20 ms of output.
    void HeardFrame(HeartMonitor& monitor, float gameSeconds)
    {
        ClearScreen();
        monitor.SetHealth(10);
        monitor.Draw();
        GameApp::mGameTime += gameSeconds;
        app->mSoundManager->Update();
        mPlayed += 20;
        ASSERT_TRUE(mMixer->WaitUntil(mPlayed)) << "the output stalled";
    }
    std::size_t Sample(uint32_t played) const
    {
        return static_cast<std::size_t>(mMixer->GetStartFrame() + uint64_t(played) * SoundCapture::kRate / 1000);
    }

    TempDir mDir;
    std::string mCapturePath = mDir / "heard.raw";
    FileManagerList mFiles;
    FileManagerList* mPrevious = nullptr;
    std::unique_ptr<MixerClock> mMixer;
    uint32_t mPlayed = 0;
};

TEST_F(HeardHeartMonitorTest, TheHeartbeatIsHeardOnceThenTheFlatLineToneHoldsAndFadesOut)
{
    auto monitor = Place();
    // Game time runs as fast as the output until the flat line tone starts, then five times as
    // fast: its four seconds at full volume take 0.8 s of output, its 34 falls 1.7 s.
    while (!monitor->GetFlatLineSound() && GameApp::mGameTime < 2.0f)
        HeardFrame(*monitor, 0.02f);
    const uint32_t toneStart = mPlayed - 20;
    const float toneGameStart = GameApp::mGameTime - 0.02f;
    while (monitor->GetFlatLineSound() && GameApp::mGameTime < 30.0f)
        HeardFrame(*monitor, 0.1f);
    const uint32_t toneEnd = mPlayed;
    // Four seconds, then 34 falls at least a quarter second apart, each taken on a 0.1 s frame.
    EXPECT_GE(GameApp::mGameTime - toneGameStart, 4.0f + 33 * 0.25f);
    EXPECT_LE(GameApp::mGameTime - toneGameStart, 4.1f + 33 * 0.3f + 0.1f);
    for (int i = 0; i < 25; ++i)
        HeardFrame(*monitor, 0.1f);

    const SoundCapture heard = SoundCapture::Read(mCapturePath);
    const std::vector<SampleSpan> bursts = Bursts(heard.left, 20);
    ASSERT_EQ(bursts.size(), 2u) << "the heartbeat, then the flat line";
    EXPECT_NEAR(CrossingFrequency(heard.left, bursts[0]), kHeartbeatTone, 15.0);
    EXPECT_NEAR(bursts[0].Seconds(), 0.15, 0.03) << "played once";
    EXPECT_NEAR(CrossingFrequency(heard.left, bursts[1]), kFlatLineTone, 30.0);
    EXPECT_GT(bursts[1].first, bursts[0].last) << "after the heartbeat";
    // The output runs up to a buffer ahead of the game.
    EXPECT_LE(bursts[1].last, Sample(toneEnd + 200)) << "stopped at the last fall";
    EXPECT_GE(bursts[1].last, Sample(toneEnd - 600)) << "looped until then, ever quieter";
    // Full volume while it holds, then ever lower.
    const auto level = [&](uint32_t from) { return Rms(Slice(heard.left, Sample(from), Sample(from + 200))); };
    const double held = level(toneStart + 300), early = level(toneStart + 1000), late = level(toneStart + 2000);
    EXPECT_GT(held, early * 1.2);
    EXPECT_GT(early, late * 1.2);
    EXPECT_GT(late, 0.0);
    EXPECT_EQ(Rms(Slice(heard.left, Sample(toneEnd + 250), Sample(mPlayed))), 0.0) << "stopped";
}

} // namespace
