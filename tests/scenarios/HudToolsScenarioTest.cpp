// The HUD's tools in the real program on the demo's office, driven by bound keys: the weapon status
// shows Petrov's MP5 with the count of its rounds printed into the ammunition icon, a flashbang
// wound up by holding the left button is thrown, and the loading dock's gas sounds the warning tone
// and shows the gas strip until Petrov leaves it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/Picture.h"
#include "support/ScenarioHarness.h"
#include "support/SoundCapture.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
// The weapon-status icons of the demo's art (three frames of 76 by 33): the MP5's at (-161, -70)
// from the screen centre, its primary ammunition's at (-80, 78).
constexpr int kIconWidth = 76, kIconHeight = 33;
constexpr int kGunIconX = kWidth / 2 - 161, kGunIconY = kHeight / 2 - 70;
constexpr int kAmmoIconX = kWidth / 2 - 80, kAmmoIconY = kHeight / 2 + 78;
// The counts' colours as the 16-bit display shows them: the selected frame's, the normal frame's.
constexpr uint32_t kSelectedCount = 0xF8B430, kNormalCount = 0x60B4F8;
// The gas strip (16 by 16) 10 pixels from the right edge, above the mode indicator.
constexpr int kGasX = kWidth - 10 - 16, kGasY = kHeight - (2 * 16 + 40) - 40;
constexpr double kGasHighHz = 1200.0, kGasLowHz = 900.0;

int Near(const Picture& p, int x0, int y0, int w, int h, uint32_t colour, int tolerance = 40)
{
    int n = 0;
    for (int y = y0; y < y0 + h && y < p.height; ++y)
        for (int x = x0; x < x0 + w && x < p.width; ++x) {
            const uint32_t c = p.At(x, y);
            const int d = std::abs(int(c >> 16) - int(colour >> 16)) +
                          std::abs(int((c >> 8) & 0xFF) - int((colour >> 8) & 0xFF)) +
                          std::abs(int(c & 0xFF) - int(colour & 0xFF));
            n += d < tolerance;
        }
    return n;
}

// Everyone who could walk into the view or speak goes, and the AI stops.
constexpr const char* kQuiet =
    "ent office_clock_timer delete; ent lobby_vent delete; ent office_hum delete; ent civilian delete; "
    "ent host0 delete; ent guard0 delete; ent clerk delete; ent AI stop; ent guard2 delete; ent suspect delete; "
    "ent Kessler delete; ent Sato delete; ent Grimaldi delete; ent Voss delete; ent Mbeki delete";

TEST(HudToolsScenario, TheWeaponStatusShowsTheMp5WithItsRoundsCounted)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    KeyRun run = game.RunScriptWithKeys(std::string("mapkey +F1 \"") + kQuiet + "; ent Petrov transitem MP5\"\n" +
                                            "mapkey +F2 \"btn +weaponstatus; btn -weaponstatus\"\n",
                                        {{1500, "F1"},
                                         {4000, "plain.bmp", KeyAction::Capture},
                                         {4500, "F2"},
                                         {6000, "status.bmp", KeyAction::Capture}},
                                        ScenarioHarness::kKeySettleMs, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const Picture plain = ReadPicture(game.Path("plain.bmp"));
    const Picture status = ReadPicture(game.Path("status.bmp"));
    ASSERT_EQ(plain.width, kWidth) << "no picture";
    ASSERT_EQ(status.width, kWidth);
    EXPECT_GT(ComparePictures(plain, status).count, kIconWidth * kIconHeight * 4) << "no icons came up";
    // The count of the loaded ammunition in the selected frame's colour, at the icon's right end.
    const int digits = Near(status, kAmmoIconX + kIconWidth - 27, kAmmoIconY + kIconHeight - 13, 27, 12, kSelectedCount) +
                       Near(status, kAmmoIconX + kIconWidth - 27, kAmmoIconY + kIconHeight - 13, 27, 12, kNormalCount);
    EXPECT_GT(digits, 8) << "no count in the MP5's ammunition icon";
    EXPECT_LT(Near(plain, kAmmoIconX + kIconWidth - 27, kAmmoIconY + kIconHeight - 13, 27, 12, kSelectedCount), 3);
    int changed = 0;
    for (int y = kGunIconY + 4; y < kGunIconY + kIconHeight - 4; ++y)
        for (int x = kGunIconX + 4; x < kGunIconX + kIconWidth - 4; ++x)
            changed += plain.At(x, y) != status.At(x, y);
    EXPECT_GT(changed, (kIconWidth - 8) * (kIconHeight - 8) * 3 / 4) << "no MP5 icon";
}

