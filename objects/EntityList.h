#pragma once

#include <cstdint>

class EntityRecord;
class RenderObject;

// A fixed table of entity record slots of one world. An owning list releases its records when it
// is destroyed, when a slot is overwritten and when a slot is removed; the other lists only point.
// The count is one past the highest slot used and does not shrink when slots empty.
class EntityList {
public:
    static constexpr int kMaxEntities = 4096;

    explicit EntityList(int owns);
    ~EntityList();
    EntityList(const EntityList&) = delete;
    EntityList& operator=(const EntityList&) = delete;

    // Stores the record in the first empty slot below the count, else in slot count; returns the
    // slot. A full list is the fatal error "Entity list is full".
    int Add(EntityRecord* record);
    // Stores the record at `index` (releasing the one there when owning); the count grows to
    // index + 1. Indices outside 0 to kMaxEntities - 1 store nothing.
    void SetAt(int index, EntityRecord* record);
    // Empties the slot below the count, releasing its record when owning.
    void RemoveAt(int index);
    // Empties the first slot that holds the record, without releasing it.
    void Remove(const EntityRecord* record);
    // The first slot that holds the record, -1 when none.
    int Find(const EntityRecord* record) const;
    // The record of the slot, null for an empty slot or an index outside 0 to count - 1.
    EntityRecord* GetAt(int index) const
    {
        return index >= 0 && index < mCount ? mRecords[index] : nullptr;
    }
    int GetCount() const { return mCount; }
    int OwnsRecords() const { return mOwns; }
    // Changes whenever a slot changes; no two lists share one. Caches of the slots compare it.
    uint32_t GetStamp() const { return mStamp; }
    // Empties every slot (releasing when owning) and sets the count to 0.
    void Empty();

    // Passes over every record in slot order.
    void PostSpawnAll();
    // Think of every record, the collision pass of the actors that moved, BeginFrame of every
    // record. This pass and EndFrameAll skip records whose removal has outlived its tick.
    void ThinkAll(float dt);
    void EndFrameAll();
    void MarkChangedAll();
    void ResendAll(int client);
    void SetAllDirty(int client);
    // For every record not removed: clears the queued bit of its changed members and empties its
    // changed list.
    void ClearChanged();
    void WriteUpdates(int client, int full);
    void ClientFrameAll(float dt);
    void SendClientChanges();
    // Asks each record for at most the capacity left; returns the total appended to `out`.
    int GatherRenderObjects(RenderObject** out, int capacity);

private:
    template <class Fn>
    void ForEach(Fn fn);
    template <class Fn>
    void ForEachRunning(Fn fn);

    EntityRecord* mRecords[kMaxEntities];
    int32_t mCount;
    int32_t mOwns;
    uint32_t mStamp;
};
