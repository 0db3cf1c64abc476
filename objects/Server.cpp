/*
 * Runs the game world on the server side: it creates and removes entities, answers joining clients
 * and sends each started client the changes of every tick. Start builds the service entities,
 * characters and slot links; after that Tick handles messages, updates entities, writes one batch
 * per client and lastly releases removed records. Spawned records sit in mAllEntities under an
 * index and a magic number, and the other lists point at the same records. Removal therefore takes
 * two steps: RemoveEntity marks and queues a record, and ReleaseRemovals drops it once its removal
 * has been sent. A client passes through OnJoinRequest, which grants a slot and session, and then
 * OnClientStarted, which sends the full state before per-tick changes begin.
 */
#include "objects/Server.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "characters/Char.h"
#include "engine/ByteOrder.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "engine/TextUtils.h"
#include "entities/DialogPlayer.h"
#include "entities/EffectSender.h"
#include "entities/GameEventSender.h"
#include "entities/Physics.h"
#include "entities/SoundSender.h"
#include "entities/WorldSpawn.h"
#include "game/Console.h"
#include "game/DebugTrace.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "engine/MathUtils.h"
#include "game/tables/ParamList.h"
#include "menus/Career.h"
#include "objects/ClassInfo.h"
#include "objects/ClientSlot.h"
#include "objects/EntityRecord.h"
#include "objects/GameEntity.h"
#include "objects/NetMessage.h"
#include "objects/PluginRegistry.h"
#include "objects/SocketWrite.h"
#include "platform/Clock.h"

namespace {

Server* gServer = nullptr;

uint32_t NowMs()
{
    return GetClock().GetTime();
}

// A member of the entity's class chain read as an integer; `found` is false when the class has
// no member of that name.
int GetMemberInt(GameEntity* entity, const char* name, bool* found)
{
    char text[64];
    const int ok = ClassInfo::GetPropertyText(entity->GetClassInfo(), entity, name, text, sizeof text);
    if (found)
        *found = ok != 0;
    // Text that is not a number also reads as 0, so only `found` tells a missing member from one
    // that holds 0.
    return ok ? std::atoi(text) : 0;
}

// Stores a member by name through its text form (the store marks it changed).
void SetMember(GameEntity* entity, const char* name, const char* value)
{
    ClassInfo::SetPropertyText(entity->GetClassInfo(), entity, name, value, nullptr);
}

// The 1-based number the running game's loaded scene gives a world cell (0 without a scene).
int SceneCellIndex(const WorldCell* cell)
{
    // FindCellEntity answers null for 0, so this result can be passed on without a check.
    if (!gGameApp || !gGameApp->mScene || !cell)
        return 0;
    return gGameApp->GetSceneCellIndex(gGameApp->mScene, cell);
}

}  // namespace

Server* GetServer()
{
    if (gGameApp && gGameApp->mServer)
        return gGameApp->mServer;
    return gServer;
}

Server::Server() : UIWindow(WindowPoint{})
{
    // The serial supplies each record's magic number. The + 1 makes a random draw of 0 start at 1.
    mEntitySerial = static_cast<uint32_t>(NextRandom()) + 1;
    if (gGameApp)
        mClientSlots = gGameApp->mClientSlots;
    gServer = this;
}

Server::~Server()
{
    // A server constructed later has already replaced the pointer, and destroying this one must
    // not unregister it.
    if (gServer == this)
        gServer = nullptr;
    // Then, by member order: the notify queue's notices, the lists, all entities (owned).
}

// ----------------------------------------------------------------------------------------------
// Start and stop

