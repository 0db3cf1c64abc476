// The AI record's small steps that every think takes many times: a percentage pushed both ways,
// a roll of each kind and a speech check. Target: 20 ns a step.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "ai/AIParameters.h"
#include "ai/AIPercent.h"
#include "ai/AIWaitState.h"
#include "engine/MathUtils.h"

namespace {

void BM_PercentAddScaled(benchmark::State& state)
{
    SeedRandom(1);
    AIPercent p;
    p.Set(40);
    int16_t n = 7;
    for (auto _ : state) {
        p.AddScaled(n);
        p.AddScaled(int16_t(-n));
        benchmark::DoNotOptimize(p.mValue);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_PercentAddScaled);

void BM_PercentRoll(benchmark::State& state)
{
    SeedRandom(1);
    AIPercent p;
    p.Set(60);
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.Roll(1));
        benchmark::DoNotOptimize(p.Roll(-2));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_PercentRoll);

void BM_SpeechMaySpeak(benchmark::State& state)
{
    SeedRandom(1);
    gAIParams = AIParameters{};
    AISpeechTimer timer;
    timer.Start(0.0f);
    float now = 0.0f;
    for (auto _ : state) {
        // Past the one-second spacing each time, so every check reaches the draw.
        now += 1.5f;
        benchmark::DoNotOptimize(timer.MaySpeak(now, AISpeechTimer::kFrequency_Average));
        if (now > 300.0f) {
            now = 0.0f;
            timer.Start(0.0f);
            timer.mLastCheck = -999.0f;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpeechMaySpeak);

}  // namespace
