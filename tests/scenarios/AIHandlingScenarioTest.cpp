// The team's deploys and handling in the real program on the demo map, the orders written into
// Petrov as the command menu writes them: a chemlight deployed at a point in the hall is listed
// among the entities, and a flash-bang deployed into the hall is heard going off. The team orders
// the hall's armed suspect to comply, and cuffs him once he does.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/Picture.h"
#include "support/ScenarioHarness.h"
#include "support/SoundCapture.h"

namespace {

// The office's steady sounds go, and so does everyone but the team; the lobby's front door is
// unlocked and opened, so the team's throws reach the hall.
const std::string kClearTheWay =
    "mapkey +F1 \"ent office_clock_timer delete; ent lobby_vent delete; ent office_hum delete; "
    "ent guard0 delete; ent guard2 delete; ent suspect delete; ent suspect delete; ent Kessler delete; "
    "ent host0 delete; ent civilian delete; ent clerk delete; ent Marguerite delete; "
    "ent front_door set Locked 0; ent front_door open\"\n";

// A point on the hall's floor beyond the front door, within a throw of the team's places.
const std::string kHallPoint = "480 40 160";

// The tools draw a bang as noise over a 90 Hz thump; a step's thump is at 120 Hz, and nothing
// else in the emptied office thumps at 90 Hz.
constexpr double kBangThumpHz = 90.0;
constexpr double kStepThumpHz = 120.0;
constexpr std::size_t kTenth = SoundCapture::kRate / 10;

// The tools' pitches: the armed officers' "SUS_COMPLY_1" and their "SUS_SECURED", 110 Hz from
// their neighbours in the officers' soft series, and a hostage's "DOWN" line.
constexpr double kArmedOrderHz = 8277.5;
constexpr double kSecuredHz = 1897.5;
constexpr double kSeriesStepHz = 110.0;
constexpr double kMarkHz = 3410.0;

std::vector<std::string> EntityLines(const std::vector<std::string>& lines, const std::string& start)
{
    std::vector<std::string> found;
    for (const std::string& l : lines)
        if (l.rfind(start, 0) == 0)
            found.push_back(l);
    return found;
}

// The first tenth of a second from the given second on that holds a bang's thump, as seconds;
// -1 when none does.
double FirstBangFrom(const std::vector<int16_t>& heard, double seconds)
{
    for (std::size_t at = std::size_t(seconds * SoundCapture::kRate); at + kTenth <= heard.size(); at += kTenth) {
        const std::vector<int16_t> part = Slice(heard, at, at + kTenth);
        const double thump = ComponentAt(part, kBangThumpHz);
        if (thump > 80.0 && thump > 4.0 * ComponentAt(part, kStepThumpHz))
            return double(at) / SoundCapture::kRate;
    }
    return -1.0;
}

TEST(AIHandlingScenario, AChemlightDeployedInTheHallIsListedAmongTheEntities)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    KeyRun run = game.RunScriptWithKeys(
        kClearTheWay +
            "mapkey +F2 \"listents; savecon before.txt\"\n"
            "mapkey +F3 \"ent Petrov set AICmdPoint " + kHallPoint + "; ent Petrov set AICmd 14\"\n"
            "mapkey +F4 \"listents; savecon after.txt\"\n",
        {{200, "F1"}, {2500, "F2"}, {3000, "F3"}, {15000, "F4"}}, ScenarioHarness::kKeySettleMs, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const std::vector<std::string> before = game.ReadLines("before.txt");
    ASSERT_FALSE(EntityLines(before, "  TRV: 'Sato'").empty()) << "no entity list before the order";
    EXPECT_TRUE(EntityLines(before, "  chemlite:").empty());
    // The console keeps the first list too: the second is the file's part after the first save.
    std::vector<std::string> after = game.ReadLines("after.txt");
    const auto saved = std::find(after.begin(), after.end(), "Console text saved to 'before.txt'");
    ASSERT_NE(saved, after.end());
    after.erase(after.begin(), saved);
    EXPECT_EQ(EntityLines(after, "  chemlite:").size(), 1u);
}

TEST(AIHandlingScenario, AFlashbangDeployedIntoTheHallIsHeardGoingOff)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    game.CaptureSound("heard.raw");
    constexpr int kOrderMs = 6000;
    KeyRun run = game.RunScriptWithKeys(
        kClearTheWay + "mapkey +F2 \"ent Petrov set AICmdPoint " + kHallPoint + "; ent Petrov set AICmd 16\"\n",
        {{200, "F1"}, {kOrderMs, "F2"}, {20000, "F1"}}, ScenarioHarness::kKeySettleMs, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const std::vector<int16_t> heard = SoundCapture::Read(game.Path("heard.raw")).left;
    ASSERT_GT(heard.size(), size_t(SoundCapture::kRate) * 18);
    // The capture starts with the program, some seconds before the keys' times: the door opened
    // at the start is heard before the order's time; the bang comes after it.
    const double ordered = kOrderMs / 1000.0;
    const double bang = FirstBangFrom(heard, ordered);
    ASSERT_GT(bang, 0.0) << "no bang in " << heard.size() << " samples";
    EXPECT_LT(bang, ordered + 2.0 + 12.0) << "the bang came late";
}


// The first tenth of a second from the given one on in which the tone stands out from one of its
// neighbours in the soft series at least (noise raises both; two officers may speak at once),
// -1 when none does.
int FirstToneTenth(const std::vector<int16_t>& heard, double pitch, int from = 0)
{
    for (std::size_t at = std::size_t(from) * kTenth; at + kTenth <= heard.size(); at += kTenth) {
        const std::vector<int16_t> part = Slice(heard, at, at + kTenth);
        const double level = ComponentAt(part, pitch);
        const double beside =
            std::min(ComponentAt(part, pitch - kSeriesStepHz), ComponentAt(part, pitch + kSeriesStepHz));
        if (level > 100.0 && level > 4.0 * beside)
            return int(at / kTenth);
    }
    return -1;
}

// One figure makes the difference between the pictures: the columns in which more than a few
// pixels differ (a flickering light's specks do not count) hold more than a speck and lie within
// a quarter of the width.
bool ShowsOneFigure(const Picture& with, const Picture& without)
{
    constexpr int kSpeck = 10;
    int first = with.width, last = -1, changed = 0;
    for (int x = 0; x < with.width; ++x) {
        const int count = ChangeIn(with, without, x, x + 1).count;
        if (count < kSpeck)
            continue;
        first = std::min(first, x);
        last = x;
        changed += count;
    }
    return changed > with.width * with.height / 400 && last - first < with.width / 4;
}

TEST(AIHandlingScenario, TheTeamOrdersTheHallsSuspectToComplyAndCuffsHimOnceHeDoes)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    ScenarioHarness game;
    game.CaptureSound("heard.raw");
    game.LimitKeyRunsTo(90);
    // Only guard0 stays, down the hall in the team's sight through the opened front door; nobody
    // fires in the hall or the lobby, and the hall's other doors are locked, so he neither shoots
    // nor leaves. Petrov turns to the lobby's east side, where guard0 is brought to comply, a
    // hostage's line marking that moment in the capture; the team is put by the west wall,
    // behind Petrov. Once guard0 is cuffed the team goes and he is put back where he complied,
    // wherever he was cuffed; Petrov is put back where the team may have pushed him from, so that
    // all pictures show one view.
    const std::string petrov = "ent Petrov set Pos 120 36 120";
    const std::string guard0 = "ent guard0 set Pos 290 36 120; ent guard0 aimat 120 50 120";
    constexpr int kPictures = 6;
    std::vector<KeyStep> steps = {{200, "F1"}, LookBy(5000, 1.5708, 0.1), {8000, "F2"}};
    const char* const keys[kPictures] = {"F3", "F4", "F5", "F6", "F10", "F11"};
    std::string script;
    for (int i = 0; i < kPictures; ++i) {
        script += std::string("mapkey +") + keys[i] + " \"screenshot complying" + std::to_string(i + 1) + ".bmp\"\n";
        steps.push_back({8250 + 250 * i, keys[i]});
    }
    steps.insert(steps.end(), {{45000, "F7"}, {46500, "F8"}, {47500, "F9"}});
    KeyRun run = game.RunScriptWithKeys(
        "mapkey +F1 \"ent office_clock_timer delete; ent lobby_vent delete; ent office_hum delete; "
        "ent guard2 delete; ent suspect delete; ent suspect delete; ent Kessler delete; "
        "ent host0 delete; ent civilian delete; ent clerk delete; ent Marguerite delete; "
        "ent hall set Atmosphere 1; ent lobby set Atmosphere 1; ent door1 set Locked 1; "
        "ent dock_double_left set Locked 1; ent dock_double_right set Locked 1; "
        "ent front_door set Locked 0; ent front_door open; " + petrov + "\"\n"
        "mapkey +F2 \"" + guard0 + "; ent guard0 comply; "
        "dialog FH1 DOWN RANDOM_1; ent Sato set Pos 24 36 60; ent Grimaldi set Pos 24 36 120; "
        "ent Voss set Pos 24 36 180; ent Mbeki set Pos 24 36 240; " + petrov + "\"\n" + script +
        "mapkey +F7 \"ent AI stop; ent Sato delete; ent Grimaldi delete; ent Voss delete; ent Mbeki delete; " +
            petrov + "; " + guard0 + "\"\n"
        "mapkey +F8 \"screenshot cuffed.bmp; ent guard0 delete\"\n"
        "mapkey +F9 \"screenshot gone.bmp\"\n",
        steps, ScenarioHarness::kKeySettleMs, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    // The order comes while guard0 is down the hall, the report of him secured after he complied
    // (some 15 s later; the team goes 37 s after).
    const std::vector<int16_t> heard = SoundCapture::Read(game.Path("heard.raw")).left;
    ASSERT_GT(heard.size(), size_t(SoundCapture::kRate) * 45);
    const int complied = FirstToneTenth(heard, kMarkHz);
    ASSERT_GE(complied, 0) << "the mark was not heard";
    const int ordered = FirstToneTenth(heard, kArmedOrderHz);
    EXPECT_GE(ordered, 0) << "no armed officer's order to comply";
    EXPECT_LT(ordered, complied) << "the order came after the suspect complied";
    EXPECT_GT(FirstToneTenth(heard, kSecuredHz, complied), complied) << "no report of the suspect secured";

    std::vector<Picture> complying;
    for (int i = 1; i <= kPictures; ++i)
        complying.push_back(ReadPicture(game.Path("complying" + std::to_string(i) + ".bmp")));
    const Picture cuffed = ReadPicture(game.Path("cuffed.bmp"));
    const Picture gone = ReadPicture(game.Path("gone.bmp"));
    ASSERT_GT(gone.width, 0) << "no screenshot";
    ASSERT_EQ(cuffed.width, gone.width);
    EXPECT_TRUE(ShowsOneFigure(cuffed, gone)) << "the cuffed suspect is not in the picture";
    // An officer may walk through the view while he complies: the first picture of him alone.
    const auto alone = std::find_if(complying.begin(), complying.end(), [&](const Picture& p) {
        return p.width == gone.width && ShowsOneFigure(p, gone);
    });
    ASSERT_NE(alone, complying.end()) << "no picture shows the complying suspect alone";
    EXPECT_GT(PixelsApart(*alone, cuffed), gone.width * gone.height / 800)
        << "his figure did not change once cuffed";
}

}  // namespace
