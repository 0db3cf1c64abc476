// The armed AI in the demo office: guard0's Aim at Petrov down the hall (target 10 us), one step
// of a burst, its timed notice and the UZI's shot (target 5 us), and an Engage plan in the hall,
// its firing-position search toward guard0 (target 150 us).

#include <benchmark/benchmark.h>

#include "OfficeGame.h"
#include "ai/AIArmedCharacter.h"
#include "ai/AI_Entity.h"
#include "characters/Char.h"
#include "characters/GunItem.h"
#include "game/EntityServices.h"

namespace {

constexpr const char* kWork = "trov3_armed_bench";

struct Hall {
    GameApp* app = nullptr;
    AIArmedCharacter* guard = nullptr;
    AIArmedCharacter* petrov = nullptr;
    GunItem* uzi = nullptr;
};

void Place(AI_Entity& ai, AICharacter& c, const Vector3& at)
{
    c.mChar->SetPosition(at);
    c.mPosition.FromWorld(at.x, at.y, at.z);
    c.mCell = ai.mMap.CellOfPoint(c.mPosition);
}

// guard0 with his UZI out and raised, aimed at Petrov 200 units west in the hall; false (and the
// game stopped) when the office did not start so.
bool StartHall(Hall& h)
{
    h.app = StartOfficeGame(kWork);
    AI_Entity* ai = gAIEntity;
    if (!h.app->mServer || !ai) {
        StopOfficeGame(h.app);
        return false;
    }
    ai->mRunning = 0;
    h.guard = static_cast<AIArmedCharacter*>(ai->FindCharacter(FindEntity("Char", "guard0")));
    h.petrov = static_cast<AIArmedCharacter*>(ai->FindCharacter(FindEntity("Char", "Petrov")));
    if (!h.guard || !h.petrov) {
        StopOfficeGame(h.app);
        return false;
    }
    Place(*ai, *h.petrov, Vector3{500.0f, 36.0f, 160.0f});
    Place(*ai, *h.guard, Vector3{700.0f, 36.0f, 160.0f});
    Char* c = h.guard->mChar;
    c->ExecuteCommandString("transitem UZI", nullptr);
    for (int i = 0; i < 150; ++i)
        StepServer(h.app->mServer, 0.02f);
    c->SetAimState(1, 1.0f);
    c->AimAtPoint(h.petrov->mPosition.ToWorldPoint());
    for (int i = 0; i < 150; ++i)
        StepServer(h.app->mServer, 0.02f);
    h.uzi = dynamic_cast<GunItem*>(c->mInventory.GetCurrentItemPointer());
    h.guard->mStress.mValue = 0;
    h.guard->mMarksmanship.mValue = 100;
    h.guard->mTarget = h.petrov;
    h.guard->SetLookPoint(h.petrov->mPosition);
    if (!h.uzi || !h.guard->Aim(0)) {
        StopOfficeGame(h.app);
        return false;
    }
    return true;
}

void BM_AimAtATargetDownTheHall(benchmark::State& state)
{
    Hall h;
    if (!StartHall(h)) {
        state.SkipWithError("guard0 could not aim at Petrov");
        return;
    }
    int aimed = 0;
    for (auto _ : state)
        aimed += h.guard->Aim(0) ? 1 : 0;
    state.counters["aimed"] = benchmark::Counter(double(aimed), benchmark::Counter::kAvgIterations);
    StopOfficeGame(h.app);
}

void BM_OneBurstStep(benchmark::State& state)
{
    Hall h;
    if (!StartHall(h)) {
        state.SkipWithError("guard0 could not aim at Petrov");
        return;
    }
    int64_t steps = 0;
    const int rounds = h.uzi->GetRoundsInGun();
    for (auto _ : state) {
        h.guard->mItemAction.mKind = AIItemAction::kKind_FireBurst;
        h.guard->mItemAction.mShotsLeft = 2;
        h.uzi->mLastShotTime = -100.0f;
        h.guard->FireBurst();
        // The notices fall due and the magazine is filled again outside the measure.
        if (++steps % 64 == 0 || h.uzi->GetRoundsInGun() == 0) {
            state.PauseTiming();
            h.guard->mItemAction.Clear();
            StepServer(h.app->mServer, 0.1f);
            h.uzi->SetAmmoPercent(100);
            state.ResumeTiming();
        }
    }
    state.counters["rounds"] = rounds;
    StopOfficeGame(h.app);
}

void BM_EngagePlanInTheHall(benchmark::State& state)
{
    Hall h;
    if (!StartHall(h)) {
        state.SkipWithError("guard0 could not aim at Petrov");
        return;
    }
    AIArmedCharacter& officer = *h.petrov;
    officer.mChar->ExecuteCommandString("transitem M4", nullptr);
    for (int i = 0; i < 150; ++i)
        StepServer(h.app->mServer, 0.02f);
    for (auto _ : state) {
        // A new request each time: the plan is made again.
        officer.mAction = AIArmedCharacter::kAction_None;
        officer.mOrdered = 0;
        officer.Engage(h.guard, h.guard->mPosition, 1.0f, 0, 1);
    }
    state.counters["engaging"] = officer.mAction == AIArmedCharacter::kAction_Engage ? 1 : 0;
    StopOfficeGame(h.app);
}

}  // namespace

BENCHMARK(BM_AimAtATargetDownTheHall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneBurstStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngagePlanInTheHall)->Unit(benchmark::kMicrosecond);
