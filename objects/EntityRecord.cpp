/*
 * Ties one entity to its world: passes the frame steps on to it, tracks which members changed, and
 * turns these into network messages and back. A changed member enters the changed list, and the
 * first one puts the record in the queue of its server or client. WriteUpdate or SendClientChanges
 * later writes the marked members into the batch, and the receiving side applies them in
 * OnServerMessage or OnClientMessage. Members that need work each frame sit in a list of their
 * own, filled after Spawn on the server and at the first update on the client. A record may have
 * no entity, so calls to it are guarded.
 */
#include "objects/EntityRecord.h"

#include "engine/TextUtils.h"
#include "game/tables/ParamList.h"
#include "platform/Clock.h"
#include "objects/Client.h"
#include "objects/GameEntity.h"
#include "objects/Server.h"

namespace {

// The GameEntity constructor takes no record argument and reads this instead, so it must be set
// before an entity is constructed.
EntityRecord* gUnderConstruction = nullptr;

uint32_t NowMs() { return GetClock().GetTime(); }

} // namespace

EntityRecord* EntityRecord::GetUnderConstruction()
{
    return gUnderConstruction;
}

void EntityRecord::SetUnderConstruction(EntityRecord* record)
{
    gUnderConstruction = record;
}

EntityRecord::EntityRecord()
    : mSide(0), mMagic(0), mRefCount(1), mIndex(-1), mName{}, mEntity(nullptr), mLastUpdateTime(0),
      mRemoved(0)
{
}

EntityRecord::~EntityRecord()
{
    // Runs before the member lists are destroyed, so the entity's destructors can still use them.
    delete mEntity;
}

void EntityRecord::Release()
{
    // The count starts at 1, so without further references the first Release destroys the record
    // and its entity; the caller must not touch it afterwards.
    if (--mRefCount <= 0)
        delete this;
}

void EntityRecord::CollectFrameUpdates()
{
    for (int i = 0; i < mPropertyList.Count(); ++i)
        if (mPropertyList.Get(i)->NeedsFrameUpdate())
            mFrameUpdateList.Add(mPropertyList.Get(i));
}

void EntityRecord::Spawn(int a, int b, ParamList& params)
{
    StrCopyN(mName, params.GetString("TargetName"), kNameSize);
    if (mEntity)
        mEntity->Spawn(a, b, params);
    // Done after the entity's Spawn, so that NeedsFrameUpdate is asked once the members have been
    // set up from the params.
    CollectFrameUpdates();
}

void EntityRecord::PostSpawn()
{
    if (mEntity)
        mEntity->PostSpawn();
}

void EntityRecord::BeginFrame()
{
    if (mEntity)
        mEntity->BeginFrame();
}

void EntityRecord::EndFrame()
{
    if (mEntity)
        mEntity->EndFrame();
}

int EntityRecord::GetRenderObjects(RenderObject** out, int capacity)
{
    return mEntity ? mEntity->GetRenderObjects(out, capacity) : 0;
}

void EntityRecord::Think(float dt)
{
    for (int i = 0; i < mFrameUpdateList.Count(); ++i)
        mFrameUpdateList.Get(i)->FrameUpdate(dt, 1);
    if (mEntity)
        mEntity->Update(dt);
}

void EntityRecord::ClientFrame(float dt)
{
    for (int i = 0; i < mFrameUpdateList.Count(); ++i)
        mFrameUpdateList.Get(i)->FrameUpdate(dt, 0);
    if (mEntity)
        mEntity->UpdateSceneObjects(dt);
}

void EntityRecord::MarkChanged()
{
    mChangedList.MarkDirtyIfChanged();
}

void EntityRecord::QueueServerChange(PropertyValue* member)
{
    mChangedList.Add(member);
    // A second or later member finds a count above 1 and does not queue the record again until
    // EntityList::ClearChanged has emptied the list.
    if (mChangedList.Count() == 1 && !mRemoved)
        if (Server* server = GetServer())
            server->QueueChangedRecord(this);
}

void EntityRecord::QueueClientChange(PropertyValue* member)
{
    mChangedList.Add(member);
    if (mChangedList.Count() == 1)
        if (Client* client = GetClient())
            client->QueueChangedRecord(this);
}

void EntityRecord::ResendAll(int client)
{
    mPropertyList.SetAllDirty(client);
    for (int i = 0; i < mPropertyList.Count(); ++i) {
        PropertyValue* member = mPropertyList.Get(i);
        // SetAllDirty has marked these members as well, but without an owner they are not queued
        // as changed.
        if (!member->GetOwner())
            continue;
        member->SetChanged();
        member->SetAllChangeBits();
    }
}

void EntityRecord::WriteMessageHeader(uint8_t* out, int msg) const
{
    EntityMessageHeader header;
    header.index = static_cast<uint32_t>(mIndex);
    header.magic = mMagic;
    header.messageId = static_cast<uint16_t>(msg);
    header.classId = static_cast<uint16_t>(mEntity ? mEntity->GetTypeId() : 0);
    header.Write(out);
}

