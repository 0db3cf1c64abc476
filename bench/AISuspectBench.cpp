// The suspects of the demo office: the weights of the behaviour draw, weighed for fifty suspect
// states in turn (target 5 us a suspect), and one think of guard0 attacking Petrov down the hall
// (target 100 us).

#include <benchmark/benchmark.h>

#include "OfficeGame.h"
#include "ai/AISuspect.h"
#include "ai/AI_Entity.h"
#include "characters/Char.h"
#include "game/EntityServices.h"

namespace {

constexpr const char* kWork = "trov3_suspect_bench";
constexpr int kStates = 50;

void Place(AI_Entity& ai, AICharacter& c, const Vector3& at)
{
    c.mChar->SetPosition(at);
    c.mPosition.FromWorld(at.x, at.y, at.z);
    c.mCell = ai.mMap.CellOfPoint(c.mPosition);
}

// guard0 200 units east of Petrov in the hall, knowing him in view; null (the game stopped) when
// the office did not start so.
AISuspect* StartHall(GameApp*& app)
{
    app = StartOfficeGame(kWork);
    for (int i = 0; app->mServer && i < 5; ++i)
        StepServer(app->mServer, 0.02f);
    AI_Entity* ai = gAIEntity;
    if (!app->mServer || !ai) {
        StopOfficeGame(app);
        return nullptr;
    }
    ai->mRunning = 0;
    auto* guard = static_cast<AISuspect*>(ai->FindCharacter(FindEntity("Char", "guard0")));
    AICharacter* petrov = ai->FindCharacter(FindEntity("Char", "Petrov"));
    if (!guard || !petrov || guard->mClass != AICharacter::kClass_Suspect) {
        StopOfficeGame(app);
        return nullptr;
    }
    Place(*ai, *petrov, Vector3{500.0f, 36.0f, 160.0f});
    Place(*ai, *guard, Vector3{700.0f, 36.0f, 160.0f});
    guard->mPerception.Update(*guard, AICharacter::kClass_Officer, ai->mClock);
    guard->mPerception.SetEntry(petrov, ai->mClock);
    guard->mPerception.mKnownCount[AICharacter::kClass_Officer - 1] = 1;
    guard->mPerception.mVisibleCount[AICharacter::kClass_Officer - 1] = 1;
    guard->mAlerted = 1;
    return guard;
}

void BM_WeighFiftySuspectStates(benchmark::State& state)
{
    GameApp* app = nullptr;
    AISuspect* guard = StartHall(app);
    if (!guard) {
        state.SkipWithError("guard0 could not be placed");
        return;
    }
    const float now = gAIEntity->mClock;
    int64_t total = 0;
    for (auto _ : state) {
        for (int i = 0; i < kStates; ++i) {
            // Each state: its own stress, warnings and behaviour among the weighed ones.
            guard->mStress.mValue = int16_t(i * 2);
            guard->mWarningLevel = int8_t(i % 8);
            guard->mBehaviour = int8_t(1 + i % 7);
            int32_t w[AISuspect::kBehaviourCount];
            guard->Weigh(now, guard->HasExit(), w);
            for (int32_t v : w)
                total += v;
        }
    }
    benchmark::DoNotOptimize(total);
    state.counters["per_suspect"] =
        benchmark::Counter(double(state.iterations()) * kStates, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    StopOfficeGame(app);
}

void BM_OneThinkAttackingDownTheHall(benchmark::State& state)
{
    GameApp* app = nullptr;
    AISuspect* guard = StartHall(app);
    if (!guard) {
        state.SkipWithError("guard0 could not be placed");
        return;
    }
    float now = gAIEntity->mClock;
    for (auto _ : state) {
        guard->mBehaviour = AISuspect::kBehaviour_Attack;
        guard->mStunnedUntil = 0.0f;
        now += 0.1f;
        guard->Think(now);
        // A path search started by the attack runs on outside the measure.
        state.PauseTiming();
        while (guard->mMovement.IsSearching())
            guard->mMovement.mNavigator.Step();
        state.ResumeTiming();
    }
    state.counters["attacking"] = guard->mBehaviour == AISuspect::kBehaviour_Attack ? 1 : 0;
    StopOfficeGame(app);
}

}  // namespace

BENCHMARK(BM_WeighFiftySuspectStates)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneThinkAttackingDownTheHall)->Unit(benchmark::kMicrosecond);
