/*
 * Checks how a running server grants, denies, ignores or renews a remote client's place, down to
 * the bytes it sends. SetUp takes the port lock, binds the receiving socket and launches a map, in
 * that order, since both must be ready before a reply can come. A test then queues a request with
 * ToServer or Join, a tick lets the server handle it, and Received drains and decodes the answers.
 * These are compared with the state of client slot 2 and with the number of open transports.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/ByteOrder.h"
#include "engine/DirFileManager.h"
#include "engine/FileManager.h"
#include "game/GameAppFixture.h"
#include "objects/MessageBatch.h"
#include "objects/NetMessage.h"
#include "objects/Server.h"
#include "objects/SocketWrite.h"
#include "platform/Sockets.h"

// A remote client's join over the running game's server: requests go into the server's inbound
// transport, the answers come back as datagrams to 127.0.0.1 at the join reply port.

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kJoinPort = SocketWrite::kBasePort + Server::kJoinReplyPortOffset;

// The join reply port is fixed, so test programs that bind it take turns through a lock file.
class JoinPortLock {
public:
    JoinPortLock()
    {
        // Tries 3000 times at 10 ms intervals, about 30 seconds. If the file cannot be opened or
        // the lock stays taken, mLocked remains false and SetUp fails.
        mFile = open("/tmp/trov3-join-port.lock", O_RDWR | O_CREAT, 0666);
        for (int i = 0; mFile >= 0 && i < 3000; ++i) {
            // The non-blocking form keeps the wait bounded; a plain LOCK_EX would hang for as long
            // as another program holds the lock.
            if (flock(mFile, LOCK_EX | LOCK_NB) == 0) {
                mLocked = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~JoinPortLock()
    {
        // Closing the descriptor also releases the lock. The file itself stays, so that other
        // programs lock the same one.
        if (mFile >= 0)
            close(mFile);
    }
    bool Locked() const { return mLocked; }

private:
    int mFile = -1;
    bool mLocked = false;
};

// The decoded 16-byte header, two 32-bit and four 16-bit fields, followed by the payload. The
// length field counts the payload alone.
struct Datagram {
    uint32_t sequence = 0, session = 0;
    uint16_t destination = 0, sender = 0, type = 0, length = 0;
    Bytes payload;
};

class GameJoin : public GameAppFixture {
protected:
    void SetUp() override
    {
        GameAppFixture::SetUp();
        UseDemoSources();
        // A fatal failure here ends SetUp and skips the test body, so no test runs without the
        // port.
        ASSERT_TRUE(lock.Locked());
        ASSERT_TRUE(receiver.Bind(kJoinPort)) << "port " << kJoinPort << " is taken";
        LaunchMap("office");
        ASSERT_NE(app->mServer, nullptr);
        TickAfter(20);
    }

    // Hands a message from a remote client to the server's inbound transport.
    void ToServer(int32_t sender, uint32_t type, const Bytes& payload, uint32_t session)
    {
        // Bypasses the network on the way in: the message goes straight into the transport, and
        // the caller has to tick before the server reacts.
        NetMessage message;
        message.Set(NextMessageSequence(), session, kPeer_Server, sender, type, payload.data(),
                    uint32_t(payload.size()));
        app->mServer->GetInboundTransport()->Send(&message, 1);
    }
    static Bytes Request(const char* name, const char* address)
    {
        // The zero fill supplies the ends of both strings. The name and the address must each be
        // shorter than their field, since the copies leave out the terminator.
        Bytes request(kJoinRequestSize, 0);
        std::memcpy(request.data(), name, std::strlen(name));
        std::memcpy(request.data() + kJoinRequestAddressOffset, address, std::strlen(address));
        return request;
    }
    // A client that is not yet known sends with kPeer_None, and session 0 stands for having none.
    // Includes the tick that handles the request.
    void Join(const char* address, uint32_t session = 0)
    {
        ToServer(kPeer_None, kNetMsg_JoinRequest, Request("remote", address), session);
        TickAfter(20);
    }

    // The datagrams that came, in order (each tick's sends are in before the tick returns).
    std::vector<Datagram> Received()
    {
        std::vector<Datagram> out;
        // Larger than any UDP payload, so no datagram can be cut short.
        Bytes buffer(70000);
        int size;
        // A negative size means that nothing more has come and ends the loop. A call also empties
        // the socket, so later calls see newer datagrams only.
        while ((size = receiver.Receive(buffer.data(), int(buffer.size()), 50)) >= 0) {
            EXPECT_GE(size, SocketWrite::kDatagramHeaderSize);
            // The EXPECT above does not stop the test, so short datagrams are skipped here before
            // the header is read past their end.
            if (size < SocketWrite::kDatagramHeaderSize)
                continue;
            Datagram d;
            const uint8_t* p = buffer.data();
            d.sequence = GetU32(p);
            d.session = GetU32(p + 4);
            d.destination = GetU16(p + 8);
            d.sender = GetU16(p + 10);
            d.type = GetU16(p + 12);
            d.length = GetU16(p + 14);
            d.payload.assign(p + 16, p + size);
            EXPECT_EQ(d.length, d.payload.size());
            out.push_back(d);
        }
        return out;
    }

    // Lists the record types of one batch in the order they were packed, which is what the tests
    // check.
    static std::vector<uint32_t> RecordTypes(const Datagram& d)
    {
        std::vector<uint32_t> types;
        BatchReader reader(d.payload.data(), uint32_t(d.payload.size()));
        BatchRecord record;
        while (reader.Next(record))
            types.push_back(record.type);
        return types;
    }

    // Slot 2 gets a character, as a map's start group would give it.
    void GiveSlotACharacter() { app->mClientSlots[2].mEntityIndex = app->mClientSlots[0].mEntityIndex; }

    // Declared before the receiver and therefore destroyed after it, so the port is closed by the
    // time another program gets the lock.
    JoinPortLock lock;
    LoopbackReceiver receiver;
};

TEST_F(GameJoin, AGrantedClientGetsItsReplyThenItsInitialUpdateAndBatches)
{
    // Slot 2 can only be granted once it has an entity; without one the game counts as full, as
    // AFullGameDeniesTheJoin shows.
    GiveSlotACharacter();
    app->mMapFlags = 1;
    // The characters' starting animations go out reliably every tick for about a second; past
    // them a tick's changes fit one unreliable batch.
    for (int i = 0; i < 100; ++i)
        TickAfter(20);
    platform.clock.now = 777000;
    Join("127.0.0.1");  // the tick runs at 777020

    const ClientSlot& slot = app->mClientSlots[2];
    ASSERT_NE(slot.mTransport, nullptr);
    EXPECT_STREQ(slot.mTransport->GetName(), "127.0.0.1");
    EXPECT_EQ(app->mTransports.Find(slot.mTransport) >= 0, true);
    // The join reserves the slot and its transport, but the client counts as started only after
    // its start request.
    EXPECT_EQ(slot.mStarted, 0);
    EXPECT_STREQ(slot.mName.Text(), "remote");
    // The session number is the clock time of the tick that granted the join: 777000 + 20.
    EXPECT_EQ(slot.mSession, 777020u);

    std::vector<Datagram> replies = Received();
    ASSERT_EQ(replies.size(), 1u);
    const Datagram& reply = replies[0];
    EXPECT_EQ(reply.type, kNetMsg_JoinReply);
    EXPECT_EQ(reply.destination, 2);
    EXPECT_EQ(reply.sender, kPeer_Server);
    EXPECT_EQ(reply.session, 777020u);
    // The expected reply is written by the same JoinReply code, then compared as bytes, so any
    // field that differs shows up.
    JoinReply expected;
    expected.clientId = 2;
    expected.active = 1;
    expected.entityIndex = slot.mEntityIndex;
    expected.SetMapName("office");
    expected.mapFlag = 1;
    Bytes expectedBytes(JoinReply::kSize);
    expected.Write(expectedBytes.data());
    EXPECT_EQ(reply.payload, expectedBytes);

    // The start request under the new session: the initial update, then every tick's batch.
    ToServer(2, kNetMsg_StartRequest, {}, slot.mSession);
    TickAfter(20);
    EXPECT_EQ(slot.mStarted, 1);
    std::vector<Datagram> update = Received();
    // At least two: the initial update, then the batch of the tick itself, which comes last and
    // opens with a frame marker.
    ASSERT_GE(update.size(), 2u);
    std::vector<uint32_t> types;
    for (const Datagram& d : update) {
        EXPECT_EQ(d.type, kNetMsg_Batch);
        EXPECT_EQ(d.destination, 2);
        EXPECT_EQ(d.sender, kPeer_Server);
        EXPECT_EQ(d.session, 777020u);
        for (uint32_t type : RecordTypes(d))
            types.push_back(type);
    }
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), uint32_t(kNetMsg_InitialUpdate));
    EXPECT_NE(std::find(types.begin(), types.end(), uint32_t(kNetMsg_Entity)), types.end());
    EXPECT_EQ(RecordTypes(update.back()).front(), uint32_t(kNetMsg_FrameMarker));

    TickAfter(20);
    std::vector<Datagram> next = Received();
    // Exactly one datagram shows that the initial update is not sent again.
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(RecordTypes(next[0]).front(), uint32_t(kNetMsg_FrameMarker));
}

TEST_F(GameJoin, AFullGameDeniesTheJoin)
{
    Join("127.0.0.1");
    std::vector<Datagram> replies = Received();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].type, kNetMsg_JoinReply);
    // The client id -1 of a denial, cut to the header's 16 bits.
    EXPECT_EQ(replies[0].destination, 0xFFFF);
    EXPECT_EQ(replies[0].sender, kPeer_Server);
    EXPECT_EQ(replies[0].session, 0u);
    // A denial has -1 at offsets 0 and 12 and zeros everywhere else, the map name included.
    Bytes denied(JoinReply::kSize, 0);
    PutI32(denied.data(), -1);
    PutI32(denied.data() + 12, -1);
    EXPECT_EQ(replies[0].payload, denied);
    EXPECT_EQ(app->mTransports.GetCount(), 2);  // the requester's socket was deleted
    for (int i = 1; i < GameApp::kClientSlotCount; ++i)
        EXPECT_EQ(app->mClientSlots[i].mTransport, nullptr);
}

TEST_F(GameJoin, BrokenOrUnreachableRequestsGetNoAnswerAndTakeNoSlot)
{
    GiveSlotACharacter();
    Bytes noNameEnd = Request("", "127.0.0.1");
    // Fills the whole name field, so no zero byte is left to end the name.
    std::memset(noNameEnd.data(), 'n', kJoinRequestNameSize);
    Bytes noAddressEnd = Request("remote", "127.0.0.1");
    std::memset(noAddressEnd.data() + kJoinRequestAddressOffset + 9, '1', kJoinRequestSize - kJoinRequestAddressOffset - 9);
    Bytes shortRequest = Request("remote", "127.0.0.1");
    shortRequest.pop_back();
    Bytes longRequest = Request("remote", "127.0.0.1");
    longRequest.push_back(0);
    struct Case {
        const char* what;
        Bytes request;
    };
    // The payload must have exactly the request size, so one byte less and one byte more are both
    // refused.
    const Case cases[] = {
        {"unresolvable address", Request("remote", "no such host!")},
        {"dotted address out of range", Request("remote", "999.0.0.1")},
        {"empty address", Request("remote", "")},
        {"name without its end", noNameEnd},
        {"address without its end", noAddressEnd},
        {"short payload", shortRequest},
        {"long payload", longRequest},
        {"empty payload", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToServer(kPeer_None, kNetMsg_JoinRequest, c.request, 0);
        TickAfter(20);
        EXPECT_TRUE(Received().empty());
        EXPECT_EQ(app->mClientSlots[2].mTransport, nullptr);
        // Two transports is the count before any remote client joins, so a refused request has
        // left no socket behind.
        EXPECT_EQ(app->mTransports.GetCount(), 2);
    }
    // The slot is still free for a good request.
    Join("127.0.0.1");
    EXPECT_EQ(Received().size(), 1u);
    EXPECT_NE(app->mClientSlots[2].mTransport, nullptr);
}

TEST_F(GameJoin, AConnectedClientsSlotIsTakenAgainOnlyWithItsSession)
{
    GiveSlotACharacter();
    platform.clock.now = 5000;
    Join("127.0.0.1");  // session 5020
    // Also drains the grant's reply, so that the emptiness checks below cannot trip over it.
    ASSERT_EQ(Received().size(), 1u);
    ClientSlot& slot = app->mClientSlots[2];
    MessageTransport* first = slot.mTransport;
    ASSERT_NE(first, nullptr);

    // Neither a missing session nor one that is off by one may take over the slot; both are
    // ignored without an answer.
    for (uint32_t session : {0u, 5019u}) {
        Join("127.0.0.1", session);
        EXPECT_TRUE(Received().empty());
        EXPECT_EQ(slot.mTransport, first);
        EXPECT_EQ(slot.mSession, 5020u);
    }
    EXPECT_EQ(app->mTransports.GetCount(), 3);

    // The client itself asks again: a new session and socket; the old socket is gone.
    platform.clock.now = 9000;
    // The right session, 5020, is accepted, and the new one is again the tick's time: 9000 + 20.
    Join("127.0.0.1", 5020);
    std::vector<Datagram> replies = Received();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].session, 9020u);
    EXPECT_EQ(replies[0].destination, 2);
    EXPECT_EQ(slot.mSession, 9020u);
    // Not compared with the first pointer, because a new transport may be allocated at the address
    // of the deleted one. The count of 3 shows the swap instead.
    EXPECT_NE(slot.mTransport, nullptr);
    EXPECT_EQ(app->mTransports.GetCount(), 3);
    EXPECT_GE(app->mTransports.Find(slot.mTransport), 0);
}

}  // namespace