void Server::Start()
{
    DebugTrace("Server started");
    // -1 means no fixed seed, and the generator is then left as it is.
    if (gGameApp && gGameApp->mSeed != -1)
        SeedRandom(static_cast<uint32_t>(gGameApp->mSeed));
    mNotifyQueue.BeginTick(GameApp::mGameTime);

    // The service entities, each with its class name as entity name.
    auto createService = [this](const char* className, EntityHandle& handle) {
        char key[64];
        std::snprintf(key, sizeof key, "TargetName=%s", className);
        const char* params[] = {key};
        handle.SetFromRecord(CreateEntityOn(*this, className, params, 1));
    };
    // The services are made before the launch step and the characters, so code that runs there can
    // already fetch them through the getters.
    createService(SoundSender::kClassName, mSoundSender);
    createService(EffectSender::kClassName, mEffectSender);
    createService(DialogPlayer::kClassName, mDialogPlayer);
    createService(GameEventSender::kClassName, mGameEventSender);

    if (gGameApp)
        gGameApp->LaunchStep(1, 0);

    // The mission's characters, from the career through the first unnamed worldspawn.
    for (int i = 0; i < mAllEntities.GetCount(); ++i) {
        EntityRecord* record = mAllEntities.GetAt(i);
        worldspawn* level = record && record->mName[0] == 0 ? AsWorldSpawn(record->mEntity) : nullptr;
        if (level) {
            if (gGameApp && gGameApp->mCareer)
                level->CreateCharacters(*gGameApp->mCareer);
            // Stops at the first match even without a career, so a second unnamed worldspawn
            // creates no characters.
            break;
        }
    }

    // The players' characters.
    for (int i = 0; i < mAllEntities.GetCount(); ++i) {
        EntityRecord* record = mAllEntities.GetAt(i);
        // A character the mission start removed (a placed officer turned start point) is no player's.
        GameEntity* entity = record && !record->mRemoved ? record->mEntity : nullptr;
        if (!entity || !entity->IsKindOf("char"))
            continue;
        bool found = false;
        const int charId = GetMemberInt(entity, "CharID", &found);
        // The number is used as an index into the client slots, so this range check also keeps the
        // access below in bounds. A character with CharID 8 or more stays an ordinary one.
        if (!found || charId < 0 || charId >= kMaxPlayerCharId)
            continue;
        if (mClientSlots) {
            ClientSlot& slot = mClientSlots[charId];
            slot.mCharacter = AsChar(entity);
            // The index ties the slot to its character: GetClientEntity, OnClientStarted and the
            // join reply all go by it. If two characters share a CharID, the later one takes the
            // slot.
            slot.mEntityIndex = record->mIndex;
        }
        DebugTrace("Player %d = entity index %d", charId, record->mIndex);
        SetMember(entity, "IsClientControlled", "1");
        // The character is parked, hidden and without collision, until OnClientStarted sets these
        // three members back to 1.
        SetMember(entity, "CollideWorld", "0");
        SetMember(entity, "CollideActors", "0");
        SetMember(entity, "Visible", "0");
    }

    mAllEntities.PostSpawnAll();
    // Passing the full count carries nothing over: records removed during the start are dropped at
    // once instead of waiting for a batch.
    ReleaseRemovals(mRemovals.GetCount());

    if (gGameApp && gGameApp->mCareer)
        gGameApp->mCareer->LoadMissionObjectives();
    Physics::ReadSettings();

    if (gGameApp && gGameApp->mAIEnabled && EngineGlobals::mFileManagers) {
        char name[300];
        // A map named "harbor" looks for "harbor.ccm"; the AI entity is made only when that file
        // exists.
        std::snprintf(name, sizeof name, "%s.ccm", gGameApp->mMapName.Text());
        if (EngineGlobals::mFileManagers->Exists(name, nullptr, 0)) {
            const char* params[] = {"targetname=AI"};
            mAIEntity.SetFromRecord(CreateEntityOn(*this, "AI_Entity", params, 1));
        }
    }
}

void Server::Stop()
{
    DebugTrace("Server stopped");
}

// ----------------------------------------------------------------------------------------------
// The tick

