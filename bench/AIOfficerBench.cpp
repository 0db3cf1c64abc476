// The officers' think in the demo office: twelve thinks of the team officers in turn, none with
// a search under way (target: 40 us a think, no heap block), and a line refused while the one
// before still plays (target: 1 us).

#include <benchmark/benchmark.h>

#include "HeapBlocks.h"
#include "OfficeGame.h"
#include "ai/AIOfficer.h"
#include "ai/AI_Entity.h"

namespace {

constexpr const char* kWork = "trov3_officer_bench";
constexpr int kThinksPerRound = 12;

// The office's director, its thinking passes stopped so only the benchmark thinks.
AI_Entity* StartOffice(GameApp*& app)
{
    app = StartOfficeGame(kWork);
    if (!app->mServer || !gAIEntity || !gAIEntity->mOfficers[8].mActive) {
        StopOfficeGame(app);
        return nullptr;
    }
    gAIEntity->mRunning = 0;
    return gAIEntity;
}

void BM_TwelveOfficerThinks(benchmark::State& state)
{
    GameApp* app = nullptr;
    AI_Entity* ai = StartOffice(app);
    if (!ai) {
        state.SkipWithError("the office did not start with its team");
        return;
    }
    float now = 1.0f;
    long blocks = 0;
    long searches = 0;
    for (auto _ : state) {
        const long before = HeapBlocks();
        for (int i = 0; i < kThinksPerRound; ++i) {
            AIOfficer& o = ai->mOfficers[8 + i % 4];
            searches += o.mMovement.IsSearching() ? 1 : 0;
            o.Think(now);
            now += 0.01f;
        }
        blocks += HeapBlocks() - before;
    }
    state.counters["heap_blocks"] = benchmark::Counter(double(blocks), benchmark::Counter::kAvgIterations);
    state.counters["searching"] = double(searches);
    StopOfficeGame(app);
}

void BM_RefusedLine(benchmark::State& state)
{
    GameApp* app = nullptr;
    AI_Entity* ai = StartOffice(app);
    if (!ai) {
        state.SkipWithError("the office did not start with its team");
        return;
    }
    AIOfficer& o = ai->mOfficers[8];
    o.mSpeech.WaitUntil(1.0e6f);
    int said = 0;
    for (auto _ : state)
        said += o.Say(10.0f, "PIE_CLEAR", 0, nullptr, nullptr) ? 1 : 0;
    state.counters["said"] = double(said);
    StopOfficeGame(app);
}

}  // namespace

BENCHMARK(BM_TwelveOfficerThinks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefusedLine)->Unit(benchmark::kNanosecond);
