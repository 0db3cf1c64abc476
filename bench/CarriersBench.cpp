/*
 * Times one frame of a server and a client joined in process while the server sends effects,
 * dialog lines, game events and sounds. The Game object writes small tables and sound files to a
 * temporary directory, loads them through the engine's file list and links the two sides with one
 * message collector per direction. Each iteration makes its requests on the server's senders, then
 * runs the server's tick and the client's update. Heap blocks are counted apart for the requests
 * and for the frame. The file list and tables are reached through global pointers, which Game sets
 * when built and resets when destroyed.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "HeapBlocks.h"
#include "StepTimes.h"
#include "effects/Effect.h"
#include "engine/EngineGlobals.h"
#include "engine/FileManager.h"
#include "entities/DialogPlayer.h"
#include "entities/EffectSender.h"
#include "entities/GameEventSender.h"
#include "entities/SoundSender.h"
#include "game/GameApp.h"
#include "game/GameServices.h"
#include "game/tables/DialogDataTable.h"
#include "game/tables/PresentationDataTables.h"
#include "game/tables/SoundDataTables.h"
#include "objects/ClassRegistrations.h"
#include "objects/Client.h"
#include "objects/ClientSlot.h"
#include "objects/EntityRecord.h"
#include "objects/MessageTransport.h"
#include "objects/PluginRegistry.h"
#include "objects/Server.h"
#include "objects/SoundProperty.h"
#include "support/DirectorySource.h"
#include "support/SoundFixture.h"
#include "tools/lib/SoundWriter.h"

namespace {

// An effect that lives for one client frame.
class BenchEffect : public Effect {
public:
    void Parse(const Vector3*, const Vector3*, const ParamList&) override {}
    // Returning 0 ends the effect at its first update, so the effects spawned in one frame do not
    // pile up over the run.
    int Update(float) override { return 0; }
};

// The registry is handed the address of this record, so it has static storage and stays valid
// after the Game that registered it is gone.
PluginRecord gBenchEffect{kPluginType_Effect, "BenchEffect", 9960, &NewPlugin<Effect, BenchEffect>};

// The real server and client of one game, joined in process, with a started client, an engine
// that plays sounds (on a mixer without output) and tables written into a temporary directory.
struct Game {
    // The order matters: files are written before the file list is installed, the list is
    // installed before the tables load by bare file name, and the server starts before the client
    // asks to.
    Game()
    {
        engineFiles = EngineGlobals::mFileManagers;
        RegisterAllClasses();
        PluginRegistry::Global().Register(&gBenchEffect);
        // The process id in the name keeps two runs at the same time out of each other's
        // directory.
        dir = std::filesystem::temp_directory_path() / ("carriers-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "fx.dat") << "Effects\n{\ndefault BenchEffect (a=1)\nspark BenchEffect (a=2)\n}\n";
        std::ofstream(dir / "Dialog.dat") << "KOL Message Editor   export\nProject\n-----\n"
                                             "RADIO  CHECK\n  SAY\n   1 RED_TEAM  Check.\n   A 1000\n";
        std::ofstream(dir / "sounds.dat") << "Sounds\n{\ndefault tick\nthud tick 100 10 500 0\n}\n";
        const std::vector<uint8_t> tick = sound_writer::MakeWav(sound_writer::Tone(440.0, 0.05, 8000));
        std::ofstream(dir / "tick.wav", std::ios::binary).write(reinterpret_cast<const char*>(tick.data()),
                                                                   static_cast<std::streamsize>(tick.size()));
        const std::vector<uint8_t> line = sound_writer::MakeWav(sound_writer::Tone(440.0, 1.0, 8000));
        std::ofstream(dir / "A1000.wav", std::ios::binary).write(reinterpret_cast<const char*>(line.data()),
                                                                    static_cast<std::streamsize>(line.size()));
        files.Add(new DirectorySource(dir));
        EngineGlobals::mFileManagers = &files;
        effects.Load("fx.dat", 1);
        dialog.Load("Dialog.dat", 1);
        sounds.Load("sounds.dat", 1);
        SetSoundTable(&sounds);
        SetEffectTable(&effects);
        SetDialogTable(&dialog);

        slots[0].mName = "player0";
        slots[0].mClientId = 0;
        slots[0].mActive = 1;
        slots[0].mTransport = &toClient;
        // Both sides are given the same slot array, and only slot 0 is filled in.
        server.SetClientSlots(slots);
        client.SetClientSlots(slots);
        client.SetTransports(&toServer, &toClient, 0);
        // Each collector is connected to its receiving end: toServer to the server, toClient to
        // the client.
        toServer.Connect(&server);
        toClient.Connect(&client);
        GameApp::mFrameStep = 0.1f;
        server.Start();
        client.RequestStart();
        // This first frame follows the start request, so it falls outside the measured loop.
        Frame();
    }
    // Closes the transports while both ends still exist and clears the global table pointers
    // before the members they point at are destroyed.
    ~Game()
    {
        toServer.Close();
        toClient.Close();
        SetEffectTable(nullptr);
        SetDialogTable(nullptr);
        SetSoundTable(nullptr);
        // The engine lets go of the sources it was given.
        EngineGlobals::mFileManagers = engineFiles;
        std::filesystem::remove_all(dir);
    }
    // The server goes first, so the client's update in the same frame can take what the tick sent.
    // Game time advances by 0.1, the same as mFrameStep.
    void Frame()
    {
        server.Tick();
        client.Update();
        GameApp::mGameTime += 0.1f;
        audio.Frame(100);
    }

    // Members are destroyed in reverse order, so the client and server go before the collectors,
    // slots, tables and files they were given, and the audio goes last.
    SoundFixture audio;
    FileManagerList* engineFiles = nullptr;
    std::filesystem::path dir;
    FileManagerList files;
    EffectDataTable effects;
    DialogDataTable dialog;
    SoundDataTable sounds;
    ClientSlot slots[kMaxClientSlots];
    MessageCollector toServer;
    MessageCollector toClient;
    Server server;
    Client client;
};

// One server frame that sends 16 effects (and keeps 200 more waiting in the ring), 4 dialog lines,
// 100 game events and the argument's number of sounds (0 or 16), and the client's frame that
// spawns, plays and queues them. Each sound played starts a new engine instance on a streaming
// buffer, which is what the 16-sound frame costs above the other.
void BM_CarrierFrame(benchmark::State& state)
{
    Game game;
    EffectSender* effects = game.server.GetEffectSender();
    DialogPlayer* dialog = game.server.GetDialogPlayer();
    GameEventSender* events = game.server.GetGameEventSender();
    SoundSender* sounds = game.server.GetSoundSender();
    const int soundsPerFrame = static_cast<int>(state.range(0));
    int entry = 0;
    // The entry is looked up once here, which keeps the search by name out of the measured frames.
    game.dialog.Lookup("RADIO", "SAY", "CHECK", &entry);
    const Vector3 at{1.0f, 2.0f, 3.0f};
    // Fills the ring before the loop, so the frames are measured against a standing backlog.
    for (int i = 0; i < 200 + 16; ++i)
        effects->Send("spark", &at, nullptr, nullptr);
    long sendAllocations = 0;
    long frameAllocations = 0;
    long frames = 0;
    StepTimes times;
    for (auto _ : state) {
        const auto start = StepTimes::Clock::now();
        const long before = HeapBlocks();
        for (int i = 0; i < soundsPerFrame; ++i)
            sounds->Send("thud", &at);
        // The ring stays at 200: what EndFrame moves out is sent anew.
        for (int i = 0; i < 16; ++i)
            effects->Send("spark", &at, nullptr, nullptr);
        for (int i = 0; i < 4; ++i)
            dialog->PlayEntry(entry, nullptr);
        // The ids run from 1 to 28 and start over: 100 events make three full rounds (84) and then
        // ids 1 to 16.
        for (int i = 0; i < 100; ++i)
            events->Send(static_cast<uint32_t>(1 + i % 28));
        // One reading closes the count of the requests and opens the count of the frame, so no
        // block falls between the two.
        const long sent = HeapBlocks();
        sendAllocations += sent - before;
        game.Frame();
        // Empties the client's event queue within the frame's time and count, so events do not
        // gather from one iteration to the next. There may be no client copy, hence the test.
        if (GameEventSender* copy = game.client.mGameEventSender)
            while (copy->PopEvent()) {
            }
        frameAllocations += HeapBlocks() - sent;
        times.Add(start);
        ++frames;
    }
    state.counters["p99 us"] = times.Percentile99();
    // The test on frames avoids dividing by zero if the loop never ran.
    state.counters["request_allocs_per_frame"] = frames ? double(sendAllocations) / double(frames) : 0.0;
    state.counters["frame_allocs_per_frame"] = frames ? double(frameAllocations) / double(frames) : 0.0;
    state.counters["ring"] = effects->GetBacklog();
}
// The argument is the number of sounds per frame, read through state.range(0).
BENCHMARK(BM_CarrierFrame)->Arg(0)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