void Server::Tick()
{
    // While paused nothing below runs: queued messages wait, and changes stay listed for the first
    // tick after the pause.
    if (gGameApp && gGameApp->mGamePauseCount != 0)
        return;
    mLastTickTime = NowMs();
    mNotifyQueue.BeginTick(GameApp::mGameTime);

    // Inbound messages, in order; then all of them are deleted.
    if (mInboundTransport)
        mInboundTransport->Read(this);
    // Count is read again each round, so a message that a handler queues here is still delivered
    // before DeleteAll.
    for (int i = 0; i < mInboundQueue.Count(); ++i)
        if (const NetMessage* message = mInboundQueue.Get(i))
            DeliverNetMessage(*this, *message);
    mInboundQueue.DeleteAll();

    Physics::ReadSettings();
    // Due notices are handled before ThinkAll, so entities update with their effects already
    // applied.
    mNotifyQueue.Update();

    // Updates, the collision pass and BeginFrame.
    const float frameTime = GameApp::mFrameStep;
    mAllEntities.ThinkAll(frameTime);

    // Changes to every started client; the removals so far go out with them.
    mChangedRecords.MarkChangedAll();
    // Taken before EndFrameAll, which may remove more records. ReleaseRemovals uses the count to
    // tell the removals already sent from the later ones, which works because new removals are
    // added behind the old.
    const int removalsSent = mRemovals.GetCount();
    if (mClientSlots) {
        for (int i = 0; i < kMaxClientSlots; ++i) {
            ClientSlot& slot = mClientSlots[i];
            // A client that has joined but not started is skipped; the initial update will bring
            // it the whole state.
            if (!slot.mTransport || slot.mStarted != 1)
                continue;
            // One batch object serves all clients in turn, so each must be begun, filled, flushed
            // and reset before the next.
            mBatch.Begin(slot.mTransport, slot.mClientId, kPeer_Server, slot.mSession);
            // Added even when nothing changed, so a started client gets a marker every tick.
            mBatch.Add(kNetMsg_FrameMarker, nullptr, 0, nullptr, 0, 0);
            mChangedRecords.WriteUpdates(slot.mClientId, 0);
            mBatch.Flush(0);
            mBatch.ResetCounters();
        }
    }
    // Must wait until the loop is done: clearing the marks after the first client would hide the
    // changes from the others.
    mChangedRecords.ClearChanged();
    mChangedRecords.Empty();

    // Comes after the changed list was emptied, so whatever changes here is queued for the next
    // tick's batches.
    mAllEntities.EndFrameAll();

    if (GameApp::mBuildLightmaps) {
        // Sums game time, not clock time: with steps of 0.1 the build runs after about 50 ticks.
        // The flag is cleared first, so it runs once per request.
        mLightmapTimer += frameTime;
        if (mLightmapTimer >= kLightmapBuildDelay) {
            GameApp::mBuildLightmaps = 0;
            mLightmapTimer = 0.0f;
            if (gGameApp && gGameApp->mConsole)
                gGameApp->mConsole->Execute("blmaps");
        }
    }

    ReleaseRemovals(removalsSent);
}

// Works in three passes: set the unsent records aside, release the sent ones, rebuild the list
// from those set aside. With 5 removals listed and `sent` 3, entries 0 to 2 are released and
// entries 3 and 4 become the new list.
void Server::ReleaseRemovals(int sent)
{
    // Records removed after the batches went out (in EndFrame, say) wait for the next tick's
    // batches, so that the clients hear of them before they are gone; they run nothing more.
    EntityRecord* carried[EntityList::kMaxEntities];
    int carriedCount = 0;
    for (int i = sent; i < mRemovals.GetCount(); ++i)
        if (EntityRecord* record = mRemovals.GetAt(i))
            carried[carriedCount++] = record;
    for (int i = 0; i < sent && i < mRemovals.GetCount(); ++i) {
        EntityRecord* record = mRemovals.GetAt(i);
        if (!record)
            continue;
        // The changed list must forget the record before mAllEntities lets go of it, or the next
        // tick would follow a pointer to a released record.
        const int slot = mChangedRecords.Find(record);
        if (slot >= 0)
            mChangedRecords.SetAt(slot, nullptr);
        // The stored index is tried first and checked against the record; the search through the
        // list is the fallback.
        const int index = mAllEntities.GetAt(record->mIndex) == record ? record->mIndex
                                                                       : mAllEntities.Find(record);
        if (index >= 0)
            mAllEntities.RemoveAt(index);
    }
    mRemovals.Empty();
    for (int i = 0; i < carriedCount; ++i) {
        carried[i]->mRemoved = EntityRecord::kRemoved_Ended;
        mRemovals.Add(carried[i]);
        if (mChangedRecords.Find(carried[i]) < 0)
            mChangedRecords.Add(carried[i]);
    }
}

// ----------------------------------------------------------------------------------------------
// Messages

