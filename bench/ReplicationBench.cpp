/*
 * Measures both ends of entity replication: a server world writing one tick of changes into
 * batches, and a client world applying such batches to its own records. A transport that stores
 * what it is sent stands between them, so no network takes part. Both worlds create the same
 * number of entities in the same order, which lets the index in a message header select the
 * matching record on the other side.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "objects/ClassInfo.h"
#include "objects/EntityRecord.h"
#include "objects/GameEntity.h"
#include "objects/MessageBatch.h"
#include "objects/MessageTransport.h"
#include "objects/NetMessage.h"
#include "objects/ScalarProperty.h"
#include "objects/Server.h"
#include "objects/VectorProperty.h"

namespace {

constexpr int kEntities = 4000;

// An entity with five replicated members, all stored every tick.
class BenchEntity : public GameEntity {
public:
    BenchEntity()
    {
        static PropertyRecord records[5];
        // The first entity constructed describes the members and registers the class; later ones
        // find row set and only run InitProperties on themselves.
        static ClassInfo* row = nullptr;
        if (!row) {
            records[0].InitFrom(this, mA, "mA", kPropertyMode_ServerToClient, 0);
            records[1].InitFrom(this, mB, "mB", kPropertyMode_ServerToClient, 0);
            records[2].InitFrom(this, mC, "mC", kPropertyMode_ServerToClient, 1);
            records[3].InitFrom(this, mD, "mD", kPropertyMode_ServerToClient, 0);
            records[4].InitFrom(this, mE, "mE", kPropertyMode_ServerToClient, 0);
            row = ClassInfo::AddClass("benchentity", 9950, "GameEntity", records, 5);
        }
        ClassInfo::InitProperties(row, this);
    }
    uint32_t GetTypeId() override { return 9950; }

    FloatProperty mA;
    FloatProperty mB;
    IntProperty mC;
    VectorProperty mD;
    ByteProperty mE;
};

// Keeps the batches of one tick without copying them, so the bench measures the writing.
class KeepingTransport : public MessageTransport {
public:
    int Send(const NetMessage* message, int) override
    {
        // Takes mSize bytes into a vector of its own, so the batch stays readable after Send
        // returns.
        batches.emplace_back(message->mData, message->mData + message->mSize);
        return 1;
    }
    int Read(UIWindow*) override { return 1; }
    int Broadcast(const NetMessage*, int) override { return 1; }

    std::vector<std::vector<uint8_t>> batches;
};

struct World {
    Server server;
    std::vector<EntityRecord*> records;

    explicit World(int side)
    {
        for (int i = 0; i < kEntities; ++i) {
            EntityRecord* record = new EntityRecord();
            record->mSide = side;
            // The new entity's pointer is not kept here. At() reaches it through record->mEntity,
            // so it has to be constructed between these two calls.
            EntityRecord::SetUnderConstruction(record);
            new BenchEntity();
            EntityRecord::SetUnderConstruction(nullptr);
            record->mMagic = uint32_t(1000 + i);
            // The client benchmark uses the header's index as a position in records, so Add must
            // number them 0, 1, 2 and so on, in creation order.
            record->mIndex = server.mAllEntities.Add(record);
            records.push_back(record);
        }
    }

    BenchEntity& At(int i) { return *static_cast<BenchEntity*>(records[size_t(i)]->mEntity); }

    // Values depend on the tick, so each store differs from the previous tick's. With tick 1 and
    // entity 300, f is about 4, mC is 301 and mE wraps to 301 - 256 = 45.
    void StoreAll(int tick)
    {
        for (int i = 0; i < kEntities; ++i) {
            BenchEntity& e = At(i);
            const float f = float(tick) + float(i) * 0.01f;
            e.mA = f;
            e.mB = -f;
            e.mC = tick + i;
            e.mD.Set(f, f * 2.0f, f * 3.0f);
            e.mE = uint8_t(tick + i);
        }
    }

    // The changes part of one server tick for client 0.
    void WriteTick(KeepingTransport& transport)
    {
        // Marking comes first so that WriteUpdates has records to write, and the list is cleared
        // only after the flush, leaving the next tick to start afresh.
        server.mChangedRecords.MarkChangedAll();
        server.mBatch.Begin(&transport, 0, kPeer_Server, 0);
        server.mBatch.Add(kNetMsg_FrameMarker, nullptr, 0, nullptr, 0, 0);
        server.mChangedRecords.WriteUpdates(0, 0);
        server.mBatch.Flush(0);
        server.mBatch.ResetCounters();
        server.mChangedRecords.ClearChanged();
        server.mChangedRecords.Empty();
    }
};

void BM_ServerWriteUpdate(benchmark::State& state)
{
    World world(1);
    KeepingTransport transport;
    int tick = 0;
    for (auto _ : state) {
        // Storing the new values and dropping the old batches stay outside the measured time.
        state.PauseTiming();
        transport.batches.clear();
        world.StoreAll(++tick);
        state.ResumeTiming();
        world.WriteTick(transport);
    }
    // The transport is emptied before each tick, so this is the size of the last tick alone, not a
    // sum over iterations.
    size_t bytes = 0;
    for (const std::vector<uint8_t>& batch : transport.batches) bytes += batch.size();
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ServerWriteUpdate)->Unit(benchmark::kMillisecond);

void BM_ClientApplyUpdate(benchmark::State& state)
{
    // Only the batches outlive the inner block; the same single tick is then applied in every
    // iteration.
    std::vector<std::vector<uint8_t>> batches;
    {
        World server(1);
        KeepingTransport transport;
        server.StoreAll(1);
        server.WriteTick(transport);
        batches = transport.batches;
    }
    World client(0);
    for (auto _ : state) {
        for (const std::vector<uint8_t>& batch : batches) {
            BatchReader reader(batch.data(), uint32_t(batch.size()));
            BatchRecord r;
            while (reader.Next(r)) {
                EntityMessageHeader header;
                // Passes over the frame marker that opens the tick, and entity messages whose
                // header cannot be read.
                if (r.type != kNetMsg_Entity || !header.Read(r.data, int(r.length))) continue;
                EntityRecord* record = client.records[header.index];
                // The property data follows the header, so both the pointer and the length move by
                // kSize.
                record->mPropertyList.ReadAll(r.data + EntityMessageHeader::kSize,
                                              int(r.length) - EntityMessageHeader::kSize);
            }
        }
    }
    // Reading a member of the last entity gives the applied data a use; the server stored 1 + 3999
    // * 0.01, about 40.99, there.
    benchmark::DoNotOptimize(client.At(kEntities - 1).mA.Get());
}
BENCHMARK(BM_ClientApplyUpdate)->Unit(benchmark::kMillisecond);

}  // namespace
