// The real program played from its menus in a virtual display, driven by keys and the mouse
// alone: the main menu's "single" opens the mission screen, its "start" launches the office (the
// black screen, the site's picture, the loading screen) and the mission comes into play; the main
// menu shows its film and is heard greeting with the dispatcher's line meanwhile. In the mission
// the forward key walks Petrov up the lobby and keys bound in the copy's console.con cuff guard0
// and bring host0 out: the closing line and the briefing's are heard, the briefing's "Debrief"
// ends the mission on the debriefing with its report, "Main menu" goes back and "quit" ends the
// program. A hostage killed instead is heard and shown as a failure, and "Play again" starts the
// mission once more.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/MenuArtPixels.h"
#include "support/Picture.h"
#include "support/ScenarioHarness.h"
#include "support/SoundCapture.h"
#include "support/TextPixels.h"

namespace {

enum class Shown { Black, MainMenu, Mission, Debrief, Site, Loading, Other };

bool Near(uint32_t a, uint32_t b, int tolerance = 24)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// Told by the pixel at the top middle: the menus' backgrounds are flat from their colours, the
// site's picture "load_office" runs down from 7A6440, the loading background from 203850.
Shown Classify(const Picture& picture)
{
    if (picture.width < 800 || picture.height < 600)
        return Shown::Other;
    bool black = true;
    for (int y = 0; y < 600 && black; y += 37)
        for (int x = 0; x < 800 && black; x += 41)
            black = picture.At(x, y) == 0;
    if (black)
        return Shown::Black;
    const uint32_t top = picture.At(780, 300);
    const auto art = DemoMenuArt();
    if ((top & kMenuPixelMask) == MenuArtPixel(art.at("menu_main_bg"), 780, 300))
        return Shown::MainMenu;
    if ((top & kMenuPixelMask) == MenuArtPixel(art.at("menu_mission_bg"), 780, 300))
        return Shown::Mission;
    if ((top & kMenuPixelMask) == MenuArtPixel(art.at("menu_debrief_bg"), 780, 300))
        return Shown::Debrief;
    if (Near(picture.At(400, 20), 0x7A6440))
        return Shown::Site;
    if (Near(picture.At(400, 20), 0x203850))
        return Shown::Loading;
    return Shown::Other;
}

// The window and the briefing sheet (640 by 480, centred) with its "Debrief" button (82 by 26).
constexpr int kWidth = 800, kHeight = 600;
constexpr int kSheetLeft = (kWidth - 640) / 2, kSheetTop = (kHeight - 480) / 2;
const std::string kDebriefButton = std::to_string(kSheetLeft + 264 + 41) + " " + std::to_string(kSheetTop + 316 + 13);

// The tools give each dialog line a tone of its own: the closing lines and the briefing's.
constexpr double kSuccessClosingHz = 3960.0;
constexpr double kSuccessBriefingHz = 4180.0;
constexpr double kFailureClosingHz = 4400.0;
constexpr double kFailureBriefingHz = 4620.0;

// The keys the copy's console.con binds. F1 quiets the office and takes away everyone who could
// walk or talk but the two the mission needs: the clock, vent and hum, the AI, the courier and
// the clerk, the team. F2 to F5 cuff guard0 (she complies, Petrov takes out the handcuffs and uses
// them on her), then secure host0 and bring both out. F6 kills host0; F7 quits.
const char* const kBindings =
    "mapkey +F1 \"ent office_clock_timer delete; ent lobby_vent delete; ent office_hum delete; ent AI stop; "
    "ent civilian delete; ent clerk delete; ent Calloway delete; ent Brandt delete; ent Okafor delete; "
    "ent Lindqvist delete; ent Moreau delete; ent Haddad delete; ent Fairweather delete; ent Nakamura delete; "
    "ent Delgado delete; ent Whitlock delete\"\n"
    "mapkey +F2 \"ent guard0 comply; ent Petrov transitem handcuffs\"\n"
    "mapkey +F3 \"ent Petrov useitem guard0\"\n"
    "mapkey +F4 \"ent host0 comply\"\n"
    "mapkey +F5 \"ent host0 secure; ent host0 evacuate; ent GameEventSender event Evacuated host0; "
    "ent guard0 evacuate; ent GameEventSender event Evacuated guard0\"\n"
    "mapkey +F6 \"ent GameEventSender event KilledNonThreat host0 guard0\"\n"
    "mapkey +F7 quit\n";

// The demo copy with the bindings in its console.con and a briefing delay of 1 second (the
// demo's configuration changed, found before the archive's).
void PrepareCopy(ScenarioHarness& game)
{
    game.WriteFile("console.con", game.ReadFile("console.con") + kBindings);
    std::string config = game.ReadFile("data/config.dat");
    const std::string key = "BriefingPromptDelay   15.0";
    const size_t at = config.find(key);
    ASSERT_NE(at, std::string::npos) << "the demo's delay line changed";
    config.replace(at, key.size(), "BriefingPromptDelay   1.0");
    game.WriteFile("mod/config.dat", config);
    game.WriteFile("vedidadu.ini", "[Trov3Demo]\nPaths=mod;trov3demo.res;data\n");
    game.CaptureSound("heard.raw");
}

// The steps from the decided mission on: the briefing sheet once both lines have played, its
// "Debrief" clicked, the debriefing once the player's line has played.
void AppendTheEnd(std::vector<KeyStep>& steps, int decided)
{
    steps.push_back({decided + 4500, "briefing.bmp", KeyAction::Capture});
    steps.push_back({decided + 4700, kDebriefButton, KeyAction::MouseMove});
    steps.push_back({decided + 5200, "1", KeyAction::Click});
    steps.push_back({decided + 10000, "debrief.bmp", KeyAction::Capture});
}

// The briefing sheet's background (22384E) covers much of the window.
bool SheetShown(const Picture& picture)
{
    if (picture.width != kWidth || picture.height != kHeight)
        return false;
    int sheet = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            sheet += Near(picture.At(x, y), 0x22384E, 16) ? 1 : 0;
    return sheet > 640 * 480 / 4;
}

// Seconds into the capture where the tone is first heard (in a tenth of a second), -1 never.
double FirstHeard(const std::vector<int16_t>& heard, double hz)
{
    const std::size_t window = SoundCapture::kRate / 10;
    for (std::size_t at = 0; at + window <= heard.size(); at += window / 2)
        if (ComponentAt(Slice(heard, at, at + window), hz) > 2000.0)
            return at / double(SoundCapture::kRate);
    return -1.0;
}

// The debriefing's text is blue; its shade halves what lies under it.
bool BlueInk(uint32_t p)
{
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return b > r + 40 && b > g;
}

constexpr const char* kReportFont = "Hel_11pt_Blue";
// The report's box and the leadership line's, as Menu.dat places them.
constexpr PictureBox kReportBox{70, 100, 530, 480};
constexpr PictureBox kLeadershipBox{550, 100, 750, 165};

// The value the report's row gives, the first row of that label below the heading's top: the
// digit at the row's right end, -1 when the row or its digit is not found.
int RowValue(const Picture& debrief, const std::string& label, int headingY)
{
    int rowY = -1;
    if (!FindText(debrief, kReportFont, label, {100, headingY + 4, 300, headingY + 90}, BlueInk, nullptr, &rowY))
        return -1;
    for (int digit = 0; digit <= 9; ++digit)
        if (FindText(debrief, kReportFont, std::to_string(digit), {470, rowY - 2, 530, rowY + 20}, BlueInk))
            return digit;
    return -1;
}

// The result's picture on the debriefing: frame 1 of "mission_result" for a success, 0 for a
// failure, 96 by 32 at (560, 170).
bool ShowsResult(const Picture& debrief, int frame)
{
    const uint32_t shown = debrief.At(560 + 48, 170 + 16) & kMenuPixelMask;
    return shown == MenuArtPixel(DemoMenuArt().at("mission_result"), 96 * frame + 48, 16);
}

TEST(MenuFlowScenario, SingleThenStartPlaysTheOfficeToItsDebriefingAndBackToTheMainMenu)
{
    const std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    ScenarioHarness game;
    game.LimitKeyRunsTo(120);
    ASSERT_NO_FATAL_FAILURE(PrepareCopy(game));
    std::vector<KeyStep> steps = {{3000, "700 580", KeyAction::MouseMove},
                                  {3500, "menu.bmp", KeyAction::Capture},
                                  {3650, "menu2.bmp", KeyAction::Capture},
                                  {3700, "400 240", KeyAction::MouseMove},
                                  {4200, "1", KeyAction::Click},
                                  {5200, "mission.bmp", KeyAction::Capture},
                                  {5400, "400 540", KeyAction::MouseMove},
                                  {5900, "1", KeyAction::Click}};
    for (int n = 0; n < 12; ++n)
        steps.push_back({6300 + 500 * n, "launch" + std::to_string(n) + ".bmp", KeyAction::Capture});
    steps.push_back({0, "", KeyAction::AwaitPlay});
    steps.push_back({500, "F1"});
    steps.push_back({1500, "play.bmp", KeyAction::Capture});
    steps.push_back({1700, "w", KeyAction::Down});
    steps.push_back({2700, "w", KeyAction::Up});
    steps.push_back({3500, "walked.bmp", KeyAction::Capture});
    steps.push_back({3700, "F2"});
    steps.push_back({6200, "F3"});
    steps.push_back({9200, "F4"});
    steps.push_back({10200, "F5"});
    AppendTheEnd(steps, 10200);
    steps.push_back({20500, "660 536", KeyAction::MouseMove});
    steps.push_back({21000, "1", KeyAction::Click});
    steps.push_back({22500, "back.bmp", KeyAction::Capture});
    steps.push_back({22800, "F7"});
    const KeyRun run = game.RunWithKeys("-window", steps, ScenarioHarness::kKeySettleMs, KeyRunEnd::Quit);
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const Picture menu = ReadPicture(game.Path("menu.bmp"));
    ASSERT_EQ(Classify(menu), Shown::MainMenu) << game.LastErrors();
    // The film beside the buttons: one of the three colours of the main menu's films. A film
    // that has just ended leaves a frame or two before the next, so one of two pictures shows it.
    const auto filmIn = [](const Picture& picture) {
        const uint32_t film = picture.At(60 + 64, 220 + 60);
        return Near(film, 0xC03030) || Near(film, 0x30C030) || Near(film, 0x3030C0);
    };
    const Picture menuLater = ReadPicture(game.Path("menu2.bmp"));
    EXPECT_TRUE(filmIn(menu) || filmIn(menuLater))
        << std::hex << menu.At(60 + 64, 220 + 60) << " " << menuLater.At(60 + 64, 220 + 60);
    EXPECT_EQ(Classify(ReadPicture(game.Path("mission.bmp"))), Shown::Mission);

    std::vector<Shown> launch;
    for (int n = 0; n < 12; ++n)
        launch.push_back(Classify(ReadPicture(game.Path("launch" + std::to_string(n) + ".bmp"))));
    const auto site = std::find(launch.begin(), launch.end(), Shown::Site);
    ASSERT_NE(site, launch.end()) << "the site's picture after start";
    EXPECT_EQ(std::count(launch.begin(), site, Shown::MainMenu), 0);
    EXPECT_NE(game.LastErrors().find("Mission in play: office"), std::string::npos) << game.LastErrors();
    const Picture playing = ReadPicture(game.Path("play.bmp"));
    EXPECT_EQ(Classify(playing), Shown::Other) << "the game's view, no menu and no launch";
    const Picture walked = ReadPicture(game.Path("walked.bmp"));
    ASSERT_EQ(walked.width, kWidth);
    EXPECT_GT(ComparePictures(playing, walked).count, kWidth * kHeight / 20) << "the forward key did not walk";

    // The closing line of a success a second after the outcome, then the briefing sheet with its
    // own line; no failure's line.
    const std::vector<int16_t> heard = SoundCapture::Read(game.Path("heard.raw")).left;
    const double closing = FirstHeard(heard, kSuccessClosingHz);
    const double briefingLine = FirstHeard(heard, kSuccessBriefingHz);
    ASSERT_GT(closing, 0.0) << heard.size() << " samples heard";
    EXPECT_GT(briefingLine, closing + 0.4);
    EXPECT_LT(briefingLine, closing + 2.0);
    EXPECT_LT(FirstHeard(heard, kFailureClosingHz), 0.0);
    EXPECT_LT(FirstHeard(heard, kFailureBriefingHz), 0.0);
    EXPECT_TRUE(SheetShown(ReadPicture(game.Path("briefing.bmp")))) << "no briefing sheet";

    // The report's rows (the suspects', the hostages', ...) in the debriefing's blue text.
    const Picture debrief = ReadPicture(game.Path("debrief.bmp"));
    ASSERT_EQ(Classify(debrief), Shown::Debrief) << game.LastErrors();
    int lines = 0;
    bool inLine = false;
    for (int y = 110; y < 470; ++y) {
        int ink = 0;
        for (int x = 80; x < 520; ++x)
            ink += BlueInk(debrief.At(x, y)) ? 1 : 0;
        lines += ink > 0 && !inLine ? 1 : 0;
        inLine = ink > 0;
    }
    EXPECT_GE(lines, 6) << "the report's lines: its headings and their rows";
    // The suspects' heading above the hostages', and the leadership line beside them.
    int suspectsY = -1, hostagesY = -1;
    EXPECT_TRUE(FindText(debrief, kReportFont, "SUSPECTS", kReportBox, BlueInk, nullptr, &suspectsY));
    EXPECT_TRUE(FindText(debrief, kReportFont, "HOSTAGES", kReportBox, BlueInk, nullptr, &hostagesY));
    EXPECT_GT(hostagesY, suspectsY);
    // Guard0 arrested, host0 rescued, nobody hurt: the leader's score is 90.
    EXPECT_EQ(RowValue(debrief, "Arrested", suspectsY), 1);
    EXPECT_EQ(RowValue(debrief, "Killed", suspectsY), 0);
    EXPECT_EQ(RowValue(debrief, "Rescued", hostagesY), 1);
    EXPECT_EQ(RowValue(debrief, "Killed", hostagesY), 0);
    int scoreY = -1;
    EXPECT_TRUE(FindText(debrief, kReportFont, "Leadership score", kLeadershipBox, BlueInk, nullptr, &scoreY));
    EXPECT_TRUE(FindText(debrief, kReportFont, "90", {550, scoreY + 10, 750, scoreY + 50}, BlueInk));
    EXPECT_TRUE(ShowsResult(debrief, 1)) << std::hex << debrief.At(608, 186);

    EXPECT_EQ(Classify(ReadPicture(game.Path("back.bmp"))), Shown::MainMenu);
    EXPECT_EQ(run.exitCode, 0) << game.LastErrors();

    // The main menu's voice-over: the demo's MENU_MAIN line, a tone of 330 Hz, over the music.
    const std::size_t window = SoundCapture::kRate / 10;
    double greeting = 0.0;
    for (std::size_t at = 0; at + window <= heard.size(); at += window / 2)
        greeting = std::max(greeting, ComponentAt(Slice(heard, at, at + window), 330.0));
    EXPECT_GT(greeting, 3000.0) << heard.size() << " samples heard";
}

TEST(MenuFlowScenario, AKilledHostageIsHeardAndShownAsAFailureAndTheMissionIsPlayedAgain)
{
    const std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    ScenarioHarness game;
    game.LimitKeyRunsTo(120);
    ASSERT_NO_FATAL_FAILURE(PrepareCopy(game));
    std::vector<KeyStep> steps = {{500, "F1"}, {1500, "F6"}};
    AppendTheEnd(steps, 1500);
    // "Play again" launches the mission once more.
    steps.push_back({11800, "460 536", KeyAction::MouseMove});
    steps.push_back({12300, "1", KeyAction::Click});
    steps.push_back({32300, "F7"});
    const KeyRun run = game.RunWithKeys("-window -map office", steps, ScenarioHarness::kKeySettleMs, KeyRunEnd::Quit);
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();

    const std::vector<int16_t> heard = SoundCapture::Read(game.Path("heard.raw")).left;
    const double closing = FirstHeard(heard, kFailureClosingHz);
    ASSERT_GT(closing, 0.0) << heard.size() << " samples heard";
    EXPECT_GT(FirstHeard(heard, kFailureBriefingHz), closing + 0.4);
    EXPECT_LT(FirstHeard(heard, kSuccessClosingHz), 0.0);
    EXPECT_TRUE(SheetShown(ReadPicture(game.Path("briefing.bmp")))) << "no briefing sheet";

    const Picture debrief = ReadPicture(game.Path("debrief.bmp"));
    ASSERT_EQ(Classify(debrief), Shown::Debrief) << game.LastErrors();
    int hostagesY = -1;
    EXPECT_TRUE(FindText(debrief, kReportFont, "HOSTAGES", kReportBox, BlueInk, nullptr, &hostagesY));
    EXPECT_EQ(RowValue(debrief, "Rescued", hostagesY), 0);
    EXPECT_EQ(RowValue(debrief, "Killed", hostagesY), 1);
    EXPECT_TRUE(ShowsResult(debrief, 0)) << std::hex << debrief.At(608, 186);

    const std::string errors = game.LastErrors();
    const size_t first = errors.find("Mission in play: office");
    ASSERT_NE(first, std::string::npos) << errors;
    EXPECT_NE(errors.find("Mission in play: office", first + 1), std::string::npos) << "not played again";
    EXPECT_EQ(run.exitCode, 0) << errors;
}

} // namespace
