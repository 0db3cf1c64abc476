#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/String.h"
#include "objects/MessageTransport.h"

// The UDP transport: carries messages to a client on another machine, one datagram per message.
// It only sends. Datagram: u32 sequence, u32 session, u16 destination, u16 sender, u16 type,
// u16 payload length (little-endian), then the payload.
class SocketWrite : public MessageTransport {
public:
    // A peer's port is this plus its port offset.
    static constexpr int kBasePort = 16638;
    static constexpr int kDatagramHeaderSize = 16;
    // Header and payload together stay below this.
    static constexpr int kDatagramLimit = 64000;
    static constexpr int kConnectAttempts = 10;
    static constexpr uint32_t kConnectRetryMs = 1000;
    static constexpr int kWritableWaitMs = 5000;
    // A writability wait longer than this is traced.
    static constexpr uint32_t kSlowWaitMs = 100;
    // Datagrams larger than this are sent between two pauses.
    static constexpr int kLargeDatagram = 5000;
    static constexpr uint32_t kLargeDatagramPauseMs = 2000;

    // Closed, no host; takes a socket library reference.
    SocketWrite();
    // Closes and releases the library reference.
    ~SocketWrite() override;

    // Shuts the socket down and closes it.
    void Close() override;
    // Answers 0 when not open; a message too large or a failed send ends the program.
    int Send(const NetMessage* message, int reliable) override;
    // Nothing is ever received: ends the program.
    int Read(UIWindow* receiver) override;
    // As Send, to the broadcast address at kBasePort + portOffset, without the pauses.
    int Broadcast(const NetMessage* message, int portOffset) override;
    // The host text given to Connect; "" when none.
    const char* GetName() const override;

    // Opens a broadcast-capable socket connected to the host (name or dotted address) at
    // kBasePort + portOffset, trying up to `attempts` times, kConnectRetryMs apart. Answers 1
    // when open; 0 on failure, which leaves the transport closed and the reason in GetFailure().
    int Connect(const char* host, int portOffset, int attempts = kConnectAttempts);
    // Why the last Connect failed; "" after a success.
    const char* GetFailure() const { return mFailure.c_str(); }
    uint16_t GetPort() const { return mPort; }

    // The datagram of a message: false when it would reach kDatagramLimit.
    static bool BuildDatagram(const NetMessage& message, std::vector<uint8_t>& out);

private:
    int Transmit(const NetMessage* message, bool broadcast, uint16_t port);
    // Keeps the reason, closes, answers 0.
    int Refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));
    [[noreturn]] void ReportSocketError(const char* operation) const;

    int mSocket = -1;
    String mHostName;
    uint16_t mPort = 0;
    std::string mFailure;
    std::vector<uint8_t> mDatagram;
};
