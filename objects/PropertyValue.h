#pragma once

#include <cstdint>

#include "engine/PtrArray.h"

class EntityRecord;
class Stream;
struct ClientSlot;

// Type ids of the member classes (GetTypeId); 4 and 5 are not used.
enum PropertyType {
    kPropertyType_Byte = 0,
    kPropertyType_Short = 1,
    kPropertyType_Int = 2,
    kPropertyType_Float = 3,
    kPropertyType_Vector = 6,
    kPropertyType_Solid = 7,
    kPropertyType_Timer = 8,
    kPropertyType_Skin = 9,
    kPropertyType_Anim = 10,
    kPropertyType_StringPair = 11,
    kPropertyType_Matrix = 12,
    kPropertyType_Light = 13,
    kPropertyType_Sprite = 14,
    kPropertyType_Lines3D = 15,
    kPropertyType_EntityHandle = 16,
    kPropertyType_Notify = 17,
    kPropertyType_Decal = 18,
    kPropertyType_Sound = 19,
    kPropertyType_BBox = 20,
};

// Replication modes (flag bits 12-13).
enum PropertyMode {
    kPropertyMode_Unregistered = 0,
    kPropertyMode_Local = 1,
    kPropertyMode_ServerToClient = 2,
    kPropertyMode_ClientToServer = 3,
};

// The flag word: one change bit per peer (peers 0 to 7 are client slots, 10 the server), the mode,
// the reliable bit and the queued bit.
constexpr uint16_t kPropertyFlag_ChangeBits = 0x0FFF;
constexpr uint16_t kPropertyFlag_ModeMask = 0x3000;
constexpr int kPropertyFlag_ModeShift = 12;
constexpr uint16_t kPropertyFlag_Reliable = 0x4000;
constexpr uint16_t kPropertyFlag_Queued = 0x8000;

constexpr uint16_t kPropertyIndex_None = 0xFFFF;
// Ends a property record list on the wire.
constexpr uint16_t kPropertyList_EndMarker = 0xFFFF;
// Index and type id in front of every record's value.
constexpr int kPropertyRecordHeaderSize = 3;
// A change in a float component below this is not reported.
constexpr float kPropertyChangeThreshold = 0.001f;

// Base of the typed members of entities. A member registered with mode 2 or 3 while an entity
// record is under construction belongs to that record; a store through its setter calls
// SetChanged, and the owner's world replicates the change at the end of the tick.
class PropertyValue {
public:
    PropertyValue();
    virtual ~PropertyValue();
    PropertyValue(const PropertyValue&) = delete;
    PropertyValue& operator=(const PropertyValue&) = delete;

    // Saved form; 1 when every transfer moved all its bytes. Base: transfers nothing, answers 1.
    virtual int Load(Stream* stream);
    virtual int Save(Stream* stream);
    // Writes the member's record (header, then value) at buffer, which holds at least NetSize()
    // bytes; answers the bytes written. Base: the 3-byte header. Types without a wire value: 0.
    virtual int NetWrite(uint8_t* buffer);
    // Reads the value that follows a record header from length bytes; answers the bytes used,
    // 0 (storing nothing) when length is shorter than the value.
    virtual int NetRead(const uint8_t* data, int length) = 0;
    virtual int GetTypeId() const = 0;
    // CheckChanged, and on a change all twelve change bits.
    virtual void MarkDirtyIfChanged();
    // Per-frame work; onServer is 1 on the server, 0 on the client. Base: nothing.
    virtual void FrameUpdate(float elapsed, int onServer);
    // Parses the text form and stores it; non-zero when accepted.
    virtual int FromString(const char* text) = 0;
    // Writes the text form, zero-terminated, into buffer of size bytes (size >= 1).
    virtual void ToString(char* buffer, int size) = 0;
    virtual int NeedsFrameUpdate();
    // 1 when the value differs from the last reported one; the shadow then takes the value.
    virtual int CheckChanged() = 0;
    // The bytes NetWrite writes now: header and value, 0 for types without a wire value.
    virtual int NetSize() const = 0;

