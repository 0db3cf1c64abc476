#include "objects/Client.h"

#include "objects/EntityRecord.h"

namespace {
Client* gClient = nullptr;
}

Client* GetClient()
{
    return gClient;
}

Client::Client()
{
    gClient = this;
}

Client::~Client()
{
    if (gClient == this)
        gClient = nullptr;
}

void Client::AddToBatch(uint32_t type, const void* header, uint32_t headerSize, const void* body,
                        uint32_t bodySize, int reliable)
{
    mBatch.Add(type, header, headerSize, body, bodySize, reliable);
}

void Client::QueueChangedRecord(EntityRecord* record)
{
    if (record)
        mChangedRecords.Add(record);
}

void Client::RemoveEntity(EntityRecord* record)
{
    const int index = mAllEntities.Find(record);
    if (index < 0)
        return;
    mChangedRecords.Remove(record);
    mActors.Remove(record);
    mAllEntities.RemoveAt(index);
}
