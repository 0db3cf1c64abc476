/*
 * Times a server tick followed by a client update with 1000 entities whose replicated members
 * change every tick. TickEntity describes its three members to the class table, and LocalGame
 * links a server and a client through two in-process transports and ticks until the client holds
 * the entities. The benchmark then changes the values off the clock and times the step, counting
 * heap blocks for each side separately. The plugin record must be registered before a LocalGame is
 * built, because the entities are created by class name.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "HeapBlocks.h"
#include "StepTimes.h"
#include "game/EntityServices.h"
#include "game/GameApp.h"
#include "objects/ClassInfo.h"
#include "objects/ClientSlot.h"
#include "objects/Client.h"
#include "objects/EntityRecord.h"
#include "objects/GameEntity.h"
#include "objects/MessageTransport.h"
#include "objects/PluginRegistry.h"
#include "objects/ScalarProperty.h"
#include "objects/Server.h"
#include "objects/VectorProperty.h"

namespace {

constexpr int kEntities = 1000;
constexpr uint32_t kBenchEntityId = 9960;

// An entity with three replicated members, all changed every tick.
class TickEntity : public GameEntity {
public:
    TickEntity()
    {
        // The table is filled once, from the first instance, and shared by all later ones. Being
        // static, it stays valid for as long as the class row may refer to it.
        static PropertyRecord records[3];
        static bool filled = false;
        if (!filled) {
            records[0].InitFrom(this, mHealth, "mHealth", kPropertyMode_ServerToClient, 0);
            records[1].InitFrom(this, mPos, "mPos", kPropertyMode_ServerToClient, 0);
            records[2].InitFrom(this, mState, "mState", kPropertyMode_ServerToClient, 1);
            filled = true;
        }
        if (!sRow)
            sRow = ClassInfo::AddClass("tickentity", kBenchEntityId, "GameEntity", records, 3);
        // Needs the class row, so it comes after AddClass on the first construction.
        ClassInfo::InitProperties(sRow, this);
    }
    ClassInfo* GetClassInfo() override { return sRow; }
    const char* GetClassName() override { return "tickentity"; }
    uint32_t GetTypeId() override { return kBenchEntityId; }

    IntProperty mHealth;
    VectorProperty mPos;
    ByteProperty mState;

    static inline ClassInfo* sRow = nullptr;
};

// The name and id here have to match those given to AddClass and returned by the getters.
PluginRecord gTickEntityRecord(kPluginType_Entity, "tickentity", kBenchEntityId, &NewPlugin<GameEntity, TickEntity>);

// A server and a client in one process, linked by two in-process transports, with the local
// player's slot started, as a game start links them.
struct LocalGame {
    ClientSlot slots[GameApp::kClientSlotCount];
    MessageCollector toServer;
    MessageCollector toClient;
    Server server;
    Client client;
    std::vector<TickEntity*> entities;

    LocalGame()
    {
        toServer.Connect(&server);
        toClient.Connect(&client);
        // Slot 0 is set up by hand as an active, started local player whose messages travel
        // through toClient. Server and client are given the same slot array.
        slots[0].mClientId = 0;
        slots[0].mActive = 1;
        slots[0].mStarted = 1;
        slots[0].mTransport = &toClient;
        server.SetClientSlots(slots);
        server.SetInboundTransport(&toServer);
        client.SetClientSlots(slots);
        client.SetTransports(&toServer, &toClient, 0);
        for (int i = 0; i < kEntities; ++i)
            entities.push_back(static_cast<TickEntity*>(CreateEntityArgs("tickentity", nullptr)));
        client.RequestStart();
        // Until the client holds every entity, so that the measured ticks are steady ones.
        for (int i = 0; i < 10 && client.mAllEntities.GetCount() < kEntities; ++i)
            Tick();
        // One tick more after the entities have arrived. The wait above gives up after ten ticks,
        // in which case the \"client entities\" counter shows the shortfall.
        Tick();
    }

    void Change(int tick)
    {
        for (int i = 0; i < kEntities; ++i) {
            TickEntity& e = *entities[static_cast<size_t>(i)];
            // For tick 3 and entity 250, f = 3 + 2.5 = 5.5 and the position is (5.5, 11, 16.5).
            // The state byte wraps at 256 but still differs from one tick to the next.
            float f = static_cast<float>(tick) + static_cast<float>(i) * 0.01f;
            e.mHealth = tick + i;
            e.mPos.Set(f, 2.0f * f, 3.0f * f);
            e.mState = static_cast<uint8_t>(tick + i);
        }
    }

    void Tick()
    {
        // The server goes first so that the client's update can take in what this tick sent.
        server.Tick();
        client.Update();
    }

    // The same step, counting the heap blocks each side takes.
    void Tick(long* serverBlocks, long* clientBlocks)
    {
        // Three readings split the step: 100, 130 and 135 give the server 30 blocks and the client
        // 5.
        const long before = HeapBlocks();
        server.Tick();
        const long served = HeapBlocks();
        client.Update();
        *serverBlocks += served - before;
        *clientBlocks += HeapBlocks() - served;
    }
};

void BM_ServerTickAndClientUpdate(benchmark::State& state)
{
    // The library may call this function several times while settling on an iteration count; the
    // static makes the registration happen once.
    static bool registered = PluginRegistry::Global().Register(&gTickEntityRecord) > 0;
    benchmark::DoNotOptimize(registered);
    LocalGame game;
    int tick = 0;
    long serverBlocks = 0;
    long clientBlocks = 0;
    StepTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        game.Change(++tick);
        state.ResumeTiming();
        // A second clock around the same step keeps single times, from which the 99th percentile
        // is taken; the library itself reports an average.
        const auto start = StepTimes::Clock::now();
        game.Tick(&serverBlocks, &clientBlocks);
        times.Add(start);
    }
    state.counters["p99 us"] = times.Percentile99();
    state.counters["client entities"] = static_cast<double>(game.client.mAllEntities.GetCount());
    // Guards the divisions below when no iteration ran. The warm-up ticks are in neither the count
    // nor the block totals.
    const double ticks = tick > 0 ? tick : 1;
    state.counters["server_allocs_per_tick"] = static_cast<double>(serverBlocks) / ticks;
    state.counters["client_allocs_per_tick"] = static_cast<double>(clientBlocks) / ticks;
}
BENCHMARK(BM_ServerTickAndClientUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
