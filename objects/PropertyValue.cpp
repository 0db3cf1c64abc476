/*
 * Tracks changes of entity members and moves them between server and client as records of index,
 * type id and value. Register ties a member to the entity record under construction; later stores
 * go through SetChanged into that owner's queue for its side. PropertyList then writes the records
 * a peer still lacks and applies received ones. The index is the position in the list, so both
 * sides must register the same members in the same order.
 */
#include "objects/PropertyValue.h"

#include <cstring>

#include "engine/ByteOrder.h"
#include "engine/Stream.h"
#include "game/tables/ParamList.h"
#include "objects/ClientSlot.h"
#include "objects/EntityRecord.h"

namespace {

// The mode that a record's side writes to its peers: mode 2 on the server, mode 3 on the client.
int ReplicatedMode(const EntityRecord& record)
{
    // Side 1 is the server; every other value counts as client.
    return record.mSide == 1 ? kPropertyMode_ServerToClient : kPropertyMode_ClientToServer;
}

}  // namespace

// All change bits start set, so a new member counts as changed for each peer until it has been
// written to that peer.
PropertyValue::PropertyValue()
    : mOwner(nullptr), mIndex(kPropertyIndex_None), mFlags(kPropertyFlag_ChangeBits)
{
}

PropertyValue::~PropertyValue() = default;

int PropertyValue::Load(Stream*) { return 1; }

int PropertyValue::Save(Stream*) { return 1; }

// Types with a wire value call this first and append the value at the returned offset.
int PropertyValue::NetWrite(uint8_t* buffer)
{
    PutU16(buffer, mIndex);
    PutU8(buffer + 2, static_cast<uint8_t>(GetTypeId()));
    return kPropertyRecordHeaderSize;
}

void PropertyValue::MarkDirtyIfChanged()
{
    // CheckChanged moves the shadow on, so the change is seen once and must be noted in the bits
    // here. This does not queue the member.
    if (CheckChanged()) SetAllChangeBits();
}

void PropertyValue::FrameUpdate(float, int) {}

int PropertyValue::NeedsFrameUpdate() { return 0; }

void PropertyValue::Register(int mode, int reliable)
{
    EntityRecord* record = EntityRecord::GetUnderConstruction();
    if (record && mode != kPropertyMode_Unregistered) {
        mIndex = static_cast<uint16_t>(record->mPropertyList.Add(this));
        // A local member is listed and takes up an index, but without an owner QueueForOwner
        // leaves it alone.
        mOwner = mode > kPropertyMode_Local ? record : nullptr;
    } else {
        mOwner = nullptr;
    }
    // Clears the old mode and reliable bit before setting the new ones. A fresh member with mode 2
    // and reliable 1 goes from 0x0FFF to 0x6FFF.
    mFlags = static_cast<uint16_t>((mFlags & ~(kPropertyFlag_ModeMask | kPropertyFlag_Reliable)) |
                                   ((mode & 3) << kPropertyFlag_ModeShift) |
                                   (reliable ? kPropertyFlag_Reliable : 0));
}

void PropertyValue::SetChanged()
{
    // The queued bit keeps a member stored several times in a tick from being listed more than
    // once.
    if (IsQueued()) return;
    QueueForOwner();
}

void PropertyValue::QueueForOwner()
{
    // A store on the receiving side ends here: a mode 2 member changed on the client is not
    // queued.
    if (!mOwner || GetMode() != ReplicatedMode(*mOwner)) return;
    mFlags |= kPropertyFlag_Queued;
    if (mOwner->mSide == 1)
        mOwner->QueueServerChange(this);
    else
        mOwner->QueueClientChange(this);
}

int PropertyValue::SaveWord(Stream* stream, uint32_t value, int size)
{
    // The low bytes come first, so writing only the first size bytes keeps the low part: 0x1234
    // with size 2 gives 34 12. The size must not exceed 4.
    uint8_t bytes[4];
    PutU32(bytes, value);
    return static_cast<int>(stream->Write(bytes, static_cast<uint32_t>(size)));
}

int PropertyValue::LoadWord(Stream* stream, uint32_t& value, int size)
{
    // Zeroed so that a word of 1 or 2 bytes leaves the upper bytes 0.
    uint8_t bytes[4] = {};
    const int n = static_cast<int>(stream->Read(bytes, static_cast<uint32_t>(size)));
    if (n == size) value = GetU32(bytes);
    return n;
}

int PropertyValue::SaveFloats(Stream* stream, const float* values, int count)
{
    uint8_t bytes[4 * kMaxSavedFloats];
    if (count < 0 || count > kMaxSavedFloats) return 0;
    for (int i = 0; i < count; ++i) PutF32(bytes + 4 * i, values[i]);
    return static_cast<int>(stream->Write(bytes, static_cast<uint32_t>(4 * count)));
}

