/*
 * Follows effect requests from the server's sender through a tick to the client's frame, where
 * TestEffect records what was spawned in the shared list sSeen. A request takes one of 16 slots or
 * waits in a backlog, and the slots are refilled from it frame by frame. The list outlives a
 * single round, so tests with tables reset it before each row and SpawnedInRound counts by its
 * growth. The last test goes around the server: it writes into the client's copy or hands the
 * client messages built byte by byte.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/EffectSender.h"
#include "game/Console.h"
#include "game/GameServices.h"
#include "support/Carriers.h"

namespace {

class EffectSenderTest : public CarrierTest {
protected:
    EffectSender* Sender() const { return Service<EffectSender>(); }

    // One server tick and the client's frame; answers how many effects the client spawned in it.
    int SpawnedInRound()
    {
        const size_t before = TestEffect::sSeen.size();
        worlds->Round();
        return static_cast<int>(TestEffect::sSeen.size() - before);
    }
};

// Sends a burst of numbered requests and counts what comes out in each frame. With 17 requests, 16
// are spawned in the first frame and the last one in the second.
TEST_F(EffectSenderTest, WhatAFrameSendsIsSpawnedOnceInThatFrameAndTheBacklogLeavesInOrder)
{
    struct Case {
        int requests;
        std::vector<int> perFrame;  // spawned in the first frames, then none
        int dropped;
    };
    // The frames expected for 600 requests: 16 at once, then a backlog of 511 as 31 frames of 16
    // and one of 15. That makes 527 spawned, so 73 of the 600 are dropped.
    std::vector<int> ring(31, 16);
    ring.insert(ring.begin(), 16);
    ring.push_back(15);
    const Case cases[] = {
        {1, {1}, 0},
        {16, {16}, 0},
        {17, {16, 1}, 0},
        {600, ring, 73},
    };
    for (const Case& c : cases) {
        TestEffect::Reset();
        for (int i = 0; i < c.requests; ++i)
            Sender()->Send("fx_a", nullptr, nullptr, ("n=" + std::to_string(i)).c_str());
        // The queued count covers the slots and stops at 16; what waits behind them is counted by
        // GetBacklog.
        EXPECT_EQ(Sender()->GetNumQueued(), std::min(c.requests, 16)) << c.requests;
        for (size_t frame = 0; frame < c.perFrame.size(); ++frame)
            EXPECT_EQ(SpawnedInRound(), c.perFrame[frame]) << c.requests << " frame " << frame;
        // Two further rounds must stay empty, which shows that slots already spawned are not
        // spawned again.
        EXPECT_EQ(SpawnedInRound(), 0) << c.requests;
        EXPECT_EQ(SpawnedInRound(), 0) << c.requests;
        ASSERT_EQ(static_cast<int>(TestEffect::sSeen.size()), c.requests - c.dropped);
        // A result of 0 from rfind with position 0 means that the text starts with the number. The
        // semicolon keeps "n=1" from matching "n=10". As the numbers run on from 0 without a gap,
        // the dropped requests are the latest ones.
        for (size_t i = 0; i < TestEffect::sSeen.size(); ++i)
            ASSERT_EQ(TestEffect::sSeen[i].params.rfind("n=" + std::to_string(i) + ";", 0), 0u)
                << c.requests << " " << i << " " << TestEffect::sSeen[i].params;
        EXPECT_EQ(Sender()->GetBacklog(), 0);
    }
}

// The same request goes out three times with nothing changed. If the client were told just of
// values that differ from the last frame, the second and third would be lost.
TEST_F(EffectSenderTest, TheSameEffectFromTheSameSlotInConsecutiveFramesIsSpawnedEachTime)
{
    const Vector3 at{1.0f, 2.0f, 3.0f};
    const Vector3 up{0.0f, 0.0f, 1.0f};
    for (int frame = 0; frame < 3; ++frame) {
        Sender()->Send("fx_a", &at, &up, "tag=again");
        EXPECT_EQ(SpawnedInRound(), 1) << frame;
    }
    for (const TestEffect::Seen& seen : TestEffect::sSeen) {
        EXPECT_EQ(seen.tag, "again");
        EXPECT_FLOAT_EQ(seen.position.y, 2.0f);
        EXPECT_FLOAT_EQ(seen.direction.z, 1.0f);
    }
}

// What arrives: the entry's variant, where, which way and which parameters.
TEST_F(EffectSenderTest, EachRequestArrivesWithItsVariantPlaceDirectionAndParameters)
{
    const Vector3 at{4.0f, 5.0f, 6.0f};
    const Vector3 forward{0.0f, 0.0f, 1.0f};
    struct Case {
        const char* what;
        const char* name;
        const Vector3* position;
        const Vector3* direction;
        const char* parameters;
        int detail;
        std::string params;
        Vector3 expectedPosition;
        Vector3 expectedDirection;
    };
    // The request's parameters are put before the entry's own and replace nothing, so "size=2" and
    // "size=5" both arrive. In the same way a given direction changes the direction but leaves the
    // entry's dir in the text.
    const Case cases[] = {
        {"nothing given: zero place, the entry's dir", "fx_b", nullptr, nullptr, nullptr, 2,
         "tag=b;dir=0 -1 0;", {}, {0.0f, -1.0f, 0.0f}},
        {"a given direction wins over dir", "fx_b", &at, &forward, nullptr, 2, "tag=b;dir=0 -1 0;",
         at, forward},
        {"extra parameters come first", "fx_a", &at, nullptr, "size=2", 2, "size=2;tag=a;size=5;", at,
         {}},
        {"empty text is no parameters", "fx_a", &at, nullptr, "", 2, "tag=a;size=5;", at, {}},
        {"the low variant at detail 0", "fx_b", nullptr, nullptr, nullptr, 0, "tag=b_low;", {}, {}},
        {"no low variant: the entry itself", "fx_a", nullptr, nullptr, nullptr, 0, "tag=a;size=5;", {},
         {}},
    };
    for (const Case& c : cases) {
        TestEffect::Reset();
        // The detail level is set before the round, as the client picks the low variant by it.
        mResources.detail = c.detail;
        Sender()->Send(c.name, c.position, c.direction, c.parameters);
        ASSERT_EQ(SpawnedInRound(), 1) << c.what;
        const TestEffect::Seen& seen = TestEffect::sSeen[0];
        // Holds for the rows without a position too: the effect is then given the zero place, not
        // left without one.
        EXPECT_TRUE(seen.hadPosition) << c.what;
        EXPECT_EQ(seen.params, c.params) << c.what;
        for (int axis = 0; axis < 3; ++axis) {
            // Steps through x, y and z by index, which relies on the three floats lying next to
            // each other in Vector3.
            EXPECT_FLOAT_EQ((&seen.position.x)[axis], (&c.expectedPosition.x)[axis]) << c.what;
            EXPECT_FLOAT_EQ((&seen.direction.x)[axis], (&c.expectedDirection.x)[axis]) << c.what;
        }
    }
}

// The refusal happens in Send: nothing is queued, so no slot is used up by a name that leads to no
// effect.
TEST_F(EffectSenderTest, AnUnknownNameOrTheFirstEntrySendsNothing)
{
    for (const char* name : {"no_such_effect", "fx_default", ""}) {
        Sender()->Send(name, nullptr, nullptr, nullptr);
        EXPECT_EQ(Sender()->GetNumQueued(), 0) << name;
        EXPECT_EQ(SpawnedInRound(), 0) << name;
    }
}

// The game service and the console command reach the client's effect list through the sender.
TEST_F(EffectSenderTest, TheServiceAndTheConsoleCommandSendThroughTheServersSender)
{
    const Vector3 at{1.0f, 0.0f, 0.0f};
    SendEffect("fx_c", &at, nullptr, nullptr);
    EXPECT_EQ(SpawnedInRound(), 1);
    ASSERT_EQ(TestEffect::sSeen.size(), 1u);
    EXPECT_EQ(TestEffect::sSeen[0].updates, 1);  // updated in the frame that spawned it
    worlds->Round();
    worlds->Round();
    // This effect lives for three updates, the one in its first frame and these two. It is then
    // deleted and gone from the client's job list.
    EXPECT_EQ(TestEffect::sSeen[0].updates, 3);
    EXPECT_TRUE(TestEffect::sSeen[0].deleted);
    EXPECT_EQ(worlds->mClient.mJobs.GetCount(), 0);

    // "effect <name> x y z dx dy dz": seven words, blanks, commas or tabs between them.
    EXPECT_EQ(Console::CmdEffect(nullptr, "fx_a 1 2"), 0);
    EXPECT_EQ(Console::CmdEffect(nullptr, "fx_a 1,2,3\t0 1 0 9"), 0);
    EXPECT_EQ(Console::CmdEffect(nullptr, "fx_a 1,2,3\t0 1 0"), 1);
    EXPECT_EQ(SpawnedInRound(), 1);
    const TestEffect::Seen& seen = TestEffect::sSeen.back();
    EXPECT_EQ(seen.tag, "a");
    EXPECT_FLOAT_EQ(seen.position.z, 3.0f);
    EXPECT_FLOAT_EQ(seen.direction.y, 1.0f);
}

}  // namespace

namespace {

// What the client makes of slots it cannot use: indices past the table or below 1 are zeroed
// unspawned; a parameter text cut short on the wire is dropped and the effect spawns without it.
TEST_F(EffectSenderTest, TheClientSkipsSlotsItCannotUseAndDropsACutParameterText)
{
    auto* copy = worlds->ClientCopy<EffectSender>(Sender());
    ASSERT_NE(copy, nullptr);
    // A slot holds the entry's number plus 1, so Count() is the last usable value and Count() + 1
    // the first past the table. The others are the ends of the 16-bit range and -1.
    for (int16_t value : {int16_t(mEffects.Count() + 1), int16_t(32767), int16_t(-1), int16_t(-32768)}) {
        copy->mSlots[3].mIndex.Set(value);
        worlds->ClientUpdate();
        EXPECT_EQ(copy->mSlots[3].mIndex.Get(), 0) << value;
        EXPECT_TRUE(TestEffect::sSeen.empty()) << value;
    }

    struct Case {
        const char* what;
        uint32_t declared;  // the text's length word
        std::string bytes;  // what follows it
    };
    // The last row's length matches its five bytes, but no zero byte ends them, so the text counts
    // as cut as well.
    const Case cases[] = {
        {"length past the data", 100, std::string("abcde", 5)},
        {"huge length", 0xFFFFFFFFu, std::string("tag=x", 5)},
        {"no terminator", 5, std::string("tag=x", 5)},
    };
    const EffectRecord& slot = Sender()->mSlots[0];
    for (const Case& c : cases) {
        TestEffect::Reset();
        // The message is the header followed by two properties, each a 16-bit index, a type byte
        // and the value. The property indices come from the server's own slot, so they stay right
        // if the layout changes.
        std::vector<uint8_t> message(EntityMessageHeader::kSize);
        Sender()->GetRecord()->WriteMessageHeader(message.data(), kEntityMsg_PropertyUpdate);
        // Numbers are written low byte first, so 0x0102 becomes 02 01.
        auto put16 = [&](uint16_t v) { message.push_back(uint8_t(v)); message.push_back(uint8_t(v >> 8)); };
        auto put32 = [&](uint32_t v) { put16(uint16_t(v)); put16(uint16_t(v >> 16)); };
        put16(slot.mIndex.GetIndex());
        message.push_back(kPropertyType_Short);
        put16(2);  // entry 1, "fx_a"
        put16(slot.mParameters.GetIndex());
        message.push_back(kPropertyType_StringPair);
        put32(c.declared);
        message.insert(message.end(), c.bytes.begin(), c.bytes.end());
        worlds->mClient.OnEntityMessage(message.data(), uint32_t(message.size()));
        worlds->ClientUpdate();
        // The bad text costs the effect just its extra parameters: the index ahead of it still
        // counts, and the entry's own text is what arrives.
        ASSERT_EQ(TestEffect::sSeen.size(), 1u) << c.what;
        EXPECT_EQ(TestEffect::sSeen[0].params, "tag=a;size=5;") << c.what;
    }
}

}  // namespace