TEST(HudToolsScenario, HoldingTheLeftButtonWithTheFlashbangThrowsIt)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    KeyRun run = game.RunScriptWithKeys(std::string("mapkey +F1 \"") + kQuiet + "\"\n" +
                                            "mapkey +F2 \"btn +flashbang; btn -flashbang\"\n"
                                            "mapkey +F3 \"btn +lmouse\"\n"
                                            "mapkey +F4 \"btn -lmouse\"\n"
                                            "mapkey +F5 \"listents; savecon before.txt\"\n"
                                            "mapkey +F6 \"listents; savecon after.txt\"\n"
                                            "mapkey +F7 \"listents; savecon later.txt\"\n",
                                        {{1500, "F1"}, {2000, "F2"}, {4500, "F5"}, {5000, "F3"}, {6000, "F4"},
                                         {6600, "F6"}, {7000, "F7"}},
                                        ScenarioHarness::kKeySettleMs, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    auto flashbangs = [&](const char* file) {
        int n = 0;
        for (const std::string& line : game.ReadLines(file))
            n += line.find("flashbang") != std::string::npos;
        return n;
    };
    // The bang goes off 1.5 s after the throw, so it is looked for twice soon after the release.
    const int before = flashbangs("before.txt");
    EXPECT_GT(std::max(flashbangs("after.txt"), flashbangs("later.txt")), before)
        << "no flashbang thrown:\n" << game.ReadFile("after.txt");
}

TEST(HudToolsScenario, TheDocksGasSoundsTheWarningAndShowsTheStrip)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    game.CaptureSound("heard.raw");
    KeyRun run = game.RunScriptWithKeys(std::string("mapkey +F1 \"") + kQuiet + "\"\n" +
                                            "mapkey +F2 \"ent Petrov set Pos 972 36 392\"\n"
                                            "mapkey +F3 \"ent Petrov set Pos 192 36 160\"\n",
                                        {{1500, "F1"},
                                         {2600, "lobby.bmp", KeyAction::Capture},
                                         {3000, "lobby2.bmp", KeyAction::Capture},
                                         {3500, "F2"},
                                         {5600, "gas.bmp", KeyAction::Capture},
                                         {6000, "gas2.bmp", KeyAction::Capture},
                                         {6500, "F3"},
                                         {8600, "left.bmp", KeyAction::Capture},
                                         {9000, "left2.bmp", KeyAction::Capture}},
                                        ScenarioHarness::kKeySettleMs, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    // The strip's frames each have their own shade and step every 0.05 s: in the gas its corner
    // changes between two pictures, elsewhere it stays as the still world is.
    auto stripChanges = [&](const char* first, const char* second) {
        const Picture a = ReadPicture(game.Path(first));
        const Picture b = ReadPicture(game.Path(second));
        EXPECT_EQ(a.width, kWidth) << first;
        EXPECT_EQ(b.width, kWidth) << second;
        int changed = 0;
        for (int y = kGasY + 2; y < kGasY + 14 && a.width == kWidth && b.width == kWidth; ++y)
            for (int x = kGasX + 2; x < kGasX + 14; ++x)
                changed += a.At(x, y) != b.At(x, y);
        return changed;
    };
    EXPECT_LT(stripChanges("lobby.bmp", "lobby2.bmp"), 10);
    EXPECT_GT(stripChanges("gas.bmp", "gas2.bmp"), 100) << "no gas strip in the dock";
    EXPECT_LT(stripChanges("left.bmp", "left2.bmp"), 10) << "the strip stayed after leaving";

    // The warning's two tones from the move in until the move out, and not before or after.
    const std::vector<int16_t> samples = SoundCapture::Read(game.Path("heard.raw")).left;
    ASSERT_GT(samples.size(), size_t(SoundCapture::kRate) * 6);
    double inGas = 0.0;
    for (const SampleSpan& s : Bursts(samples, 1000)) {
        const std::vector<int16_t> part = Slice(samples, s.first, s.last + 1);
        const double warning = ComponentAt(part, kGasHighHz) + ComponentAt(part, kGasLowHz);
        const double seconds = double(s.last - s.first) / SoundCapture::kRate;
        if (warning > 2000.0)
            inGas += seconds;
    }
    // Three seconds in the gas: the warning begins with the move in and stops with the move out.
    EXPECT_GT(inGas, 1.5) << "no gas warning heard";
    EXPECT_LT(inGas, 4.5) << "the warning went on after leaving";
}

} // namespace
