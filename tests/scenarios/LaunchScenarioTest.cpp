#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/Picture.h"
#include "support/ScenarioHarness.h"
#include "support/SoundCapture.h"

namespace {

// What a picture of the window shows, told by its pixels.
enum class Shown { Black, Site, Loading, Other };

// The establishing picture "load_office" runs down from 7A6440 near its top; the loading
// background "slide_background" from 203850; the briefing line is typed in blue at (50, 535).
bool Near(uint32_t a, uint32_t b, int tolerance = 24)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

Shown Classify(const Picture& picture)
{
    if (picture.width < 800 || picture.height < 600)
        return Shown::Other;
    const uint32_t top = picture.At(400, 20);
    bool black = true;
    for (int y = 0; y < 600 && black; y += 37)
        for (int x = 0; x < 800 && black; x += 41)
            black = picture.At(x, y) == 0;
    if (black)
        return Shown::Black;
    if (Near(top, 0x7A6440))
        return Shown::Site;
    if (Near(top, 0x203850))
        return Shown::Loading;
    return Shown::Other;
}

// The band of the briefing line: its blue ink pixels, and the band itself to compare.
struct LineBand {
    int ink = 0;
    std::vector<uint32_t> pixels;
};

LineBand BandOf(const Picture& picture)
{
    LineBand band;
    for (int y = 505; y < 560; ++y)
        for (int x = 40; x < 700; ++x) {
            const uint32_t p = picture.At(x, y);
            band.pixels.push_back(p);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            band.ink += b > r + 40 && b > g ? 1 : 0;
        }
    return band;
}

std::vector<KeyStep> Burst(int fromMs, int toMs, int everyMs, const std::string& prefix)
{
    std::vector<KeyStep> steps;
    for (int ms = fromMs, n = 0; ms <= toMs; ms += everyMs, ++n)
        steps.push_back({ms, prefix + std::to_string(100 + n) + ".bmp", KeyAction::Capture});
    return steps;
}

std::vector<Picture> Pictures(const ScenarioHarness& game, const std::vector<KeyStep>& steps)
{
    std::vector<Picture> pictures;
    for (const KeyStep& step : steps)
        if (step.action == KeyAction::Capture)
            pictures.push_back(ReadPicture(game.Path(step.key)));
    return pictures;
}

// From the window's first frames: the black screen, the site with the line typed out over the
// voice-over's tone, then the game. Escape during the typing shows the whole line at once.
TEST(LaunchScenario, TheLineIsTypedOverTheSiteAfterTheBlackAndEscapeShowsItWhole)
{
    const std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    ScenarioHarness game;
    game.TimeStepsFromWindow();
    game.CaptureSound("heard.raw");
    const std::vector<KeyStep> typed = Burst(0, 4800, 120, "typed");
    KeyRun run = game.RunScriptWithKeys("", typed, 500, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    std::vector<Shown> shown;
    std::vector<LineBand> bands;
    for (const Picture& picture : Pictures(game, typed)) {
        shown.push_back(Classify(picture));
        bands.push_back(picture.width >= 800 ? BandOf(picture) : LineBand{});
    }
    const auto firstBlack = std::find(shown.begin(), shown.end(), Shown::Black);
    const auto firstSite = std::find(shown.begin(), shown.end(), Shown::Site);
    ASSERT_NE(firstBlack, shown.end()) << "the black screen comes first";
    ASSERT_NE(firstSite, shown.end()) << game.LastErrors();
    EXPECT_LT(firstBlack, firstSite);
    // Over the site the line grows, and the last picture of the site holds the whole line.
    std::vector<int> ink;
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i] == Shown::Site)
            ink.push_back(bands[i].ink);
    ASSERT_GE(ink.size(), 3u);
    EXPECT_LT(ink.front(), ink.back()) << "more typed text later";
    const size_t lastSite = static_cast<size_t>(std::find(shown.rbegin(), shown.rend(), Shown::Site).base() - shown.begin() - 1);
    const LineBand whole = bands[lastSite];
    EXPECT_EQ(shown.back(), Shown::Other) << "the game runs at the end";
    EXPECT_NE(game.LastErrors().find("Mission in play: office"), std::string::npos) << game.LastErrors();

    // The voice-over: the demo's ENTER_MISSION line, a tone of 3080 Hz.
    const std::vector<int16_t> left = SoundCapture::Read(game.Path("heard.raw")).left;
    bool toneHeard = false;
    for (const SampleSpan& burst : Bursts(left, 3000))
        toneHeard = toneHeard || (burst.Seconds() > 0.3 && std::abs(CrossingFrequency(left, burst) - 3080.0) < 150.0);
    EXPECT_TRUE(toneHeard) << "the establishing shot's voice-over";

    // Escape while the line is being typed: every picture of the site after it holds the whole line.
    std::vector<KeyStep> hurried = {{1800, "before.bmp", KeyAction::Capture}, {1900, "Escape"}};
    for (int n = 0; n < 6; ++n)
        hurried.push_back({1900, "after" + std::to_string(n) + ".bmp", KeyAction::Capture});
    game.CaptureSound("");
    run = game.RunScriptWithKeys("", hurried, 500, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();
    const Picture before = ReadPicture(game.Path("before.bmp"));
    ASSERT_EQ(Classify(before), Shown::Site);
    EXPECT_NE(BandOf(before).pixels, whole.pixels) << "the line was still being typed";
    int sitesAfter = 0;
    for (int n = 0; n < 6; ++n) {
        const Picture after = ReadPicture(game.Path("after" + std::to_string(n) + ".bmp"));
        if (Classify(after) != Shown::Site)
            continue;
        ++sitesAfter;
        EXPECT_EQ(BandOf(after).pixels, whole.pixels) << "picture " << n << " after Escape";
    }
    EXPECT_GE(sitesAfter, 1) << "the site stays until the typing's tenth of a second is over";
}

} // namespace
