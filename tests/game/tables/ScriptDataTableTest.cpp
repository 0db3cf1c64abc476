/*
 * Checks that a script file is reduced to the ordered lines of its Script section. The tests write
 * guard.dat, load it inside CaptureFatal and then read lines by index or compare the fatal text,
 * which is empty after a successful load.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/tables/ScriptDataTable.h"
#include "support/FatalCapture.h"
#include "tests/game/tables/DataFileFixture.h"

namespace {

using ScriptDataTableTest = DataFileFixture;

TEST_F(ScriptDataTableTest, KeepsTheSectionLinesInOrderWithDuplicates)
{
    // The header matches in any case and with more text behind it. Comments, outer blanks, empty
    // lines and the line opening with a brace disappear; "} done" ends the section, so three lines
    // remain.
    Write("guard.dat", "Strings\n{\nnot this\n}\n"
                       "SCRIPTS of the guard\n"
                       "{\n"
                       "  wait 2   // seconds\n"
                       "\n"
                       "say hello\n"
                       "wait 2\n"
                       "{ skipped\n"
                       "} done\n"
                       "after the end\n");
    ScriptDataTable table;
    ASSERT_EQ(CaptureFatal([&] { EXPECT_EQ(table.Load("guard.dat", 1), 1); }), "");
    ASSERT_EQ(table.LineCount(), 3);
    EXPECT_STREQ(table.GetLine(0), "wait 2");
    EXPECT_STREQ(table.GetLine(1), "say hello");
    EXPECT_STREQ(table.GetLine(2), "wait 2");
    EXPECT_EQ(table.GetLine(3), nullptr);
    EXPECT_EQ(table.GetLine(-1), nullptr);
}

TEST_F(ScriptDataTableTest, MalformedFilesEndInTheFatalTextWithThePhysicalLine)
{
    const struct {
        const char* what;
        std::string text;
        const char* fatal;
    } cases[] = {
        {"missing section", "Strings\n{\n}\n", "Section 'Script' not found"},
        {"missing closing brace", "Script\n{\nwait 1\n// c\n\n", "Error reading 'guard.dat', line 5  "},
        {"line over 2999 characters", "Script\n{\nsay " + std::string(3000, 'a') + "\n}\n",
         "Error reading 'guard.dat', line 3  line too long"},
    };
    for (const auto& c : cases) {
        ScriptDataTable table;
        Write("guard.dat", c.text);
        EXPECT_EQ(CaptureFatal([&] { table.Load("guard.dat", 1); }), c.fatal) << c.what;
    }
    ScriptDataTable table;
    EXPECT_EQ(CaptureFatal([&] { table.Load("absent.dat", 1); }), "Error opening absent.dat");
    // With 0 as the second argument a missing file is reported by the return value instead of a
    // fatal error.
    EXPECT_EQ(table.Load("absent.dat", 0), 0);
    EXPECT_EQ(table.GetLine(0), nullptr);
}

} // namespace
