/*
 * Wraps the POSIX socket calls behind a start-up count and one shared error code. The functions
 * that open, set up, resolve, connect, wait and send check Started() first, then make the system
 * call and pass a failure through Fail or FailErrno into gLastError. Callers therefore acquire the
 * library, open a socket, connect it or allow broadcasts on it, send, and finally shut down and
 * close it. LoopbackReceiver is the receiving end: it works on its own descriptor and does not
 * look at the start-up count. The shared state is plain globals without a lock.
 */
#include "platform/Sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int gLibraryReferences = 0;
bool gLibraryStarted = false;
// Written only by Fail, so a later success leaves the old code standing; it has meaning only right
// after a call that reported failure.
int gLastError = kSocketError_None;

struct ErrorText {
    int code;
    const char* text;
};

const ErrorText kErrorTexts[] = {
    {kSocketError_Interrupted, "The (blocking) call was canceled using WSACancelBlockingCall."},
    {kSocketError_BadAddress, "The fromlen argument was invalid: the from buffer was too small to accommodate the peer address."},
    {kSocketError_Invalid, "The socket has not been bound with bind."},
    {kSocketError_WouldBlock, "The socket is marked as nonblocking and the recvfrom operation would block."},
    {kSocketError_InProgress, "A blocking Windows Sockets operation is in progress."},
    {kSocketError_NotSocket, "The descriptor is not a socket."},
    {kSocketError_MessageSize, "The datagram was too large to fit into the specified buffer and was truncated."},
    {kSocketError_NotSupported, "MSG_OOB was specified, but the socket is not of type SOCK_STREAM."},
    {kSocketError_NetworkDown, "The Windows Sockets implementation has detected that the network subsystem has failed."},
    {kSocketError_Aborted, "The virtual circuit was aborted due to timeout or other failure."},
    {kSocketError_Reset, "The virtual circuit was reset by the remote side."},
    {kSocketError_NotConnected, "The socket is not connected (SOCK_STREAM only)."},
    {kSocketError_Shutdown, "The socket has been shut down; it is not possible to recvfrom on a socket after shutdown has been invoked with how set to 0 or 2."},
    {kSocketError_NotStarted, "A successful WSAStartup must occur before using this function."},
};

// The constant false lets a caller record the reason and fail in one expression, as in `ok ||
// Fail(code)`.
bool Fail(int code)
{
    gLastError = code;
    return false;
}

bool FailErrno()
{
    // Must run directly after the failing system call, since any call in between may overwrite
    // errno.
    return Fail(SocketErrorFromErrno(errno));
}

bool Started()
{
    return gLibraryStarted || Fail(kSocketError_NotStarted);
}

sockaddr_in MakeAddress(uint32_t address, uint16_t port)
{
    // Both numbers come in host order and are swapped here: 0x7F000001 is stored as the bytes 127,
    // 0, 0, 1. Callers must not swap them beforehand.
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_addr.s_addr = htonl(address);
    out.sin_port = htons(port);
    return out;
}

// 1 when the event came, 0 on time-out, -1 on failure.
int WaitFor(int socket, short event, int timeoutMs)
{
    pollfd entry{socket, event, 0};
    int result;
    // A signal that interrupts poll does not count as a failure; the wait starts over with the
    // full timeoutMs.
    do {
        result = poll(&entry, 1, timeoutMs);
    } while (result < 0 && errno == EINTR);
    return result < 0 ? -1 : (result > 0 && (entry.revents & event) ? 1 : 0);
}

}  // namespace

void AcquireSocketLibrary()
{
    // Only the first of several nested acquires starts the library; a third one, for example, just
    // takes the count from 2 to 3.
    if (gLibraryReferences++ == 0)
        gLibraryStarted = true;  // POSIX sockets need no start-up of their own
}

void ReleaseSocketLibrary()
{
    // Keeps an unmatched release from driving the count to -1, after which the next acquire would
    // not see 0 and would not start the library.
    if (gLibraryReferences == 0)
        return;
    if (--gLibraryReferences == 0)
        gLibraryStarted = false;
}

int GetSocketLibraryReferences()
{
    return gLibraryReferences;
}

bool IsSocketLibraryStarted()
{
    return gLibraryStarted;
}

int SocketLastError()
{
    return gLastError;
}

int SocketErrorFromErrno(int err)
{
    // Several errno values may share one code, so the mapping cannot be reversed: ECONNRESET and
    // ECONNREFUSED both give kSocketError_Reset.
    switch (err) {
    case EINTR: return kSocketError_Interrupted;
    case EFAULT: return kSocketError_BadAddress;
    case EINVAL: return kSocketError_Invalid;
    case EAGAIN: return kSocketError_WouldBlock;
    case EINPROGRESS:
    case EALREADY: return kSocketError_InProgress;
    case ENOTSOCK:
    case EBADF: return kSocketError_NotSocket;
    case EMSGSIZE: return kSocketError_MessageSize;
    case EOPNOTSUPP: return kSocketError_NotSupported;
    case ENETDOWN: return kSocketError_NetworkDown;
    case ECONNABORTED:
    case ETIMEDOUT: return kSocketError_Aborted;
    case ECONNRESET:
    case ECONNREFUSED: return kSocketError_Reset;
    case ENOTCONN:
    case EDESTADDRREQ: return kSocketError_NotConnected;
    case ESHUTDOWN:
    case EPIPE: return kSocketError_Shutdown;
    default: return kSocketError_Unknown;
    }
}