void Server::OnMessage(uint32_t session, int32_t destination, int32_t sender, uint32_t type,
                       const void* data, uint32_t size)
{
    (void)destination;
    const bool fromClient = sender >= kPeer_FirstClient && sender < kMaxClientSlots;
    ClientSlot* senderSlot = fromClient && mClientSlots ? &mClientSlots[sender] : nullptr;
    if (fromClient) {
        // A join request is exempt because the requester has no session yet. Other client messages
        // must carry the one granted in OnJoinRequest, so late packets from a slot's previous
        // holder are dropped.
        if (type != kNetMsg_JoinRequest) {
            if (!senderSlot || session != senderSlot->mSession) {
                DebugTrace("Discarding msg from unknown session");
                return;
            }
        }
        if (senderSlot)
            senderSlot->mLastHeard = static_cast<int32_t>(NowMs());
    }
    // With no data the size becomes 0, so the size checks below also guard against reading a null
    // pointer.
    if (!data)
        size = 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);

    switch (type) {
    case kNetMsg_StartRequest:
        OnClientStarted(sender);
        break;
    case kNetMsg_FrameEnd:
        if (!FindSlot(sender, true))
            DebugTrace("Server: Message from unknown client id=%d", sender);
        break;
    case kNetMsg_EntityCommand: {
        // The text may come from a peer: it ends at its first zero byte or with the payload.
        char text[kMaxForwardChars + 1] = {};
        // The buffer is zero-filled and one byte longer than the limit, so the text always ends:
        // of 500 bytes the first 299 are kept.
        const uint32_t n = size < uint32_t(kMaxForwardChars) ? size : uint32_t(kMaxForwardChars);
        if (n)
            std::memcpy(text, bytes, n);
        ForwardEntityCommand(text);
        break;
    }
    case kNetMsg_Entity: {
        EntityMessageHeader header;
        if (!header.Read(bytes, static_cast<int>(size)))
            break;
        // Index and magic must both match. If the entity is gone and its index reused, the magic
        // differs and the message is dropped.
        EntityHandle handle;
        handle.Set(header.index, header.magic);
        EntityRecord* record = handle.ResolveIn(mAllEntities);
        if (!record)
            break;
        record->OnServerMessage(header.messageId, bytes + EntityMessageHeader::kSize,
                                static_cast<int>(size) - EntityMessageHeader::kSize, senderSlot);
        break;
    }
    case kNetMsg_PingReply: {
        ClientSlot* slot = FindSlot(sender, false);
        if (!slot) {
            DebugTrace("Server: Message from unknown client id=%d", sender);
            break;
        }
        if (size < 4)
            break;
        // The payload starts with an earlier clock value: 1000 read back at 1045 gives 45 ms.
        // Unsigned subtraction stays right when the clock wraps.
        slot->mRoundTripTime = static_cast<int32_t>(NowMs() - GetU32(bytes));
        break;
    }
    case kNetMsg_JoinRequest:
        // OnJoinRequest reads at fixed offsets and takes no length, so the exact size has to be
        // checked here.
        if (size == uint32_t(kJoinRequestSize))
            OnJoinRequest(bytes, session);
        break;
    default:
        break;
    }
}

// Compares the id stored in the slot, not the slot's position in the array.
ClientSlot* Server::FindSlot(int clientId, bool connected) const
{
    if (!mClientSlots)
        return nullptr;
    for (int i = 0; i < kMaxClientSlots; ++i)
        if (mClientSlots[i].mClientId == clientId && (!connected || mClientSlots[i].mTransport))
            return &mClientSlots[i];
    return nullptr;
}

void Server::OnClientStarted(int sender)
{
    ClientSlot* slot = FindSlot(sender, true);
    if (!slot) {
        DebugTrace("Server: Message from unknown client id=%d", sender);
        return;
    }
    DebugTrace("Server: Client %d started", sender);
    const int clientId = slot->mClientId;

    mAllEntities.ResendAll(clientId);
    mBatch.Begin(slot->mTransport, clientId, kPeer_Server, slot->mSession);
    // Later ticks send only changes, so a lost piece of this update might not be made good for a
    // long time.
    mBatch.SetForceReliable(1);
    mBatch.Add(kNetMsg_InitialUpdate, nullptr, 0, nullptr, 0, 1);
    mAllEntities.WriteUpdates(clientId, 1);
    mBatch.Flush(0);
    DebugTrace("Sent initial update to client %d: udp=%d, tcp=%d", clientId,
               static_cast<int>(mBatch.GetUnreliableSent()), static_cast<int>(mBatch.GetReliableSent()));
    mBatch.ResetCounters();

    mAllEntities.SetAllDirty(clientId);
    // Set only after the full state is flushed; otherwise Tick could send changes for entities the
    // client has not heard of.
    slot->mStarted = 1;

    EntityRecord* record = mAllEntities.GetAt(slot->mEntityIndex);
    if (record && record->mEntity && record->mEntity->IsKindOf("char")) {
        // Undoes the parking from Start. The stores mark the members changed, so the clients learn
        // of them through a tick's batches.
        SetMember(record->mEntity, "CollideWorld", "1");
        SetMember(record->mEntity, "CollideActors", "1");
        SetMember(record->mEntity, "Visible", "1");
    }
}

