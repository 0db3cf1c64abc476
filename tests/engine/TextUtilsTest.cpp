/*
 * Checks the text helpers for reading data lines, splitting fields and pieces, bounded copying,
 * case-blind comparison and one-argument formatting. The line reader's cases go through
 * ReadAllDataLines, which drains a memory stream into a list of texts and counters that a table
 * can be compared with. The other tests call their function directly on small stack buffers,
 * several of them filled with junk first so that a missing terminator or a write past the limit
 * shows.
 */
#include "engine/Stream.h"
#include "engine/TextUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct DataLine {
    std::string text;
    int lineCount;
};

// Every line ReadDataLine delivers, with the counter after it; the final counter goes last with
// an empty text.
std::vector<DataLine> ReadAllDataLines(const std::string& data, int size = kDataLineBufferSize)
{
    std::vector<uint8_t> bytes(data.begin(), data.end());
    MemoryStream stream;
    stream.SetBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), false, kStreamMode_Read);
    std::vector<char> destination(static_cast<size_t>(size));
    std::vector<DataLine> lines;
    int counter = 0;
    while (ReadDataLine(&stream, destination.data(), size, &counter))
        lines.push_back({destination.data(), counter});
    EXPECT_STREQ(destination.data(), "");
    // The failing call can still have passed blank or comment lines, so its counter is kept too:
    // BlankTail delivers x at 1 and ends at 4.
    lines.push_back({"", counter});
    return lines;
}

struct DataLineCase {
    const char* name;
    std::string data;
    std::vector<DataLine> expected;
};

class ReadDataLineTest : public testing::TestWithParam<DataLineCase> {};

TEST_P(ReadDataLineTest, DeliversTrimmedLinesAndCountsEveryPhysicalLine)
{
    std::vector<DataLine> lines = ReadAllDataLines(GetParam().data);
    ASSERT_EQ(lines.size(), GetParam().expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].text, GetParam().expected[i].text) << i;
        EXPECT_EQ(lines[i].lineCount, GetParam().expected[i].lineCount) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadDataLineTest,
    testing::Values(
        DataLineCase{"CrLf", "   // comment\r\n\r\n  key = value  // note\r\nx//y\r\n",
                     {{"key = value", 3}, {"x", 4}, {"", 4}}},
        DataLineCase{"Lf", "   // comment\n\n  key = value  // note\nx//y\n", {{"key = value", 3}, {"x", 4}, {"", 4}}},
        DataLineCase{"Cr", "   // comment\r\r  key = value  // note\rx//y", {{"key = value", 3}, {"x", 4}, {"", 4}}},
        DataLineCase{"MixedEndings", "a\nb\r\nc\rd", {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"", 4}}},
        DataLineCase{"TabsAndFormFeeds", "\t\v\f text \t\r\n", {{"text", 1}, {"", 1}}},
        DataLineCase{"BlankTail", "x\n\n\n   \n", {{"x", 1}, {"", 4}}},
        DataLineCase{"Empty", "", {{"", 0}}}),
    [](const testing::TestParamInfo<DataLineCase>& info) { return std::string(info.param.name); });

TEST(ReadDataLine, LongLinesComeInPiecesAndTheDestinationCuts)
{
    // A marks the start of the line and B the start of the second piece: 5999 characters come
    // first, then 7000 - 5999 = 1001. The third entry is the closing counter.
    std::string line(7000, 'q');
    line[0] = 'A';
    line[5999] = 'B';
    std::vector<DataLine> lines = ReadAllDataLines(line + "\r\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text.size(), 5999u);
    EXPECT_EQ(lines[0].text[0], 'A');
    EXPECT_EQ(lines[1].text.size(), 1001u);
    EXPECT_EQ(lines[1].text[0], 'B');

    // A destination smaller than the line buffer loses text instead of passing it on: 2999
    // characters and the terminator fit, and the other 1001 do not come back as a second line.
    std::vector<DataLine> cut = ReadAllDataLines(std::string(4000, 'z') + "\n", 3000);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].text, std::string(2999, 'z'));
}

TEST(ReadDataLine, NullCounterAndNullStreamAreAccepted)
{
    char destination[16] = "junk";
    EXPECT_EQ(ReadDataLine(nullptr, destination, 16, nullptr), 0);
    EXPECT_STREQ(destination, "");
}

TEST(NextCsvField, VisitsEveryFieldKeepingTrailingBlanks)
{
    char text[] = "a, b ,c";
    char field[16];
    std::vector<std::string> fields;
    char* rest = text;
    // The pointer returned after the last field is not null, so c is still pushed; the call after
    // that answers null and empties field.
    while ((rest = NextCsvField(field, sizeof field, rest)))
        fields.push_back(field);
    EXPECT_EQ(fields, (std::vector<std::string>{"a", "b ", "c"}));
    EXPECT_STREQ(field, "");
}

