#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "objects/Client.h"
#include "objects/ClientSlot.h"
#include "objects/EntityClass.h"
#include "objects/EntityHandleProperty.h"
#include "objects/EntityRecord.h"
#include "objects/GameEntity.h"
#include "objects/MessageTransport.h"
#include "objects/NetMessage.h"
#include "objects/NotifyProperty.h"
#include "objects/ScalarProperty.h"
#include "objects/Server.h"
#include "objects/VectorProperty.h"

// A small entity with one member of each replication direction.
class TestCrate : public GameEntity {
public:
    ENTITY_CLASS(TestCrate, GameEntity);
    static constexpr uint32_t kClassId = 9901;

    TestCrate();
    void Notify(NotifyProperty* notice) override;
    void EndFrame() override;

    FloatProperty mHealth;         // server to client
    IntProperty mState;            // server to client, reliable
    IntProperty mActions;          // client to server
    EntityHandleProperty mTarget;  // server to client
    VectorProperty mPosition;      // server to client
    ByteProperty mFlags;           // local

    // Every notice any crate received: (record index, serial, code).
    struct Notice {
        int32_t index;
        uint32_t serial;
        uint32_t code;
        bool operator==(const Notice&) const = default;
    };
    static std::vector<Notice> sNotices;
    // What a crate's Notify does besides noting the notice (null: nothing).
    static void (*sOnNotify)(TestCrate* crate, NotifyProperty* notice);
    // When set, the crate removes itself in its EndFrame.
    bool mRemoveAtEndFrame = false;
};

// A second class, so that the client creates copies by class id.
class TestLamp : public GameEntity {
public:
    ENTITY_CLASS(TestLamp, GameEntity);
    static constexpr uint32_t kClassId = 9902;

    TestLamp();

    ByteProperty mBrightness;  // server to client
};

// More box members (server to client, unreliable) than one property buffer holds.
class TestBoxes : public GameEntity {
public:
    ENTITY_CLASS(TestBoxes, GameEntity);
    static constexpr uint32_t kClassId = 9904;
    static constexpr int kBoxes = 700;

    TestBoxes();

    BBoxProperty mBoxes[kBoxes];
};

// One record of a queued batch, for looking at what a world is about to receive.
struct SeenRecord {
    uint32_t type;
    uint32_t entityIndex;  // entity messages only
    uint16_t messageId;    // entity messages only
    std::vector<uint8_t> body;
};

// The real Server and Client of a game on one machine, joined by the two in-process collectors;
// client slot 0 is the local player. Game time advances by 0.1 s per server tick.
class TwoWorlds {
public:
    static constexpr float kTickSeconds = 0.1f;

    TwoWorlds();
    ~TwoWorlds();

    // A server entity of the registered class name; null for an unknown class.
    EntityRecord* Spawn(const char* className);
    template <class T>
    T* SpawnAs()
    {
        EntityRecord* record = Spawn(T::kClass.GetName());
        return record ? static_cast<T*>(record->mEntity) : nullptr;
    }
    // The slot-0 player controls this entity.
    void SetPlayer(const EntityRecord* record) { mSlots[0].mEntityIndex = record->mIndex; }
    // The client asks to start, the server answers in its tick, the client takes the answer.
    void StartClient();
    // One server tick (Server::Tick) at the current game time.
    void ServerTick();
    // One client frame (Client::Update).
    void ClientUpdate();
    // ServerTick, then ClientUpdate.
    void Round();

    // The client's copy of a server entity (same slot and magic), or null.
    template <class T>
    T* ClientCopy(const GameEntity* serverEntity) const
    {
        EntityHandle handle;
        handle.SetFromRecord(serverEntity);
        EntityRecord* record = handle.ResolveIn(mClient.mAllEntities);
        return record ? static_cast<T*>(record->mEntity) : nullptr;
    }

    // The records queued for the client (server) world, batches split; the queue stays.
    std::vector<SeenRecord> PendingForClient() const;
    std::vector<SeenRecord> PendingForServer() const;

    ClientSlot mSlots[kMaxClientSlots];
    MessageCollector mToServer;
    MessageCollector mToClient;
    Server mServer;
    Client mClient;
    float mGameTime = 0.0f;
};
