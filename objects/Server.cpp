#include "objects/Server.h"

#include "objects/EntityRecord.h"
#include "objects/GameEntity.h"

namespace {
Server* gServer = nullptr;
}

Server* GetServer()
{
    return gServer;
}

Server::Server()
{
    gServer = this;
}

Server::~Server()
{
    if (gServer == this)
        gServer = nullptr;
}

void Server::RemoveEntity(EntityRecord* record)
{
    if (!record || mRemovals.Find(record) >= 0)
        return;
    record->mRemoved = 1;
    if (mChangedRecords.Find(record) < 0)
        mChangedRecords.Add(record);
    mRemovals.Add(record);
    mActors.Remove(record);
    mCells.Remove(record);
}

void Server::AddToBatch(uint32_t type, const void* header, uint32_t headerSize, const void* body,
                        uint32_t bodySize, int reliable)
{
    mBatch.Add(type, header, headerSize, body, bodySize, reliable);
}

void Server::QueueChangedRecord(EntityRecord* record)
{
    if (record && !record->mRemoved)
        mChangedRecords.Add(record);
}

void Server::ScheduleNotify(NotifyProperty* notice, int code, float delay)
{
    mNotifyQueue.Schedule(notice, code, delay);
}
