/*
 * Measures two character costs inside a running office game: posting events to state machines and
 * spawning fifty characters of one kind. Each benchmark builds its own CharacterGame, which starts
 * the game and stops it when the benchmark returns, and gives up early if no server came up.
 * Starting the game and removing spawned characters stay outside the timed part.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "HeapBlocks.h"
#include "OfficeGame.h"
#include "characters/Char.h"
#include "characters/CharHandlerTable.h"
#include "game/EntityServices.h"
#include "objects/EntityRecord.h"
#include "platform/FakePlatform.h"

namespace {

constexpr int kCharacters = 50;
constexpr int kEventsPerRound = 1000;

// Hostages spread over the lobby of the running demo map.
struct CharacterGame {
    FakePlatform platform;
    GameApp* app = nullptr;

    CharacterGame() { app = StartOfficeGame("characterbench"); }
    // This body runs before the members are destroyed, so the platform still exists while the game
    // stops.
    ~CharacterGame() { StopOfficeGame(app); }

    Char* Spawn(const char* kind, int i)
    {
        char name[32];
        char origin[64];
        std::snprintf(name, sizeof name, "TargetName=bench%d", i);
        // Ten to a row: i = 23 stands at x = 40 + 3 * 30 = 130 and z = 40 + 2 * 50 = 140.
        std::snprintf(origin, sizeof origin, "Origin=%d 36 %d", 40 + (i % 10) * 30, 40 + (i / 10) * 50);
        return AsChar(CreateEntityArgs(kind, name, origin, "CollideWorld=0", "CollideActors=0", nullptr));
    }
};

// A hostage's round of events: complying and back, blocked uses, defaults, drops and stops.
const char* const kEvents[] = {"comply", "itemuse", "stop", "uncomply", "lturn", "stop", "jump", "aim", "crouch",
                               "stand"};

void BM_PostEventsOverFiftyCharacters(benchmark::State& state)
{
    CharacterGame game;
    if (!game.app->mServer) {
        state.SkipWithError("the map did not start");
        return;
    }
    std::vector<Char*> characters;
    for (int i = 0; i < kCharacters; ++i)
        characters.push_back(game.Spawn("FH1", i));
    // Each character's event numbers, looked up once as the numeric messages carry them.
    constexpr int kKinds = sizeof kEvents / sizeof kEvents[0];
    int events[kKinds];
    // The numbers come from the first character and are posted to all fifty, which relies on their
    // being of one kind.
    for (int e = 0; e < kKinds; ++e)
        events[e] = characters[0]->mStateMachine->FindEvent(kEvents[e], 0);

    long blocks = 0;
    int handled = 0;
    for (auto _ : state) {
        const long before = HeapBlocks();
        for (int n = 0; n < kEventsPerRound; ++n) {
            // Each event goes to all fifty before the next is used: n = 0 to 49 post comply, n =
            // 50 to 99 itemuse. A round thus runs through the ten names twice.
            Char* c = characters[static_cast<size_t>(n % kCharacters)];
            handled += c->mStateMachine->PostEvent(events[(n / kCharacters) % kKinds], nullptr);
        }
        blocks += HeapBlocks() - before;
    }
    benchmark::DoNotOptimize(handled);
    state.SetItemsProcessed(state.iterations() * kEventsPerRound);
    state.counters["heap_blocks_per_event"] =
        benchmark::Counter(static_cast<double>(blocks) / (static_cast<double>(state.iterations()) * kEventsPerRound));
}
BENCHMARK(BM_PostEventsOverFiftyCharacters)->Unit(benchmark::kMicrosecond);

void BM_SpawnFiftyCharactersOfOneKind(benchmark::State& state)
{
    CharacterGame game;
    if (!game.app->mServer) {
        state.SkipWithError("the map did not start");
        return;
    }
    const int tablesBefore = game.app->mDataTables.LoadedCount();
    int round = 0;
    for (auto _ : state) {
        std::vector<Char*> characters;
        for (int i = 0; i < kCharacters; ++i)
            characters.push_back(game.Spawn("BG1", round * kCharacters + i));
        // Removal, the server step and the delivery run with the timer stopped, so they do not add
        // to the spawn time.
        state.PauseTiming();
        for (Char* c : characters)
            c->Remove();
        StepServer(game.app->mServer, 0.1f);
        DeliverToClient(game.app);
        ++round;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
    // The kind's tables are loaded by the first spawn and shared by the others.
    state.counters["tables_loaded"] = game.app->mDataTables.LoadedCount() - tablesBefore;
}
BENCHMARK(BM_SpawnFiftyCharactersOfOneKind)->Unit(benchmark::kMillisecond);

} // namespace
