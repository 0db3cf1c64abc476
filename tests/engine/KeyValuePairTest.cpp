/*
 * Checks the stored form of a KeyValuePair and the search for a pair by key. A record is a header
 * of two 16-bit lengths followed by the key and the value, and Write and Read move it through a
 * MemoryStream laid over a plain byte vector. Read must leave both texts terminated whether it
 * succeeds or fails. NameList::Find works on an array of such pairs.
 */
#include "engine/KeyValuePair.h"
#include "engine/PtrArray.h"
#include "engine/Stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(KeyValuePair, WriteThenReadGivesTheTextsBack)
{
    std::vector<uint8_t> bytes(64, 0);
    MemoryStream stream;
    stream.SetBuffer(bytes.data(), 64, false, kStreamMode_ReadWrite);
    KeyValuePair out("origin", "1 2 3");
    ASSERT_TRUE(out.Write(&stream));
    // 4 header bytes, "origin" with its terminator (7) and "1 2 3" with its terminator (6) make
    // 17.
    EXPECT_EQ(stream.Tell(), 4u + 7u + 6u);
    // The lengths count the terminators and are stored low byte first, so bytes 0 and 2 hold them.
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(bytes[2], 6);

    stream.Seek(0);
    KeyValuePair in("old", "texts");
    ASSERT_TRUE(in.Read(&stream));
    EXPECT_STREQ(in.Key(), "origin");
    EXPECT_STREQ(in.Value(), "1 2 3");
}

struct BadRecord {
    const char* name;
    std::vector<uint8_t> bytes;
};

TEST(KeyValuePair, BadRecordsFailAndLeaveTerminatedEmptyTexts)
{
    // A length of zero is an error, since even an empty text stores its terminator. The last two
    // cases promise more bytes than follow.
    const BadRecord cases[] = {
        {"ShortHeader", {3, 0, 2}},
        {"ZeroKeyLength", {0, 0, 2, 0, 'v', 0}},
        {"ZeroValueLength", {2, 0, 0, 0, 'k', 0}},
        {"KeyCutShort", {4, 0, 2, 0, 'k', 'e'}},
        {"ValueCutShort", {2, 0, 5, 0, 'k', 0, 'v', 'a'}},
    };
    for (BadRecord c : cases) {
        MemoryStream stream;
        stream.SetBuffer(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), false, kStreamMode_Read);
        // Starts with texts in place, so that anything left over from before the failed Read would
        // show.
        KeyValuePair pair("key", "value");
        EXPECT_FALSE(pair.Read(&stream)) << c.name;
        EXPECT_STREQ(pair.Key(), "") << c.name;
        EXPECT_STREQ(pair.Value(), "") << c.name;
    }
}

TEST(KeyValuePair, TextsWithoutTerminatorOnDiskAreTerminated)
{
    // Neither text ends in a zero here, and the trailing '#' would show up in the value if Read
    // ran past its length.
    std::vector<uint8_t> bytes = {3, 0, 2, 0, 'a', 'b', 'c', 'x', 'y', '#'};
    MemoryStream stream;
    stream.SetBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), false, kStreamMode_Read);
    KeyValuePair pair;
    ASSERT_TRUE(pair.Read(&stream));
    EXPECT_STREQ(pair.Key(), "abc");
    EXPECT_STREQ(pair.Value(), "xy");
}

TEST(KeyValuePair, SetReplacesBothTexts)
{
    KeyValuePair pair("a", "b");
    pair.Set("Key", nullptr);
    EXPECT_STREQ(pair.Key(), "Key");
    EXPECT_STREQ(pair.Value(), "");
}

TEST(NameList, FindsTheFirstRecordWithoutRegardToCase)
{
    PtrArrayOf<KeyValuePair> list(20);
    list.SetOwnsElements(1);
    list.Add(new KeyValuePair("other", "0"));
    // The search has to step over an empty slot to reach the matches behind it.
    list.Add(nullptr);
    list.Add(new KeyValuePair("key", "1"));
    list.Add(new KeyValuePair("KEY", "2"));
    auto* found = static_cast<KeyValuePair*>(NameList::Find(list, "KEY"));
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->Value(), "1");
    EXPECT_EQ(NameList::Find(list, "missing"), nullptr);
    PtrArrayOf<KeyValuePair> empty(20);
    EXPECT_EQ(NameList::Find(empty, "key"), nullptr);
}

}
