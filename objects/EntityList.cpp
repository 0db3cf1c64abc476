/*
 * Keeps entity records in fixed slots and runs the steps of a frame over them. A record keeps its
 * index while others leave, so holes form; passes skip them and Add refills them. A changed slot
 * gives the list a fresh stamp from one counter that the lists share. ThinkAll and EndFrameAll
 * leave out records whose removal tick is over, but WriteUpdates still visits them, so their
 * removal can be sent.
 */
#include "objects/EntityList.h"

#include "engine/FatalError.h"
#include "objects/CollisionPass.h"
#include "objects/EntityRecord.h"

namespace {

uint32_t gLastListStamp = 0;

}  // namespace

EntityList::EntityList(int owns) : mRecords{}, mCount(0), mOwns(owns), mStamp(++gLastListStamp)
{
}

EntityList::~EntityList()
{
    Empty();
}

int EntityList::Add(EntityRecord* record)
{
    // Holes are filled first: with slots 0 to 2 used and slot 1 emptied, Add returns 1 and the
    // count stays 3.
    for (int i = 0; i < mCount; ++i) {
        if (!mRecords[i]) {
            mRecords[i] = record;
            mStamp = ++gLastListStamp;
            return i;
        }
    }
    if (mCount >= kMaxEntities)
        FatalErrorf("Entity list is full");
    mRecords[mCount] = record;
    mStamp = ++gLastListStamp;
    return mCount++;
}

void EntityList::SetAt(int index, EntityRecord* record)
{
    if (index < 0 || index >= kMaxEntities)
        return;
    // Storing the record that is already there must not drop its reference.
    if (mOwns && mRecords[index] && mRecords[index] != record)
        mRecords[index]->Release();
    mRecords[index] = record;
    mStamp = ++gLastListStamp;
    if (index >= mCount)
        mCount = index + 1;
}

void EntityList::RemoveAt(int index)
{
    if (index < 0 || index >= mCount || !mRecords[index])
        return;
    EntityRecord* record = mRecords[index];
    // The slot is cleared before Release, which may destroy the record, so code run by that
    // destruction no longer finds it here.
    mRecords[index] = nullptr;
    mStamp = ++gLastListStamp;
    if (mOwns)
        record->Release();
}

void EntityList::Remove(const EntityRecord* record)
{
    const int index = Find(record);
    if (index >= 0) {
        mRecords[index] = nullptr;
        mStamp = ++gLastListStamp;
    }
}

int EntityList::Find(const EntityRecord* record) const
{
    if (!record)
        return -1;
    for (int i = 0; i < mCount; ++i)
        if (mRecords[i] == record)
            return i;
    return -1;
}

void EntityList::Empty()
{
    for (int i = 0; i < mCount; ++i)
        RemoveAt(i);
    // Only after the loop: RemoveAt refuses indices at or above the count.
    mCount = 0;
    mStamp = ++gLastListStamp;
}

// Nothing here touches the record after `fn` returns, so a callback may destroy it. A record added
// to a hole behind the current slot waits for the next pass.
template <class Fn>
void EntityList::ForEach(Fn fn)
{
    // The count is read on every step: records added during a pass are visited too.
    for (int i = 0; i < mCount; ++i)
        if (EntityRecord* record = mRecords[i])
            fn(*record);
}

template <class Fn>
void EntityList::ForEachRunning(Fn fn)
{
    ForEach([&fn](EntityRecord& r) {
        if (r.mRemoved != EntityRecord::kRemoved_Ended)
            fn(r);
    });
}

void EntityList::PostSpawnAll()
{
    ForEach([](EntityRecord& r) { r.PostSpawn(); });
}

void EntityList::ThinkAll(float dt)
{
    ForEachRunning([dt](EntityRecord& r) { r.Think(dt); });
    CollisionPass();
    ForEachRunning([](EntityRecord& r) { r.BeginFrame(); });
}

void EntityList::EndFrameAll()
{
    ForEachRunning([](EntityRecord& r) { r.EndFrame(); });
}

void EntityList::MarkChangedAll()
{
    ForEach([](EntityRecord& r) { r.MarkChanged(); });
}

void EntityList::ResendAll(int client)
{
    ForEach([client](EntityRecord& r) { r.ResendAll(client); });
}

void EntityList::SetAllDirty(int client)
{
    ForEach([client](EntityRecord& r) { r.mPropertyList.SetAllDirty(client); });
}

void EntityList::ClearChanged()
{
    ForEach([](EntityRecord& r) {
        if (r.mRemoved)
            return;
        // ClearQueued reaches the members through the list, so it must come before Clear.
        r.mChangedList.ClearQueued();
        r.mChangedList.Clear();
    });
}

void EntityList::WriteUpdates(int client, int full)
{
    ForEach([client, full](EntityRecord& r) { r.WriteUpdate(client, full); });
}

void EntityList::ClientFrameAll(float dt)
{
    ForEach([dt](EntityRecord& r) { r.ClientFrame(dt); });
}

void EntityList::SendClientChanges()
{
    ForEach([](EntityRecord& r) { r.SendClientChanges(); });
}

int EntityList::GatherRenderObjects(RenderObject** out, int capacity)
{
    int total = 0;
    ForEach([&](EntityRecord& r) {
        // With capacity 10 and 6 objects so far, the next record is offered 4 places; once the
        // array is full, no further record is asked.
        if (total < capacity)
            total += r.GetRenderObjects(out + total, capacity - total);
    });
    return total;
}
