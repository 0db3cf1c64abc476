/*
 * Times one client frame of scene-object updates and render-object lists for fifty characters, and
 * counts heap blocks and render objects. The characters are spawned on the server, a few steps are
 * delivered to the client, and each server character is then matched with its client copy. The
 * measured loop works on the copies alone.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "HeapBlocks.h"
#include "OfficeGame.h"
#include "characters/Char.h"
#include "game/EntityServices.h"
#include "objects/EntityRecord.h"
#include "platform/FakePlatform.h"

namespace {

constexpr int kCharacters = 50;
constexpr int kCapacity = 16;

// Fifty suspects standing over the lobby of the running demo map, every other one wounded (its
// figure stained) and leaning, so its view offset is still being followed; one client frame of
// their scene-object updates and render-object lists.
void BM_FiftyCharactersSceneObjectsAndRenderObjects(benchmark::State& state)
{
    FakePlatform platform;
    GameApp* app = StartOfficeGame("charrenderbench");
    if (!app->mServer || !app->mClient) {
        state.SkipWithError("the map did not start");
        StopOfficeGame(app);
        return;
    }
    std::vector<Char*> servers;
    for (int i = 0; i < kCharacters; ++i) {
        char name[32];
        char origin[64];
        std::snprintf(name, sizeof name, "TargetName=shown%d", i);
        std::snprintf(origin, sizeof origin, "Origin=%d 36 %d", 40 + (i % 10) * 30, 40 + (i / 10) * 50);
        Char* c = AsChar(CreateEntityArgs("BG1", name, origin, "Skin=bg1_jacket", i % 2 ? "health=70" : "health=100",
                                          nullptr));
        if (!c) {
            state.SkipWithError("a character did not spawn");
            StopOfficeGame(app);
            return;
        }
        servers.push_back(c);
    }
    // The client copies have to exist before they are looked up, so the server is stepped and its
    // changes delivered three times first.
    for (int i = 0; i < 3; ++i) {
        StepServer(app->mServer, 0.02f);
        DeliverToClient(app);
    }
    std::vector<Char*> copies;
    for (Char* c : servers) {
        // A handle taken from the server's character is resolved in the client's own entity list,
        // which yields the copy and not the original.
        EntityHandle h;
        h.SetFromRecord(c);
        EntityRecord* r = h.ResolveIn(app->mClient->mAllEntities);
        Char* copy = r ? AsChar(r->mEntity) : nullptr;
        if (!copy) {
            state.SkipWithError("a character has no client copy");
            StopOfficeGame(app);
            return;
        }
        copies.push_back(copy);
    }

    // Each character writes over the same array; just the returned counts are kept.
    RenderObject* out[kCapacity];
    long blocks = 0;
    long objects = 0;
    int frame = 0;
    for (auto _ : state) {
        // Every other character leans one way and the other, so its offset keeps moving.
        const float lean = (++frame & 1) ? 0.0872665f : -0.0872665f;
        // Starting at 1 and stepping by 2 picks the characters spawned with health=70, since
        // copies has the same order as the spawning. The lean is 5 degrees in radians, so x swings
        // between about 4.36 and -4.36 and changes sign each frame.
        for (size_t i = 1; i < copies.size(); i += 2)
            copies[i]->mViewOffset = Vector3{5.0f * lean * 10.0f, 0.0f, lean};
        // Counting starts after the offsets are set, so the heap figure covers just the two calls
        // below; the timing includes both.
        const long before = HeapBlocks();
        for (Char* c : copies) {
            c->UpdateSceneObjects(0.016f);
            objects += c->GetRenderObjects(out, kCapacity);
        }
        blocks += HeapBlocks() - before;
    }
    benchmark::DoNotOptimize(objects);
    state.SetItemsProcessed(state.iterations() * kCharacters);
    state.counters["heap_blocks_per_frame"] =
        benchmark::Counter(static_cast<double>(blocks) / static_cast<double>(state.iterations()));
    // Divided by iterations times fifty, this is an average per character, while the heap figure
    // above is per frame of all fifty.
    state.counters["render_objects_per_character"] = benchmark::Counter(
        static_cast<double>(objects) / (static_cast<double>(state.iterations()) * kCharacters));
    StopOfficeGame(app);
}
BENCHMARK(BM_FiftyCharactersSceneObjectsAndRenderObjects)->Unit(benchmark::kMicrosecond);

}  // namespace
