/*
 * Exercises two kinds of entity member, a timer that sends a message when it expires and a text
 * that is kept in step over the network. The timer belongs to the fixture and not to an entity, so
 * the tests set the global game time by hand, call FrameUpdate themselves and read the crate's
 * health to learn whether the command text arrived. Game time is not restored, so tests whose
 * outcome depends on it set it before starting the timer. The text tests compare wire and saved
 * forms byte by byte, including cut and malformed input.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/ByteOrder.h"
#include "engine/Stream.h"
#include "game/GameApp.h"
#include "objects/StringPairProperty.h"
#include "objects/TimerProperty.h"
#include "support/TwoWorlds.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string Text(PropertyValue& member)
{
    char buffer[128];
    member.ToString(buffer, sizeof buffer);
    return buffer;
}

// A crate on a real server; timers send it command texts as message 65001.
class TimerTest : public ::testing::Test {
protected:
    void SetUp() override { crate = worlds.SpawnAs<TestCrate>(); }

    TwoWorlds worlds;
    TestCrate* crate = nullptr;
    TimerProperty timer;
};

TEST_F(TimerTest, DurationZeroFiresAtTheNextUpdateOnceAndGoesIdleFirst)
{
    // At game time 0 the expiry is 0 too, which must not read as idle.
    for (float now : {4.0f, 0.0f}) {
        SCOPED_TRACE(now);
        // Cleared on each round, so that a 7 can only come from this round's timer.
        crate->mHealth = 0.0f;
        GameApp::mGameTime = now;
        // Start only arms the timer. Even with duration 0 the message waits for the next
        // FrameUpdate.
        timer.Start(0.0f, crate, kEntityMsg_Command, "set Health 7");
        EXPECT_TRUE(timer.IsRunning());
        EXPECT_FLOAT_EQ(crate->mHealth.Get(), 0.0f);

        timer.FrameUpdate(0.1f, 1);
        EXPECT_FLOAT_EQ(crate->mHealth.Get(), 7.0f);
        EXPECT_FALSE(timer.IsRunning());
        EXPECT_EQ(Text(timer), "idle");

        crate->mHealth = 0.0f;
        timer.FrameUpdate(0.1f, 1);
        EXPECT_FLOAT_EQ(crate->mHealth.Get(), 0.0f);  // fired once only
    }
}

TEST_F(TimerTest, WaitsForItsExpiryAndShowsTheSecondsLeft)
{
    GameApp::mGameTime = 10.0f;
    timer.Start(5.0f, crate, kEntityMsg_Command, "set Health 3");
    GameApp::mGameTime = 12.0f;
    // The expiry is 10 + 5 = 15, and at time 12 that leaves 3 seconds.
    EXPECT_EQ(Text(timer), "expires in 3.000000 sec");
    timer.FrameUpdate(0.1f, 1);
    EXPECT_FLOAT_EQ(crate->mHealth.Get(), 0.0f);
    // Exactly the expiry time, which already counts as expired. The comparison uses game time, not
    // the 0.1 passed to FrameUpdate.
    GameApp::mGameTime = 15.0f;
    timer.FrameUpdate(0.1f, 1);
    EXPECT_FLOAT_EQ(crate->mHealth.Get(), 3.0f);
}

TEST_F(TimerTest, ADeletedTargetGetsNothingAndTheTimerGoesIdle)
{
    GameApp::mGameTime = 1.0f;
    timer.Start(0.5f, crate, kEntityMsg_Command, "set Health 9");
    crate->Remove();
    // The target stops resolving once the removal has gone through a server tick.
    worlds.ServerTick();
    EXPECT_EQ(timer.mTarget.ResolveServer(), nullptr);
    // A new entity may take the slot; it is not the target.
    TestCrate* next = worlds.SpawnAs<TestCrate>();
    // Past the expiry of 1.5, so the timer is due. Its target reference holds a magic number
    // besides the slot, so an entity that reuses the slot does not match it.
    GameApp::mGameTime = 2.0f;
    timer.FrameUpdate(0.1f, 1);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_FLOAT_EQ(next->mHealth.Get(), 0.0f);
}

TEST_F(TimerTest, StopIsSilentAndKeepsTheText)
{
    timer.Start(0.0f, crate, kEntityMsg_Command, "set Health 7");
    timer.Stop();
    // With duration 0 this update would have fired the timer had it not been stopped.
    timer.FrameUpdate(0.1f, 1);
    EXPECT_FLOAT_EQ(crate->mHealth.Get(), 0.0f);
    EXPECT_EQ(timer.mMessage, 0u);
    EXPECT_STREQ(timer.mEventName.Text(), "set Health 7");
}

TEST(TimerSavedFormTest, TimesMessageAndTargetButNotTheText)
{
    TimerProperty timer;
    timer.mStartTime = 1.5f;
    timer.mExpiryTime = 2.5f;
    timer.mMessage = 65001;
    timer.mTarget.Set(7, 99);
    timer.mEventName = "trigger";
    MemoryStream out;
    // Five values of four bytes: start time, expiry time, message and the two halves of the target
    // reference.
    out.SetBuffer(nullptr, 20, true, kStreamMode_Write);
    EXPECT_EQ(timer.Save(&out), 1);
    EXPECT_EQ(GetF32(out.GetData()), 1.5f);
    EXPECT_EQ(GetF32(out.GetData() + 4), 2.5f);
    EXPECT_EQ(GetU32(out.GetData() + 8), 65001u);
    EXPECT_EQ(GetU32(out.GetData() + 12), 7u);
    EXPECT_EQ(GetU32(out.GetData() + 16), 99u);

    MemoryStream in;
    in.SetBuffer(out.GetData(), 20, false, kStreamMode_Read);
    TimerProperty back;
    EXPECT_EQ(back.Load(&in), 1);
    EXPECT_EQ(back.mExpiryTime, 2.5f);
    EXPECT_EQ(back.mTarget.mMagic, 99u);
    EXPECT_TRUE(back.mEventName.IsEmpty());

    MemoryStream shortIn;
    // 14 bytes end in the middle of the fourth value, so the load must report failure.
    shortIn.SetBuffer(out.GetData(), 14, false, kStreamMode_Read);
    EXPECT_EQ(TimerProperty().Load(&shortIn), 0);
    // No wire form, no text form.
    uint8_t wire[8] = {};
    EXPECT_EQ(timer.NetWrite(wire), 0);
    EXPECT_EQ(timer.NetSize(), 0);
    EXPECT_EQ(timer.FromString("1"), 0);
}

// A server-to-client text member of a server record, as an entity holds it.
struct TextEntity {
    EntityRecord record;
    std::unique_ptr<StringPairProperty> text;

    TextEntity()
    {
        record.mSide = 1;
        EntityRecord::SetUnderConstruction(&record);
        text = std::make_unique<StringPairProperty>(kPropertyMode_ServerToClient, 1);
        EntityRecord::SetUnderConstruction(nullptr);
    }
};

TEST(StringPairTest, WireFormCountsTheTerminator)
{
    struct Case {
        const char* text;
        Bytes value;  // after the 3-byte header
    };
    // The count is four bytes, low byte first, and includes the terminator: "Open" gives 5, so the
    // value takes 4 + 5 = 9 bytes and the whole record 12.
    const Case cases[] = {
        {"", {1, 0, 0, 0, 0}},
        {"Open", {5, 0, 0, 0, 'O', 'p', 'e', 'n', 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextEntity e;
        e.text->Set(c.text);
        uint8_t buffer[32] = {};
        const int n = e.text->NetWrite(buffer);
        EXPECT_EQ(n, int(c.value.size()) + 3);
        EXPECT_EQ(n, e.text->NetSize());
        EXPECT_EQ(buffer[2], kPropertyType_StringPair);
        EXPECT_EQ(Bytes(buffer + 3, buffer + n), c.value);
    }
}

TEST(StringPairTest, ALetterCaseChangeIsNoChange)
{
    TextEntity e;
    e.text->Set("Open");
    // Reporting a change also copies the text to the shadow, which later checks compare against
    // without regard to letter case.
    EXPECT_EQ(e.text->CheckChanged(), 1);
    EXPECT_STREQ(e.text->GetShadow().Text(), "Open");
    e.text->Set("OPEN");
    EXPECT_EQ(e.text->CheckChanged(), 0);
    e.text->Set("Shut");
    EXPECT_EQ(e.text->CheckChanged(), 1);

    // A local member reports no change even when its text differs from the shadow.
    StringPairProperty local(kPropertyMode_Local, 0);
    local.Set("x");
    EXPECT_EQ(local.CheckChanged(), 0);
}

TEST(StringPairTest, ReadRecordsWellFormedAndMalformed)
{
    struct Case {
        const char* name;
        Bytes data;
        int used;
        const char* text;  // the text afterwards; it starts as "keep"
    };
    // A count that runs past the data uses up all of it: 9 with three bytes left gives 4 + 3 = 7.
    // A missing terminator uses the counted bytes only, 4 + 2 = 6, and leaves the x. With fewer
    // than four bytes there is no count to read, so nothing is used. In each of these the old text
    // stays.
    const Case cases[] = {
        {"text", {3, 0, 0, 0, 'h', 'i', 0}, 7, "hi"},
        {"empty text", {1, 0, 0, 0, 0}, 5, ""},
        {"n 0 keeps the text", {0, 0, 0, 0}, 4, "keep"},
        {"n past the data", {9, 0, 0, 0, 'h', 'i', 0}, 7, "keep"},
        {"no terminator", {2, 0, 0, 0, 'h', 'i', 'x'}, 6, "keep"},
        {"n 0xFFFFFFFF", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}, 6, "keep"},
        {"length word cut", {3, 0}, 0, "keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringPairProperty member;
        member.Set("keep");
        // An exact-size heap copy, so a read past the record is caught by the sanitizer build.
        std::vector<uint8_t> exact(c.data);
        EXPECT_EQ(member.NetRead(exact.data(), int(exact.size())), c.used);
        EXPECT_STREQ(member.Get(), c.text);
        // Reading replaces the text but leaves the shadow alone.
        EXPECT_STREQ(member.GetShadow().Text(), "");
    }
}

TEST(StringPairTest, SavedFormAndTextForm)
{
    StringPairProperty member;
    EXPECT_EQ(member.FromString("Door"), 1);
    MemoryStream out;
    // Nine bytes for "Door" with its count and terminator, then five for a second, empty text in
    // the same form.
    out.SetBuffer(nullptr, 14, true, kStreamMode_Write);
    EXPECT_EQ(member.Save(&out), 1);
    EXPECT_EQ(Bytes(out.GetData(), out.GetData() + 14),
              (Bytes{5, 0, 0, 0, 'D', 'o', 'o', 'r', 0, 1, 0, 0, 0, 0}));

    MemoryStream in;
    in.SetBuffer(out.GetData(), 14, false, kStreamMode_Read);
    StringPairProperty back;
    EXPECT_EQ(back.Load(&in), 1);
    EXPECT_STREQ(back.Get(), "Door");

    MemoryStream cut;
    // Six bytes hold the count of 5 but only the first two letters, so the load fails.
    cut.SetBuffer(out.GetData(), 6, false, kStreamMode_Read);
    EXPECT_EQ(StringPairProperty().Load(&cut), 0);

    char small[3];
    member.ToString(small, sizeof small);
    EXPECT_STREQ(small, "Do");
}

}  // namespace
