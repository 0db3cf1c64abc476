/*
 * Sends messages through a real transport to a loopback receiver and checks the bytes that arrive,
 * the time slept and the results or fatal texts returned. The fixture installs the fake clock
 * before connecting, so pauses add up in totalSlept instead of delaying the run, and puts the old
 * clock back afterwards. Received datagrams are consumed, so a test that expects silence must
 * first have read whatever it sent. The library test stands outside the fixture, because the
 * fixture's own transport would hold a library reference and upset its counts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/ByteOrder.h"
#include "objects/NetMessage.h"
#include "objects/SocketWrite.h"
#include "platform/Clock.h"
#include "platform/FakeClock.h"
#include "platform/Sockets.h"
#include "support/FatalCapture.h"

// The UDP transport against a receiving socket on 127.0.0.1, with the fake clock taking its
// pauses.

namespace {

using Bytes = std::vector<uint8_t>;

class SocketWriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousClock = SetClock(&clock);
        clock.now = 1000;
        ASSERT_TRUE(receiver.Bind(0));
        // Port 0 lets the system pick a free port. Connect takes an offset and adds kBasePort to
        // it, so the base is subtracted here to land on the receiver's actual port.
        ASSERT_EQ(transport.Connect("127.0.0.1", receiver.GetPort() - SocketWrite::kBasePort), 1);
    }
    void TearDown() override { SetClock(previousClock); }

    // The next datagram, or nothing within two seconds.
    Bytes Receive()
    {
        // Larger than any UDP datagram can be, so nothing is cut short and the size checks stay
        // exact.
        Bytes buffer(70000);
        const int size = receiver.Receive(buffer.data(), int(buffer.size()), 2000);
        // A timeout gives a negative size. It must become an empty vector, since converting it to
        // size_t would ask for an enormous buffer.
        buffer.resize(size < 0 ? 0 : size_t(size));
        return buffer;
    }
    bool NothingWaiting()
    {
        uint8_t scrap[16];
        // Only the sign of the result matters, so a 16-byte scrap will do. The wait is 20 ms,
        // which keeps the expected case, silence, cheap.
        return receiver.Receive(scrap, sizeof scrap, 20) < 0;
    }

    FakeClock clock;
    Clock* previousClock = nullptr;
    LoopbackReceiver receiver;
    SocketWrite transport;
};

NetMessage Message(uint32_t size, uint8_t fill = 0x5A)
{
    NetMessage message;
    Bytes payload(size, fill);
    // The callers look only at sizes, fill bytes and results, so the sequence, session and peers
    // are arbitrary.
    message.Set(7, 9, 1, kPeer_Server, kNetMsg_Batch, payload.data(), size);
    return message;
}

TEST_F(SocketWriteTest, TheHeaderIsLittleEndianInOrderBeforeThePayload)
{
    struct Case {
        uint32_t sequence, session;
        int32_t destination, sender;
        uint32_t type;
        Bytes payload;
        Bytes expected;
    };
    // The header takes 16 bytes: sequence and session in four each, then destination, sender, type
    // and payload size in two each. The first row's values are picked so that the bytes simply
    // count from 1 to 14. In the last row destination 0x10002 goes out as 2, 0, its upper half
    // dropped.
    const Case cases[] = {
        {0x04030201u, 0x08070605u, 0x0A09, 0x0C0B, 0x0E0D, {},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 0}},
        // A refused join's -1 goes out as 0xFFFF; only the low 16 bits of the peers and type.
        {1, 0, -1, 10, 11, {0xAA, 0xBB, 0xCC},
         {1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 10, 0, 11, 0, 3, 0, 0xAA, 0xBB, 0xCC}},
        {0xFFFFFFFFu, 0x12345678u, 0x10002, 0x7FFF0003, 0x10007, {0},
         {0xFF, 0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12, 2, 0, 3, 0, 7, 0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        NetMessage message;
        message.Set(c.sequence, c.session, c.destination, c.sender, c.type, c.payload.data(),
                    uint32_t(c.payload.size()));
        EXPECT_EQ(transport.Send(&message, 1), 1);
        EXPECT_EQ(Receive(), c.expected);
    }
    EXPECT_EQ(clock.totalSlept, 0u);
}

TEST_F(SocketWriteTest, LargeDatagramsWaitTwoSecondsBeforeAndAfter)
{
    struct Case {
        uint32_t payload;
        uint32_t slept;
    };
    // With the 16-byte header, 4984 makes a datagram of exactly 5000 bytes, which goes out at
    // once. One byte more brings two pauses of 2000 each, 4000 in all. 63983 is the largest
    // payload accepted, 63999 bytes with its header.
    const Case cases[] = {{0, 0}, {4984, 0}, {4985, 4000}, {63983, 4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        clock.totalSlept = 0;
        std::vector<int> waitingAtSleep;
        // Runs at each pause and notes what has reached the receiver by then. The first look
        // expects nothing and waits only briefly; later ones allow two seconds for delivery. A
        // look that finds the datagram also consumes it, which is why the paused cases do not call
        // Receive below.
        clock.onSleep = [&](uint32_t) {
            uint8_t scrap[16];
            waitingAtSleep.push_back(receiver.Receive(scrap, sizeof scrap, waitingAtSleep.empty() ? 20 : 2000));
        };
        NetMessage message = Message(c.payload, 0x33);
        EXPECT_EQ(transport.Send(&message, 0), 1);
        // The hook refers to waitingAtSleep, which dies with this round of the loop, so it must
        // not outlive it.
        clock.onSleep = nullptr;
        EXPECT_EQ(clock.totalSlept, c.slept);
        if (c.slept) {
            // Nothing had gone out at the first pause; the whole datagram had at the second.
            EXPECT_EQ(waitingAtSleep, (std::vector<int>{-1, int(16 + c.payload)}));
        } else {
            const Bytes datagram = Receive();
            ASSERT_EQ(datagram.size(), 16 + c.payload);
            EXPECT_EQ(GetU16(datagram.data() + 14), uint16_t(c.payload));
            EXPECT_TRUE(c.payload == 0 || datagram.back() == 0x33);
        }
    }
}

TEST_F(SocketWriteTest, FatalTextsForATooLargeMessageAndForReading)
{
    // One byte over the limit: 63984 + 16 = 64000. Both ways of sending must refuse it before
    // anything leaves, which the last check confirms.
    NetMessage tooLarge = Message(63984);
    EXPECT_EQ(CaptureFatal([&] { transport.Send(&tooLarge, 1); }), "Packet too large for 127.0.0.1");
    EXPECT_EQ(CaptureFatal([&] { transport.Broadcast(&tooLarge, 1); }), "Packet too large for 127.0.0.1");
    EXPECT_EQ(CaptureFatal([&] { transport.Read(nullptr); }), "Cannot read from socket 127.0.0.1");
    EXPECT_TRUE(NothingWaiting());
}

TEST_F(SocketWriteTest, AClosedTransportSendsNothing)
{
    EXPECT_EQ(transport.IsOpen(), 1);
    EXPECT_STREQ(transport.GetName(), "127.0.0.1");
    EXPECT_EQ(transport.GetPort(), receiver.GetPort());
    transport.Close();
    EXPECT_EQ(transport.IsOpen(), 0);
    NetMessage message = Message(4);
    EXPECT_EQ(transport.Send(&message, 1), 0);
    EXPECT_EQ(transport.Broadcast(&message, 1), 0);
    EXPECT_TRUE(NothingWaiting());

    SocketWrite fresh;
    EXPECT_EQ(fresh.IsOpen(), 0);
    EXPECT_STREQ(fresh.GetName(), "");
    EXPECT_EQ(fresh.Send(&message, 1), 0);
    // Open alone marks the transport open, but without a socket nothing goes out.
    EXPECT_EQ(fresh.Open(nullptr), 1);
    EXPECT_EQ(fresh.Send(&message, 1), 0);

    // Connecting again reopens it.
    ASSERT_EQ(transport.Connect("127.0.0.1", receiver.GetPort() - SocketWrite::kBasePort), 1);
    EXPECT_EQ(transport.Send(&message, 1), 1);
    // The 16-byte header plus the 4-byte payload.
    EXPECT_EQ(Receive().size(), 20u);
}

TEST_F(SocketWriteTest, AnUnresolvableNameIsRefusedWithoutEndingTheProgram)
{
    for (const char* host : {"no such host!", "999.1.1.1", ""}) {
        SCOPED_TRACE(host);
        SocketWrite socket;
        // An empty capture means no fatal error was raised. The failure is reported through the
        // return value and GetFailure instead, and the name is kept even though the transport
        // stays closed.
        std::string fatal = CaptureFatal([&] { EXPECT_EQ(socket.Connect(host, 1), 0); });
        EXPECT_EQ(fatal, "");
        EXPECT_EQ(socket.GetFailure(), std::string("Cannot open socket ") + host);
        EXPECT_EQ(socket.IsOpen(), 0);
        EXPECT_STREQ(socket.GetName(), host);
        NetMessage message = Message(0);
        EXPECT_EQ(socket.Send(&message, 1), 0);
    }
    EXPECT_EQ(clock.totalSlept, 0u);  // no connection attempts, so no retries
    // A failed Connect closes a transport that was open.
    EXPECT_EQ(transport.Connect("no such host!", 1), 0);
    EXPECT_EQ(transport.IsOpen(), 0);
    EXPECT_STREQ(transport.GetFailure(), "Cannot open socket no such host!");
}

TEST_F(SocketWriteTest, APeerThatStoppedListeningDoesNotEndTheProgram)
{
    receiver.Close();
    NetMessage message = Message(10);
    // A datagram to a closed port can be answered with an ICMP port-unreachable message, which may
    // surface as an error only on a later socket call. One send would not show that, so several
    // are made and each must still report success.
    EXPECT_EQ(CaptureFatal([&] {
                  for (int i = 0; i < 4; ++i)
                      EXPECT_EQ(transport.Send(&message, 1), 1);
              }),
              "");
}

TEST(SocketWriteLibraryTest, TransportsShareOneLibraryStart)
{
    // The count is shared by the whole process, so this holds only if earlier tests have destroyed
    // their transports.
    ASSERT_EQ(GetSocketLibraryReferences(), 0);
    auto first = std::make_unique<SocketWrite>();
    EXPECT_TRUE(IsSocketLibraryStarted());
    auto second = std::make_unique<SocketWrite>();
    EXPECT_EQ(GetSocketLibraryReferences(), 2);
    first.reset();
    EXPECT_TRUE(IsSocketLibraryStarted());
    second.reset();
    EXPECT_FALSE(IsSocketLibraryStarted());

    // The application's own reference keeps the library started between games.
    AcquireSocketLibrary();
    // Takes the count from 1 to 2 and straight back to 1, so the library must not shut down.
    std::make_unique<SocketWrite>().reset();
    EXPECT_TRUE(IsSocketLibraryStarted());
    ReleaseSocketLibrary();
    EXPECT_EQ(GetSocketLibraryReferences(), 0);
}

}  // namespace
