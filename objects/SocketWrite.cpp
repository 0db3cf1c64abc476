/*
 * Sends messages as UDP datagrams, either to one connected peer or to the broadcast address.
 * Connect opens the socket, resolves the host and raises the open flag, and until then Transmit,
 * which carries both Send and Broadcast, answers 0. A failure while connecting is kept as text for
 * the caller, whereas a failure while sending ends the program. The datagram buffer is reused from
 * send to send, so calls on one object must not overlap.
 */
#include "objects/SocketWrite.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/ByteOrder.h"
#include "engine/FatalError.h"
#include "game/DebugTrace.h"
#include "objects/NetMessage.h"
#include "platform/Clock.h"
#include "platform/Sockets.h"

SocketWrite::SocketWrite()
{
    AcquireSocketLibrary();
}

SocketWrite::~SocketWrite()
{
    Close();
    ReleaseSocketLibrary();
}

void SocketWrite::Close()
{
    if (mSocket != kNoSocket) {
        ShutdownSocket(mSocket);
        CloseSocket(mSocket);
    }
    mSocket = kNoSocket;
    mOpen = 0;
}

const char* SocketWrite::GetName() const
{
    return mHostName.Text();
}

// Returns 0 so that Connect can fail in a single statement. The reason is cut to 511 characters.
int SocketWrite::Refuse(const char* format, ...)
{
    char reason[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    mFailure = reason;
    Close();
    return 0;
}

int SocketWrite::Connect(const char* host, int portOffset, int attempts)
{
    Close();
    mHostName = host;
    mFailure.clear();
    mSocket = OpenUdpSocket();
    if (mSocket == kNoSocket)
        return Refuse("Cannot open sockets");
    if (!AllowBroadcast(mSocket))
        return Refuse("Error setsockopt on socket %s: '%s'", GetName(), SocketErrorText(SocketLastError()));
    uint32_t address = 0;
    if (!ResolveIPv4(GetName(), &address))
        return Refuse("Cannot open socket %s", GetName());
    mPort = static_cast<uint16_t>(kBasePort + portOffset);
    // The pause follows the last failed attempt too, so ten attempts block the caller for about
    // ten seconds or more.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (ConnectSocket(mSocket, address, mPort)) {
            mOpen = 1;
            return 1;
        }
        GetClock().Sleep(kConnectRetryMs);
    }
    return Refuse("Timeout connecting to %s", GetName());
}

bool SocketWrite::BuildDatagram(const NetMessage& message, std::vector<uint8_t>& out)
{
    // The comparison keeps header and payload strictly below the limit: the largest payload is
    // 63983 bytes, 63999 with the header. That also lets the length fit its 16-bit field.
    if (message.mSize >= uint32_t(kDatagramLimit - kDatagramHeaderSize))
        return false;
    out.resize(kDatagramHeaderSize + message.mSize);
    uint8_t* p = out.data();
    PutU32(p, message.mSequence);
    PutU32(p + 4, message.mSession);
    PutU16(p + 8, static_cast<uint16_t>(message.mDestination));
    PutU16(p + 10, static_cast<uint16_t>(message.mSender));
    PutU16(p + 12, static_cast<uint16_t>(message.mType));
    PutU16(p + 14, static_cast<uint16_t>(message.mSize));
    if (message.mSize)
        std::memcpy(p + kDatagramHeaderSize, message.mData, message.mSize);
    return true;
}

int SocketWrite::Send(const NetMessage* message, int)
{
    return Transmit(message, false, mPort);
}

int SocketWrite::Broadcast(const NetMessage* message, int portOffset)
{
    return Transmit(message, true, static_cast<uint16_t>(kBasePort + portOffset));
}

int SocketWrite::Transmit(const NetMessage* message, bool broadcast, uint16_t port)
{
    if (!mOpen || mSocket == kNoSocket || !message)
        return 0;
    if (!BuildDatagram(*message, mDatagram))
        FatalErrorf("Packet too large for %s", GetName());
    const int size = static_cast<int>(mDatagram.size());

    Clock& clock = GetClock();
    const uint32_t waitStart = clock.GetTime();
    WaitWritable(mSocket, kWritableWaitMs);
    const uint32_t waited = clock.GetTime() - waitStart;
    if (waited > kSlowWaitMs)
        DebugTrace(broadcast ? "Waited %u ms to send in SocketWrite::Broadcast"
                             : "Waited %u ms to send in SocketWrite::Send", waited);

    // The size includes the header, so a payload of 4985 bytes makes 5001 and counts as large.
    // Such a send blocks for some four seconds, two on each side.
    const bool large = !broadcast && size > kLargeDatagram;
    if (large)
        clock.Sleep(kLargeDatagramPauseMs);
    const int sent = broadcast ? SendBroadcast(mSocket, mDatagram.data(), size, port)
                               : ::SendDatagram(mSocket, mDatagram.data(), size);
    // A partly sent datagram is treated like an error, and ReportSocketError does not return.
    if (sent < size)
        ReportSocketError("sending");
    if (large)
        clock.Sleep(kLargeDatagramPauseMs);
    return 1;
}

int SocketWrite::Read(UIWindow*)
{
    // No value is returned after this, which relies on FatalErrorf not coming back.
    FatalErrorf("Cannot read from socket %s", GetName());
}

void SocketWrite::ReportSocketError(const char* operation) const
{
    FatalErrorf("Error %s on socket %s: '%s'", operation, GetName(), SocketErrorText(SocketLastError()));
}
