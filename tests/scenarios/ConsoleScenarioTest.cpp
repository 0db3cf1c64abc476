/*
 * Runs the real program on small console scripts and judges it by the console text it saves or the
 * script it generates. Two tests go through ScriptOutput, which appends savecon and quit and hands
 * back just the lines the script caused. The other two drive the harness themselves, one because
 * it needs a running mission and timed keys, the other because its second run reads a file the
 * first one wrote.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/ScenarioHarness.h"

namespace {

// The console lines the script printed after its own "running script" line.
std::vector<std::string> ScriptOutput(const std::string& script)
{
    ScenarioHarness game;
    game.RunScript(script + "\nsavecon out.txt\nquit\n");
    std::vector<std::string> lines = game.ReadLines("out.txt");
    // The search gives the marker itself, so the result starts one past it. Without the marker the
    // result is empty, and the callers' comparisons fail.
    auto start = std::find(lines.begin(), lines.end(), "running script scenario.con.");
    return start == lines.end() ? std::vector<std::string>{} : std::vector<std::string>(start + 1, lines.end());
}

TEST(ConsoleScenario, DebugFlagWithoutArgumentListsTheTenFlags)
{
    std::vector<std::string> lines = ScriptOutput("debugflag");
    // One heading and ten flags make 11 lines; the assertion ends the test before lines[10] could
    // be read out of range.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "Invalid debug flag.  Valid debug flags are:");
    EXPECT_EQ(lines[1], "  resources -- show resource loading/unloading");
    EXPECT_EQ(lines[10], "  portals -- show portals");
}

TEST(ConsoleScenario, RefusalsOfCommandsWithoutAGame)
{
    std::vector<std::string> lines =
        ScriptOutput("dflag PORTALS\nstart host m\nlistents\nspawn door\nsettimediv x\nlogger maybe\n");
    // Six commands give four answers, in script order: dflag PORTALS and settimediv x print
    // nothing, while listents and spawn door get the same refusal.
    std::vector<std::string> expected = {
        "Invalid parameter(s): \"host m\"",
        "Simulation must be running first",
        "Simulation must be running first",
        "Invalid parameter(s): \"maybe\"",
    };
    EXPECT_EQ(lines, expected);
}

// A parameter without "=" typed at the console is answered, and the game goes on: the next spawn
// and the listing still run in the same mission.
TEST(ConsoleScenario, ASpawnTypoIsAnsweredWithTheGameRunning)
{
    std::string unavailable = ScenarioHarness::KeyRunsUnavailable();
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
    ScenarioHarness game;
    // The commas in the unquoted origin split it, leaving 40 and 200 without "=". F6 is quoted so
    // that its three commands stay one binding, and it saves the console last, with the answers to
    // both keys.
    KeyRun run = game.RunScriptWithKeys("mapkey +F5 spawn flashbang targetname=fb1 origin=120,40,200\n"
                                        "mapkey +F6 \"spawn flashbang targetname=fb2; listents; savecon out.txt\"\n",
                                        {{1500, "F5"}, {1800, "F6"}}, 500, "-map office");
    ASSERT_TRUE(run.windowAppeared) << game.LastErrors();
    EXPECT_EQ(run.exitCode, 0) << game.LastErrors();
    const std::string saved = game.ReadFile("out.txt");
    EXPECT_NE(saved.find("Invalid parameter list passed to CreateEntity"), std::string::npos) << saved;
    EXPECT_NE(saved.find("  flashbang: 'fb2'"), std::string::npos) << saved;
    // The quotes matter: the typed targetname=fb1 has none, so just a listed entity could match.
    EXPECT_EQ(saved.find("'fb1'"), std::string::npos) << saved;
}

// The generated script holds the bindings and the macros; variables come back through the
// macros that set them. A restored text keeps the script's inner ";", an empty command.
TEST(ConsoleScenario, GeneratedScriptRestoresBindingsMacrosAndVariables)
{
    ScenarioHarness game;
    game.RunScript("defmacro greet set mood happy\n"
                   "mapkey +K stats\n"
                   "mapkey -K clearcon\n"
                   "genconscript first.con\nquit\n");
    std::string first = game.ReadFile("first.con");
    ASSERT_NE(first.find("greet"), std::string::npos);
    // Runs in the same harness, which still holds first.con. The greet macro has to set mood
    // before "set mood" without a value asks for it.
    game.RunScript("clearcon\nmapkey +W clearcon\nrun first.con\ngreet\nset mood\nmapkey +K\nmapkey -K\nmapkey W\n"
                   "savecon out.txt\nquit\n");
    std::vector<std::string> lines = game.ReadLines("out.txt");
    // The console answers on two lines, so this gives the line after the first match, or
    // "<missing>" when the match is absent or last.
    auto after = [&](const std::string& line) {
        auto at = std::find(lines.begin(), lines.end(), line);
        return at != lines.end() && at + 1 != lines.end() ? *(at + 1) : std::string("<missing>");
    };
    EXPECT_EQ(after("mood is currently mapped to:"), "happy");
    EXPECT_EQ(after("+K is currently mapped to:"), "stats;");
    EXPECT_EQ(after("-K is currently mapped to:"), "clearcon;");
    EXPECT_EQ(after("W is currently mapped to:"), "btn +up;") << "the default controls come back too";
}

} // namespace
