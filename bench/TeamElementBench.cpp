// The team elements in the demo office: the three element thinks of the officer pass, the whole
// team following Petrov (target: 30 us, no heap block a round), and the whole team falling in on
// him, four members placed (target: 200 us).

#include <benchmark/benchmark.h>

#include "HeapBlocks.h"
#include "OfficeGame.h"
#include "ai/AI_Entity.h"
#include "ai/TeamElement.h"

namespace {

constexpr const char* kWork = "trov3_element_bench";

// The office's director, its passes stopped so only the benchmark thinks, the whole team
// following Petrov.
AI_Entity* StartOffice(GameApp*& app)
{
    app = StartOfficeGame(kWork);
    if (!app->mServer || !gAIEntity || gAIEntity->mElements[AI_Entity::kWholeElement].mMemberCount != 4) {
        StopOfficeGame(app);
        return nullptr;
    }
    gAIEntity->mRunning = 0;
    gAIEntity->mElements[AI_Entity::kWholeElement].FallIn(1.0f, 0, 0);
    return gAIEntity;
}

void BM_ThreeElementThinks(benchmark::State& state)
{
    GameApp* app = nullptr;
    AI_Entity* ai = StartOffice(app);
    if (!ai) {
        state.SkipWithError("the office did not start with its team");
        return;
    }
    // Within the 3 s between rebuilds, so a round measures the follow think's own steps.
    const float now = 2.0f;
    long blocks = 0;
    for (auto _ : state) {
        const long before = HeapBlocks();
        for (TeamElement& e : ai->mElements)
            e.Think(now);
        blocks += HeapBlocks() - before;
    }
    state.counters["heap_blocks"] = benchmark::Counter(double(blocks), benchmark::Counter::kAvgIterations);
    StopOfficeGame(app);
}

void BM_FallInOfFour(benchmark::State& state)
{
    GameApp* app = nullptr;
    AI_Entity* ai = StartOffice(app);
    if (!ai) {
        state.SkipWithError("the office did not start with its team");
        return;
    }
    TeamElement& whole = ai->mElements[AI_Entity::kWholeElement];
    float now = 2.0f;
    long blocks = 0;
    for (auto _ : state) {
        const long before = HeapBlocks();
        whole.FallIn(now, 0, 0);
        blocks += HeapBlocks() - before;
        now += 0.01f;
    }
    state.counters["heap_blocks"] = benchmark::Counter(double(blocks), benchmark::Counter::kAvgIterations);
    StopOfficeGame(app);
}

}  // namespace

BENCHMARK(BM_ThreeElementThinks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FallInOfFour)->Unit(benchmark::kMicrosecond);
