/*
 * Checks a string class that owns one heap array of characters, or none at all. Text can be read
 * without a null check, while Data shows the pointer itself, and the tests compare that pointer
 * before and after a call to learn whether the array was kept, replaced or handed over. Much of
 * the work is on aliasing, where the source of an operation is the string's own array.
 */
#include "engine/String.h"

#include <cstring>
#include <utility>

#include <gtest/gtest.h>

namespace {

TEST(String, NullReadsAsEmpty)
{
    String s;
    EXPECT_EQ(s.Data(), nullptr);
    EXPECT_STREQ(s.Text(), "");
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.Length(), 0);
    EXPECT_TRUE(s.Equals(""));
    EXPECT_TRUE(s.Equals(nullptr));
}

TEST(String, AssigningEmptyOrNullLeavesNoArray)
{
    // Both inputs must drop the array held, so that an empty text is stored as null.
    for (const char* text : {"", static_cast<const char*>(nullptr)}) {
        String s("abc");
        s.Assign(text);
        EXPECT_EQ(s.Data(), nullptr);
        EXPECT_STREQ(s.Text(), "");
    }
}

TEST(String, AssigningTheHeldPointerKeepsIt)
{
    String s("hello");
    const char* held = s.Data();
    s.Assign(held);
    EXPECT_EQ(s.Data(), held);
    EXPECT_STREQ(s.Text(), "hello");
}

TEST(String, AssigningATailOfItselfCopiesBeforeFreeing)
{
    String s("prefix-tail");
    // The source lies inside the string's own array, 7 characters in, after "prefix-". Freeing or
    // clearing that array before the tail is read would lose the text.
    s.Assign(s.Data() + 7);
    EXPECT_STREQ(s.Text(), "tail");
}

TEST(String, ATextThatFitsIsCopiedIntoTheArrayHeld)
{
    struct Case {
        const char* held;
        const char* assigned;
        bool sameArray;
    };
    // The array is kept when the new text is no longer than the one held: 8 characters over 8, or
    // 1 over 11. One character more, as "abcd" over "abc", needs a new array.
    const Case cases[] = {
        {"patrol_b", "patrol_a", true},
        {"patrol_long", "p", true},
        {"p", "patrol_long", false},
        {"abc", "abcd", false},
    };
    for (const Case& c : cases) {
        String s(c.held);
        const char* held = s.Data();
        s.Assign(c.assigned);
        EXPECT_STREQ(s.Text(), c.assigned) << c.held;
        EXPECT_EQ(s.Data() == held, c.sameArray) << c.held;
        EXPECT_EQ(s.Length(), int(std::strlen(c.assigned))) << c.held;
    }
}

TEST(String, AppendingEmptyToNullMakesAnEmptyArray)
{
    String s;
    // Unlike Assign, Append of an empty text to a null string does allocate, so Data is no longer
    // null.
    s.Append("");
    ASSERT_NE(s.Data(), nullptr);
    EXPECT_STREQ(s.Text(), "");
    EXPECT_TRUE(s == "");
    s.Append(nullptr);
    EXPECT_STREQ(s.Text(), "");
}

TEST(String, AppendAndConcat)
{
    String s("ab");
    s.Append("cd");
    EXPECT_STREQ(s.Text(), "abcd");
    // Appends the string to itself, so the old array must stay readable until both halves are
    // copied.
    s.Append(s.Text());
    EXPECT_STREQ(s.Text(), "abcdabcd");
    const String joined = String::Concat(String(), "x");
    EXPECT_STREQ(joined.Text(), "x");
    EXPECT_STREQ(String::Concat("a", "b").Text(), "ab");
}

TEST(String, CopiesAreDeep)
{
    String a("text");
    String b(a);
    EXPECT_NE(a.Data(), b.Data());
    EXPECT_TRUE(a == b);
    a.Assign("other");
    EXPECT_STREQ(b.Text(), "text");

    String c;
    c = b;
    EXPECT_NE(c.Data(), b.Data());
    EXPECT_STREQ(c.Text(), "text");

    const String empty;
    const String emptyCopy(empty);
    // Copying a null string gives null again and not an empty array.
    EXPECT_EQ(emptyCopy.Data(), nullptr);
}

TEST(String, SelfAssignmentKeepsTheText)
{
    String a("same");
    String& alias = a;
    // Copying or moving a string onto itself must not release the array it is about to take.
    a = alias;
    EXPECT_STREQ(a.Text(), "same");
    a = std::move(alias);
    EXPECT_STREQ(a.Text(), "same");
}

TEST(String, MoveHandsTheArrayOver)
{
    String a("moved");
    const char* held = a.Data();
    String b(std::move(a));
    EXPECT_EQ(b.Data(), held);
    EXPECT_EQ(a.Data(), nullptr);
}

TEST(String, AdoptTakesOwnership)
{
    String s("old");
    // Made with new[] because the string takes the array over; the test does not free it.
    char* buffer = new char[4];
    std::strcpy(buffer, "new");
    s.Adopt(buffer);
    EXPECT_EQ(s.Data(), buffer);
    // Adopting the array already held must not free it first.
    s.Adopt(buffer);
    EXPECT_STREQ(s.Text(), "new");
}

TEST(String, DestroyStringEmptiesAndIsRepeatable)
{
    String s("x");
    s.DestroyString();
    EXPECT_EQ(s.Data(), nullptr);
    s.DestroyString();
    EXPECT_STREQ(s.Text(), "");
}

TEST(String, Comparisons)
{
    // Null and "" are equal from either side, but null differs from any real text. A common
    // beginning is not enough: "Door" and "Doors" differ in both comparisons.
    const struct {
        const char* a;
        const char* b;
        bool exact;
        bool noCase;
    } cases[] = {
        {"Door", "Door", true, true},    {"Door", "door", false, true},
        {"Door", "Doors", false, false}, {"", nullptr, true, true},
        {nullptr, "", true, true},       {nullptr, "a", false, false},
        {"ABC", "abd", false, false},
    };
    for (const auto& c : cases) {
        const String s(c.a);
        EXPECT_EQ(s.Equals(c.b), c.exact) << (c.a ? c.a : "(null)");
        EXPECT_EQ(s.EqualsNoCase(c.b), c.noCase) << (c.a ? c.a : "(null)");
    }
}

} // namespace