void Server::OnJoinRequest(const void* request, uint32_t session)
{
    // A peer's texts must end inside their fields.
    const char* bytes = static_cast<const char*>(request);
    const char* address = bytes + kJoinRequestAddressOffset;
    if (!request || !std::memchr(bytes, 0, kJoinRequestNameSize) ||
        !std::memchr(address, 0, kJoinRequestSize - kJoinRequestAddressOffset)) {
        DebugTrace("Server: Ignoring malformed join request");
        return;
    }
    // Owned locally until a slot is granted, so every early return below also destroys the
    // connection.
    auto socket = std::make_unique<SocketWrite>();
    if (!socket->Connect(address, kJoinReplyPortOffset, 1)) {
        DebugTrace("Client join refused: %s", socket->GetFailure());
        return;
    }
    // Three outcomes: a slot number is a grant, kJoinRefused ends without an answer, and any other
    // negative value is answered as a full game.
    const int slot = gGameApp ? gGameApp->FindOrAddClientSlot(request, socket.get(), session) : -1;
    if (slot == GameApp::kJoinRefused) {
        DebugTrace("Client join refused (slot held by another session): ip=%s", address);
        return;
    }
    JoinReply reply;
    NetMessage message;
    uint8_t payload[JoinReply::kSize];
    if (slot < 0) {
        reply.Write(payload);
        message.Set(NextMessageSequence(), 0, kPeer_None, kPeer_Server, kNetMsg_JoinReply, payload, sizeof payload);
        socket->Send(&message, 1);
        DebugTrace("Client join denied (game full): ip=%s", address);
        return;
    }
    // FindOrAddClientSlot received the raw pointer, so ownership has to be given up here or the
    // transport would be deleted twice.
    SocketWrite* transport = socket.release();  // the application's transports own it now
    ClientSlot& granted = gGameApp->mClientSlots[slot];
    // Set before the reply is built, because the reply's envelope carries this session to the
    // client, whose later messages must repeat it.
    granted.mSession = NowMs();
    reply.clientId = slot;
    reply.active = granted.mActive;
    reply.reserved = granted.mReserved;
    reply.entityIndex = granted.mEntityIndex;
    reply.SetMapName(gGameApp->mMapName.Text());
    reply.mapFlag = static_cast<uint8_t>(gGameApp->mMapFlags);
    reply.Write(payload);
    message.Set(NextMessageSequence(), granted.mSession, slot, kPeer_Server, kNetMsg_JoinReply, payload,
                sizeof payload);
    transport->Send(&message, 1);
    DebugTrace("Client join approved: id=%d, entity index=%d, ip=%s", slot, granted.mEntityIndex, address);
    // Holds back the per-tick batches until the client sends its start request, also when it
    // rejoins a slot that had been started.
    granted.mStarted = 0;
}

// ----------------------------------------------------------------------------------------------
// Entities

EntityRecord* Server::SpawnEntity(int a, int b, ParamList& params)
{
    int found = 0;
    const char* className = params.GetString("classname", &found);
    if (!found)
        className = "(no classname)";

    EntityRecord* record = new EntityRecord();
    record->mSide = 1;
    // The factory call below is not given the record, so this shared pointer marks it while the
    // entity is built and spawned. Both ways out clear it.
    EntityRecord::SetUnderConstruction(record);
    GameEntity* entity = PluginRegistry::Global().CreateAs<GameEntity>(kPluginType_Entity, className, 0);
    if (!entity) {
        EntityRecord::SetUnderConstruction(nullptr);
        record->Release();
        DebugTrace("Ignoring unknown entity type %s", className);
        return nullptr;
    }
    // A record joins at most one of the two lists, actors first. RemoveEntity repeats these tests
    // and must be kept in step.
    if (entity->IsKindOfId(kClassId_Actor))
        mActors.Add(record);
    else if (entity->IsKindOf("cell"))
        mCells.Add(record);
    record->mMagic = mEntitySerial++;
    // When the serial wraps from 4294967295 to 0, the record takes 1 instead.
    if (record->mMagic == 0)  // magic 0 means "no entity"
        record->mMagic = mEntitySerial++;
    // Index and magic are in place before Spawn, so code that runs there can already refer to the
    // entity by handle.
    record->mIndex = mAllEntities.Add(record);
    record->Spawn(a, b, params);
    EntityRecord::SetUnderConstruction(nullptr);
    return record;
}

