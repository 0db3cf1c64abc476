#pragma once

#include <cstdint>

#include "objects/NetMessage.h"

class MessageTransport;

// Typed records for one destination, gathered in a reliable and an unreliable buffer and sent as
// one type-0 message per buffer. Used in one pass: Begin, Add..., Flush, ResetCounters.
//
// Record layout (little-endian, no padding): u32 type, u32 length, then length bytes of data
// (the record's header bytes followed by its body bytes).
class MessageBatch {
public:
    static constexpr uint32_t kBatchBufferSize = 64000;
    // A buffer holding more than this after an Add is flushed at once.
    static constexpr uint32_t kBatchFlushSize = 32000;
    static constexpr uint32_t kRecordHeaderSize = 8;

    MessageBatch() = default;
    virtual ~MessageBatch() = default;
    MessageBatch(const MessageBatch&) = delete;
    MessageBatch& operator=(const MessageBatch&) = delete;

    // Stores the four values, empties both buffers, zeroes the sent counters, clears the
    // force-reliable flag.
    void Begin(MessageTransport* transport, int32_t destination, int32_t sender, uint32_t session);
    // Appends one record to the reliable buffer (reliable non-zero or force-reliable set) or the
    // unreliable one; a null header or body adds no bytes for it. A record whose data with its
    // 8-byte header exceeds the buffer size is dropped without a report; one that does not fit
    // behind what the buffer holds flushes first. A buffer holding more than kBatchFlushSize
    // afterwards flushes both buffers.
    void Add(uint32_t type, const void* header, uint32_t headerSize, const void* body,
             uint32_t bodySize, int reliable);
    // Sends each non-empty buffer as one type-0 message, reliable first (always sent reliably),
    // then the unreliable one with the reliable flag given (1 while force-reliable is set), and
    // empties them. Without a transport the buffers are emptied and nothing is sent.
    void Flush(int reliable);
    // Empties both buffers, zeroes both sent counters, clears the force-reliable flag.
    void ResetCounters();

    void SetForceReliable(int force) { mForceReliable = force; }
    int GetForceReliable() const { return mForceReliable; }
    uint32_t GetReliableUsed() const { return mReliableUsed; }
    uint32_t GetUnreliableUsed() const { return mUnreliableUsed; }
    uint32_t GetReliableSent() const { return mReliableSent; }
    uint32_t GetUnreliableSent() const { return mUnreliableSent; }
    MessageTransport* GetTransport() const { return mTransport; }

private:
    void SendBuffer(const uint8_t* buffer, uint32_t& used, uint32_t& sentCounter, int reliable);

    MessageTransport* mTransport = nullptr;
    uint32_t mReliableUsed = 0;
    uint32_t mUnreliableUsed = 0;
    uint32_t mReliableSent = 0;
    uint32_t mUnreliableSent = 0;
    uint8_t mReliable[kBatchBufferSize];
    uint8_t mUnreliable[kBatchBufferSize];
    int32_t mDestination = 0;
    int32_t mSender = 0;
    int32_t mForceReliable = 0;
    uint32_t mSession = 0;
    // Filled anew for each send, so its payload buffer is taken once.
    NetMessage mMessage;
};

// One record of a received batch; data points into the batch message's payload.
struct BatchRecord {
    uint32_t type = 0;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
};

// Walks the records of a type-0 payload in order. Reading stops at the end of the payload, at a
// header cut short, and at a record whose stated length runs past the payload (it and whatever
// follows are dropped).
class BatchReader {
public:
    BatchReader(const uint8_t* data, uint32_t size) : mData(data), mSize(size) {}

    // The next whole record; false when there is none.
    bool Next(BatchRecord& out);

private:
    const uint8_t* mData;
    uint32_t mSize;
    uint32_t mPosition = 0;
};

class NetMessage;
class UIWindow;

// Hands one inbound message to the world's network-message operation; a batch (type 0) goes as
// its records, one call each, in order.
void DeliverNetMessage(UIWindow& world, const NetMessage& message);
