/*
 * Turns an index and magic pair into a live entity of the server or client world, and converts the
 * pair to and from text and streams. Lookups fetch the world's entity list anew on each call, so a
 * world that is not running simply yields null. ResolveIn does the matching on which the entity
 * lookups and SendMessage rest, while the iteration functions use the index alone as a cursor.
 */
#include "objects/EntityHandle.h"

#include <cstdio>

#include "engine/ByteOrder.h"
#include "engine/Stream.h"
#include "engine/TextUtils.h"
#include "game/DebugTrace.h"
#include "objects/Client.h"
#include "objects/EntityList.h"
#include "objects/EntityRecord.h"
#include "objects/GameEntity.h"
#include "objects/Server.h"

namespace {

EntityList* ServerEntities()
{
    Server* server = GetServer();
    return server ? &server->mAllEntities : nullptr;
}

EntityList* ClientEntities()
{
    Client* client = GetClient();
    return client ? &client->mAllEntities : nullptr;
}

GameEntity* Resolve(const EntityHandle& handle, const EntityList* list)
{
    // Null also covers a matching record that has no entity attached.
    EntityRecord* record = list ? handle.ResolveIn(*list) : nullptr;
    return record ? record->mEntity : nullptr;
}

GameEntity* Next(EntityHandle& cursor, const EntityList* list)
{
    if (!list)
        return nullptr;
    // Empty slots are skipped: from cursor 2, with slot 2 empty and slot 3 occupied, slot 3's
    // entity is returned and the cursor becomes 4. An index too large for int turns negative and
    // ends the walk.
    for (int i = static_cast<int>(cursor.mIndex); i >= 0 && i < list->GetCount(); ++i) {
        EntityRecord* record = list->GetAt(i);
        if (record && record->mEntity) {
            cursor.mIndex = static_cast<uint32_t>(i + 1);
            return record->mEntity;
        }
    }
    // Parked at the end, the cursor makes further calls return null until the list grows.
    cursor.mIndex = static_cast<uint32_t>(list->GetCount());
    return nullptr;
}

} // namespace

uint32_t EntityHandle::Set(uint32_t index, uint32_t magic)
{
    mIndex = index;
    mMagic = magic;
    return index;
}

void EntityHandle::Assign(const EntityHandle& other)
{
    mIndex = other.mIndex;
    mMagic = other.mMagic;
}

void EntityHandle::SetFromRecordPtr(const EntityRecord* record)
{
    if (!record) {
        Set(0, 0);
        return;
    }
    Set(static_cast<uint32_t>(record->mIndex), record->mMagic);
}

void EntityHandle::SetFromRecord(const GameEntity* entity)
{
    SetFromRecordPtr(entity ? entity->GetRecord() : nullptr);
}

void EntityHandle::FromText(const char* text)
{
    unsigned index = 0;
    unsigned magic = 0;
    // Both numbers are required, so "12" gives {0, 0}; text after the second is ignored, so
    // "12:7x" gives {12, 7}.
    if (!text || !*text || std::sscanf(SkipSpaces(text), "%u:%u", &index, &magic) != 2) {
        Set(0, 0);
        return;
    }
    Set(index, magic);
}

const char* EntityHandle::ToText() const
{
    static char text[32];
    std::snprintf(text, sizeof text, "%u:%u", mIndex, mMagic);
    return text;
}

int EntityHandle::Load(Stream* stream)
{
    uint8_t bytes[4];
    if (stream->Read(bytes, 4) == 4)
        mIndex = GetU32(bytes);
    if (stream->Read(bytes, 4) != 4)
        return 0;
    mMagic = GetU32(bytes);
    return 1;
}

int EntityHandle::Save(Stream* stream) const
{
    uint8_t bytes[4];
    PutU32(bytes, mIndex);
    stream->Write(bytes, 4);
    PutU32(bytes, mMagic);
    return stream->Write(bytes, 4) == 4;
}

EntityRecord* EntityHandle::ResolveIn(const EntityList& list) const
{
    // The unsigned comparison rejects any index outside the list before it is cast to int for
    // GetAt.
    if (mMagic == 0 || mIndex >= static_cast<uint32_t>(list.GetCount()))
        return nullptr;
    EntityRecord* record = list.GetAt(static_cast<int>(mIndex));
    // If slot 5 was reused with magic 13, a handle {5, 12} fails here instead of reaching the
    // newcomer.
    return record && record->mMagic == mMagic ? record : nullptr;
}

GameEntity* EntityHandle::ResolveServer() const
{
    return Resolve(*this, ServerEntities());
}

GameEntity* EntityHandle::ResolveClient() const
{
    return Resolve(*this, ClientEntities());
}

GameEntity* EntityHandle::NextServerEntity()
{
    return Next(*this, ServerEntities());
}

GameEntity* EntityHandle::NextClientEntity()
{
    return Next(*this, ClientEntities());
}

void EntityHandle::SendMessage(int onServer, int msg, void* data, int size) const
{
    // The same handle is looked up in just one world, so the message reaches that world's copy of
    // the entity and not its counterpart.
    GameEntity* entity = onServer ? ResolveServer() : ResolveClient();
    if (!entity) {
        DebugTrace("Attempt to send message to unknown entity, msg=%d, index=%d, magic=%u", msg,
                   static_cast<int>(mIndex), mMagic);
        return;
    }
    if (onServer)
        entity->HandleMessage(msg, data, size);
    else
        entity->OnClientMessage(msg, data, size);
}
