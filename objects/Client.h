#pragma once

#include <cstdint>

#include "effects/Effect.h"
#include "engine/PtrArray.h"
#include "objects/EntityList.h"
#include "objects/MessageBatch.h"
#include "objects/MessageTransport.h"
#include "ui/UIWindow.h"

class EntityRecord;
class GameEntity;
class GameEventSender;
class HUD;
class RenderObject;
struct ClientSlot;
struct EntityMessageHeader;
struct Vector3;

// The local player's world. It holds a copy of every entity the server tells it about, in the
// server's slot with the server's magic, applies the server's member changes to them, lets them
// update their render objects every frame and sends the server the changes of the members it
// owns. As a window of the application's window list its update is the client's frame. It hears
// the server through its inbound queue, filled by the transports.
//
// While a Client exists it is what GetClient() answers (the running game's client).
class Client : public UIWindow {
public:
    static constexpr int kButtonCount = 52;
    static constexpr int kMaxRenderObjects = 512;
    static constexpr int kMaxHudDrawables = 512;
    // A start request left unanswered longer than this is sent again.
    static constexpr uint32_t kStartRequestRetryMs = 60000;
    // A started client sends at least this often while it hears no frame marker.
    static constexpr uint32_t kHeartbeatMs = 500;
    static constexpr uint32_t kClassId_Actor = 1000;
    // Below this squared length a direction given to SpawnEffect counts as none.
    static constexpr float kMinDirectionLengthSq = 0.001f;
    // Effects spawned by effects (from their Parse or Update) within one client frame: at most
    // this many generations below the effect that started the chain, and at most this many in
    // all; the rest are dropped, so a chain that names itself ends.
    static constexpr int kMaxSpawnGenerations = 8;
    static constexpr int kMaxEffectSpawnsPerFrame = 512;
    // The AI flag of the launch step the client reports when it requests its start.
    static constexpr int kLaunchStep_WithAI = 1;
    // The world view's eye stands this far above the officer start.
    static constexpr float kViewEyeHeight = 60.0f;

    enum State {
        kState_Stopped = 0,
        kState_Requesting = 1,
        kState_Receiving = 2,
        kState_Started = 3,
    };

    // Registers the window; empty queue, lists and jobs, buttons released, state 0, no HUD. The
    // client slots are the application's (gGameApp) when it exists.
    Client();
    // Removes and deletes the HUD, deletes the jobs, releases all entities, deletes queued
    // messages, unregisters.
    ~Client() override;

    // The transports are not owned and must outlive their use by the client.
    void SetTransports(MessageTransport* outgoing, MessageTransport* inbound, int clientIndex);
    // The 8 client slots whose slot `client index` gives the session and the character's entity
    // index; null for none (then the session is 0 and no character is found). Tests set their own.
    void SetClientSlots(ClientSlot* slots) { mClientSlots = slots; }

    // Reports the launch step, sends message 3 (reliable) and enters state 1.
    void RequestStart();
    // State 0.
    void Stop();
    // One client frame (nothing while the application is paused): the queued messages, then by
    // state the start-request retry or the entity frame, the jobs and the changes to the server.
    void Update() override;
    // One network message (or batch record) from the server. Malformed payloads are dropped.
    void OnMessage(uint32_t session, int32_t destination, int32_t sender, uint32_t type,
                   const void* data, uint32_t size) override;
    InboundQueue* GetInboundQueue() override { return &mInboundQueue; }

    // Sends one message to the server on the outgoing transport; its payload is the first block
    // followed by the second, each only when not null and its size is positive.
    void Send(uint32_t type, const void* first, uint32_t firstSize, const void* second,
              uint32_t secondSize, int reliable);
    // MessageBatch::Add on the client's batch.
    void AddToBatch(uint32_t type, const void* header, uint32_t headerSize, const void* body,
                    uint32_t bodySize, int reliable);
    // Adds the record to the records with queued member changes (once).
    void QueueChangedRecord(EntityRecord* record);

    // Message 7: applies one entity message {header, body} in states 2 and 3, creating the copy
    // by class id when its handle does not resolve. Short messages and indices outside the
    // entity table are dropped.
    void OnEntityMessage(const void* data, uint32_t size);
    // The client copy of the header's entity, stored at the header's index with its magic; null
    // (trace "Ignoring unknown entity type %u") when the registry does not know the class id.
    EntityRecord* CreateEntity(const EntityMessageHeader& header);
    // Takes the record out of the changed records and the actors and releases it from all
    // entities, which destroys it. A record not in all entities is left alone.
    void RemoveEntity(EntityRecord* record);