// The inner loop ends only when WriteDirty returns 0 or less, so each call has to clear the marks
// of what it wrote. Reliable members go first, in messages of their own.
template <class AddFn>
void EntityRecord::WriteChanges(int peer, int mode, uint8_t* buffer, int capacity, AddFn add)
{
    uint8_t header[kEntityMessageHeaderSize];
    WriteMessageHeader(header, kEntityMsg_PropertyUpdate);
    // What does not fit one message goes into a further one: every change must reach the peer.
    for (int reliable = 1; reliable >= 0; --reliable)
        for (int n; (n = mChangedList.WriteDirty(peer, buffer, capacity, mode, reliable)) > 0;)
            add(header, buffer, n, reliable);
}

void EntityRecord::WriteUpdate(int client, int full)
{
    Server* server = GetServer();
    if (!server)
        return;
    auto add = [server](const uint8_t* header, const uint8_t* body, int bodySize, int reliable) {
        server->AddToBatch(kMessageType_Entity, header, kEntityMessageHeaderSize, body,
                           static_cast<uint32_t>(bodySize), reliable);
    };
    uint8_t header[kEntityMessageHeaderSize];
    // The members of a removed record are no longer sent: the removal is its whole update.
    if (mRemoved) {
        WriteMessageHeader(header, kEntityMsg_Remove);
        add(header, nullptr, 0, 1);
        return;
    }
    uint8_t buffer[kServerPropertyBufferSize];
    if (!full) {
        WriteChanges(client, kPropertyMode_ServerToClient, buffer, sizeof buffer, add);
        return;
    }
    // One list: the reliable records, then the unreliable ones over the first end marker. The
    // first message goes also when empty; what does not fit follows in further messages.
    WriteMessageHeader(header, kEntityMsg_PropertyUpdate);
    for (bool firstMessage = true;; firstMessage = false) {
        const int first = mChangedList.WriteDirty(client, buffer, sizeof buffer,
                                                  kPropertyMode_ServerToClient, 1);
        // The second list starts on the 2-byte end marker of the first. With first 50 and second
        // 20, start is 48 and total 68; with second 0, total stays 50; with first 0, the second
        // list starts at 0.
        const int start = first > 0 ? first - 2 : 0;
        const int second = mChangedList.WriteDirty(client, buffer + start,
                                                   kServerPropertyBufferSize - start,
                                                   kPropertyMode_ServerToClient, 0);
        const int total = second > 0 ? start + second : first;
        // Only the first message may be empty; a later empty round means that everything has been
        // written.
        if (total == 0 && !firstMessage)
            return;
        add(header, buffer, total, 1);
        if (total == 0)
            return;
    }
}

void EntityRecord::SendClientChanges()
{
    Client* client = GetClient();
    if (!client)
        return;
    uint8_t buffer[kClientPropertyBufferSize];
    WriteChanges(kServerPeer, kPropertyMode_ClientToServer, buffer, sizeof buffer,
                 [client](const uint8_t* header, const uint8_t* body, int bodySize, int reliable) {
                     client->AddToBatch(kMessageType_Entity, header, kEntityMessageHeaderSize, body,
                                        static_cast<uint32_t>(bodySize), reliable);
                 });
}

int EntityRecord::OnServerMessage(int msg, const void* data, int size, const ClientSlot* sender)
{
    if (msg == kEntityMsg_PropertyUpdate) {
        mPropertyList.ReadFromClient(static_cast<const uint8_t*>(data), size, sender, mIndex);
        return 1;
    }
    // A notice is an object of this process; one that arrives from a peer is only bytes.
    if (msg == kEntityMsg_Notify || !mEntity)
        return 0;
    return mEntity->HandleMessage(msg, const_cast<void*>(data), size);
}

int EntityRecord::OnClientMessage(int msg, const void* data, int size)
{
    if (msg == kEntityMsg_PropertyUpdate) {
        mPropertyList.ReadAll(static_cast<const uint8_t*>(data), size);
        // Scene objects are created after ReadAll, so that they can start from the received
        // values. The time set below keeps later updates out of this branch.
        if (mLastUpdateTime == 0) {
            if (mEntity)
                mEntity->CreateSceneObjects();
            CollectFrameUpdates();
        }
        // 0 stands for "no update yet", so a clock reading of 0 is taken as 1.
        const uint32_t now = NowMs();
        mLastUpdateTime = now ? now : 1;
        return 1;
    }
    // RemoveEntity destroys this record, so nothing but a constant is returned after it.
    if (msg == kEntityMsg_Remove) {
        if (Client* client = GetClient())
            client->RemoveEntity(this);
        return 1;
    }
    return mEntity ? mEntity->OnClientMessage(msg, const_cast<void*>(data), size) : 0;
}
