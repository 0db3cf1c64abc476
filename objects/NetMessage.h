#pragma once

#include <cstdint>

// Peer ids: client slots 0 to 7, the server 10; -1 is no client (a refused join).
constexpr int kPeer_FirstClient = 0;
constexpr int kMaxClientSlots = 8;
constexpr int kPeer_Server = 10;
constexpr int kPeer_None = -1;

// Message types of the protocol; batch records carry the same types.
enum NetMessageType {
    kNetMsg_Batch = 0,
    kNetMsg_FrameMarker = 1,
    kNetMsg_InitialUpdate = 2,
    kNetMsg_StartRequest = 3,
    kNetMsg_Started = 4,
    kNetMsg_FrameEnd = 5,
    kNetMsg_EntityCommand = 6,
    kNetMsg_Entity = 7,
    kNetMsg_Ping = 8,
    kNetMsg_PingReply = 9,
    kNetMsg_JoinRequest = 10,
    kNetMsg_JoinReply = 11,
    kNetMsg_Ignored = 12,
};

// The header in front of every entity message's body (message ids: GameEntity.h).
struct EntityMessageHeader {
    uint32_t index = 0;
    uint32_t magic = 0;
    uint16_t messageId = 0;
    uint16_t classId = 0;

    static constexpr int kSize = 12;

    void Write(uint8_t* out) const;
    // False (header untouched) when size is below kSize: such a message is dropped.
    bool Read(const uint8_t* data, int size);
};

// The join request is exactly this long: player name in bytes 0-29, the requester's address
// text in bytes 30-49, each zero-terminated.
constexpr int kJoinRequestSize = 50;
constexpr int kJoinRequestNameSize = 30;
constexpr int kJoinRequestAddressOffset = 30;

// The join reply's payload.
struct JoinReply {
    int32_t clientId = kPeer_None;
    int32_t active = 0;
    int32_t reserved = 0;
    int32_t entityIndex = -1;
    char mapName[32] = {};
    uint8_t mapFlag = 0;

    static constexpr int kSize = 52;
    static constexpr int kMapNameSize = 32;

    // Copies at most 31 characters; null gives the empty name.
    void SetMapName(const char* name);
    void Write(uint8_t* out) const;
};

// One message between client and server. The message owns its payload.
class NetMessage {
public:
    static constexpr uint32_t kPayloadGrowBy = 128;

    NetMessage() = default;
    NetMessage(const NetMessage& other);
    NetMessage& operator=(const NetMessage& other);
    ~NetMessage();

    // Fills the five words and appends size bytes of data (none when data is null).
    void Set(uint32_t sequence, uint32_t session, int32_t destination, int32_t sender,
             uint32_t type, const void* data, uint32_t size);
    // Grows the payload buffer to capacity, keeping its bytes; never shrinks it.
    void Reserve(uint32_t capacity);
    // Appends size bytes; a full buffer grows to size + n + the growth step.
    void Append(const void* data, uint32_t size);
    // Drops the payload's bytes; the buffer stays for the next payload.
    void Empty() { mSize = 0; }

    int32_t mDestination = 0;
    int32_t mSender = 0;
    uint32_t mType = 0;
    uint32_t mSequence = 0;
    uint32_t mSession = 0;
    uint8_t* mData = nullptr;
    uint32_t mSize = 0;
    uint32_t mCapacity = 0;
};

// The next value of the application's message counter (starts at 1), which then advances by one.
// Every message built for sending takes one.
uint32_t NextMessageSequence();
