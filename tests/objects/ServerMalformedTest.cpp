/*
 * Feeds damaged, misaddressed and random messages to the server and checks that its entities and
 * slots stay as they were. Messages take one of two routes: Deliver hands a payload straight to
 * OnMessage, while Queue puts it into the inbound queue, where the next Tick picks it up and
 * splits batches. Helpers build correct headers, which the cases then cut short, misaddress or
 * follow with garbage. The probe entity and the server log show whether something got through.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "objects/ServerTestEntities.h"

// Messages from a peer that are cut short, of unknown types, or that name entities that do not
// exist are dropped without a crash. Each payload is copied into a buffer of exactly its size, so
// that the sanitizer build sees any read past its end.

namespace {

using Bytes = std::vector<uint8_t>;

class ServerMalformedTest : public ServerFixture {
protected:
    void SetUp() override
    {
        // The base class has to run first, since the probe below is created in its server.
        ServerFixture::SetUp();
        probe = Make("probe", "p");
        // Slot 0 controls the probe, so property lists from sender 0 are not turned away for
        // ownership and get as far as the code that parses them.
        slots[0].mEntityIndex = probe->GetRecord()->mIndex;
        slots[0].mStarted = 1;
        server->Start();
    }

    // Hands the payload straight to OnMessage from an exact-size buffer.
    void Deliver(int32_t sender, uint32_t type, const Bytes& payload, uint32_t session = 0)
    {
        // An empty payload still allocates one byte, but is passed as a null pointer with size 0,
        // so the handlers have to cope with both.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[payload.size() ? payload.size() : 1]);
        std::copy(payload.begin(), payload.end(), exact.get());
        server->OnMessage(session, kPeer_Server, sender, type, payload.empty() ? nullptr : exact.get(),
                          uint32_t(payload.size()));
    }

    // Builds just the header, with any index and magic, whether or not they belong to an entity.
    // The caller appends the body.
    Bytes EntityHeader(uint32_t index, uint32_t magic, uint16_t messageId, uint16_t classId = 0)
    {
        Bytes out(EntityMessageHeader::kSize);
        EntityMessageHeader header;
        header.index = index;
        header.magic = magic;
        header.messageId = messageId;
        header.classId = classId;
        header.Write(out.data());
        return out;
    }

    Bytes ProbeHeader(uint16_t messageId)
    {
        // Takes index and magic from the live record, so a message built on it passes the address
        // check and fails, if at all, only for what comes after.
        return EntityHeader(uint32_t(probe->GetRecord()->mIndex), probe->GetRecord()->mMagic, messageId);
    }

    // Builds one batch record: type and length in four bytes each, low byte first, then the data.
    // The length is a separate argument so that a case can state a wrong one; 1000000, which is
    // 0x000F4240, becomes 40 42 0F 00.
    static Bytes Record(uint32_t type, const Bytes& data, uint32_t statedLength)
    {
        Bytes out(8);
        for (int i = 0; i < 4; ++i) {
            out[size_t(i)] = uint8_t(type >> (8 * i));
            out[size_t(4 + i)] = uint8_t(statedLength >> (8 * i));
        }
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }

    ServerProbe* probe = nullptr;
};

TEST_F(ServerMalformedTest, ShortEntityMessagesAreDropped)
{
    // Cuts a valid header to every length from 0 to one byte less than complete.
    for (size_t n = 0; n < size_t(EntityMessageHeader::kSize); ++n) {
        Bytes header = ProbeHeader(kEntityMsg_Command);
        header.resize(n);
        Deliver(0, kNetMsg_Entity, header);
    }
    // A header alone: a command of no words, an update of no records.
    Deliver(0, kNetMsg_Entity, ProbeHeader(kEntityMsg_Command));
    Deliver(0, kNetMsg_Entity, ProbeHeader(kEntityMsg_PropertyUpdate));
    server->Tick();
    EXPECT_EQ(server->mAllEntities.GetAt(probe->GetRecord()->mIndex), probe->GetRecord());
}

TEST_F(ServerMalformedTest, BadEntityIndicesAndMagicsAreDropped)
{
    const uint32_t magic = probe->GetRecord()->mMagic;
    // Among these, 0xFFFFFFFF and 0x80000000 turn negative as signed 32-bit numbers, which a check
    // of the upper bound alone would let through, while 200 is an ordinary index without an
    // entity.
    const uint32_t indices[] = {4095, 4096, 70000, 0xFFFFFFFFu, 0x80000000u, 200};
    for (uint32_t index : indices) {
        Bytes message = EntityHeader(index, magic, kEntityMsg_Command);
        const char text[] = "delete";
        // sizeof includes the terminating zero, so the command is complete. "delete" is used
        // because it would leave a visible trace if it reached an entity.
        message.insert(message.end(), text, text + sizeof text);
        Deliver(0, kNetMsg_Entity, message);
    }
    // The slot is right and only the magic is off by one, so the index alone must not be enough to
    // reach the entity.
    Bytes wrongMagic = EntityHeader(uint32_t(probe->GetRecord()->mIndex), magic + 1, kEntityMsg_Command);
    wrongMagic.insert(wrongMagic.end(), {'d', 'e', 'l', 'e', 't', 'e', 0});
    Deliver(0, kNetMsg_Entity, wrongMagic);
    Bytes noMagic = EntityHeader(uint32_t(probe->GetRecord()->mIndex), 0, kEntityMsg_Command);
    Deliver(0, kNetMsg_Entity, noMagic);
    server->Tick();
    EXPECT_EQ(probe->GetRecord()->mRemoved, 0);
}

TEST_F(ServerMalformedTest, ANoticeFromAPeerIsOnlyBytes)
{
    Bytes message = ProbeHeader(kEntityMsg_Notify);
    message.resize(message.size() + 3, 0xAB);
    Deliver(0, kNetMsg_Entity, message);
    // The emptiness check has to come first, since back() needs an entry. rfind with position 0
    // tests whether the last entry starts with "notify".
    EXPECT_TRUE(gServerLog.empty() || gServerLog.back().rfind("notify", 0) != 0);
}

TEST_F(ServerMalformedTest, CommandTextsWithoutTerminatorAreCut)
{
    Bytes text(5000, 'a');
    Deliver(0, kNetMsg_EntityCommand, text);
    Bytes entityCommand = ProbeHeader(kEntityMsg_Command);
    entityCommand.insert(entityCommand.end(), 5000, 'b');
    Deliver(0, kNetMsg_Entity, entityCommand);
    // Six characters without a terminating zero. The stated size is what ends the text, and the
    // command still has to run in full, as the log shows.
    Bytes exact = {'p', ' ', 'p', 'i', 'n', 'g'};
    Deliver(0, kNetMsg_EntityCommand, exact);
    EXPECT_FALSE(gServerLog.empty());
    EXPECT_EQ(gServerLog.back(), "cmd:p:ping");
    Deliver(0, kNetMsg_EntityCommand, {});
}

TEST_F(ServerMalformedTest, ShortAndOddPayloadsOfEveryTypeAreDropped)
{
    // Counted after Start, so the entities created there are included and the comparison below
    // shows additions as well as removals.
    const int entities = server->mAllEntities.GetCount();
    const uint32_t session = slots[0].mSession;
    // Entries from the setup would otherwise be mistaken for effects of the messages.
    gServerLog.clear();
    for (uint32_t type = 0; type < 40; ++type)
        for (size_t n : {size_t(0), size_t(1), size_t(3), size_t(11), size_t(49), size_t(50), size_t(51)})
            Deliver(0, type, Bytes(n, 0x5A));
    Deliver(0, 0xFFFFFFFFu, Bytes(8, 1));
    server->Tick();
    // Nothing reached the probe, nothing was created or removed, the slot is as it was.
    for (const std::string& line : gServerLog)
        EXPECT_NE(line.rfind("cmd:", 0), 0u) << line;
    EXPECT_EQ(server->mAllEntities.GetCount(), entities);
    EXPECT_EQ(probe->GetRecord()->mRemoved, 0);
    EXPECT_EQ(slots[0].mStarted, 1);
    EXPECT_EQ(slots[0].mSession, session);
}

TEST_F(ServerMalformedTest, SendersOutsideTheSlotsAreHandledWithoutASlot)
{
    // These values lie on both sides of the valid slots 0 to 7, including the largest positive
    // number. Using one as an array index would read outside the slots.
    for (int32_t sender : {-1, 8, 10, 42, -100000, 0x7FFFFFFF}) {
        Deliver(sender, kNetMsg_StartRequest, {});
        Deliver(sender, kNetMsg_FrameEnd, {});
        Deliver(sender, kNetMsg_PingReply, Bytes(4, 1));
        Deliver(sender, kNetMsg_JoinRequest, Bytes(kJoinRequestSize, 'x'));
        Bytes update = ProbeHeader(kEntityMsg_PropertyUpdate);
        update.insert(update.end(), {1, 0, 3, 9, 0, 0, 0, 0xFF, 0xFF});
        Deliver(sender, kNetMsg_Entity, update);
    }
    // These senders control no entity, so even a property list with a correct header has to leave
    // the member at 0.
    EXPECT_EQ(probe->mInput.Get(), 0);
}

TEST_F(ServerMalformedTest, BrokenBatchesStopAtTheFirstBadRecord)
{
    Bytes command = {'p', ' ', 'p', 'i', 'n', 'g', 0};
    // The batch starts with a correct record, followed by the same command with a stated length
    // far beyond the data, and ends with a single stray byte.
    Bytes batch = Record(kNetMsg_EntityCommand, command, uint32_t(command.size()));
    Bytes tooLong = Record(kNetMsg_EntityCommand, command, 1000000);
    batch.insert(batch.end(), tooLong.begin(), tooLong.end());
    batch.push_back(7);  // a cut header
    Deliver(0, kNetMsg_Batch, batch);  // a batch handed to OnMessage directly is ignored
    Queue(0, kNetMsg_Batch, batch.data(), uint32_t(batch.size()));
    gServerLog.clear();
    server->Tick();
    int pings = 0;
    for (const std::string& entry : gServerLog)
        pings += entry == "cmd:p:ping";
    // Exactly one: the good record before the broken one has already run, and the command behind
    // the false length is never reached.
    EXPECT_EQ(pings, 1);

    // A batch record holding a batch is not split again.
    Bytes nested = Record(kNetMsg_Batch, batch, uint32_t(batch.size()));
    Queue(0, kNetMsg_Batch, nested.data(), uint32_t(nested.size()));
    gServerLog.clear();
    server->Tick();
    // The inner batch begins with a correct ping, so splitting it a second time would have left
    // this entry in the log.
    for (const std::string& entry : gServerLog)
        EXPECT_NE(entry, "cmd:p:ping");
}

TEST_F(ServerMalformedTest, GarbagePropertyListsFromTheControllingClient)
{
    // A fixed seed gives the generator the same sequence in every run, so a failure can be
    // repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 300; ++round) {
        Bytes update = ProbeHeader(kEntityMsg_PropertyUpdate);
        // 0 to 39 bytes after a valid header, so lists without any entry and lists cut inside an
        // entry both occur.
        const size_t n = random() % 40;
        for (size_t i = 0; i < n; ++i)
            update.push_back(uint8_t(random()));
        Deliver(0, kNetMsg_Entity, update);
        Bytes any = ProbeHeader(uint16_t(random()));
        any.resize(any.size() + random() % 8, uint8_t(random()));
        // The header is read back to learn which random message id it got, and the message is
        // skipped if it became a command.
        if (EntityMessageHeader header; header.Read(any.data(), int(any.size())) &&
                                        header.messageId == kEntityMsg_Command)
            continue;  // a random command text could be "delete"
        Deliver(0, kNetMsg_Entity, any);
    }
    server->Tick();
    EXPECT_EQ(probe->GetRecord()->mRemoved, 0);
}

TEST_F(ServerMalformedTest, RandomMessagesThroughTheQueue)
{
    std::mt19937 random(99);
    for (int round = 0; round < 200; ++round) {
        const uint32_t type = random() % 14;
        Bytes payload(random() % 64);
        for (uint8_t& b : payload)
            b = uint8_t(random());
        if (type == kNetMsg_Entity || type == kNetMsg_EntityCommand || type == kNetMsg_Batch)
            continue;  // texts could name commands; entity messages are covered above
        // Senders range from -1 to 10 and sessions are 0 or 1, so messages from outside the slots
        // and with differing sessions are mixed with acceptable ones.
        Queue(int32_t(random() % 12) - 1, type, payload.data(), uint32_t(payload.size()), random() % 2);
        // Skipped types also skip this line, so ten or more rounds can pass between ticks and
        // several messages pile up in the queue. The tick after the loop takes the rest.
        if (round % 10 == 0)
            server->Tick();
    }
    server->Tick();
    EXPECT_EQ(server->mAllEntities.GetAt(probe->GetRecord()->mIndex), probe->GetRecord());
}

}  // namespace
