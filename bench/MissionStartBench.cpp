/*
 * Times how long a level entity takes to create the characters for 12 officer starts and 1000
 * grouped starts. Each round places the start points with the clock paused, times CreateCharacters
 * alone, then counts and removes the characters and steps the game before the next round.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "OfficeGame.h"
#include "characters/Char.h"
#include "entities/WorldSpawn.h"
#include "game/EntityServices.h"
#include "platform/FakePlatform.h"
#include "support/DemoMapPeople.h"

namespace {

constexpr int kOfficers = 12;
constexpr int kGroups = 50;
constexpr int kStartsPerGroup = 20;

// The running demo map without its people, where each round places the start points of twelve
// officers and fifty groups of twenty character start points, and the level entity that reads them.
struct MissionStartGame {
    FakePlatform platform;
    GameApp* app = nullptr;

    MissionStartGame()
    {
        app = StartOfficeGame("missionstartbench");
        if (app->mServer) {
            // People left on the map would be counted with the created characters, as the count
            // takes every Char.
            RemoveDemoMapPeople();
            Step();
        }
    }
    ~MissionStartGame() { StopOfficeGame(app); }

    void Step()
    {
        StepServer(app->mServer, 0.1f);
        DeliverToClient(app);
    }

    worldspawn* Place()
    {
        char text[3][64];
        for (int n = 0; n < kOfficers; ++n) {
            std::snprintf(text[0], sizeof text[0], "Position=%d", n);
            // Four columns, 30 units apart: officer 5 stands at x 70, z 70.
            std::snprintf(text[1], sizeof text[1], "Origin=%d 0 %d", 40 + (n % 4) * 30, 40 + (n / 4) * 30);
            CreateEntityArgs("trv_start", "TargetName=trv_start", text[0], text[1], "EntryPort=0", nullptr);
        }
        // Groups of hostages, suspects and civilians, their members interleaved as a map lists them.
        const char* const kinds[] = {"Skin=fh1_suit", "Skin=bg1_jacket", "Skin=fh1_courier"};
        const char* const types[] = {"Type=4", "Type=3", "Type=2"};
        // Members form the outer loop, so the list runs group0 to group49 and then starts again at
        // group0.
        for (int i = 0; i < kStartsPerGroup; ++i)
            for (int g = 0; g < kGroups; ++g) {
                std::snprintf(text[0], sizeof text[0], "TargetName=group%d", g);
                // Only 100 spots exist, so ten starts share each; group 13's member 4 stands at x
                // 125, z 132.
                std::snprintf(text[1], sizeof text[1], "Origin=%d 0 %d", 20 + (g % 10) * 35, 20 + (i % 10) * 28);
                // Skin and type share the index g % 3, which keeps them paired. Groups with
                // remainder 1 get a weapon and the others a mass, so each start has the same
                // number of arguments.
                CreateEntityArgs("char_start", text[0], text[1], kinds[g % 3], types[g % 3], "StartMode=0",
                                 g % 3 == 1 ? "weapon=9" : "Mass=50", nullptr);
            }
        return AsWorldSpawn(CreateEntityArgs("worldspawn", "flowrate=1", nullptr));
    }
};

void BM_CreateCharactersOfTwelveOfficersAndFiftyGroups(benchmark::State& state)
{
    MissionStartGame game;
    if (!game.app->mServer || !game.app->mCareer) {
        state.SkipWithError("the map did not start");
        return;
    }
    int created = 0;
    for (auto _ : state) {
        state.PauseTiming();
        worldspawn* level = game.Place();
        state.ResumeTiming();
        level->CreateCharacters(*game.app->mCareer);
        state.PauseTiming();
        // Reset each round, so the check after the loop sees the last round's count and not a sum.
        created = 0;
        EntityIterator it;
        while (GameEntity* person = it.NextOfClass("Char")) {
            ++created;
            person->Remove();
        }
        game.Step();
        state.ResumeTiming();
    }
    // Expects 12 + 50 = 62: each group of twenty starts yields one character.
    if (created != kOfficers + kGroups)
        state.SkipWithError("the start did not create every officer and one character a group");
    state.counters["characters"] = created;
}
BENCHMARK(BM_CreateCharactersOfTwelveOfficersAndFiftyGroups)->Unit(benchmark::kMillisecond);

} // namespace
