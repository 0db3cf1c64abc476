#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/ScenarioHarness.h"

namespace {

std::string ReadDemoTable(const char* name)
{
    std::ifstream in(std::string(TROV_SOURCE_DIR "/content/demo/") + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The line number (from 1) of the first line that holds the text; 0 when none does.
int LineOf(const std::string& text, const std::string& part)
{
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
        if (line.find(part) != std::string::npos)
            return number;
    return 0;
}

// A modded hostage table whose standing state names a handler the characters do not have: the
// mission start's first hostage (Marguerite) cannot spawn, and the program ends with her name, the
// file and the line.
TEST(CharacterDataScenario, AnUnknownHandlerInAKindsTableEndsTheProgram)
{
    ScenarioHarness game;
    std::string table = ReadDemoTable("FH1_data.dat");
    const std::string row = "PlayBase(StandIdle)";
    const size_t at = table.find(row);
    ASSERT_NE(at, std::string::npos);
    table.replace(at, row.size(), "Dance(StandIdle)");
    game.WriteFile("data/FH1_data.dat", table);
    game.WriteFile("vedidadu.ini", "[Trov3Demo]\nPaths=data;trov3demo.res\n");

    int code = game.RunScriptUntilPlay("savecon out.txt\n", "-map office");
    EXPECT_EQ(code, 1) << game.LastErrors();
    const std::string expected = "Server entity 'Marguerite': Unknown event handler Dance, file=FH1_data.dat, line=" +
                                 std::to_string(LineOf(table, "Dance(")) + ", state=standing, event=stop";
    // The fatal text is the last thing the program says.
    std::string errors = game.LastErrors();
    while (!errors.empty() && errors.back() == '\n')
        errors.pop_back();
    const size_t last = errors.rfind('\n');
    EXPECT_EQ(errors.substr(last == std::string::npos ? 0 : last + 1).find(expected), 0u) << game.LastErrors();
}

} // namespace
