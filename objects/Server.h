#pragma once

#include <cstdint>

#include "objects/EntityList.h"
#include "objects/MessageBatch.h"
#include "objects/NotifyProperty.h"

class EntityRecord;

// The authoritative world of a game. Only the services that the entity records and entities
// call are here so far.
class Server {
public:
    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Marks the record removed and queues it, so that this tick's batches carry its removal;
    // the record stays in all entities until the end of the tick. A second call changes nothing.
    void RemoveEntity(EntityRecord* record);
    // MessageBatch::Add on the server's batch.
    void AddToBatch(uint32_t type, const void* header, uint32_t headerSize, const void* body,
                    uint32_t bodySize, int reliable);
    // Adds the record to this tick's changed records unless it is null or removed.
    void QueueChangedRecord(EntityRecord* record);
    // Delivers `notice` to its target as message 65002 after `delay` seconds.
    void ScheduleNotify(NotifyProperty* notice, int code, float delay);

    EntityList mAllEntities{1};
    EntityList mActors{0};
    EntityList mCells{0};
    EntityList mRemovals{0};
    EntityList mChangedRecords{0};
    MessageBatch mBatch;
    NotifyQueue mNotifyQueue;
};

// The running game's server; null when there is none.
Server* GetServer();
