/*
 * Checks the table of texts by key, from file lines to lookups and numeric settings. An entry is
 * either a single line, key first, or a bracketed key followed by lines up to [end]; escapes are
 * then replaced in the text. Entry 0 has a special role: lookups treat it as a miss, so most test
 * files start with a filler entry to keep the keys under test out of that position. Malformed
 * files are compared by their fatal text.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/tables/StringDataTable.h"
#include "support/FatalCapture.h"
#include "tests/game/tables/DataFileFixture.h"

namespace {

class StringDataTableTest : public DataFileFixture {
protected:
    // Loads strings.dat from the text; the fatal text, or "" when it loaded.
    std::string LoadStrings(const std::string& text)
    {
        Write("strings.dat", text);
        return CaptureFatal([&] { mTable.Load("strings.dat", 1); });
    }

    StringDataTable mTable;
};

TEST_F(StringDataTableTest, BothEntryFormsAndTheirEscapes)
{
    // Blanks, tabs and commas in front of the key and between key and text are skipped, while
    // later commas stay in the text. In the bracketed form the rest of the key line, empty lines,
    // comments and outer blanks are dropped, and [end] matches in any case.
    ASSERT_EQ(LoadStrings("Strings\n{\n"
                          "first never answered\n"
                          "title Hello, world\n"
                          "short,Hello\n"
                          "\tlonely\n"
                          "  , lead   delimiters before the key\n"
                          "tabs a\\tb\tc\n"
                          "breaks one\\n two\\nthree\\n\tfour\\\\n\n"
                          "[intro]  ignored behind the bracket\n"
                          "First line\\n\n"
                          "\n"
                          "// a comment inside the text\n"
                          "   second.   \n"
                          "[END]\n"
                          "[two words] \n"
                          "x\\n y\n"
                          "[end]\n"
                          "}\n"),
              "");
    const struct {
        const char* key;
        const char* text;
    } expected[] = {
        {"title", "Hello, world"},
        {"short", "Hello"},
        {"lonely", ""},
        {"lead", "delimiters before the key"},
        {"tabs", "a b c"},
        {"breaks", "one\ntwo\nthree\nfour\\\n"},
        {"INTRO", "First line\nsecond."},
        {"two words", "x\ny"},
    };
    for (const auto& e : expected) {
        int index = 0;
        EXPECT_STREQ(mTable.Get(e.key, &index), e.text) << e.key;
        // A miss answers index 0, so any other index proves that the entry itself was found.
        EXPECT_NE(index, 0) << e.key;
    }
    // The filler entry first is counted along with the eight expected ones.
    EXPECT_EQ(mTable.Count(), 9);
}

TEST_F(StringDataTableTest, FirstEntryAndMissingKeysAnswerTheMissText)
{
    ASSERT_EQ(LoadStrings("Strings\n{\nfirst 11\nsecond 22\nletters abc\n}\n"), "");
    int index = -1;
    // The key exists, yet position 0 makes it a miss. GetEntry(0) below still reaches its stored
    // text, 11.
    EXPECT_STREQ(mTable.Get("first", &index), "<string 'first' not found>");
    EXPECT_EQ(index, 0);
    EXPECT_STREQ(mTable.Get("absent", &index), "<string 'absent' not found>");
    EXPECT_EQ(index, 0);
    EXPECT_STREQ(mTable.Get("SECOND", &index), "22");
    EXPECT_EQ(index, 1);
    EXPECT_STREQ(mTable.GetEntry(0)->text.Text(), "11");

    // The default is returned for a miss, and that includes the first entry. A text that is
    // present but not numeric, such as abc, gives 0 instead of the default.
    EXPECT_EQ(mTable.GetConfigInt("first", 7), 7);
    EXPECT_EQ(mTable.GetConfigInt("second", 7), 22);
    EXPECT_EQ(mTable.GetConfigInt("letters", 7), 0);
    EXPECT_EQ(mTable.GetConfigInt("absent", -3), -3);
    EXPECT_FLOAT_EQ(mTable.GetConfigFloat("second", 1.5f), 22.0f);
    EXPECT_FLOAT_EQ(mTable.GetConfigFloat("absent", 1.5f), 1.5f);

    // A table that was never loaded must answer like a miss, without needing an entry 0.
    StringDataTable empty;
    EXPECT_STREQ(empty.Get("first", &index), "<string 'first' not found>");
    EXPECT_EQ(empty.GetConfigInt("first", 5), 5);
}

TEST_F(StringDataTableTest, DuplicateInAnotherCaseReplacesAtTheFirstIndex)
{
    ASSERT_EQ(LoadStrings("Strings\n{\nzero 0\nname old\nother 2\nNAME new\n}\n"), "");
    int index = 0;
    EXPECT_STREQ(mTable.Get("Name", &index), "new");
    // The new text takes the old entry's place, so indexes obtained earlier stay valid and the
    // count remains 3.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(mTable.Count(), 3);
}

TEST_F(StringDataTableTest, MalformedFilesEndInTheFatalTextWithThePhysicalLine)
{
    const struct {
        const char* what;
        std::string text;
        const char* fatal;
    } cases[] = {
        {"missing section", "Other\n{\n}\n", "Section 'Strings' not found"},
        {"missing closing brace", "Strings\n{\nzero 0\n\n", "Error reading 'strings.dat', line 4  "},
        {"unfinished multi-line text", "Strings\n{\nzero 0\n[intro]\nline\n}\n",
         "Error reading 'strings.dat', line 6  Error reading multiline text"},
        {"key bracket not closed", "Strings\n{\nzero 0\n// c\n[intro\n}\n", "Error reading 'strings.dat', line 5  "},
        {"delimiters only", "Strings\n{\n,,,\n}\n", "Error reading 'strings.dat', line 3  "},
        {"line over 5999 characters", "Strings\n{\nzero 0\nlong " + std::string(6000, 'x') + "\n}\n",
         "Error reading 'strings.dat', line 4  line too long"},
        {"over-long line inside a text", "Strings\n{\n[k]\n" + std::string(6500, 'y') + "\n[end]\n}\n",
         "Error reading 'strings.dat', line 4  line too long"},
    };
    for (const auto& c : cases) {
        StringDataTable table;
        Write("strings.dat", c.text);
        EXPECT_EQ(CaptureFatal([&] { table.Load("strings.dat", 1); }), c.fatal) << c.what;
    }
}

TEST_F(StringDataTableTest, LongTextsUpToTheLimitAreKeptWhole)
{
    // The limit covers the whole line: "k " takes two characters, so 5997 remain for the text and
    // the line is exactly 5999 long.
    std::string text(5999 - 2, 'z');
    ASSERT_EQ(LoadStrings("Strings\n{\nzero 0\nk " + text + "\n}\n"), "");
    EXPECT_EQ(std::string(mTable.Get("k")), text);
}

TEST(StringEscapes, ReplacementMatchesTheOrderedRules)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\\n b", "a\nb"},     {"a\\nb", "a\nb"},         {"a\\tb", "a b"},   {"a\tb", "a b"},
        {"a\\n\tb", "a\nb"},    {"a\\n\\tb", "a\n b"},     {"a\\n  b", "a\n b"}, {"\\\\n", "\\\n"},
        {"\\", "\\"},           {"end\\", "end\\"},        {"\\x", "\\x"},     {"", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        // Works in place on the characters and can shorten them without changing the string's
        // size, which is why the result is compared as a C string.
        StringDataTable::ReplaceEscapes(text.data());
        EXPECT_STREQ(text.c_str(), c.out) << c.in;
    }
}

} // namespace
