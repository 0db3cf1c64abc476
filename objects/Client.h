#pragma once

#include <cstdint>

#include "objects/EntityList.h"
#include "objects/MessageBatch.h"

class EntityRecord;

// The local player's world of replicated entities. Only the services that the entity records
// call are here so far.
class Client {
public:
    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // MessageBatch::Add on the client's batch.
    void AddToBatch(uint32_t type, const void* header, uint32_t headerSize, const void* body,
                    uint32_t bodySize, int reliable);
    // Adds the record to the records with queued member changes.
    void QueueChangedRecord(EntityRecord* record);
    // Takes the record out of the changed records and the actors and releases it from all
    // entities, which destroys it. A record not in all entities is left alone.
    void RemoveEntity(EntityRecord* record);

    EntityList mAllEntities{1};
    EntityList mActors{0};
    EntityList mChangedRecords{0};
    MessageBatch mBatch;
};

// The running game's client; null when there is none.
Client* GetClient();
