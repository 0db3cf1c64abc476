#pragma once

// The times of a benchmark's last 1,000 steps, for their 99th percentile: one slow step in a
// hundred is a dropped frame however good the mean looks.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>

class StepTimes {
public:
    using Clock = std::chrono::steady_clock;

    void Add(Clock::time_point start)
    {
        mMicroseconds[mCount++ % kKept] = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }
    // Of the kept steps; 0 before the first.
    double Percentile99() const
    {
        const size_t kept = std::min(mCount, kKept);
        if (kept == 0)
            return 0.0;
        std::array<double, kKept> sorted = mMicroseconds;
        const size_t rank = kept - 1 - kept / 100;
        std::nth_element(sorted.begin(), sorted.begin() + rank, sorted.begin() + kept);
        return sorted[rank];
    }
    // The percentile as "p99 us" and `blocks`, taken over all steps, per step as `blocksName`.
    void Report(benchmark::State& state, long blocks, const char* blocksName) const
    {
        state.counters["p99 us"] = Percentile99();
        state.counters[blocksName] = benchmark::Counter(double(blocks), benchmark::Counter::kAvgIterations);
    }

private:
    static constexpr size_t kKept = 1000;
    std::array<double, kKept> mMicroseconds{};
    size_t mCount = 0;
};

// Runs `trace` as the measured loop, then 1,000 more one by one, timed after the loop so the clock
// stays out of the rate; reports them with the loop's heap blocks (read by `heapBlocks`) per trace.
template <class Trace, class Blocks>
void MeasureTraces(benchmark::State& state, Trace&& trace, Blocks&& heapBlocks)
{
    const long blocksBefore = heapBlocks();
    for (auto _ : state)
        trace();
    const long blocks = heapBlocks() - blocksBefore;
    state.SetItemsProcessed(state.iterations());
    StepTimes times;
    for (int k = 0; k < 1000; ++k) {
        const auto start = StepTimes::Clock::now();
        trace();
        times.Add(start);
    }
    times.Report(state, blocks, "heap blocks per trace");
}
