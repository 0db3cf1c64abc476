// An officer's handling with the demo office's suspects, hostages and civilians all in view in
// the hall (up to ten): one handling of the nearest suspect, and one of the most relevant
// hostage or civilian (targets: 20 us each, no heap block).

#include <benchmark/benchmark.h>

#include "HeapBlocks.h"
#include "OfficeGame.h"
#include "ai/AIOfficer.h"
#include "ai/AI_Entity.h"
#include "characters/Char.h"

namespace {

constexpr const char* kWork = "trov3_handling_bench";
constexpr int kInView = 10;

void Place(AI_Entity& ai, AICharacter& c, float x, float z)
{
    const float y = c.mChar->mPos.Get().y;
    c.mChar->SetPosition(Vector3{x, y, z});
    c.mPosition.FromWorld(x, y, z);
    c.mCell = ai.mMap.CellOfPoint(c.mPosition);
}

// The office with its passes stopped, officer 8 at the hall's west end and the people spread
// along the hall before it.
AIOfficer* StartHall(GameApp*& app, int* inView)
{
    app = StartOfficeGame(kWork);
    if (!app->mServer || !gAIEntity || !gAIEntity->mOfficers[8].mActive) {
        StopOfficeGame(app);
        return nullptr;
    }
    AI_Entity& ai = *gAIEntity;
    ai.mRunning = 0;
    AIOfficer& o = ai.mOfficers[8];
    Place(ai, o, 440.0f, 160.0f);
    int placed = 0;
    auto spread = [&](AICharacter& c) {
        if (placed >= kInView || !c.mActive || !c.mChar)
            return;
        c.mChar->mState = AICharacter::kPosture_Standing;
        Place(ai, c, 560.0f + 50.0f * float(placed), placed % 2 ? 120.0f : 200.0f);
        ++placed;
    };
    for (int i = 0; i < ai.mSuspectCount; ++i)
        spread(ai.mSuspects[i]);
    for (int i = 0; i < ai.mHostageCount; ++i)
        spread(ai.mHostages[i]);
    ai.mClock = 1.0f;
    o.mPerception.Update(o, AICharacter::kClass_Suspect, 1.0f);
    o.mPerception.Update(o, AICharacter::kClass_Hostage, 1.0f);
    *inView = o.mPerception.CountOfClass(AICharacter::kClass_Suspect, true) +
              o.mPerception.CountOfClass(AICharacter::kClass_Hostage, true);
    return &o;
}

void RunHandling(benchmark::State& state, int (AIOfficer::*handle)(float))
{
    GameApp* app = nullptr;
    int inView = 0;
    AIOfficer* o = StartHall(app, &inView);
    if (!o) {
        state.SkipWithError("the office did not start with its team");
        return;
    }
    float now = 1.0f;
    long blocks = 0;
    long handled = 0;
    for (auto _ : state) {
        const long before = HeapBlocks();
        handled += (o->*handle)(now);
        blocks += HeapBlocks() - before;
        now += 0.01f;
        gAIEntity->mClock = now;
    }
    state.counters["heap_blocks"] = benchmark::Counter(double(blocks), benchmark::Counter::kAvgIterations);
    state.counters["handled"] = benchmark::Counter(double(handled), benchmark::Counter::kAvgIterations);
    state.counters["in_view"] = double(inView);
    StopOfficeGame(app);
}

void BM_ReportSuspect(benchmark::State& state) { RunHandling(state, &AIOfficer::ReportSuspect); }

void BM_ReportCivilian(benchmark::State& state) { RunHandling(state, &AIOfficer::ReportCivilian); }

}  // namespace

BENCHMARK(BM_ReportSuspect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReportCivilian)->Unit(benchmark::kMicrosecond);
