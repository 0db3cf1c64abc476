#pragma once

#include <cstdint>

#include "engine/PtrArray.h"
#include "objects/EntityHandle.h"
#include "objects/PropertyValue.h"
#include "objects/ScalarProperty.h"

class GameEntity;

// A notice: target is told, at the due time, that something about subject has come due. It is
// delivered to the target as entity message 65002 carrying the notice object itself. Never
// replicated, no text form, never a change.
class NotifyProperty : public PropertyValue {
public:
    // A due time of exactly this marks a free queue entry.
    static constexpr float kFreeEntry = -1.0f;

    explicit NotifyProperty(int mode = 0, int reliable = 0);
    // Target and subject from the entities' records, code 0, due time 0, and the next serial of
    // the global notice counter.
    NotifyProperty(const GameEntity* target, const GameEntity* subject);

    // Copies target, subject, code, serial and due time; null clears them all.
    void Assign(const NotifyProperty* other);

    int NetWrite(uint8_t* buffer) override;
    int NetRead(const uint8_t* data, int length) override;
    int GetTypeId() const override { return kPropertyType_Notify; }
    int FromString(const char* text) override;
    void ToString(char* buffer, int size) override;
    int CheckChanged() override;
    int NetSize() const override { return 0; }

    EntityHandle mTarget;
    EntityHandle mSubject;
    uint32_t mCode = 0;
    uint32_t mSerial = 0;
    float mDueTime = 0.0f;
};

// The next value of the global notice counter (starts at 1), which then advances by one. Shared
// with the one other user of serial numbers in the world entities.
uint32_t NextNoticeSerial();

// The server's queue of delayed notices. Entries are reused, never removed; the queue grows by
// one entry whenever every entry is busy.
class NotifyQueue {
public:
    static constexpr int kInitialEntries = 10;
    static constexpr int kGrowBy = 10;

    // kInitialEntries free entries, none in use.
    NotifyQueue();
    ~NotifyQueue() = default;
    NotifyQueue(const NotifyQueue&) = delete;
    NotifyQueue& operator=(const NotifyQueue&) = delete;

    // The game time at the start of the current tick; the server sets it before its tick's
    // Update and every Schedule of that tick measures delays from it.
    void BeginTick(float gameTime) { mTickTime = gameTime; }
    // Queues a copy of notice with code, due delay seconds after the current tick's start, in
    // the first free entry. A notice whose target magic is 0 is not queued.
    void Schedule(const NotifyProperty* notice, int code, float delay);
    // Delivers every due entry, in entry order, to its target's HandleMessage(65002) when the
    // target still resolves on the server, and frees it. A delay of 0 is due on the next tick.
    // Notices the handlers schedule meanwhile stay within the highest used entry.
    void Update();

    int GetEntryCount() const { return mEntries.GetCount(); }
    const NotifyProperty* GetEntry(int index) const { return mEntries.Get(index); }
    int GetHighestUsed() const { return mHighestUsed.Get(); }

private:
    void Fill(NotifyProperty* entry, const NotifyProperty* notice, int code, float delay) const;

    PtrArrayOf<NotifyProperty> mEntries;
    IntProperty mHighestUsed;  // unregistered; an upper bound of the entries in use, -1 none
    float mTickTime = 0.0f;
};
