/*
 * Mirrors the server's world for one player and advances it each frame. Messages wait in the
 * inbound queue until the frame update hands them to the message handler, which moves the start
 * state along or applies entity messages to local records, making a missing one from its class id.
 * Once started, the same update advances entities and effect jobs and sends queued member changes
 * back as one batch. The full entity list holds the records, while the actor list, the changed
 * list and a few raw pointers refer into it, so these must be cleared before a record is released.
 */
#include "objects/Client.h"

#include <algorithm>

#include "engine/EngineGlobals.h"
#include "engine/GEngine.h"
#include "engine/String.h"

#include "effects/Effect.h"
#include "entities/GameEventSender.h"
#include "game/DebugTrace.h"
#include "game/GameApp.h"
#include "game/tables/ParamList.h"
#include "game/tables/PresentationDataTables.h"
#include "engine/Vector3.h"
#include "objects/ClientSlot.h"
#include "objects/EntityHandle.h"
#include "objects/EntityRecord.h"
#include "objects/GameEntity.h"
#include "objects/NetMessage.h"
#include "objects/PluginRegistry.h"
#include "objects/Server.h"
#include "platform/Clock.h"
#include "characters/Char.h"
#include "ui/hud/HUD.h"

namespace {

Client* gClient = nullptr;

uint32_t NowMs()
{
    return GetClock().GetTime();
}

// The pause is a count, so the game runs again when it is back at zero; without an application
// nothing is paused.
bool IsGamePaused()
{
    return gGameApp && gGameApp->mGamePauseCount > 0;
}

// The effect table's entry `index` for the current detail level; null without a table or for an
// invalid index.
const EffectEntry* FindEffectEntry(int index)
{
    EffectDataTable* table = GetEffectTable();
    return table ? table->GetVariant(index) : nullptr;
}

} // namespace

Client* GetClient()
{
    if (gGameApp && gGameApp->mClient)
        return gGameApp->mClient;
    return gClient;
}

Client::Client()
{
    mJobs.SetOwnsElements(1);
    if (gGameApp)
        mClientSlots = gGameApp->mClientSlots;
    gClient = this;
}

Client::~Client()
{
    // The HUD goes first because it was built on the local character, which is released with the
    // full entity list further down. The lists that merely point at records are emptied before
    // that one too.
    DeleteHud();
    mJobs.DeleteAll(1);
    mChangedRecords.Empty();
    mActors.Empty();
    mLocalCharacter = nullptr;
    mGameEventSender = nullptr;
    mCurrentCell = nullptr;
    mAllEntities.Empty();
    // A client constructed later has already replaced this pointer, and destroying the older one
    // must leave it in place.
    if (gClient == this)
        gClient = nullptr;
}

void Client::SetTransports(MessageTransport* outgoing, MessageTransport* inbound, int clientIndex)
{
    mOutgoingTransport = outgoing;
    mInboundTransport = inbound;
    mClientIndex = clientIndex;
}

ClientSlot* Client::GetOwnSlot() const
{
    if (!mClientSlots || mClientIndex < kPeer_FirstClient || mClientIndex >= kMaxClientSlots)
        return nullptr;
    return &mClientSlots[mClientIndex];
}

uint32_t Client::OwnSession() const
{
    const ClientSlot* slot = GetOwnSlot();
    // Without a slot the session is 0, the same value the local slot carries, so messages of
    // session 0 are still accepted.
    return slot ? slot->mSession : 0;
}

void Client::RequestStart()
{
    if (gGameApp)
        gGameApp->LaunchStep(GetServer() ? 0 : 1, kLaunchStep_WithAI);
    Send(kNetMsg_StartRequest, nullptr, 0, nullptr, 0, 1);
    mState = kState_Requesting;
    mRequestTime = NowMs();
    DebugTrace("Client %d: Requesting start", mClientIndex);
}

void Client::Stop()
{
    DebugTrace("Client %d: Stopped", mClientIndex);
    mState = kState_Stopped;
}

