// The movement update of 50 walking suspects in the demo office, each on its route to another
// waypoint (target: 20 us for the 50 updates of one think each).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "OfficeGame.h"
#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AINode.h"
#include "characters/Char.h"
#include "game/EntityServices.h"

namespace {

constexpr const char* kWork = "trov3_movement_bench";

void RemoveAll(GameApp* app, const char* className)
{
    EntityIterator entities;
    while (GameEntity* e = entities.NextOfClass(className))
        e->Remove();
    for (int i = 0; i < 3; ++i)
        StepServer(app->mServer, 0.02f);
}

// The office under a director of its own with 50 suspects on the waypoints; null (and the game
// stopped) when it did not start.
AI_Entity* StartWalkers(GameApp*& app, std::vector<AIPoint>& points)
{
    app = StartOfficeGame(kWork);
    for (int i = 0; app->mServer && gAIEntity && i < gAIEntity->mWaypointCount; ++i)
        points.push_back(gAIEntity->mWaypoints[i].mPoint);
    if (points.size() < 2) {
        StopOfficeGame(app);
        return nullptr;
    }
    RemoveAll(app, "AI_Entity");
    RemoveAll(app, "Char");
    for (size_t i = 0; i < points.size(); ++i) {
        const Vector3 w = points[i].ToWorldPoint();
        const std::string name = "TargetName=benchnode" + std::to_string(i);
        const std::string origin = "Origin=" + std::to_string(w.x) + " 30 " + std::to_string(w.z);
        CreateEntityArgs("waypointnode", name.c_str(), origin.c_str(), nullptr);
    }
    for (int i = 0; i < AI_Entity::kMaxSuspects; ++i) {
        const Vector3 at = points[size_t(i) % points.size()].ToWorldPoint();
        const std::string pairs[] = {"TargetName=walker" + std::to_string(i), "Type=3", "Position=21",
                                     "Origin=" + std::to_string(at.x) + " 36 " + std::to_string(at.z)};
        const char* texts[] = {pairs[0].c_str(), pairs[1].c_str(), pairs[2].c_str(), pairs[3].c_str()};
        CreateEntity("BG1", texts, 4);
    }
    auto* ai = static_cast<AI_Entity*>(CreateEntityArgs("AI_Entity", "targetname=AI", nullptr));
    if (!ai || ai->mSuspectCount != AI_Entity::kMaxSuspects) {
        StopOfficeGame(app);
        return nullptr;
    }
    ai->mRunning = 0;
    return ai;
}

void BM_UpdateMovementOfFiftyWalkers(benchmark::State& state)
{
    GameApp* app = nullptr;
    std::vector<AIPoint> points;
    AI_Entity* ai = StartWalkers(app, points);
    if (!ai) {
        state.SkipWithError("the office did not start with its records");
        return;
    }
    float now = ai->mClock;
    int walking = 0;
    for (int i = 0; i < ai->mSuspectCount; ++i) {
        AICharacter& c = ai->mSuspects[i];
        c.SetMoveOrder(points[size_t(i + 1) % points.size()], now, nullptr, AIPoint(), AIPoint(), 0, 0, nullptr);
        for (int k = 0; k < 50 && c.mMovement.IsSearching(); ++k)
            c.mMovement.mNavigator.Step();
        c.UpdateMovement(now, 0);
        walking += c.mMovement.mState.mState == AIMovement::kMove_Walking ? 1 : 0;
    }
    for (auto _ : state) {
        now += 0.05f;
        for (int i = 0; i < ai->mSuspectCount; ++i) {
            AICharacter& c = ai->mSuspects[i];
            // The Chars stand still here: their walk counts as making progress, so the stuck
            // rule does not plan again.
            c.mMovement.mState.mSince = now;
            c.UpdateMovement(now, 0);
        }
        // The server's tick delivers the move goals' answers; left queued, every new answer
        // would search a longer queue for a free entry.
        state.PauseTiming();
        app->mServer->mNotifyQueue.Update();
        state.ResumeTiming();
    }
    state.counters["walking"] = walking;
    StopOfficeGame(app);
}

}  // namespace

BENCHMARK(BM_UpdateMovementOfFiftyWalkers)->Unit(benchmark::kMicrosecond);
