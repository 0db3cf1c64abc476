#pragma once

#include <cstdint>

#include "objects/NetMessage.h"
#include "objects/PropertyValue.h"

class GameEntity;
class ParamList;
class RenderObject;
struct ClientSlot;

// The wrapper of one entity in one world: its side, serial, slot, name and members. The record
// owns the entity. Created by a world, which makes it the record under construction while the
// entity's constructors run, so that the entity and its members bind to it.
class EntityRecord {
public:
    static constexpr int kNameSize = 32;               // 31 characters and the terminator
    static constexpr int kServerPropertyBufferSize = 16384;
    static constexpr int kClientPropertyBufferSize = 8192;
    static constexpr int kEntityMessageHeaderSize = EntityMessageHeader::kSize;
    // The peer id of the server in change bits and messages.
    static constexpr int kServerPeer = kPeer_Server;
    // The batch record type of entity messages.
    static constexpr uint32_t kMessageType_Entity = kNetMsg_Entity;

    // Side 0 (client), magic 0, count 1, index -1, empty name, no entity, empty lists.
    EntityRecord();
    // Deletes the entity, then the lists.
    virtual ~EntityRecord();
    EntityRecord(const EntityRecord&) = delete;
    EntityRecord& operator=(const EntityRecord&) = delete;

    // The record that a world is creating right now; null outside entity creation.
    static EntityRecord* GetUnderConstruction();
    static void SetUnderConstruction(EntityRecord* record);

    // Drops one reference; the last destroys the record (and its entity).
    void Release();

    // Server, once after creation: the name from "TargetName" (at most 31 characters, empty when
    // missing), the entity's Spawn, then the members that ask for frame updates are collected.
    void Spawn(int a, int b, ParamList& params);
    void PostSpawn();
    void BeginFrame();
    void EndFrame();
    int GetRenderObjects(RenderObject** out, int capacity);
    // Server: the frame-updated members (FrameUpdate(dt, 1)), then the entity's Update.
    void Think(float dt);
    // Client: the frame-updated members (FrameUpdate(dt, 0)), then UpdateSceneObjects.
    void ClientFrame(float dt);
    // MarkDirtyIfChanged of every member of the changed list.
    void MarkChanged();
    // Append the member to the changed list; the first one enters the record in its world's
    // changed-record list (the server skips removed records). Called by PropertyValue::SetChanged.
    void QueueServerChange(PropertyValue* member);
    void QueueClientChange(PropertyValue* member);
    // Marks every member for `client` and queues and marks every owned member for all peers, so
    // that the next writes carry the whole state.
    void ResendAll(int client);
    // Server: writes this record's entity messages for client slot `client` into the server's
    // batch. A removed record writes only message 65003 (reliable). With `full` set, a reliable
    // message 65000 holds every changed mode-2 member marked for the client, reliable ones first,
    // also when there is none. Otherwise reliable and unreliable messages 65000, each only when
    // it has members. Members that do not fit one property buffer go into further messages.
    void WriteUpdate(int client, int full);
    // Client: the changed mode-3 members marked for the server, as in the regular WriteUpdate,
    // into the client's batch.
    void SendClientChanges();
    // Server: a message for this record from client slot `sender`. 65000 applies the record list
    // (only what that client may write); other ids go to the entity's HandleMessage. Answers the
    // handler's result (1 for 65000).
    int OnServerMessage(int msg, const void* data, int size, const ClientSlot* sender);
    // Client: 65000 applies the record list (the first one also creates the scene objects and
    // collects the frame-updated members); 65003 removes and destroys this record, which must not
    // be used afterwards; other ids go to the entity's OnClientMessage.
    int OnClientMessage(int msg, const void* data, int size);

    // Writes the 12-byte entity message header {index, magic, message id, class id}.
    void WriteMessageHeader(uint8_t* out, int msg) const;

    int32_t mSide;            // 1 server record, 0 client record
    uint32_t mMagic;
    int32_t mRefCount;
    int32_t mIndex;           // slot in the world's all-entities list, -1 until placed
    char mName[kNameSize];
    GameEntity* mEntity;
    uint32_t mLastUpdateTime; // client: ms of the last property update, 0 before the first
    PropertyList mPropertyList;
    PropertyList mChangedList;
    PropertyList mFrameUpdateList;
    // kRemoved_Decided once the server has decided to remove the entity; kRemoved_Ended once the
    // tick of that decision is over and the record only waits for its removal to be sent.
    int32_t mRemoved;
    static constexpr int32_t kRemoved_Decided = 1;
    static constexpr int32_t kRemoved_Ended = 2;

private:
    void CollectFrameUpdates();
    // Writes the regular (non-full) messages of `mode` for `peer` through `add`.
    template <class AddFn>
    void WriteChanges(int peer, int mode, uint8_t* buffer, int capacity, AddFn add);
};
