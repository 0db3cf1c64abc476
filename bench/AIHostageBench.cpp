// A behaviour draw in the demo office (target: 5 us a SelectBehaviour whose draw runs): host0 in
// the lobby, knowing nobody, draws and keeps waiting where it stands; and the eight weights alone
// for the clerk in the hall, who knows Petrov and a suspect and heard a shot.

#include <benchmark/benchmark.h>

#include "OfficeGame.h"
#include "ai/AIHostage.h"
#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "characters/Char.h"
#include "engine/MathUtils.h"
#include "game/EntityServices.h"

namespace {

constexpr const char* kWork = "trov3_hostage_bench";

// The clerk's record, the director stopped so that only the benchmark thinks; null (and the game
// stopped) when the office did not start with it.
AIHostage* StartClerk(GameApp*& app)
{
    app = StartOfficeGame(kWork);
    AI_Entity* ai = app->mServer ? gAIEntity : nullptr;
    AICharacter* clerk = ai ? ai->FindCharacter(FindEntity("Char", "clerk")) : nullptr;
    AICharacter* petrov = ai ? ai->FindCharacter(FindEntity("Char", "Petrov")) : nullptr;
    if (!clerk || !petrov || clerk->mClass != AICharacter::kClass_Hostage || ai->mSuspectCount == 0) {
        StopOfficeGame(app);
        return nullptr;
    }
    ai->mRunning = 0;
    auto* h = static_cast<AIHostage*>(clerk);
    AIPerception& p = h->mPerception;
    p.mLastUpdateTime = 10.0f;
    p.SetEntry(petrov, 10.0f);
    p.SetEntry(&ai->mSuspects[0], 9.0f);
    p.mKnownCount[AICharacter::kClass_Officer - 1] = 1;
    p.mVisibleCount[AICharacter::kClass_Officer - 1] = 1;
    p.mKnownCount[AICharacter::kClass_Suspect - 1] = 1;
    h->mStress.Set(30);
    return h;
}

// A regular round heard just before now, taking cover.
void Frighten(AIHostage& h, float now)
{
    h.RememberSound(h.mPosition, now - 0.5f, gAIParams.mShootRegularAmmo, gAIParams.mShootRegularAmmo, 1);
    h.mBehaviour = AIHostage::kBehaviour_TakeCover;
}

void BM_HostageSelectBehaviour(benchmark::State& state)
{
    GameApp* app = nullptr;
    AIHostage* clerk = StartClerk(app);
    AICharacter* host = clerk ? gAIEntity->FindCharacter(FindEntity("Char", "host0")) : nullptr;
    if (!host || host->mClass != AICharacter::kClass_Hostage) {
        state.SkipWithError("the office did not start with its clerk and host0");
        if (clerk)
            StopOfficeGame(app);
        return;
    }
    auto* h = static_cast<AIHostage*>(host);
    h->mPerception.Allocate();
    h->mDestination = h->mPosition;
    SeedRandom(1);
    float now = 20.0f;
    int kept = 0;
    for (auto _ : state) {
        now += 0.01f;
        h->mBehaviour = AIHostage::kBehaviour_Wait;
        h->mDrawTime = now - 3.0f;
        h->mBehaviourTime = now;
        h->SelectBehaviour(now);
        kept += h->mBehaviour == AIHostage::kBehaviour_Wait ? 1 : 0;
    }
    state.counters["kept"] = benchmark::Counter(double(kept), benchmark::Counter::kAvgIterations);
    StopOfficeGame(app);
}
BENCHMARK(BM_HostageSelectBehaviour);

void BM_HostageWeights(benchmark::State& state)
{
    GameApp* app = nullptr;
    AIHostage* h = StartClerk(app);
    if (!h) {
        state.SkipWithError("the office did not start with its clerk");
        return;
    }
    Frighten(*h, 20.0f);
    int32_t w[AIHostage::kBehaviourCount];
    for (auto _ : state) {
        h->ComputeWeights(20.0f, h->RoomHasExits(), w);
        benchmark::DoNotOptimize(w);
    }
    StopOfficeGame(app);
}
BENCHMARK(BM_HostageWeights);

}  // namespace