void Client::Update()
{
    if (IsGamePaused())
        return;
    // Messages are handled before the state is looked at, so a start answer that arrives now lets
    // the entity frame run in this same update.
    HandleQueuedMessages();
    const uint32_t now = NowMs();
    if (mState == kState_Requesting) {
        // The unsigned difference stays right when the millisecond clock wraps: a request at
        // 0xFFFFFFF0 seen at 0x10 is 32 ms old.
        if (now - mRequestTime > kStartRequestRetryMs) {
            DebugTrace("Client %d: Resending start request", mClientIndex);
            Send(kNetMsg_StartRequest, nullptr, 0, nullptr, 0, 1);
            mRequestTime = now;
        }
        return;
    }
    if (mState != kState_Started)
        return;
    // Tried again on each started frame until the character's copy has arrived, and again after
    // that copy was removed.
    if (!mHud)
        StartHud();
    // Entities and jobs advance in game time, while retries and heartbeats are measured on the
    // millisecond clock.
    const float gameTime = GameApp::mGameTime;
    const float dt = gameTime - mLastGameTime;
    mLastGameTime = gameTime;
    // The new frame number must be set before jobs run: it tells effects spawned in this frame
    // from older ones, and the spawn budget starts over with it.
    ++mEffectFrame;
    mEffectSpawnsThisFrame = 0;
    mAllEntities.ClientFrameAll(dt);
    UpdateJobs(dt);
    // Once started, mRequestTime holds the time of the last send. A frame marker triggers a send
    // at once; without one, a send at 1000 ms is followed by the next when the clock is past 1500.
    if (mFrameHeard || now - mRequestTime > kHeartbeatMs)
        SendChanges(now);
}

void Client::HandleQueuedMessages()
{
    if (mInboundTransport)
        mInboundTransport->Read(this);
    // The count is read anew on each pass, so a message queued while another is being delivered is
    // still handled before the queue is cleared.
    for (int i = 0; i < mInboundQueue.Count(); ++i)
        if (const NetMessage* message = mInboundQueue.Get(i))
            DeliverNetMessage(*this, *message);
    mInboundQueue.DeleteAll();
}

// Effects spawned by a running job are appended to the same list, so they get their first update
// in this very pass. The spawn limits are what keep such a chain from running on without end.
void Client::UpdateJobs(float dt)
{
    // A finished job is taken out before the next one runs, so none is skipped.
    for (int i = 0; i < mJobs.GetCount();) {
        Effect* job = mJobs.Get(i);
        // A job spawned in this frame hands its own generation to what it spawns: one of
        // generation 3 makes generation 4. A job from an earlier frame counts as 0 again, so a
        // long-lived emitter does not use up the depth limit.
        mSpawnGeneration = job && job->mSpawnFrame == mEffectFrame ? job->mGeneration : 0;
        const int alive = job ? job->Update(dt) : 0;
        mSpawnGeneration = -1;
        if (alive) {
            ++i;
            continue;
        }
        mJobs.RemoveAt(i);
        delete job;
    }
}

void Client::SendChanges(uint32_t now)
{
    mChangedRecords.MarkChangedAll();
    mRequestTime = now;
    // Clearing the flag here makes several markers heard between two frames cause a single send.
    mFrameHeard = 0;
    mBatch.Begin(mOutgoingTransport, kPeer_Server, mClientIndex, OwnSession());
    mChangedRecords.SendClientChanges();
    mBatch.Add(kNetMsg_FrameEnd, nullptr, 0, nullptr, 0, 0);
    mBatch.Flush(0);
    mBatch.ResetCounters();
    // The change marks are cleared through the list, so this has to happen while the records are
    // still in it.
    mChangedRecords.ClearChanged();
    mChangedRecords.Empty();
}