    // Takes the member into the property list of the record under construction (mode 1 to 3),
    // owned by it for modes 2 and 3, and stores mode and reliable flag. Change and queued bits
    // stay as they are.
    void Register(int mode, int reliable);
    // Queues the member in its owner's changed list when the owner's side replicates this mode
    // (server record and mode 2, client record and mode 3); once per tick. Requires an owner.
    void SetChanged();

    EntityRecord* GetOwner() const { return mOwner; }
    uint16_t GetIndex() const { return mIndex; }
    uint16_t GetFlags() const { return mFlags; }
    int GetMode() const { return (mFlags & kPropertyFlag_ModeMask) >> kPropertyFlag_ModeShift; }
    int IsReliable() const { return (mFlags & kPropertyFlag_Reliable) ? 1 : 0; }
    int IsQueued() const { return (mFlags & kPropertyFlag_Queued) ? 1 : 0; }
    int IsChangedFor(int peer) const { return (mFlags & PeerBit(peer)) ? 1 : 0; }
    void SetChangedFor(int peer) { mFlags |= PeerBit(peer); }
    void ClearChangedFor(int peer) { mFlags &= static_cast<uint16_t>(~PeerBit(peer)); }
    void SetAllChangeBits() { mFlags |= kPropertyFlag_ChangeBits; }
    void ClearQueued() { mFlags &= static_cast<uint16_t>(~kPropertyFlag_Queued); }
    // Queues the member for its owner's side when the mode fits; no test of the queued bit.
    void QueueForOwner();

    // Saved forms of the member types, little-endian: a word of 1, 2 or 4 bytes, or up to
    // kMaxSavedFloats floats. Each answers the bytes its one transfer moved.
    static constexpr int kMaxSavedFloats = 16;
    static int SaveWord(Stream* stream, uint32_t value, int size);
    static int LoadWord(Stream* stream, uint32_t& value, int size);
    static int SaveFloats(Stream* stream, const float* values, int count);
    static int LoadFloats(Stream* stream, float* values, int count);

    static uint16_t PeerBit(int peer)
    {
        return (peer >= 0 && peer < 12) ? static_cast<uint16_t>(1u << peer) : 0;
    }

protected:
    EntityRecord* mOwner;
    uint16_t mIndex;
    uint16_t mFlags;
};

// A record's non-owning list of members: all members (the position is the wire index), the
// changed members of this tick, or the frame-updated ones. Clearing keeps the storage, so the
// per-tick lists stop allocating once they have grown.
class PropertyList {
public:
    PropertyList() : mItems(8) {}

    // Appends and answers the new member's position.
    int Add(PropertyValue* member);
    int Count() const { return mItems.GetCount(); }
    PropertyValue* Get(int index) const { return mItems.Get(index); }
    void Clear() { mItems.Clear(0); }

    // Writes, in list order, the record of every member whose change bit for peer is set and
    // whose mode and reliable bit match, clearing that bit, then the end marker. Answers the bytes
    // written, 0 (nothing written) when no member qualified. At most capacity bytes are written:
    // a member whose record does not fit with the end marker keeps its bit for the next write.
    int WriteDirty(int peer, uint8_t* buffer, int capacity, int mode, int reliable);
    // Applies a record list from the server. Answers the bytes consumed. A record whose index or
    // type id does not match this list is the fatal "Client/server variable types out of sync.";
    // a list cut short ends where its last whole record ends.
    int ReadAll(const uint8_t* data, int length);
    // Applies a record list that client slot sender sent for the entity at slot entityIndex.
    // Only a slot that controls that entity (its character) may write, and only mode-3 members;
    // the first record with a bad index, a wrong type id or a member the client may not write
    // ends the list, and the records before it stay applied. Answers the bytes consumed.
    int ReadFromClient(const uint8_t* data, int length, const ClientSlot* sender,
                       int entityIndex);
    // Queues every owned, unqueued member of the owner side's mode and sets every member's
    // change bit for peer.
    void SetAllDirty(int peer);
    void MarkDirtyIfChanged();
    void ClearQueued();

private:
    PtrArrayOf<PropertyValue> mItems;  // never owns its members
};