int PropertyValue::LoadFloats(Stream* stream, float* values, int count)
{
    uint8_t bytes[4 * kMaxSavedFloats];
    if (count < 0 || count > kMaxSavedFloats) return 0;
    const int n = static_cast<int>(stream->Read(bytes, static_cast<uint32_t>(4 * count)));
    // All or nothing: after a short read the caller's floats keep their old values.
    if (n == 4 * count)
        for (int i = 0; i < count; ++i) values[i] = GetF32(bytes + 4 * i);
    return n;
}

int PropertyList::Add(PropertyValue* member)
{
    return mItems.Add(member);
}

int PropertyList::WriteDirty(int peer, uint8_t* buffer, int capacity, int mode, int reliable)
{
    constexpr int kMarkerSize = 2;
    int used = 0;
    for (int i = 0; i < Count(); ++i) {
        PropertyValue* member = Get(i);
        if (!member->IsChangedFor(peer) || member->GetMode() != mode ||
            member->IsReliable() != (reliable ? 1 : 0))
            continue;
        // Room for the end marker is kept at every step. With 7 bytes used and a capacity of 16,
        // another 7-byte int record just fits: 7 + 7 + 2 = 16. A member that is too long is passed
        // over, and a shorter one after it may still go.
        if (used + member->NetSize() + kMarkerSize > capacity) continue;
        used += member->NetWrite(buffer + used);
        member->ClearChangedFor(peer);
    }
    if (used == 0) return 0;
    PutU16(buffer + used, kPropertyList_EndMarker);
    return used + kMarkerSize;
}

namespace {

// What starts at position of a received list.
enum class ListItem { kRecord, kEnd, kCut };

// Reads the header of the next record; kEnd at the end marker (position then passes it), kCut
// when too few bytes are left for a header.
ListItem ReadRecordHeader(const uint8_t* data, int length, int& position, uint16_t& index,
                          uint8_t& type)
{
    // For a record, position stays at the header and the caller steps over it; type is set in that
    // case only.
    if (length - position < 2) return ListItem::kCut;
    index = GetU16(data + position);
    if (index == kPropertyList_EndMarker) {
        position += 2;
        return ListItem::kEnd;
    }
    if (length - position < kPropertyRecordHeaderSize) return ListItem::kCut;
    type = GetU8(data + position + 2);
    return ListItem::kRecord;
}

}  // namespace

int PropertyList::ReadAll(const uint8_t* data, int length)
{
    int position = 0;
    uint16_t index;
    uint8_t type;
    while (position < length &&
           ReadRecordHeader(data, length, position, index, type) == ListItem::kRecord) {
        // Records carry no length, so after a mismatch the start of the next record could not be
        // found.
        if (index >= Count() || type != Get(index)->GetTypeId())
            ParamError("Client/server variable types out of sync.");
        position += kPropertyRecordHeaderSize;
        position += Get(index)->NetRead(data + position, length - position);
    }
    return position;
}

int PropertyList::ReadFromClient(const uint8_t* data, int length, const ClientSlot* sender,
                                 int entityIndex)
{
    if (!sender || !sender->Controls(entityIndex)) return 0;
    int position = 0;
    uint16_t index;
    uint8_t type;
    while (position < length &&
           ReadRecordHeader(data, length, position, index, type) == ListItem::kRecord) {
        // The index comes from the client and must be checked before Get uses it. Bad client input
        // only ends the list, where ReadAll treats it as fatal.
        if (index >= Count()) break;
        PropertyValue* member = Get(index);
        if (type != member->GetTypeId() || member->GetMode() != kPropertyMode_ClientToServer)
            break;
        position += kPropertyRecordHeaderSize;
        position += member->NetRead(data + position, length - position);
    }
    return position;
}

void PropertyList::SetAllDirty(int peer)
{
    for (int i = 0; i < Count(); ++i) {
        PropertyValue* member = Get(i);
        // Change bits alone do not put a member in the owner's queue. QueueForOwner does not test
        // the queued bit, so it is tested here to avoid a second entry.
        if (!member->IsQueued()) member->QueueForOwner();
        member->SetChangedFor(peer);
    }
}

void PropertyList::MarkDirtyIfChanged()
{
    for (int i = 0; i < Count(); ++i) Get(i)->MarkDirtyIfChanged();
}

void PropertyList::ClearQueued()
{
    // The change bits stay as they are; this only lets the next store queue a member again.
    for (int i = 0; i < Count(); ++i) Get(i)->ClearQueued();
}