void Client::OnMessage(uint32_t session, int32_t, int32_t, uint32_t type, const void* data,
                       uint32_t size)
{
    // Messages of another session, such as one left from an earlier connection, must not touch
    // this world; the ignored type is dropped without a trace line.
    if (session != OwnSession()) {
        if (type != kNetMsg_Ignored)
            DebugTrace("Client %d: Discarding msg from unknown session", mClientIndex);
        return;
    }
    switch (type) {
    case kNetMsg_FrameMarker:
        if (mState == kState_Receiving || mState == kState_Started) {
            mFrameHeard = 1;
            mLastHeard = NowMs();
        }
        break;
    case kNetMsg_InitialUpdate:
        // A resent request can be answered twice; the second answer finds the client past the
        // requesting state and is dropped.
        if (mState != kState_Requesting) {
            DebugTrace("Ignoring Initial Update msg -- in state %d", mState);
            break;
        }
        mState = kState_Receiving;
        DebugTrace("Client %d: Receiving initial update", mClientIndex);
        mLastHeard = NowMs();
        mState = kState_Started;
        DebugTrace("Client %d: Started", mClientIndex);
        break;
    case kNetMsg_Started:
        if (mState != kState_Receiving) {
            DebugTrace("Ignoring Started msg -- in state %d", mState);
            break;
        }
        mState = kState_Started;
        DebugTrace("Client %d: Started", mClientIndex);
        mLastHeard = NowMs();
        break;
    case kNetMsg_Entity:
        OnEntityMessage(data, size);
        break;
    case kNetMsg_Ping:
        // The payload goes back unchanged and unreliably, whatever state the client is in.
        Send(kNetMsg_PingReply, data, size, nullptr, 0, 0);
        break;
    default:
        break;
    }
}

void Client::Send(uint32_t type, const void* first, uint32_t firstSize, const void* second,
                  uint32_t secondSize, int reliable)
{
    NetMessage message;
    // The message starts with an empty payload and the two blocks are appended, so a caller can
    // pass a header and a body without joining them first.
    message.Set(NextMessageSequence(), OwnSession(), kPeer_Server, mClientIndex, type, nullptr, 0);
    if (first && firstSize > 0)
        message.Append(first, firstSize);
    if (second && secondSize > 0)
        message.Append(second, secondSize);
    if (mOutgoingTransport)
        mOutgoingTransport->Send(&message, reliable);
}

void Client::AddToBatch(uint32_t type, const void* header, uint32_t headerSize, const void* body,
                        uint32_t bodySize, int reliable)
{
    mBatch.Add(type, header, headerSize, body, bodySize, reliable);
}

void Client::QueueChangedRecord(EntityRecord* record)
{
    if (record && mChangedRecords.Find(record) < 0)
        mChangedRecords.Add(record);
}

void Client::OnEntityMessage(const void* data, uint32_t size)
{
    if (mState != kState_Receiving && mState != kState_Started)
        return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    EntityMessageHeader header;
    // The size limit keeps the casts to int below from turning negative.
    if (!data || size > uint32_t(INT32_MAX) || !header.Read(bytes, int(size)))
        return;
    EntityHandle handle;
    handle.Set(header.index, header.magic);
    EntityRecord* record = handle.ResolveIn(mAllEntities);
    if (record) {
        // The handle matches but the class does not, so the body would be read as another class's
        // members; the update is dropped and the existing copy stays.
        if (!record->mEntity || record->mEntity->GetTypeId() != header.classId) {
            DebugTrace("Ignoring update for entity w/invalid class ID");
            return;
        }
    } else {
        // Compared unsigned before the cast, so an index of 0xFFFFFFFF is refused here and does
        // not become -1.
        if (header.index >= uint32_t(EntityList::kMaxEntities))
            return;
        const int index = int(header.index);
        // The slot holds an entity whose magic differs from the header's, so the server has reused
        // the index. The old record must leave the other lists before its release, or they would
        // point at freed memory.
        if (EntityRecord* old = mAllEntities.GetAt(index)) {
            Unlist(old);
            mAllEntities.RemoveAt(index);
        }
        record = CreateEntity(header);
        if (!record)
            return;
    }
    // A copy made just above takes its first values from the same message that caused its
    // creation.
    record->OnClientMessage(header.messageId, bytes + EntityMessageHeader::kSize,
                            int(size) - EntityMessageHeader::kSize);
}

