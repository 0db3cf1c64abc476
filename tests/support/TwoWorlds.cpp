#include "support/TwoWorlds.h"

#include "objects/EntityRecord.h"
#include "objects/MessageBatch.h"
#include "objects/NetMessage.h"

std::vector<TestCrate::Notice> TestCrate::sNotices;

namespace {

ClassInfo* gCrateRow = nullptr;
ClassInfo* gLampRow = nullptr;

PluginRecord gCratePlugin(kPluginType_Entity, "testcrate", TestCrate::kClassId,
                          NewPlugin<GameEntity, TestCrate>);
PluginRecord gLampPlugin(kPluginType_Entity, "testlamp", TestLamp::kClassId,
                         NewPlugin<GameEntity, TestLamp>);

// Hands every record of the queued messages to fn(sender, type, data, size), then empties the
// queue.
template <class Fn>
void Drain(UIWindow& world, Fn fn)
{
    InboundQueue queue(world);
    for (int i = 0; i < queue.Count(); ++i) {
        const NetMessage& m = *queue.Get(i);
        if (m.mType != kNetMsg_Batch) {
            fn(m.mSender, m.mType, m.mData, m.mSize);
            continue;
        }
        BatchReader reader(m.mData, m.mSize);
        BatchRecord record;
        while (reader.Next(record)) fn(m.mSender, record.type, record.data, record.length);
    }
    queue.DeleteAll();
}

std::vector<SeenRecord> Peek(UIWindow& world)
{
    std::vector<SeenRecord> out;
    InboundQueue queue(world);
    for (int i = 0; i < queue.Count(); ++i) {
        const NetMessage& m = *queue.Get(i);
        BatchReader reader(m.mData, m.mSize);
        BatchRecord r;
        while (reader.Next(r)) {
            SeenRecord seen{r.type, 0, 0, {}};
            EntityMessageHeader header;
            if (r.type == kNetMsg_Entity && header.Read(r.data, int(r.length))) {
                seen.entityIndex = header.index;
                seen.messageId = header.messageId;
                seen.body.assign(r.data + EntityMessageHeader::kSize, r.data + r.length);
            }
            out.push_back(seen);
        }
    }
    return out;
}

}  // namespace

TestCrate::TestCrate()
{
    static PropertyRecord records[6];
    static bool filled = false;
    if (!filled) {
        records[0].InitFrom(this, mHealth, "mHealth", kPropertyMode_ServerToClient, 0);
        records[1].InitFrom(this, mState, "mState", kPropertyMode_ServerToClient, 1);
        records[2].InitFrom(this, mActions, "mActions", kPropertyMode_ClientToServer, 0);
        records[3].InitFrom(this, mTarget, "mTarget", kPropertyMode_ServerToClient, 0);
        records[4].InitFrom(this, mPosition, "mPosition", kPropertyMode_ServerToClient, 0);
        records[5].InitFrom(this, mFlags, "mFlags", kPropertyMode_Local, 0);
        filled = true;
    }
    if (!gCrateRow) gCrateRow = ClassInfo::AddClass("testcrate", kClassId, "GameEntity", records, 6);
    ClassInfo::InitProperties(gCrateRow, this);
}

ClassInfo* TestCrate::GetClassInfo() { return gCrateRow; }

void TestCrate::Notify(NotifyProperty* notice)
{
    sNotices.push_back({GetRecord()->mIndex, notice->mSerial, notice->mCode});
}

TestLamp::TestLamp()
{
    static PropertyRecord records[1];
    static bool filled = false;
    if (!filled) {
        records[0].InitFrom(this, mBrightness, "mBrightness", kPropertyMode_ServerToClient, 0);
        filled = true;
    }
    if (!gLampRow) gLampRow = ClassInfo::AddClass("testlamp", kClassId, "GameEntity", records, 1);
    ClassInfo::InitProperties(gLampRow, this);
}

ClassInfo* TestLamp::GetClassInfo() { return gLampRow; }

TwoWorlds::TwoWorlds()
{
    mRegistry.Register(&gCratePlugin);
    mRegistry.Register(&gLampPlugin);
    mToServer.Connect(&mServerWindow);
    mToClient.Connect(&mClientWindow);
    mSlots[0].mName = "player0";
    mSlots[0].mClientId = 0;
    mSlots[0].mActive = 1;
    mSlots[0].mTransport = &mToClient;
    TestCrate::sNotices.clear();
}

TwoWorlds::~TwoWorlds()
{
    InboundQueue(mServerWindow).DeleteAll();
    InboundQueue(mClientWindow).DeleteAll();
}

EntityRecord* TwoWorlds::Spawn(uint32_t classId)
{
    EntityRecord* record = new EntityRecord();
    record->mSide = 1;
    EntityRecord::SetUnderConstruction(record);
    GameEntity* entity = mRegistry.CreateAs<GameEntity>(kPluginType_Entity, nullptr, classId);
    EntityRecord::SetUnderConstruction(nullptr);
    if (!entity) {
        record->Release();
        return nullptr;
    }
    record->mMagic = mSerial++;
    record->mIndex = mServer.mAllEntities.Add(record);
    return record;
}