    // Stores the game button (codes 0 to 51; others are ignored) and passes the change to the
    // HUD when there is one.
    void SetButton(int button, int pressed);
    // 1 while the game button is pressed; 0 for a code outside 0 to 51.
    int GetButton(int button) const;
    void HideHud();
    void ShowHud();
    // Makes the HUD for the local player's character (the client entity at the own slot's entity
    // index, when it is a "char"); 1 when made, 0 when there is no such character.
    int StartHud();
    // Creates the client-side effect of entry `effectIndex` of the effect table (its variant for
    // the detail setting) and appends it to the jobs. The parameters are those of the text, then
    // the entry's; a direction that is null or shorter than kMinDirectionLengthSq takes the
    // parameters' "dir". The position reaches Parse as given (null too). Nothing happens for an
    // unknown entry or effect id, nor for one past the spawn-chain limits.
    void SpawnEffect(int effectIndex, const Vector3* position, const Vector3* direction,
                     const char* parameterText);
    // While a game runs and no HUD draws it: the world view from the engine camera and the
    // listener there. With a local character the camera follows it every frame; without one the
    // first draw places it (PlaceViewCamera).
    void Draw() override;
    // Stands the engine camera at the local character's aim position, turned by its aim heading
    // and pitch, that character's skins hidden from its own view; without a local character 60
    // units above the map's first officer start facing its heading, or without one at the
    // centre of the world's first cell.
    void PlaceViewCamera();
    // Puts the sound listener where the engine camera stands, facing its way.
    void PlaceListener();
    // Draws the player view: up to kMaxRenderObjects render objects of the entities and then the
    // jobs, and up to kMaxHudDrawables drawables of the HUD.
    void RenderView();
    // The render objects of the entities first, then of the jobs, at most `capacity`; answers how
    // many were stored.
    int GatherRenderObjects(RenderObject** out, int capacity);

    // The client entity of the local player's character, recorded when the HUD starts; null before.
    GameEntity* GetLocalObject() const;
    // Builds and drops a copy of the text while the HUD exists; no lasting effect.
    void TouchName(const char* text);
    int GetState() const { return mState; }
    int GetClientIndex() const { return mClientIndex; }
    HUD* GetHud() const { return mHud; }
    // The client's cell that holds the player's eye, set by the HUD every frame it finds one.
    void SetViewCell(GameEntity* cell) { mCurrentCell = cell; }
    // The own slot; null without slots or for an index outside 0..7.
    ClientSlot* GetOwnSlot() const;

    // Fields in order.
    InboundQueue mInboundQueue;
    ClientSlot* mClientSlots = nullptr;
    EntityList mAllEntities{1};
    EntityList mActors{0};
    EntityList mChangedRecords{0};
    MessageTransport* mOutgoingTransport = nullptr;
    MessageTransport* mInboundTransport = nullptr;
    MessageBatch mBatch;
    int32_t mClientIndex = 0;
    uint32_t mRequestTime = 0;
    uint32_t mLastHeard = 0;
    int32_t mState = kState_Stopped;
    int32_t mFrameHeard = 0;
    float mLastGameTime = 0.0f;
    HUD* mHud = nullptr;
    PtrArrayOf<Effect> mJobs{kJobsGrowBy};
    GameEntity* mCurrentCell = nullptr;
    uint8_t mButtons[kButtonCount] = {};
    // The character entity (a "char") the HUD follows.
    GameEntity* mLocalCharacter = nullptr;
    GameEventSender* mGameEventSender = nullptr;
    int32_t mViewPlaced = 0;

private:
    // The generation of the effect whose Parse or Update runs now; -1 outside them.
    int32_t mSpawnGeneration = -1;
    int32_t mEffectSpawnsThisFrame = 0;
    uint32_t mEffectFrame = 0;

    static constexpr int kJobsGrowBy = 20;

    uint32_t OwnSession() const;
    // Update steps: the queued messages; the jobs; the changes to the server.
    void HandleQueuedMessages();
    void UpdateJobs(float dt);
    void SendChanges(uint32_t now);
    void DeleteHud();
    // Takes the record out of the lists that only point at it.
    void Unlist(EntityRecord* record);
};

// The running game's client: the application's client when it has one, else the Client that was
// constructed last and still exists; null when there is none.
Client* GetClient();
