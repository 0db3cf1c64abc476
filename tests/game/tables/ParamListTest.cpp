/*
 * Checks how a ParamList answers typed lookups and how it splits a key=value text into pairs. The
 * lookup tests build their own copy of one shared list through MakeList, so neither depends on the
 * other having run; the parsing tests start from an empty list instead. A lookup reports through
 * its return value and a found flag, parsing through a result code and the pairs it leaves behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/KeyValuePair.h"
#include "game/tables/ParamList.h"
#include "support/FatalCapture.h"

namespace {

ParamList MakeList()
{
    ParamList list;
    // Must stay ahead of the lower-case health pair: lookups ignore case and take the first match,
    // so both spellings answer 75.
    list.Add("Health", "75");
    list.Add("empty", "");
    list.Add("health", "10");
    list.Add("Right", "90");
    list.Add("Turn", "450");
    list.Add("Twice", "720");
    list.Add("Full", "360");
    list.Add("Back", "-450");
    list.Add("Huge", "1e30");
    list.Add("Inf", "inf");
    list.Add("Origin", "1 2.5 -3");
    list.Add("Flat", "1 2");
    list.Add("Words", "north");
    list.Add("Padded", "  42abc");
    // The pair made with new is handed over and not deleted here, so the list has to own it.
    list.Add(new KeyValuePair("Owned", "yes"));
    return list;
}

TEST(ParamList, GettersByKey)
{
    const ParamList list = MakeList();
    const struct {
        const char* key;
        const char* text;
        int textFound;
        int number;
        // Tells that the key has a non-empty text, not that the text is a number: north reads as 0
        // and still counts as found.
        int numberFound;
    } cases[] = {
        {"HEALTH", "75", 1, 75, 1},  // any case; the first of two pairs
        {"empty", "", 1, 0, 0},      // present but empty: found only as text
        {"absent", "", 0, 0, 0},
        {"Words", "north", 1, 0, 1},
        {"padded", "  42abc", 1, 42, 1},
        {"owned", "yes", 1, 0, 1},
    };
    for (const auto& c : cases) {
        // Starts at a value no row expects, so the first getter has to write it. For the key
        // empty, GetString leaves 1 and GetInt must then turn it back to 0.
        int found = -1;
        EXPECT_STREQ(list.GetString(c.key, &found), c.text) << c.key;
        EXPECT_EQ(found, c.textFound) << c.key;
        EXPECT_EQ(list.GetInt(c.key, &found), c.number) << c.key;
        EXPECT_EQ(found, c.numberFound) << c.key;
        EXPECT_FLOAT_EQ(list.GetFloat(c.key, &found), static_cast<float>(c.number)) << c.key;
        EXPECT_EQ(found, c.numberFound) << c.key;
    }
    EXPECT_STREQ(list.GetString("health"), "75");
}

TEST(ParamList, AnglesAndVectors)
{
    const ParamList list = MakeList();
    const struct {
        const char* key;
        // The list holds degrees. 450 becomes 7.853981, above 2 pi, so one turn comes off and
        // about 1.5708 remains; -450 is raised the same way.
        float radians;
        int found;
    } angles[] = {
        {"Right", 1.5707963f, 1},
        {"Turn", 7.853981f - 6.2831855f, 1}, // lowered once
        {"Twice", 12.566368f - 6.2831855f, 1},
        {"Full", 6.2831855f, 1},             // not above 2 pi
        {"Back", -7.853981f + 6.2831855f, 1},
        {"Inf", 0.0f, 1},
        {"empty", 0.0f, 0},
        {"absent", 0.0f, 0},
    };
    for (const auto& c : angles) {
        int found = -1;
        EXPECT_NEAR(list.GetAngle(c.key, &found), c.radians, 1e-6f) << c.key;
        EXPECT_EQ(found, c.found) << c.key;
    }
    // At this size a float cannot resolve a single turn, so just the range of the result is
    // checked.
    float huge = list.GetAngle("Huge");
    EXPECT_GE(huge, -6.2831855f);
    EXPECT_LE(huge, 6.2831855f);

    const struct {
        const char* key;
        Vector3 v;
        // Three numbers are needed: "1 2" is reported as not found and gives none of its parts.
        int found;
    } vectors[] = {
        {"origin", {1.0f, 2.5f, -3.0f}, 1},
        {"Flat", {}, 0},
        {"Words", {}, 0},
        {"empty", {}, 0},
        {"absent", {}, 0},
    };
    for (const auto& c : vectors) {
        int found = -1;
        Vector3 v = list.GetVector(c.key, &found);
        EXPECT_EQ(found, c.found) << c.key;
        EXPECT_FLOAT_EQ(v.x, c.v.x) << c.key;
        EXPECT_FLOAT_EQ(v.y, c.v.y) << c.key;
        EXPECT_FLOAT_EQ(v.z, c.v.z) << c.key;
    }
}

TEST(ParamList, ParseText)
{
    const struct {
        const char* text;
        // 0 means a piece without = was met; pairs read before it stay in the list. An empty or
        // null text is a success with no pairs.
        int result;
        std::vector<std::pair<std::string, std::string>> pairs;
    } cases[] = {
        {"Speed=10, Color=Red", 1, {{"speed", "10"}, {"color", "red"}}},
        {"==a=1,b=2", 1, {{"a", "1"}, {"b", "2"}}},
        {"a=1, b", 0, {{"a", "1"}}},
        {"  lone", 0, {}},
        {"", 1, {}},
        {nullptr, 1, {}},
        {"k= spaced value ", 1, {{"k", " spaced value "}}},
    };
    for (const auto& c : cases) {
        ParamList list;
        EXPECT_EQ(list.ParseText(c.text), c.result) << (c.text ? c.text : "null");
        // Stops the test on a wrong count, because the loop below indexes the expected pairs by
        // the list's count.
        ASSERT_EQ(list.Count(), static_cast<int>(c.pairs.size())) << (c.text ? c.text : "null");
        for (int i = 0; i < list.Count(); ++i) {
            EXPECT_EQ(list.KeyAt(i), c.pairs[i].first);
            EXPECT_EQ(list.ValueAt(i), c.pairs[i].second);
        }
    }
}

TEST(ParamList, ParseTextReadsAtMostItsLimit)
{
    std::string text = "k=" + std::string(3000, 'v');
    ParamList list;
    EXPECT_EQ(list.ParseText(text.c_str()), 1);
    ASSERT_EQ(list.Count(), 1);
    // The limit counts the whole text, so the two characters of "k=" come off the value's share.
    // Cutting the rest is not an error.
    EXPECT_EQ(std::string(list.ValueAt(0)).size(), static_cast<size_t>(ParamList::kMaxParseText - 2));
}

TEST(ParamList, ParamErrorIsFatalWithTheText)
{
    EXPECT_EQ(CaptureFatal([] { ParamError("Invalid parameter list passed to %s", "CreateEntity"); }),
              "Invalid parameter list passed to CreateEntity");
}

} // namespace
