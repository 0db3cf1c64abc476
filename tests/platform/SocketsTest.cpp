/*
 * Runs the UDP layer against itself: a sender is connected to a receiver on the loopback address
 * and the datagrams are read back and compared. Sockets open only while the library has a
 * reference, so tests that need one hold a LibraryReference for their whole scope. Its release
 * brings the count back to 0, which the test of the first and last reference expects at its start.
 * Failures are checked through the last error, whose codes and texts follow the Windows Sockets
 * numbering.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/Sockets.h"

// The POSIX socket layer, on 127.0.0.1 only.

namespace {

// Holds one library reference for a test.
struct LibraryReference {
    LibraryReference() { AcquireSocketLibrary(); }
    // Also runs when an ASSERT leaves the test early, so the count is right for the next test.
    ~LibraryReference() { ReleaseSocketLibrary(); }
};

TEST(SocketsTest, ErrnoValuesMapToTheNearestTextOfTheTable)
{
    struct Case {
        int err;
        int code;
        const char* textStart;
    };
    // Several errno values may share one code: EBADF and ENOTSOCK both give 10038. ECONNREFUSED
    // takes the text for a reset by the remote side, and values with no near text, such as ENOMEM
    // and 0, give the unknown code.
    const Case cases[] = {
        {EINTR, 10004, "The (blocking) call was canceled"},
        {EFAULT, 10014, "The fromlen argument was invalid"},
        {EINVAL, 10022, "The socket has not been bound"},
        {EAGAIN, 10035, "The socket is marked as nonblocking"},
        {EINPROGRESS, 10036, "A blocking Windows Sockets operation"},
        {EBADF, 10038, "The descriptor is not a socket."},
        {ENOTSOCK, 10038, "The descriptor is not a socket."},
        {EMSGSIZE, 10040, "The datagram was too large"},
        {EOPNOTSUPP, 10045, "MSG_OOB was specified"},
        {ENETDOWN, 10050, "The Windows Sockets implementation has detected"},
        {ECONNABORTED, 10053, "The virtual circuit was aborted"},
        {ECONNREFUSED, 10054, "The virtual circuit was reset by the remote side."},
        {ENOTCONN, 10057, "The socket is not connected (SOCK_STREAM only)."},
        {EPIPE, 10058, "The socket has been shut down"},
        {ENOMEM, kSocketError_Unknown, "Unknown WSA error"},
        {0, kSocketError_Unknown, "Unknown WSA error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        const int code = SocketErrorFromErrno(c.err);
        EXPECT_EQ(code, c.code);
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the text begins with the expected words.
        EXPECT_EQ(std::string(SocketErrorText(code)).rfind(c.textStart, 0), 0u) << SocketErrorText(code);
    }
    // Looked up by number, since none of the cases above leads to these two codes. 10060 has no
    // text of its own and gets the general one.
    EXPECT_STREQ(SocketErrorText(10093), "A successful WSAStartup must occur before using this function.");
    EXPECT_STREQ(SocketErrorText(10060), "Unknown WSA error");
}

TEST(SocketsTest, TheLibraryIsStartedByTheFirstReferenceAndEndedByTheLast)
{
    // The counting below starts from 0 and goes 1, 2, 1, 0. A reference left over from another
    // test would break it here.
    ASSERT_EQ(GetSocketLibraryReferences(), 0);
    EXPECT_FALSE(IsSocketLibraryStarted());
    EXPECT_EQ(OpenUdpSocket(), kNoSocket);
    EXPECT_EQ(SocketLastError(), kSocketError_NotStarted);
    ReleaseSocketLibrary();  // at 0: nothing
    EXPECT_EQ(GetSocketLibraryReferences(), 0);
    {
        LibraryReference first;
        EXPECT_TRUE(IsSocketLibraryStarted());
        {
            // Its end takes the count from 2 to 1, which must not stop the library: a socket can
            // still be opened afterwards.
            LibraryReference second;
            EXPECT_EQ(GetSocketLibraryReferences(), 2);
        }
        EXPECT_TRUE(IsSocketLibraryStarted());
        const int socket = OpenUdpSocket();
        EXPECT_NE(socket, kNoSocket);
        CloseSocket(socket);
    }
    EXPECT_EQ(GetSocketLibraryReferences(), 0);
    EXPECT_FALSE(IsSocketLibraryStarted());
}

TEST(SocketsTest, DottedAddressesResolveAndBadNamesFailWithoutTheNetwork)
{
    LibraryReference library;
    uint32_t address = 0;
    EXPECT_TRUE(ResolveIPv4("127.0.0.1", &address));
    EXPECT_EQ(address, kLoopbackAddress);
    EXPECT_TRUE(ResolveIPv4("127.1.2.3", &address));
    EXPECT_EQ(address, 0x7F010203u);
    // Names that are no host names fail before any lookup leaves the machine.
    for (const char* bad : {"", "no such host!", "999.1.1.1", "127.0.0.1 x"}) {
        // A marker value, so that a failed call which still writes to the result is noticed.
        address = 7;
        EXPECT_FALSE(ResolveIPv4(bad, &address)) << bad;
        EXPECT_EQ(address, 7u);
    }
    EXPECT_FALSE(ResolveIPv4(nullptr, &address));
}

TEST(SocketsTest, ADatagramReachesTheLoopbackReceiverWhole)
{
    LibraryReference library;
    LoopbackReceiver receiver;
    // Port 0 lets the system choose a free port, so the test cannot collide with one in use. The
    // sender then asks the receiver which port it got.
    ASSERT_TRUE(receiver.Bind(0));
    ASSERT_NE(receiver.GetPort(), 0);
    const int socket = OpenUdpSocket();
    ASSERT_NE(socket, kNoSocket);
    EXPECT_TRUE(AllowBroadcast(socket));
    // The target is fixed here, which is why the sends below name no address.
    ASSERT_TRUE(ConnectSocket(socket, kLoopbackAddress, receiver.GetPort()));
    EXPECT_EQ(WaitWritable(socket, 1000), 1);

    const char text[] = "datagram";
    // The size counts the closing zero, 9 bytes in all, so what arrives can be compared as a
    // string.
    EXPECT_EQ(SendDatagram(socket, text, sizeof text), int(sizeof text));
    char buffer[64] = {};
    EXPECT_EQ(receiver.Receive(buffer, sizeof buffer, 2000), int(sizeof text));
    EXPECT_STREQ(buffer, text);
    // A wait of 0 looks once and returns. With the only datagram already taken the answer is -1.
    EXPECT_EQ(receiver.Receive(buffer, sizeof buffer, 0), -1);  // nothing more

    // A datagram longer than the buffer reports its whole size.
    char big[3000] = {};
    EXPECT_EQ(SendDatagram(socket, big, sizeof big), int(sizeof big));
    // The buffer holds 64 bytes but the answer is 3000, so a caller can tell that a datagram was
    // cut.
    EXPECT_EQ(receiver.Receive(buffer, sizeof buffer, 2000), int(sizeof big));

    for (int i = 0; i < 3; ++i)
        SendDatagram(socket, text, 1);
    // Drain counts datagrams and leaves none waiting.
    EXPECT_EQ(receiver.Drain(), 3);
    ShutdownSocket(socket);
    CloseSocket(socket);
}

TEST(SocketsTest, APeerThatStoppedListeningDoesNotFailLaterSends)
{
    LibraryReference library;
    LoopbackReceiver receiver;
    ASSERT_TRUE(receiver.Bind(0));
    // Read before the receiver closes, because the same port is bound again further down.
    const uint16_t port = receiver.GetPort();
    const int socket = OpenUdpSocket();
    ASSERT_TRUE(ConnectSocket(socket, kLoopbackAddress, port));
    receiver.Close();
    // The network refuses each datagram; the refusal shows up on the following send.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(SendDatagram(socket, "x", 1), 1) << i;
    // When the peer listens again, the next datagram reaches it.
    if (receiver.Bind(port)) {
        // Done only if the port could be bound again, as another program may have taken it
        // meanwhile. The letter differs from the earlier sends, so an old datagram cannot pass for
        // this one.
        EXPECT_EQ(SendDatagram(socket, "y", 1), 1);
        char c = 0;
        EXPECT_EQ(receiver.Receive(&c, 1, 2000), 1);
        EXPECT_EQ(c, 'y');
    }
    CloseSocket(socket);
}

TEST(SocketsTest, CallsOnAClosedHandleFailWithTheNotASocketText)
{
    LibraryReference library;
    // The number is kept after the close to serve as a dead handle. No socket may be opened in
    // between, since the system could give out the same number again.
    const int socket = OpenUdpSocket();
    CloseSocket(socket);
    EXPECT_EQ(SendDatagram(socket, "x", 1), -1);
    EXPECT_EQ(SocketLastError(), kSocketError_NotSocket);
    EXPECT_FALSE(ConnectSocket(socket, kLoopbackAddress, 9));
    EXPECT_STREQ(SocketErrorText(SocketLastError()), "The descriptor is not a socket.");
}

}  // namespace
