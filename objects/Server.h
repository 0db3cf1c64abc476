#pragma once

#include <cstdint>

#include "objects/EntityHandle.h"
#include "objects/EntityList.h"
#include "objects/MessageBatch.h"
#include "objects/MessageTransport.h"
#include "objects/NotifyProperty.h"
#include "ui/UIWindow.h"

class DialogPlayer;
class EffectSender;
class EntityRecord;
class GameEntity;
class GameEventSender;
class MessageTransport;
class NetMessage;
class ParamList;
class SoundSender;
class WorldCell;
struct ClientSlot;

// The authoritative world of a game. It creates every entity, runs their logic once
// per frame as a window of the application's window list (its update is the server tick), and
// sends every started client, once per tick, a batch with the entities' changes. It hears the
// clients through its inbound queue, filled by the transports.
//
// While a Server exists it is what GetServer() answers (the running game's server).
class Server : public UIWindow {
public:
    // Longest forwarded command text taken (message 6); the rest is cut.
    static constexpr int kMaxForwardChars = 299;
    // Seconds of game time after which "-blmaps" runs the console command "blmaps".
    static constexpr float kLightmapBuildDelay = 5.0f;
    // Player characters are those whose "CharID" is below this.
    static constexpr int kMaxPlayerCharId = 8;
    // Class ids of the entity kinds the server keeps apart.
    static constexpr uint32_t kClassId_Actor = 1000;
    // Join replies and the granted client's batches go to this port offset.
    static constexpr int kJoinReplyPortOffset = 1;

    // Registers the window; empty queue and lists, entity serial := the game's random number + 1, no transport, no
    // service entities. The client slots are the application's (gGameApp) when it exists.
    Server();
    // Deletes the notify queue's notices, releases all entities, deletes queued messages,
    // unregisters.
    ~Server() override;

    // The transport whose Read runs first in each tick; null for none.
    void SetInboundTransport(MessageTransport* transport) { mInboundTransport = transport; }
    MessageTransport* GetInboundTransport() const { return mInboundTransport; }
    // The 8 client slots the server addresses; null for none (then no client is sent anything
    // and every client message is from an unknown client). Tests set their own.
    void SetClientSlots(ClientSlot* slots) { mClientSlots = slots; }
    ClientSlot* GetClientSlots() const { return mClientSlots; }

    // The launch sequence's start of the game, once the scene is loaded.
    void Start();
    // Trace only; the application deletes the server.
    void Stop();
    // One server tick (nothing while the application is paused).
    void Tick();
    // The window's update operation: Tick.
    void Update() override { Tick(); }
    // One network message (or batch record) from a peer. Malformed payloads are dropped.
    void OnMessage(uint32_t session, int32_t destination, int32_t sender, uint32_t type,
                   const void* data, uint32_t size) override;
    InboundQueue* GetInboundQueue() override { return &mInboundQueue; }

    // Creates the entity of the "classname" of `params` and spawns it from the list; null (trace
    // "Ignoring unknown entity type %s") when no class is registered under the name.
    EntityRecord* SpawnEntity(int a, int b, ParamList& params);
    // Marks the record removed and queues it, so that the tick's batches carry its removal
    // (65003); the record stays in all entities until the end of the tick whose batches carried
    // it (the next tick's, when this one's were already sent). A second call changes nothing.
    void RemoveEntity(EntityRecord* record);
    // MessageBatch::Add on the server's batch.
    void AddToBatch(uint32_t type, const void* header, uint32_t headerSize, const void* body,
                    uint32_t bodySize, int reliable);
    // Adds the record to this tick's changed records unless it is null or removed (the records
    // call it once per tick, when their first member is queued).
    void QueueChangedRecord(EntityRecord* record);
    // Delivers `notice` to its target as message 65002 after `delay` seconds (NotifyQueue).
    void ScheduleNotify(NotifyProperty* notice, int code, float delay);

    // The character of client slot `slot` (the entity at the slot's entity index); null for a
    // slot outside 0..7, without slots, or without an entity there.
    GameEntity* GetClientEntity(int slot) const;
    // The same, for game code.
    GameEntity* GetClientSlotWord(int slot) const { return GetClientEntity(slot); }
    // The cell entity whose member "Handle" equals `cellNumber`; null for 0 or when none matches.
    GameEntity* FindCellEntity(int cellNumber) const;
    // FindCellEntity of the 1-based number the loaded scene gives the world cell (0 when the
    // cell is not in the scene, or no scene is loaded).
    GameEntity* FindCellByScene(const WorldCell* worldCell) const;
    // Message 6: "target command...", the target an entity name or "&" and a class name; runs the
    // command on every addressed entity through ExecuteCommandString.
    void ForwardEntityCommand(const char* text);
    // Message 3 from `sender`: the initial update, forced reliable, then the slot is started.
    void OnClientStarted(int sender);
    // Message 10 (50 bytes) under the envelope's session: answers the requester over a new UDP
    // transport to its address text at kJoinReplyPortOffset, which becomes the granted slot's
    // transport. A request whose address does not resolve or connect, whose texts do not end
    // in their fields, or that names a connected slot without its session gets no answer.
    void OnJoinRequest(const void* request, uint32_t session);

    // The service entities made at start; null before Start or once they were removed.
    SoundSender* GetSoundSender() const;
    EffectSender* GetEffectSender() const;
    DialogPlayer* GetDialogPlayer() const;
    GameEventSender* GetGameEventSender() const;
    // The AI entity made at start; null when none.
    GameEntity* GetAIEntity() const;

    uint32_t GetEntitySerial() const { return mEntitySerial; }
    uint32_t GetLastTickTime() const { return mLastTickTime; }

    InboundQueue mInboundQueue;
    ClientSlot* mClientSlots = nullptr;
    EntityList mAllEntities{1};
    EntityList mActors{0};
    EntityList mCells{0};
    EntityList mRemovals{0};
    EntityList mChangedRecords{0};
    uint32_t mEntitySerial = 0;
    MessageTransport* mInboundTransport = nullptr;
    MessageBatch mBatch;
    uint32_t mLastTickTime = 0;
    // The service entities, by handle so that a removed one reads as null.
    EntityHandle mSoundSender;
    EntityHandle mEffectSender;
    EntityHandle mDialogPlayer;
    EntityHandle mGameEventSender;
    NotifyQueue mNotifyQueue;
    EntityHandle mAIEntity;
    // Game time gathered towards the "-blmaps" build.
    float mLightmapTimer = 0.0f;

private:
    // The end of the tick (and of Start): releases the first `sent` records of the removals
    // list, whose removal went out in this tick's batches; the later ones stay listed and
    // queued for the next tick's batches.
    void ReleaseRemovals(int sent);
    // The first slot whose client id is `clientId` (and, when `connected`, that has a
    // transport); null when none.
    ClientSlot* FindSlot(int clientId, bool connected) const;
    GameEntity* ResolveService(const EntityHandle& handle) const;
};

// The running game's server: the application's server when it has one, else the Server that was
// constructed last and still exists; null when there is none.
Server* GetServer();
