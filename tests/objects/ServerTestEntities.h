#pragma once

// Entity classes, a recording transport and a fixture for the tests of the real Server: the
// classes register in the process-wide PluginRegistry, as map classes do, so that
// Server::SpawnEntity and the entity services find them by name.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "game/tables/ParamList.h"
#include "objects/ClassInfo.h"
#include "objects/ClassRegistrations.h"
#include "objects/ClientSlot.h"
#include "objects/EntityRecord.h"
#include "objects/GameEntity.h"
#include "objects/MessageBatch.h"
#include "objects/MessageTransport.h"
#include "objects/NetMessage.h"
#include "objects/NotifyProperty.h"
#include "objects/PluginRegistry.h"
#include "objects/ScalarProperty.h"
#include "objects/Server.h"
#include "platform/Clock.h"
#include "platform/FakeClock.h"

// What happened, in order, across the probes and the transports of one test.
inline std::vector<std::string> gServerLog;

// A probe entity: logs its operations; "ping" is its own command. Members: Counter (int, server
// to client, reliable), Input (int, client to server), Health (int, local, from the key
// "health").
class ServerProbe : public GameEntity {
public:
    static constexpr uint32_t kClassId = 9950;

    ServerProbe()
    {
        static PropertyRecord records[3];
        static bool filled = false;
        if (!filled) {
            records[0].InitFrom(this, mCounter, "mCounter", kPropertyMode_ServerToClient, 1);
            records[1].InitFrom(this, mInput, "mInput", kPropertyMode_ClientToServer, 0);
            records[2].InitFrom(this, mHealth, "mHealth", kPropertyMode_Local, 0);
            filled = true;
        }
        if (!sRow)
            sRow = ClassInfo::AddClass("probe", kClassId, "GameEntity", records, 3);
        ClassInfo::InitProperties(sRow, this);
    }
    ~ServerProbe() override { gServerLog.push_back("destroyed:" + std::string(GetName())); }
    ClassInfo* GetClassInfo() override { return sRow; }
    const char* GetClassName() override { return "probe"; }
    uint32_t GetTypeId() override { return kClassId; }
    void Spawn(int, int, ParamList& params) override
    {
        int found = 0;
        const int health = params.GetInt("health", &found);
        if (found)
            mHealth = health;
    }
    void PostSpawn() override { ++mPostSpawns; }
    void Update(float) override
    {
        gServerLog.push_back("update:" + std::string(GetName()));
        if (mBumpOnUpdate)
            mCounter = mCounter.Get() + 1;
    }
    void BeginFrame() override { gServerLog.push_back("beginframe:" + std::string(GetName())); }
    void EndFrame() override
    {
        gServerLog.push_back("endframe:" + std::string(GetName()));
        if (mRemoveAtEndFrame)
            Remove();
    }
    void Trigger() override { gServerLog.push_back("trigger:" + std::string(GetName())); }
    void Notify(NotifyProperty* notice) override
    {
        gServerLog.push_back("notify:" + std::string(GetName()) + ":" + std::to_string(notice->mCode));
    }
    int HandleCommand(char** argv, int argc, NotifyProperty* notice) override
    {
        if (argc >= 1 && std::strcmp(argv[0], "ping") == 0) {
            gServerLog.push_back("cmd:" + std::string(GetName()) + ":ping");
            return 1;
        }
        return GameEntity::HandleCommand(argv, argc, notice);
    }

    IntProperty mCounter;
    IntProperty mInput;
    IntProperty mHealth;
    int mPostSpawns = 0;
    bool mBumpOnUpdate = false;
    bool mRemoveAtEndFrame = false;

    static inline ClassInfo* sRow = nullptr;
};

// A second class on the probe, to check that "&probe" reaches exactly the class "probe".
class ServerSubProbe : public ServerProbe {
public:
    static constexpr uint32_t kClassId = 9951;

    ServerSubProbe()
    {
        if (!sSubRow)
            sSubRow = ClassInfo::AddClass("subprobe", kClassId, "probe", nullptr, 0);
    }
    ClassInfo* GetClassInfo() override { return sSubRow; }
    const char* GetClassName() override { return "subprobe"; }
    uint32_t GetTypeId() override { return kClassId; }

    static inline ClassInfo* sSubRow = nullptr;
};

// A stand-in for the map's cell entities: a class row named "cell" with the member "Handle".
class ServerTestCell : public GameEntity {
public:
    static constexpr uint32_t kClassId = 9953;

    ServerTestCell()
    {
        static PropertyRecord records[1];
        static bool filled = false;
        if (!filled) {
            records[0].InitFrom(this, mHandle, "mHandle", kPropertyMode_ServerToClient, 0);
            filled = true;
        }
        if (!sRow)
            sRow = ClassInfo::AddClass("cell", kClassId, "GameEntity", records, 1);
        ClassInfo::InitProperties(sRow, this);
    }
    ClassInfo* GetClassInfo() override { return sRow; }
    const char* GetClassName() override { return "testcell"; }
    uint32_t GetTypeId() override { return kClassId; }
    void Spawn(int, int, ParamList& params) override { mHandle = params.GetInt("handle"); }