void Server::RemoveEntity(EntityRecord* record)
{
    if (!record || mRemovals.Find(record) >= 0)
        return;
    record->mRemoved = EntityRecord::kRemoved_Decided;
    // Added directly, because QueueChangedRecord turns away records already marked removed.
    if (mChangedRecords.Find(record) < 0)
        mChangedRecords.Add(record);
    mRemovals.Add(record);
    GameEntity* entity = record->mEntity;
    // The record leaves these lists at once, so FindCellEntity no longer finds a removed cell
    // although mAllEntities still holds it.
    if (entity && entity->IsKindOfId(kClassId_Actor))
        mActors.Remove(record);
    else if (entity && entity->IsKindOf("cell"))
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

GameEntity* Server::GetClientEntity(int slot) const
{
    if (!mClientSlots || slot < 0 || slot >= kMaxClientSlots)
        return nullptr;
    EntityRecord* record = mAllEntities.GetAt(mClientSlots[slot].mEntityIndex);
    return record ? record->mEntity : nullptr;
}

GameEntity* Server::FindCellEntity(int cellNumber) const
{
    // 0 stands for "no cell"; without this test a cell whose Handle is 0 would match.
    if (cellNumber == 0)
        return nullptr;
    for (int i = 0; i < mCells.GetCount(); ++i) {
        EntityRecord* record = mCells.GetAt(i);
        if (!record || !record->mEntity)
            continue;
        bool found = false;
        // Each comparison formats the member as text and parses it again, so the cost of a lookup
        // grows with the number of cells.
        if (GetMemberInt(record->mEntity, "Handle", &found) == cellNumber && found)
            return record->mEntity;
    }
    return nullptr;
}

GameEntity* Server::FindCellByScene(const WorldCell* worldCell) const
{
    return FindCellEntity(SceneCellIndex(worldCell));
}

void Server::ForwardEntityCommand(const char* text)
{
    // The text is split in place below, so it works on a copy.
    char line[kMaxForwardChars + 1] = {};
    if (text)
        StrCopyN(line, text, sizeof line);
    DebugTrace("Server: Forwarding console command 'entity %s'", line);

    const char* command = "";
    // "door1  open fast" becomes target "door1" and command "open fast". Without a blank the
    // command is empty, and matching entities still receive it.
    char* blank = std::strchr(line, ' ');
    if (blank) {
        *blank = 0;
        command = SkipSpaces(blank + 1);
    }
    const char* target = line;
    const bool byClass = target[0] == '&';

    int addressed = 0;
    for (int i = 0; i < mAllEntities.GetCount(); ++i) {
        EntityRecord* record = mAllEntities.GetAt(i);
        GameEntity* entity = record ? record->mEntity : nullptr;
        if (!entity)
            continue;
        const bool match = byClass ? StrEqualNoCase(entity->GetClassName(), target + 1) != 0
                                   : StrEqualNoCase(record->mName, target) != 0;
        if (!match)
            continue;
        // Counts matches, not successes: an entity that rejects the command still keeps the "not
        // found" trace from appearing.
        ++addressed;
        if (!entity->ExecuteCommandString(command, nullptr))
            DebugTrace("Server: '%s' does not recognize '%s'", target, command);
    }
    if (!addressed)
        DebugTrace("Server: 'Entity %s' not found", line);
}

// ----------------------------------------------------------------------------------------------
// Service entities

GameEntity* Server::ResolveService(const EntityHandle& handle) const
{
    EntityRecord* record = handle.ResolveIn(mAllEntities);
    return record ? record->mEntity : nullptr;
}

SoundSender* Server::GetSoundSender() const
{
    // The cast relies on Start, which fills this handle with an entity created under SoundSender's
    // own class name. Null stays null; the three getters below work alike.
    return static_cast<SoundSender*>(ResolveService(mSoundSender));
}

EffectSender* Server::GetEffectSender() const
{
    return static_cast<EffectSender*>(ResolveService(mEffectSender));
}

DialogPlayer* Server::GetDialogPlayer() const
{
    return static_cast<DialogPlayer*>(ResolveService(mDialogPlayer));
}

GameEventSender* Server::GetGameEventSender() const
{
    return static_cast<GameEventSender*>(ResolveService(mGameEventSender));
}

GameEntity* Server::GetAIEntity() const
{
    // Also null when AI is switched off or the map has no .ccm file, so callers must expect it in
    // a normal game.
    return ResolveService(mAIEntity);
}
