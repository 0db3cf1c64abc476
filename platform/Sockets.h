#pragma once

#include <cstdint>

// UDP sockets over POSIX. Handles are plain ints, kNoSocket for none. Every failing call leaves
// its reason in SocketLastError() as a code of the error table below (SocketErrorText).

constexpr int kNoSocket = -1;

// The socket library's process-wide reference count: the step from 0 to 1 starts the library,
// the step from 1 to 0 ends it; a release at 0 does nothing. While it is not started, every
// socket call fails with kSocketError_NotStarted.
void AcquireSocketLibrary();
void ReleaseSocketLibrary();
int GetSocketLibraryReferences();
bool IsSocketLibraryStarted();

// The error codes that the error texts know; errno values are mapped to the nearest one.
enum SocketError {
    kSocketError_None = 0,
    kSocketError_Interrupted = 10004,
    kSocketError_BadAddress = 10014,
    kSocketError_Invalid = 10022,
    kSocketError_WouldBlock = 10035,
    kSocketError_InProgress = 10036,
    kSocketError_NotSocket = 10038,
    kSocketError_MessageSize = 10040,
    kSocketError_NotSupported = 10045,
    kSocketError_NetworkDown = 10050,
    kSocketError_Aborted = 10053,
    kSocketError_Reset = 10054,
    kSocketError_NotConnected = 10057,
    kSocketError_Shutdown = 10058,
    kSocketError_NotStarted = 10093,
    kSocketError_Unknown = -1,
};

// The code of the last failed socket call (kSocketError_None before any failure).
int SocketLastError();
// The table's code for an errno value; kSocketError_Unknown when none is near.
int SocketErrorFromErrno(int err);
// The text of a code; "Unknown WSA error" for codes the table lacks.
const char* SocketErrorText(int code);

// An IPv4 address in host order (127.0.0.1 is 0x7F000001).
constexpr uint32_t kLoopbackAddress = 0x7F000001u;
constexpr uint32_t kBroadcastAddress = 0xFFFFFFFFu;

// A datagram socket (internet, UDP); kNoSocket on failure.
int OpenUdpSocket();
// Allows sending to the broadcast address.
bool AllowBroadcast(int socket);
// A host name or dotted IPv4 address to its first IPv4 address; false when it does not resolve.
bool ResolveIPv4(const char* host, uint32_t* address);
// Fixes the peer of a datagram socket.
bool ConnectSocket(int socket, uint32_t address, uint16_t port);
// Waits until the socket can be written or the time-out (ms) passes: 1 writable, 0 time-out,
// -1 failure.
int WaitWritable(int socket, int timeoutMs);
// Sends one datagram to the connected peer; the bytes sent, -1 on failure. A refusal that the
// network reported for an earlier datagram does not fail this one.
int SendDatagram(int socket, const void* data, int size);
// Sends one datagram to the broadcast address at the port; the bytes sent, -1 on failure.
int SendBroadcast(int socket, const void* data, int size, uint16_t port);
// Shuts both directions down; then CloseSocket releases the handle.
void ShutdownSocket(int socket);
void CloseSocket(int socket);

// A datagram socket bound to 127.0.0.1 only, for tests and benchmarks that look at what was
// sent. It never takes the library reference of its own.
class LoopbackReceiver {
public:
    LoopbackReceiver() = default;
    ~LoopbackReceiver();
    LoopbackReceiver(const LoopbackReceiver&) = delete;
    LoopbackReceiver& operator=(const LoopbackReceiver&) = delete;

    // Binds 127.0.0.1 at the port (0: any free one); false when the port is taken.
    bool Bind(uint16_t port);
    uint16_t GetPort() const { return mPort; }
    // Waits at most timeoutMs for one datagram and copies at most capacity bytes of it; its whole
    // size, or -1 when none came.
    int Receive(void* buffer, int capacity, int timeoutMs);
    // Drops every datagram waiting; answers how many there were.
    int Drain();
    void Close();

private:
    int mSocket = kNoSocket;
    uint16_t mPort = 0;
};
