#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "effects/Effect.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "entities/DialogPlayer.h"
#include "entities/EffectSender.h"
#include "entities/GameEventSender.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/DialogDataTable.h"
#include "game/tables/PresentationDataTables.h"
#include "objects/ClassRegistrations.h"
#include "objects/Client.h"
#include "objects/ClientSlot.h"
#include "objects/EntityRecord.h"
#include "objects/MessageTransport.h"
#include "objects/PluginRegistry.h"
#include "objects/Server.h"
#include "support/DirectorySource.h"

// Heap blocks taken by the whole program (every operator new ends in malloc), counted so the
// benchmark can report them.
namespace {
std::atomic<long> gAllocations{0};
}

extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* malloc(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

namespace {

// An effect that lives for one client frame.
class BenchEffect : public Effect {
public:
    void Parse(const Vector3*, const Vector3*, ParamList&) override {}
    int Update(float) override { return 0; }
};

PluginRecord gBenchEffect{kPluginType_Effect, "BenchEffect", 9960, &NewPlugin<Effect, BenchEffect>};

// The real server and client of one game, joined in process, with a started client and tables
// written into a temporary directory.
struct Game {
    Game()
    {
        RegisterAllClasses();
        PluginRegistry::Global().Register(&gBenchEffect);
        dir = std::filesystem::temp_directory_path() / ("carriers-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "fx.dat") << "Effects\n{\ndefault BenchEffect (a=1)\nspark BenchEffect (a=2)\n}\n";
        std::ofstream(dir / "Dialog.dat") << "KOL Message Editor   export\nProject\n-----\n"
                                             "RADIO  CHECK\n  SAY\n   1 RED_TEAM  Check.\n   A 1000\n";
        files.Add(new DirectorySource(dir));
        EngineGlobals::mFileManagers = &files;
        effects.Load("fx.dat", 1);
        dialog.Load("Dialog.dat", 1);
        SetEffectTable(&effects);
        SetDialogTable(&dialog);

        slots[0].mName = "player0";
        slots[0].mClientId = 0;
        slots[0].mActive = 1;
        slots[0].mTransport = &toClient;
        server.SetClientSlots(slots);
        client.SetClientSlots(slots);
        client.SetTransports(&toServer, &toClient, 0);
        toServer.Connect(&server);
        toClient.Connect(&client);
        GameApp::mFrameStep = 0.1f;
        server.Start();
        client.RequestStart();
        Frame();
    }
    ~Game()
    {
        toServer.Close();
        toClient.Close();
        SetEffectTable(nullptr);
        SetDialogTable(nullptr);
        EngineGlobals::mFileManagers = nullptr;
        std::filesystem::remove_all(dir);
    }
    void Frame()
    {
        server.Tick();
        client.Update();
        GameApp::mGameTime += 0.1f;
    }

    std::filesystem::path dir;
    FileManagerList files;
    EffectDataTable effects;
    DialogDataTable dialog;
    ClientSlot slots[kMaxClientSlots];
    MessageCollector toServer;
    MessageCollector toClient;
    Server server;
    Client client;
};

// One server frame that sends 16 effects (and keeps 200 more waiting in the ring), 4 dialog
// lines and 100 game events, and the client's frame that spawns, plays and queues them.
void BM_CarrierFrame(benchmark::State& state)
{
    Game game;
    EffectSender* effects = game.server.GetEffectSender();
    DialogPlayer* dialog = game.server.GetDialogPlayer();
    GameEventSender* events = game.server.GetGameEventSender();
    int entry = 0;
    game.dialog.Lookup("RADIO", "SAY", "CHECK", &entry);
    const Vector3 at{1.0f, 2.0f, 3.0f};
    for (int i = 0; i < 200 + 16; ++i)
        effects->Send("spark", &at, nullptr, nullptr);
    long sendAllocations = 0;
    long frameAllocations = 0;
    long frames = 0;
    for (auto _ : state) {
        const long before = gAllocations.load(std::memory_order_relaxed);
        // The ring stays at 200: what EndFrame moves out is sent anew.
        for (int i = 0; i < 16; ++i)
            effects->Send("spark", &at, nullptr, nullptr);
        for (int i = 0; i < 4; ++i)
            dialog->PlayEntry(entry, nullptr);
        for (int i = 0; i < 100; ++i)
            events->Send(static_cast<uint32_t>(1 + i % 28));
        const long sent = gAllocations.load(std::memory_order_relaxed);
        sendAllocations += sent - before;
        game.Frame();
        if (GameEventSender* copy = game.client.mGameEventSender)
            while (copy->PopEvent()) {
            }
        frameAllocations += gAllocations.load(std::memory_order_relaxed) - sent;
        ++frames;
    }
    state.counters["request_allocs_per_frame"] = frames ? double(sendAllocations) / double(frames) : 0.0;
    state.counters["frame_allocs_per_frame"] = frames ? double(frameAllocations) / double(frames) : 0.0;
    state.counters["ring"] = effects->GetBacklog();
}
BENCHMARK(BM_CarrierFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
