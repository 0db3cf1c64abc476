/*
 * Drives a Console with command lines, typed characters and key codes, then checks what it leaves
 * behind: printed lines, variables, macros, key bindings and files. The script tests write files
 * to a temporary directory and have the console run them; one sends bindings and macros through a
 * generated script into a second console. The name tables are also tested on their own, and the
 * last test exchanges the console's command table and then restores it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/Console.h"
#include "game/NameTable.h"

namespace {

class ConsoleTest : public ::testing::Test {
protected:
    ConsoleTest() : console(WindowRect{0, 400, 800, 600}, &keys) {}

    // A snapshot of the printed lines, oldest first, so back() is the latest message.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (int i = 0; i < console.GetLineCount(); ++i)
            lines.emplace_back(console.GetLine(i));
        return lines;
    }

    std::string Var(const char* name) { return console.GetVariable(name, "<none>"); }

    // The directory is shared by the tests and is not emptied, so each test needs file names of
    // its own.
    std::filesystem::path TempFile(const char* name)
    {
        std::filesystem::path dir = std::filesystem::temp_directory_path() / "trov-console-test";
        std::filesystem::create_directories(dir);
        return dir / name;
    }

    // The console keeps company with this table through the pointer given to its constructor, so
    // the table must be declared first.
    KeyNameTable keys;
    Console console;
};

struct ParseCase {
    const char* line;
    const char* variable;
    const char* value;
    std::vector<std::string> printed;
};

TEST_F(ConsoleTest, ExecuteSplitsQuotesAndReports)
{
    // An unmatched quote rejects the whole line before anything runs, so even the valid "set a 1"
    // ahead of it has no effect. "//" makes a comment only at the very start: with a space before
    // it, the text is taken as an unknown command.
    const ParseCase cases[] = {
        {"set a 1; set b 2", "b", "2", {}},
        {"set a \"x;y\"", "a", "x;y", {}},
        {"set a 1; set c \"", "a", "<none>", {"Error: unmatched quotes in command line."}},
        {"//set a 3", "a", "<none>", {}},
        {" //x", "a", "<none>", {"Unknown command: \" //x\""}},
        {"nosuch thing", "a", "<none>", {"Unknown command: \"nosuch\""}},
        {"SET a 4", "a", "4", {}},
        {"set a two words", "a", "two words", {}},
        {"start host m", "a", "<none>", {"Invalid parameter(s): \"host m\""}},
        {">set a 5", "a", "5", {}},
        // The search for ";" starts after the command's first character.
        {";;set a 6;", "a", "6", {"Unknown command: \";\""}},
        {"? x; help; view 2; showconsole", "a", "<none>", {}},
    };
    for (const ParseCase& c : cases) {
        // A new console for each case, so that no variable or printed line carries over from the
        // one before.
        KeyNameTable freshKeys;
        Console fresh(WindowRect{0, 400, 800, 600}, &freshKeys);
        fresh.Execute(c.line);
        std::vector<std::string> printed;
        for (int i = 0; i < fresh.GetLineCount(); ++i)
            printed.emplace_back(fresh.GetLine(i));
        EXPECT_EQ(printed, c.printed) << c.line;
        EXPECT_EQ(std::string(fresh.GetVariable(c.variable, "<none>")), c.value) << c.line;
    }
}

TEST_F(ConsoleTest, MacrosSubstituteArgumentsAndStopRecursion)
{
    // The arguments replace %s and the macro's text after it is dropped: "greet hello there" runs
    // "set g hello there", without "trailing".
    console.Execute("defmacro greet set g %s trailing");
    console.Execute("greet hello there");
    EXPECT_EQ(Var("g"), "hello there");

    // With %s in front, the arguments themselves become the command, here "set l 7".
    console.Execute("defmacro lead %s dropped");
    console.Execute("lead set l 7");
    EXPECT_EQ(Var("l"), "7");

    // Without %s the body runs as it stands and the arguments are ignored.
    console.Execute("defmacro fixed set f 1");
    console.Execute("fixed ignored");
    EXPECT_EQ(Var("f"), "1");

    console.Execute("defmacro loop loop");
    console.Execute("loop");
    // The comparison is with the whole console, so it also shows that the earlier definitions and
    // calls printed nothing.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Macro loop attempted to call itself."}));

    // An empty body removes the macro instead of storing an empty one.
    console.SetMacro("loop", "");
    EXPECT_EQ(console.FindMacro("LOOP"), nullptr);
}

TEST_F(ConsoleTest, PrintfAutoClearsPastAThousandLines)
{
    // Fills the console exactly to its limit, which must not clear it yet.
    for (int i = 0; i < Console::kMaxLines; ++i)
        console.Printf("line %d", i);
    EXPECT_EQ(console.GetLineCount(), 1000);
    EXPECT_EQ(console.GetViewPosition(), 1000);
    console.Printf("one more");
    // The line that goes over the limit is lost as well: only the notice remains, and the view
    // position returns to 0.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Auto-clearing console"}));
    EXPECT_EQ(console.GetViewPosition(), 0);
}

TEST_F(ConsoleTest, KeyBindingsIgnoreRepeatsAndRunOnRelease)
{
    console.Execute("mapkey +SPACE set down 1");
    console.Execute("mapkey -space set up 1");
    // Bit 30 is the previous-state bit of a Windows key message, set when a held key repeats; such
    // a call must not run the binding. 32 is the space bar.
    console.RunKeyBinding(32, 1 << 30, 1);
    EXPECT_EQ(Var("down"), "<none>");
    console.RunKeyBinding(32, 0, 1);
    EXPECT_EQ(Var("down"), "1");
    console.RunKeyBinding(32, 0, 0);
    EXPECT_EQ(Var("up"), "1");
    // The command text is matched without regard to case, but the direction counts: the same text
    // is not bound to a release, so that search gives -1.
    EXPECT_EQ(console.FindKeyForCommand("SET DOWN 1", 1), 32);
    EXPECT_EQ(console.FindKeyForCommand("set down 1", 0), -1);
}

TEST_F(ConsoleTest, MapKeyReportsAndRefuses)
{
    console.Execute("mapkey");
    console.Execute("mapkey nokey set a 1");
    console.Execute("mapkey -A");
    console.Execute("mapkey ??110 set a 1");
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "Useage: [+=down|-=up]<keyname> <commandstring>",
                           "nokey is not a valid key name.",
                           "-A is currently mapped to:",
                           "",
                       }));
    // With neither + nor - before the key name, the command is bound to the press.
    EXPECT_STREQ(console.GetKeyBinding(110, 1), "set a 1");
}

TEST_F(ConsoleTest, TypingAcceptsLettersAndDigitsOnly)
{
    // The console takes typed input only while shown; the end of this test checks that it refuses
    // both calls when hidden.
    console.Show();
    for (char c : std::string("ab 1.+"))
        console.OnChar(c, 0);
    EXPECT_STREQ(console.GetInputLine(), ">ab1");
    // Five backspaces for three characters: the extra ones must leave the ">" prompt in place.
    for (int i = 0; i < 5; ++i)
        console.OnChar(8, 0);
    EXPECT_STREQ(console.GetInputLine(), ">");
    for (int i = 0; i < 1200; ++i)
        console.OnChar('x', 0);
    // The limit counts the prompt, so 999 of the 1200 characters are kept.
    EXPECT_EQ(std::string(console.GetInputLine()).size(), 1000u);

    console.Hide();
    EXPECT_EQ(console.OnChar('y', 0), 0);
    EXPECT_EQ(console.OnKeyDown(27, 0), 0);
}

TEST_F(ConsoleTest, EnterRunsTheLineAndInsertRecallsIt)
{
    console.Show();
    for (char c : std::string("nosuch1"))
        console.OnChar(c, 0);
    // Enter (13) runs the text without its prompt, resets the input line to ">" and keeps the old
    // line, prompt included, for recall.
    console.OnChar(13, 0);
    EXPECT_EQ(Lines().back(), "Unknown command: \"nosuch1\"");
    EXPECT_STREQ(console.GetInputLine(), ">");
    EXPECT_STREQ(console.GetRecallLine(), ">nosuch1");
    // 45 is the Insert key.
    console.OnKeyDown(45, 0);
    EXPECT_STREQ(console.GetInputLine(), ">nosuch1");
    console.OnChar('x', 0);  // typing goes on after the recalled text
    EXPECT_STREQ(console.GetInputLine(), ">nosuch1x");
}

TEST_F(ConsoleTest, GeneratedScriptRestoresBindingsAndMacros)
{
    std::filesystem::path script = TempFile("gen.con");
    console.Execute("mapkey +F1 set a 1");
    console.Execute("mapkey -F1 set b 2");
    console.Execute("defmacro m set c 3");
    console.Execute(("genconscript " + script.string()).c_str());

    // A second console with its own key table, so whatever it holds can only have come from the
    // script.
    KeyNameTable otherKeys;
    Console other(WindowRect{0, 400, 800, 600}, &otherKeys);
    other.Execute(("run " + script.string()).c_str());
    // The restored text ends in a ";" that the original command did not have, so the round trip
    // keeps the effect but not the exact text. 112 is the code of F1.
    EXPECT_STREQ(other.GetKeyBinding(112, 1), "set a 1;");
    EXPECT_STREQ(other.GetKeyBinding(112, 0), "set b 2;");
    ASSERT_NE(other.FindMacro("m"), nullptr);
    EXPECT_STREQ(other.FindMacro("m")->body.Text(), "set c 3;");
    EXPECT_EQ(std::string(other.GetLine(0)), "running script " + script.string() + ".");
}

TEST_F(ConsoleTest, RunSkipsHashLinesAndSplitsLongLines)
{
    // "#" starts a comment only as the first character after leading blanks; later in a line it
    // belongs to the value. The stream is binary so that "\r\n" reaches the file as written, and
    // the expected values show that the line end is stripped.
    std::filesystem::path script = TempFile("lines.con");
    {
        std::ofstream out(script, std::ios::binary);
        out << "   # set a 1\r\n";
        out << "set b 2 # kept\r\n";
        out << "set c " << std::string(1200, 'z') << "\n";
    }
    console.Execute(("run " + script.string()).c_str());
    EXPECT_EQ(Var("a"), "<none>");
    EXPECT_EQ(Var("b"), "2 # kept");
    // Only the first 999 characters of the long line reach the set command; "set c " takes 6 of
    // them, which leaves 993 for the value.
    EXPECT_EQ(Var("c").size(), 999u - 6u);
    // A directory is not a script, whatever the system's fopen makes of it.
    std::string directory = script.parent_path().string();
    for (const std::string& name : {std::string("/nonexistent/file.con"), directory, directory + "/"}) {
        // A failed run must add exactly one line, so the "running script" notice may not appear
        // before the file has been opened.
        size_t before = Lines().size();
        console.Execute(("run " + name).c_str());
        EXPECT_EQ(Lines().size(), before + 1) << name;
        EXPECT_EQ(Lines().back(), name + " - file not found.");
    }
}

TEST_F(ConsoleTest, ScriptsThatRunThemselvesStopAtTheNestingLimit)
{
    std::filesystem::path self = TempFile("self.con");
    std::filesystem::path a = TempFile("a.con");
    std::filesystem::path b = TempFile("b.con");
    // One script runs itself while the other two run each other, so the limit has to count depth
    // and not look for a repeated name. Each unnamed stream closes at the end of its statement, so
    // the text is on disk before the console reads it.
    std::ofstream(self) << "set n x\nrun " << self.string() << "\n";
    std::ofstream(a) << "run " << b.string() << "\n";
    std::ofstream(b) << "run " << a.string() << "\n";
    for (const std::filesystem::path& script : {self, a}) {
        // Empties the console so that the count below covers this script alone.
        console.Execute("clearcon");
        console.Execute(("run " + script.string()).c_str());
        std::vector<std::string> lines = Lines();
        int runs = 0;
        for (const std::string& line : lines)
            runs += line.rfind("running script ", 0) == 0;
        // Each script that starts prints one notice, so exactly kMaxRunDepth of them start and the
        // next is refused with the error as the last line.
        EXPECT_EQ(runs, Console::kMaxRunDepth) << script;
        EXPECT_NE(lines.back().find("nested too deep (16)"), std::string::npos) << lines.back();
    }
    // The depth comes back down: a plain script runs again afterwards.
    std::ofstream(TempFile("plain.con")) << "set p 1\n";
    console.Execute(("run " + TempFile("plain.con").string()).c_str());
    EXPECT_EQ(Var("p"), "1");
}

TEST_F(ConsoleTest, SaveConWritesEveryLine)
{
    std::filesystem::path file = TempFile("saved.txt");
    console.Printf("first");
    console.Execute(("savecon " + file.string()).c_str());
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The confirmation is printed after the file is written, so it shows in the console but not in
    // the saved text.
    EXPECT_EQ(text, "first\n");
    EXPECT_EQ(Lines().back(), "Console text saved to '" + file.string() + "'");
}

TEST_F(ConsoleTest, DrawLinesShowsNewestFirstAndTheScrollMark)
{
    for (int i = 0; i < 20; ++i)
        console.Printf("l%d", i);
    std::vector<std::string> rows;
    // The callback receives a row number and its text; only the texts are collected, in the order
    // they are drawn.
    console.DrawLines([&](int, const char* text) { rows.emplace_back(text); });
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), "l19");

    console.Show();
    console.OnKeyDown(33, 0); // page up
    rows.clear();
    console.DrawLines([&](int, const char* text) { rows.emplace_back(text); });
    // Once scrolled up, the first row is given to the mark and the text resumes at l17, so l19 and
    // l18 are out of view.
    EXPECT_EQ(rows.front(), kMoreLinesRow);
    EXPECT_EQ(rows[1], "l17");
}

TEST(NameTables, KeysAreFoundWithoutCase)
{
    KeyNameTable keys;
    EXPECT_EQ(keys.FindCode("space"), 32);
    EXPECT_EQ(keys.FindCode("SPACE"), 32);
    EXPECT_EQ(keys.FindCode("num_7"), 103);
    EXPECT_EQ(keys.FindCode("f24"), 135);
    EXPECT_STREQ(keys.GetName(110), "??110");
    EXPECT_STREQ(keys.GetEntry(110)->displayName.Text(), "");
    EXPECT_STREQ(keys.GetEntry(32)->displayName.Text(), "SPACE");
    EXPECT_EQ(keys.FindCode("nothing"), -1);
}

TEST(NameTables, ButtonsWithoutStringsAreUnnamed)
{
    ButtonNameTable buttons;
    EXPECT_EQ(buttons.Count(), 52);
    EXPECT_STREQ(buttons.GetName(13), "??13");
    EXPECT_EQ(buttons.FindCode("reload"), -1);
}

} // namespace

namespace {

// Command handlers are plain function pointers and cannot capture anything, so the calls are
// recorded in a global that the test clears before use.
std::vector<std::string> gReplacedCalls;

int NoteReplaced(Console*, const char* args)
{
    gReplacedCalls.emplace_back(args);
    return 1;
}

} // namespace

// A console given its own table finds only that table's commands, macros still after them.
TEST_F(ConsoleTest, AReplacedCommandTableIsTheOneLookedIn)
{
    // The row of nulls marks the end of the table.
    const ConsoleCommand table[] = {{"quit", &NoteReplaced, ""}, {"set", &Console::CmdSet, ""}, {nullptr, nullptr, nullptr}};
    gReplacedCalls.clear();
    console.SetCommands(table);
    // defmacro is not in this table, so "m" is never defined and running it does not reach quit:
    // the only recorded call is "now".
    console.Execute("quit now;set v 1;stats;defmacro m quit x");
    console.Execute("m");
    EXPECT_EQ(gReplacedCalls, (std::vector<std::string>{"now"}));
    EXPECT_EQ(Var("v"), "1");
    const std::vector<std::string> lines = Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Unknown command: \"stats\""), lines.end());
    console.SetCommands(GetConsoleCommands());
    // With the usual table back, the same definition that failed above takes effect.
    console.Execute("defmacro m quit x");
    EXPECT_NE(console.FindMacro("m"), nullptr);
}
