// The AI's sight in the demo office with the front door open: CheckSight for a pair in plain view
// and for a pair the viewer sees only leaning (targets: 2 us a trace), and one officer's
// perception update over 50 suspects spread over the waypoints (target: 200 us).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "OfficeGame.h"
#include "ai/AIParameters.h"
#include "ai/AI_Entity.h"
#include "ai/navigation/AIDirection.h"
#include "ai/navigation/AINode.h"
#include "characters/Char.h"
#include "entities/Door.h"
#include "game/EntityServices.h"

namespace {

constexpr const char* kWork = "trov3_perception_bench";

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

// The office with its front door open, officers 8 and 9 in the lobby and 50 suspects on the
// waypoints, under a director of its own; null (and the game stopped) when it did not start.
AI_Entity* StartHouse(GameApp*& app)
{
    app = StartOfficeGame(kWork);
    std::vector<Vector3> points;
    for (int i = 0; app->mServer && gAIEntity && i < gAIEntity->mWaypointCount; ++i)
        points.push_back(gAIEntity->mWaypoints[i].mPoint.ToWorldPoint());
    if (points.empty()) {
        StopOfficeGame(app);
        return nullptr;
    }
    auto* front = static_cast<door*>(FindEntity("door", "front_door"));
    if (front) {
        front->ExecuteCommandString("Unlock", nullptr);
        front->ExecuteCommandString("open", nullptr);
        for (int i = 0; i < 200 && front->mState.Get() != door::kDoorState_Open; ++i)
            StepServer(app->mServer, 0.02f);
    }
    RemoveAll(app, "AI_Entity");
    RemoveAll(app, "Char");
    // The first director took the map's waypoint nodes; the new one gets them again.
    for (size_t i = 0; i < points.size(); ++i) {
        const std::string name = "TargetName=benchnode" + std::to_string(i);
        const std::string origin = "Origin=" + std::to_string(points[i].x) + " 30 " + std::to_string(points[i].z);
        CreateEntityArgs("waypointnode", name.c_str(), origin.c_str(), nullptr);
    }
    Person("TRV", Char::kCharType_Officer, 8, Vector3{330.0f, 36.0f, 160.0f}, 0);
    Person("TRV", Char::kCharType_Officer, 9, Vector3{372.0f, 36.0f, 120.0f}, 1);
    for (int i = 0; i < AI_Entity::kMaxSuspects; ++i)
        Person("BG1", Char::kCharType_Suspect, 21, points[size_t(i) % points.size()], i + 2);
    auto* ai = static_cast<AI_Entity*>(CreateEntityArgs("AI_Entity", "targetname=AI", nullptr));
    if (!ai || ai->mSuspectCount != AI_Entity::kMaxSuspects || ai->mOfficers[8].mCell < 0) {
        StopOfficeGame(app);
        return nullptr;
    }
    return ai;
}

// The viewer looks at the other.
void Face(AICharacter& viewer, const AICharacter& other)
{
    AIDirection toward;
    toward.FromPoints(viewer.mPosition, other.mPosition, nullptr, nullptr);
    viewer.mChar->mAimHeading = toward.ToAngle();
}

// The first suspect beyond arm's length that the viewer, facing it, sees by CheckSight straight
// or only from a lean (which is then recorded); null for none.
AICharacter* FindPair(AI_Entity& ai, AICharacter& viewer, bool leaning)
{
    const int64_t near = 2 * int64_t(gAIParams.mCharacterProximity);
    for (int i = 0; i < ai.mSuspectCount; ++i) {
        AICharacter& s = ai.mSuspects[i];
        if (s.mCell < 0 || AILevelWeightedDistanceSq(viewer.mPosition, s.mPosition) <= near * near)
            continue;
        Face(viewer, s);
        AIPoint seen;
        viewer.mMovement.SetLeanSide(0);
        if (!viewer.CanSeeCharacter(s, &seen, 0, 1))
            continue;
        if ((viewer.mMovement.mLeanSide != AIMovement::kLean_None) == leaning && viewer.CheckSight(s))
            return &s;
    }
    return nullptr;
}

void CheckSightOfPair(benchmark::State& state, bool leaning)
{
    GameApp* app = nullptr;
    AI_Entity* ai = StartHouse(app);
    if (!ai) {
        state.SkipWithError("the office did not start with its records");
        return;
    }
    AICharacter& viewer = ai->mOfficers[leaning ? 9 : 8];
    AICharacter* other = FindPair(*ai, viewer, leaning);
    // A leaning pair: the viewer steps along the lobby's east wall beside the doorway until a
    // suspect in the hall shows only round the door frame.
    for (float z = 90.0f; leaning && !other && z < 136.0f; z += 2.0f) {
        viewer.mPosition.FromWorld(372.0f, 36.0f, z);
        viewer.mCell = ai->mMap.CellOfPoint(viewer.mPosition);
        other = FindPair(*ai, viewer, leaning);
    }
    if (!other) {
        state.SkipWithError("no such pair on the waypoints");
        StopOfficeGame(app);
        return;
    }
    int seen = 0;
    for (auto _ : state)
        seen += viewer.CheckSight(*other) ? 1 : 0;
    state.counters["seen"] = benchmark::Counter(double(seen), benchmark::Counter::kAvgIterations);
    StopOfficeGame(app);
}

void BM_CheckSightClearPair(benchmark::State& state) { CheckSightOfPair(state, false); }
void BM_CheckSightLeaningPair(benchmark::State& state) { CheckSightOfPair(state, true); }

void BM_OfficerPerceptionOverFiftySuspects(benchmark::State& state)
{
    GameApp* app = nullptr;
    AI_Entity* ai = StartHouse(app);
    if (!ai) {
        state.SkipWithError("the office did not start with its records");
        return;
    }
    AICharacter& officer = ai->mOfficers[8];
    officer.mChar->mAimHeading = AIDirection(2).ToAngle();
    float now = 1.0f;
    for (auto _ : state) {
        officer.mPerception.Update(officer, AICharacter::kClass_Suspect, now);
        now += 0.05f;
    }
    state.counters["visible"] = officer.mPerception.CountOfClass(AICharacter::kClass_Suspect, true);
    StopOfficeGame(app);
}

}  // namespace

BENCHMARK(BM_CheckSightClearPair)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckSightLeaningPair)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OfficerPerceptionOverFiftySuspects)->Unit(benchmark::kMicrosecond);
