// The director over a full house: 12 officers, 50 suspects and 50 hostages spread over the demo
// office's waypoints. Each update runs one pass, which stops once the tick counter passes its
// budget; "overrun ms" is the most any pass ran past its budget (target: under 0.2 ms), "median
// overrun ms" the middle one. A stimulus goes to all 112 records.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "OfficeGame.h"
#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AINode.h"
#include "characters/Char.h"
#include "game/EntityServices.h"

namespace {

constexpr const char* kWork = "trov3_aidirector_bench";

void RemoveAll(GameApp* app, const char* className)
{
    EntityIterator entities;
    while (GameEntity* e = entities.NextOfClass(className))
        e->Remove();
    for (int i = 0; i < 3; ++i)
        StepServer(app->mServer, 0.02f);
}

Char* Person(const char* kind, int type, int position, const Vector3& at, int n)
{
    const std::string pairs[] = {"TargetName=bench" + std::to_string(n), "Type=" + std::to_string(type),
                                 "Position=" + std::to_string(position),
                                 "Origin=" + std::to_string(at.x) + " " + std::to_string(at.y) + " " +
                                     std::to_string(at.z)};
    const char* texts[] = {pairs[0].c_str(), pairs[1].c_str(), pairs[2].c_str(), pairs[3].c_str()};
    return AsChar(CreateEntity(kind, texts, 4));
}

// The office's waypoints in world units, from the director the start made.
std::vector<Vector3> WaypointPoints()
{
    std::vector<Vector3> points;
    for (int i = 0; gAIEntity && i < gAIEntity->mWaypointCount; ++i)
        points.push_back(gAIEntity->mWaypoints[i].mPoint.ToWorldPoint());
    return points;
}

// The director over 12 officers, 50 suspects and 50 hostages on the office's waypoints; null
// (with the state's error) when the office has no director or the records did not all bind.
AI_Entity* FullHouse(GameApp* app, benchmark::State& state)
{
    const std::vector<Vector3> points = app->mServer ? WaypointPoints() : std::vector<Vector3>{};
    if (points.empty()) {
        state.SkipWithError("the office started without its director");
        return nullptr;
    }
    RemoveAll(app, "AI_Entity");
    RemoveAll(app, "Char");
    int n = 0;
    for (int slot = 0; slot < AI_Entity::kMaxOfficers; ++slot, ++n)
        Person("TRV", Char::kCharType_Officer, slot, points[size_t(n) % points.size()], n);
    for (int i = 0; i < AI_Entity::kMaxSuspects; ++i, ++n)
        Person("BG1", Char::kCharType_Suspect, 21, points[size_t(n) % points.size()], n);
    for (int i = 0; i < AI_Entity::kMaxHostages; ++i, ++n)
        Person("FH1", Char::kCharType_Hostage, 20, points[size_t(n) % points.size()], n);
    auto* ai = static_cast<AI_Entity*>(CreateEntityArgs("AI_Entity", "targetname=AI", nullptr));
    if (!ai || ai->mCharacterTotal != 112) {
        state.SkipWithError("the records were not all bound");
        return nullptr;
    }
    return ai;
}

void BM_DirectorUpdateOverAFullHouse(benchmark::State& state)
{
    GameApp* app = StartOfficeGame(kWork);
    AI_Entity* ai = FullHouse(app, state);
    if (!ai) {
        StopOfficeGame(app);
        return;
    }
    // The budget of the pass the next update runs, in ms.
    auto nextBudget = [ai] {
        if (gAIPassState.mToggleA)
            return double(gAIParams.mLOSTime + ai->mCharacterTotal / 10);
        return double(gAIPassState.mToggleB ? gAIParams.mThinkTime : gAIParams.mThinkTime + ai->mCivilianTotal / 6);
    };
    std::vector<double> overruns;
    overruns.reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        const double budget = nextBudget();
        const auto start = std::chrono::steady_clock::now();
        ai->Update(1.0f / 60.0f);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        overruns.push_back(ms - budget);
    }
    // The most shows a descheduled update on a busy machine; the median the usual pass.
    std::sort(overruns.begin(), overruns.end());
    state.counters["overrun ms"] = overruns.empty() ? 0.0 : overruns.back();
    state.counters["median overrun ms"] = overruns.empty() ? 0.0 : overruns[overruns.size() / 2];
    StopOfficeGame(app);
}

// One stimulus that the 112 records hear (or not) by their distance, cells and rooms: a suspect's
// regular shot for the officers, then an officer's for everybody else (target: 50 us).
void BM_PostStimulusToAFullHouse(benchmark::State& state)
{
    GameApp* app = StartOfficeGame(kWork);
    AI_Entity* ai = FullHouse(app, state);
    if (!ai) {
        StopOfficeGame(app);
        return;
    }
    AICharacter& suspect = ai->mSuspects[0];
    AICharacter& officer = ai->mOfficers[AIOfficer::kFirstTeamSlot];
    float now = 0.0f;
    for (auto _ : state) {
        // The clock moves on far enough that every sound is forgotten and heard again.
        now += 1000.0f;
        ai->mClock = now;
        ai->PostStimulus(suspect.mPosition, &suspect, AI_Entity::kAudience_Officers, gAIParams.mShootRegularAmmo, 0);
        ai->PostStimulus(officer.mPosition, &officer, AI_Entity::kAudience_Civilians, gAIParams.mShootRegularAmmo, 1);
    }
    StopOfficeGame(app);
}

}  // namespace

BENCHMARK(BM_DirectorUpdateOverAFullHouse)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_PostStimulusToAFullHouse)->Unit(benchmark::kMicrosecond);
