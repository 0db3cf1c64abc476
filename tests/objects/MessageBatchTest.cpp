/*
 * Checks how records are gathered into batch messages, how those are split again, and how messages
 * reach a window's queue. After Begin has set the transport and addresses, Add appends a record to
 * the reliable or the unreliable buffer, and Flush, or Add itself when a buffer gets too full,
 * sends what is there. RecordingTransport keeps the sent messages, so tests compare exact bytes
 * with ones built by hand in Record and Concat. Further tests fix the layouts of the entity header
 * and the join reply. The collector tests use a real inbound queue and watch that messages neither
 * share bytes nor keep old ones.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "objects/MessageBatch.h"
#include "objects/MessageTransport.h"
#include "objects/NetMessage.h"
#include "ui/UIWindow.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Holds the message by value. Copies of NetMessage are deep, so later use of the sender's buffers
// can't change what was recorded.
struct Sent {
    NetMessage message;
    int reliable;
};

// Keeps a copy of everything it is given, with the reliable flag.
class RecordingTransport : public MessageTransport {
public:
    int Send(const NetMessage* message, int reliable) override
    {
        // The batch may reuse its message once Send returns, so keeping the pointer would not do.
        sent.push_back({*message, reliable});
        return 1;
    }
    int Read(UIWindow*) override { return 1; }
    int Broadcast(const NetMessage*, int) override { return 1; }

    std::vector<Sent> sent;
};

// Takes mSize bytes and not mCapacity, so spare room never enters a comparison.
Bytes Payload(const NetMessage& m)
{
    return Bytes(m.mData, m.mData + m.mSize);
}

// Builds the expected bytes without help from MessageBatch: type and length as four little-endian
// bytes each, then the data. Record(7, {1, 2, 3}) gives 7 0 0 0 3 0 0 0 1 2 3.
Bytes Record(uint32_t type, const Bytes& data)
{
    Bytes out = {uint8_t(type), uint8_t(type >> 8), uint8_t(type >> 16), uint8_t(type >> 24)};
    const uint32_t n = uint32_t(data.size());
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(n >> (8 * i)));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Records follow each other in a batch without padding or a count, so joining them gives the full
// payload.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class MessageBatchTest : public ::testing::Test {
protected:
    void SetUp() override { batch.Begin(&transport, 3, kPeer_Server, 0x11223344); }

    RecordingTransport transport;
    MessageBatch batch;
};

TEST_F(MessageBatchTest, FrameMarkerAloneIsOneUnreliableMessageOfEightBytes)
{
    batch.Add(kNetMsg_FrameMarker, nullptr, 0, nullptr, 0, 0);
    batch.Flush(0);

    ASSERT_EQ(transport.sent.size(), 1u);
    const Sent& s = transport.sent[0];
    EXPECT_EQ(s.reliable, 0);
    EXPECT_EQ(s.message.mType, uint32_t(kNetMsg_Batch));
    EXPECT_EQ(s.message.mDestination, 3);
    EXPECT_EQ(s.message.mSender, kPeer_Server);
    EXPECT_EQ(s.message.mSession, 0x11223344u);
    EXPECT_EQ(Payload(s.message), (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
    // The counter includes record headers: a record without data still costs 8 bytes.
    EXPECT_EQ(batch.GetUnreliableSent(), 8u);
}

TEST_F(MessageBatchTest, RecordIsHeaderThenBodyAndEmptyBatchSendsNothing)
{
    batch.Flush(1);
    EXPECT_TRUE(transport.sent.empty());

    const uint8_t header[3] = {0xA1, 0xA2, 0xA3};
    const uint8_t body[2] = {0xB1, 0xB2};
    batch.Add(7, header, 3, body, 2, 1);
    // The stated 5 must not enter the record's length either, or a reader would look for 7 bytes
    // where 2 follow.
    batch.Add(7, nullptr, 5, body, 2, 1);  // a null block adds no bytes
    batch.Flush(0);

    ASSERT_EQ(transport.sent.size(), 1u);
    // The flag given to Add decides how the record travels; the 0 passed to Flush doesn't make it
    // unreliable.
    EXPECT_EQ(transport.sent[0].reliable, 1);
    EXPECT_EQ(Payload(transport.sent[0].message),
              Concat({Record(7, {0xA1, 0xA2, 0xA3, 0xB1, 0xB2}), Record(7, {0xB1, 0xB2})}));
}

TEST_F(MessageBatchTest, ForceReliableMergesUnreliableRecordsIntoOneReliableMessage)
{
    // With the mode on, the entity record goes behind the initial update in the same message
    // although it was added as unreliable, so the two arrive together and in order. The counters
    // follow the buffer really used: 8 + 9 = 17 reliable bytes and no unreliable ones.
    batch.SetForceReliable(1);
    batch.Add(kNetMsg_InitialUpdate, nullptr, 0, nullptr, 0, 1);
    const uint8_t body[1] = {9};
    batch.Add(kNetMsg_Entity, nullptr, 0, body, 1, 0);
    batch.Flush(0);

    ASSERT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(transport.sent[0].reliable, 1);
    EXPECT_EQ(Payload(transport.sent[0].message),
              Concat({Record(kNetMsg_InitialUpdate, {}), Record(kNetMsg_Entity, {9})}));
    EXPECT_EQ(batch.GetReliableSent(), 8u + 9u);
    EXPECT_EQ(batch.GetUnreliableSent(), 0u);

    // Resetting the counters also ends the forced mode, so a caller that wants it again has to set
    // it anew.
    batch.ResetCounters();
    EXPECT_EQ(batch.GetForceReliable(), 0);
    EXPECT_EQ(batch.GetReliableSent(), 0u);
}

TEST_F(MessageBatchTest, PassingHalfTheBufferFlushesBothReliableFirst)
{
    const Bytes small(100, 0x5A);
    // The empty record added first takes 8 bytes and the big one 8 + 31,985, which is one byte
    // over half of the 64,000-byte buffer.
    const Bytes big(32000 - 8 - 8 + 1, 0xC3);  // the unreliable buffer then holds 32,001 bytes
    batch.Add(kNetMsg_Entity, small.data(), uint32_t(small.size()), nullptr, 0, 1);
    batch.Add(kNetMsg_Entity, nullptr, 0, nullptr, 0, 0);
    EXPECT_TRUE(transport.sent.empty());
    batch.Add(kNetMsg_Entity, big.data(), uint32_t(big.size()), nullptr, 0, 0);

    // The 108 reliable bytes are far from the limit but go out too, and first. Consecutive
    // sequence numbers confirm the order.
    ASSERT_EQ(transport.sent.size(), 2u);
    EXPECT_EQ(transport.sent[0].reliable, 1);
    EXPECT_EQ(Payload(transport.sent[0].message), Record(kNetMsg_Entity, small));
    EXPECT_EQ(transport.sent[1].reliable, 0);
    EXPECT_EQ(transport.sent[1].message.mSize, 32001u);
    EXPECT_EQ(transport.sent[1].message.mSequence, transport.sent[0].message.mSequence + 1);
    EXPECT_EQ(batch.GetReliableUsed(), 0u);
    EXPECT_EQ(batch.GetUnreliableUsed(), 0u);

    // The next record starts a new buffer.
    batch.Add(kNetMsg_FrameEnd, nullptr, 0, nullptr, 0, 0);
    batch.Flush(0);
    ASSERT_EQ(transport.sent.size(), 3u);
    EXPECT_EQ(Payload(transport.sent[2].message), Record(kNetMsg_FrameEnd, {}));
}

TEST_F(MessageBatchTest, LargestRecordIsKeptAndFlushedTheNextOneIsDropped)
{
    const Bytes header(12, 1);
    struct Case {
        uint32_t bodySize;
        size_t messages;
    };
    // With its 8-byte header, a record of 63,992 bytes fills the 64,000-byte buffer exactly and
    // one of 63,993 can't fit. The rejected size runs first, which shows that the batch still
    // works after a drop and leaves the accepted message for the check behind the loop.
    const Case cases[] = {{63993 - 12, 0}, {63992 - 12, 1}};
    for (const Case& c : cases) {
        transport.sent.clear();
        const Bytes body(c.bodySize, 2);
        batch.Add(kNetMsg_Entity, header.data(), 12, body.data(), c.bodySize, 1);
        EXPECT_EQ(transport.sent.size(), c.messages) << c.bodySize;
        EXPECT_EQ(batch.GetReliableUsed(), 0u);
    }
    EXPECT_EQ(transport.sent[0].message.mSize, MessageBatch::kBatchBufferSize);
}

TEST_F(MessageBatchTest, RecordThatDoesNotFitBehindTheBufferFlushesFirst)
{
    // 31,000 + 8 bytes stay below the flush size; a second such record would pass the end.
    const Bytes block(31000, 4);
    const Bytes huge(40000, 5);
    batch.Add(kNetMsg_Entity, block.data(), uint32_t(block.size()), nullptr, 0, 1);
    EXPECT_TRUE(transport.sent.empty());
    // 31,008 + 40,008 bytes would exceed 64,000, so the waiting record is sent first. The huge one
    // then starts an empty buffer, passes half of it and is sent at once, which gives two messages
    // without a call to Flush.
    batch.Add(kNetMsg_Entity, huge.data(), uint32_t(huge.size()), nullptr, 0, 1);
    ASSERT_EQ(transport.sent.size(), 2u);
    EXPECT_EQ(transport.sent[0].message.mSize, 31008u);
    EXPECT_EQ(transport.sent[1].message.mSize, 40008u);
}

TEST(NetMessageTest, PayloadGrowsBySizePlusStepAndCopiesAreDeep)
{
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    NetMessage m;
    // Set allocates the size plus a step, so the two appended bytes fit without new memory.
    // Reserve, in contrast, takes the requested capacity as it is and keeps the contents.
    m.Set(9, 8, 7, 6, 5, bytes, 5);
    EXPECT_EQ(m.mCapacity, 5u + NetMessage::kPayloadGrowBy);
    m.Append(bytes, 2);
    EXPECT_EQ(m.mCapacity, 5u + NetMessage::kPayloadGrowBy);
    m.Reserve(1000);
    EXPECT_EQ(m.mCapacity, 1000u);
    EXPECT_EQ(Payload(m), (Bytes{1, 2, 3, 4, 5, 1, 2}));

    NetMessage copy(m);
    // Changing the source after the copy shows whether the two share a buffer.
    m.mData[0] = 99;
    EXPECT_EQ(copy.mData[0], 1);
    EXPECT_EQ(copy.mSequence, 9u);
    EXPECT_EQ(copy.mSession, 8u);
    EXPECT_EQ(copy.mDestination, 7);
    EXPECT_EQ(copy.mSender, 6);
    EXPECT_EQ(copy.mType, 5u);
    EXPECT_EQ(copy.mSize, 7u);

    NetMessage empty;
    // A null pointer makes the payload empty whatever size is stated, so mSize never promises
    // bytes that aren't there.
    empty.Set(1, 2, 3, 4, 5, nullptr, 50);
    EXPECT_EQ(empty.mSize, 0u);
}

TEST(MessageSequenceTest, EachMessageTakesTheNextValue)
{
    // The counter is shared by the whole process and other tests advance it, so only the
    // difference between two calls can be checked.
    const uint32_t a = NextMessageSequence();
    EXPECT_EQ(NextMessageSequence(), a + 1);
}

TEST(BatchReaderTest, SplitsRecordsAndStopsAtDamage)
{
    struct Case {
        const char* name;
        Bytes payload;
        std::vector<std::pair<uint32_t, Bytes>> records;
    };
    const Bytes two = Concat({Record(1, {}), Record(7, {1, 2, 3})});
    Bytes pastEnd = Concat({Record(5, {}), Record(7, {1, 2, 3})});
    // The first record takes bytes 0 to 7 and the second one's type 8 to 11, so byte 12 is the low
    // byte of its length, raised from 3 to 4.
    pastEnd[12] = 4;  // the second record claims one byte more than is left
    Bytes huge = Concat({Record(7, {1})});
    // A length of 0xFFFFFFFF plus the 8 header bytes wraps to 7 in 32 bits, which would pass a
    // check of the sum against the 9 bytes present.
    huge[4] = huge[5] = huge[6] = huge[7] = 0xFF;
    const Case cases[] = {
        {"empty", {}, {}},
        {"two records", two, {{1, {}}, {7, {1, 2, 3}}}},
        {"header cut short", Concat({Record(1, {}), Bytes{7, 0, 0, 0, 3}}), {{1, {}}}},
        {"length past the end", pastEnd, {{5, {}}}},
        {"length near 4 GB", huge, {}},
    };
    // Records ahead of the damage are still delivered; Next returns false at the first one that
    // doesn't fit, and nothing behind it is read.
    for (const Case& c : cases) {
        BatchReader reader(c.payload.data(), uint32_t(c.payload.size()));
        std::vector<std::pair<uint32_t, Bytes>> got;
        BatchRecord r;
        while (reader.Next(r)) got.push_back({r.type, Bytes(r.data, r.data + r.length)});
        EXPECT_EQ(got, c.records) << c.name;
    }
}

TEST(EntityMessageHeaderTest, LittleEndianTwelveBytesAndShortMessagesDropped)
{
    EntityMessageHeader h;
    h.index = 0x01020304;
    h.magic = 0xA0B0C0D0;
    // The two ids take two bytes each: 65000 is 0xFDE8, written as E8 FD, and 5000 is 0x1388,
    // written as 88 13.
    h.messageId = 65000;
    h.classId = 5000;
    uint8_t out[12];
    h.Write(out);
    EXPECT_EQ(Bytes(out, out + 12),
              (Bytes{4, 3, 2, 1, 0xD0, 0xC0, 0xB0, 0xA0, 0xE8, 0xFD, 0x88, 0x13}));

    EntityMessageHeader back;
    EXPECT_TRUE(back.Read(out, 12));
    EXPECT_EQ(back.magic, h.magic);
    EXPECT_EQ(back.classId, 5000);
    EntityMessageHeader shortOne;
    EXPECT_FALSE(shortOne.Read(out, 11));
    // A refused read leaves the fields at their defaults instead of filling in the part that was
    // there.
    EXPECT_EQ(shortOne.index, 0u);
}

TEST(JoinReplyTest, LayoutOfApprovedAndRefusedReplies)
{
    JoinReply approved;
    approved.clientId = 2;
    approved.active = 1;
    approved.entityIndex = 0x0105;
    approved.SetMapName("a-map-name-that-is-far-longer-than-31-characters");
    approved.mapFlag = 7;
    uint8_t out[JoinReply::kSize];
    // The filler makes a byte that Write leaves out visible, as the reply must not carry old
    // memory contents.
    std::memset(out, 0xEE, sizeof(out));
    approved.Write(out);

    // The map name starts at offset 16 and has 32 bytes, 31 characters and a zero, so mapFlag
    // starts at 48 and the reply is 52 bytes long.
    Bytes expected = {2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 5, 1, 0, 0};
    const char* name = "a-map-name-that-is-far-longer-t";  // 31 characters
    for (int i = 0; i < 31; ++i) expected.push_back(uint8_t(name[i]));
    for (uint8_t b : {0, 7, 0, 0, 0}) expected.push_back(b);
    EXPECT_EQ(Bytes(out, out + JoinReply::kSize), expected);

    JoinReply refused;
    // A reply with nothing set counts as refused: client id and entity index are -1, the rest is
    // zero. The buffer still holds the approved reply, so a byte left unwritten would show.
    refused.Write(out);
    Bytes refusedBytes(JoinReply::kSize, 0);
    for (int i : {0, 1, 2, 3, 12, 13, 14, 15}) refusedBytes[size_t(i)] = 0xFF;
    EXPECT_EQ(Bytes(out, out + JoinReply::kSize), refusedBytes);
}

// A window with an inbound queue, as the worlds have.
class QueueWindow : public UIWindow {
public:
    // The collector finds its destination through this override; a plain UIWindow offers no queue.
    InboundQueue* GetInboundQueue() override { return &queue; }
    InboundQueue queue;
};

TEST(MessageCollectorTest, SendsDeepCopiesToTheTargetUntilClosed)
{
    QueueWindow world;
    MessageCollector collector;
    InboundQueue& queue = world.queue;
    const uint8_t bytes[3] = {1, 2, 3};
    NetMessage m;
    m.Set(1, 2, 3, 4, 5, bytes, 3);

    // Send reports 1 even when the message goes nowhere, so a caller can't tell from the result
    // whether it was delivered.
    EXPECT_EQ(collector.Send(&m, 1), 1);  // no target yet: dropped
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(collector.Connect(&world), 1);
    EXPECT_EQ(collector.IsOpen(), 1);
    collector.Send(&m, 0);
    // The change between the two sends must reach the second queued message only.
    m.mData[0] = 42;
    collector.Send(&m, 1);
    ASSERT_EQ(queue.Count(), 2);
    EXPECT_NE(queue.Get(0)->mData, m.mData);
    EXPECT_EQ(Payload(*queue.Get(0)), (Bytes{1, 2, 3}));
    EXPECT_EQ(Payload(*queue.Get(1)), (Bytes{42, 2, 3}));
    EXPECT_EQ(queue.Get(0)->mType, 5u);

    collector.Close();
    collector.Send(&m, 1);
    EXPECT_EQ(queue.Count(), 2);
    queue.DeleteAll();
    EXPECT_EQ(queue.Count(), 0);

    // A window without a queue (any other window) gets nothing; its children stay windows.
    UIWindow plain;
    collector.Connect(&plain);
    EXPECT_EQ(collector.Send(&m, 1), 1);
    EXPECT_EQ(plain.GetChildren().GetCount(), 0);
    queue.Append(new NetMessage(m));  // what is left is deleted with the queue
}

}  // namespace

namespace {

// Ticks of batches handed through the collector, each handled and emptied before the next: the
// messages and buffers used again hold only what the new tick sent, also when a tick sends more
// messages than the queue keeps.
TEST(MessageCollectorTest, MessagesUsedAgainHoldOnlyTheNewTick)
{
    struct Tick {
        uint32_t bodySize;
        int messages;
    };
    // The order matters: 2 bytes after 300 would show a size that wasn't reset, 0 leaves just the
    // record header, and 500 needs more room than any message before it. The fourth tick sends
    // three messages more than the queue keeps for reuse.
    const Tick ticks[] = {{300, 1}, {2, 1}, {0, 1}, {40, InboundQueue::kMaxSpare + 3}, {1, 2}, {500, 1}};
    QueueWindow world;
    MessageCollector collector;
    collector.Connect(&world);
    MessageBatch batch;
    // Runs on across ticks so that old bytes differ from new ones: the 300 bytes of the first tick
    // end at 44 after wrapping, and the second tick sends 45 and 46 where 1 and 2 stood.
    uint8_t fill = 0;
    for (const Tick& tick : ticks) {
        std::vector<Bytes> expected;
        for (int m = 0; m < tick.messages; ++m) {
            Bytes body(tick.bodySize);
            for (uint8_t& b : body) b = ++fill;
            // The session differs for each message of a tick, so the checks below also catch
            // messages that arrive in the wrong order.
            batch.Begin(&collector, 2, kPeer_Server, 7 + uint32_t(m));
            batch.Add(kNetMsg_Entity, nullptr, 0, body.data(), tick.bodySize, 0);
            batch.Flush(0);
            expected.push_back(Record(kNetMsg_Entity, body));
        }
        ASSERT_EQ(world.queue.Count(), tick.messages);
        for (int m = 0; m < tick.messages; ++m) {
            const NetMessage& got = *world.queue.Get(m);
            EXPECT_EQ(Payload(got), expected[size_t(m)]) << "body " << tick.bodySize << ", message " << m;
            EXPECT_EQ(got.mType, uint32_t(kNetMsg_Batch));
            EXPECT_EQ(got.mSession, 7u + uint32_t(m));
            EXPECT_EQ(got.mDestination, 2);
        }
        // Emptying the queue is what frees its messages for use in the next tick, so it has to
        // come after the payload checks.
        world.queue.DeleteAll();
        EXPECT_EQ(world.queue.Count(), 0);
    }
}

}  // namespace