EntityRecord* Client::CreateEntity(const EntityMessageHeader& header)
{
    EntityRecord* record = new EntityRecord();
    // The record is announced as under construction just for the time the registry builds the
    // entity, and is withdrawn on failure as well, so a later construction cannot pick it up.
    EntityRecord::SetUnderConstruction(record);
    GameEntity* entity =
        PluginRegistry::Global().CreateAs<GameEntity>(kPluginType_Entity, nullptr, header.classId);
    EntityRecord::SetUnderConstruction(nullptr);
    if (!entity) {
        // The record is not in any list yet, so it has to be released here.
        record->Release();
        DebugTrace("Ignoring unknown entity type %u", unsigned(header.classId));
        return nullptr;
    }
    if (entity->IsKindOf(GameEventSender::kClassName))
        mGameEventSender = static_cast<GameEventSender*>(entity);
    // Magic and index come from the server, so the next message with the same handle finds this
    // record and does not make a second one.
    record->mMagic = header.magic;
    record->mIndex = int32_t(header.index);
    mAllEntities.SetAt(record->mIndex, record);
    if (entity->IsKindOfId(kClassId_Actor))
        mActors.Add(record);
    return record;
}

void Client::RemoveEntity(EntityRecord* record)
{
    const int index = mAllEntities.Find(record);
    if (index < 0)
        return;
    Unlist(record);
    mAllEntities.RemoveAt(index);
}

void Client::Unlist(EntityRecord* record)
{
    mChangedRecords.Remove(record);
    mActors.Remove(record);
    // The pointers the client keeps into its entities must not outlive them; the HUD follows
    // the character and is made again once a character is back.
    GameEntity* entity = record->mEntity;
    if (!entity)
        return;
    if (entity == mLocalCharacter) {
        // The HUD must be gone before the character it follows is forgotten and released.
        DeleteHud();
        mLocalCharacter = nullptr;
        // Without a character of its own the view goes back to the first officer start.
        mViewPlaced = 0;
    }
    if (entity == mGameEventSender)
        mGameEventSender = nullptr;
    if (entity == mCurrentCell)
        mCurrentCell = nullptr;
}

void Client::SetButton(int button, int pressed)
{
    if (button < 0 || button >= kButtonCount)
        return;
    mButtons[button] = pressed ? 1 : 0;
    // The HUD hears each call, even when the stored state does not change.
    if (mHud)
        mHud->HandleCommand(button, pressed);
}

int Client::GetButton(int button) const
{
    return button >= 0 && button < kButtonCount ? mButtons[button] : 0;
}

void Client::HideHud()
{
    if (mHud)
        mHud->Hide();
}

void Client::ShowHud()
{
    if (mHud)
        mHud->Show();
}

void Client::DeleteHud()
{
    if (!mHud)
        return;
    HUD* hud = mHud;
    // The pointer is cleared before the window is removed, so code that runs during the removal
    // already sees no HUD.
    mHud = nullptr;
    if (gGameApp)
        gGameApp->RemoveWindow(hud);
    else
        delete hud;
}

int Client::StartHud()
{
    DeleteHud();
    const ClientSlot* slot = GetOwnSlot();
    // Copies sit at the server's own indices, so the slot's entity index can be used directly on
    // the client's list.
    const EntityRecord* record = slot ? mAllEntities.GetAt(slot->mEntityIndex) : nullptr;
    GameEntity* entity = record ? record->mEntity : nullptr;
    mLocalCharacter = entity && entity->IsKindOf("char") ? entity : nullptr;
    if (!mLocalCharacter) {
        DebugTrace("Cannot create UI -- character entity not found");
        return 0;
    }
    DebugTrace("Client %d: Creating player UI using position of entity at index %d", mClientIndex,
               slot->mEntityIndex);
    mHud = new HUD(AsChar(mLocalCharacter));
    mHud->OnWindowResize();
    mHud->Show();
    if (gGameApp)
        gGameApp->AddWindow(mHud);
    return 1;
}

