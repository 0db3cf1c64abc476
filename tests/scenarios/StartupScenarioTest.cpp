/*
 * Runs the whole game through ScenarioHarness and judges each start-up by its exit code, its error
 * output and the files it leaves behind. The scripts use savecon to write the console to a file,
 * so that file both shows what start-up printed and, when absent, that the script never got to
 * run. Each test makes its own harness, and runs repeated on one harness share its folder, which
 * is how preferences pass from one run to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/ScenarioHarness.h"
#include "tools/lib/ZipWriter.h"

namespace {

// Only a whole line counts as a match, and the first one wins. An absent line gives -1, which
// sorts before the index of any line present.
int IndexOf(const std::vector<std::string>& lines, const std::string& line)
{
    auto at = std::find(lines.begin(), lines.end(), line);
    return at == lines.end() ? -1 : static_cast<int>(at - lines.begin());
}

TEST(StartupScenario, RunsPcontrolThenConsoleThenScript)
{
    ScenarioHarness game;
    game.RunScript("savecon out.txt\nquit\n");
    std::vector<std::string> lines = game.ReadLines("out.txt");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "*** Welcome to TROV:RZB build Dec  1 1999 ***");
    int controls = IndexOf(lines, "running script pcontrol.con.");
    int console = IndexOf(lines, "running script console.con.");
    int script = IndexOf(lines, "running script scenario.con.");
    // Only this index needs checking against -1. With controls at 5, a missing console line makes
    // the next test 5 < -1, which fails, and a missing script line fails the one after in the same
    // way.
    ASSERT_GE(controls, 0);
    EXPECT_LT(controls, console);
    EXPECT_LT(console, script);
}

TEST(StartupScenario, PreferencesWrittenAtStartReadBackIdentically)
{
    ScenarioHarness game;
    game.RunScript("quit\n");
    std::string first = game.ReadFile("Trov3Demo.cfg");
    // The newline is part of the search so that a longer value, such as 640 4800, does not pass.
    ASSERT_NE(first.find("res=640 480\n"), std::string::npos);
    EXPECT_NE(first.find("87=up\n"), std::string::npos) << "the default controls of pcontrol.con";
    // Without a file the choice is the best adapter; read back, it becomes the adapter chosen.
    EXPECT_NE(first.find("adapter=best\n"), std::string::npos);
    game.RunScript("quit\n");
    std::string second = game.ReadFile("Trov3Demo.cfg");
    EXPECT_EQ(second.find("adapter=best\n"), std::string::npos) << second;
    game.RunScript("quit\n");
    // The second file is the reference because the adapter line changes between the first and
    // second runs; from then on a read and a write must leave the file as it was.
    EXPECT_EQ(game.ReadFile("Trov3Demo.cfg"), second);
}

TEST(StartupScenario, ScreenSizeSwitchBecomesTheSavedResolution)
{
    ScenarioHarness game;
    game.RunScript("quit\n", "-screensize 1024 768");
    EXPECT_NE(game.ReadFile("Trov3Demo.cfg").find("res=1024 768\n"), std::string::npos);
}

struct BrokenIni {
    // Becomes the end of the test's name, so it must be unique among the cases and hold only
    // letters, digits and underscores.
    const char* name;
    const char* text;  // null: no ini file at all
};

class NoFileManagers : public testing::TestWithParam<BrokenIni> {};

TEST_P(NoFileManagers, SaysSoAndFails)
{
    ScenarioHarness game;
    // Removed first so that the null case runs with no ini at all; the other cases then write
    // their own text.
    game.Remove("vedidadu.ini");
    if (GetParam().text)
        game.WriteFile("vedidadu.ini", GetParam().text);
    int code = game.RunScript("savecon out.txt\nquit\n");
    EXPECT_NE(code, 0);
    EXPECT_NE(code, ScenarioHarness::kStopped) << "the program must end at once";
    EXPECT_NE(game.LastErrors().find("No file managers found.  Check VEDIDADU.INI"), std::string::npos);
    EXPECT_FALSE(game.Exists("out.txt"));
}

INSTANTIATE_TEST_SUITE_P(Ini, NoFileManagers,
                         testing::Values(BrokenIni{"Missing", nullptr},
                                         BrokenIni{"OtherSection", "[Other]\nPaths=data\n"},
                                         BrokenIni{"NoPaths", "[Trov3Demo]\nPath=data\n"},
                                         BrokenIni{"OnlyMissingArchive", "[Trov3Demo]\nPaths=gone.res\n"},
                                         BrokenIni{"Garbage", "\x01\x02[[[=\n;;;\n\xff\xfe"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An archive that opens but lacks the tables: the first table the start-up reads is a fatal error,
// and a script or launcher sees the failure.
TEST(StartupScenario, AFatalErrorEndsTheProgramWithCode1)
{
    ScenarioHarness game;
    ZipWriter archive;
    archive.Add("readme.txt", std::string("no tables here"), ZipWriter::kMethod_Stored);
    // Without the archive on disk the run would stop at the "No file managers" error, as in the
    // OnlyMissingArchive case, and never reach the tables.
    ASSERT_TRUE(archive.WriteFile(game.Path("bad.res")));
    game.WriteFile("vedidadu.ini", "[Trov3Demo]\nPaths=bad.res\n");
    int code = game.RunScript("savecon out.txt\nquit\n");
    EXPECT_EQ(code, 1) << game.LastErrors();
    EXPECT_NE(game.LastErrors().find("Error opening strings.dat"), std::string::npos) << game.LastErrors();
    EXPECT_FALSE(game.Exists("out.txt"));
}

TEST(StartupScenario, SecondCopyExitsAtOnceWithZero)
{
    ScenarioHarness game;
    game.WriteFile("first.con", "quit\n");
    // Had the second copy started the game, this script would leave second.txt behind; the exit
    // code alone would not tell.
    game.WriteFile("second.con", "savecon second.txt\n");
    int code = game.RunSecondCopy("-window -script first.con", "-window -script second.con");
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(game.Exists("second.txt")) << "the second copy must not start the game";
}

// A runtime folder where no lock file can be made: the lock moves to the user's own folder in the
// temporary folder, and the second copy is still kept out.
TEST(StartupScenario, ASecondCopyIsKeptOutWhenTheRuntimeFolderCannotHoldTheLock)
{
    ScenarioHarness game;
    // Ordinary files cannot be created in /proc, not even by root.
    game.UseRuntimeDirectory("/proc");
    game.WriteFile("first.con", "savecon first.txt\n");
    game.WriteFile("second.con", "savecon second.txt\n");
    int code = game.RunSecondCopy("-window -script first.con", "-window -script second.con");
    EXPECT_EQ(code, 0);
    // Shows that the first copy really ran, so the second was turned away by a running game and
    // not by a failure common to both.
    EXPECT_TRUE(game.Exists("first.txt"));
    EXPECT_FALSE(game.Exists("second.txt")) << "the second copy must not start the game";
    bool lockInOwnTmp = false;
    // The whole tree is searched by file name, so the test does not depend on what the user's
    // folder is called.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(game.Path("tmp")))
        lockInOwnTmp = lockInOwnTmp || entry.path().filename() == "Trov3DemoWindow";
    EXPECT_TRUE(lockInOwnTmp) << "the lock is in the run's own temporary folder";
    for (const char* errors : {"first-stderr.txt", "stderr.txt"})
        EXPECT_EQ(game.ReadFile(errors).find("No single-copy lock"), std::string::npos) << game.ReadFile(errors);
}

} // namespace

namespace {

TEST(StartupScenario, ASecondCopyBringsTheFirstCopysWindowForward)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    ScenarioHarness game;
    // There is no quit here, because the first copy has to be alive with its window when the
    // second one starts.
    game.WriteFile("first.con", "savecon ready.txt\n");
    game.WriteFile("second.con", "savecon second.txt\n");
    SecondCopyRun run = game.RunSecondCopyInDisplay("-window -script first.con", "-window -script second.con");
    ASSERT_TRUE(run.windowAppeared) << game.ReadFile("first-stderr.txt");
    // A window already visible would make the shownAfter check below pass whatever the second copy
    // did.
    ASSERT_TRUE(run.hiddenBefore);
    EXPECT_EQ(run.secondExitCode, 0) << game.LastErrors();
    EXPECT_FALSE(game.Exists("second.txt")) << "the second copy must not start the game";
    EXPECT_TRUE(run.shownAfter);
    EXPECT_TRUE(run.focusedAfter);
}

} // namespace