TEST(NextCsvField, NullBlankAndCutFields)
{
    char field[4] = "xyz";
    EXPECT_EQ(NextCsvField(field, sizeof field, nullptr), nullptr);
    EXPECT_STREQ(field, "");
    char blank[] = "  \t ";
    EXPECT_EQ(NextCsvField(field, sizeof field, blank), nullptr);
    // The cut shortens only the copy. The rest starts after the comma, at g, not at the d that did
    // not fit.
    char longField[] = "abcdef,g";
    char* rest = NextCsvField(field, sizeof field, longField);
    EXPECT_STREQ(field, "abc");
    ASSERT_NE(rest, nullptr);
    EXPECT_STREQ(rest, "g");
    // An empty field answers a non-null rest, which tells it from the end of the text.
    char empty[] = ",x";
    rest = NextCsvField(field, sizeof field, empty);
    EXPECT_STREQ(field, "");
    EXPECT_STREQ(rest, "x");
}

struct CopyCase {
    const char* source;
    int n;
    bool trim;
    const char* expected;
};

TEST(StrCopy, CutsAtNMinusOneAndTrims)
{
    // n counts the terminator, so 10 leaves nine characters and 1 leaves none. Blanks are trimmed
    // even where the cut falls among them: "ab   " with n 4 gives "ab".
    const CopyCase cases[] = {
        {"12345678901234567890", 10, false, "123456789"},
        {"name \t", 32, true, "name"},
        {"name \t", 32, false, "name \t"},
        {"  lead", 32, true, "  lead"},
        {"ab   ", 4, true, "ab"},
        {"abc", 1, false, ""},
        {nullptr, 8, false, ""},
    };
    for (const CopyCase& c : cases) {
        char destination[40];
        std::memset(destination, '#', sizeof destination);
        if (c.trim)
            StrCopyTrim(destination, c.source, c.n);
        else
            StrCopyN(destination, c.source, c.n);
        EXPECT_STREQ(destination, c.expected) << (c.source ? c.source : "(null)");
        EXPECT_EQ(destination[c.n], '#') << "wrote past n";
    }
}

TEST(StrCompareNoCase, OrdersLikeStricmp)
{
    EXPECT_TRUE(StrEqualNoCase("Wall", "WALL"));
    EXPECT_FALSE(StrEqualNoCase("Wall", "Walls"));
    EXPECT_LT(StrCompareNoCase("apple", "Banana"), 0);
    EXPECT_LT(StrCompareNoCase("_", "A"), 0); // lower-cased first: '_' before 'a', though after 'A'
    EXPECT_EQ(StrCompareNoCase(nullptr, ""), 0);
}

TEST(NextPiece, SkipsEmptyPieces)
{
    char text[] = ";;a;;bc;";
    char* cursor = text;
    std::vector<std::string> pieces;
    while (char* piece = NextPiece(&cursor, ';'))
        pieces.push_back(piece);
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "bc"}));
}

TEST(SkipSpaces, StopsAtTheFirstNonBlank)
{
    EXPECT_STREQ(SkipSpaces(" \t\r\n x y"), "x y");
    EXPECT_STREQ(SkipSpaces("   "), "");
}

TEST(FormatOne, PutsTheArgumentIntoTheFirstPlaceAndNothingIntoOthers)
{
    // The argument goes into the first %d or %s; a later one stays as written, %% becomes one
    // percent sign, and %x and %n are copied as they are. A size of 10 keeps nine characters, and
    // a null argument leaves its place empty.
    const struct {
        const char* format;
        const char* argument;
        size_t size;
        const char* written;
    } cases[] = {
        {"Officers down: %d", "3", 64, "Officers down: 3"},
        {"Press %s to return.", "M", 64, "Press M to return."},
        {"%s and %s, 100%%", "a", 64, "a and %s, 100%"},
        {"%x %n %d", "7", 64, "%x %n 7"},
        {"Elapsed time: %d", "12", 10, "Elapsed t"},
        {nullptr, "1", 64, ""},
        {"no place", nullptr, 64, "no place"},
        {"%s", nullptr, 64, ""},
    };
    for (const auto& c : cases) {
        char out[64];
        std::memset(out, '#', sizeof out);
        FormatOne(out, c.size, c.format, c.argument);
        EXPECT_STREQ(out, c.written) << (c.format ? c.format : "(null)");
    }
    char untouched = '#';
    FormatOne(&untouched, 0, "x", "y");
    EXPECT_EQ(untouched, '#') << "a buffer of no size is not written";
}

}
