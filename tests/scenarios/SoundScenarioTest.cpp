// The real program heard through SDL's disk audio driver: the console starts a sound from the
// demo's drawn sounds, and the exit screen plays its music from the demo's .cmp file at the level
// of the music itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/ScenarioHarness.h"
#include "support/SoundCapture.h"

namespace {

TEST(SoundScenario, ConsoleSoundAndExitScreenMusicAreHeard)
{
    ScenarioHarness game;
    game.CaptureSound("heard.raw");
    game.RunScript("sound start snd_voice.cmp\nsavecon out.txt\nquit\n");
    std::vector<std::string> lines = game.ReadLines("out.txt");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Sound started as instance StartCmdSound0"), lines.end());

    std::vector<int16_t> left = SoundCapture::Read(game.Path("heard.raw")).left;
    // The music loops on the exit screen until the run is stopped: the last second is music.
    ASSERT_GT(left.size(), 22050u * 3);
    std::vector<int16_t> lastSecond(left.end() - 22050 - 4096, left.end() - 4096);

    std::string music = game.ReadFile("data/medalmusic.wav");
    ASSERT_GT(music.size(), 44u + 22050u * 2);
    std::vector<int16_t> source;
    for (std::size_t i = 44; i + 1 < music.size(); i += 2)
        source.push_back(static_cast<int16_t>(static_cast<uint8_t>(music[i]) | static_cast<uint8_t>(music[i + 1]) << 8));
    EXPECT_NEAR(Rms(lastSecond) / Rms(source), 1.0, 0.1);
}

} // namespace
