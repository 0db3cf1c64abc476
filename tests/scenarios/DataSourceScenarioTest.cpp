#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/ScenarioHarness.h"
#include "support/ZipTool.h"

namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Headless, a run that quits waits at the exit screen until the harness stops it.
bool EndedCleanly(int code) { return code == 0 || code == ScenarioHarness::kStopped; }

// The demo's data as a modder repacks it: every file of the resource archive and of the data
// folder, in folders, archived by the zip tool (the scene stored, the rest deflated), behind a
// quoted "Paths" value that also names an archive that cannot be read.
TEST(DataSourceScenario, AnArchiveOfTheZipToolServesTheDemo)
{
    if (!HaveZipTool())
        GTEST_SKIP() << "the zip tool is not installed (scripts/deps.sh installs it)";
    ScenarioHarness game;
    fs::create_directories(game.Path("mod/tables"));
    std::string extract = "cd '" + game.Path("") + "' && python3 -m zipfile -e trov3demo.res mod/tables";
    ASSERT_EQ(std::system(extract.c_str()), 0);
    fs::copy(game.Path("data"), game.Path("mod/data"), fs::copy_options::recursive);
    ASSERT_TRUE(ZipDirectoryWithTool(game.Path("mod"), game.Path("Modded.zip"), "-n .scn"));
    fs::remove_all(game.Path("mod"));
    fs::remove_all(game.Path("data"));
    game.Remove("trov3demo.res");
    game.WriteFile("broken.res", "not an archive");
    game.WriteFile("vedidadu.ini", "[Trov3Demo]\nPaths=\"broken.res;modded.zip\"\n");

    int code = game.RunScriptUntilPlay("savecon out.txt\n", "-map office");
    EXPECT_TRUE(EndedCleanly(code)) << code << " " << game.LastErrors();
    EXPECT_TRUE(game.Exists("out.txt")) << game.LastErrors();
    EXPECT_FALSE(Contains(game.LastErrors(), "Error")) << game.LastErrors();
    EXPECT_FALSE(Contains(game.LastErrors(), "not found")) << game.LastErrors();
    EXPECT_TRUE(Contains(game.LastErrors(), "Cannot open resource file broken.res: ")) << game.LastErrors();
}

// The archive comes first in the demo's "Paths": a table put loose into "data" is shadowed by
// the archive's copy, and read only when "data" is put first.
TEST(DataSourceScenario, ALooseTableIsReadOnlyWhenItsFolderComesFirst)
{
    ScenarioHarness game;
    game.WriteFile("data/guns.dat", "Guns\n{\nnot a gun ( (\n");
    int code = game.RunScriptUntilPlay("savecon out.txt\n", "-map office");
    EXPECT_TRUE(EndedCleanly(code)) << code << " " << game.LastErrors();
    EXPECT_FALSE(Contains(game.LastErrors(), "guns.dat")) << game.LastErrors();

    game.WriteFile("vedidadu.ini", "[Trov3Demo]\nPaths=data;trov3demo.res\n");
    game.RunScriptUntilPlay("savecon out.txt\n", "-map office");
    EXPECT_TRUE(Contains(game.LastErrors(), "guns.dat")) << game.LastErrors();
}

// Directory links that lead back up the tree ("ln -s . data/a") double a naive recursive scan at
// every level: the program would never get to the script.
TEST(DataSourceScenario, ARecursiveSourceOverLinksBackUpStarts)
{
    ScenarioHarness game;
    fs::create_directory_symlink(".", game.Path("data/a"));
    fs::create_directory_symlink(".", game.Path("data/b"));
    game.WriteFile("vedidadu.ini", "[Trov3Demo]\nPaths=trov3demo.res;data*\n");
    int code = game.RunScriptUntilPlay("savecon out.txt\n", "-map office");
    EXPECT_TRUE(EndedCleanly(code)) << code << " " << game.LastErrors();
    EXPECT_TRUE(game.Exists("out.txt")) << game.LastErrors();
    EXPECT_FALSE(Contains(game.LastErrors(), "Error")) << game.LastErrors();
}

} // namespace
