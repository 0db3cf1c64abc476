#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "objects/ClassInfo.h"
#include "objects/Client.h"
#include "objects/ClientSlot.h"
#include "objects/EntityHandleProperty.h"
#include "objects/EntityRecord.h"
#include "objects/GameEntity.h"
#include "objects/MessageTransport.h"
#include "objects/NetMessage.h"
#include "objects/NotifyProperty.h"
#include "objects/PluginRegistry.h"
#include "objects/ScalarProperty.h"
#include "objects/Server.h"
#include "objects/VectorProperty.h"
#include "ui/UIWindow.h"

// A small entity with one member of each replication direction.
class TestCrate : public GameEntity {
public:
    static constexpr uint32_t kClassId = 9901;

    TestCrate();
    ClassInfo* GetClassInfo() override;
    const char* GetClassName() override { return "testcrate"; }
    uint32_t GetTypeId() override { return kClassId; }
    void Notify(NotifyProperty* notice) override;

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
};

// A second class, so that the client creates copies by class id.
class TestLamp : public GameEntity {
public:
    static constexpr uint32_t kClassId = 9902;

    TestLamp();
    ClassInfo* GetClassInfo() override;
    const char* GetClassName() override { return "testlamp"; }
    uint32_t GetTypeId() override { return kClassId; }

    ByteProperty mBrightness;  // server to client
};

// One record of a queued batch, for looking at what a world is about to receive.
struct SeenRecord {
    uint32_t type;
    uint32_t entityIndex;  // entity messages only
    uint16_t messageId;    // entity messages only
    std::vector<uint8_t> body;
};

// A server world and a client world joined by two in-process collectors, driven by the
// operations that the server's tick and the client's update are made of. Client slot 0 is the
// local player.
class TwoWorlds {
public:
    TwoWorlds();
    ~TwoWorlds();

    // A server entity of the given class; null for an unknown class.
    EntityRecord* Spawn(uint32_t classId);
    template <class T>
    T* SpawnAs()
    {
        EntityRecord* record = Spawn(T::kClassId);
        return record ? static_cast<T*>(record->mEntity) : nullptr;
    }
    // The slot-0 player controls this entity.
    void SetPlayer(const EntityRecord* record) { mSlots[0].mEntityIndex = record->mIndex; }
    // The start of slot 0: the complete state, reliably, then per-tick batches.
    void StartClient();
    // Inbound messages, due notices, changes to every started client, removals.
    void ServerTick();
    // Inbound messages, then the client's changes to the server.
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

    // The records queued for the client (server) world, batches split.
    std::vector<SeenRecord> PendingForClient();
    std::vector<SeenRecord> PendingForServer();

    Server mServer;
    Client mClient;
    UIWindow mServerWindow;
    UIWindow mClientWindow;
    MessageCollector mToServer;
    MessageCollector mToClient;
    ClientSlot mSlots[kMaxClientSlots];
    NotifyQueue mNotices;
    PluginRegistry mRegistry;
    uint32_t mSerial = 500;
    float mGameTime = 0.0f;

private:
    void ServerEntityMessage(int32_t sender, const uint8_t* data, uint32_t size);
    void ClientEntityMessage(const uint8_t* data, uint32_t size);
    EntityRecord* CreateClientCopy(const EntityMessageHeader& header);
    void ReleaseRemovals();
};