void TwoWorlds::StartClient()
{
    ClientSlot& slot = mSlots[0];
    mServer.mAllEntities.ResendAll(slot.mClientId);
    mServer.mBatch.Begin(slot.mTransport, slot.mClientId, kPeer_Server, slot.mSession);
    mServer.mBatch.SetForceReliable(1);
    mServer.mBatch.Add(kNetMsg_InitialUpdate, nullptr, 0, nullptr, 0, 1);
    mServer.mAllEntities.WriteUpdates(slot.mClientId, 1);
    mServer.mBatch.Flush(0);
    mServer.mBatch.ResetCounters();
    mServer.mAllEntities.SetAllDirty(slot.mClientId);
    slot.mStarted = 1;
}

void TwoWorlds::ServerTick()
{
    Drain(mServerWindow, [this](int32_t sender, uint32_t type, const uint8_t* data, uint32_t size) {
        if (type == kNetMsg_Entity) ServerEntityMessage(sender, data, size);
    });
    mNotices.BeginTick(mGameTime);
    mNotices.Update();
    mServer.mChangedRecords.MarkChangedAll();
    for (ClientSlot& slot : mSlots) {
        if (!slot.mTransport || !slot.mStarted) continue;
        mServer.mBatch.Begin(slot.mTransport, slot.mClientId, kPeer_Server, slot.mSession);
        mServer.mBatch.Add(kNetMsg_FrameMarker, nullptr, 0, nullptr, 0, 0);
        mServer.mChangedRecords.WriteUpdates(slot.mClientId, 0);
        mServer.mBatch.Flush(0);
        mServer.mBatch.ResetCounters();
    }
    mServer.mChangedRecords.ClearChanged();
    mServer.mChangedRecords.Empty();
    ReleaseRemovals();
    mGameTime += 0.1f;
}

void TwoWorlds::ReleaseRemovals()
{
    std::vector<EntityRecord*> removals;
    for (int i = 0; i < mServer.mRemovals.GetCount(); ++i)
        if (EntityRecord* record = mServer.mRemovals.GetAt(i)) removals.push_back(record);
    mServer.mRemovals.Empty();
    for (EntityRecord* record : removals) mServer.mAllEntities.RemoveAt(record->mIndex);
}

void TwoWorlds::ClientUpdate()
{
    Drain(mClientWindow, [this](int32_t, uint32_t type, const uint8_t* data, uint32_t size) {
        if (type == kNetMsg_Entity) ClientEntityMessage(data, size);
    });
    mClient.mChangedRecords.MarkChangedAll();
    mClient.mBatch.Begin(&mToServer, kPeer_Server, mSlots[0].mClientId, mSlots[0].mSession);
    mClient.mChangedRecords.SendClientChanges();
    mClient.mBatch.Add(kNetMsg_FrameEnd, nullptr, 0, nullptr, 0, 0);
    mClient.mBatch.Flush(0);
    mClient.mBatch.ResetCounters();
    mClient.mChangedRecords.ClearChanged();
    mClient.mChangedRecords.Empty();
}

void TwoWorlds::Round()
{
    ServerTick();
    ClientUpdate();
}

void TwoWorlds::ServerEntityMessage(int32_t sender, const uint8_t* data, uint32_t size)
{
    EntityMessageHeader header;
    if (!header.Read(data, int(size))) return;
    EntityHandle handle;
    handle.Set(header.index, header.magic);
    EntityRecord* record = handle.ResolveIn(mServer.mAllEntities);
    if (!record) return;
    const ClientSlot* slot =
        sender >= kPeer_FirstClient && sender < kMaxClientSlots ? &mSlots[sender] : nullptr;
    record->OnServerMessage(header.messageId, data + EntityMessageHeader::kSize,
                            int(size) - EntityMessageHeader::kSize, slot);
}

void TwoWorlds::ClientEntityMessage(const uint8_t* data, uint32_t size)
{
    EntityMessageHeader header;
    if (!header.Read(data, int(size))) return;
    EntityHandle handle;
    handle.Set(header.index, header.magic);
    EntityRecord* record = handle.ResolveIn(mClient.mAllEntities);
    if (record && (!record->mEntity || record->mEntity->GetTypeId() != header.classId)) return;
    if (!record) {
        if (header.index >= uint32_t(EntityList::kMaxEntities)) return;
        if (EntityRecord* old = mClient.mAllEntities.GetAt(int(header.index))) {
            mClient.mChangedRecords.Remove(old);
            mClient.mAllEntities.RemoveAt(int(header.index));
        }
        record = CreateClientCopy(header);
        if (!record) return;
    }
    record->OnClientMessage(header.messageId, data + EntityMessageHeader::kSize,
                            int(size) - EntityMessageHeader::kSize);
}

EntityRecord* TwoWorlds::CreateClientCopy(const EntityMessageHeader& header)
{
    EntityRecord* record = new EntityRecord();
    EntityRecord::SetUnderConstruction(record);
    GameEntity* entity = mRegistry.CreateAs<GameEntity>(kPluginType_Entity, nullptr, header.classId);
    EntityRecord::SetUnderConstruction(nullptr);
    if (!entity) {
        record->Release();
        return nullptr;
    }
    record->mMagic = header.magic;
    record->mIndex = int32_t(header.index);
    mClient.mAllEntities.SetAt(record->mIndex, record);
    return record;
}

std::vector<SeenRecord> TwoWorlds::PendingForClient() { return Peek(mClientWindow); }

std::vector<SeenRecord> TwoWorlds::PendingForServer() { return Peek(mServerWindow); }
