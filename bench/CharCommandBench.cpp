/*
 * Times how characters in a running map carry out script command lines, and counts the heap blocks
 * taken per line. Twenty characters are spawned once; each iteration then deals 200 lines among
 * them, ten to each, and makes them all visible again for the next round.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "HeapBlocks.h"
#include "OfficeGame.h"
#include "characters/Char.h"
#include "game/EntityServices.h"
#include "platform/FakePlatform.h"

namespace {

constexpr int kCharacters = 20;
constexpr int kLinesPerRound = 200;

// A script's round of lines to hostages: aims, items, posture, state jumps, hiding, moves and
// refusals, each line as the map logic and "ent" send it.
const char* const kLines[] = {"aim 90 10",     "aimat 400 40 300", "comply",        "uncomply",
                              "crouch",        "stand",            "useitem 5 door1", "setactions 65536",
                              "drop",          "hide desk",        "unhide",        "setstate standing",
                              "moveto hall_east", "transitem None", "dialog 1 0",   "frob now",
                              "secure",        "aim 540 -10",      "reload",        "evacuate"};

void BM_CommandLinesToHostages(benchmark::State& state)
{
    FakePlatform platform;
    GameApp* app = StartOfficeGame("commandbench");
    if (!app->mServer) {
        state.SkipWithError("the map did not start");
        StopOfficeGame(app);
        return;
    }
    std::vector<Char*> characters;
    for (int i = 0; i < kCharacters; ++i) {
        char name[32];
        char origin[64];
        std::snprintf(name, sizeof name, "TargetName=cmd%d", i);
        // Ten to a row: i = 13 stands at x = 40 + 3 * 30 = 130 and z = 40 + 1 * 50 = 90.
        std::snprintf(origin, sizeof origin, "Origin=%d 36 %d", 40 + (i % 10) * 30, 40 + (i / 10) * 50);
        characters.push_back(AsChar(CreateEntityArgs("FH1", name, origin, "CollideWorld=0", "CollideActors=0", nullptr)));
    }
    constexpr int kKinds = sizeof kLines / sizeof kLines[0];
    long blocks = 0;
    int taken = 0;
    for (auto _ : state) {
        const long before = HeapBlocks();
        for (int n = 0; n < kLinesPerRound; ++n) {
            Char* c = characters[static_cast<size_t>(n % kCharacters)];
            taken += c->ExecuteCommandString(kLines[(n / kCharacters + n) % kKinds], nullptr);
        }
        // Read before the characters are shown again, so that loop is left out of the heap count,
        // though it is still timed.
        blocks += HeapBlocks() - before;
        // The evacuated come back for the next round.
        for (Char* c : characters)
            c->mVisible = 1;
    }
    benchmark::DoNotOptimize(taken);
    state.SetItemsProcessed(state.iterations() * kLinesPerRound);
    state.counters["heap_blocks_per_line"] =
        benchmark::Counter(static_cast<double>(blocks) / (static_cast<double>(state.iterations()) * kLinesPerRound));
    StopOfficeGame(app);
}
BENCHMARK(BM_CommandLinesToHostages)->Unit(benchmark::kMicrosecond);

} // namespace
