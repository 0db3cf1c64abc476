#include <benchmark/benchmark.h>

#include <memory>

#include "HeapBlocks.h"
#include "OfficeGame.h"
#include "characters/Char.h"
#include "characters/CharItem.h"
#include "game/EntityServices.h"
#include "objects/EntityRecord.h"
#include "objects/PluginRegistry.h"
#include "platform/FakePlatform.h"

namespace {

constexpr float kFacingTheDoor = 3.14159265f;

// The HUD's use-target test of one frame: an officer's client copy in the back office facing the
// closed office door from 40 units, holding the item of the benchmark's class (an aimed gun, the
// empty hands), or looking up at the ceiling with it (the trace finds no entity).
void BM_FindUseTarget(benchmark::State& state, const char* itemClass, float pitch)
{
    FakePlatform platform;
    GameApp* app = StartOfficeGame("charitembench");
    if (!app->mServer || !app->mClient) {
        state.SkipWithError("the map did not start");
        StopOfficeGame(app);
        return;
    }
    Char* officer = AsChar(CreateEntityArgs("TRV", "TargetName=user", "Position=8", "Type=1", "Origin=584 36 270",
                                            nullptr));
    for (int i = 0; officer && i < 3; ++i) {
        StepServer(app->mServer, 0.02f);
        DeliverToClient(app);
    }
    EntityHandle h;
    h.SetFromRecord(officer);
    EntityRecord* r = officer ? h.ResolveIn(app->mClient->mAllEntities) : nullptr;
    Char* copy = r ? AsChar(r->mEntity) : nullptr;
    std::unique_ptr<CharItem> item(PluginRegistry::Global().CreateAs<CharItem>(kPluginType_CharItem, itemClass, 0));
    if (!copy || !item) {
        state.SkipWithError("no officer copy or no item");
        StopOfficeGame(app);
        return;
    }
    item->SetOwner(copy);
    item->SetCount(30);
    long blocks = 0;
    long answers = 0;
    for (auto _ : state) {
        int generic = 0;
        int flags = 0;
        const long before = HeapBlocks();
        answers += item->FindUseTarget(kFacingTheDoor, pitch, &generic, &flags) + generic;
        blocks += HeapBlocks() - before;
    }
    benchmark::DoNotOptimize(answers);
    state.counters["answers_per_call"] =
        benchmark::Counter(double(answers) / double(state.iterations()));
    state.counters["heap_blocks_per_call"] = benchmark::Counter(double(blocks) / double(state.iterations()));
    item.reset();
    StopOfficeGame(app);
}
BENCHMARK_CAPTURE(BM_FindUseTarget, AimedGunAtADoor, "M4", 0.0f)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FindUseTarget, EmptyHandsAtADoor, "None", 0.0f)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FindUseTarget, AimedGunAtTheCeiling, "M4", -1.4f)->Unit(benchmark::kMicrosecond);

}  // namespace