    IntProperty mHandle;

    static inline ClassInfo* sRow = nullptr;
};

inline PluginRecord gServerProbeRecord(kPluginType_Entity, "probe", ServerProbe::kClassId,
                                       NewPlugin<GameEntity, ServerProbe>);
inline PluginRecord gServerSubProbeRecord(kPluginType_Entity, "subprobe", ServerSubProbe::kClassId,
                                          NewPlugin<GameEntity, ServerSubProbe>);
inline PluginRecord gServerCellRecord(kPluginType_Entity, "testcell", ServerTestCell::kClassId,
                                      NewPlugin<GameEntity, ServerTestCell>);

// Registers the program's classes and the test classes once per process.
inline void RegisterServerTestClasses()
{
    static bool done = false;
    if (done)
        return;
    RegisterAllClasses();
    PluginRegistry& registry = PluginRegistry::Global();
    registry.Register(&gServerProbeRecord);
    registry.Register(&gServerSubProbeRecord);
    registry.Register(&gServerCellRecord);
    done = true;
}

// One message a transport was given.
struct SentMessage {
    NetMessage message;
    int reliable;
};

// A record of a sent batch, split.
struct SentRecord {
    uint32_t type;
    int reliable;          // the flag of the message that carried it
    uint32_t entityIndex;  // entity messages only
    uint16_t messageId;    // entity messages only
};

// A transport that keeps a copy of every message and logs "send" (and "read" when the server
// reads it); optionally Read delivers one prepared message into the receiver's queue.
class RecordingTransport : public MessageTransport {
public:
    int Send(const NetMessage* message, int reliable) override
    {
        gServerLog.push_back("send");
        sent.push_back({*message, reliable});
        return 1;
    }
    int Read(UIWindow* receiver) override
    {
        gServerLog.push_back("read");
        if (pending && receiver) {
            receiver->GetInboundQueue()->Append(pending.release());
        }
        return 1;
    }
    int Broadcast(const NetMessage*, int) override { return 1; }

    std::vector<SentRecord> Records() const
    {
        std::vector<SentRecord> out;
        for (const SentMessage& s : sent) {
            if (s.message.mType != kNetMsg_Batch) {
                out.push_back({s.message.mType, s.reliable, 0, 0});
                continue;
            }
            BatchReader reader(s.message.mData, s.message.mSize);
            BatchRecord r;
            while (reader.Next(r)) {
                SentRecord rec{r.type, s.reliable, 0, 0};
                EntityMessageHeader header;
                if (r.type == kNetMsg_Entity && header.Read(r.data, int(r.length))) {
                    rec.entityIndex = header.index;
                    rec.messageId = header.messageId;
                }
                out.push_back(rec);
            }
        }
        return out;
    }

    std::vector<SentMessage> sent;
    std::unique_ptr<NetMessage> pending;
};

// A server with its own 8 client slots and a fake clock; slot 0 is a local player reached
// through `toClient`, not started.
class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterServerTestClasses();
        previousClock = SetClock(&clock);
        clock.now = 1000;
        GameApp::mGameTime = 0.0f;
        GameApp::mFrameStep = 0.1f;
        gServerLog.clear();
        server = std::make_unique<Server>();
        server->SetClientSlots(slots);
        slots[0].mName = "player0";
        slots[0].mClientId = 0;
        slots[0].mActive = 1;
        slots[0].mTransport = &toClient;
    }

    void TearDown() override
    {
        server.reset();
        SetClock(previousClock);
        GameApp::mGameTime = 0.0f;
        GameApp::mFrameStep = 0.0f;
    }

    // A server entity made the way game code makes one.
    template <class T = ServerProbe>
    T* Make(const char* className, const char* name)
    {
        std::string key = std::string("TargetName=") + name;
        const char* params[] = {key.c_str()};
        return static_cast<T*>(CreateEntity(className, params, 1));
    }

    // Queues one message for the server, as an in-process collector would.
    void Queue(int32_t sender, uint32_t type, const void* data, uint32_t size, uint32_t session = 0)
    {
        NetMessage* m = new NetMessage();
        m->Set(NextMessageSequence(), session, kPeer_Server, sender, type, data, size);
        server->mInboundQueue.Append(m);
    }
    void QueueText(int32_t sender, uint32_t type, const char* text, uint32_t session = 0)
    {
        Queue(sender, type, text, uint32_t(std::strlen(text) + 1), session);
    }

    // One server tick at the given game time.
    void TickAt(float gameTime)
    {
        GameApp::mGameTime = gameTime;
        server->Tick();
    }

    FakeClock clock;
    Clock* previousClock = nullptr;
    ClientSlot slots[kMaxClientSlots];
    RecordingTransport toClient;
    std::unique_ptr<Server> server;
};