const char* SocketErrorText(int code)
{
    // kSocketError_None and kSocketError_Unknown have no entry, so both end at the fallback text.
    // The returned strings are literals and must not be freed.
    for (const ErrorText& entry : kErrorTexts)
        if (entry.code == code)
            return entry.text;
    return "Unknown WSA error";
}

int OpenUdpSocket()
{
    if (!Started())
        return kNoSocket;
    const int socket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (socket < 0)
        FailErrno();
    return socket < 0 ? kNoSocket : socket;
}

bool AllowBroadcast(int socket)
{
    const int on = 1;
    return Started() && (setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0 || FailErrno());
}

bool ResolveIPv4(const char* host, uint32_t* address)
{
    if (!Started())
        return false;
    if (!host || !address)
        return Fail(kSocketError_BadAddress);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // getaddrinfo reports through its own return value and its own set of codes, not errno codes,
    // so SocketErrorFromErrno cannot be used on it and every lookup failure becomes
    // kSocketError_Unknown.
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return Fail(kSocketError_Unknown);
    *address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    // The list belongs to this function; the address was copied out above, before it goes.
    freeaddrinfo(found);
    return true;
}

bool ConnectSocket(int socket, uint32_t address, uint16_t port)
{
    if (!Started())
        return false;
    const sockaddr_in peer = MakeAddress(address, port);
    // On a datagram socket connect exchanges no packets. It only records the peer, so success does
    // not show that anyone is listening there.
    return connect(socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0 || FailErrno();
}

int WaitWritable(int socket, int timeoutMs)
{
    if (!Started())
        return -1;
    const int result = WaitFor(socket, POLLOUT, timeoutMs);
    if (result < 0)
        FailErrno();
    return result;
}

int SendDatagram(int socket, const void* data, int size)
{
    if (!Started())
        return -1;
    // MSG_NOSIGNAL turns a broken connection into an error return instead of a SIGPIPE, which
    // would end the process by default.
    ssize_t sent = send(socket, data, static_cast<size_t>(size), MSG_NOSIGNAL);
    // A connected datagram socket reports an earlier datagram's refusal on the next send, which
    // then was not sent: the report is taken and the datagram goes once more.
    if (sent < 0 && errno == ECONNREFUSED)
        sent = send(socket, data, static_cast<size_t>(size), MSG_NOSIGNAL);
    // The retry happens once, so a second refusal in a row is reported as this call's failure.
    if (sent < 0)
        FailErrno();
    return sent < 0 ? -1 : static_cast<int>(sent);
}

int SendBroadcast(int socket, const void* data, int size, uint16_t port)
{
    if (!Started())
        return -1;
    // The socket needs AllowBroadcast first; otherwise the system refuses with EACCES, which has
    // no entry in SocketErrorFromErrno and shows up as kSocketError_Unknown.
    const sockaddr_in peer = MakeAddress(kBroadcastAddress, port);
    const ssize_t sent = sendto(socket, data, static_cast<size_t>(size), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    if (sent < 0)
        FailErrno();
    return sent < 0 ? -1 : static_cast<int>(sent);
}

void ShutdownSocket(int socket)
{
    // No Started() check here or in CloseSocket, so handles can still be given up after the last
    // library reference is gone.
    if (socket != kNoSocket)
        shutdown(socket, SHUT_RDWR);
}

void CloseSocket(int socket)
{
    if (socket != kNoSocket)
        close(socket);
}

LoopbackReceiver::~LoopbackReceiver()
{
    Close();
}

bool LoopbackReceiver::Bind(uint16_t port)
{
    // Binding again replaces the earlier socket, and datagrams still queued on it are lost.
    Close();
    mSocket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (mSocket < 0) {
        mSocket = kNoSocket;
        return false;
    }
    // Room for every datagram a test or benchmark sends before it reads them.
    const int bufferSize = 4 << 20;
    setsockopt(mSocket, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof bufferSize);
    sockaddr_in local = MakeAddress(kLoopbackAddress, port);
    socklen_t length = sizeof local;
    // getsockname overwrites local with the address really bound, so after a request for port 0
    // GetPort gives the port the system picked.
    if (bind(mSocket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        getsockname(mSocket, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        Close();
        return false;
    }
    mPort = ntohs(local.sin_port);
    return true;
}

int LoopbackReceiver::Receive(void* buffer, int capacity, int timeoutMs)
{
    // A negative capacity would turn into a huge size_t in the recv below.
    if (mSocket == kNoSocket || capacity < 0 || WaitFor(mSocket, POLLIN, timeoutMs) <= 0)
        return -1;
    // With MSG_TRUNC the result is the datagram's real length: 100 bytes arriving with capacity 10
    // copy 10 and return 100, so callers must not read past capacity. An empty datagram returns 0,
    // not -1.
    const ssize_t size = recv(mSocket, buffer, static_cast<size_t>(capacity), MSG_TRUNC | MSG_DONTWAIT);
    return size < 0 ? -1 : static_cast<int>(size);
}

int LoopbackReceiver::Drain()
{
    int count = 0;
    uint8_t scrap[1];
    // One byte of scrap is enough, since recv discards the rest of each datagram. Comparing with
    // >= 0 also counts empty datagrams, and MSG_DONTWAIT ends the loop once the queue is empty.
    while (mSocket != kNoSocket && recv(mSocket, scrap, sizeof scrap, MSG_TRUNC | MSG_DONTWAIT) >= 0)
        ++count;
    return count;
}

void LoopbackReceiver::Close()
{
    CloseSocket(mSocket);
    // Forgetting the descriptor makes a repeated Close harmless, including the destructor's; the
    // system may already have given the same number to another file.
    mSocket = kNoSocket;
    mPort = 0;
}
