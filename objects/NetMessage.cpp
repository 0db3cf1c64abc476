/*
 * Defines the unit of network traffic, a message that owns a growing payload, and the fixed byte
 * layouts of the entity header and the join reply. Set fills the address words and appends the
 * payload, and Append grows the buffer through Reserve. NextMessageSequence supplies the numbers
 * that senders stamp on messages.
 */
#include "objects/NetMessage.h"

#include <cstring>

#include "engine/ByteOrder.h"
#include "game/GameApp.h"

void EntityMessageHeader::Write(uint8_t* out) const
{
    PutU32(out, index);
    PutU32(out + 4, magic);
    PutU16(out + 8, messageId);
    PutU16(out + 10, classId);
}

bool EntityMessageHeader::Read(const uint8_t* data, int size)
{
    if (!data || size < kSize) return false;
    index = GetU32(data);
    magic = GetU32(data + 4);
    messageId = GetU16(data + 8);
    classId = GetU16(data + 10);
    return true;
}

void JoinReply::SetMapName(const char* name)
{
    std::memset(mapName, 0, sizeof(mapName));
    if (name) std::strncpy(mapName, name, kMapNameSize - 1);
}

void JoinReply::Write(uint8_t* out) const
{
    PutI32(out, clientId);
    PutI32(out + 4, active);
    PutI32(out + 8, reserved);
    PutI32(out + 12, entityIndex);
    std::memcpy(out + 16, mapName, kMapNameSize);
    // The name is a public field, so the terminator is forced here even if SetMapName did not fill
    // it.
    out[16 + kMapNameSize - 1] = 0;
    PutU8(out + 48, mapFlag);
    // Bytes 49 to 51 pad the reply to its 52 bytes and are zeroed so that no stale memory is sent.
    std::memset(out + 49, 0, 3);
}

NetMessage::NetMessage(const NetMessage& other)
{
    *this = other;
}

NetMessage& NetMessage::operator=(const NetMessage& other)
{
    // Without this check Empty would drop the payload before it could be copied.
    if (this == &other) return *this;
    Empty();
    Set(other.mSequence, other.mSession, other.mDestination, other.mSender, other.mType,
        other.mData, other.mSize);
    return *this;
}

NetMessage::~NetMessage()
{
    delete[] mData;
}

void NetMessage::Set(uint32_t sequence, uint32_t session, int32_t destination, int32_t sender,
                     uint32_t type, const void* data, uint32_t size)
{
    mSequence = sequence;
    mSession = session;
    mDestination = destination;
    mSender = sender;
    mType = type;
    // Appends to what is there, so a message used again needs Empty first.
    if (data) Append(data, size);
}

void NetMessage::Reserve(uint32_t capacity)
{
    if (capacity <= mCapacity) return;
    uint8_t* grown = new uint8_t[capacity];
    if (mSize) std::memcpy(grown, mData, mSize);
    delete[] mData;
    mData = grown;
    mCapacity = capacity;
}

void NetMessage::Append(const void* data, uint32_t size)
{
    if (!data || size == 0) return;
    // A first append of 100 bytes reserves 228, so a second one of 100 fits without growing. data
    // must not point into this payload, because growing frees the old buffer before the copy.
    if (mCapacity < mSize + size) Reserve(mSize + size + kPayloadGrowBy);
    std::memcpy(mData + mSize, data, size);
    mSize += size;
}

namespace {
// Counts while no application exists (tools and tests).
uint32_t gMessageSequence = 1;
}

uint32_t NextMessageSequence()
{
    if (gGameApp)
        return gGameApp->mMessageSequence++;
    return gMessageSequence++;
}