GameEntity* Client::GetLocalObject() const
{
    return mLocalCharacter;
}

void Client::TouchName(const char* text)
{
    if (mHud) {
        const String copy(text ? text : "");
        (void)copy;
    }
}

void Client::SpawnEffect(int effectIndex, const Vector3* position, const Vector3* direction,
                         const char* parameterText)
{
    const EffectEntry* entry = FindEffectEntry(effectIndex);
    if (!entry)
        return;
    int generation = 0;
    // A value of -1 means the call comes from outside any effect: the new effect starts a chain at
    // generation 0 and is not counted against the frame's budget. Inside a chain, generation 7 may
    // still spawn generation 8, but a spawn from 8 would be 9 and is dropped.
    if (mSpawnGeneration >= 0) {
        generation = mSpawnGeneration + 1;
        if (generation > kMaxSpawnGenerations || mEffectSpawnsThisFrame >= kMaxEffectSpawnsPerFrame) {
            DebugTrace("Effect %s dropped -- spawned too deep or too often in one frame", entry->name.Text());
            return;
        }
        ++mEffectSpawnsThisFrame;
    }
    // The given parameters come first, so that their keys win over the entry's; without any the
    // entry's own list serves, copied nowhere.
    ParamList merged;
    const bool given = parameterText && parameterText[0];
    if (given) {
        merged.ParseText(parameterText);
        for (int i = 0; i < entry->params.Count(); ++i)
            merged.Add(entry->params.KeyAt(i), entry->params.ValueAt(i));
    }
    const ParamList& params = given ? merged : entry->params;
    Vector3 heading = direction ? *direction : Vector3();
    // The limit is on the squared length: (0.03, 0, 0) gives 0.0009 and falls back to "dir", while
    // (0.04, 0, 0) gives 0.0016 and is kept.
    if (heading.Dot(heading) < kMinDirectionLengthSq)
        heading = params.GetVector("dir");
    Effect* effect =
        PluginRegistry::Global().CreateAs<Effect>(kPluginType_Effect, nullptr, entry->classId);
    if (!effect)
        return;
    // Generation and frame are stamped before the effect joins the jobs, because the job update
    // reads both to decide how deep its spawns count.
    effect->mGeneration = generation;
    effect->mSpawnFrame = mEffectFrame;
    // Parse may itself spawn effects and so re-enter this method; the caller's generation is saved
    // and put back so that its later spawns still count from the right depth.
    const int outer = mSpawnGeneration;
    mSpawnGeneration = generation;
    effect->Parse(position, &heading, params);
    mSpawnGeneration = outer;
    // Added after Parse, so effects spawned during Parse stand ahead of their spawner in the job
    // list.
    mJobs.Add(effect);
}

int Client::GatherRenderObjects(RenderObject** out, int capacity)
{
    // Each reported count is clamped to the room that was offered, so an answer that is too large
    // cannot move the write position past the array. With a capacity of 512 and 500 entity
    // objects, the jobs share the last 12 places.
    int count = std::clamp(mAllEntities.GatherRenderObjects(out, capacity), 0, capacity);
    for (int i = 0; i < mJobs.GetCount() && count < capacity; ++i) {
        Effect* job = mJobs.Get(i);
        if (job)
            count += std::clamp(job->GetRenderObjects(out + count, capacity - count), 0,
                                capacity - count);
    }
    return count;
}

void Client::RenderView()
{
    RenderObject* objects[kMaxRenderObjects];
    RenderObject* drawables[kMaxHudDrawables];
    const int objectCount = GatherRenderObjects(objects, kMaxRenderObjects);
    const int drawableCount =
        mHud ? std::clamp(mHud->CollectDrawables(drawables, kMaxHudDrawables), 0, kMaxHudDrawables)
             : 0;
    GEngine* engine = EngineGlobals::mApplication;
    // Nothing is drawn until the engine, the application and its scene all exist.
    if (engine && gGameApp && gGameApp->mScene)
        engine->RenderScene(gGameApp->mScene, objects, objectCount, drawables, drawableCount);
}
