// An officer's handling with ten people in view down the demo office's hall, five suspects and
// five hostages: one handling of the suspects and one of the hostages and civilians a think pass
// runs (targets: 20 us each, no heap block).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "HeapBlocks.h"
#include "OfficeGame.h"
#include "ai/AIOfficer.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AIDirection.h"
#include "characters/Char.h"
#include "game/EntityServices.h"

namespace {

constexpr const char* kWork = "trov3_handling_bench";
constexpr int kEachClass = 5;

// Everyone but the team and the player, who keep their kit.
void RemoveAllButOfficers(GameApp* app)
{
    EntityIterator entities;
    while (GameEntity* e = entities.NextOfClass("Char"))
        if (static_cast<Char*>(e)->mCharType.Get() != Char::kCharType_Officer)
            e->Remove();
    for (int i = 0; i < 3; ++i)
        StepServer(app->mServer, 0.02f);
}

void RemoveAll(GameApp* app, const char* className)
{
    EntityIterator entities;
    while (GameEntity* e = entities.NextOfClass(className))
        e->Remove();
    for (int i = 0; i < 3; ++i)
        StepServer(app->mServer, 0.02f);
}

void Person(const char* kind, int type, int position, float x, float z, int n)
{
    const std::string pairs[] = {"TargetName=bench" + std::to_string(n), "Type=" + std::to_string(type),
                                 "Position=" + std::to_string(position),
                                 "Origin=" + std::to_string(x) + " 36 " + std::to_string(z)};
    const char* texts[] = {pairs[0].c_str(), pairs[1].c_str(), pairs[2].c_str(), pairs[3].c_str()};
    CreateEntity(kind, texts, 4);
}

// The office under a director of its own: officer 8, armed from the mission start, at the hall's
// west end looking east, the suspects and hostages spread along the hall before him; null (and the
// game stopped) when it did not start.
AIOfficer* StartHall(GameApp*& app)
{
    app = StartOfficeGame(kWork);
    std::vector<Vector3> points;
    for (int i = 0; app->mServer && gAIEntity && i < gAIEntity->mWaypointCount; ++i)
        points.push_back(gAIEntity->mWaypoints[i].mPoint.ToWorldPoint());
    if (points.empty()) {
        StopOfficeGame(app);
        return nullptr;
    }
    RemoveAll(app, "AI_Entity");
    RemoveAllButOfficers(app);
    // The first director took the map's waypoint nodes; the new one gets them again.
    for (size_t i = 0; i < points.size(); ++i) {
        const std::string name = "TargetName=benchnode" + std::to_string(i);
        const std::string origin = "Origin=" + std::to_string(points[i].x) + " 30 " + std::to_string(points[i].z);
        CreateEntityArgs("waypointnode", name.c_str(), origin.c_str(), nullptr);
    }
    for (int i = 0; i < 2 * kEachClass; ++i) {
        const bool suspect = i % 2 == 0;
        Person(suspect ? "BG1" : "FH1", suspect ? Char::kCharType_Suspect : Char::kCharType_Hostage,
               suspect ? 21 : 20, 540.0f + 45.0f * float(i), i % 4 < 2 ? 130.0f : 190.0f, i + 1);
    }
    auto* ai = static_cast<AI_Entity*>(CreateEntityArgs("AI_Entity", "targetname=AI", nullptr));
    if (!ai || !ai->mOfficers[8].mActive || ai->mSuspectCount != kEachClass || ai->mHostageCount != kEachClass) {
        StopOfficeGame(app);
        return nullptr;
    }
    ai->mRunning = 0;
    AIOfficer& o = ai->mOfficers[8];
    const Vector3 at{440.0f, o.mChar->mPos.Get().y, 160.0f};
    o.mChar->SetPosition(at);
    o.mPosition.FromWorld(at.x, at.y, at.z);
    o.mCell = ai->mMap.CellOfPoint(o.mPosition);
    AIPoint east;
    east.FromWorld(1000.0f, 36.0f, 160.0f);
    AIDirection toward;
    toward.FromPoints(o.mPosition, east, nullptr, nullptr);
    o.mChar->mAimHeading = toward.ToAngle();
    ai->mClock = 1.0f;
    o.mPerception.Update(o, AICharacter::kClass_Suspect, 1.0f);
    o.mPerception.Update(o, AICharacter::kClass_Hostage, 1.0f);
    return &o;
}

void RunHandling(benchmark::State& state, int (AIOfficer::*handle)(float))
{
    GameApp* app = nullptr;
    AIOfficer* o = StartHall(app);
    if (!o) {
        state.SkipWithError("the office did not start with the people in the hall");
        return;
    }
    const int inView = o->mPerception.CountOfClass(AICharacter::kClass_Suspect, true) +
                       o->mPerception.CountOfClass(AICharacter::kClass_Hostage, true);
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
    state.counters["armed"] = o->HasWeapon() ? 1.0 : 0.0;
    StopOfficeGame(app);
}

void BM_ReportSuspect(benchmark::State& state) { RunHandling(state, &AIOfficer::ReportSuspect); }

void BM_ReportCivilian(benchmark::State& state) { RunHandling(state, &AIOfficer::ReportCivilian); }

}  // namespace

BENCHMARK(BM_ReportSuspect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReportCivilian)->Unit(benchmark::kMicrosecond);
