/*
 * Packs many small typed records into few network messages and unpacks them again on arrival. Add
 * writes each record into the reliable or the unreliable buffer, and Flush turns each filled
 * buffer into one batch message for the transport. On the other side DeliverNetMessage walks such
 * a payload with BatchReader and passes every whole record to the window as if it had come alone.
 * Records still waiting need a Flush before the next Begin, which discards them.
 */
#include "objects/MessageBatch.h"

#include <cstring>

#include "engine/ByteOrder.h"
#include "objects/MessageTransport.h"
#include "objects/NetMessage.h"
#include "ui/UIWindow.h"

void MessageBatch::Begin(MessageTransport* transport, int32_t destination, int32_t sender,
                         uint32_t session)
{
    mTransport = transport;
    mDestination = destination;
    mSender = sender;
    mSession = session;
    // This also clears the force-reliable flag, so SetForceReliable has to come after Begin.
    ResetCounters();
}

void MessageBatch::Add(uint32_t type, const void* header, uint32_t headerSize, const void* body,
                       uint32_t bodySize, int reliable)
{
    if (mForceReliable) reliable = 1;
    if (!header) headerSize = 0;
    if (!body) bodySize = 0;
    // The sum is taken in 64 bits so that two large sizes cannot wrap round and pass the check
    // below.
    const uint64_t length = uint64_t(headerSize) + bodySize;
    if (length + kRecordHeaderSize > kBatchBufferSize) return;

    uint8_t* buffer = reliable ? mReliable : mUnreliable;
    uint32_t& used = reliable ? mReliableUsed : mUnreliableUsed;
    // used refers to the member that Flush sets to 0, so the record then starts at the front of
    // the buffer. With 30000 bytes held and 40000 to add, 70008 exceeds 64000 and the flush comes
    // first.
    if (used + kRecordHeaderSize + length > kBatchBufferSize) Flush(reliable);

    PutU32(buffer + used, type);
    PutU32(buffer + used + 4, static_cast<uint32_t>(length));
    used += kRecordHeaderSize;
    if (headerSize) std::memcpy(buffer + used, header, headerSize);
    used += headerSize;
    if (bodySize) std::memcpy(buffer + used, body, bodySize);
    used += bodySize;

    if (mReliableUsed > kBatchFlushSize || mUnreliableUsed > kBatchFlushSize) Flush(reliable);
}

void MessageBatch::Flush(int reliable)
{
    if (mForceReliable) reliable = 1;
    SendBuffer(mReliable, mReliableUsed, mReliableSent, 1);
    // The caller's flag applies to this buffer too, so a reliable Add that triggers a flush sends
    // the waiting unreliable records reliably.
    SendBuffer(mUnreliable, mUnreliableUsed, mUnreliableSent, reliable);
}

void MessageBatch::ResetCounters()
{
    mReliableUsed = 0;
    mUnreliableUsed = 0;
    mReliableSent = 0;
    mUnreliableSent = 0;
    mForceReliable = 0;
}

void MessageBatch::SendBuffer(const uint8_t* buffer, uint32_t& used, uint32_t& sentCounter,
                              int reliable)
{
    if (used == 0) return;
    if (mTransport) {
        // Set appends to the payload, so the bytes of the previous send must be dropped first.
        mMessage.Empty();
        mMessage.Set(NextMessageSequence(), mSession, mDestination, mSender, kNetMsg_Batch, buffer,
                     used);
        mTransport->Send(&mMessage, reliable);
    }
    // The counter advances without a transport too, so it counts bytes taken out of the buffer.
    sentCounter += used;
    used = 0;
}

bool BatchReader::Next(BatchRecord& out)
{
    // mPosition never passes mSize, so the unsigned subtraction cannot wrap.
    if (!mData || mSize - mPosition < MessageBatch::kRecordHeaderSize) return false;
    const uint8_t* at = mData + mPosition;
    const uint32_t length = GetU32(at + 4);
    const uint32_t remaining = mSize - mPosition - MessageBatch::kRecordHeaderSize;
    if (length > remaining) {
        // Moving to the end makes every later call return false as well.
        mPosition = mSize;
        return false;
    }
    out.type = GetU32(at);
    out.data = at + MessageBatch::kRecordHeaderSize;
    out.length = length;
    mPosition += MessageBatch::kRecordHeaderSize + length;
    return true;
}

void DeliverNetMessage(UIWindow& world, const NetMessage& message)
{
    if (message.mType != kNetMsg_Batch) {
        world.OnMessage(message.mSession, message.mDestination, message.mSender, message.mType, message.mData,
                        message.mSize);
        return;
    }
    BatchReader reader(message.mData, message.mSize);
    BatchRecord record;
    while (reader.Next(record))
        world.OnMessage(message.mSession, message.mDestination, message.mSender, record.type, record.data,
                        record.length);
}
